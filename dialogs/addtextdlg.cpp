/*
 * Carries the text to add and its position between an HAddTextRule and the form. OK writes the
 * form into a new or edited rule through acceptInto(); Cancel leaves the rule as it was.
 */
#include "dialogs/addtextdlg.h"

#include "dialogs/addpositionwidgets.h"
#include "rules/haddtextrule.h"
#include "ui_addtextdlg.h"

AddTextDlg::AddTextDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::AddTextDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HAddTextRule::typeKey()));
    finishSetup(ui->leAddText);
}

AddTextDlg::~AddTextDlg()
{
    delete ui;
}

int AddTextDlg::dialogToRule(HBaseRule *rule)
{
    // A rule of another class would have its fields overwritten blindly.
    auto *addText = qobject_cast<HAddTextRule *>(rule);
    // Null ends here too, since qobject_cast passes it through as null.
    if (!addText)
        return -1;
    addText->AddText = ui->leAddText->text();
    AddPositionWidgets(ui).widgetsToRule(addText);
    return 0;
}

int AddTextDlg::ruleToDialog(HBaseRule *rule)
{
    const auto *addText = qobject_cast<const HAddTextRule *>(rule);
    if (!addText)
        return -1;
    ui->leAddText->setText(addText->AddText);
    // Works on a const rule, because loading the form changes nothing in it.
    AddPositionWidgets(ui).ruleToWidgets(addText);
    return 0;
}

void AddTextDlg::on_pbOk_clicked()
{
    acceptInto<HAddTextRule>();
}

void AddTextDlg::on_pbCancel_clicked()
{
    reject();
}
