#include "engine/hrenameinfo.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

int trimChars(QString &str, const QString &chars)
{
    qsizetype begin = 0;
    qsizetype end = str.size();
    while (begin < end && chars.contains(str.at(begin)))
        ++begin;
    while (end > begin && chars.contains(str.at(end - 1)))
        --end;
    const int removed = int(str.size() - (end - begin));
    if (removed > 0)
        str = str.mid(begin, end - begin);
    return removed;
}

namespace {

// Bounds of s trimmed as trimChars would, first of backslashes, then of '/'.
// Joining works on bounds rather than copies: every rename joins two paths.
void trimSeparators(QStringView s, qsizetype &begin, qsizetype &end)
{
    begin = 0;
    end = s.size();
    for (const QLatin1Char c : {QLatin1Char('\\'), QLatin1Char('/')}) {
        while (begin < end && s.at(begin) == c)
            ++begin;
        while (end > begin && s.at(end - 1) == c)
            --end;
    }
}

QString joinParts(std::initializer_list<const QString *> parts)
{
    // An absolute Unix top directory keeps its root; drive letters need no help.
    const bool root = (*parts.begin())->startsWith(QLatin1Char('/'));
    qsizetype size = 1;
    for (const QString *p : parts)
        size += p->size() + 1;
    QString joined;
    joined.reserve(size);
    if (root)
        joined += QLatin1Char('/');
    qsizetype begin = 0;
    qsizetype end = 0;
    for (const QString *p : parts) {
        trimSeparators(*p, begin, end);
        if (begin == end)
            continue;
        joined += QStringView(*p).mid(begin, end - begin);
        joined += QLatin1Char('/');
    }
    const qsizetype offset = root ? 1 : 0;
    trimSeparators(QStringView(joined).mid(offset), begin, end);
    joined.truncate(offset + end);
    joined.remove(offset, begin);
    return joined;
}

bool isValidLastComponent(QStringView name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Splits a joined path at its last separator; the parent of "/x" is "".
void splitLast(QStringView path, QStringView &parent, QStringView &last)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    parent = slash < 0 ? QStringView() : path.left(slash);
    last = path.mid(slash + 1);
}

// Renames without ever replacing an existing entry, atomically where the
// system allows it; QFile::rename checks first and renames later, and its
// copy fallback would truncate a file that appeared in between.
#ifdef Q_OS_LINUX
bool renameNoReplace(const QByteArray &src, const QByteArray &dst, bool isDir, bool caseOnly)
{
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        // A case-only change on a case-insensitive file system names the same entry;
        // two hard links of one file do too, and there rename() would do nothing.
        struct stat a, b;
        if (caseOnly && ::lstat(src.constData(), &a) == 0 && ::lstat(dst.constData(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino && (S_ISDIR(a.st_mode) || a.st_nlink == 1))
            return ::rename(src.constData(), dst.constData()) == 0;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace: a hard link fails on an existing target.
    if (!isDir) {
        if (::link(src.constData(), dst.constData()) == 0) {
            if (::unlink(src.constData()) == 0)
                return true;
            ::unlink(dst.constData());
            return false;
        }
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
            return false;
    }
    struct stat st;
    if (::lstat(dst.constData(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(src.constData(), dst.constData()) == 0;
}
#else
bool renameNoReplace(const QString &from, const QString &to, bool isDir)
{
    if (QFileInfo::exists(to) && from.compare(to, Qt::CaseInsensitive) != 0)
        return false;
    if (isDir)
        return QDir(from).rename(from, to);
    return QFile::rename(from, to);
}
#endif

#ifdef Q_OS_LINUX
// What tells one entry from another that took its name.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    quint32 type = 0;
};

} // namespace

quint64 deviceOf(const QByteArray &path)
{
    struct statx sx;
    if (::statx(AT_FDCWD, path.constData(), 0, STATX_INO, &sx) != 0)
        return 0;
    return (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
}

namespace {

bool stampOf(const QByteArray &path, Stamp &stamp)
{
    struct statx sx;
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &sx) != 0)
        return false;
    stamp.device = (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    stamp.inode = sx.stx_ino;
    stamp.type = sx.stx_mode & S_IFMT;
    return true;
}
#endif

} // namespace

QString joinPath(const QString &part1, const QString &part2)
{
    return joinParts({&part1, &part2});
}

QString joinPath(const QString &part1, const QString &part2, const QString &part3)
{
    return joinParts({&part1, &part2, &part3});
}

void HRenameInfo::entryKind(bool &isFile, bool &isDir) const
{
    if (m_pin.kind != 0) {
        isFile = m_pin.kind == 1;
        isDir = m_pin.kind == 2;
    } else {
        isFile = fileInfo.isFile();
        isDir = !isFile && fileInfo.isDir();
    }
}

bool HRenameInfo::fillOldFromFileInfo()
{
    bool isFile = false, isDir = false;
    entryKind(isFile, isDir);
    QString full;
    if (isFile) {
        full = fileInfo.path();
        m_oldName = fileInfo.fileName();
    } else if (isDir) {
        full = fileInfo.filePath();
        m_oldName = QLatin1String("");
    } else {
        return false;
    }
    m_oldPath = full.right(full.size() - m_topPath.size());
    return true;
}

void HRenameInfo::initFromPrevious(const HRenameInfo &previous)
{
    fileInfo = previous.fileInfo;
    m_depth = previous.m_depth;
    m_topPath = previous.m_topPath;
    m_oldPath = previous.m_newPath;
    m_oldName = previous.m_newName;
    m_newPath = QString();
    m_newName = QString();
    m_pin = previous.m_pin;
}

void HRenameInfo::copyResult(const HRenameInfo &result)
{
    fileInfo = result.fileInfo;
    m_depth = result.m_depth;
    m_topPath = result.m_topPath;
    m_pin = result.m_pin;
    fillOldFromFileInfo();
    m_newPath = result.m_newPath;
    m_newName = result.m_newName;
}

void HRenameInfo::pinListed(quint64 device, quint64 inode, quint32 type, int kind,
                            const QByteArray &nativePath)
{
    m_pin = {true, device, inode, type, nativePath, kind};
}

int HRenameInfo::doRename()
{
    bool isFile = false, isDir = false;
    entryKind(isFile, isDir);
    if (!isFile && !isDir)
        return -1;

    QString oldFull, newFull;
    if (isFile) {
        oldFull = joinPath(m_topPath, m_oldPath, m_oldName);
        newFull = joinPath(m_topPath, m_newPath, m_newName);
    } else {
        oldFull = joinPath(m_topPath, m_oldPath);
        newFull = joinPath(m_topPath, m_newPath);
    }
    if (oldFull == newFull)
        return 0;

    // An entry is only ever renamed within the directory that holds it.
    if (isFile && !isValidLastComponent(m_newName))
        return -1;
    QStringView oldParent, oldLast, newParent, newLast;
    splitLast(oldFull, oldParent, oldLast);
    splitLast(newFull, newParent, newLast);
    if (oldParent != newParent || !isValidLastComponent(newLast) || oldLast.isEmpty())
        return -1;

#ifdef Q_OS_LINUX
    const bool caseOnly = oldFull.compare(newFull, Qt::CaseInsensitive) == 0;
    if (!m_pin.pinned)
        return renameNoReplace(QFile::encodeName(oldFull), QFile::encodeName(newFull), isDir,
                               caseOnly)
                   ? 1
                   : -1;
    // Whatever holds the old name now must still be the entry that was found:
    // after a directory was renamed and another took its name, or a second
    // execution, the old path may lead to a different entry.
    const QByteArray &native = m_pin.nativePath;
    const QByteArray src = native.isEmpty() ? QFile::encodeName(oldFull) : native;
    Stamp now;
    if (!stampOf(src, now) || now.device != m_pin.device || now.inode != m_pin.inode ||
        now.type != m_pin.type)
        return -1;
    const QByteArray dst = native.isEmpty() ? QFile::encodeName(newFull)
                                            : src.left(src.lastIndexOf('/') + 1) +
                                                  QFile::encodeName(newLast.toString());
    return renameNoReplace(src, dst, isDir, caseOnly) ? 1 : -1;
#else
    return renameNoReplace(oldFull, newFull, isDir) ? 1 : -1;
#endif
}
