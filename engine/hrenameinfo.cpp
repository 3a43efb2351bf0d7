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
bool renameNoReplace(const QString &from, const QString &to, bool isDir)
{
#ifdef Q_OS_LINUX
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        // A case-only change on a case-insensitive file system names the same entry.
        struct stat a, b;
        if (::lstat(src.constData(), &a) == 0 && ::lstat(dst.constData(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
            from.compare(to, Qt::CaseInsensitive) == 0)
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
#else
    if (QFileInfo::exists(to) && from.compare(to, Qt::CaseInsensitive) != 0)
        return false;
    if (isDir)
        return QDir(from).rename(from, to);
    return QFile::rename(from, to);
#endif
}

} // namespace

QString joinPath(const QString &part1, const QString &part2)
{
    return joinParts({&part1, &part2});
}

QString joinPath(const QString &part1, const QString &part2, const QString &part3)
{
    return joinParts({&part1, &part2, &part3});
}

bool HRenameInfo::fillOldFromFileInfo()
{
    QString full;
    if (fileInfo.isFile()) {
        full = fileInfo.path();
        m_oldName = fileInfo.fileName();
    } else if (fileInfo.isDir()) {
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
}

void HRenameInfo::copyResult(const HRenameInfo &result)
{
    fileInfo = result.fileInfo;
    m_depth = result.m_depth;
    m_topPath = result.m_topPath;
    fillOldFromFileInfo();
    m_newPath = result.m_newPath;
    m_newName = result.m_newName;
}

int HRenameInfo::doRename()
{
    const bool isFile = fileInfo.isFile();
    if (!isFile && !fileInfo.isDir())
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

    return renameNoReplace(oldFull, newFull, !isFile) ? 1 : -1;
}
