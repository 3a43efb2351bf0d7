#include "app/qfiletreeitem.h"

#include "engine/hrenameinfo.h"

QFileTreeItem::QFileTreeItem() = default;

QFileTreeItem::~QFileTreeItem()
{
    if (autoDelete)
        delete renameInfo;
}

void QFileTreeItem::setRenameInfo(HRenameInfo *info, bool owns)
{
    renameInfo = info;
    autoDelete = owns;
}
