/*
 * Lets engine loops report progress and notice a stop without being handed a task. A Scope sets a
 * thread-local pointer, and the static functions act on the task it holds. The counters are
 * atomics that other threads may read, while the reporter runs on the thread doing the work.
 */
#include "engine/run/htask.h"

namespace {

thread_local HTask *t_current = nullptr;

} // namespace

QString taskStepText(HTaskStep step)
{
    switch (step) {
    case HTaskStep::Search:
        return QStringLiteral("查找");
    case HTaskStep::Preview:
        return QStringLiteral("预览");
    case HTaskStep::Execute:
        return QStringLiteral("改名");
    case HTaskStep::Undo:
        return QStringLiteral("撤销");
    case HTaskStep::Idle:
        break;
    }
    return QString();
}

HTask::HTask()
{
    static_assert(std::atomic<bool>::is_always_lock_free,
                  "cancel() must be safe in a signal handler");
}

QString HTask::progressText() const
{
    const qsizetype all = total();
    const QString step = taskStepText(this->step());
    if (all <= 0)
        return QStringLiteral("%1 %2").arg(step).arg(done());
    return QStringLiteral("%1 %2 / %3").arg(step).arg(qMin(done(), all)).arg(all);
}

void HTask::setReporter(std::function<void(const HTask &)> reporter)
{
    m_reporter = std::move(reporter);
}

void HTask::report()
{
    if (!m_reporter)
        return;
    // The timer is invalid until the first report, which therefore goes out at once.
    if (m_sinceReport.isValid() && m_sinceReport.elapsed() < 100)
        return;
    m_sinceReport.start();
    m_reporter(*this);
}

// Remembers the task it replaces, so scopes can nest; they must end in reverse order on the same
// thread.
HTask::Scope::Scope(HTask &task) : m_previous(t_current)
{
    t_current = &task;
}

HTask::Scope::~Scope()
{
    t_current = m_previous;
}

void HTask::begin(HTaskStep step, qsizetype total)
{
    HTask *task = t_current;
    if (!task)
        return;
    task->m_done.store(0, std::memory_order_relaxed);
    task->m_total.store(total, std::memory_order_relaxed);
    task->m_step.store(int(step), std::memory_order_relaxed);
    task->report();
}

void HTask::advance(qsizetype count)
{
    HTask *task = t_current;
    if (!task)
        return;
    // A separate load and store suffice while one thread does the counting. The test below holds
    // when a multiple of 256 was reached or passed: 250 + 10 = 260 leaves 4, less than 10.
    const qsizetype done = task->m_done.load(std::memory_order_relaxed) + count;
    task->m_done.store(done, std::memory_order_relaxed);
    // A clock read per record would cost more than many a rule step.
    if (task->m_reporter && (done & 255) < count)
        task->report();
}

bool HTask::stopRequested()
{
    const HTask *task = t_current;
    return task && task->isCancelled();
}
