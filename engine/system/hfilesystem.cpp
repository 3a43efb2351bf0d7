// What every platform's file interface shares; the system calls themselves are
// in hfilesystem_linux*.cpp and, elsewhere, hfilesystem_portable.cpp.
#include "engine/system/hfilesystem.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

// Holds the parts of the file interface that need no system call of their own: joining paths,
// wording sizes and errors, reading a small file through HReadFile, and turning names from bytes
// to text and back. Decoding tries Qt's conversion first and goes byte by byte only when that
// would lose something; encoding likewise takes the slow path only for names with surrogates. The
// checks and display forms of a name share one scan for lone surrogates, so they agree on what an
// escaped byte is.
QString HFileSystem::childPath(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

int HAppendFile::s_failingWrites = 0;

void HAppendFile::setFailingWrites(int error)
{
    // Static, so it applies to all HAppendFile objects in the process until set back to 0.
    s_failingWrites = error;
}

QString HListedEntry::path() const
{
    return HFileSystem::childPath(dir, name);
}

QString HFileSystem::sizeText(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr qint64 kGiB = 1024 * kMiB;
    // A unit is used only when it divides evenly, so no text is rounded: 1.5 GiB comes out as
    // "1536 MiB", 1.5 MiB as 1572864 bytes. The lower bound keeps 0, which divides evenly by
    // everything, from reading "0 GiB".
    if (bytes >= kGiB && bytes % kGiB == 0)
        return QStringLiteral("%1 GiB").arg(bytes / kGiB);
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QStringLiteral("%1 字节").arg(bytes);
}

QString HFileSystem::readSmallFile(const QByteArray &path, qint64 maxBytes, QByteArray *data)
{
    // Cleared first and filled only at the very end, so every failure leaves the caller with empty
    // data.
    data->clear();
    HReadFile file;
    const QString why = file.open(path, nullptr, true);
    if (!why.isEmpty())
        return why;
    const QString tooLarge = QStringLiteral("文件大于 %1").arg(sizeText(maxBytes));
    if (file.size() > maxBytes)
        return tooLarge;
    // One byte more than it said it holds, to notice a file that grew past the limit.
    QByteArray bytes(qMin(file.size(), maxBytes) + 1, Qt::Uninitialized);
    qint64 got = 0;
    // A read may return fewer bytes than asked for, so it repeats until the buffer is full or the
    // file ends.
    while (got < bytes.size()) {
        const qint64 part = file.read(bytes.data() + got, bytes.size() - got);
        if (part < 0)
            return errorText(errno);
        if (part == 0)
            break;
        got += part;
    }
    if (got > maxBytes)
        return tooLarge;
    // Drops the spare byte and, if the file shrank meanwhile, the uninitialized tail.
    bytes.truncate(got);
    *data = std::move(bytes);
    return QString();
}

QString HFileSystem::errorText(int error)
{
    switch (error) {
    // Empty text stands for success, as in readSmallFile.
    case 0:
        return QString();
    case EEXIST:
    // Systems differ in which of the two they report for a rename onto a directory that is not
    // empty.
    case ENOTEMPTY:
        return QStringLiteral("目标名称已被占用");
    case ENOENT:
        return QStringLiteral("条目已不存在");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("文件系统只读");
    case ENAMETOOLONG:
        return QStringLiteral("名称过长");
    case EBUSY:
        return QStringLiteral("条目正在使用");
    case EXDEV:
        return QStringLiteral("不能移到另一个文件系统");
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("超出磁盘配额");
#endif
    case EOPNOTSUPP:
        return QStringLiteral("文件系统不支持不覆盖已有条目的改名");
    default:
        // strerror answers in the locale's encoding, not necessarily UTF-8.
        return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

namespace {

constexpr char16_t kEscapeBase = 0xDC00; // U+DC80..U+DCFF: the bytes 0x80..0xFF

bool isEscape(char16_t u)
{
    // Starts at 0x80 because ASCII bytes are never escaped: U+DC41 is a stray surrogate, not the
    // letter A.
    return u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF;
}

// Calls visit(index, isEscape) for each lone low surrogate of name; stops
// when visit says so.
template <typename Visit> void forEachLoneSurrogate(QStringView name, Visit visit)
{
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = name.at(i);
        if (!c.isSurrogate())
            continue;
        // Pairs are matched from the left, so an escaped byte right after a character beyond
        // U+FFFF is still seen as lone: the pair is skipped whole first.
        if (c.isHighSurrogate() && i + 1 < n && name.at(i + 1).isLowSurrogate()) {
            ++i; // a whole character
            continue;
        }
        if (!visit(i, isEscape(c.unicode())))
            return;
    }
}

bool hasSurrogate(QStringView name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); });
}

// The length of the valid UTF-8 sequence at bytes[0], 0 when there is none
// (RFC 3629: no overlong form, no surrogate, nothing past U+10FFFF).
int validSequence(const uchar *bytes, qsizetype left, char32_t &point)
{
    const uchar c = bytes[0];
    int length = 0;
    // The bounds for the second byte only; later ones always span 0x80..0xBF.
    uchar low = 0x80, high = 0xBF;
    // 0xC0 and 0xC1 could only begin overlong forms, so they fall through to 0.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        point = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        point = c & 0x0F;
        // E0 80 80 would be overlong; below, ED A0 80 would spell the surrogate U+D800 and could
        // be confused with an escape.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        point = c & 0x07;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // Checked before any further byte is read, as a name may end in mid-sequence.
    if (left < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar b = bytes[k];
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
            return 0;
        // Each byte adds six bits: E4 BD A0 gives 0x4, 0x13D, then U+4F60.
        point = (point << 6) | (b & 0x3F);
    }
    return length;
}

