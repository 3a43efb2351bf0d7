#include "app/filelistedit.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>

#include "app/filelistmodel.h"

namespace FileListEdit {

std::vector<int> selectedRows(const QTreeView *view)
{
    std::vector<int> rows;
    const QItemSelection selection = view->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool moveSelected(QTreeView *view, FileListModel *model, int by)
{
    if (!model->moveRowsBy(selectedRows(view), by))
        return false;
    view->header()->setSortIndicator(-1, Qt::AscendingOrder);
    return true;
}

namespace {

// The row the current row goes to once `rows` (sorted) are gone: the
// nearest one above that stays, else below; -1 when none stays.
int rowAfterRemoval(const std::vector<int> &rows, int current, int count)
{
    const auto gone = [&rows](int row) {
        return std::binary_search(rows.begin(), rows.end(), row);
    };
    int above = current;
    while (above >= 0 && gone(above))
        --above;
    if (above >= 0)
        return above;
    int below = current;
    while (below < count && gone(below))
        ++below;
    return below < count ? below : -1;
}

} // namespace

int deleteSelected(QTreeView *view, FileListModel *model)
{
    const std::vector<int> rows = selectedRows(view);
    const QModelIndex current = view->currentIndex();
    QPersistentModelIndex next;
    if (current.isValid() && std::binary_search(rows.begin(), rows.end(), current.row())) {
        const int row = rowAfterRemoval(rows, current.row(), model->shownCount());
        if (row >= 0)
            next = model->index(row, current.column());
    }
    // The selected rows go: their selection would only be carried through
    // the removal, one persistent index each.
    view->selectionModel()->clearSelection();
    const int deleted = model->removeRowsAt(rows);
    if (deleted > 0 && next.isValid())
        view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    return deleted;
}

} // namespace FileListEdit
