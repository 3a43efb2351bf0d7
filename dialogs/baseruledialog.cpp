#include "dialogs/baseruledialog.h"

#include <QPushButton>

#include "engine/chain/hrulekind.h"

BaseRuleDialog::BaseRuleDialog(QWidget *parent) : QDialog(parent) {}

BaseRuleDialog::~BaseRuleDialog() = default;

int BaseRuleDialog::dialogToRule(HBaseRule *)
{
    return -1;
}

int BaseRuleDialog::ruleToDialog(HBaseRule *)
{
    return -1;
}

QString BaseRuleDialog::kindWord(const QString &typeKey)
{
    const HRuleKind *kind = HRuleKinds::find(typeKey);
    return kind ? kind->menuText : QString();
}

void BaseRuleDialog::finishSetup(QWidget *firstFocus)
{
    // No context-help button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    // Enter means 确定 wherever the focus is, but on 取消 itself. Left to
    // itself the dialog would make the first button after the focused field
    // the default, which in some forms is 取消. A disabled 确定 takes no Enter.
    if (auto *ok = findChild<QPushButton *>(QStringLiteral("pbOk")))
        ok->setDefault(true);
    firstFocus->setFocus(Qt::OtherFocusReason);
}