QString decodeEscaping(const uchar *bytes, qsizetype size)
{
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size;) {
        const uchar c = bytes[i];
        if (c < 0x80) {
            text += QChar(c);
            ++i;
            continue;
        }
        char32_t point = 0;
        const int length = validSequence(bytes + i, size - i, point);
        if (length == 0) {
            // Only this one byte is consumed, so the next gets its own chance: C3 28 becomes
            // U+DCC3 and "(".
            text += QChar(char16_t(kEscapeBase + c));
            ++i;
            continue;
        }
        if (QChar::requiresSurrogates(point)) {
            text += QChar(QChar::highSurrogate(point));
            text += QChar(QChar::lowSurrogate(point));
        } else {
            text += QChar(char16_t(point));
        }
        i += length;
    }
    return text;
}

QByteArray encodeEscaping(QStringView name)
{
    QByteArray bytes;
    // A UTF-16 unit takes at most three bytes in UTF-8.
    bytes.reserve(name.size() * 3);
    qsizetype done = 0;
    // Runs between escaped bytes go through Qt's encoder; another lone
    // surrogate comes out as Qt writes it, which isEncodable refuses beforehand.
    forEachLoneSurrogate(name, [&](qsizetype at, bool escape) {
        // done stays put, so this unit goes out with the next run.
        if (!escape)
            return true;
        bytes += name.mid(done, at - done).toUtf8();
        // "a", U+DCFF, "b" becomes 61 FF 62.
        bytes += char(name.at(at).unicode() - kEscapeBase);
        done = at + 1;
        return true;
    });
    bytes += name.mid(done).toUtf8();
    return bytes;
}

} // namespace

QString HFileSystem::decodeName(const char *bytes, qsizetype size)
{
#ifdef Q_OS_UNIX
    const auto *u = reinterpret_cast<const uchar *>(bytes);
    if (std::none_of(u, u + size, [](uchar c) { return c >= 0x80; }))
        return QString::fromLatin1(bytes, size);
    // Qt replaces what is no valid UTF-8 by U+FFFD: only then, or where a
    // name holds U+FFFD itself, is a name read byte by byte.
    QString text = QString::fromUtf8(bytes, size);
    // Qt drops a leading byte order mark (EF BB BF), which would lose three bytes of the name;
    // decodeEscaping keeps it as U+FEFF.
    if (!text.contains(QChar::ReplacementCharacter) &&
        !(size >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF))
        return text;
    return decodeEscaping(u, size);
#else
    return QFile::decodeName(QByteArray(bytes, size));
#endif
}

QByteArray HFileSystem::encodeName(QStringView name)
{
#ifdef Q_OS_UNIX
    // Also a shortcut: correct pairs take the slower path too, but reach Qt's encoder unsplit
    // there.
    if (!hasSurrogate(name))
        return name.toUtf8();
    return encodeEscaping(name);
#else
    return QFile::encodeName(name.toString());
#endif
}

bool HFileSystem::isEncodable(QStringView name)
{
    bool encodable = true;
#ifdef Q_OS_UNIX
    forEachLoneSurrogate(name, [&encodable](qsizetype, bool escape) {
        // Returning the same value ends the scan at the first surrogate that is no escape.
        encodable = escape;
        return encodable;
    });
#else
    encodable = name.isValidUtf16();
#endif
    return encodable;
}

bool HFileSystem::hasRawBytes(QStringView name)
{
    bool found = false;
#ifdef Q_OS_UNIX
    if (!hasSurrogate(name))
        return false;
    forEachLoneSurrogate(name, [&found](qsizetype, bool escape) {
        found = escape;
        return !found;
    });
#else
    Q_UNUSED(name);
#endif
    return found;
}

QString HFileSystem::shownName(const QString &name)
{
    if (!hasRawBytes(name))
        return name;
    QString shown = name;
    // Scans name while changing shown, one unit for one, so the positions match in both.
    forEachLoneSurrogate(name, [&shown](qsizetype at, bool escape) {
        if (escape)
            shown[at] = QChar::ReplacementCharacter;
        return true;
    });
    return shown;
}

QString HFileSystem::escapedName(QStringView name)
{
    if (!hasRawBytes(name))
        return name.toString();
    QString escaped;
    escaped.reserve(name.size() + 16);
    qsizetype done = 0;
    forEachLoneSurrogate(name, [&](qsizetype at, bool escape) {
        if (!escape)
            return true;
        escaped += name.mid(done, at - done);
        escaped += QLatin1String("\\x");
        // Always two digits, as the value lies in 0x80..0xFF: U+DC9F becomes \x9F. A backslash
        // already in the name is not escaped, so the text is for reading, not for turning back
        // into a name.
        escaped += QString::number(name.at(at).unicode() - kEscapeBase, 16).toUpper();
        done = at + 1;
        return true;
    });
    escaped += name.mid(done);
    return escaped;
}
