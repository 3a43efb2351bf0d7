/*
 * Declares a dialog whose two overrides copy an HAddInfoRule to and from the form, with button
 * slots that setupUi() connects by their names.
 */
#ifndef ZELVANE_DIALOGS_ADDINFODLG_H
#define ZELVANE_DIALOGS_ADDINFODLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class AddInfoDlg;
}

// Creates or edits an Add Info rule.
class AddInfoDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit AddInfoDlg(QWidget *parent = nullptr);
    ~AddInfoDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();

private:
    // Created by the constructor and deleted by the destructor.
    Ui::AddInfoDlg *ui;
};

#endif
