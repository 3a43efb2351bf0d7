#include "app/filelistrows.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/prefetch.h"
#include "app/qfiletreeitem.h"
#include "app/sortranks.h"
#include "engine/record/hrenameinfo.h"
#include "engine/system/htwohalves.h"

namespace {

QFileTreeItem *fileRowOf(QTreeWidgetItem *item)
{
    return item && item->type() == QFileTreeItem::FileRowType ? static_cast<QFileTreeItem *>(item)
                                                              : nullptr;
}

} // namespace

FileListRows::FileListRows(QTreeWidget *list) : m_list(list)
{
    m_rankSoon.setSingleShot(true);
    m_rankSoon.setInterval(s_rankDelayMs);
    m_rankSoon.callOnTimeout([this] {
        m_rankDue = m_rankHeld;
        if (!m_rankHeld)
            rankTextsElsewhere();
    });
}

// A user looks at new rows a moment before clicking a header; a step the user
// starts right away (a preview after a search) goes first.
int FileListRows::s_rankDelayMs = 400;

void FileListRows::setRankDelayMs(int ms)
{
    s_rankDelayMs = ms;
}

void FileListRows::holdRanking(bool hold)
{
    m_rankHeld = hold;
    if (!hold && m_rankDue)
        m_rankSoon.start();
}

int FileListRows::count() const
{
    return m_list->topLevelItemCount();
}

void FileListRows::clear()
{
    m_list->setUpdatesEnabled(false);
    m_list->clear();
}

FileListRows::NewRows FileListRows::makeRows(HRecords found)
{
    NewRows rows;
    rows.reserve(found.size());
    for (auto &info : found) {
        rows.push_back(std::make_unique<QFileTreeItem>());
        rows.back()->setRenameInfo(info.release(), true);
    }
    return rows;
}

int FileListRows::fill(NewRows made, const QString &filter)
{
    QTreeWidget *list = m_list;
    // One batch insert with sorting off; sorting again once is far cheaper than
    // a sorted insert per row. The records come in the order the header starts
    // with, so switching sorting on leaves them there; a column the user chose
    // sorts them anew.
    list->setSortingEnabled(false);
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(made.size()));
    for (auto &row : made)
        rows.append(row.release());
    list->addTopLevelItems(rows);
    {
        std::optional<QFileTreeItem::KeepOrder> keep;
        if (list->header()->sortIndicatorSection() == ColPath &&
            list->header()->sortIndicatorOrder() == Qt::AscendingOrder)
            keep.emplace();
        list->setSortingEnabled(true);
    }
    // New rows are all shown: an empty filter has nothing to hide.
    const int shown = filter.isEmpty() ? int(rows.size()) : applyNameFilter(filter);
    list->setUpdatesEnabled(true);
    m_rankSoon.start();
    return shown;
}

int FileListRows::applyNameFilter(const QString &text)
{
    // The rows are all top-level. Addressing them by row number spares the view
    // the search for each item's row, which is linear once the rows were sorted.
    // Each row remembers what the filter last made of it, so that only the rows
    // that change ask the view (which keeps a persistent index per hidden row).
    const QModelIndex root;
    const int rows = count();
    std::vector<QTreeWidgetItem *> items(size_t(rows), nullptr);
    for (int i = 0; i < rows; ++i)
        items[size_t(i)] = m_list->topLevelItem(i);
    const std::vector<FilterChange> changes = matchNameFilter(items, text);
    int shown = 0;
    for (int i = 0; i < rows; ++i) {
        switch (changes[size_t(i)]) {
        case FilterChange::StaysShown:
            ++shown;
            break;
        case FilterChange::StaysHidden:
            break;
        case FilterChange::Hides:
            m_list->setRowHidden(i, root, true);
            break;
        case FilterChange::Shows:
            ++shown;
            m_list->setRowHidden(i, root, false);
            break;
        case FilterChange::NotFiltered:
            ++shown;
            if (m_list->isRowHidden(i, root))
                m_list->setRowHidden(i, root, false);
            break;
        }
    }
    return shown;
}

std::vector<FileListRows::FilterChange>
FileListRows::matchNameFilter(const std::vector<QTreeWidgetItem *> &items, const QString &text)
{
    // Reading 100,000 records' texts is most of the filter's time, and after a
    // sort the rows lie scattered in memory: every look into a row is done
    // here, on two threads, so that the window's thread touches only the rows
    // that change. Each half has its own matcher, as a compiled expression is
    // not made to be shared.
    std::vector<FilterChange> changes(items.size(), FilterChange::NotFiltered);
    inTwoHalves(items.size(), [&items, &changes, &text](size_t from, size_t to) {
        const HRun::NameFilter filter(text);
        for (size_t i = from; i < to; ++i) {
            // Each row is reached through the one before it: item, record,
            // texts, at scattered places once the rows were sorted. Asking
            // for each some rows ahead lets the waits overlap (the match took
            // half the time).
            if (i + 24 < to)
                ZELVANE_PREFETCH(items[i + 24]);
            if (i + 16 < to) {
                if (const QFileTreeItem *ahead = fileRowOf(items[i + 16]))
                    ZELVANE_PREFETCH(ahead->getRenameInfo());
            }
            if (i + 8 < to) {
                const QFileTreeItem *ahead = fileRowOf(items[i + 8]);
                if (const HRenameInfo *info = ahead ? ahead->getRenameInfo() : nullptr) {
                    ZELVANE_PREFETCH(info->oldNameText().constData());
                    ZELVANE_PREFETCH(info->newPathText().constData());
                }
            }
            QFileTreeItem *row = fileRowOf(items[i]);
            if (!row)
                continue;
            const HRenameInfo *info = row->getRenameInfo();
            const bool hide = info && !filter.matches(*info);
            if (hide != row->filteredOut)
                changes[i] = hide ? FilterChange::Hides : FilterChange::Shows;
            else
                changes[i] = hide ? FilterChange::StaysHidden : FilterChange::StaysShown;
            row->filteredOut = hide;
        }
    });
    return changes;
}

