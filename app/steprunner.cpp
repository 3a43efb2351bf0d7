/*
 * Hands a step's work to a new thread and brings its end back through ended, which clears the
 * running state before it calls the step's callback. The HTask is shared with the thread, so
 * cancel can reach the work while it runs. A caller must make sure that no step is running before
 * start, for instance with stopAndWait.
 */
#include "app/steprunner.h"

#include <QThread>

StepRunner::StepRunner(QObject *parent) : QObject(parent)
{
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &StepRunner::showProgress);
}

StepRunner::~StepRunner()
{
    // The callback is not run here; the wait is needed because destroying a QThread that still
    // runs aborts the program.
    if (m_thread) {
        m_control->cancel();
        m_thread->wait();
        delete m_thread;
    }
}

QString StepRunner::runningStep() const
{
    return m_thread ? taskStepText(m_step) : QString();
}

void StepRunner::start(HTaskStep step, bool locks, std::function<void()> work,
                       std::function<void(bool cancelled, double seconds)> finished)
{
    Q_ASSERT(!m_thread);
    auto control = std::make_shared<HTask>();
    m_locks = locks;
    m_step = step;
    m_control = control;
    m_finished = std::move(finished);
    m_thread = QThread::create([control, work = std::move(work)] {
        HTask::Scope current(*control);
        work();
    });
    connect(m_thread, &QThread::finished, this, &StepRunner::ended);
    m_clock.start();
    m_progressTimer.start();
    emit busyChanged(true, locks);
    m_thread->start();
}

void StepRunner::ended()
{
    // A thread that stopAndWait already ended still sends its signal.
    if (!m_thread || !m_thread->isFinished())
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_progressTimer.stop();
    emit progress(false, QString(), 0, 0);
    const bool cancelled = m_control->isCancelled();
    const double seconds = m_clock.elapsed() / 1000.0;
    // Taken out before the reset and the call, because the callback may start another step, which
    // sets m_finished anew. In that case m_thread is set again and idle is not emitted.
    auto finished = std::exchange(m_finished, nullptr);
    m_control.reset();
    m_locks = false;
    m_step = HTaskStep::Idle;
    emit busyChanged(false, false);
    finished(cancelled, seconds);
    if (!m_thread)
        emit idle();
}

void StepRunner::showProgress()
{
    if (!m_thread || m_clock.elapsed() < kProgressDelayMs)
        return;
    emit progress(true, m_control->progressText(), m_control->done(), m_control->total());
}

void StepRunner::cancel()
{
    if (m_thread)
        m_control->cancel();
}

void StepRunner::stopAndWait()
{
    if (!m_thread)
        return;
    m_control->cancel();
    m_thread->wait();
    ended();
}
