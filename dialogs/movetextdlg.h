/*
 * Declares a form that loads a Move Text rule into its widgets and stores them back.
 */
#ifndef ZELVANE_DIALOGS_MOVETEXTDLG_H
#define ZELVANE_DIALOGS_MOVETEXTDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class MoveTextDlg;
}

// Creates or edits a Move Text rule.
class MoveTextDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit MoveTextDlg(QWidget *parent = nullptr);
    ~MoveTextDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();

private:
    // Owned by the dialog and deleted in the destructor, where the forward-declared class is
    // complete.
    Ui::MoveTextDlg *ui;
};

#endif
