#include "dialogs/addpositionwidgets.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "rules/haddtextrule.h"

void AddPositionWidgets::ruleToWidgets(const HAddTextRule *rule) const
{
    switch (rule->Refer) {
    case 1:
        rbPosition->setChecked(true);
        sbPosition->setValue(rule->Position);
        break;
    case 2:
        rbFront->setChecked(true);
        leReferText->setText(rule->ReferText);
        break;
    case 3:
        rbMiddle->setChecked(true);
        sbMiddlePosition->setValue(rule->Position);
        leFrontText->setText(rule->ReferText);
        leEndText->setText(rule->ReferText2);
        break;
    case 4:
        // The "after" text lives in ReferText, shown in the second edit.
        rbEnd->setChecked(true);
        leReferText2->setText(rule->ReferText);
        break;
    default:
        break;
    }
}

void AddPositionWidgets::widgetsToRule(HAddTextRule *rule) const
{
    if (rbPosition->isChecked()) {
        rule->Refer = 1;
        rule->Position = sbPosition->value();
    } else if (rbFront->isChecked()) {
        rule->Refer = 2;
        rule->ReferText = leReferText->text();
    } else if (rbEnd->isChecked()) {
        rule->Refer = 4;
        rule->ReferText = leReferText2->text();
    } else if (rbMiddle->isChecked()) {
        rule->Refer = 3;
        rule->Position = sbMiddlePosition->value();
        rule->ReferText = leFrontText->text();
        rule->ReferText2 = leEndText->text();
    }
}
