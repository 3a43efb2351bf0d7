#ifndef ZELVANE_TESTS_RULEFIELDS_H
#define ZELVANE_TESTS_RULEFIELDS_H

#include <QList>
#include <QString>
#include <QVariant>

class HBaseRule;

// One setting field of a particular rule, named as its XML element.
struct RuleField
{
    const char *name;
    QString *text = nullptr; // set for a text field
    int *number = nullptr;   // set for a number field

    QVariant value() const;
    void setValue(const QVariant &value) const;
};

// Every setting field of the rule, in the order the rule writes them; empty for
// a class that is none of the kinds.
QList<RuleField> ruleFields(HBaseRule *rule);

#endif
