/*
 * Declares a dialog that edits an HAddTextRule through two overrides, which return 0 when copied
 * and -1 for a rule of another class.
 */
#ifndef ZELVANE_DIALOGS_ADDTEXTDLG_H
#define ZELVANE_DIALOGS_ADDTEXTDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class AddTextDlg;
}

// Creates or edits an Add Text rule.
class AddTextDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit AddTextDlg(QWidget *parent = nullptr);
    ~AddTextDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();

private:
    // Held by pointer, so the forward declaration above is enough here.
    Ui::AddTextDlg *ui;
};

#endif
