#ifndef ZELVANE_ENGINE_HPINNEDRENAME_H
#define ZELVANE_ENGINE_HPINNEDRENAME_H

#include <QByteArray>
#include <QString>

#include "engine/system/hfilesystem.h"

// One rename of an entry known by its stamp, inside an open directory, as an
// execution, its rollback, an undo and the undo's rollback all make it. The
// pin is checked right before, so that only that entry moves, and the new name
// is looked at right after: another program may have put a different entry
// under the old name in between, and that one goes back where it can.
namespace HPinnedRename {

// Answers besides 0 and an error number.
constexpr int kNotTheEntry = -1;    // the old name holds another entry: nothing moved
constexpr int kStrangerBack = -2;   // another entry was moved instead and is back
constexpr int kStrangerStayed = -3; // another entry was moved instead and stays under `to`

// Renames from to to; pin null where the entry's identity is not known.
int rename(const HDirHandle &dir, const QByteArray &from, const QByteArray &to, bool isDir,
           const HEntryStamp *pin);

// What a row says of an answer of rename().
QString failText(int error, const QByteArray &from, const QByteArray &to);

// A name as a reason quotes it.
QString quoted(const QByteArray &name);

} // namespace HPinnedRename

#endif
