#ifndef ZELVANE_CLI_CLIPROGRESS_H
#define ZELVANE_CLI_CLIPROGRESS_H

#include <QElapsedTimer>

#include "engine/run/htask.h"

// The progress line of a step that lasts, on stderr: on a terminal one line
// rewritten in place, elsewhere (--progress into a file) a line a second.
class CliProgress
{
public:
    explicit CliProgress(bool terminal) : m_terminal(terminal) {}
    ~CliProgress() { clear(); }

    void report(const HTask &task);
    void clear();

private:
    bool m_terminal;
    bool m_shown = false;
    HTaskStep m_step = HTaskStep::Idle;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_lineClock;
};

// The run of this process: SIGINT and SIGTERM stop it at its next safe point.
HTask &processTask();
// The first SIGINT or SIGTERM stops the step as a cancel in the window would;
// the handler is then reset, so a second one kills as before (the journal
// still takes an execution back).
void stopOnSignals();

#endif
