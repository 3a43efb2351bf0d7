#ifndef ZELVANE_APP_QFILETREEITEM_H
#define ZELVANE_APP_QFILETREEITEM_H

#include <QFileInfo>
#include <QTreeWidgetItem>

#include <memory>
#include <optional>

#include "engine/houtcome.h"

class HRenameInfo;

// The columns of the file list.
enum FileColumn
{
    ColPath,
    ColName,
    ColNewPath,
    ColNewName,
    ColSize,
    ColModified,
    ColCreated,
    ColTop,
    ColDepth,
    ColStatus,
    FileColumnCount
};

// A row of the file list; it owns the record it shows, so clearing the list
// frees them. It stores no cell texts: each cell is made from the record and
// the row's outcome when the view asks for it, so only the rows that are
// painted, sorted or read pay for their texts. text(column) is what the row shows.
// No QObject: it has no signals or slots, and one per row would weigh more
// than the row itself.
class QFileTreeItem : public QTreeWidgetItem
{
public:
    // The item type of every file row; other rows compare as plain items.
    enum { FileRowType = QTreeWidgetItem::UserType + 1 };

    QFileTreeItem();
    ~QFileTreeItem() override;

    void setRenameInfo(HRenameInfo *info, bool owns);
    HRenameInfo *getRenameInfo() const { return renameInfo; }

    // The status column's text, colour and tooltip. A preview keeps the colour
    // the row had; every other outcome brings its own. The reason explains
    // this outcome only.
    void setOutcome(HOutcome outcome, const QString &reason = QString());
    HOutcome outcome() const { return m_outcome; }

    QVariant data(int column, int role) const override;
    // By the sort column: size and depth as numbers, times in time order, the
    // texts as a file manager orders them (digit runs as numbers).
    bool operator<(const QTreeWidgetItem &other) const override;

    // While one lives, all rows compare equal, so a sort leaves them where
    // they are: a search inserts them already in its own order.
    class KeepOrder
    {
    public:
        KeepOrder();
        ~KeepOrder();
        KeepOrder(const KeepOrder &) = delete;
        KeepOrder &operator=(const KeepOrder &) = delete;
    };

    bool autoDelete = true;
    HRenameInfo *renameInfo = nullptr;

private:
    struct SortKey;
    const SortKey &sortKey(int column) const;
    QString cellText(int column) const;
    const QFileInfo *shownEntry(std::optional<QFileInfo> &moved) const;

    HOutcome m_outcome = HOutcome::Original;
    // The outcome whose colour the status shows.
    HOutcome m_tint = HOutcome::Original;
    QString m_reason;
    // Made by the first comparison of a sort and kept for the next one by the
    // same column; the cells it stands for change only with the outcome.
    mutable std::unique_ptr<SortKey> m_key;
};

#endif
