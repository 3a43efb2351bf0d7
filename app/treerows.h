#ifndef ZELVANE_APP_TREEROWS_H
#define ZELVANE_APP_TREEROWS_H

class QTreeWidget;

// What the user does to the rows of either list by hand. Both act on the
// selected rows the user can see; a row the name filter hides stays put.
namespace TreeRows {

// Moves the selected rows one place up (by -1) or down (by 1), each block of
// neighbours together; a block at the end it moves towards stays. False when
// nothing moved. The list stops sorting: the user's order wins.
bool moveSelected(QTreeWidget *tree, int by);
// Deletes the selected rows with what they own; returns how many.
int deleteSelected(QTreeWidget *tree);

} // namespace TreeRows

#endif
