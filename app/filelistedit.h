#ifndef ZELVANE_APP_FILELISTEDIT_H
#define ZELVANE_APP_FILELISTEDIT_H

#include <vector>

class FileListModel;
class QTreeView;

// What the user does to the file list's rows by hand, on the selected rows
// the view shows.
namespace FileListEdit {

// The selected rows of the view, top to bottom.
std::vector<int> selectedRows(const QTreeView *view);
// Moves the selected rows one shown row up (by -1) or down (by 1); the
// header then sorts by no column, the order being the user's. False when
// nothing moved.
bool moveSelected(QTreeView *view, FileListModel *model, int by);
// Takes the selected rows out of the list; the current row goes to the row
// above its block (below, for a block at the top), as a view does when its
// model removes rows. Returns how many went.
int deleteSelected(QTreeView *view, FileListModel *model);

} // namespace FileListEdit

#endif
