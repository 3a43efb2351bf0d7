#ifndef ZELVANE_APP_RULELISTVIEW_H
#define ZELVANE_APP_RULELISTVIEW_H

#include <QTreeWidget>

// The rule list: a tree widget whose rows the user reorders by dragging them.
// A drop moves the rows themselves, which own their rules and whose order is
// the rule chain's; Qt's own drop would make plain copies without rules when
// the drag comes from elsewhere. Only a drag that left this very list is taken.
class RuleListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit RuleListView(QWidget *parent = nullptr);

    // The format of a drag of rule rows.
    static QString rowsMimeType();

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    Qt::DropActions supportedDropActions() const override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The rows a drag of this list carries, or none for any other drag.
    QList<int> draggedRows(const QMimeData *mime) const;
};

#endif
