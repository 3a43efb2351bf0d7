/*
 * Converts a name in one of seven ways, chosen by the stored settings. renameOne() hands the text
 * to convert(), which picks OpenCC, the pinyin table, a width map or Unicode normalisation.
 * settingsKnown() guards this path and the description, so settings out of range change nothing
 * and describe nothing. missingData() tells whether the OpenCC configuration or pinyin table can
 * be had; if not, names stay as they are and get a note. Pinyin spellings are kept in the rule
 * between names and rebuilt when the settings they depend on change.
 */
#include "rules/hconverttextrule.h"

#include <QHash>

#include <algorithm>

#include "engine/record/hrenameinfo.h"
#include "rules/hcharindex.h"
#include "rules/hopencc.h"
#include "rules/hpinyintable.h"
#include "rules/hruletext.h"

namespace {

using Conversion = HConvertTextRule::Conversion;
using Writing = HConvertTextRule::Writing;
using ToneStyle = HConvertTextRule::ToneStyle;
using SyllableCase = HConvertTextRule::SyllableCase;

const char kMissing[] = "转换数据缺失";

// Full-width forms and their plain counterparts: every character whose
// compatibility decomposition is <wide> (the ideographic space, U+FF01..FF60,
// U+FFE0..FFE6), so （ becomes ( but 。、【】 stay: their only narrower forms
// are the half-width katakana-era ones (｡ ､), which no name wants.
struct WidthMaps
{
    QHash<char16_t, char16_t> toHalf;
    QHash<char16_t, char16_t> toFull;
};

const WidthMaps &widthMaps()
{
    // Built once, at the first call, and shared by all rules from then on.
    static const WidthMaps maps = [] {
        WidthMaps m;
        for (char32_t c = 0x3000; c <= 0xFFEF; ++c) {
            if (QChar::decompositionTag(c) != QChar::Wide)
                continue;
            const QString plain = QChar::decomposition(c);
            // Both maps pair one unit with one unit, which lets mapWidth() replace in place
            // without moving the rest of the text.
            if (plain.size() != 1)
                continue;
            // A name cannot hold '/': ／ stays rather than make the name invalid.
            if (plain.at(0) != QLatin1Char('/'))
                m.toHalf.insert(char16_t(c), plain.at(0).unicode());
            // The pair for '/' is entered here all the same: in this direction the result is the
            // wide ／, which a name can hold.
            m.toFull.insert(plain.at(0).unicode(), char16_t(c));
        }
        return m;
    }();
    return maps;
}

void mapWidth(QString &text, const QHash<char16_t, char16_t> &map)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto it = map.constFind(text.at(i).unicode());
        if (it != map.cend())
            text[i] = QChar(*it);
    }
}

