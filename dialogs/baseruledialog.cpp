#include "dialogs/baseruledialog.h"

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

void BaseRuleDialog::finishSetup(QWidget *firstFocus)
{
    // No context-help button.
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    firstFocus->setFocus(Qt::OtherFocusReason);
}
