/*
 * Moves the settings of a Remove Text rule between the rule and a form with eight modes, one radio
 * button for each. Several modes share a field of the rule but have their own widgets, so
 * dialogToRule reads just the widgets of the checked mode and ruleToDialog fills just those of the
 * rule's part(). The three check boxes apply to every mode and are copied each time. Beside this,
 * checkPattern keeps the error label and the OK button in step with the pattern, and runs whenever
 * the text, the mode or the regular expression box changes.
 */
#include "dialogs/removetextdlg.h"

#include "rules/hremovetextrule.h"
#include "rules/hruletext.h"
#include "ui_removetextdlg.h"

using Part = HRemoveTextRule::Part;

RemoveTextDlg::RemoveTextDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::RemoveTextDlg)
{
    ui->setupUi(this);
    // setupUi connects the slots by name only after it has set the widgets' starting values, so no
    // signal has run this check yet. The call gives the label and OK their first state.
    checkPattern();
    finishSetup(ui->leInclude);
}

RemoveTextDlg::~RemoveTextDlg()
{
    // The widgets belong to the dialog as its children; this deletes only the struct that points
    // to them.
    delete ui;
}

int RemoveTextDlg::dialogToRule(HBaseRule *rule)
{
    auto *remove = qobject_cast<HRemoveTextRule *>(rule);
    if (!remove)
        return -1;
    // Target, Position1, ReferText1 and OccurIndex each serve more than one mode. With 3 in
    // sbPosFront and 5 in sbPosMid1, choosing rbPosMid stores 5 in Position1 and the 3 is not
    // kept. Fields that the chosen mode does not use keep their old values in the rule.
    if (ui->rbInclude->isChecked()) {
        remove->setPart(Part::CharacterSet);
        remove->Target = ui->leInclude->text();
    } else if (ui->rbWhole->isChecked()) {
        remove->setPart(Part::Text);
        remove->Target = ui->leWhole->text();
    } else if (ui->rbPosFront->isChecked()) {
        remove->setPart(Part::BeforePosition);
        remove->Position1 = ui->sbPosFront->value();
    } else if (ui->rbPosEnd->isChecked()) {
        remove->setPart(Part::AfterPosition);
        remove->Position1 = ui->sbPosEnd->value();
    } else if (ui->rbPosMid->isChecked()) {
        remove->setPart(Part::BetweenPositions);
        remove->Position1 = ui->sbPosMid1->value();
        remove->Position2 = ui->sbPosMid2->value();
    } else if (ui->rbTextFront->isChecked()) {
        remove->setPart(Part::BeforeOccurrence);
        remove->ReferText1 = ui->leTextFront->text();
        remove->OccurIndex = ui->sbTextFront->value();
    } else if (ui->rbTextEnd->isChecked()) {
        remove->setPart(Part::AfterOccurrence);
        remove->ReferText1 = ui->leTextEnd->text();
        remove->OccurIndex = ui->sbTextEnd->value();
    } else if (ui->rbTextMid->isChecked()) {
        remove->setPart(Part::BetweenOccurrences);
        remove->ReferText1 = ui->leTextMid1->text();
        remove->ReferText2 = ui->leTextMid2->text();
        remove->OccurIndex = ui->sbTextMid->value();
    }
    // A partly checked box is stored as 0, like an unchecked one.
    remove->HandleSuffix = ui->cbHandleSuffix->checkState() == Qt::Checked ? 1 : 0;
    remove->RegExp = ui->cbRegExp->isChecked() ? 1 : 0;
    remove->IgnoreCase = ui->cbIgnoreCase->isChecked() ? 1 : 0;
    return 0;
}

int RemoveTextDlg::ruleToDialog(HBaseRule *rule)
{
    auto *remove = qobject_cast<HRemoveTextRule *>(rule);
    if (!remove)
        return -1;
    // Has to mirror the branches of dialogToRule: Position1 goes to sbPosFront, sbPosEnd or
    // sbPosMid1 depending on the part, and the widgets of the other modes are not reset.
    switch (remove->part()) {
    case Part::CharacterSet:
        ui->rbInclude->setChecked(true);
        ui->leInclude->setText(remove->Target);
        break;
    case Part::Text:
        ui->rbWhole->setChecked(true);
        ui->leWhole->setText(remove->Target);
        break;
    case Part::BeforePosition:
        ui->rbPosFront->setChecked(true);
        ui->sbPosFront->setValue(remove->Position1);
        break;
    case Part::AfterPosition:
        ui->rbPosEnd->setChecked(true);
        ui->sbPosEnd->setValue(remove->Position1);
        break;
    case Part::BetweenPositions:
        ui->rbPosMid->setChecked(true);
        ui->sbPosMid1->setValue(remove->Position1);
        ui->sbPosMid2->setValue(remove->Position2);
        break;
    case Part::BeforeOccurrence:
        ui->rbTextFront->setChecked(true);
        ui->leTextFront->setText(remove->ReferText1);
        ui->sbTextFront->setValue(remove->OccurIndex);
        break;
    case Part::AfterOccurrence:
        ui->rbTextEnd->setChecked(true);
        ui->leTextEnd->setText(remove->ReferText1);
        ui->sbTextEnd->setValue(remove->OccurIndex);
        break;
    case Part::BetweenOccurrences:
        ui->rbTextMid->setChecked(true);
        ui->leTextMid1->setText(remove->ReferText1);
        ui->leTextMid2->setText(remove->ReferText2);
        ui->sbTextMid->setValue(remove->OccurIndex);
        break;
    // A part without a button here leaves the chosen mode and its fields as they were; the check
    // boxes below are still set.
    default:
        break;
    }
    ui->cbHandleSuffix->setCheckState(remove->HandleSuffix > 0 ? Qt::Checked : Qt::Unchecked);
    // If this changes the box, its slot runs checkPattern again, by now with the rule's mode and
    // text in place. A stored pattern that does not compile therefore shows its error as soon as
    // the rule is loaded.
    ui->cbRegExp->setChecked(remove->RegExp > 0);
    ui->cbIgnoreCase->setChecked(remove->IgnoreCase > 0);
    return 0;
}

void RemoveTextDlg::on_pbOk_clicked()
{
    acceptInto<HRemoveTextRule>();
}

void RemoveTextDlg::on_pbCancel_clicked()
{
    reject();
}

void RemoveTextDlg::on_leWhole_textChanged(const QString &)
{
    checkPattern();
}

void RemoveTextDlg::on_rbWhole_toggled(bool)
{
    // Runs both when the mode is chosen and when it is left, so an error disappears once another
    // mode is picked.
    checkPattern();
}

void RemoveTextDlg::on_cbRegExp_toggled(bool)
{
    checkPattern();
}

void RemoveTextDlg::checkPattern()
{
    // Only the text mode takes a pattern; the other modes never store this field.
    QString error;
    // With both buttons checked, the text "[" gives an error and disables OK. Clearing the regular
    // expression box or choosing another mode skips this block, and the empty error enables OK
    // again.
    if (ui->cbRegExp->isChecked() && ui->rbWhole->isChecked()) {
        QRegularExpression re;
        setSearchPattern(re, ui->leWhole->text(), false);
        error = patternError(re);
    }
    ui->lbPatternError->setText(error);
    ui->lbPatternError->setVisible(!error.isEmpty());
    ui->pbOk->setEnabled(error.isEmpty());
}
