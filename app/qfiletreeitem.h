#ifndef ZELVANE_APP_QFILETREEITEM_H
#define ZELVANE_APP_QFILETREEITEM_H

#include <QObject>
#include <QTreeWidgetItem>

class HRenameInfo;

// A row of the file list; it owns the record it shows, so clearing the list frees them.
class QFileTreeItem : public QObject, public QTreeWidgetItem
{
    Q_OBJECT

public:
    QFileTreeItem();
    ~QFileTreeItem() override;

    void setRenameInfo(HRenameInfo *info, bool owns);
    HRenameInfo *getRenameInfo() const { return renameInfo; }

    bool autoDelete = true;
    HRenameInfo *renameInfo = nullptr;
};

#endif
