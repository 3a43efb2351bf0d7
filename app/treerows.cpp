#include "app/treerows.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

#include <vector>

#include "app/rowblocks.h"

namespace TreeRows {

namespace {

// The selected rows as blocks of neighbours, top to bottom.
std::vector<RowBlock> selectedBlocks(QTreeWidget *tree)
{
    std::vector<int> rows;
    const QModelIndex root;
    const QItemSelection selection = tree->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != root)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    return rowBlocks(std::move(rows), tree->topLevelItemCount());
}

void moveRow(QTreeWidget *tree, int from, int to)
{
    QTreeWidgetItem *item = tree->takeTopLevelItem(from);
    tree->insertTopLevelItem(to, item);
}

} // namespace

bool moveSelected(QTreeWidget *tree, int by)
{
    std::vector<RowBlock> blocks = selectedBlocks(tree);
    const int count = tree->topLevelItemCount();
    // A block at the end it moves towards stays; the others still move.
    if (!blocks.empty() && by < 0 && blocks.front().first == 0)
        blocks.erase(blocks.begin());
    if (!blocks.empty() && by > 0 && blocks.back().last == count - 1)
        blocks.pop_back();
    if (blocks.empty())
        return false;
    QTreeWidgetItem *current = tree->currentItem();
    // A block moves by taking the row next to it to its other end: one move
    // per block, whatever its length. Blocks never touch, so each one's
    // neighbour is free.
    if (by < 0) {
        for (const RowBlock &b : blocks)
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
    const std::vector<RowBlock> blocks = selectedBlocks(tree);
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
