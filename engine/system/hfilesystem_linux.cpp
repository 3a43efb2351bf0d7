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

#include <vector>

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

// A path the system takes whole: PATH_MAX counts the closing NUL.
constexpr qsizetype kLongestPath = PATH_MAX - 1;

bool isTooLong(const QByteArray &path)
{
    return path.size() > kLongestPath;
}

void closeKeepingErrno(int fd)
{
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
}

// A path longer than the system takes, opened a piece at a time relative to
// the directory the piece before led to: each piece ends at a separator and
// is as long as the system takes, so that a tree of short names costs a few
// calls, not one per level. Symbolic links, "." and ".." resolve as they
// would in one call; only the last piece gets the caller's flags, the ones
// before are opened only to be passed through (O_PATH: search permission
// suffices, as for a path walk). The descriptor, or -1 with errno.
int openPiecewise(const QByteArray &path, int flags)
{
    const qsizetype size = path.size();
    if (size == 0) {
        errno = ENOENT;
        return -1;
    }
    qsizetype at = 0;
    int fd = AT_FDCWD;
    if (path.startsWith('/')) {
        fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -1;
    }
    const auto skipSeparators = [&] {
        while (at < size && path.at(at) == '/')
            ++at;
    };
    skipSeparators();
    if (at == size) { // the root itself
        const int root = ::openat(fd, ".", flags);
        closeKeepingErrno(fd);
        return root;
    }
    while (at < size) {
        qsizetype end = size;
        if (size - at > kLongestPath) {
            end = path.lastIndexOf('/', at + kLongestPath);
            if (end <= at) {
                closeKeepingErrno(fd == AT_FDCWD ? -1 : fd);
                errno = ENAMETOOLONG; // one name longer than any may be
                return -1;
            }
        }
        const QByteArray piece = path.mid(at, end - at);
        at = end;
        skipSeparators();
        const int next =
            ::openat(fd, piece.constData(), at < size ? O_PATH | O_DIRECTORY | O_CLOEXEC : flags);
        closeKeepingErrno(fd == AT_FDCWD ? -1 : fd);
        if (next < 0)
            return -1;
        fd = next;
    }
    return fd;
}

// Opens the directory at path: the path in one call, as nearly every path
// is, or piece by piece where it is longer than the system takes.
int openDirectory(const QByteArray &path, int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC)
{
    if (!isTooLong(path)) {
        const int fd = ::open(path.constData(), flags);
        if (fd >= 0 || errno != ENAMETOOLONG)
            return fd;
    }
    return openPiecewise(path, flags);
}

