#ifndef ZELVANE_APP_RULELISTROWS_H
#define ZELVANE_APP_RULELISTROWS_H

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class HBaseRule;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// The rows of the rule list, top to bottom the rule chain. The rows own the
// rules; the rule dialogs make and edit them.
class RuleListRows
{
public:
    explicit RuleListRows(QTreeWidget *list);

    // Takes the rule over as the last row.
    void append(HBaseRule *rule);
    // Runs the new-mode dialog of the kind and appends the rule it made, if any.
    void addFromDialog(const QString &typeKey, QWidget *parent);
    // Runs the edit-mode dialog of the row's rule and shows what it changed;
    // true when the user accepted it.
    bool editFromDialog(QTreeWidgetItem *item, QWidget *parent);
    QList<HBaseRule *> rules() const;
    int count() const;
    // The rows of these rules take the place of all rows (a preset loaded);
    // the old rows' rules are deleted with them.
    void replaceAll(const QList<HBaseRule *> &rules);

    // Describes every rule anew, with what the last run found that its
    // description tells (the lines a list of names had left over).
    void refreshDescriptions();
    // What the last run found of each of these rules (HRun::runChain's
    // remarks, rule for rule); rules not named keep none.
    void showRemarks(const std::vector<HBaseRule *> &rules, const QStringList &remarks);

private:
    void show(HBaseRule *rule, QTreeWidgetItem *item) const;
    QString describe(HBaseRule *rule) const;

    QTreeWidget *m_list;
    QHash<const HBaseRule *, QString> m_remarks;
};

#endif
