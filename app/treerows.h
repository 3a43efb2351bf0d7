#ifndef ZELVANE_APP_TREEROWS_H
#define ZELVANE_APP_TREEROWS_H

class QTreeWidget;

// What the user does to the rule list's rows by hand, on the selected rows.
namespace TreeRows {

// Moves the selected rows one place up (by -1) or down (by 1), each block of
// neighbours together; a block at the end it moves towards stays. False when
// nothing moved.
bool moveSelected(QTreeWidget *tree, int by);
// Deletes the selected rows with what they own; returns how many.
int deleteSelected(QTreeWidget *tree);

} // namespace TreeRows

#endif
