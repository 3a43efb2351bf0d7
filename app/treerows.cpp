#include "app/treerows.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

#include <vector>

namespace TreeRows {

namespace {

struct Block
{
    int first;
    int last;
};

// The selected rows as blocks of neighbours, top to bottom.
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
        if (!selected[size_t(row)])
            continue;
        if (!blocks.empty() && blocks.back().last == row - 1)
            blocks.back().last = row;
        else
            blocks.push_back({row, row});
    }
    return blocks;
}

void moveRow(QTreeWidget *tree, int from, int to)
{
    QTreeWidgetItem *item = tree->takeTopLevelItem(from);
    tree->insertTopLevelItem(to, item);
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
