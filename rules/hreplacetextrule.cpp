/*
 * Replaces a search text, or the matches of a regular expression, inside the name of a file or
 * directory. renameOne() passes replaceIn() to editRecord() as the edit; plain text is replaced
 * right there, while RegExp mode goes on to replaceMatches(). Both return whether the search could
 * be carried out, not whether the name changed. The search, the description and the settings check
 * share the expression that pattern() compiles on demand.
 */
#include "rules/hreplacetextrule.h"

#include "engine/record/hrenameinfo.h"
#include "rules/hruletext.h"

HReplaceTextRule::HReplaceTextRule(QObject *parent) : HBaseRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HReplaceTextRule::fields() const
{
    static const HRuleFields list = {
        {"Action", &HReplaceTextRule::Action, 1},
        {"Before", &HReplaceTextRule::Before, QLatin1String("")},
        {"After", &HReplaceTextRule::After, QLatin1String("")},
        {"HandleSuffix", &HReplaceTextRule::HandleSuffix, 1},
        {"RegExp", &HReplaceTextRule::RegExp, 0},
        {"IgnoreCase", &HReplaceTextRule::IgnoreCase, 0},
    };
    return list;
}

QString HReplaceTextRule::invalidSetting() const
{
    // Before is compiled in RegExp mode only: "a(" is a good plain search text but a syntax error
    // as a pattern.
    return RegExp > 0 ? patternError(pattern()) : QString();
}

QString HReplaceTextRule::description()
{
    QString text;
    if (RegExp > 0) {
        switch (occurrence()) {
        case Occurrence::All:
            text = QStringLiteral("用文字[%1]替换全部匹配正则表达式[%2]的文字");
            break;
        case Occurrence::First:
            text = QStringLiteral("用文字[%1]替换第一个匹配正则表达式[%2]的文字");
            break;
        case Occurrence::Last:
            text = QStringLiteral("用文字[%1]替换最后一个匹配正则表达式[%2]的文字");
            break;
        default:
            // occurrence() casts Action unchecked, so a stored 7 gets here and is described by an
            // empty text.
            return QLatin1String("");
        }
    } else {
        switch (occurrence()) {
        case Occurrence::All:
            text = QStringLiteral("用文字[%1]替换全部的文字[%2]");
            break;
        case Occurrence::First:
            text = QStringLiteral("用文字[%1]替换第一个文字[%2]");
            break;
        case Occurrence::Last:
            text = QStringLiteral("用文字[%1]替换最后一个文字[%2]");
            break;
        default:
            return QLatin1String("");
        }
    }
    return fillPattern(text, {After, Before}) +
           searchNote(IgnoreCase > 0, RegExp > 0 && !pattern().isValid());
}

int HReplaceTextRule::renameOne(HRenameInfo *info, HRuleRun &)
{
    bool tried = true;
    // The edit runs before editRecord() returns, so capturing the local by reference is sound.
    // With HandleSuffix 0, replacing "t" by "d" turns "cat.txt" into "cad.txt".
    editRecord(info, HandleSuffix <= 0, [this, &tried](QString &text) { tried = replaceIn(text); });
    // Not a silent "no match": the row says why its name stays.
    if (!tried)
        info->setNote(matchLimitNote());
    return 0;
}

bool HReplaceTextRule::replaceIn(QString &text) const
{
    // An empty text would be found at every position and After inserted at each; it counts as
    // nothing to do instead.
    if (Before.isEmpty())
        return true;
    if (RegExp > 0)
        return replaceMatches(text);
    const Qt::CaseSensitivity cs = IgnoreCase > 0 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (occurrence()) {
    case Occurrence::All:
        text.replace(Before, After, cs);
        break;
    case Occurrence::First:
    case Occurrence::Last: {
        const int nth = occurrence() == Occurrence::First ? 1 : -1;
        // In "aXbXc" with Before "X", Last passes -1 and gets 3, so only the second X goes.
        const qsizetype at = findOccurrence(text, Before, nth, false, cs);
        if (at >= 0)
            text.replace(at, Before.size(), After);
        break;
    }
    default:
        break;
    }
    return true;
}

bool HReplaceTextRule::replaceMatches(QString &text) const
{
    const QRegularExpression &re = pattern();
    // True keeps the match limit note away: a syntax error is reported by invalidSetting() and
    // description() instead.
    if (!re.isValid())
        return true;
    // A match of a valid pattern is invalid only when the engine gave up.
    QList<QRegularExpressionMatch> matches;
    switch (occurrence()) {
    case Occurrence::First: {
        QRegularExpressionMatch first = re.match(text);
        if (!first.isValid())
            return false;
        if (first.hasMatch())
            matches << first;
        break;
    }
    case Occurrence::All:
    case Occurrence::Last: {
        const bool lastOnly = occurrence() == Occurrence::Last;
        // Last also runs from the start and keeps the final match, so "aa" in "aaa" is found at 0,
        // where the plain text search finds 1.
        QRegularExpressionMatchIterator it = re.globalMatch(text);
        qsizetype resumeAt = 0;
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (lastOnly)
                matches.clear();
            matches << match;
            resumeAt = match.capturedEnd();
        }
        // Leaving before text is touched means a name is never replaced halfway.
        if (gaveUp(it, re, text, resumeAt))
            return false;
        break;
    }
    default:
        return true;
    }
    if (matches.isEmpty())
        return true;
    QString out;
    out.reserve(text.size());
    // End of the part already copied. For "a1b22c", \d+ and After "#", it goes 0, 2, 5 and out
    // becomes "a#b#c".
    qsizetype done = 0;
    for (const QRegularExpressionMatch &match : std::as_const(matches)) {
        out += QStringView(text).mid(done, match.capturedStart() - done);
        out += expandGroups(After, match);
        done = match.capturedEnd();
    }
    out += QStringView(text).mid(done);
    text = out;
    return true;
}

const QRegularExpression &HReplaceTextRule::pattern() const
{
    // Comparing the settings on each call means that changing Before or IgnoreCase needs no reset
    // of m_pattern.
    setSearchPattern(m_pattern, Before, IgnoreCase > 0);
    return m_pattern;
}

QString splitBaseName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString splitSuffix(const QString &fileName)
{
    // "name." and "name" both give an empty suffix, so editRecord() looks for the dot itself.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}
