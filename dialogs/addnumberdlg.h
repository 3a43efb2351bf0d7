/*
 * Declares a dialog whose overrides move an HAddNumberRule's numbers and position to and from the
 * form; the slot names must match the form's button names.
 */
#ifndef ZELVANE_DIALOGS_ADDNUMBERDLG_H
#define ZELVANE_DIALOGS_ADDNUMBERDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class AddNumberDlg;
}

// Creates or edits an Add Number rule.
class AddNumberDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit AddNumberDlg(QWidget *parent = nullptr);
    ~AddNumberDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();

private:
    // Owned here: the destructor deletes it.
    Ui::AddNumberDlg *ui;
};

#endif
