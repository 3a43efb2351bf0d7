/*
 * Finds an insertion place in each name and puts a text there. renameOne takes the text from the
 * virtual textFor, then insertionIndex works out the place inside the editRecord callback, so the
 * number and time rules replace only the text and keep the placement. description, describePlace
 * and insertionIndex each switch on place(), and a new Place needs a case in all three that agrees
 * with the others.
 */
#include "rules/haddtextrule.h"

#include "engine/record/hrenameinfo.h"
#include "rules/hcharindex.h"
#include "rules/hruletext.h"

HAddTextRule::HAddTextRule(QObject *parent) : HBaseRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HAddTextRule::placementFields()
{
    static const HRuleFields list = {
        {"Refer", &HAddTextRule::Refer, 1},
        {"Position", &HAddTextRule::Position, 0},
        {"ReferText", &HAddTextRule::ReferText, QLatin1String("")},
        {"ReferText2", &HAddTextRule::ReferText2, QLatin1String("")},
    };
    return list;
}

const HRuleFields &HAddTextRule::fields() const
{
    // Subclasses append their rows through the qualified HAddTextRule::fields(); an unqualified
    // call would dispatch back to their own override.
    static const HRuleFields list =
        HRuleFields{{"AddText", &HAddTextRule::AddText, QLatin1String("")}} + placementFields();
    return list;
}

QString HAddTextRule::description()
{
    switch (place()) {
    case Place::AtPosition:
        return describePlace(QStringLiteral("在第[%1]个字符的后面添加文字[%2]"), {AddText});
    case Place::BeforeText:
        return describePlace(QStringLiteral("在文字[%1]的前面添加文字[%2]"), {AddText});
    case Place::BetweenTexts:
        return describePlace(
            QStringLiteral("在文字[%1]和文字[%2]之间的第[%3]个字符的后面添加文字[%4]"), {AddText});
    case Place::AfterText:
        return describePlace(QStringLiteral("在文字[%1]的后面添加文字[%2]"), {AddText});
    // The number rule relies on this emptiness: it adds its reset wording only to a description
    // that has text.
    default:
        return QLatin1String("");
    }
}

int HAddTextRule::renameOne(HRenameInfo *info, HRuleRun &run)
{
    // Made before the place is sought, so with Reset the number rule uses up a number even for a
    // name where nothing is inserted.
    const QString added = textFor(info, run);
    editRecord(info, false, [this, &added](QString &text) {
        const qsizetype at = insertionIndex(text);
        if (at >= 0)
            text.insert(at, added);
    });
    return 0;
}

QString HAddTextRule::textFor(HRenameInfo *, HRuleRun &)
{
    return AddText;
}

QString HAddTextRule::describePlace(const QString &pattern, const QStringList &more) const
{
    const QString position = QString::number(Position);
    QStringList args;
    switch (place()) {
    case Place::AtPosition:
        args = {position};
        break;
    case Place::BetweenTexts:
        args = {ReferText, ReferText2, position};
        break;
    default:
        args = {ReferText};
        break;
    }
    // The place arguments take the lowest markers, so `more` starts at %4 for BetweenTexts and at
    // %2 for the other places.
    return fillPattern(pattern, args + more);
}

qsizetype HAddTextRule::insertionIndex(const QString &text) const
{
    // Positions count characters; sums in qsizetype, so that a Position near the
    // int limits does not wrap around.
    switch (place()) {
    case Place::AtPosition: {
        const HCharIndex chars(text);
        const qsizetype len = chars.size();
        // -1 means after the last character: with 4 characters, -1 gives 4, -5 gives 0, and -6
        // gives -1, which inserts nothing.
        const qsizetype at = Position < 0 ? Position + len + 1 : Position;
        // Past the end QString::insert would pad with spaces.
        return at >= 0 && at <= len ? chars.unit(at) : -1;
    }
    case Place::BeforeText:
        // An empty ReferText matches at 0, so the text goes to the front.
        return text.indexOf(ReferText, 0, Qt::CaseSensitive);
    case Place::BetweenTexts: {
        const qsizetype front = text.indexOf(ReferText, 0, Qt::CaseSensitive);
        if (front < 0)
            return -1;
        const qsizetype beginUnit = front + ReferText.size();
        // Searched from the end of ReferText, so the two never overlap and equal texts match two
        // separate occurrences.
        const qsizetype endUnit = text.indexOf(ReferText2, beginUnit, Qt::CaseSensitive);
        if (endUnit < 0)
            return -1;
        // indexOf counts UTF-16 units but Position counts characters, so both bounds are converted
        // before the sum and the result is converted back.
        const HCharIndex chars(text);
        const qsizetype begin = chars.character(beginUnit);
        const qsizetype end = chars.character(endUnit);
        if (Position >= 0)
            return Position <= end - begin ? chars.unit(begin + Position) : -1;
        // Counted back from ReferText2 and bounded only by the start of the text.
        const qsizetype at = end + Position + 1;
        // In "a[xyz]b" between "[" and "]", end is 5: Position -1 gives 5, just before "]", -5
        // gives 1, ahead of "[", and -7 finds no place.
        return at >= 0 ? chars.unit(at) : -1;
    }
    case Place::AfterText: {
        const qsizetype at = text.indexOf(ReferText, 0, Qt::CaseSensitive);
        // A miss is tested first, since -1 plus the length would pass for a real index.
        return at < 0 ? -1 : at + ReferText.size();
    }
    default:
        return -1;
    }
}