// The accents of Latin, Greek and Cyrillic letters: the blocks of combining
// diacritical marks. Marks of other scripts (the kana voicing marks, Indic
// vowel signs) are part of their letters and stay.
bool isAccent(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

// CJK compatibility ideographs: Unicode maps them to unified ideographs in
// every normal form, which would change a Chinese (or Korean) character.
bool isCompatibilityIdeograph(char32_t c)
{
    return (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

// Normalises `text` in `form`, each stretch between compatibility ideographs
// on its own; they are starters, so no stretch loses a partner to them.
QString normalizedKeepingIdeographs(const QString &text, QString::NormalizationForm form,
                                    bool dropAccents)
{
    // `form` counts only when accents are kept; dropping them always goes through D and ends in C.
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        QString part = text.mid(start, end - start);
        if (dropAccents) {
            // Decomposing splits an accent from its letter, so that it can be left out: é becomes
            // e and U+0301, and only e is kept. Composing again afterwards rejoins what stays,
            // such as か and its voicing mark to が.
            part = part.normalized(QString::NormalizationForm_D);
            QString kept;
            kept.reserve(part.size());
            for (qsizetype at = 0; at < part.size();) {
                const qsizetype n = std::max<qsizetype>(1, HCharIndex::length(part, at));
                if (!isAccent(HCharIndex::codePoint(part, at)))
                    kept += QStringView(part).mid(at, n);
                at += n;
            }
            part = kept.normalized(QString::NormalizationForm_C);
        } else {
            part = part.normalized(form);
        }
        out += part;
    };
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype n = std::max<qsizetype>(1, HCharIndex::length(text, at));
        if (isCompatibilityIdeograph(HCharIndex::codePoint(text, at))) {
            // Writes the stretch before the ideograph, then the ideograph untouched; the next
            // stretch starts behind it.
            flush(at);
            out += QStringView(text).mid(at, n);
            start = at + n;
        }
        at += n;
    }
    // The stretch after the last ideograph, or the whole text if it holds none, is still unwritten
    // here.
    flush(text.size());
    return out;
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

const char *writingName(Writing writing)
{
    switch (writing) {
    case Writing::Standard:
        return "标准";
    case Writing::TaiwanCharacters:
        return "台湾用字";
    case Writing::TaiwanWords:
        return "台湾用字和用词";
    case Writing::HongKong:
        return "香港用字";
    }
    return "";
}

// A syllable as the table keeps it ("lv4") with its tone as a mark ("lǜ"): on
// a or e, else on the o of ou, else on the last vowel; m and n alone take it too.
QString withToneMark(const QString &numbered)
{
    // Combining macron, acute, caron and grave, in the order of tones 1 to 4.
    static const char16_t marks[] = {0x0304, 0x0301, 0x030C, 0x0300};
    // The last unit must be the tone digit, so `numbered` may not be empty.
    QString letters = numbered.left(numbered.size() - 1);
    const int tone = numbered.back().digitValue();
    qsizetype on = letters.indexOf(QLatin1Char('a'));
    if (on < 0)
        on = letters.indexOf(QLatin1Char('e'));
    if (on < 0)
        on = letters.indexOf(QLatin1String("ou"));
    if (on < 0) {
        // Searches from the end, so "gui4" takes its mark on the i (guì) and "liu2" on the u
        // (liú).
        for (qsizetype i = letters.size() - 1; i >= 0 && on < 0; --i) {
            if (QStringView(u"iouv").contains(letters.at(i)))
                on = i;
        }
    }
    if (on < 0)
        on = 0; // m, n, ng
    // ü first, so that its mark stacks above the diaeresis.
    const qsizetype v = letters.indexOf(QLatin1Char('v'));
    if (v >= 0)
        letters.replace(v, 1, QStringLiteral("u\u0308"));
    // Writing v as two units moves what follows by one, so a mark on the v or behind it goes one
    // unit further. For "lv4", v and on are both 1 and the mark is inserted at 3, after the
    // diaeresis. A digit outside 1 to 4 adds no mark.
    if (tone >= 1 && tone <= 4)
        letters.insert(on + (v >= 0 && v <= on ? 1 : 0) + 1, QChar(marks[tone - 1]));
    // Composes letter and marks into single characters where Unicode has them: u, diaeresis and
    // grave become ǜ.
    return letters.normalized(QString::NormalizationForm_C);
}

} // namespace

HConvertTextRule::HConvertTextRule(QObject *parent) : HBaseRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HConvertTextRule::fields() const
{
    // The entries hold member pointers, not values, so one list serves all rules of this type. The
    // suffix takes part by default.
    static const HRuleFields list = {
        {"Action", &HConvertTextRule::Action, 1},
        {"Variant", &HConvertTextRule::Variant, 0},
        {"Tone", &HConvertTextRule::Tone, 0},
        {"Separator", &HConvertTextRule::Separator, QString()},
        {"LetterCase", &HConvertTextRule::LetterCase, 0},
        {"Initials", &HConvertTextRule::Initials, 0},
        {"HandleSuffix", &HConvertTextRule::HandleSuffix, 1},
    };
    return list;
}

QString HConvertTextRule::openccConfig() const
{
    // Both rows are indexed by Variant and must keep the order of Writing. Action 1 with Variant 2
    // gives "s2twp", Action 2 with Variant 2 gives "tw2sp".
    static const char *const toTraditional[] = {"s2t", "s2tw", "s2twp", "s2hk"};
    static const char *const toSimplified[] = {"t2s", "tw2s", "tw2sp", "hk2s"};
    // Checked before the arrays are indexed, because a stored Variant can be any number.
    if (Variant < 0 || Variant > 3)
        return QString();
    switch (conversion()) {
    case Conversion::ToTraditional:
        return QLatin1String(toTraditional[Variant]);
    case Conversion::ToSimplified:
        return QLatin1String(toSimplified[Variant]);
    default:
        return QString();
    }
}

bool HConvertTextRule::settingsKnown() const
{
    // Only settings the chosen conversion depends on are checked: a Variant of 9 stops the Chinese
    // conversions but not pinyin, and a Tone of 5 stops only pinyin.
    switch (conversion()) {
    case Conversion::ToTraditional:
    case Conversion::ToSimplified:
        return !openccConfig().isEmpty();
    case Conversion::ToPinyin:
        return Tone >= 0 && Tone <= 2 && LetterCase >= 0 && LetterCase <= 2;
    case Conversion::ToHalfWidth:
    case Conversion::ToFullWidth:
    case Conversion::RemoveAccents:
    case Conversion::Compose:
        return true;
    }
    return false;
}

HOpenCC *HConvertTextRule::opencc()
{
    // Callers check settingsKnown() first, so the configuration name is not empty here. Null means
    // that the converter did not open.
    HOpenCC *converter = HOpenCC::shared(openccConfig());
    return converter->isOpen() ? converter : nullptr;
}

QString HConvertTextRule::missingData()
{
    // Settings that convert nothing need no data, so nothing is reported as missing for them.
    if (!settingsKnown())
        return QString();
    switch (conversion()) {
    case Conversion::ToTraditional:
    case Conversion::ToSimplified:
        if (!opencc())
            return QStringLiteral("OpenCC 的转换配置 %1.json").arg(openccConfig());
        return QString();
    case Conversion::ToPinyin:
        if (!HPinyinTable::shared())
            return QStringLiteral("拼音读音表 %1").arg(QLatin1String(HPinyinTable::fileName()));
        return QString();
    default:
        return QString();
    }
}

QString HConvertTextRule::description()
{
    QString text;
    switch (conversion()) {
    case Conversion::ToTraditional:
        text = QStringLiteral("简体字转换为繁体字（%1）")
                   .arg(QString::fromUtf8(writingName(writing())));
        break;
    case Conversion::ToSimplified:
        text = QStringLiteral("繁体字（%1）转换为简体字")
                   .arg(QString::fromUtf8(writingName(writing())));
        break;
    case Conversion::ToPinyin: {
        QStringList parts;
        // Initials outranks Tone, as it does in spellSyllables(): a first letter carries no tone.
        if (Initials > 0)
            parts << QStringLiteral("只取每个音节的首字母");
        else if (toneStyle() == ToneStyle::Marks)
            parts << QStringLiteral("带声调符号");
        else if (toneStyle() == ToneStyle::Numbers)
            parts << QStringLiteral("带声调数字");
        else
            parts << QStringLiteral("不带声调");
        if (syllableCase() == SyllableCase::Capitalised)
            parts << QStringLiteral("每个音节首字母大写");
        else if (syllableCase() == SyllableCase::Upper)
            parts << QStringLiteral("大写");
        else
            parts << QStringLiteral("小写");
        if (!Separator.isEmpty())
            parts << QStringLiteral("音节之间加[") + Separator + QLatin1Char(']');
        // With tone marks, lower case and "-" as separator this gives 汉字转换为拼音（带声调符号，小写，音节之间加[-]）.
        text = QStringLiteral("汉字转换为拼音（") + parts.join(QStringLiteral("，")) +
               QStringLiteral("）");
        break;
    }
    case Conversion::ToHalfWidth:
        text = QStringLiteral("全角字符转换为半角字符");
        break;
    case Conversion::ToFullWidth:
        text = QStringLiteral("半角字符转换为全角字符");
        break;
    case Conversion::RemoveAccents:
        text = QStringLiteral("去掉字母上的重音符号");
        break;
    case Conversion::Compose:
        text = QStringLiteral("统一为Unicode组合形式（NFC）");
        break;
    }
    // The switch may have built a text from a Variant, Tone or LetterCase out of range; it is
    // dropped here, since such a rule changes nothing.
    if (!settingsKnown())
        return QLatin1String("");
    if (!missingData().isEmpty())
        text += QStringLiteral("（") + QString::fromUtf8(kMissing) + QStringLiteral("）");
    return text;
}

int HConvertTextRule::renameOne(HRenameInfo *info, HRuleRun &)
{
    // Found out before the edit, because both the edit and the note below depend on it.
    const bool lacking = settingsKnown() && !missingData().isEmpty();
    editRecord(info, HandleSuffix <= 0, [this, lacking, info](QString &text) {
        if (lacking)
            return;
        const QString before = text;
        convert(text);
        // A name the conversion leaves alone stays as it is.
        if (text != before)
            text = cleanPiece(text, true, nameOnDisk(*info));
    });
    // The note tells the user why this name did not change.
    if (lacking)
        info->setNote(QString::fromUtf8(kMissing));
    return 0;
}

void HConvertTextRule::convert(QString &text)
{
    // The cases below rely on this check: opencc() needs a configuration name, and
    // spellSyllables() would take an unknown Tone for no tone.
    if (!settingsKnown())
        return;
    switch (conversion()) {
    case Conversion::ToTraditional:
    case Conversion::ToSimplified:
        // Without an open converter the text stays as it is.
        if (HOpenCC *converter = opencc())
            text = converter->convert(text);
        break;
    case Conversion::ToPinyin:
        text = toPinyin(text);
        break;
    case Conversion::ToHalfWidth:
        mapWidth(text, widthMaps().toHalf);
        break;
    case Conversion::ToFullWidth:
        mapWidth(text, widthMaps().toFull);
        break;
    case Conversion::RemoveAccents:
        // ASCII holds no accents and is the same in all normal forms, so it can skip the work.
        if (!isAscii(text))
            text = normalizedKeepingIdeographs(text, QString::NormalizationForm_C, true);
        break;
    case Conversion::Compose:
        if (!isAscii(text))
            text = normalizedKeepingIdeographs(text, QString::NormalizationForm_C, false);
        break;
    }
}

void HConvertTextRule::spellSyllables(const HPinyinTable &table)
{
    const QString settings = QStringLiteral("%1 %2 %3").arg(Tone).arg(LetterCase).arg(Initials > 0);
    // The spellings are reused while Tone, LetterCase and Initials stay the same, for example "1 0
    // 0" for marks in lower case. A new setting that alters a spelling must join this key, or old
    // spellings would be used. Separator is not in it because toPinyin() adds that itself.
    if (m_spelledFor == settings && m_spelled.size() == table.syllableCount())
        return;
    m_spelledFor = settings;
    m_spelled.clear();
    m_spelled.reserve(table.syllableCount());
    // Appended in the order of the ids, so that an id from a match is also the index into
    // m_spelled.
    for (int id = 0; id < table.syllableCount(); ++id) {
        const QString &numbered = table.syllable(quint16(id));
        QString s;
        if (Initials > 0) {
            s = numbered.left(1); // tones belong to whole syllables
        } else if (toneStyle() == ToneStyle::Marks) {
            s = withToneMark(numbered);
        } else if (toneStyle() == ToneStyle::Numbers) {
            s = numbered;
        } else {
            // Only the digit goes: "yin2" becomes "yin", and "lv4" becomes "lv", with ü still
            // written as v.
            s = numbered.left(numbered.size() - 1);
        }
        // Case comes after the tone mark. The mark is already composed with its letter, so "èr"
        // gives "Èr" and the first unit is the whole letter È.
        if (syllableCase() == SyllableCase::Upper)
            s = s.toUpper();
        else if (syllableCase() == SyllableCase::Capitalised)
            s = s.left(1).toUpper() + s.mid(1);
        m_spelled.append(s);
    }
}

QString HConvertTextRule::toPinyin(const QString &text)
{
    const HPinyinTable *table = HPinyinTable::shared();
    if (!table || isAscii(text))
        return text;
    // Must run before the loop, which reads m_spelled by syllable id.
    spellSyllables(*table);
    QString out;
    // A syllable is mostly longer than the character it replaces; the factor is only a reserve,
    // and longer output still fits.
    out.reserve(text.size() * 4);
    bool afterSyllable = false; // the text just written ends with a syllable
    for (qsizetype at = 0; at < text.size();) {
        const HPinyinTable::Match found = table->match(text, at);
        // No reading starts here, so one whole character is copied, both halves of a pair
        // together. Clearing the flag keeps the separator between adjoining syllables only: with
        // "-", 银行A行 gives "yin-hangA" and then the last syllable without a "-" before it.
        if (found.units == 0) {
            const qsizetype n = std::max<qsizetype>(1, HCharIndex::length(text, at));
            out += QStringView(text).mid(at, n);
            at += n;
            afterSyllable = false;
            continue;
        }
        // One match can yield several syllables, and the flag carries over from the match before,
        // so the separator also goes between two matches.
        for (int i = 0; i < found.count; ++i) {
            if (afterSyllable)
                out += Separator;
            out += m_spelled.at(found.syllables[i]);
            afterSyllable = true;
        }
        // Skips all the units the match covered; they are more than zero here, so the loop moves
        // on.
        at += found.units;
    }
    return out;
}
