/*
 * Carries the chosen casing and the suffix option between an HChangeCaseRule and the form. One
 * table pairs each casing with its radio button, and both directions loop over it, so loading and
 * saving cannot disagree about a button.
 */
#include "dialogs/changecasedlg.h"

#include <array>
#include <utility>

#include "rules/hchangecaserule.h"
#include "ui_changecasedlg.h"

namespace {

using Casing = HChangeCaseRule::Casing;

// The form's button of each choice, in the order the form is read.
std::array<std::pair<Casing, QRadioButton *>, 4> casingButtons(const Ui::ChangeCaseDlg *ui)
{
    // A further casing needs its entry here and a larger array size in the return type; the loops
    // then pick it up.
    return {{{Casing::Lower, ui->rbLower},
             {Casing::Upper, ui->rbUpper},
             {Casing::EveryWordCapitalised, ui->rbWords},
             {Casing::NameCapitalised, ui->rbFirst}}};
}

} // namespace

ChangeCaseDlg::ChangeCaseDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::ChangeCaseDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HChangeCaseRule::typeKey()));
    finishSetup(ui->rbLower);
}

ChangeCaseDlg::~ChangeCaseDlg()
{
    delete ui;
}

int ChangeCaseDlg::dialogToRule(HBaseRule *rule)
{
    auto *changeCase = qobject_cast<HChangeCaseRule *>(rule);
    if (!changeCase)
        return -1;
    // With no button checked, setCasing() is not called and the rule keeps the casing it had.
    for (const auto &[casing, button] : casingButtons(ui)) {
        if (button->isChecked())
            changeCase->setCasing(casing);
    }
    changeCase->HandleSuffix = ui->cbHandleSuffix->isChecked() ? 1 : 0;
    return 0;
}

int ChangeCaseDlg::ruleToDialog(HBaseRule *rule)
{
    const auto *changeCase = qobject_cast<const HChangeCaseRule *>(rule);
    if (!changeCase)
        return -1;
    // An unknown Action leaves the form's default choice in place.
    for (const auto &[casing, button] : casingButtons(ui)) {
        // Checking one button of an exclusive group unchecks the others, so none has to be cleared
        // first.
        if (changeCase->casing() == casing)
            button->setChecked(true);
    }
    // Loaded as a yes or no: 2 ticks the box, and saving then stores 1.
    ui->cbHandleSuffix->setChecked(changeCase->HandleSuffix > 0);
    return 0;
}

void ChangeCaseDlg::on_pbOk_clicked()
{
    acceptInto<HChangeCaseRule>();
}

void ChangeCaseDlg::on_pbCancel_clicked()
{
    reject();
}
