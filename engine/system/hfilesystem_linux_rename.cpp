// Renames that refuse to replace: renameat2 with RENAME_NOREPLACE, and where a
// file system refuses the flag, a hard link or a name reserved by our own entry.
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "engine/system/hfilesystem.h"
#include "engine/system/hfilesystem_linux.h"

#include "engine/journal/hjournal.h"

#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace HLinux;

namespace {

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

void HFileSystem::setNoReplaceRefused(bool refused)
{
    g_noReplaceRefused = refused;
    refusingDevices().clear();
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
