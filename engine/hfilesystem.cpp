#include "engine/hfilesystem.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// Files by name ignoring case, then directories.
bool listedBefore(const HListedEntry &a, const HListedEntry &b)
{
    const bool aDir = a.kind == HEntryKind::Dir;
    const bool bDir = b.kind == HEntryKind::Dir;
    if (aDir != bDir)
        return !aDir;
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

QString childPath(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

} // namespace

#ifdef Q_OS_LINUX

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quint64 deviceNumber(const struct statx &sx)
{
    return (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
}

bool roundTrips(const QByteArray &name)
{
    for (const char c : name) {
        if (uchar(c) >= 0x80)
            return QFile::encodeName(QFile::decodeName(name)) == name;
    }
    return true;
}

// The system's own calls rather than QDir: QDir silently leaves out every name
// that is no valid UTF-8 and cannot open a directory with such a name, and the
// listing already tells each entry's type and inode, which identify the entries
// without a further look at each of them.
QList<HListedEntry> listNative(const QString &dirPath, const QByteArray &nativeDir, bool oddDir)
{
    QList<HListedEntry> result;
    struct statx dirStat;
    if (::statx(AT_FDCWD, nativeDir.constData(), 0, STATX_INO, &dirStat) != 0)
        return result;
    const quint64 device = deviceNumber(dirStat);
    DIR *dir = ::opendir(nativeDir.constData());
    if (!dir)
        return result;
    const QByteArray prefix = nativeDir.endsWith('/') ? nativeDir : nativeDir + '/';
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.')) // hidden, as for the QDir listing
            continue;
        HListedEntry entry;
        const QByteArray native = prefix + name;
        const unsigned char type = e->d_type;
        entry.stamp.inode = e->d_ino;
        bool isFile = false, isDir = false;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st;
            if (::lstat(native.constData(), &st) != 0)
                continue;
            entry.stamp.inode = st.st_ino;
            entry.stamp.type = st.st_mode & S_IFMT;
            entry.isLink = S_ISLNK(st.st_mode);
            if (entry.isLink && ::stat(native.constData(), &st) != 0)
                continue;
            isFile = S_ISREG(st.st_mode);
            isDir = S_ISDIR(st.st_mode);
        } else {
            isFile = type == DT_REG;
            isDir = type == DT_DIR;
            entry.stamp.type = isFile ? S_IFREG : S_IFDIR;
        }
        if (!isFile && !isDir)
            continue;
        entry.kind = isFile ? HEntryKind::File : HEntryKind::Dir;
        entry.stamp.device = device;
        entry.stamped = true;
        if (oddDir || !roundTrips(name))
            entry.native = native;
        entry.name = QFile::decodeName(name);
        entry.info = QFileInfo(childPath(dirPath, entry.name));
        result.append(entry);
    }
    ::closedir(dir);
    std::stable_sort(result.begin(), result.end(), listedBefore);
    return result;
}

} // namespace

QList<HListedEntry> HFileSystem::listDir(const QString &dirPath, const QByteArray &nativeDir)
{
    if (nativeDir.isEmpty())
        return listNative(dirPath, QFile::encodeName(dirPath), false);
    return listNative(dirPath, nativeDir, true);
}

bool HFileSystem::stampOf(const QByteArray &path, HEntryStamp &stamp)
{
    struct statx sx;
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &sx) != 0)
        return false;
    stamp.device = deviceNumber(sx);
    stamp.inode = sx.stx_ino;
    stamp.type = sx.stx_mode & S_IFMT;
    return true;
}

// QFile::rename checks first and renames later, and its copy fallback would
// truncate a file that appeared in between; renameat2 refuses atomically.
bool HFileSystem::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir,
                                  bool caseOnly)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        // A case-only change on a case-insensitive file system names the same entry;
        // two hard links of one file do too, and there rename() would do nothing.
        struct stat a, b;
        if (caseOnly && ::lstat(from.constData(), &a) == 0 && ::lstat(to.constData(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino && (S_ISDIR(a.st_mode) || a.st_nlink == 1))
            return ::rename(from.constData(), to.constData()) == 0;
        return false;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace: a hard link fails on an existing target.
    if (!isDir) {
        if (::link(from.constData(), to.constData()) == 0) {
            if (::unlink(from.constData()) == 0)
                return true;
            ::unlink(to.constData());
            return false;
        }
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
            return false;
    }
    struct stat st;
    if (::lstat(to.constData(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

#else

QList<HListedEntry> HFileSystem::listDir(const QString &dirPath, const QByteArray &)
{
    QList<HListedEntry> result;
    const QFileInfoList entries =
        QDir(dirPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
    result.reserve(entries.size());
    for (const QFileInfo &info : entries) {
        HListedEntry entry;
        entry.info = info;
        entry.name = info.fileName();
        entry.kind = info.isFile()  ? HEntryKind::File
                     : info.isDir() ? HEntryKind::Dir
                                    : HEntryKind::Unknown;
        entry.isLink = info.isSymLink() || info.isJunction();
        if (entry.kind != HEntryKind::Unknown)
            result.append(entry);
    }
    return result;
}

bool HFileSystem::stampOf(const QByteArray &, HEntryStamp &)
{
    return false;
}

bool HFileSystem::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir,
                                  bool caseOnly)
{
    const QString src = QFile::decodeName(from);
    const QString dst = QFile::decodeName(to);
    if (!caseOnly && QFileInfo::exists(dst))
        return false;
    if (isDir)
        return QDir(src).rename(src, dst);
    return QFile::rename(src, dst);
}

#endif
