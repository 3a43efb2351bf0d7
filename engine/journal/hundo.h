#ifndef ZELVANE_ENGINE_HUNDO_H
#define ZELVANE_ENGINE_HUNDO_H

#include <QString>
#include <QtGlobal>

#include <functional>

#include "engine/record/houtcome.h"

class HJournal;

// Takes an execution back from its journal, last step first. Each entry is
// found by its device and inode under its new, temporary or old name; it goes
// back only when it is still the entry that was renamed and its old name is
// free (or freed by another step of the same journal), never replacing
// anything and never leaving its directory. What cannot go back stays where it
// is, with the reason. Undoing again changes nothing.
namespace HUndo {

struct Counts
{
    int undone = 0;    // moved back to its old name by this undo
    int untouched = 0; // under its old name already: never renamed, or back before
    int failed = 0;
    int cancelled = 0; // not tried: the task was cancelled (HTask)
};

// done gets every step of the journal once, by its number: Undone (moved
// back now), Unchanged (its old name already: the execution never renamed
// it, or an undo before took it back), UndoFailed with the reason, or
// Cancelled when the current task was cancelled before the step's turn (the
// journal then stays undoable). False, with the reason and nothing
// touched, when the journal cannot be held (its execution still runs) or another execution or undo
// runs on its tree (HTopLock); true otherwise, with error set when the journal could not be marked.
// The journal is marked undone only when every step is back (Undone or Unchanged); otherwise it
// is marked partly undone with the number of steps left, which a later undo takes back.
bool undo(HJournal &journal, const std::function<void(qsizetype, HOutcome, const QString &)> &done,
          Counts *counts, QString *error);

// How many entries of the journal are now found under their new or temporary
// name, looked up on disk by device, inode and type as undo looks for them: the
// number an execution that died had renamed, whatever its progress marks say.
qsizetype movedCount(const HJournal &journal);

} // namespace HUndo

#endif
