#include "app/filelistmodel.h"

#include <QThreadPool>

#include <algorithm>
#include <numeric>

#include "app/filelistcells.h"
#include "app/freeelsewhere.h"
#include "app/prefetch.h"
#include "app/recordsnapshot.h"
#include "app/rowblocks.h"
#include "app/sortranks.h"
#include "engine/record/hnaturalorder.h"
#include "engine/record/hrenameinfo.h"
#include "engine/system/htwohalves.h"

// A user looks at new rows a moment before clicking a header; a step the user
// starts right away (a preview after a search) goes first.
int FileListModel::s_rankDelayMs = 400;

FileListModel::FileListModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_rankSoon.setSingleShot(true);
    m_rankSoon.setInterval(s_rankDelayMs);
    m_rankSoon.callOnTimeout([this] {
        m_rankDue = m_rankHeld;
        if (!m_rankHeld)
            rankTextsElsewhere();
    });
}

FileListModel::~FileListModel() = default;

void FileListModel::setRankDelayMs(int ms)
{
    s_rankDelayMs = ms;
}

void FileListModel::holdRanking(bool hold)
{
    m_rankHeld = hold;
    if (!hold && m_rankDue)
        m_rankSoon.start();
}

FileListModel::Rows FileListModel::makeRows(HRecords found)
{
    Rows rows(found.size());
    for (size_t i = 0; i < found.size(); ++i)
        rows[i].record = std::move(found[i]);
    return rows;
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FileColumnCount;
}

int FileListModel::rowOfIndex(int index) const
{
    const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), index);
    return at != m_shown.end() && *at == index ? int(at - m_shown.begin()) : -1;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FileColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return FileListCells::title(section);
    return QVariant();
}

QVariant FileListModel::entryData(int entry, int column, int role) const
{
    if (entry < 0 || size_t(entry) >= m_rows.size())
        return QVariant();
    return FileListCells::data(m_rows[size_t(entry)], column, role, m_base);
}

QColor FileListModel::statusColour(HOutcome outcome, const QColor &base)
{
    return FileListCells::statusColour(outcome, base);
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_shown.size()))
        return QVariant();
    return entryData(m_shown[size_t(index.row())], index.column(), role);
}

void FileListModel::rebuildShown()
{
    m_shown.clear();
    m_shown.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].filteredOut)
            m_shown.push_back(int(i));
    }
}

int FileListModel::replace(Rows rows, const QString &filter)
{
    beginResetModel();
    freeElsewhere(std::exchange(m_rows, std::move(rows)));
    m_ranks.reset();
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].rankRow = int(i);
    // The rows come in the order the header starts with (HRun::search).
    m_sortedColumn = ColPath;
    m_sortedOrder = Qt::AscendingOrder;
    if (!filter.isEmpty()) {
        const std::vector<char> hide = matchNameFilter(filter);
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_rows[i].filteredOut = hide[i];
    }
    rebuildShown();
    endResetModel();
    if (!m_rows.empty())
        m_rankSoon.start();
    return shownCount();
}

