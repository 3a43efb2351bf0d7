#ifndef ZELVANE_TESTS_GUI_WINDOWIDLE_H
#define ZELVANE_TESTS_GUI_WINDOWIDLE_H

#include <QTest>
#include <QWidget>

#include "app/renamecontroller.h"

// The window's search, preview, execution and undo run on a thread of their
// own: a test waits until none runs (and no live preview is due) before it
// reads the rows. False when that takes longer than the timeout.
inline bool waitIdle(QWidget *window, int timeoutMs = 60000)
{
    auto *controller = window->findChild<RenameController *>();
    if (!controller)
        return false;
    return QTest::qWaitFor([controller] { return !controller->isBusy() && !controller->isDue(); },
                           timeoutMs);
}

#endif
