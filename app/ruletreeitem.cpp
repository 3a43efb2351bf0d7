#include "app/ruletreeitem.h"

#include "engine/chain/hbaserule.h"

// A rule row holds no other rows: a drop lands between rows, never on one.
RuleTreeItem::RuleTreeItem()
{
    setFlags(flags() & ~Qt::ItemIsDropEnabled);
}

RuleTreeItem::~RuleTreeItem()
{
    if (autoDelete)
        delete baseRule;
}

void RuleTreeItem::setRule(HBaseRule *rule, bool owns)
{
    baseRule = rule;
    autoDelete = owns;
}
