#ifndef ZELVANE_APP_CONFIRMATIONS_H
#define ZELVANE_APP_CONFIRMATIONS_H

#include <QString>

// The questions a step asks the user before it changes the disk. The window
// answers with a message box; tests may answer directly.
class Confirmations
{
public:
    enum class Question
    {
        Execute,
        Undo,
        UndoUnfinished
    };

    virtual ~Confirmations() = default;
    // True for yes.
    virtual bool ask(Question question, const QString &title, const QString &text) = 0;
};

#endif
