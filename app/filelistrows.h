#ifndef ZELVANE_APP_FILELISTROWS_H
#define ZELVANE_APP_FILELISTROWS_H

#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "app/qfiletreeitem.h"
#include "engine/record/houtcome.h"
#include "engine/run/hrun.h"

class HRenameInfo;
class QTreeWidget;

// The rows of the file list, addressed by row number: one row per record, in
// the order and with the visibility the user sees. The rows own the records.
class FileListRows
{
public:
    explicit FileListRows(QTreeWidget *list);

    int count() const;

    // Rows for a search's records in its order, each owning its record. Made on
    // the search's thread: 100,000 of them took the window's thread 60 ms.
    using NewRows = std::vector<std::unique_ptr<QFileTreeItem>>;
    static NewRows makeRows(HRecords found);

    // Removes every row; the view stops painting until the next fill.
    void clear();
    // The rows of a search, filtered by `filter`; returns how many stay visible.
    int fill(NewRows rows, const QString &filter);
    // Returns how many rows stay visible.
    int applyNameFilter(const QString &text);

    // Row for row, so that a record's index is its row.
    QList<HRenameInfo *> records() const;
    // Which rows the name filter leaves visible, row for row.
    QList<bool> visibleRows() const;

    // The caller announces the change once it has set all its outcomes.
    void setOutcome(int row, HOutcome outcome, const QString &reason);
    struct Shown
    {
        HOutcome outcome;
        QString reason;
    };
    // Every row takes the new names of results[row] and the outcome
    // shownAt(row), which may be called on another thread; the records
    // follow their new texts. The caller announces the change.
    void showResults(const QList<HRenameInfo *> &results,
                     const std::function<Shown(qsizetype row)> &shownAt);
    // The records follow their entries to other names: sorting asks them anew.
    void recordsMoved();
    // Tells the view that the rows it shows changed.
    void announceShownRows();
    // While a step runs, the rows' texts wait to be ranked for sorting: the
    // step would share the processor and memory with it, and what a search
    // found is often previewed right after, which changes the texts again.
    void holdRanking(bool hold);
    // How long after a change the ranking starts, for lists made from now on
    // (tests shorten it).
    static void setRankDelayMs(int ms);

private:
    // The rows' texts are ranked for sorting on another thread, a moment
    // after they changed. Gathering them takes 20 ms for 100,000 rows: an
    // event of its own.
    void rankTextsElsewhere();
    // The file rows, row for row (null for any other row), gathered here so
    // that work on other threads never asks the view.
    std::vector<QFileTreeItem *> fileRows() const;
    // What the filter `text` makes of each row, row for row; a file row's
    // `filteredOut` takes the new state. Any other row is never filtered.
    enum class FilterChange : char
    {
        StaysShown,
        StaysHidden,
        Hides,
        Shows,
        NotFiltered
    };
    static std::vector<FilterChange> matchNameFilter(const std::vector<QTreeWidgetItem *> &items,
                                                     const QString &text);

    QTreeWidget *m_list;
    QTimer m_rankSoon;
    bool m_rankHeld = false;
    bool m_rankDue = false;
    static int s_rankDelayMs;
};

#endif
