// The file interface of Linux: listings that keep every name and identity, and
// renames that refuse to replace, relative to an open directory where they can.
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "engine/system/hfilesystem.h"

#include "engine/journal/hjournal.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

quint64 deviceNumber(const struct statx &sx)
{
    return (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
}

constexpr unsigned kStampMask = STATX_TYPE | STATX_INO | STATX_BTIME;

void stampFrom(const struct statx &sx, HEntryStamp &stamp, bool keepsBirth)
{
    stamp.device = deviceNumber(sx);
    stamp.inode = sx.stx_ino;
    stamp.type = sx.stx_mode & S_IFMT;
    stamp.hasBirth = keepsBirth && (sx.stx_mask & STATX_BTIME) != 0;
    stamp.birthSeconds = stamp.hasBirth ? qint64(sx.stx_btime.tv_sec) : 0;
    stamp.birthNanoseconds = stamp.hasBirth ? quint32(sx.stx_btime.tv_nsec) : 0;
}

qint64 g_fileSystemType = 0;

qint64 fileSystemType(const struct statfs &fs)
{
    return g_fileSystemType != 0 ? g_fileSystemType : qint64(fs.f_type);
}

// Where the type cannot be read, the birth time is not trusted either.
bool dirKeepsBirth(int dirFd)
{
    struct statfs fs;
    return ::fstatfs(dirFd, &fs) == 0 && HFileSystem::keepsBirthTime(fileSystemType(fs));
}

// Files by name ignoring case, then directories.
bool listedBefore(const HListedEntry &a, const HListedEntry &b)
{
    const bool aDir = a.kind == HEntryKind::Dir;
    const bool bDir = b.kind == HEntryKind::Dir;
    if (aDir != bDir)
        return !aDir;
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

// Kind and identity of a listed entry at native: the listing tells them, but
// for a link (followed for the kind) or where the file system does not say.
// False for anything that is neither file nor directory, or gone meanwhile.
bool identify(const dirent &e, const QByteArray &native, HListedEntry &entry)
{
    const unsigned char type = e.d_type;
    entry.stamp.inode = e.d_ino;
    bool isFile = false, isDir = false;
    if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st;
        if (::lstat(native.constData(), &st) != 0)
            return false;
        entry.stamp.inode = st.st_ino;
        entry.stamp.type = st.st_mode & S_IFMT;
        entry.isLink = S_ISLNK(st.st_mode);
        if (entry.isLink && ::stat(native.constData(), &st) != 0)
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
// that is no valid UTF-8 and cannot open a directory with such a name, and the
// listing already tells each entry's type and inode, which identify the entries
// without a further look at each of them.
QList<HListedEntry> listNative(const QString &dirPath, const QByteArray &nativeDir, int &error)
{
    QList<HListedEntry> result;
    struct statx dirStat;
    if (::statx(AT_FDCWD, nativeDir.constData(), 0, STATX_INO, &dirStat) != 0) {
        error = errno;
        return result;
    }
    const quint64 device = deviceNumber(dirStat);
    DIR *dir = ::opendir(nativeDir.constData());
    if (!dir) {
        error = errno;
        return result;
    }
    const QByteArray prefix = nativeDir.endsWith('/') ? nativeDir : nativeDir + '/';
    // One file per directory is looked at to see whether the listing can be
    // trusted; a directory costs one statx, a file none where it can.
    const int dirFd = ::dirfd(dir);
    bool ownStamps = isOverlay(dirFd);
    bool sampled = false;
    // readdir tells an error from the end only by errno.
    for (errno = 0; const dirent *e = ::readdir(dir); errno = 0) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.')) // hidden, as for the QDir listing
            continue;
        HListedEntry entry;
        const QByteArray native = prefix + name;
        if (!identify(*e, native, entry))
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

// The second half of a rename through a hard link: 0, or the error number
// with the new link taken away again.
int dropOldLink(int dirFd, const QByteArray &from, const QByteArray &to)
{
    if (::unlinkat(dirFd, from.constData(), 0) == 0)
        return 0;
    const int error = errno;
    ::unlinkat(dirFd, to.constData(), 0);
    return error;
}

// Where a file system cannot refuse to replace: the new name is first taken
// by an empty entry of our own (mkdir, or an exclusive create where a hard
// link is not to be had), which fails on anything already there, and the
// rename then replaces only that. Looking first and renaming after would
// replace whatever appeared in between; now another program would have to
// remove our entry and put its own in the instant between the last look and
// the rename. The entry is held open meanwhile: its inode cannot be handed on
// to one made in its place, and a removed one shows no links.
int renameOverReserved(int dirFd, const QByteArray &from, const QByteArray &to, bool isDir)
{
    if (isDir && ::mkdirat(dirFd, to.constData(), 0700) != 0)
        return errno;
    const int fd =
        isDir ? ::openat(dirFd, to.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
              : ::openat(dirFd, to.constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        const bool takenAway = error == ENOENT || error == ENOTDIR || error == ELOOP;
        if (isDir && !takenAway)
            ::unlinkat(dirFd, to.constData(), AT_REMOVEDIR);
        return isDir && takenAway ? EEXIST : error;
    }
    const auto stillOurs = [&] {
        struct stat held, named;
        return ::fstat(fd, &held) == 0 && held.st_nlink > 0 &&
               ::fstatat(dirFd, to.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    };
    HJournal::testPoint(HJournal::TestPoint::NameReserved);
    int error = EEXIST; // taken by another program: its entry stays
    if (stillOurs()) {
        error = ::renameat(dirFd, from.constData(), dirFd, to.constData()) == 0 ? 0 : errno;
        if (error != 0 && stillOurs()) {
            ::unlinkat(dirFd, to.constData(), isDir ? AT_REMOVEDIR : 0);
            // A file system that will not rename even over our own empty
            // entry leaves no way that cannot replace.
            if (error == EEXIST || error == ENOTEMPTY)
                error = EOPNOTSUPP;
        }
    }
    ::close(fd);
    return error;
}

// A case-only change on a case-insensitive file system names the same entry;
// two hard links of one file do too, and there rename() would do nothing.
bool isOneEntry(const QByteArray &from, const QByteArray &to)
{
    struct stat a, b;
    return ::lstat(from.constData(), &a) == 0 && ::lstat(to.constData(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino && (S_ISDIR(a.st_mode) || a.st_nlink == 1);
}

bool g_noReplaceRefused = false;

// Devices whose file system refused RENAME_NOREPLACE once: asking again for
// every one of 100,000 renames would only double the system calls.
QSet<quint64> &refusingDevices()
{
    static QSet<quint64> devices;
    return devices;
}

} // namespace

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
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, path.constData(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) != 0)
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
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW, kStampMask, &sx) != 0)
        return false;
    // The directory's file system: statfs of a link would follow it.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray dir = slash < 0    ? QByteArray(".")
                           : slash == 0 ? QByteArray("/")
                                        : path.left(slash);
    struct statfs fs;
    stampFrom(sx, stamp, ::statfs(dir.constData(), &fs) == 0 && keepsBirthTime(fileSystemType(fs)));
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

// QFile::rename checks first and renames later, and its copy fallback would
// truncate a file that appeared in between; renameat2 refuses atomically.
bool HFileSystem::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir,
                                  bool caseOnly)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return caseOnly && isOneEntry(from, to) && ::rename(from.constData(), to.constData()) == 0;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace: a hard link fails on an existing target.
    if (!isDir) {
        if (::link(from.constData(), to.constData()) == 0)
            return dropOldLink(AT_FDCWD, from, to) == 0;
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
            return false;
    }
    return renameOverReserved(AT_FDCWD, from, to, isDir) == 0;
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

QByteArray HFileSystem::realPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    const QByteArray result(resolved);
    ::free(resolved);
    return result;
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

void HFileSystem::setNoReplaceRefused(bool refused)
{
    g_noReplaceRefused = refused;
    refusingDevices().clear();
}

HAppendFile::~HAppendFile()
{
    close();
}

int HAppendFile::create(const QByteArray &path)
{
    close();
    return keepLocked(
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
}

int HAppendFile::open(const QByteArray &path)
{
    close();
    return keepLocked(::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
}

// The file is ours only while nobody else holds it: an execution or an undo.
int HAppendFile::keepLocked(int fd)
{
    if (fd < 0)
        return errno;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

namespace {
int g_failingWrites = 0;
} // namespace

void HAppendFile::setFailingWrites(int error)
{
    g_failingWrites = error;
}

int HAppendFile::append(const char *data, qsizetype size)
{
    if (m_fd < 0)
        return EBADF;
    if (g_failingWrites != 0)
        return g_failingWrites;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

int HAppendFile::sync()
{
    if (m_fd < 0)
        return EBADF;
    return ::fsync(m_fd) == 0 ? 0 : errno;
}

int HAppendFile::truncate(qint64 size)
{
    if (m_fd < 0)
        return EBADF;
    return ::ftruncate(m_fd, off_t(size)) == 0 ? 0 : errno;
}

void HAppendFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

HLockFile::~HLockFile()
{
    release();
}

int HLockFile::tryLock(const QByteArray &path, Mode mode)
{
    release();
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno;
    if (::flock(fd, (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

void HLockFile::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

HDirHandle::HDirHandle(const QByteArray &path) : m_path(path)
{
    m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_keepsBirth = m_fd >= 0 && dirKeepsBirth(m_fd);
}

HDirHandle::~HDirHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HDirHandle::isOpen() const
{
    return m_fd >= 0;
}

int HDirHandle::stampOf(const QByteArray &name, HEntryStamp &stamp) const
{
    struct statx sx;
    if (::statx(m_fd, name.constData(), AT_SYMLINK_NOFOLLOW, kStampMask, &sx) != 0)
        return errno;
    stampFrom(sx, stamp, m_keepsBirth);
    return 0;
}

bool HDirHandle::forEachName(const std::function<void(const QByteArray &, quint64)> &visit) const
{
    // A listing of its own: readdir moves the position of the descriptor it reads.
    const int fd = m_fd < 0 ? -1 : ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    while (const dirent *e = ::readdir(dir)) {
        if (e->d_name[0] == '.' &&
            (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
            continue;
        visit(QByteArray::fromRawData(e->d_name, qsizetype(std::strlen(e->d_name))),
              quint64(e->d_ino));
    }
    ::closedir(dir);
    return true;
}

int HDirHandle::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir) const
{
    if (m_fd < 0)
        return EBADF;
    const auto device = [this] {
        struct stat dirStat;
        return ::fstat(m_fd, &dirStat) == 0 ? quint64(dirStat.st_dev) : quint64(0);
    };
    // Nearly every file system takes the flag: the directory's device is asked
    // for only once one has refused it, not for each of 100,000 renames.
    const QSet<quint64> &refusing = refusingDevices();
    if (!g_noReplaceRefused && (refusing.isEmpty() || !refusing.contains(device()))) {
        if (::renameat2(m_fd, from.constData(), m_fd, to.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        refusingDevices().insert(device());
    }
    // The file system cannot refuse to replace: a hard link fails on an existing target.
    if (!isDir) {
        if (::linkat(m_fd, from.constData(), m_fd, to.constData(), 0) == 0)
            return dropOldLink(m_fd, from, to);
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
            return errno;
    }
    return renameOverReserved(m_fd, from, to, isDir);
}

#endif
