/*
 * Copies the rows' records for a step and later gives the rows those that differ. Both ways back
 * pair row and record by position and skip a pair that still shares its data. shareWith leaves the
 * snapshot as it was; swapWith leaves it holding the rows' former records.
 */
#include "app/recordsnapshot.h"

#include <utility>

RecordSnapshot::RecordSnapshot(const QList<HRenameInfo *> &rows)
{
    // Reserved: the pointers lead into the vector.
    m_records.reserve(size_t(rows.size()));
    m_pointers.reserve(rows.size());
    for (const HRenameInfo *row : rows) {
        if (!row) {
            // The null holds the row's place; m_records gets no entry for it.
            m_pointers.append(nullptr);
            continue;
        }
        m_records.push_back(*row);
        m_pointers.append(&m_records.back());
    }
}

qsizetype RecordSnapshot::shareWith(const QList<HRenameInfo *> &rows,
                                    std::vector<HRenameInfo> &dropped) const
{
    qsizetype taken = 0;
    for (qsizetype i = 0; i < rows.size() && i < m_pointers.size(); ++i) {
        HRenameInfo *row = rows.at(i);
        const HRenameInfo *mine = m_pointers.at(i);
        if (!row || !mine || row->sharesDataWith(*mine))
            continue;
        // Moved out first, or the assignment could free the old data right here.
        dropped.push_back(std::move(*row));
        *row = *mine;
        ++taken;
    }
    return taken;
}

qsizetype RecordSnapshot::swapWith(const QList<HRenameInfo *> &rows)
{
    qsizetype taken = 0;
    for (qsizetype i = 0; i < rows.size() && i < m_pointers.size(); ++i) {
        HRenameInfo *row = rows.at(i);
        HRenameInfo *mine = m_pointers.at(i);
        if (!row || !mine || row->sharesDataWith(*mine))
            continue;
        // Contents change places, not addresses, so m_pointers stays valid.
        std::swap(*row, *mine);
        ++taken;
    }
    return taken;
}
