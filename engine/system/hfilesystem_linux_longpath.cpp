// Paths longer than the system takes (PATH_MAX), in one place: opened piece
// by piece relative to directory descriptors, and resolved to a real path.
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "engine/system/hfilesystem.h"
#include "engine/system/hfilesystem_linux.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <vector>

using namespace HLinux;

namespace {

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

} // namespace

int HLinux::openDirectory(const QByteArray &path, int flags)
{
    if (!isTooLong(path)) {
        const int fd = ::open(path.constData(), flags);
        if (fd >= 0 || errno != ENAMETOOLONG)
            return fd;
    }
    return openPiecewise(path, flags);
}

int HLinux::openParentOf(const QByteArray &path, QByteArray &name)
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

int HLinux::statxOf(const QByteArray &path, int flags, unsigned mask, struct statx &sx,
                    qint64 *fsType)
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

// The walk of longRealPath: the real path so far with its directory open, and
// what is left to walk, the next name last.
class RealPathWalk
{
public:
    RealPathWalk(const QByteArray &head, const QByteArray &rest)
        : m_real(systemRealPath(head)),
          m_fd(m_real.isEmpty() ? -1 : ::open(m_real.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
        push(rest);
    }
    ~RealPathWalk()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RealPathWalk(const RealPathWalk &) = delete;
    RealPathWalk &operator=(const RealPathWalk &) = delete;

    // The real path, empty where a name cannot be followed.
    QByteArray walk()
    {
        bool failed = m_fd < 0;
        bool last = false;
        while (!failed && !last && !m_left.empty()) {
            const QByteArray name = std::move(m_left.back());
            m_left.pop_back();
            failed = name == ".." ? !up() : !step(name, last);
        }
        return failed ? QByteArray() : m_real;
    }

private:
    void push(const QByteArray &rest)
    {
        const QList<QByteArray> names = rest.split('/');
        for (auto it = names.crbegin(); it != names.crend(); ++it) {
            if (!it->isEmpty() && *it != ".")
                m_left.push_back(*it);
        }
    }
    void enter(int next)
    {
        ::close(m_fd);
        m_fd = next;
    }
    bool up()
    {
        const qsizetype slash = m_real.lastIndexOf('/');
        m_real = slash <= 0 ? QByteArray("/") : m_real.left(slash);
        enter(::openat(m_fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        return m_fd >= 0;
    }
    // One name: a directory entered, a link's target walked in its place; last
    // is set at an entry that is no directory, which only the last name may be.
    bool step(const QByteArray &name, bool &last)
    {
        struct stat st;
        if (::fstatat(m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISLNK(st.st_mode))
            return follow(name);
        if (!m_real.endsWith('/'))
            m_real += '/';
        m_real += name;
        if (!S_ISDIR(st.st_mode)) {
            last = true;
            return m_left.empty();
        }
        enter(::openat(m_fd, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return m_fd >= 0;
    }
    bool follow(const QByteArray &name)
    {
        char target[PATH_MAX];
        const ssize_t length = ::readlinkat(m_fd, name.constData(), target, sizeof target);
        if (++m_links > 40 || length <= 0 || length == ssize_t(sizeof target))
            return false;
        const QByteArray to(target, qsizetype(length));
        if (to.startsWith('/')) {
            m_real = "/";
            enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        push(to);
        return m_fd >= 0;
    }

    QByteArray m_real;
    int m_fd;
    std::vector<QByteArray> m_left;
    int m_links = 0;
};

// realpath() stops at PATH_MAX. Past it: the head it takes is resolved by it,
// the rest a name at a time relative to the directory reached so far, a link
// read and its target walked in its place, as the kernel resolves a path.
QByteArray longRealPath(const QByteArray &path)
{
    const qsizetype cut = path.lastIndexOf('/', kLongestPath);
    if (cut <= 0)
        return QByteArray();
    return RealPathWalk(path.left(cut), path.mid(cut + 1)).walk();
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

#endif
