#ifndef ZELVANE_DIALOGS_REMOVETEXTDLG_H
#define ZELVANE_DIALOGS_REMOVETEXTDLG_H

#include "dialogs/baseruledialog.h"

namespace Ui {
class RemoveTextDlg;
}

// Creates or edits a Remove Text rule.
class RemoveTextDlg : public BaseRuleDialog
{
    Q_OBJECT

public:
    explicit RemoveTextDlg(QWidget *parent = nullptr);
    ~RemoveTextDlg() override;

    int dialogToRule(HBaseRule *rule) override;
    int ruleToDialog(HBaseRule *rule) override;

private slots:
    void on_pbOk_clicked();
    void on_pbCancel_clicked();
    void on_leWhole_textChanged(const QString &text);
    void on_rbWhole_toggled(bool checked);
    void on_cbRegExp_toggled(bool checked);

private:
    // A pattern of the chosen text mode that does not compile is shown under
    // its field and blocks OK.
    void checkPattern();

    Ui::RemoveTextDlg *ui;
};

#endif
