#ifndef ZELVANE_DIALOGS_REPLACETEXTDLG_H
#define ZELVANE_DIALOGS_REPLACETEXTDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class ReplaceTextDlg;
}

// Creates or edits a Replace Text rule.
class ReplaceTextDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit ReplaceTextDlg(QWidget *parent = nullptr);
    ~ReplaceTextDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();
    void on_leBefore_textChanged(const QString &text);
    void on_cbRegExp_toggled(bool checked);

private:
    // A pattern that does not compile is shown under its field and blocks OK.
    void checkPattern();

    Ui::ReplaceTextDlg *ui;
};

#endif
