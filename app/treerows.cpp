#include "app/treerows.h"

#include <QTreeWidget>

namespace TreeRows {

bool moveCurrent(QTreeWidget *tree, int by)
{
    QTreeWidgetItem *item = tree->currentItem();
    if (!item)
        return false;
    const int from = tree->indexOfTopLevelItem(item);
    const int to = from + by;
    if (from < 0 || to < 0 || to >= tree->topLevelItemCount())
        return false;
    // A sorted list would put the row straight back.
    tree->setSortingEnabled(false);
    const bool hidden = item->isHidden();
    tree->takeTopLevelItem(from);
    tree->insertTopLevelItem(to, item);
    // The view forgets a row's hidden state when the row leaves it.
    if (hidden)
        item->setHidden(true);
    tree->setCurrentItem(item);
    return true;
}

bool deleteSelected(QTreeWidget *tree)
{
    // Collect first: deleting while an iterator walks the rows would leave it
    // pointing at a row that is gone.
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    for (QTreeWidgetItem *item : selected) {
        const int i = tree->indexOfTopLevelItem(item);
        if (i >= 0)
            delete tree->takeTopLevelItem(i);
    }
    return !selected.isEmpty();
}

} // namespace TreeRows
