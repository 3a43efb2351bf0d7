/*
 * Prints progress text to stderr and turns SIGINT and SIGTERM into a cancel of one process-wide
 * task. A signal handler is handed no object, so that task lives at file scope. Callers such as
 * runRename() see the cancel through processTask().
 */
#include "cli/cliprogress.h"

#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

void CliProgress::report(const HTask &task)
{
    if (task.step() != m_step) {
        m_step = task.step();
        m_stepClock.start();
    }
    // A step that ends within 300 ms prints nothing, so quick steps cause no flicker.
    if (m_stepClock.elapsed() < 300)
        return;
    if (!m_terminal) {
        if (m_lineClock.isValid() && m_lineClock.elapsed() < 1000)
            return;
        m_lineClock.start();
        std::fprintf(stderr, "%s\n", task.progressText().toLocal8Bit().constData());
        return;
    }
    std::fprintf(stderr, "\r\x1b[K%s", task.progressText().toLocal8Bit().constData());
    std::fflush(stderr);
    m_shown = true;
}

void CliProgress::clear()
{
    if (m_shown)
        std::fputs("\r\x1b[K", stderr);
    m_shown = false;
}

namespace {

HTask g_task;

extern "C" void stopAtSafePoint(int)
{
    g_task.cancel();
}

} // namespace

HTask &processTask()
{
    return g_task;
}

void stopOnSignals()
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = stopAtSafePoint;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}
