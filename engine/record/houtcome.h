#ifndef ZELVANE_ENGINE_HOUTCOME_H
#define ZELVANE_ENGINE_HOUTCOME_H

#include <QString>
#include <QtGlobal>

// Where a row stands: found, previewed, or what its rename did.
enum class HOutcome
{
    Original,
    Preview,
    Renamed,
    Unchanged,
    Failed,
    Conflict, // refused before anything was touched: its name is taken
    Invalid,  // refused before anything was touched: no name it may have
    Undone,   // back under its old name
    UndoFailed,
    Cancelled // not attempted: the step was stopped before it came to the row
};
constexpr int kOutcomeCount = int(HOutcome::Cancelled) + 1;

// The word the file list and zelvane-cli show for an outcome.
QString statusText(HOutcome outcome);
// The outcome as scripts read it: "preview", "renamed", "unchanged", "failed",
// "conflict", "invalid", "cancelled".
QString outcomeKey(HOutcome outcome);
// The colour of that word; false where the row keeps the colour it had.
bool statusColour(HOutcome outcome, Qt::GlobalColor *colour);

#endif
