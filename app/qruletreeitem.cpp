#include "app/qruletreeitem.h"

#include "engine/chain/hbaserule.h"

// A rule row holds no other rows: a drop lands between rows, never on one.
QRuleTreeItem::QRuleTreeItem()
{
    setFlags(flags() & ~Qt::ItemIsDropEnabled);
}

QRuleTreeItem::~QRuleTreeItem()
{
    if (autoDelete)
        delete baseRule;
}

void QRuleTreeItem::setRule(HBaseRule *rule, bool owns)
{
    baseRule = rule;
    autoDelete = owns;
}
