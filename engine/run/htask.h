#ifndef ZELVANE_ENGINE_HTASK_H
#define ZELVANE_ENGINE_HTASK_H

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

// The long steps a front end runs and may stop.
enum class HTaskStep
{
    Idle,
    Search,
    Preview,
    Execute,
    Undo
};

// The step as the progress line names it: "查找", "预览", "改名", "撤销".
QString taskStepText(HTaskStep step);

// One long step under way: how far it got, and whether it should stop. The
// thread that runs the step makes it the current task of that thread (Scope);
// the engine's loops report to the current task and look at its flag at the
// points where stopping leaves everything whole: between directories of a
// search, between records of the rule chain, between the groups of an
// execution (a cycle completes or is taken back first) and between the steps
// of an undo. Any other thread reads the figures, and cancel() may come from
// anywhere, a signal handler included (one lock-free store).
class HTask
{
public:
    HTask();
    HTask(const HTask &) = delete;
    HTask &operator=(const HTask &) = delete;

    void cancel() noexcept { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const noexcept { return m_cancelled.load(std::memory_order_relaxed); }

    HTaskStep step() const { return HTaskStep(m_step.load(std::memory_order_relaxed)); }
    qsizetype done() const { return m_done.load(std::memory_order_relaxed); }
    // 0 while the total is not known (a search).
    qsizetype total() const { return m_total.load(std::memory_order_relaxed); }
    // "改名 52000 / 100000", or "查找 52000" without a total.
    QString progressText() const;

    // Called on the working thread as the step advances, at most every 100 ms
    // (zelvane-cli prints its progress line from it).
    void setReporter(std::function<void(const HTask &)> reporter);

    // Makes a task the current one of this thread for the lifetime of the scope.
    class Scope
    {
    public:
        explicit Scope(HTask &task);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        HTask *m_previous;
    };

    // For the engine, about the current task of this thread; without one they
    // do nothing and stopRequested() is false.
    static void begin(HTaskStep step, qsizetype total);
    static void advance(qsizetype count = 1);
    static bool stopRequested();

private:
    void report();

    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_step{int(HTaskStep::Idle)};
    std::atomic<qsizetype> m_done{0};
    std::atomic<qsizetype> m_total{0};
    std::function<void(const HTask &)> m_reporter;
    QElapsedTimer m_sinceReport;
};

#endif
