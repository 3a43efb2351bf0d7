#ifndef ZELVANE_ENGINE_HRULEKIND_H
#define ZELVANE_ENGINE_HRULEKIND_H

#include <QList>
#include <QString>

class HBaseRule;

// What the program knows of one kind of rule. The rows are made from the one
// list of kinds in rules/hrulekindlist.h; the window's 添加规则 menu, the rule
// factory and the dialog factory are all built from it.
struct HRuleKind
{
    QString typeKey;    // RuleType in the configuration file
    QString name;       // the RuleName a new rule of the kind stores
    QString menuText;   // its word: in the 添加规则 menu, the rule list and its dialog's title
    QString actionName; // the object name of that entry
    int menuGroup = 0;  // a separator stands between two groups of the menu
    HBaseRule *(*create)() = nullptr;
};

class HRuleKinds
{
public:
    // In the order of the menu. Defined with the rules, so the engine includes none of them.
    static const QList<HRuleKind> &all();
    // Null for a key that names no kind; keys are case-sensitive.
    static const HRuleKind *find(const QString &typeKey);
    // A new rule of the kind, its settings at their defaults; null for a key
    // that names no kind.
    static HBaseRule *create(const QString &typeKey);
};

#endif
