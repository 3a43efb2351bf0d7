/*
 * Carries the settings of an HAddInfoRule between the rule and the form. OK runs acceptInto(),
 * which calls dialogToRule() on a new rule or on the one being edited; Cancel closes without
 * writing to the rule. The position rows are left to AddPositionWidgets.
 */
#include "dialogs/addinfodlg.h"

#include "dialogs/addpositionwidgets.h"
#include "rules/haddinforule.h"
#include "ui_addinfodlg.h"

AddInfoDlg::AddInfoDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::AddInfoDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HAddInfoRule::typeKey()));
    finishSetup(ui->cbSource);
}

AddInfoDlg::~AddInfoDlg()
{
    delete ui;
}

int AddInfoDlg::dialogToRule(HBaseRule *rule)
{
    // A null rule or one of another class fails the cast, and -1 is returned before any field is
    // written.
    auto *addInfo = qobject_cast<HAddInfoRule *>(rule);
    if (!addInfo)
        return -1;
    // The items are the rule's sources in order.
    addInfo->Source = ui->cbSource->currentIndex() + 1;
    addInfo->Missing = ui->leMissing->text();
    addInfo->HandleSuffix = ui->cbHandleSuffix->isChecked() ? 1 : 0;
    AddPositionWidgets(ui).widgetsToRule(addInfo);
    return 0;
}

int AddInfoDlg::ruleToDialog(HBaseRule *rule)
{
    auto *addInfo = qobject_cast<HAddInfoRule *>(rule);
    if (!addInfo)
        return -1;
    // Sources count from 1 and items from 0: source 3 selects item 2, and saving item 2 stores 3
    // again.
    ui->cbSource->setCurrentIndex(int(addInfo->info()) - 1);
    ui->leMissing->setText(addInfo->Missing);
    ui->cbHandleSuffix->setChecked(addInfo->HandleSuffix > 0);
    AddPositionWidgets(ui).ruleToWidgets(addInfo);
    return 0;
}

void AddInfoDlg::on_pbOk_clicked()
{
    acceptInto<HAddInfoRule>();
}

void AddInfoDlg::on_pbCancel_clicked()
{
    reject();
}