void FileListModel::rearrange(const std::vector<int> &order)
{
    // The rows change places (or go); the columns stay. Told so, a view's
    // selection keeps one persistent index per row, not per cell.
    const QList<QPersistentModelIndex> parents;
    emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes (selection, current row) by entry, before.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> entryOf;
    entryOf.reserve(size_t(from.size()));
    for (const QModelIndex &index : from)
        entryOf.push_back(index.row() < int(m_shown.size()) ? m_shown[size_t(index.row())] : -1);

    std::vector<int> placeOf(m_rows.size(), -1);
    Rows reordered;
    reordered.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        placeOf[size_t(order[i])] = int(i);
        reordered.push_back(std::move(m_rows[size_t(order[i])]));
    }
    // What is left of m_rows are the entries taken out.
    freeElsewhere(std::exchange(m_rows, std::move(reordered)));
    rebuildShown();
    std::vector<int> rowOf(m_rows.size(), -1);
    for (size_t r = 0; r < m_shown.size(); ++r)
        rowOf[size_t(m_shown[r])] = int(r);

    QModelIndexList to;
    to.reserve(from.size());
    for (qsizetype i = 0; i < from.size(); ++i) {
        const int entry = entryOf[size_t(i)];
        const int place = entry >= 0 ? placeOf[size_t(entry)] : -1;
        const int row = place >= 0 ? rowOf[size_t(place)] : -1;
        to.append(row >= 0 ? index(row, from.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
}

std::vector<char> FileListModel::matchNameFilter(const QString &text) const
{
    // Reading 100,000 records' texts is most of the filter's time: the
    // matching runs on two threads, each half with its own matcher, as a
    // compiled expression is not made to be shared.
    std::vector<char> hide(m_rows.size(), 0);
    inTwoHalves(m_rows.size(), [this, &hide, &text](size_t from, size_t to) {
        const HRun::NameFilter filter(text);
        for (size_t i = from; i < to; ++i) {
            // The records lie scattered in memory: asking for some ahead lets
            // the waits overlap.
            if (i + 8 < to) {
                if (const HRenameInfo *ahead = m_rows[i + 8].record.get()) {
                    ZELVANE_PREFETCH(ahead->oldNameText().constData());
                    ZELVANE_PREFETCH(ahead->newPathText().constData());
                }
            }
            if (i + 16 < to)
                ZELVANE_PREFETCH(m_rows[i + 16].record.get());
            const HRenameInfo *info = m_rows[i].record.get();
            hide[i] = info && !filter.matches(*info);
        }
    });
    return hide;
}

int FileListModel::applyNameFilter(const QString &text)
{
    const std::vector<char> hide = matchNameFilter(text);
    bool changes = false;
    for (size_t i = 0; i < m_rows.size() && !changes; ++i)
        changes = bool(hide[i]) != m_rows[i].filteredOut;
    if (!changes)
        return shownCount();
    // The same order with another set of rows shown; the view's rows stay
    // those of before until the layout changes.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].filteredOut = hide[i];
    rearrange(order);
    return shownCount();
}

QList<HRenameInfo *> FileListModel::records() const
{
    QList<HRenameInfo *> infos;
    infos.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows)
        infos.append(row.record.get());
    return infos;
}

QList<bool> FileListModel::visibleRows() const
{
    QList<bool> visible;
    visible.reserve(qsizetype(m_rows.size()));
    for (const Row &row : m_rows)
        visible.append(!row.filteredOut);
    return visible;
}

void FileListModel::setOutcome(int index, HOutcome outcome, const QString &reason)
{
    if (index < 0 || size_t(index) >= m_rows.size())
        return;
    Row &row = m_rows[size_t(index)];
    row.outcome = outcome;
    row.reason = reason;
    if (m_sortedColumn == ColStatus)
        m_sortedColumn = -1;
}

void FileListModel::showResults(const RecordSnapshot &results,
                                const std::function<Shown(qsizetype index)> &shownAt)
{
    // The records the rows held may be their last holders: a pool thread frees them.
    std::vector<HRenameInfo> dropped;
    results.shareWith(records(), dropped);
    if (!dropped.empty())
        freeElsewhere(std::move(dropped));
    inTwoHalves(m_rows.size(), [this, &shownAt](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            Row &row = m_rows[i];
            const Shown shown = shownAt(qsizetype(i));
            row.outcome = shown.outcome;
            row.reason = shown.reason;
        }
    });
    textsChanged();
}

void FileListModel::recordsMoved()
{
    textsChanged();
}

void FileListModel::textsChanged()
{
    // A sort by any column but the old names may now give another order.
    m_ranks.reset();
    if (m_sortedColumn != ColName)
        m_sortedColumn = -1;
    m_rankSoon.start();
}

void FileListModel::announceChanged()
{
    // Told once for every row: the view repaints the rows in sight only.
    if (!m_shown.empty())
        emit dataChanged(index(0, 0), index(int(m_shown.size()) - 1, FileColumnCount - 1));
}

