/*
 * Changes the case of the letters in a name. renameOne passes editRecord a callback to changeCase,
 * which converts the whole text at once for Lower and Upper and leaves both capitalising modes to
 * the character walk in capitalise. A casing outside the four gives an empty description and
 * leaves the text as it is.
 */
#include "rules/hchangecaserule.h"

#include "engine/record/hrenameinfo.h"
#include "rules/hcharindex.h"
#include "rules/hruletext.h"

HChangeCaseRule::HChangeCaseRule(QObject *parent) : HBaseRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HChangeCaseRule::fields() const
{
    static const HRuleFields list = {
        {"Action", &HChangeCaseRule::Action, 1},
        {"HandleSuffix", &HChangeCaseRule::HandleSuffix, 1},
    };
    return list;
}

QString HChangeCaseRule::description()
{
    switch (casing()) {
    case Casing::Lower:
        return QStringLiteral("全部字母改为小写");
    case Casing::Upper:
        return QStringLiteral("全部字母改为大写");
    case Casing::EveryWordCapitalised:
        return QStringLiteral("每个单词的首字母改为大写，其余字母改为小写");
    case Casing::NameCapitalised:
        return QStringLiteral("文件名的首字母改为大写，其余字母改为小写");
    default:
        return QLatin1String("");
    }
}

int HChangeCaseRule::renameOne(HRenameInfo *info, HRuleRun &)
{
    // The default HandleSuffix of 1 makes this argument false, as the Add Text rule always passes
    // it; 0 and negative numbers make it true.
    editRecord(info, HandleSuffix <= 0, [this](QString &text) { changeCase(text); });
    return 0;
}

void HChangeCaseRule::changeCase(QString &text) const
{
    switch (casing()) {
    case Casing::Lower:
        text = text.toLower();
        break;
    case Casing::Upper:
        text = text.toUpper();
        break;
    case Casing::EveryWordCapitalised:
    case Casing::NameCapitalised:
        text = capitalise(text, casing() == Casing::EveryWordCapitalised);
        break;
    default:
        break;
    }
}

QString HChangeCaseRule::capitalise(const QString &text, bool everyWord)
{
    QString out;
    // Only an estimate: out grows when an uppercase form is longer than its letter.
    out.reserve(text.size());
    // Stays true past leading digits and signs, so "01 track" becomes "01 Track" in both modes.
    bool upNext = true; // the next letter is the first of its word, or of the text
    for (qsizetype at = 0; at < text.size();) {
        // A character outside the basic plane takes two units; stepping by one would split the
        // pair and test half a letter.
        const qsizetype n = HCharIndex::length(text, at);
        const char32_t c = HCharIndex::codePoint(text, at);
        // Whole strings, so that a letter whose case takes two characters (ß) gets them.
        const QString one = text.mid(at, n);
        if (QChar::isLetter(c)) {
            // "new-york TRIP" becomes "New-York Trip" with everyWord, because "-" and the space
            // set upNext again, and "New-york trip" without it.
            out += upNext ? one.toUpper() : one.toLower();
            upNext = false;
        } else {
            out += one;
            // Digits belong to the word, and so do the accents written after a letter.
            if (everyWord && !QChar::isDigit(c) && !QChar::isMark(c))
                upNext = true;
        }
        at += n;
    }
    return out;
}
