#ifndef ZELVANE_DIALOGS_CONVERTTEXTDLG_H
#define ZELVANE_DIALOGS_CONVERTTEXTDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class ConvertTextDlg;
}

// Creates or edits a Convert Text rule.
class ConvertTextDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit ConvertTextDlg(QWidget *parent = nullptr);
    ~ConvertTextDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();
    void on_rbToTraditional_toggled(bool);
    void on_rbToSimplified_toggled(bool);
    void on_rbToPinyin_toggled(bool);
    void on_cbInitials_toggled(bool);

private:
    // Only the settings of the chosen conversion can be changed.
    void enableSettings();

    Ui::ConvertTextDlg *ui;
};

#endif
