/*
 * Moves the settings of a Replace Text rule between the rule and a form. The choice of all, first
 * or last occurrence goes through one table, occurrenceButtons, which both directions walk, so
 * they cannot disagree on which button means what. checkPattern runs at construction and after
 * each change of the search text or the regular expression box, and lets OK be pressed only while
 * there is no pattern error.
 */
#include "dialogs/replacetextdlg.h"

#include <array>
#include <utility>

#include "rules/hreplacetextrule.h"
#include "rules/hruletext.h"
#include "ui_replacetextdlg.h"

namespace {

using Occurrence = HReplaceTextRule::Occurrence;

// The form's button of each choice, in the order the form is read.
std::array<std::pair<Occurrence, QRadioButton *>, 3> occurrenceButtons(const Ui::ReplaceTextDlg *ui)
{
    // A new choice needs a row here; without one it is neither stored nor shown.
    return {{{Occurrence::All, ui->rbAll},
             {Occurrence::First, ui->rbFirst},
             {Occurrence::Last, ui->rbLast}}};
}

} // namespace

ReplaceTextDlg::ReplaceTextDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::ReplaceTextDlg)
{
    ui->setupUi(this);
    // Gives the error label and OK their first state, as no change has been signalled yet.
    checkPattern();
    finishSetup(ui->leBefore);
}

ReplaceTextDlg::~ReplaceTextDlg()
{
    delete ui;
}

int ReplaceTextDlg::dialogToRule(HBaseRule *rule)
{
    auto *replace = qobject_cast<HReplaceTextRule *>(rule);
    if (!replace)
        return -1;
    // Only a checked choice stores the texts; with none the rule keeps its own.
    for (const auto &[occurrence, button] : occurrenceButtons(ui)) {
        // The first checked button wins and ends the search.
        if (button->isChecked()) {
            replace->setOccurrence(occurrence);
            replace->Before = ui->leBefore->text();
            replace->After = ui->leAfter->text();
            break;
        }
    }
    // These three are stored even when no choice is checked.
    replace->HandleSuffix = ui->cbHandleSuffix->checkState() == Qt::Checked ? 1 : 0;
    replace->RegExp = ui->cbRegExp->isChecked() ? 1 : 0;
    replace->IgnoreCase = ui->cbIgnoreCase->isChecked() ? 1 : 0;
    return 0;
}

int ReplaceTextDlg::ruleToDialog(HBaseRule *rule)
{
    auto *replace = qobject_cast<HReplaceTextRule *>(rule);
    if (!replace)
        return -1;
    // An unknown Action leaves the form's choice and texts as they are.
    for (const auto &[occurrence, button] : occurrenceButtons(ui)) {
        // Each occurrence stands once in the table, so at most one row matches and the loop needs
        // no break.
        if (replace->occurrence() == occurrence) {
            button->setChecked(true);
            ui->leBefore->setText(replace->Before);
            ui->leAfter->setText(replace->After);
        }
    }
    ui->cbHandleSuffix->setCheckState(replace->HandleSuffix > 0 ? Qt::Checked : Qt::Unchecked);
    // The text is already set, so a change here checks the rule's own pattern. If nothing changes,
    // no signal comes and the last check still holds.
    ui->cbRegExp->setChecked(replace->RegExp > 0);
    ui->cbIgnoreCase->setChecked(replace->IgnoreCase > 0);
    return 0;
}

void ReplaceTextDlg::on_pbOk_clicked()
{
    acceptInto<HReplaceTextRule>();
}

void ReplaceTextDlg::on_pbCancel_clicked()
{
    reject();
}

void ReplaceTextDlg::on_leBefore_textChanged(const QString &)
{
    checkPattern();
}

void ReplaceTextDlg::on_cbRegExp_toggled(bool)
{
    checkPattern();
}

void ReplaceTextDlg::checkPattern()
{
    QString error;
    // The search text is used by all three choices, so unlike the regular expression box they play
    // no part in the check.
    if (ui->cbRegExp->isChecked()) {
        QRegularExpression re;
        setSearchPattern(re, ui->leBefore->text(), false);
        error = patternError(re);
    }
    ui->lbPatternError->setText(error);
    ui->lbPatternError->setVisible(!error.isEmpty());
    ui->pbOk->setEnabled(error.isEmpty());
}