std::vector<qint64> FileListModel::sortKeys(int column) const
{
    std::vector<qint64> keys(m_rows.size(), 0);
    if (!FileListCells::ranked(column)) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys[i] = FileListCells::number(m_rows[i], column);
        return keys;
    }
    if (m_ranks && m_ranks->ready(column)) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys[i] = m_ranks->rank(column, m_rows[i].rankRow);
        return keys;
    }
    std::vector<QString> texts;
    texts.reserve(m_rows.size());
    for (const Row &row : m_rows)
        texts.push_back(FileListCells::text(row, column));
    // A click before the ranking elsewhere was done: the window waits for this.
    const std::vector<qint32> ranks = HNaturalOrder::rankTexts(texts, {}, true);
    for (size_t i = 0; i < m_rows.size(); ++i)
        keys[i] = ranks[i];
    return keys;
}

void FileListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= FileColumnCount)
        return; // the order stays the user's
    if (column == m_sortedColumn && order == m_sortedOrder)
        return;
    const std::vector<qint64> keys = sortKeys(column);
    std::vector<int> sorted(m_rows.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    // Rows of one key keep their order, either way.
    if (order == Qt::AscendingOrder)
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    else
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&keys](int a, int b) { return keys[size_t(a)] > keys[size_t(b)]; });
    rearrange(sorted);
    m_sortedColumn = column;
    m_sortedOrder = order;
    emit orderChanged();
}


bool FileListModel::moveRowsBy(const std::vector<int> &rows, int by)
{
    const int shown = shownCount();
    std::vector<RowBlock> blocks = rowBlocks(rows, shown);
    // A block at the end it moves towards stays; the others still move.
    if (!blocks.empty() && by < 0 && blocks.front().first == 0)
        blocks.erase(blocks.begin());
    if (!blocks.empty() && by > 0 && blocks.back().last == shown - 1)
        blocks.pop_back();
    if (blocks.empty())
        return false;
    // A block moves by taking the shown row next to it to its other end: one
    // rotation per block over the entries between, whose ranges never overlap
    // (blocks never touch), so each keeps its places.
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    for (const RowBlock &b : blocks) {
        if (by < 0) {
            const int neighbour = m_shown[size_t(b.first - 1)];
            const int last = m_shown[size_t(b.last)];
            std::rotate(order.begin() + neighbour, order.begin() + neighbour + 1,
                        order.begin() + last + 1);
        } else {
            const int neighbour = m_shown[size_t(b.last + 1)];
            const int first = m_shown[size_t(b.first)];
            std::rotate(order.begin() + first, order.begin() + neighbour,
                        order.begin() + neighbour + 1);
        }
    }
    rearrange(order);
    m_sortedColumn = -1;
    emit orderChanged();
    return true;
}

int FileListModel::removeRowsAt(const std::vector<int> &rows)
{
    std::vector<char> gone(m_rows.size(), 0);
    int removed = 0;
    for (const RowBlock &b : rowBlocks(rows, shownCount())) {
        for (int r = b.first; r <= b.last; ++r)
            gone[size_t(m_shown[size_t(r)])] = 1;
        removed += b.last - b.first + 1;
    }
    if (removed == 0)
        return 0;
    std::vector<int> order;
    order.reserve(m_rows.size() - size_t(removed));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!gone[i])
            order.push_back(int(i));
    }
    rearrange(order);
    return removed;
}

void FileListModel::rankTextsElsewhere()
{
    if (m_rows.empty())
        return;
    // Copies of the texts (shared, not duplicated): the records stay the window's.
    std::vector<SortRanks::Column> columns;
    // The text columns in the order a user most likely clicks them.
    for (const int column : {ColName, ColNewName, ColPath, ColNewPath, ColTop}) {
        SortRanks::Column texts{column, FileListCells::shownText(column), {}};
        texts.raw.reserve(m_rows.size());
        for (Row &row : m_rows) {
            if (!row.record)
                return; // not a list of records alone: a sort ranks them when asked
            texts.raw.push_back(FileListCells::rawText(column, *row.record));
        }
        columns.push_back(std::move(texts));
    }
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].rankRow = int(i);
    m_ranks = SortRanks::start(std::move(columns));
}
