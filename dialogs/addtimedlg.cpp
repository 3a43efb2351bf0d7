#include "dialogs/addtimedlg.h"

#include "dialogs/addpositionwidgets.h"
#include "rules/haddtimerule.h"
#include "ui_addtimedlg.h"

AddTimeDlg::AddTimeDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::AddTimeDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HAddTimeRule::typeKey()));
    finishSetup(ui->cbTimeSource);
    // The first item became current before the slot was connected.
    on_cbTimeFormat_currentIndexChanged(0);
}

AddTimeDlg::~AddTimeDlg()
{
    delete ui;
}

int AddTimeDlg::dialogToRule(HBaseRule *rule)
{
    auto *addTime = qobject_cast<HAddTimeRule *>(rule);
    if (!addTime)
        return -1;
    addTime->TimeSource = ui->cbTimeSource->currentIndex() + 1;
    addTime->TimeFormat = ui->cbTimeFormat->currentIndex() + 1;
    addTime->TimeFormatStr = ui->leTimeFormatStr->text();
    AddPositionWidgets(ui).widgetsToRule(addTime);
    return 0;
}

int AddTimeDlg::ruleToDialog(HBaseRule *rule)
{
    auto *addTime = qobject_cast<HAddTimeRule *>(rule);
    if (!addTime)
        return -1;
    ui->cbTimeSource->setCurrentIndex(addTime->TimeSource - 1);
    ui->cbTimeFormat->setCurrentIndex(addTime->TimeFormat - 1);
    // The rule's own string wins over the one the format slot just put there.
    ui->leTimeFormatStr->setText(addTime->TimeFormatStr);
    AddPositionWidgets(ui).ruleToWidgets(addTime);
    return 0;
}

void AddTimeDlg::on_pbOk_clicked()
{
    acceptInto<HAddTimeRule>();
}

void AddTimeDlg::on_pbCancel_clicked()
{
    reject();
}

void AddTimeDlg::on_cbTimeFormat_currentIndexChanged(int)
{
    // The items are the rule's fixed formats in order; the last one only starts a custom
    // format, from the full date and time with separators.
    constexpr int customStart = 8;
    const int index = ui->cbTimeFormat->currentIndex();
    const int count = ui->cbTimeFormat->count();
    if (index < 0 || index >= count)
        return;
    const bool custom = index == count - 1;
    ui->leTimeFormatStr->setEnabled(custom);
    ui->leTimeFormatStr->setReadOnly(!custom);
    ui->leTimeFormatStr->setText(HAddTimeRule::presetFormat(custom ? customStart : index + 1));
}
