/*
 * Tests a new name against the limits set in HNameRules, and maps names that differ only in case
 * to one key. refusal() goes through characters, ending and length in that order and returns the
 * first reason it meets. key() folds towards upper case, by bytes or by decoded text.
 */
#include "engine/system/hnamerules.h"

#include "engine/system/hfilesystem.h"

namespace {

const char16_t kWindowsForbidden[] = u"\"*:<>?\\|";

} // namespace

QString HNameRules::refusal(const QString &name) const
{
    if (asciiOnly) {
        for (const QChar c : name) {
            if (c.unicode() > 0x7e)
                return QStringLiteral("该文件系统只允许 ASCII 字符的名称");
        }
    }
    if (windowsNames) {
        for (const QChar c : name) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return QStringLiteral("新名称含有控制字符，该文件系统不允许");
            if (QStringView(kWindowsForbidden).contains(c))
                return QStringLiteral("新名称含有该文件系统不允许的字符“%1”").arg(c);
        }
        if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
            return QStringLiteral("新名称以点或空格结尾，该文件系统不允许");
    }
    if (maxUnits > 0 && name.size() > maxUnits)
        return QStringLiteral("新名称超过该文件系统允许的长度（%1 个 UTF-16 单元）").arg(maxUnits);
    return QString();
}

QByteArray HNameRules::key(const QByteArray &name) const
{
    if (!ignoresCase)
        return name;
    // Only the bytes a to z change, so the bytes of "é" in "é.jpg" stay and the key is "é.JPG".
    if (!foldsUnicode) {
        QByteArray folded = name;
        for (char &c : folded) {
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
        }
        return folded;
    }
    // One unit at a time, as the file systems' upper-case tables map them.
    QString text = HFileSystem::decodeName(name);
    for (QChar &c : text) {
        // Half of a surrogate pair has no upper case of its own.
        if (!c.isSurrogate())
            c = c.toUpper();
    }
    return HFileSystem::encodeName(text);
}
