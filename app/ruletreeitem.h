#ifndef ZELVANE_APP_RULETREEITEM_H
#define ZELVANE_APP_RULETREEITEM_H

#include <QObject>
#include <QTreeWidgetItem>

class HBaseRule;

// A row of the rule list; the rows are the only owner of the rules and of their order.
class RuleTreeItem : public QObject, public QTreeWidgetItem
{
    Q_OBJECT

public:
    RuleTreeItem();
    ~RuleTreeItem() override;

    void setRule(HBaseRule *rule, bool owns);
    HBaseRule *getRule() const { return baseRule; }

    bool autoDelete = true;
    HBaseRule *baseRule = nullptr;
};

#endif
