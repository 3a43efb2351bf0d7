#ifndef ZELVANE_TESTS_GUI_FILEROW_H
#define ZELVANE_TESTS_GUI_FILEROW_H

#include <QBrush>
#include <QString>
#include <QVariant>

#include "app/filelistmodel.h"

class HRenameInfo;

// One entry of the file list, followed through sorts and moves by its record:
// what it shows in each column, whether the filter keeps it out of the view.
class FileRow
{
public:
    FileRow() = default;
    FileRow(const FileListModel *model, int index)
        : m_model(model), m_record(index >= 0 && index < model->count() ? model->record(index)
                                                                         : nullptr),
          m_index(index)
    {
    }

    const FileRow *operator->() const { return this; }
    explicit operator bool() const { return m_record != nullptr; }
    bool operator==(const FileRow &other) const { return m_record == other.m_record; }
    bool operator!=(const FileRow &other) const { return m_record != other.m_record; }

    // Where the entry stands now: where it stood when last found, unless
    // the rows changed places since (a loop over 24,000 rows must not search).
    int index() const
    {
        if (!m_model)
            return -1;
        if (m_index >= 0 && m_index < m_model->count() && m_model->record(m_index) == m_record)
            return m_index;
        for (int i = 0; i < m_model->count(); ++i) {
            if (m_model->record(i) == m_record)
                return m_index = i;
        }
        return -1;
    }
    const HRenameInfo *record() const { return m_record; }
    QVariant data(int column, int role) const
    {
        return m_model ? m_model->entryData(index(), column, role) : QVariant();
    }
    QString text(int column) const { return data(column, Qt::DisplayRole).toString(); }
    QString toolTip(int column) const { return data(column, Qt::ToolTipRole).toString(); }
    QBrush foreground(int column) const
    {
        return qvariant_cast<QBrush>(data(column, Qt::ForegroundRole));
    }
    // Filtered out: not one of the view's rows.
    bool isHidden() const { return m_model && m_model->rowOfIndex(index()) < 0; }

private:
    const FileListModel *m_model = nullptr;
    const HRenameInfo *m_record = nullptr;
    mutable int m_index = -1;
};

namespace QTest {
inline char *toString(const FileRow &row)
{
    return qstrdup(qPrintable(row.text(0) + QLatin1Char('|') + row.text(1)));
}
} // namespace QTest

#endif
