/*
 * Copies the insertion position between an HAddTextRule and the widgets of a form, one branch for
 * each place. Both directions must pair the same widget with the same field, or a rule would
 * change just by being opened and saved.
 */
#include "dialogs/addpositionwidgets.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "rules/haddtextrule.h"

using Place = HAddTextRule::Place;

void AddPositionWidgets::ruleToWidgets(const HAddTextRule *rule) const
{
    // Only the widgets of the rule's own place are filled; those of the other places keep what the
    // form gave them.
    switch (rule->place()) {
    case Place::AtPosition:
        rbPosition->setChecked(true);
        sbPosition->setValue(rule->Position);
        break;
    case Place::BeforeText:
        rbFront->setChecked(true);
        leReferText->setText(rule->ReferText);
        break;
    case Place::BetweenTexts:
        rbMiddle->setChecked(true);
        // Position serves two places, each with its own spin box, so the place decides which box
        // shows it.
        sbMiddlePosition->setValue(rule->Position);
        leFrontText->setText(rule->ReferText);
        leEndText->setText(rule->ReferText2);
        break;
    case Place::AfterText:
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
    // If no button is checked, no branch runs and the rule keeps its place and texts.
    if (rbPosition->isChecked()) {
        rule->setPlace(Place::AtPosition);
        rule->Position = sbPosition->value();
    } else if (rbFront->isChecked()) {
        rule->setPlace(Place::BeforeText);
        rule->ReferText = leReferText->text();
    } else if (rbEnd->isChecked()) {
        rule->setPlace(Place::AfterText);
        rule->ReferText = leReferText2->text();
    } else if (rbMiddle->isChecked()) {
        rule->setPlace(Place::BetweenTexts);
        rule->Position = sbMiddlePosition->value();
        // Only this place uses both texts: the front one goes to ReferText, the end one to
        // ReferText2.
        rule->ReferText = leFrontText->text();
        rule->ReferText2 = leEndText->text();
    }
}