// The directory that holds the entry at a path too long for the system,
// opened to look up names in it; name gets the entry's own name.
int openParentOf(const QByteArray &path, QByteArray &name)
{
    QByteArray entry = path;
    while (entry.size() > 1 && entry.endsWith('/'))
        entry.chop(1);
    const qsizetype slash = entry.lastIndexOf('/');
    name = entry.mid(slash + 1);
    if (name.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    const QByteArray dir = slash < 0    ? QByteArray(".")
                           : slash == 0 ? QByteArray("/")
                                        : entry.left(slash);
    return openDirectory(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// statx of the entry at path whatever its length: 0, or -1 with errno. fsType
// gets the type of the file system of the directory holding it, where asked.
int statxOf(const QByteArray &path, int flags, unsigned mask, struct statx &sx,
            qint64 *fsType = nullptr)
{
    struct statfs fs;
    if (!isTooLong(path)) {
        const int done = ::statx(AT_FDCWD, path.constData(), flags, mask, &sx);
        if (done == 0 || errno != ENAMETOOLONG) {
            if (done != 0 || !fsType)
                return done;
            // The directory's file system: statfs of a link would follow it.
            const qsizetype slash = path.lastIndexOf('/');
            const QByteArray dir = slash < 0    ? QByteArray(".")
                                   : slash == 0 ? QByteArray("/")
                                                : path.left(slash);
            *fsType = ::statfs(dir.constData(), &fs) == 0 ? fileSystemType(fs) : -1;
            return 0;
        }
    }
    QByteArray name;
    const int dirFd = openParentOf(path, name);
    if (dirFd < 0)
        return -1;
    const int done = ::statx(dirFd, name.constData(), flags, mask, &sx);
    if (done == 0 && fsType)
        *fsType = ::fstatfs(dirFd, &fs) == 0 ? fileSystemType(fs) : -1;
    closeKeepingErrno(dirFd);
    return done;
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
bool isOneEntry(int dirFd, const QByteArray &from, const QByteArray &to)
{
    struct stat a, b;
    return ::fstatat(dirFd, from.constData(), &a, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(dirFd, to.constData(), &b, AT_SYMLINK_NOFOLLOW) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino && (S_ISDIR(a.st_mode) || a.st_nlink == 1);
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

namespace {

// from and to relative to dirFd (paths with AT_FDCWD).
bool renameNoReplaceAt(int dirFd, const QByteArray &from, const QByteArray &to, bool isDir,
                       bool caseOnly)
{
    if (::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return caseOnly && isOneEntry(dirFd, from, to) &&
               ::renameat(dirFd, from.constData(), dirFd, to.constData()) == 0;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace: a hard link fails on an existing target.
    if (!isDir) {
        if (::linkat(dirFd, from.constData(), dirFd, to.constData(), 0) == 0)
            return dropOldLink(dirFd, from, to) == 0;
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
            return false;
    }
    return renameOverReserved(dirFd, from, to, isDir) == 0;
}

} // namespace

// QFile::rename checks first and renames later, and its copy fallback would
// truncate a file that appeared in between; renameat2 refuses atomically.
bool HFileSystem::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir,
                                  bool caseOnly)
{
    if (!isTooLong(from) && !isTooLong(to))
        return renameNoReplaceAt(AT_FDCWD, from, to, isDir, caseOnly);
    // Too long for the system: renamed inside the directory both paths name.
    QByteArray fromName, toName;
    const qsizetype cut = from.lastIndexOf('/');
    if (cut < 0 || to.lastIndexOf('/') != cut || !to.startsWith(from.left(cut + 1)))
        return false;
    const int dirFd = openParentOf(from, fromName);
    toName = to.mid(cut + 1);
    const bool renamed = dirFd >= 0 && renameNoReplaceAt(dirFd, fromName, toName, isDir, caseOnly);
    closeKeepingErrno(dirFd);
    return renamed;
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

namespace {

QByteArray systemRealPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    const QByteArray result(resolved);
    ::free(resolved);
    return result;
}

// realpath() stops at PATH_MAX. Past it: the head it takes is resolved by it,
// the rest a name at a time relative to the directory reached so far, a link
// read and its target walked in its place, as the kernel resolves a path.
QByteArray longRealPath(const QByteArray &path)
{
    const qsizetype cut = path.lastIndexOf('/', kLongestPath);
    if (cut <= 0)
        return QByteArray();
    QByteArray real = systemRealPath(path.left(cut));
    int fd = real.isEmpty() ? -1 : ::open(real.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // What is left to walk, the next name last.
    std::vector<QByteArray> left;
    const auto push = [&left](const QByteArray &rest) {
        const QList<QByteArray> names = rest.split('/');
        for (auto it = names.crbegin(); it != names.crend(); ++it) {
            if (!it->isEmpty() && *it != ".")
                left.push_back(*it);
        }
    };
    push(path.mid(cut + 1));
    int links = 0;
    const auto enter = [&fd](int next) {
        ::close(fd);
        fd = next;
    };
    bool failed = fd < 0;
    while (!failed && !left.empty()) {
        const QByteArray name = std::move(left.back());
        left.pop_back();
        if (name == "..") {
            const qsizetype slash = real.lastIndexOf('/');
            real = slash <= 0 ? QByteArray("/") : real.left(slash);
            enter(::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            failed = fd < 0;
            continue;
        }
        struct stat st;
        failed = ::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0;
        if (failed)
            break;
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(fd, name.constData(), target, sizeof target);
            failed = ++links > 40 || length <= 0 || length == ssize_t(sizeof target);
            if (failed)
                break;
            const QByteArray to(target, qsizetype(length));
            if (to.startsWith('/')) {
                real = "/";
                enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                failed = fd < 0;
            }
            push(to);
            continue;
        }
        if (!real.endsWith('/'))
            real += '/';
        real += name;
        if (!S_ISDIR(st.st_mode)) {
            // Only the last name may be other than a directory.
            failed = !left.empty();
            break;
        }
        enter(::openat(fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        failed = fd < 0;
    }
    if (fd >= 0)
        ::close(fd);
    return failed ? QByteArray() : real;
}

} // namespace

QByteArray HFileSystem::realPath(const QByteArray &path)
{
    if (isTooLong(path))
        return longRealPath(path);
    const QByteArray real = systemRealPath(path);
    if (!real.isEmpty() || errno != ENAMETOOLONG)
        return real;
    return longRealPath(path);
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
    m_fd = openDirectory(path);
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
