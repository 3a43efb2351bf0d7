/*
 * Declares a dialog that moves an HAddTimeRule to and from the form and keeps the format text in
 * step with the chosen format.
 */
#ifndef ZELVANE_DIALOGS_ADDTIMEDLG_H
#define ZELVANE_DIALOGS_ADDTIMEDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class AddTimeDlg;
}

// Creates or edits an Add Time rule.
class AddTimeDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit AddTimeDlg(QWidget *parent = nullptr);
    ~AddTimeDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();
    // Reads the combo box itself instead of the argument.
    void on_cbTimeFormat_currentIndexChanged(int index);

private:
    Ui::AddTimeDlg *ui;
};

#endif
