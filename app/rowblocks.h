#ifndef ZELVANE_APP_ROWBLOCKS_H
#define ZELVANE_APP_ROWBLOCKS_H

#include <algorithm>
#include <vector>

// Rows a user selected, as blocks of neighbours: a block moves or goes as one.
struct RowBlock
{
    int first;
    int last;
};

// The rows in [0, count), top to bottom, as blocks of neighbours; rows given
// twice or out of range count once or not at all.
inline std::vector<RowBlock> rowBlocks(std::vector<int> rows, int count)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<RowBlock> blocks;
    for (const int row : rows) {
        if (row < 0 || row >= count)
            continue;
        if (!blocks.empty() && blocks.back().last == row - 1)
            blocks.back().last = row;
        else
            blocks.push_back({row, row});
    }
    return blocks;
}

#endif
