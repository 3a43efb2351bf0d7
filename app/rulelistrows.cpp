/*
 * Turns rules into rows of a tree widget and reads the chain back from them, so no second list of
 * rules is kept. New rules, from a dialog or a loaded set, pass through append, and show writes a
 * row's three columns. Remarks of the last run are kept by rule pointer and joined to the
 * description.
 */
#include "app/rulelistrows.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

#include "app/ruletreeitem.h"
#include "dialogs/baseruledialog.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "dialogs/ruledialogfactory.h"

RuleListRows::RuleListRows(QTreeWidget *list) : m_list(list) {}

void RuleListRows::append(HBaseRule *rule)
{
    if (!rule)
        return;
    // A new rule may live where a deleted one did: it has no run yet.
    m_remarks.remove(rule);
    auto *row = new RuleTreeItem;
    row->setRule(rule, true);
    show(rule, row);
    m_list->addTopLevelItem(row);
}

void RuleListRows::addFromDialog(const QString &typeKey, QWidget *parent)
{
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(typeKey, parent));
    if (!dialog)
        return;
    dialog->setModal(true);
    dialog->setMode(BaseRuleDialog::Mode::New);
    if (dialog->exec() == QDialog::Accepted)
        append(dialog->getRule());
}

bool RuleListRows::editFromDialog(QTreeWidgetItem *item, QWidget *parent)
{
    // A null item, or one that is no RuleTreeItem, gives a null row, and the edit ends with false.
    auto *row = dynamic_cast<RuleTreeItem *>(item);
    HBaseRule *rule = row ? row->getRule() : nullptr;
    if (!rule)
        return false;
    std::unique_ptr<BaseRuleDialog> dialog(createRuleDialog(rule->ruleType(), parent));
    if (!dialog)
        return false;
    dialog->setModal(true);
    dialog->setMode(BaseRuleDialog::Mode::Edit);
    dialog->setRule(rule);
    dialog->ruleToDialog(rule);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    show(rule, row);
    return true;
}

QList<HBaseRule *> RuleListRows::rules() const
{
    QList<HBaseRule *> chain;
    // The iterator also visits child items, while count() counts top-level ones; append adds
    // top-level rows only.
    for (QTreeWidgetItemIterator it(m_list); *it; ++it) {
        auto *row = dynamic_cast<RuleTreeItem *>(*it);
        if (row && row->getRule())
            chain.append(row->getRule());
    }
    return chain;
}

int RuleListRows::count() const
{
    return m_list->topLevelItemCount();
}

void RuleListRows::replaceAll(const QList<HBaseRule *> &rules)
{
    // Clearing comes first and takes the present rows' rules with it, so the given rules must not
    // belong to a present row.
    m_list->clear();
    for (HBaseRule *rule : rules)
        append(rule);
}

void RuleListRows::refreshDescriptions()
{
    for (QTreeWidgetItemIterator it(m_list); *it; ++it) {
        auto *row = dynamic_cast<RuleTreeItem *>(*it);
        if (!row || !row->getRule())
            continue;
        const QString text = describe(row->getRule());
        if (row->text(2) != text)
            row->setText(2, text);
    }
}

void RuleListRows::showRemarks(const std::vector<HBaseRule *> &rules, const QStringList &remarks)
{
    m_remarks.clear();
    // Pairs by index and stops at the shorter list: three rules with two remarks leave the third
    // without one.
    for (size_t r = 0; r < rules.size() && qsizetype(r) < remarks.size(); ++r) {
        if (!remarks.at(qsizetype(r)).isEmpty())
            m_remarks.insert(rules[r], remarks.at(qsizetype(r)));
    }
    // Needed even when no remark was stored, so that rows lose the text of a remark just cleared.
    refreshDescriptions();
}

QString RuleListRows::describe(HBaseRule *rule) const
{
    // A rule without a remark gets an empty string from value(), so its description stands alone.
    return rule->description() + m_remarks.value(rule);
}

void RuleListRows::show(HBaseRule *rule, QTreeWidgetItem *item) const
{
    // The kind's word, as the menu and the dialog's title say it; the rule
    // keeps its type key and the name it stores in the configuration file.
    const HRuleKind *kind = HRuleKinds::find(rule->ruleType());
    // A type key that no kind matches is shown as it is, with the rule's own name in column 1.
    item->setText(0, kind ? kind->menuText : rule->ruleType());
    item->setText(1, kind ? kind->menuText : rule->ruleName());
    item->setText(2, describe(rule));
}
