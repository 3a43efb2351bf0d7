#include "dialogs/addtimedlg.h"

#include "dialogs/addpositionwidgets.h"
#include "rules/haddtimerule.h"
#include "ui_addtimedlg.h"

AddTimeDlg::AddTimeDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::AddTimeDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(HAddTimeRule::typeKey());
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
    // One string per item of cbTimeFormat; the last one only starts a custom format.
    static const char *const formats[] = {"yyyyMMdd",
                                          "yyyy-MM-dd",
                                          "yyyy年MM月dd日",
                                          "hhmmss",
                                          "hh.mm.ss",
                                          "hh时mm分ss秒",
                                          "yyyyMMddhhmmss",
                                          "yyyy-MM-dd hh.mm.ss",
                                          "yyyy年MM月dd日 hh时mm分ss秒",
                                          "yyyy-MM-dd hh.mm.ss"};
    constexpr int count = int(sizeof(formats) / sizeof(formats[0]));
    const int index = ui->cbTimeFormat->currentIndex();
    if (index < 0 || index >= count)
        return;
    const bool custom = index == count - 1;
    ui->leTimeFormatStr->setEnabled(custom);
    ui->leTimeFormatStr->setReadOnly(!custom);
    ui->leTimeFormatStr->setText(QString::fromUtf8(formats[index]));
}
