#include "app/rulelistview.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <algorithm>

RuleListView::RuleListView(QWidget *parent) : QTreeWidget(parent) {}

QString RuleListView::rowsMimeType()
{
    return QStringLiteral("application/x-zelvane-rule-rows");
}

QStringList RuleListView::mimeTypes() const
{
    return {rowsMimeType()};
}

// The process and the list travel along: a drag from another window holds
// row numbers of other rules.
QMimeData *RuleListView::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(QCoreApplication::applicationPid()) << quint64(quintptr(this));
    QList<int> rows;
    for (QTreeWidgetItem *item : items) {
        const int row = indexOfTopLevelItem(item);
        if (row >= 0)
            rows.append(row);
    }
    out << rows;
    auto *mime = new QMimeData;
    mime->setData(rowsMimeType(), bytes);
    return mime;
}

QList<int> RuleListView::draggedRows(const QMimeData *mime) const
{
    if (!mime || !mime->hasFormat(rowsMimeType()))
        return {};
    QDataStream in(mime->data(rowsMimeType()));
    qint64 pid = 0;
    quint64 list = 0;
    QList<int> rows;
    in >> pid >> list >> rows;
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() ||
        list != quint64(quintptr(this)))
        return {};
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int count = topLevelItemCount();
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= count)
            return {};
    }
    return rows;
}

Qt::DropActions RuleListView::supportedDropActions() const
{
    return Qt::MoveAction;
}

// Qt's own drag removes the dragged rows once a move is dropped; here the
// drop has moved them already, so nothing may happen after it.
void RuleListView::startDrag(Qt::DropActions)
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    const QRect shown = visualItemRect(items.first());
    drag->setPixmap(viewport()->grab(shown));
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - shown.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

// Taken for what it carries, which names this list, rather than for who
// started it.
void RuleListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggedRows(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    QTreeWidget::dragEnterEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void RuleListView::dropEvent(QDropEvent *event)
{
    const QList<int> rows = draggedRows(event->mimeData());
    if (rows.isEmpty()) {
        event->ignore();
        return;
    }
    // Before the row under the pointer, or after it in its lower half; below
    // the last row, at the end.
    const QPoint at = event->position().toPoint();
    const QModelIndex under = indexAt(at);
    int to = topLevelItemCount();
    if (under.isValid()) {
        const QRect rect = visualRect(under);
        to = under.row() + (at.y() >= rect.center().y() ? 1 : 0);
    }
    QList<QTreeWidgetItem *> moving;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        moving.prepend(takeTopLevelItem(*row));
        if (*row < to)
            --to;
    }
    insertTopLevelItems(to, moving);
    setCurrentItem(moving.first());
    for (QTreeWidgetItem *item : std::as_const(moving))
        item->setSelected(true);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
