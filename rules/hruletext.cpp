#include "rules/hruletext.h"

#include "engine/record/hrenameinfo.h"
#include "rules/hcharindex.h"
#include "rules/hreplacetextrule.h"

QString fillPattern(const QString &pattern, const QStringList &args)
{
    QString text = pattern;
    for (const QString &arg : args)
        text = text.arg(arg);
    return text;
}

qsizetype findOccurrence(const QString &text, const QString &what, int n, bool overlapping,
                         Qt::CaseSensitivity cs)
{
    if (n == 0 || what.isEmpty())
        return -1;
    // Only a search text with a lone surrogate at either end can match inside a pair.
    const bool checkEnds = what.front().isLowSurrogate() || what.back().isHighSurrogate();
    const auto splits = [&](qsizetype at) {
        return checkEnds &&
               (HCharIndex::splitsPair(text, at) || HCharIndex::splitsPair(text, at + what.size()));
    };
    qint64 left = qAbs(qint64(n)); // -INT_MIN does not fit in an int
    if (n > 0) {
        qsizetype at = text.indexOf(what, 0, cs);
        while (at >= 0 && (splits(at) || --left > 0)) {
            // An overlapping occurrence may begin at the next character, not inside this one.
            const qsizetype step =
                overlapping || splits(at) ? HCharIndex::length(text, at) : what.size();
            at = text.indexOf(what, at + step, cs);
        }
        return at;
    }
    // lastIndexOf reads a negative start as counted from the end, so stop before one.
    qsizetype from = text.size() - what.size();
    qsizetype at = from < 0 ? -1 : text.lastIndexOf(what, from, cs);
    while (at >= 0 && (splits(at) || --left > 0)) {
        const qsizetype step =
            overlapping || splits(at) ? HCharIndex::lengthBefore(text, at) : what.size();
        from = at - qMax(step, qsizetype(1));
        at = from < 0 ? -1 : text.lastIndexOf(what, from, cs);
    }
    return at;
}

void setSearchPattern(QRegularExpression &re, const QString &pattern, bool ignoreCase)
{
    // Unicode classes, so that \w and \b know Chinese as well as Latin letters.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (re.pattern() != pattern || re.patternOptions() != options) {
        re = QRegularExpression(pattern, options);
        re.optimize();
    }
}

QString matchLimitNote()
{
    return QStringLiteral("正则表达式的匹配超出了限制（回溯太多），未能判断是否匹配");
}

bool gaveUp(const QRegularExpressionMatchIterator &it, const QRegularExpression &re,
            const QString &text, qsizetype resumeAt)
{
    // Rare: only then is the text tried once more where the iteration stopped.
    return !it.isValid() && !re.match(text, resumeAt).isValid();
}

QString patternError(const QRegularExpression &re)
{
    if (re.isValid())
        return QString();
    // PCRE2 words its errors in English only.
    static const struct
    {
        const char *english;
        const char *chinese;
    } reasons[] = {
        {"missing closing parenthesis", "缺少右括号"},
        {"unmatched closing parenthesis", "多余的右括号"},
        {"missing terminating ] for character class", "字符类缺少右方括号"},
        {"quantifier does not follow a repeatable item", "量词前面没有可以重复的内容"},
        {"\\ at end of pattern", "表达式以反斜杠结尾"},
        {"range out of order in character class", "字符类中的范围顺序颠倒"},
        {"reference to non-existent subpattern", "引用了不存在的分组"},
        {"numbers out of order in {} quantifier", "{}量词中的数字顺序颠倒"},
        {"number too big in {} quantifier", "{}量词中的数字太大"},
        {"lookbehind assertion is not fixed length", "后行断言的长度不固定"},
        {"two named subpatterns have the same name (PCRE2_DUPNAMES not set)", "两个命名分组同名"},
        {"unknown POSIX class name", "未知的POSIX字符类"},
        {"unknown property after \\P or \\p", "未知的Unicode属性"},
        {"missing ) after (?# comment", "注释缺少右括号"},
        {"unrecognized character after (? or (?-", "(?后面的字符无法识别"},
    };
    QString reason = QStringLiteral("语法错误");
    const QString english = re.errorString();
    for (const auto &r : reasons) {
        if (english == QLatin1String(r.english)) {
            reason = QString::fromUtf8(r.chinese);
            break;
        }
    }
    // The offset counts units; the user counts characters.
    const qsizetype offset = qBound(qsizetype(0), re.patternErrorOffset(), re.pattern().size());
    const qsizetype chars = HCharIndex(re.pattern()).character(offset);
    if (chars == 0)
        return QStringLiteral("正则表达式无效（开头）：%1").arg(reason);
    return QStringLiteral("正则表达式无效（第%1个字符后）：%2").arg(chars).arg(reason);
}

QString searchNote(bool ignoreCase, bool invalidPattern)
{
    QStringList notes;
    if (ignoreCase)
        notes << QStringLiteral("忽略大小写");
    if (invalidPattern)
        notes << QStringLiteral("正则表达式无效");
    return notes.isEmpty() ? QString()
                           : QStringLiteral("（%1）").arg(notes.join(QStringLiteral("，")));
}

QString expandGroups(const QString &after, const QRegularExpressionMatch &match)
{
    if (!after.contains(QLatin1Char('\\')))
        return after;
    QString out;
    out.reserve(after.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        const QChar c = after.at(i);
        const QChar next = i + 1 < after.size() ? after.at(i + 1) : QChar();
        if (c == QLatin1Char('\\') && next >= QLatin1Char('1') && next <= QLatin1Char('9')) {
            out += match.captured(next.unicode() - '0');
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

bool unfitInName(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

bool startsWithDotOrDash(QStringView text)
{
    return text.startsWith(QLatin1Char('.')) || text.startsWith(QLatin1Char('-'));
}

} // namespace

QString cleanPiece(const QString &piece, bool startsName, const QString &nameOnDisk)
{
    QString out = piece;
    // Every character removed is one UTF-16 unit: no surrogate pair is split.
    out.removeIf([](QChar c) { return unfitInName(c.unicode()); });
    if (startsName && !startsWithDotOrDash(nameOnDisk)) {
        // Spaces before a dot or dash go with it: the piece may be trimmed later.
        qsizetype n = 0;
        bool dotOrDash = false;
        for (; n < out.size(); ++n) {
            const QChar c = out.at(n);
            if (c == QLatin1Char('.') || c == QLatin1Char('-'))
                dotOrDash = true;
            else if (!c.isSpace())
                break;
        }
        if (dotOrDash)
            out.remove(0, n);
    }
    return out;
}

QString nameOnDisk(const HRenameInfo &info)
{
    if (!info.oldName().isEmpty())
        return info.oldName();
    const QString path = info.oldPath();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void editRecord(HRenameInfo *info, bool setSuffixAside, const std::function<void(QString &)> &edit)
{
    info->setNewPath(info->oldPath());
    info->setNewName(info->oldName());

    const QString name = info->oldName();
    if (name.isEmpty()) {
        // A directory changes its own name only, never the path above it, and
        // has no suffix to set aside.
        const QString path = info->oldPath();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        QString own = path.mid(slash + 1);
        edit(own);
        info->setNewPath(path.left(slash + 1) + own);
        return;
    }

    // A leading dot starts no suffix; a trailing one is kept with an empty suffix.
    const bool split = setSuffixAside && name.lastIndexOf(QLatin1Char('.')) > 0;
    QString text = split ? splitBaseName(name) : name;
    edit(text);
    if (split)
        text += QLatin1Char('.') + splitSuffix(name);
    info->setNewName(text);
}
