/*
 * Deletes one part of a file name, chosen by the number in Refer. renameOne() hands the record's
 * text to removeFrom(), which picks the helper for part() and edits the text in place. Only a
 * regular expression can fail while running; that comes back as false and ends as a note on the
 * record. description() and invalidSetting() read the same settings without needing a name, and
 * share the compiled m_pattern with the removal through pattern().
 */
#include "rules/hremovetextrule.h"

#include <QSet>

#include "engine/record/hrenameinfo.h"
#include "rules/hcharindex.h"
#include "rules/hruletext.h"

HRemoveTextRule::HRemoveTextRule(QObject *parent) : HBaseRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HRemoveTextRule::fields() const
{
    // The entries point to members and hold no values of an instance, so one static list serves
    // all rules of this type.
    static const HRuleFields list = {
        {"Refer", &HRemoveTextRule::Refer, 1},
        {"Target", &HRemoveTextRule::Target, QLatin1String("")},
        {"Position1", &HRemoveTextRule::Position1, 0},
        {"Position2", &HRemoveTextRule::Position2, 0},
        {"ReferText1", &HRemoveTextRule::ReferText1, QLatin1String("")},
        {"ReferText2", &HRemoveTextRule::ReferText2, QLatin1String("")},
        {"OccurIndex", &HRemoveTextRule::OccurIndex, 1},
        {"HandleSuffix", &HRemoveTextRule::HandleSuffix, 1},
        {"RegExp", &HRemoveTextRule::RegExp, 0},
        {"IgnoreCase", &HRemoveTextRule::IgnoreCase, 0},
    };
    return list;
}

QString HRemoveTextRule::invalidSetting() const
{
    // Target is checked only where removeFrom() would use it as a pattern. RegExp left on under
    // another part raises no complaint.
    return part() == Part::Text && RegExp > 0 ? patternError(pattern()) : QString();
}

QString HRemoveTextRule::description()
{
    const QString occurrence = QString::number(OccurIndex);
    switch (part()) {
    case Part::CharacterSet:
        return fillPattern(QStringLiteral("删除包含[%1]的字符"), {Target}) +
               searchNote(IgnoreCase > 0, false);
    case Part::Text:
        if (RegExp > 0)
            return fillPattern(QStringLiteral("删除匹配正则表达式[%1]的字符"), {Target}) +
                   searchNote(IgnoreCase > 0, !pattern().isValid());
        return fillPattern(QStringLiteral("删除等于[%1]的字符"), {Target}) +
               searchNote(IgnoreCase > 0, false);
    case Part::BeforePosition:
        // Positions are shown as stored: -2 cannot be turned into a place from the start without a
        // name at hand.
        return fillPattern(QStringLiteral("删除第[%1]个前面的字符"), {QString::number(Position1)});
    case Part::AfterPosition:
        return fillPattern(QStringLiteral("删除第[%1]个后面的字符"), {QString::number(Position1)});
    case Part::BetweenPositions:
        return fillPattern(QStringLiteral("删除第[%1]个到第[%2]个之间的字符"),
                           {QString::number(Position1), QString::number(Position2)});
    case Part::BeforeOccurrence:
        return fillPattern(QStringLiteral("删除第[%1]次出现文字[%2]前面的字符"),
                           {occurrence, ReferText1});
    case Part::AfterOccurrence:
        return fillPattern(QStringLiteral("删除第[%1]次出现文字[%2]后面的字符"),
                           {occurrence, ReferText1});
    case Part::BetweenOccurrences:
        return fillPattern(QStringLiteral("删除第[%1]次出现文字[%2]和文字[%3]之间的字符"),
                           {occurrence, ReferText1, ReferText2});
    default:
        return QLatin1String("");
    }
}

int HRemoveTextRule::renameOne(HRenameInfo *info, HRuleRun &)
{
    // Starts as true so that a note appears only after removeFrom() has reported a failure.
    bool tried = true;
    editRecord(info, HandleSuffix <= 0,
               [this, &tried](QString &text) { tried = removeFrom(text); });
    if (!tried)
        info->setNote(matchLimitNote());
    return 0;
}

bool HRemoveTextRule::removeFrom(QString &text) const
{
    switch (part()) {
    case Part::CharacterSet:
        removeCharacters(text);
        break;
    case Part::Text:
        // An empty Target leaves the name alone; as a pattern it would match at every place
        // without removing anything.
        if (Target.isEmpty())
            break;
        if (RegExp > 0) {
            // An invalid pattern leaves the text as it is and still counts as tried, so it does
            // not get the match limit note; invalidSetting() is where it shows.
            if (pattern().isValid() && !removeMatches(text))
                return false;
        } else {
            text.remove(Target, IgnoreCase > 0 ? Qt::CaseInsensitive : Qt::CaseSensitive);
        }
        break;
    case Part::BeforePosition:
    case Part::AfterPosition:
    case Part::BetweenPositions:
        removeAtPositions(text);
        break;
    case Part::BeforeOccurrence: {
        const qsizetype at = findOccurrence(text, ReferText1, OccurIndex, true);
        // The reference text itself stays: with "-" and index 2, "a-b-c" becomes "-c".
        // AfterOccurrence keeps it too and leaves "a-b-".
        if (at >= 0)
            text.remove(0, at);
        break;
    }
    case Part::AfterOccurrence: {
        const qsizetype at = findOccurrence(text, ReferText1, OccurIndex, true);
        if (at >= 0)
            text.truncate(at + ReferText1.size());
        break;
    }
    case Part::BetweenOccurrences:
        removeBetween(text);
        break;
    default:
        break;
    }
    return true;
}

