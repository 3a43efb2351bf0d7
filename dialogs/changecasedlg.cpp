#include "dialogs/changecasedlg.h"

#include "rules/hchangecaserule.h"
#include "ui_changecasedlg.h"

ChangeCaseDlg::ChangeCaseDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::ChangeCaseDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(HChangeCaseRule::typeKey());
    finishSetup(ui->rbLower);
}

ChangeCaseDlg::~ChangeCaseDlg()
{
    delete ui;
}

int ChangeCaseDlg::dialogToRule(HBaseRule *rule)
{
    auto *changeCase = qobject_cast<HChangeCaseRule *>(rule);
    if (!changeCase)
        return -1;
    QRadioButton *const actions[] = {ui->rbLower, ui->rbUpper, ui->rbWords, ui->rbFirst};
    for (int i = 0; i < 4; ++i) {
        if (actions[i]->isChecked())
            changeCase->Action = i + 1;
    }
    changeCase->HandleSuffix = ui->cbHandleSuffix->isChecked() ? 1 : 0;
    return 0;
}

int ChangeCaseDlg::ruleToDialog(HBaseRule *rule)
{
    const auto *changeCase = qobject_cast<const HChangeCaseRule *>(rule);
    if (!changeCase)
        return -1;
    QRadioButton *const actions[] = {ui->rbLower, ui->rbUpper, ui->rbWords, ui->rbFirst};
    // An unknown Action leaves the form's default choice in place.
    if (changeCase->Action >= 1 && changeCase->Action <= 4)
        actions[changeCase->Action - 1]->setChecked(true);
    ui->cbHandleSuffix->setChecked(changeCase->HandleSuffix > 0);
    return 0;
}

void ChangeCaseDlg::on_pbOk_clicked()
{
    acceptInto<HChangeCaseRule>();
}

void ChangeCaseDlg::on_pbCancel_clicked()
{
    reject();
}
