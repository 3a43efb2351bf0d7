#ifndef ZELVANE_APP_TREEROWS_H
#define ZELVANE_APP_TREEROWS_H

class QTreeWidget;

// What the user does to the rows of either list by hand.
namespace TreeRows {

// Moves the current row one place up (by -1) or down (by 1); false when it
// cannot move. The list stops sorting: the user's order wins.
bool moveCurrent(QTreeWidget *tree, int by);
// Deletes the selected rows with what they own; false when none was selected.
bool deleteSelected(QTreeWidget *tree);

} // namespace TreeRows

#endif
