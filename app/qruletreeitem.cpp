#include "app/qruletreeitem.h"

#include "engine/chain/hbaserule.h"

QRuleTreeItem::QRuleTreeItem() = default;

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
