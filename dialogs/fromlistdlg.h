#ifndef ZELVANE_DIALOGS_FROMLISTDLG_H
#define ZELVANE_DIALOGS_FROMLISTDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class FromListDlg;
}

// Creates or edits a From List rule.
class FromListDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit FromListDlg(QWidget *parent = nullptr);
    ~FromListDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

    // Puts the text of a list file into the text box (what 从文件载入… does
    // with the file chosen); false, with a box that says why, when it cannot be read.
    bool loadFile(const QString &path);

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();
    void on_pbLoad_clicked();

private:
    Ui::FromListDlg *ui;
};

#endif
