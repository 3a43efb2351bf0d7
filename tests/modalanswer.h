#ifndef ZELVANE_TESTS_MODALANSWER_H
#define ZELVANE_TESTS_MODALANSWER_H

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `answer` on the first visible top-level widget of type T once it is
// shown, e.g. a modal box opened after this call; gives up after a few seconds.
// Polling stops when `scope` is destroyed, so no answer leaks into a later test.
template <typename T>
void whenShown(QObject *scope, std::function<void(T *)> answer, int triesLeft = 500)
{
    QTimer::singleShot(10, scope, [scope, answer, triesLeft] {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *w : widgets) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                answer(t);
                return;
            }
        }
        if (triesLeft > 0)
            whenShown<T>(scope, answer, triesLeft - 1);
    });
}

#endif
