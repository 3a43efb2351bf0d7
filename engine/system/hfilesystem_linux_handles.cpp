// The open files of the engine on Linux: the journal's file, lock files and
// the directory handle the plan, the execution and undo work in.
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "engine/system/hfilesystem.h"
#include "engine/system/hfilesystem_linux.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace HLinux;

// Each class here wraps one descriptor in m_fd, where -1 means closed, and its calls give 0 or an
// errno number rather than throw. The two lock-taking classes get their hold from flock, which
// lives with the open descriptor, so closing is also unlocking and a reopen starts by dropping the
// old hold. HDirHandle opens its directory once and then resolves names relative to that
// descriptor, so its work stays in that directory even if the path comes to name another one.
HAppendFile::~HAppendFile()
{
    close();
}

// O_EXCL makes this fail with EEXIST on anything already at the path, a dangling link included.
int HAppendFile::create(const QByteArray &path)
{
    close();
    return keepLocked(
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
}

// Without O_CREAT a missing file is ENOENT, and O_NOFOLLOW turns a link as the last name into
// ELOOP.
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
        // Saved first, because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

int HAppendFile::append(const char *data, qsizetype size)
{
    if (m_fd < 0)
        return EBADF;
    if (s_failingWrites != 0)
        return s_failingWrites;
    // write may take less than asked: of 100 bytes it may store 60, and the next round then starts
    // 60 further on with 40 left. After an error the bytes already stored stay in the file.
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
    // Reading rights suffice for flock, shared or exclusive. The file is made if missing and stays
    // behind after release.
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
    // Asked once for the directory and reused by each stampOf.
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

bool HDirHandle::isMountPoint(const QByteArray &name) const
{
    struct statx sx;
    if (m_fd < 0 || ::statx(m_fd, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE, &sx) != 0 ||
        !S_ISDIR(sx.stx_mode))
        return false;
#ifdef STATX_ATTR_MOUNT_ROOT
    // Linux 5.8 and later say it, bind mounts of one file system included.
    if (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#endif
    // Otherwise a mount shows as a directory on another device than the one holding it; a bind
    // mount of the same file system is not seen this way.
    struct statx own;
    return ::statx(m_fd, "", AT_EMPTY_PATH, STATX_TYPE, &own) == 0 &&
           deviceNumber(own) != deviceNumber(sx);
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
        // The name is not copied: it points into the buffer of readdir and holds only during the
        // call, so a visitor that keeps it must make a deep copy.
        visit(QByteArray::fromRawData(e->d_name, qsizetype(std::strlen(e->d_name))),
              quint64(e->d_ino));
    }
    ::closedir(dir);
    return true;
}

#endif
