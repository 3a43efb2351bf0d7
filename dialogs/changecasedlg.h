/*
 * Declares a dialog whose overrides copy an HChangeCaseRule to and from the form, both answering
 * -1 for a rule of another class.
 */
#ifndef ZELVANE_DIALOGS_CHANGECASEDLG_H
#define ZELVANE_DIALOGS_CHANGECASEDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class ChangeCaseDlg;
}

// Creates or edits a Change Case rule.
class ChangeCaseDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit ChangeCaseDlg(QWidget *parent = nullptr);
    ~ChangeCaseDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();

private:
    // Allocated in the constructor, freed in the destructor.
    Ui::ChangeCaseDlg *ui;
};

#endif
