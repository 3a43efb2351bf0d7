#ifndef ZELVANE_APP_RECORDSNAPSHOT_H
#define ZELVANE_APP_RECORDSNAPSHOT_H

#include <QList>

#include <vector>

#include "engine/record/hrenameinfo.h"

// A step's own records, row for row, as the rows held them when it started.
// Each shares the row's data until the step changes it: making one costs a
// reference count per row, and what the step changes it copies on its own
// thread.
class RecordSnapshot
{
public:
    RecordSnapshot() = default;
    explicit RecordSnapshot(const QList<HRenameInfo *> &rows);
    RecordSnapshot(RecordSnapshot &&) noexcept = default;
    RecordSnapshot &operator=(RecordSnapshot &&) noexcept = default;
    RecordSnapshot(const RecordSnapshot &) = delete;
    RecordSnapshot &operator=(const RecordSnapshot &) = delete;

    // Null where the row had no record.
    const QList<HRenameInfo *> &records() const { return m_pointers; }
    bool isEmpty() const { return m_pointers.isEmpty(); }

    // The rows (the same rows, in the same order) take the records the step
    // changed, sharing them with the snapshot; what they held goes to
    // `dropped`, for the caller to free off the window's thread. Returns how
    // many rows took a record.
    qsizetype shareWith(const QList<HRenameInfo *> &rows, std::vector<HRenameInfo> &dropped) const;
    // As shareWith, for a snapshot that is done with: the rows take its
    // records and it takes theirs.
    qsizetype swapWith(const QList<HRenameInfo *> &rows);

private:
    std::vector<HRenameInfo> m_records;
    QList<HRenameInfo *> m_pointers;
};

#endif
