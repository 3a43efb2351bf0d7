#ifndef ZELVANE_CLI_CLIJOURNALS_H
#define ZELVANE_CLI_CLIJOURNALS_H

#include <QString>

// zelvane-cli's commands on the journals of earlier executions.

// --journals: one line per journal, oldest first: time, state, renames, top
// directory, file.
int listJournals();
// --undo: the latest journal, or the one named (a path, or a file name in the
// journal directory).
int undoJournal(const QString &named, bool force);
// An execution that died half-way is worth one line on stderr, every time
// until it is undone or kept.
void warnUnfinished();

#endif
