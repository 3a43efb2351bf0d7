/*
 * Carries start, step, zero and reset settings between an HAddNumberRule and the form, with the
 * position rows left to AddPositionWidgets. The rule is written on OK through acceptInto(), and
 * not before.
 */
#include "dialogs/addnumberdlg.h"

#include "dialogs/addpositionwidgets.h"
#include "rules/haddnumberrule.h"
#include "ui_addnumberdlg.h"

AddNumberDlg::AddNumberDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::AddNumberDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HAddNumberRule::typeKey()));
    finishSetup(ui->sbStart);
}

AddNumberDlg::~AddNumberDlg()
{
    delete ui;
}

int AddNumberDlg::dialogToRule(HBaseRule *rule)
{
    // The cast guards both null and a rule of another class; neither is touched.
    auto *addNumber = qobject_cast<HAddNumberRule *>(rule);
    if (!addNumber)
        return -1;
    addNumber->Start = ui->sbStart->value();
    addNumber->Step = ui->sbStep->value();
    addNumber->Zero = ui->sbZero->value();
    addNumber->Reset = ui->cbReset->isChecked() ? 1 : 0;
    AddPositionWidgets(ui).widgetsToRule(addNumber);
    return 0;
}

int AddNumberDlg::ruleToDialog(HBaseRule *rule)
{
    auto *addNumber = qobject_cast<HAddNumberRule *>(rule);
    if (!addNumber)
        return -1;
    // A spin box clamps to its range, so a value outside the form's limits is shown, and on OK
    // stored, as the nearest limit.
    ui->sbStart->setValue(addNumber->Start);
    ui->sbStep->setValue(addNumber->Step);
    ui->sbZero->setValue(addNumber->Zero);
    // Any positive number ticks the box, but saving writes 1 or 0: a Reset of 5 comes back as 1.
    ui->cbReset->setChecked(addNumber->Reset > 0);
    AddPositionWidgets(ui).ruleToWidgets(addNumber);
    return 0;
}

void AddNumberDlg::on_pbOk_clicked()
{
    acceptInto<HAddNumberRule>();
}

void AddNumberDlg::on_pbCancel_clicked()
{
    reject();
}
