/*
 * Carries the conversion and its settings between an HConvertTextRule and the form, and enables
 * just the settings that the chosen conversion uses. One table pairs conversions with radio
 * buttons for loading and saving alike. enableSettings() works out the enabled state afresh from
 * the buttons, so the constructor, ruleToDialog() and the toggle slots can all call it at any
 * time.
 */
#include "dialogs/converttextdlg.h"

#include <array>
#include <utility>

#include "rules/hconverttextrule.h"
#include "ui_converttextdlg.h"

namespace {

using Conversion = HConvertTextRule::Conversion;

// The form's button of each conversion, in the order the form is read.
std::array<std::pair<Conversion, QRadioButton *>, 7> conversionButtons(const Ui::ConvertTextDlg *ui)
{
    // Both loops rely on this table; a conversion without an entry could be neither shown nor
    // chosen.
    return {{{Conversion::ToTraditional, ui->rbToTraditional},
             {Conversion::ToSimplified, ui->rbToSimplified},
             {Conversion::ToPinyin, ui->rbToPinyin},
             {Conversion::ToHalfWidth, ui->rbToHalfWidth},
             {Conversion::ToFullWidth, ui->rbToFullWidth},
             {Conversion::RemoveAccents, ui->rbRemoveAccents},
             {Conversion::Compose, ui->rbCompose}}};
}

// A combo box shows a stored number as its item; one that names no item leaves
// the form's first.
void showChoice(QComboBox *box, int value)
{
    // With three items, 0 to 2 are selected while 3 and -1 change nothing. Passing -1 on would
    // clear the selection.
    if (value >= 0 && value < box->count())
        box->setCurrentIndex(value);
}

} // namespace

ConvertTextDlg::ConvertTextDlg(QWidget *parent) : BaseRuleDialog(parent), ui(new Ui::ConvertTextDlg)
{
    ui->setupUi(this);
    ui->leRuleType->setText(kindWord(HConvertTextRule::typeKey()));
    // setupUi() applies the form's initial checks before it connects the slots by name, so no
    // toggle has set the enabled state yet.
    enableSettings();
    finishSetup(ui->rbToTraditional);
}

ConvertTextDlg::~ConvertTextDlg()
{
    delete ui;
}

int ConvertTextDlg::dialogToRule(HBaseRule *rule)
{
    auto *convert = qobject_cast<HConvertTextRule *>(rule);
    if (!convert)
        return -1;
    for (const auto &[conversion, button] : conversionButtons(ui)) {
        if (button->isChecked())
            convert->setConversion(conversion);
    }
    // Every setting is stored whatever the conversion, because a disabled widget still returns its
    // value. Pinyin settings thus survive while another conversion is chosen.
    convert->Variant = ui->cbVariant->currentIndex();
    convert->Tone = ui->cbTone->currentIndex();
    convert->Separator = ui->leSeparator->text();
    convert->LetterCase = ui->cbLetterCase->currentIndex();
    convert->Initials = ui->cbInitials->isChecked() ? 1 : 0;
    convert->HandleSuffix = ui->cbHandleSuffix->isChecked() ? 1 : 0;
    return 0;
}

int ConvertTextDlg::ruleToDialog(HBaseRule *rule)
{
    const auto *convert = qobject_cast<const HConvertTextRule *>(rule);
    if (!convert)
        return -1;
    // An unknown Action leaves the form's default choice in place.
    for (const auto &[conversion, button] : conversionButtons(ui)) {
        if (convert->conversion() == conversion)
            button->setChecked(true);
    }
    showChoice(ui->cbVariant, convert->Variant);
    showChoice(ui->cbTone, convert->Tone);
    ui->leSeparator->setText(convert->Separator);
    showChoice(ui->cbLetterCase, convert->LetterCase);
    ui->cbInitials->setChecked(convert->Initials > 0);
    ui->cbHandleSuffix->setChecked(convert->HandleSuffix > 0);
    // toggled is emitted only on a change, so loading a rule that matches the current buttons runs
    // no slot.
    enableSettings();
    return 0;
}

void ConvertTextDlg::enableSettings()
{
    const bool chinese = ui->rbToTraditional->isChecked() || ui->rbToSimplified->isChecked();
    const bool pinyin = ui->rbToPinyin->isChecked();
    ui->cbVariant->setEnabled(chinese);
    // Initials carry no tone.
    ui->cbTone->setEnabled(pinyin && !ui->cbInitials->isChecked());
    // Pinyin with initials ticked leaves separator, letter case and initials enabled, but not tone
    // or variant. A width conversion disables all five.
    ui->leSeparator->setEnabled(pinyin);
    ui->cbLetterCase->setEnabled(pinyin);
    ui->cbInitials->setEnabled(pinyin);
}

void ConvertTextDlg::on_rbToTraditional_toggled(bool)
{
    enableSettings();
}

void ConvertTextDlg::on_rbToSimplified_toggled(bool)
{
    enableSettings();
}

// The buttons without a slot need none: moving from pinyin to half width switches rbToPinyin off,
// which already lands here.
void ConvertTextDlg::on_rbToPinyin_toggled(bool)
{
    enableSettings();
}

// Ticking or clearing initials affects the tone box alone, and only under pinyin.
void ConvertTextDlg::on_cbInitials_toggled(bool)
{
    enableSettings();
}

void ConvertTextDlg::on_pbOk_clicked()
{
    // In new mode this creates the rule, which the caller fetches with getRule(), as the dialog
    // does not delete it.
    acceptInto<HConvertTextRule>();
}

void ConvertTextDlg::on_pbCancel_clicked()
{
    reject();
}
