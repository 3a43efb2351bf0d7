#ifndef ZELVANE_APP_RECORDCOPIES_H
#define ZELVANE_APP_RECORDCOPIES_H

#include <QList>

#include <vector>

#include "engine/run/hrun.h"

class HRenameInfo;

// Copies of the rows' records, row for row (a row without a record has none),
// for a step to work on while the rows stay the window's.
struct RecordCopies
{
    HRecords records;
    QList<HRenameInfo *> pointers;
    // Rows whose copy changed where a step settled or moved it.
    std::vector<qsizetype> changed;
    // The rows' records the copies were made from, copy for copy.
    std::vector<const HRenameInfo *> sources;

    RecordCopies() = default;
    explicit RecordCopies(const QList<HRenameInfo *> &rows);
    // Puts the copies row for row again for `rows`, which may have been sorted,
    // moved or deleted since; false where a row has no copy. The copies keep
    // their new names of before: a chain starts from the old ones.
    bool followRows(const QList<HRenameInfo *> &rows);
    // The rows take what changed of their copies: a copy of each, or (swap)
    // the copy itself, when nothing refers to the copies any more.
    void giveBack(const QList<HRenameInfo *> &rows, bool swap);
};

#endif
