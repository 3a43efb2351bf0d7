/*
 * Gives tests one uniform way to read and write the settings of a rule, whatever its class.
 * ruleFields finds out the kind by qobject_cast and collects pointers straight to the rule's own
 * members, and value and setValue go through those pointers. The list therefore holds no copies: a
 * write changes the rule itself, and the fields may be used only while the rule lives.
 */
#include "tests/rulefields.h"

#include "rules/haddinforule.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hchangecaserule.h"
#include "rules/hconverttextrule.h"
#include "rules/hfromlistrule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

namespace {

// Takes the member by reference because its address is kept. The pointer left null tells value and
// setValue which kind of field they have.
RuleField textField(const char *name, QString &field)
{
    return {name, &field, nullptr};
}

RuleField numberField(const char *name, int &field)
{
    return {name, nullptr, &field};
}

} // namespace

QVariant RuleField::value() const
{
    // A null text means a number field, so number must be set whenever text is not.
    return text ? QVariant(*text) : QVariant(*number);
}

// Const although it writes: the pointer stays as it is and only the member it points at changes,
// so fields of a const list can be set too.
void RuleField::setValue(const QVariant &value) const
{
    // A value that does not convert arrives as the type's default, so "abc" sets a number field to
    // 0.
    if (text)
        *text = value.value<QString>();
    else
        *number = value.value<int>();
}

QList<RuleField> ruleFields(HBaseRule *rule)
{
    // The Add Number and Add Time rules are Add Text rules too, with their own fields after;
    // the Add Info rule keeps their placement but stores no text.
    QList<RuleField> f;
    // Returns at once, so that the Add Text branch below cannot add AddText or list Refer and
    // Position a second time.
    if (auto *r = qobject_cast<HAddInfoRule *>(rule)) {
        return f << numberField("Refer", r->Refer) << numberField("Position", r->Position)
                 << textField("ReferText", r->ReferText) << textField("ReferText2", r->ReferText2)
                 << numberField("HandleSuffix", r->HandleSuffix) << numberField("Source", r->Source)
                 << textField("Missing", r->Missing);
    }
    // No return here: an Add Number rule takes this branch and then its own, which gives AddText,
    // Refer, Position, ReferText, ReferText2, Start, Step, Zero, Reset.
    if (auto *r = qobject_cast<HAddTextRule *>(rule)) {
        f << textField("AddText", r->AddText) << numberField("Refer", r->Refer)
          << numberField("Position", r->Position) << textField("ReferText", r->ReferText)
          << textField("ReferText2", r->ReferText2);
    }
    if (auto *r = qobject_cast<HAddNumberRule *>(rule)) {
        f << numberField("Start", r->Start) << numberField("Step", r->Step)
          << numberField("Zero", r->Zero) << numberField("Reset", r->Reset);
    }
    if (auto *r = qobject_cast<HAddTimeRule *>(rule)) {
        f << numberField("TimeSource", r->TimeSource) << numberField("TimeFormat", r->TimeFormat)
          << textField("TimeFormatStr", r->TimeFormatStr);
    }
    if (auto *r = qobject_cast<HRemoveTextRule *>(rule)) {
        f << numberField("Refer", r->Refer) << textField("Target", r->Target)
          << numberField("Position1", r->Position1) << numberField("Position2", r->Position2)
          << textField("ReferText1", r->ReferText1) << textField("ReferText2", r->ReferText2)
          << numberField("OccurIndex", r->OccurIndex)
          << numberField("HandleSuffix", r->HandleSuffix) << numberField("RegExp", r->RegExp)
          << numberField("IgnoreCase", r->IgnoreCase);
    }
    if (auto *r = qobject_cast<HReplaceTextRule *>(rule)) {
        f << numberField("Action", r->Action) << textField("Before", r->Before)
          << textField("After", r->After) << numberField("HandleSuffix", r->HandleSuffix)
          << numberField("RegExp", r->RegExp) << numberField("IgnoreCase", r->IgnoreCase);
    }
    if (auto *r = qobject_cast<HMoveTextRule *>(rule)) {
        f << numberField("Refer", r->Refer) << numberField("SrcTextIndex", r->SrcTextIndex)
          << textField("SrcFrontText", r->SrcFrontText) << textField("SrcEndText", r->SrcEndText)
          << numberField("DstTextIndex", r->DstTextIndex) << textField("DstText", r->DstText)
          << numberField("StartPos", r->StartPos) << numberField("EndPos", r->EndPos)
          << numberField("DstPos", r->DstPos);
    }
    // Action is a field of three kinds, so a name identifies a field only within one rule.
    if (auto *r = qobject_cast<HChangeCaseRule *>(rule))
        f << numberField("Action", r->Action) << numberField("HandleSuffix", r->HandleSuffix);
    if (auto *r = qobject_cast<HConvertTextRule *>(rule)) {
        f << numberField("Action", r->Action) << numberField("Variant", r->Variant)
          << numberField("Tone", r->Tone) << textField("Separator", r->Separator)
          << numberField("LetterCase", r->LetterCase) << numberField("Initials", r->Initials)
          << numberField("HandleSuffix", r->HandleSuffix);
    }
    if (auto *r = qobject_cast<HFromListRule *>(rule)) {
        f << textField("Names", r->Names) << numberField("Mode", r->Mode)
          << numberField("HandleSuffix", r->HandleSuffix);
    }
    // Also reached with a null rule, for which each cast gives null and the list stays empty.
    return f;
}