void HRemoveTextRule::removeAtPositions(QString &text) const
{
    // Positions are 1-based and count characters, negative ones from the end;
    // qsizetype keeps values near the int limits from wrapping into range.
    const HCharIndex chars(text);
    const qsizetype len = chars.size();
    const auto position = [len](int p) -> qsizetype {
        // In a name of five characters -1 becomes 5 and -5 becomes 1. Zero stays zero, the place
        // before the first character; what falls outside the name is turned down by the range
        // checks below.
        return p < 0 ? p + len + 1 : p;
    };

    switch (part()) {
    case Part::BeforePosition: {
        const qsizetype p = position(Position1);
        // The character at the position stays: 3 turns "abcde" into "cde". Position 1 has nothing
        // before it.
        if (p >= 2 && p <= len)
            text.remove(0, chars.unit(p - 1));
        break;
    }
    case Part::AfterPosition: {
        const qsizetype p = position(Position1);
        // Here 0 is allowed and empties the text, while the last position removes nothing.
        if (p >= 0 && p <= len)
            text.truncate(chars.unit(p));
        break;
    }
    case Part::BetweenPositions: {
        const qsizetype p1 = position(Position1);
        const qsizetype p2 = position(Position2);
        // Both end characters stay: 2 and 5 turn "abcde" into "abe". A first position of 0 removes
        // from the start; positions in reverse order are not swapped and remove nothing.
        if (p1 >= 0 && p1 <= len && p2 >= 1 && p2 <= len && p1 < p2)
            text.remove(chars.unit(p1), chars.unit(p2 - 1) - chars.unit(p1));
        break;
    }
    default:
        break;
    }
}

// Every match goes, as QString::remove takes them, but an engine that gave up
// (its match limit) is told from a text without a match.
bool HRemoveTextRule::removeMatches(QString &text) const
{
    QRegularExpressionMatchIterator it = pattern().globalMatch(text);
    QString kept;
    qsizetype done = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Collects what lies between the matches: for "a1b22c" and \d+ the pieces are "a" and "b",
        // and the tail "c" follows after the loop.
        kept += QStringView(text).mid(done, match.capturedStart() - done);
        done = match.capturedEnd();
    }
    // Running out of matches and giving up both end the loop, so the difference is asked for here,
    // before `text` is assigned. A failure thus leaves the name whole, even if some matches were
    // found.
    if (gaveUp(it, pattern(), text, done))
        return false;
    kept += QStringView(text).mid(done);
    text = kept;
    return true;
}

void HRemoveTextRule::removeCharacters(QString &text) const
{
    // A set without surrogates removes one-unit characters only, which never halves
    // a pair; otherwise an emoji must not go because another one shares its first half.
    const bool ignoreCase = IgnoreCase > 0;
    if (!HCharIndex::hasSurrogates(Target)) {
        for (const QChar c : Target)
            text.remove(c, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return;
    }
    // The same folding is applied to the set and to the text, so either case in Target removes
    // both.
    const auto key = [ignoreCase](char32_t c) {
        return ignoreCase ? QChar::toCaseFolded(c) : c;
    };
    QSet<char32_t> set;
    for (qsizetype at = 0; at < Target.size(); at += HCharIndex::length(Target, at))
        set.insert(key(HCharIndex::codePoint(Target, at)));
    QString kept;
    kept.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        // Steps by whole characters, so a pair is kept or dropped as one.
        const qsizetype n = HCharIndex::length(text, at);
        if (!set.contains(key(HCharIndex::codePoint(text, at))))
            kept.append(text.constData() + at, n);
        at += n;
    }
    text = kept;
}

void HRemoveTextRule::removeBetween(QString &text) const
{
    // Index 0 names no pair, and an empty text would be found everywhere.
    if (OccurIndex == 0 || ReferText1.isEmpty() || ReferText2.isEmpty())
        return;
    const bool forward = OccurIndex > 0;
    // Widened before qAbs(), because the lowest int has no positive counterpart in int.
    const qint64 wanted = qAbs(qint64(OccurIndex));

    // Pairs are formed one after another: each opening text with the first
    // closing text at or after its end.
    qsizetype open = findOccurrence(text, ReferText1, forward ? 1 : -1, true);
    // With "[" and "]", "[a][b]" and index 2, the first pair is 0 and 2, the second 3 and 5, and
    // "b" goes. Index -2 starts at the last opening, steps back to the first and removes "a".
    for (qint64 pair = 1; open >= 0; ++pair) {
        const qsizetype gap = open + ReferText1.size();
        const qsizetype close = text.indexOf(ReferText2, gap, Qt::CaseSensitive);
        if (close < 0)
            return;
        if (pair == wanted) {
            text.remove(gap, close - gap);
            return;
        }
        // In "[][b]" index 2 therefore removes nothing, although a second pair follows.
        if (close == gap) // an empty gap ends the pairing
            return;
        // The search resumes one character after the start of the closing text, so when both texts
        // are the same, a closing one is not taken as the next opening.
        if (forward)
            open = text.indexOf(ReferText1, close + HCharIndex::length(text, close),
                                Qt::CaseSensitive);
        else
            open = open > 0
                       ? text.lastIndexOf(ReferText1, open - HCharIndex::lengthBefore(text, open),
                                          Qt::CaseSensitive)
                       : -1;
    }
}

const QRegularExpression &HRemoveTextRule::pattern() const
{
    // Set from Target and IgnoreCase at each call, so changed settings need no separate reset. The
    // reference returned is to the member itself and follows later changes.
    setSearchPattern(m_pattern, Target, IgnoreCase > 0);
    return m_pattern;
}