void FileListRows::showResults(const QList<HRenameInfo *> &results,
                               const std::function<Shown(qsizetype row)> &shownAt)
{
    const std::vector<QFileTreeItem *> items = fileRows();
    // 100,000 rows take their new names, outcome and sort keys in one pass.
    inTwoHalves(items.size(), [&items, &results, &shownAt](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            QFileTreeItem *item = items[i];
            if (!item)
                continue;
            HRenameInfo *row = item->getRenameInfo();
            const HRenameInfo *result = qsizetype(i) < results.size() ? results.at(i) : nullptr;
            if (row && result) {
                row->setNewPath(result->newPath());
                row->setNewName(result->newName());
                row->setNote(result->note());
            }
            const Shown shown = shownAt(qsizetype(i));
            item->setOutcome(shown.outcome, shown.reason);
            item->forgetSortKey();
        }
    });
    m_rankSoon.start();
}

std::vector<QFileTreeItem *> FileListRows::fileRows() const
{
    std::vector<QFileTreeItem *> items(size_t(count()), nullptr);
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = fileRowOf(m_list->topLevelItem(int(i)));
    return items;
}

QList<HRenameInfo *> FileListRows::records() const
{
    QList<HRenameInfo *> infos;
    const int rows = count();
    infos.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        QFileTreeItem *row = fileRowOf(m_list->topLevelItem(i));
        infos.append(row ? row->getRenameInfo() : nullptr);
    }
    return infos;
}

QList<bool> FileListRows::visibleRows() const
{
    const QModelIndex root;
    const int rows = count();
    QList<bool> visible;
    visible.reserve(rows);
    for (int i = 0; i < rows; ++i)
        visible.append(!m_list->isRowHidden(i, root));
    return visible;
}

void FileListRows::setOutcome(int row, HOutcome outcome, const QString &reason)
{
    if (QFileTreeItem *item = fileRowOf(m_list->topLevelItem(row)))
        item->setOutcome(outcome, reason);
}

void FileListRows::recordsMoved()
{
    const int rows = count();
    for (int i = 0; i < rows; ++i) {
        if (QFileTreeItem *item = fileRowOf(m_list->topLevelItem(i)))
            item->forgetSortKey();
    }
    m_rankSoon.start();
}

void FileListRows::rankTextsElsewhere()
{
    const std::vector<QFileTreeItem *> items = fileRows();
    if (items.empty())
        return;
    // Copies of the texts (shared, not duplicated): the records stay the window's.
    std::vector<SortRanks::Texts> texts;
    texts.reserve(items.size());
    for (QFileTreeItem *item : items) {
        const HRenameInfo *info = item ? item->getRenameInfo() : nullptr;
        if (!info)
            return; // not a list of records alone: the rows rank themselves
        texts.push_back(
            {info->oldPath(), info->oldName(), info->newPath(), info->newName(), info->topPath()});
    }
    const std::shared_ptr<const SortRanks> ranks = SortRanks::start(std::move(texts));
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->setSortRanks(ranks, int(i));
}

// The rows draw their cells from their records and outcomes, so after a
// preview, an execution or an undo it is enough to tell the view once, for
// the rows it shows: the others draw their new cells when they come into
// sight. (A change of all 100,000 rows makes the view measure every row.)
void FileListRows::announceShownRows()
{
    const QRect area = m_list->viewport()->rect();
    const QModelIndex first = m_list->indexAt(area.topLeft());
    if (!first.isValid())
        return;
    const QModelIndex last = m_list->indexAt(QPoint(area.left(), area.bottom()));
    const int lastRow = last.isValid() ? last.row() : count() - 1;
    // Told to the view alone: the list hears its model's signal too and sorts
    // the rows named in it, which makes the sort keys of all 100,000 rows
    // (40 ms after every step) and moves rows the user did not ask to move.
    QAbstractItemModel *model = m_list->model();
    if (!QMetaObject::invokeMethod(m_list, "dataChanged", Qt::DirectConnection,
                                   Q_ARG(QModelIndex, model->index(first.row(), 0)),
                                   Q_ARG(QModelIndex, model->index(lastRow, FileColumnCount - 1)),
                                   Q_ARG(QList<int>, QList<int>())))
        m_list->viewport()->update();
}
