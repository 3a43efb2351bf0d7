#ifndef ZELVANE_APP_STEPRUNNER_H
#define ZELVANE_APP_STEPRUNNER_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "engine/run/htask.h"

class QThread;

// Runs the window's long steps (search, preview, execution, undo) one at a
// time on a thread of their own, with progress and a cancel, so that the
// window keeps painting and answering. A step's work runs on that thread
// with its task current; what it made is taken on the window's thread once
// it ended. It knows nothing of who listens.
class StepRunner : public QObject
{
    Q_OBJECT

public:
    explicit StepRunner(QObject *parent = nullptr);
    ~StepRunner() override;

    // Runs work on a thread of its own, then finished (cancelled: the task was
    // asked to stop; seconds: how long the step took) on this one.
    void start(HTaskStep step, bool locks, std::function<void()> work,
               std::function<void(bool cancelled, double seconds)> finished);

    // A step is running.
    bool isBusy() const { return m_thread != nullptr; }
    // A running step that keeps the user from changing the list, the rules and
    // the search: a search, an execution or an undo.
    bool isLocked() const { return m_thread && m_locks; }
    HTaskStep step() const { return m_thread ? m_step : HTaskStep::Idle; }
    QString runningStep() const;
    // Asks the running step to stop at its next safe point.
    void cancel();
    // Cancels the running step and waits until it ended, its `finished` done.
    void stopAndWait();

    // A progress bar appears only for a step that lasts this long.
    static constexpr int kProgressDelayMs = 300;

signals:
    // A step started or ended; locked as isLocked().
    void busyChanged(bool busy, bool locked);
    // Progress of a step running longer than kProgressDelayMs: its words and
    // counts (total 0 when not known); visible false once it ended.
    void progress(bool visible, const QString &text, qsizetype done, qsizetype total);
    // After a step's `finished` ran, with no step running.
    void idle();

private:
    void ended();
    void showProgress();

    QThread *m_thread = nullptr;
    bool m_locks = false;
    HTaskStep m_step = HTaskStep::Idle;
    std::shared_ptr<HTask> m_control;
    std::function<void(bool, double)> m_finished;
    QElapsedTimer m_clock;
    QTimer m_progressTimer;
};

#endif
