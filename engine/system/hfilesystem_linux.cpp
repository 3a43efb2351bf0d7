// The file interface of Linux: listings that keep every name and identity, and
// renames that refuse to replace, relative to an open directory where they can.
// This part: listings, stamps and facts of entries; the long paths, the
// renames and the open files have their own sources (hfilesystem_linux_*.cpp).
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "engine/system/hfilesystem.h"
#include "engine/system/hfilesystem_linux.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using namespace HLinux;

namespace {

qint64 g_fileSystemType = 0;

// Files by name ignoring case, then directories.
bool listedBefore(const HListedEntry &a, const HListedEntry &b)
{
    const bool aDir = a.kind == HEntryKind::Dir;
    const bool bDir = b.kind == HEntryKind::Dir;
    if (aDir != bDir)
        return !aDir;
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

// Kind and identity of a listed entry of the directory dirFd: the listing
// tells them, but for a link (followed for the kind) or where the file system
// does not say. False for anything that is neither file nor directory, or gone
// meanwhile.
bool identify(const dirent &e, int dirFd, HListedEntry &entry)
{
    const unsigned char type = e.d_type;
    entry.stamp.inode = e.d_ino;
    bool isFile = false, isDir = false;
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st;
        if (::fstatat(dirFd, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        entry.stamp.inode = st.st_ino;
        entry.stamp.type = st.st_mode & S_IFMT;
        entry.isLink = S_ISLNK(st.st_mode);
        if (entry.isLink && ::fstatat(dirFd, e.d_name, &st, 0) != 0)
            return false;
        isFile = S_ISREG(st.st_mode);
        isDir = S_ISDIR(st.st_mode);
    } else {
        isFile = type == DT_REG;
        isDir = type == DT_DIR;
        entry.stamp.type = isFile ? S_IFREG : S_IFDIR;
    }
    if (!isFile && !isDir)
        return false;
    entry.kind = isFile ? HEntryKind::File : HEntryKind::Dir;
    return true;
}

// The listing's inode number with the directory's device identifies an entry
// on most file systems, but not on an overlay, where a file has the device of
// the layer it lies in, and not for a directory that is a mount point or a
// btrfs subvolume, which the listing names as the directory it covers or as
// its place in the parent. There the entry's own statx, relative to the
// directory, tells.
constexpr long kOverlayMagic = 0x794c7630;

bool isOverlay(int dirFd)
{
    struct statfs fs;
    return ::fstatfs(dirFd, &fs) == 0 && long(fs.f_type) == kOverlayMagic;
}

bool ownStamp(int dirFd, const char *name, HEntryStamp &stamp)
{
    struct statx sx;
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &sx) != 0)
        return false;
    // A listing's stamps carry no birth time (see the schedule).
    stampFrom(sx, stamp, false);
    return true;
}

// The system's own calls rather than QDir: QDir silently leaves out every name
// that is no valid UTF-8 and cannot open a directory with such a name, nor one
// whose path is longer than the system takes, and the listing already tells
// each entry's type and inode, which identify the entries without a further
// look at each of them. Everything after the opening is relative to the open
// directory.
QList<HListedEntry> listNative(const QString &dirPath, const QByteArray &nativeDir, int &error)
{
    QList<HListedEntry> result;
    const int fd = openDirectory(nativeDir);
    struct statx dirStat;
    if (fd < 0 || ::statx(fd, "", AT_EMPTY_PATH, STATX_INO, &dirStat) != 0) {
        error = errno;
        closeKeepingErrno(fd);
        return result;
    }
    const quint64 device = deviceNumber(dirStat);
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        error = errno;
        closeKeepingErrno(fd);
        return result;
    }
    // One file per directory is looked at to see whether the listing can be
    // trusted; a directory costs one statx, a file none where it can.
    const int dirFd = fd;
    bool ownStamps = isOverlay(dirFd);
    bool sampled = false;
    // readdir tells an error from the end only by errno.
    for (errno = 0; const dirent *e = ::readdir(dir); errno = 0) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.')) // hidden, as for the QDir listing
            continue;
        HListedEntry entry;
        if (!identify(*e, dirFd, entry))
            continue;
        entry.stamp.device = device;
        const bool isDir = entry.kind == HEntryKind::Dir;
        HEntryStamp own;
        if ((isDir || ownStamps || !sampled) && ownStamp(dirFd, e->d_name, own)) {
            if (!isDir && !sampled) {
                sampled = true;
                ownStamps = !own.sameEntry(entry.stamp);
            }
            entry.stamp = own;
        }
        entry.stamped = true;
        entry.name = HFileSystem::decodeName(name);
        entry.dir = dirPath;
        result.append(entry);
    }
    error = errno;
    ::closedir(dir);
    std::stable_sort(result.begin(), result.end(), listedBefore);
    return result;
}

} // namespace

qint64 HLinux::fileSystemType(const struct statfs &fs)
{
    return g_fileSystemType != 0 ? g_fileSystemType : qint64(fs.f_type);
}

bool HLinux::dirKeepsBirth(int dirFd)
{
    struct statfs fs;
    return ::fstatfs(dirFd, &fs) == 0 && HFileSystem::keepsBirthTime(fileSystemType(fs));
}

QList<HListedEntry> HFileSystem::listDir(const QString &dirPath, int *error)
{
    int failure = 0;
    QList<HListedEntry> result = listNative(dirPath, encodeName(dirPath), failure);
    if (error)
        *error = failure;
    return result;
}

HEntryFacts HFileSystem::factsOf(const QByteArray &path)
{
    HEntryFacts facts;
    facts.read = true;
    struct statx sx;
    if (path.isEmpty() || statxOf(path, 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, sx) != 0)
        return facts;
    const auto ms = [](const statx_timestamp &t) {
        return qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec) / 1000000;
    };
    facts.found = true;
    facts.size = qint64(sx.stx_size);
    facts.hasModified = (sx.stx_mask & STATX_MTIME) != 0;
    facts.modifiedMs = facts.hasModified ? ms(sx.stx_mtime) : 0;
    facts.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    facts.birthMs = facts.hasBirth ? ms(sx.stx_btime) : 0;
    return facts;
}

bool HFileSystem::stampOf(const QByteArray &path, HEntryStamp &stamp)
{
    struct statx sx;
    qint64 fsType = -1;
    if (path.isEmpty() || statxOf(path, AT_SYMLINK_NOFOLLOW, kStampMask, sx, &fsType) != 0)
        return false;
    // Where the type cannot be read, the birth time is not trusted either.
    stampFrom(sx, stamp, fsType != -1 && keepsBirthTime(fsType));
    return true;
}

bool HFileSystem::keepsBirthTime(qint64 fileSystemType)
{
    return fileSystemType != OVERLAYFS_SUPER_MAGIC;
}

void HFileSystem::setFileSystemTypeForTest(qint64 fileSystemType)
{
    g_fileSystemType = fileSystemType;
}

int HFileSystem::nameMax()
{
    return NAME_MAX;
}

int HFileSystem::syncDir(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

bool HFileSystem::isLocked(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

#endif
