/*
 * Moves the settings of a From List rule between the rule and a form. ruleToDialog fills the
 * widgets and dialogToRule writes them back; both refuse a rule of another class. The names are
 * one block of text, typed by the user or put there by loadFile, so a loaded file reaches a rule
 * only when dialogToRule runs.
 */
#include "dialogs/fromlistdlg.h"

#include <QFileDialog>
#include <QMessageBox>

#include "engine/system/hfilesystem.h"
#include "rules/hfromlistrule.h"
#include "ui_fromlistdlg.h"

FromListDlg::FromListDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::FromListDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HFromListRule::typeKey()));
    finishSetup(ui->pteNames);
}

FromListDlg::~FromListDlg()
{
    // Frees only the struct of widget pointers; the widgets are children of the dialog and go with
    // it.
    delete ui;
}

int FromListDlg::dialogToRule(HBaseRule *rule)
{
    // The cast gives null for a null rule as well as for another class, so -1 means that nothing
    // was written.
    auto *fromList = qobject_cast<HFromListRule *>(rule);
    if (!fromList)
        return -1;
    fromList->Names = ui->pteNames->toPlainText();
    fromList->setMatch(ui->rbByName->isChecked() ? HFromListRule::Match::ByOldName
                                                 : HFromListRule::Match::ByOrder);
    fromList->HandleSuffix = ui->cbHandleSuffix->isChecked() ? 1 : 0;
    return 0;
}

int FromListDlg::ruleToDialog(HBaseRule *rule)
{
    auto *fromList = qobject_cast<HFromListRule *>(rule);
    if (!fromList)
        return -1;
    ui->pteNames->setPlainText(fromList->Names);
    // Every match other than ByOldName is shown as by order.
    if (fromList->match() == HFromListRule::Match::ByOldName)
        ui->rbByName->setChecked(true);
    else
        ui->rbByOrder->setChecked(true);
    ui->cbHandleSuffix->setChecked(fromList->HandleSuffix > 0);
    return 0;
}

bool FromListDlg::loadFile(const QString &path)
{
    // A list of names is small; a larger or special file is no such list.
    QByteArray bytes;
    // On failure the method returns before the text box is touched, so names already typed there
    // stay.
    const QString problem = HFileSystem::readSmallFile(HFileSystem::encodeName(path),
                                                       HFileSystem::kSmallFileBytes, &bytes);
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("无法载入"),
                             QStringLiteral("无法读取文件“%1”：%2").arg(path, problem));
        return false;
    }
    // Lines as the text box keeps them, whatever system wrote the file.
    QString text = HFromListRule::decodeList(bytes);
    // "A\r\nB" becomes "A\nB"; a lone carriage return is left as it is.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ui->pteNames->setPlainText(text);
    return true;
}

void FromListDlg::on_pbOk_clicked()
{
    acceptInto<HFromListRule>();
}

void FromListDlg::on_pbCancel_clicked()
{
    reject();
}

void FromListDlg::on_pbLoad_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("从文件载入名称"), QString(),
                                     QStringLiteral("文本或 CSV 文件 (*.txt *.csv);;所有文件 (*)"));
    // The path is empty when the user cancels. The result of loadFile is not needed, since it has
    // already shown any problem.
    if (!path.isEmpty())
        loadFile(path);
}
