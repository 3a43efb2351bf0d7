#include "app/treerows.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTreeWidget>

#include <vector>

#include "app/qfiletreeitem.h"

namespace TreeRows {

namespace {

struct Block
{
    int first;
    int last;
};

// The selected visible rows as blocks of neighbours, top to bottom. Built from
// the selection's ranges in one pass, so that 100,000 selected rows cost no
// more than a look at each.
std::vector<Block> selectedBlocks(QTreeWidget *tree)
{
    const int count = tree->topLevelItemCount();
    std::vector<bool> selected(size_t(count), false);
    const QModelIndex root;
    const QItemSelection selection = tree->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != root)
            continue;
        for (int row = qMax(range.top(), 0); row <= range.bottom() && row < count; ++row)
            selected[size_t(row)] = true;
    }
    std::vector<Block> blocks;
    for (int row = 0; row < count; ++row) {
        if (!selected[size_t(row)] || tree->isRowHidden(row, root))
            continue;
        if (!blocks.empty() && blocks.back().last == row - 1)
            blocks.back().last = row;
        else
            blocks.push_back({row, row});
    }
    return blocks;
}

// Puts the row at `from` to `to`; the view forgets a row's hidden state when
// the row leaves it, and the item brings back the state it was last given
// itself (the filter hides and shows rows through the view): set both.
void moveRow(QTreeWidget *tree, int from, int to)
{
    QTreeWidgetItem *item = tree->topLevelItem(from);
    const bool hidden = item->isHidden();
    tree->takeTopLevelItem(from);
    tree->insertTopLevelItem(to, item);
    // setHidden finds the item's row by a search through the list: only
    // where the state is not already right.
    if (hidden || tree->isRowHidden(to, QModelIndex()))
        item->setHidden(hidden);
}

// All rows out at once, the blocks' rows deleted, the others back in their
// order, as the model's own removal leaves them: hidden rows stay hidden, a
// sorted list stays sorted without sorting again, the current row moves to
// the row above its block (below, for a block at the top), the view stays
// where it was.
int rebuildWithout(QTreeWidget *tree, const std::vector<Block> &blocks)
{
    const int count = tree->topLevelItemCount();
    const QModelIndex root;
    std::vector<char> gone(size_t(count), 0);
    int deleted = 0;
    const QModelIndex at = tree->currentIndex();
    const int currentRow = at.isValid() && !at.parent().isValid() ? at.row() : -1;
    int nextCurrent = currentRow;
    for (const Block &b : blocks) {
        for (int row = b.first; row <= b.last; ++row)
            gone[size_t(row)] = 1;
        deleted += b.last - b.first + 1;
        if (currentRow >= b.first && currentRow <= b.last)
            nextCurrent = b.first > 0 ? b.first - 1 : (b.last + 1 < count ? b.last + 1 : -1);
    }
    std::vector<char> keptHidden;
    keptHidden.reserve(size_t(count - deleted));
    for (int row = 0; row < count; ++row) {
        if (!gone[size_t(row)])
            keptHidden.push_back(tree->isRowHidden(row, root));
    }
    QTreeWidgetItem *current = nextCurrent >= 0 ? tree->topLevelItem(nextCurrent) : nullptr;
    const int scrolled = tree->verticalScrollBar()->value();
    const bool sorting = tree->isSortingEnabled();

    tree->setUpdatesEnabled(false);
    tree->setSortingEnabled(false);
    const QList<QTreeWidgetItem *> all = tree->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem *> kept;
    kept.reserve(count - deleted);
    for (int row = 0; row < count; ++row) {
        if (gone[size_t(row)])
            delete all.at(row);
        else
            kept.append(all.at(row));
    }
    tree->addTopLevelItems(kept);
    // The view forgot the rows' state; an item may bring back one of its own.
    for (int row = 0; row < int(keptHidden.size()); ++row) {
        if (tree->isRowHidden(row, root) != bool(keptHidden[size_t(row)]))
            tree->setRowHidden(row, root, keptHidden[size_t(row)]);
    }
    if (sorting) {
        // The rows are in the order the sort gave them.
        const QFileTreeItem::KeepOrder keep;
        tree->setSortingEnabled(true);
    }
    if (current)
        tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    tree->verticalScrollBar()->setValue(scrolled);
    tree->setUpdatesEnabled(true);
    return deleted;
}

} // namespace

bool moveSelected(QTreeWidget *tree, int by)
{
    std::vector<Block> blocks = selectedBlocks(tree);
    const int count = tree->topLevelItemCount();
    // A block at the end it moves towards stays; the others still move.
    if (!blocks.empty() && by < 0 && blocks.front().first == 0)
        blocks.erase(blocks.begin());
    if (!blocks.empty() && by > 0 && blocks.back().last == count - 1)
        blocks.pop_back();
    if (blocks.empty())
        return false;
    // A sorted list would put the rows straight back.
    tree->setSortingEnabled(false);
    QTreeWidgetItem *current = tree->currentItem();
    // A block moves by taking the row next to it to its other end: one move
    // per block, whatever its length. Blocks never touch, so each one's
    // neighbour is free.
    if (by < 0) {
        for (const Block &b : blocks)
            moveRow(tree, b.first - 1, b.last);
    } else {
        for (auto b = blocks.crbegin(); b != blocks.crend(); ++b)
            moveRow(tree, b->last + 1, b->first);
    }
    if (current)
        tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    return true;
}

int deleteSelected(QTreeWidget *tree)
{
    const std::vector<Block> blocks = selectedBlocks(tree);
    const int count = tree->topLevelItemCount();
    // The model takes a block's rows one at a time, each moving every row
    // after it: half of 100,000 rows from the top cost 250 ms. Past a
    // thousand such moves per row of the list, the list is taken apart once.
    double moves = 0;
    for (const Block &b : blocks)
        moves += double(b.last - b.first + 1) * double(count - 1 - b.last);
    if (moves > 1000.0 * count)
        return rebuildWithout(tree, blocks);
    QAbstractItemModel *model = tree->model();
    int deleted = 0;
    // Bottom up, so that the rows of the blocks still to come keep their numbers.
    for (auto b = blocks.crbegin(); b != blocks.crend(); ++b) {
        const int rows = b->last - b->first + 1;
        if (model->removeRows(b->first, rows))
            deleted += rows;
    }
    return deleted;
}

} // namespace TreeRows
