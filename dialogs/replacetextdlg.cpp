#include "dialogs/replacetextdlg.h"

#include "rules/hreplacetextrule.h"
#include "rules/hruletext.h"
#include "ui_replacetextdlg.h"

ReplaceTextDlg::ReplaceTextDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::ReplaceTextDlg)
{
    ui->setupUi(this);
    checkPattern();
    finishSetup(ui->leBefore);
}

ReplaceTextDlg::~ReplaceTextDlg()
{
    delete ui;
}

int ReplaceTextDlg::dialogToRule(HBaseRule *rule)
{
    auto *replace = qobject_cast<HReplaceTextRule *>(rule);
    if (!replace)
        return -1;
    int action = 0;
    if (ui->rbAll->isChecked())
        action = 1;
    else if (ui->rbFirst->isChecked())
        action = 2;
    else if (ui->rbLast->isChecked())
        action = 3;
    if (action) {
        replace->Action = action;
        replace->Before = ui->leBefore->text();
        replace->After = ui->leAfter->text();
    }
    replace->HandleSuffix = ui->cbHandleSuffix->checkState() == Qt::Checked ? 1 : 0;
    replace->RegExp = ui->cbRegExp->isChecked() ? 1 : 0;
    replace->IgnoreCase = ui->cbIgnoreCase->isChecked() ? 1 : 0;
    return 0;
}

int ReplaceTextDlg::ruleToDialog(HBaseRule *rule)
{
    auto *replace = qobject_cast<HReplaceTextRule *>(rule);
    if (!replace)
        return -1;
    QRadioButton *const actions[] = {ui->rbAll, ui->rbFirst, ui->rbLast};
    if (replace->Action >= 1 && replace->Action <= 3) {
        actions[replace->Action - 1]->setChecked(true);
        ui->leBefore->setText(replace->Before);
        ui->leAfter->setText(replace->After);
    }
    ui->cbHandleSuffix->setCheckState(replace->HandleSuffix > 0 ? Qt::Checked : Qt::Unchecked);
    ui->cbRegExp->setChecked(replace->RegExp > 0);
    ui->cbIgnoreCase->setChecked(replace->IgnoreCase > 0);
    return 0;
}

void ReplaceTextDlg::on_pbOk_clicked()
{
    acceptInto<HReplaceTextRule>();
}

void ReplaceTextDlg::on_pbCancel_clicked()
{
    reject();
}

void ReplaceTextDlg::on_leBefore_textChanged(const QString &)
{
    checkPattern();
}

void ReplaceTextDlg::on_cbRegExp_toggled(bool)
{
    checkPattern();
}

void ReplaceTextDlg::checkPattern()
{
    QString error;
    if (ui->cbRegExp->isChecked()) {
        QRegularExpression re;
        setSearchPattern(re, ui->leBefore->text(), false);
        error = patternError(re);
    }
    ui->lbPatternError->setText(error);
    ui->lbPatternError->setVisible(!error.isEmpty());
    ui->pbOk->setEnabled(error.isEmpty());
}
