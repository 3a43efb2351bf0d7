#ifndef ZELVANE_APP_FILELISTMODEL_H
#define ZELVANE_APP_FILELISTMODEL_H

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "engine/record/houtcome.h"
#include "engine/run/hrun.h"

class HRenameInfo;
class RecordSnapshot;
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

// The rows of the file list: one entry each, with what the last step made of
// it. The model keeps every entry in the user's order (the order the rules
// number them in) and shows those the name filter lets through; filtered
// entries are kept out of the view's rows, not hidden in them. Cells are made
// from the records when the view asks, so only rows painted, sorted or read
// pay for their texts.
//
// Two kinds of row numbers: an entry's place in the user's order (`index`,
// what records() and the steps count by) and a row of the view (QModelIndex).
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Row
    {
        std::unique_ptr<HRenameInfo> record;
        QString reason;
        HOutcome outcome = HOutcome::Original;
        // What the name filter made of the entry when it last ran.
        bool filteredOut = false;
        // The entry's place in the sort ranks' table.
        int rankRow = -1;
    };
    using Rows = std::vector<Row>;

    explicit FileListModel(QObject *parent = nullptr);
    ~FileListModel() override;

    // Rows for a search's records, in its order. Made on the search's thread.
    static Rows makeRows(HRecords found);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // By the column: sizes, times and depth as numbers, the texts as a file
    // manager orders them (digit runs as numbers), the status by what needs a
    // look first. Column -1 keeps the order as it is.
    void sort(int column, Qt::SortOrder order) override;

    // Every entry, shown or not.
    int count() const { return int(m_rows.size()); }
    // The entries the view shows.
    int shownCount() const { return int(m_shown.size()); }
    // The entry of view row `row`, and the view row of entry `index` (-1: filtered out).
    int indexOfRow(int row) const { return m_shown[size_t(row)]; }
    int rowOfIndex(int index) const;
    const HRenameInfo *record(int index) const { return m_rows[size_t(index)].record.get(); }
    // What entry `index` shows in the column, in the view or filtered out.
    QVariant entryData(int index, int column, int role) const;
    HOutcome outcome(int index) const { return m_rows[size_t(index)].outcome; }

    // The rows of a search in its order (the view's first order, path
    // ascending), filtered by `filter`; the old rows go. Returns how many show.
    int replace(Rows rows, const QString &filter);
    void clear() { replace(Rows(), QString()); }
    // Returns how many rows show.
    int applyNameFilter(const QString &text);

    // Entry for entry, in the user's order.
    QList<HRenameInfo *> records() const;
    // Which entries the name filter lets through, entry for entry.
    QList<bool> visibleRows() const;

    // The caller announces the change once it has set all its outcomes.
    void setOutcome(int index, HOutcome outcome, const QString &reason);
    struct Shown
    {
        HOutcome outcome;
        QString reason;
    };
    // Every entry takes its record of `results` (a step's snapshot of the
    // records, entry for entry, which the entries then share) and the outcome
    // shownAt(index), which may be called on another thread. The caller
    // announces the change.
    void showResults(const RecordSnapshot &results,
                     const std::function<Shown(qsizetype index)> &shownAt);
    // The records follow their entries to other names: sorting asks them anew.
    void recordsMoved();
    // The cells of every row may have changed.
    void announceChanged();

    // Moves the entries of the view rows `rows` one shown row up (by -1) or
    // down (by 1), each block of neighbours together; a block at the end it
    // moves towards stays. Filtered entries stay where they are. False when
    // nothing moved; the order is then the user's, sorted by no column.
    bool moveRowsBy(const std::vector<int> &rows, int by);
    // Takes the entries of the view rows `rows` out of the list; returns how many.
    int removeRowsAt(const std::vector<int> &rows);

    // The colour of an outcome's word on the list's background `base`: its hue,
    // made light or dark enough to read (a contrast of 4.5:1 at least);
    // invalid for an outcome shown in the list's own text colour.
    static QColor statusColour(HOutcome outcome, const QColor &base);
    // The background the status colours are made for.
    void setBase(const QColor &base) { m_base = base; }

    // While a step runs, the rows' texts wait to be ranked for sorting: the
    // step would share the processor and memory with it, and what a search
    // found is often previewed right after, which changes the texts again.
    void holdRanking(bool hold);
    // How long after a change the ranking starts, for models made from now
    // on (tests shorten it).
    static void setRankDelayMs(int ms);

signals:
    // The user's order changed by hand (moved rows) or by a sort.
    void orderChanged();

private:
    // The entries in the order `order` (old places; those left out go), with
    // the view's persistent indexes following their entries.
    void rearrange(const std::vector<int> &order);
    void rebuildShown();
    // Which entries the filter `text` keeps out, entry for entry.
    std::vector<char> matchNameFilter(const QString &text) const;
    // Ranks made elsewhere, or made here now, for a text column.
    std::vector<qint64> sortKeys(int column) const;
    // The rows' texts are ranked for sorting on another thread, a moment
    // after they changed.
    void rankTextsElsewhere();
    void textsChanged();

    Rows m_rows;
    // View row -> entry.
    std::vector<int> m_shown;
    // The column and order the entries are sorted by, -1 when none is known.
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortedOrder = Qt::AscendingOrder;
    std::shared_ptr<const SortRanks> m_ranks;
    QColor m_base = Qt::white;
    QTimer m_rankSoon;
    bool m_rankHeld = false;
    bool m_rankDue = false;
    static int s_rankDelayMs;
};

#endif
