#ifndef ZELVANE_APP_QFILETREEITEM_H
#define ZELVANE_APP_QFILETREEITEM_H

#include <QColor>
#include <QTreeWidgetItem>

#include <memory>

#include "engine/record/houtcome.h"
#include "engine/system/hfilesystem.h"

class HRenameInfo;
class SortRanks;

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
    enum
    {
        FileRowType = QTreeWidgetItem::UserType + 1
    };

    QFileTreeItem();
    ~QFileTreeItem() override;

    void setRenameInfo(HRenameInfo *info, bool owns);
    HRenameInfo *getRenameInfo() const { return renameInfo; }

    // The status column's word, colour and tooltip; the colour is the new
    // outcome's alone.
    void setOutcome(HOutcome outcome, const QString &reason = QString());
    // The colour of an outcome's word on the list's background `base`: its hue,
    // made light or dark enough to read (a contrast of 4.5:1 at least);
    // invalid for an outcome shown in the list's own text colour.
    static QColor statusColour(HOutcome outcome, const QColor &base);
    HOutcome outcome() const { return m_outcome; }
    // The record now stands for its entry under another path.
    void forgetSortKey()
    {
        m_keyColumn = -1;
        m_ranks.reset();
    }
    // The ranks of the row's texts, made elsewhere: the row is entry `row` of `ranks`.
    void setSortRanks(std::shared_ptr<const SortRanks> ranks, int row);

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
    // Whether the name filter hid the row when it last ran; only the filter
    // hides rows, and a moved row takes its state along.
    bool filteredOut = false;

private:
    // Gives every file row of the tree its key for the column: numbers as they
    // are, texts their rank in the collation order. Done in one pass when a sort
    // finds a row without its key, so that the comparisons only compare numbers.
    static void makeSortKeys(const QTreeWidget *tree, int column);
    qint64 numberKey(int column) const;
    QString cellText(int column) const;
    // A path or name column's text as the record holds it (HFileSystem::decodeName).
    QString recordText(int column) const;
    HEntryFacts shownFacts() const;

    HOutcome m_outcome = HOutcome::Original;
    // The outcome whose colour the status shows.
    QString m_reason;
    // The cells a key stands for change only with the outcome.
    mutable int m_keyColumn = -1;
    mutable qint64 m_key = 0;
    std::shared_ptr<const SortRanks> m_ranks;
    int m_rankRow = -1;
};

#endif
