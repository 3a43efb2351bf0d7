/*
 * Moves the settings of a Move Text rule between the rule and a form that has two modes: by texts
 * and by positions. The checked radio button decides which group of fields dialogToRule stores,
 * and the rule's moveBy() decides which group ruleToDialog shows. The group that is not in use is
 * left alone in both directions.
 */
#include "dialogs/movetextdlg.h"

#include "rules/hmovetextrule.h"
#include "ui_movetextdlg.h"

using MoveBy = HMoveTextRule::MoveBy;

MoveTextDlg::MoveTextDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::MoveTextDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HMoveTextRule::typeKey()));
    finishSetup(ui->sbSrcTextIndex);
}

MoveTextDlg::~MoveTextDlg()
{
    delete ui;
}

int MoveTextDlg::dialogToRule(HBaseRule *rule)
{
    // Null or a rule of another class ends here, before any field is written.
    auto *move = qobject_cast<HMoveTextRule *>(rule);
    if (!move)
        return -1;
    // A rule with StartPos 4 that is saved in text mode still has StartPos 4 afterwards. With
    // neither button checked the rule keeps its mode and all its fields.
    if (ui->rbText->isChecked()) {
        move->setMoveBy(MoveBy::Texts);
        move->SrcTextIndex = ui->sbSrcTextIndex->value();
        move->SrcFrontText = ui->leSrcFrontText->text();
        move->SrcEndText = ui->leSrcEndText->text();
        move->DstTextIndex = ui->sbDstTextIndex->value();
        move->DstText = ui->leDstText->text();
    } else if (ui->rbPosition->isChecked()) {
        move->setMoveBy(MoveBy::Positions);
        move->StartPos = ui->sbStartPos->value();
        move->EndPos = ui->sbEndPos->value();
        move->DstPos = ui->sbDstPos->value();
    }
    return 0;
}

int MoveTextDlg::ruleToDialog(HBaseRule *rule)
{
    auto *move = qobject_cast<HMoveTextRule *>(rule);
    if (!move)
        return -1;
    // Must pair each field with the same widget as dialogToRule, or opening a rule and pressing OK
    // would change it.
    if (move->moveBy() == MoveBy::Texts) {
        ui->rbText->setChecked(true);
        ui->sbSrcTextIndex->setValue(move->SrcTextIndex);
        ui->leSrcFrontText->setText(move->SrcFrontText);
        ui->leSrcEndText->setText(move->SrcEndText);
        ui->sbDstTextIndex->setValue(move->DstTextIndex);
        ui->leDstText->setText(move->DstText);
    } else if (move->moveBy() == MoveBy::Positions) {
        ui->rbPosition->setChecked(true);
        ui->sbStartPos->setValue(move->StartPos);
        ui->sbEndPos->setValue(move->EndPos);
        ui->sbDstPos->setValue(move->DstPos);
    }
    return 0;
}

void MoveTextDlg::on_pbOk_clicked()
{
    acceptInto<HMoveTextRule>();
}

void MoveTextDlg::on_pbCancel_clicked()
{
    reject();
}
