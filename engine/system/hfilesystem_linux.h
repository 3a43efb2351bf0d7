#ifndef ZELVANE_ENGINE_HFILESYSTEM_LINUX_H
#define ZELVANE_ENGINE_HFILESYSTEM_LINUX_H

// What the Linux sources of HFileSystem share: stamps from statx, and paths
// of any length opened and looked at through their directory.
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "engine/system/hfilesystem.h"

namespace HLinux {

inline quint64 deviceNumber(const struct statx &sx)
{
    return (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
}

constexpr unsigned kStampMask = STATX_TYPE | STATX_INO | STATX_BTIME;

inline void stampFrom(const struct statx &sx, HEntryStamp &stamp, bool keepsBirth)
{
    stamp.device = deviceNumber(sx);
    stamp.inode = sx.stx_ino;
    stamp.type = sx.stx_mode & S_IFMT;
    stamp.hasBirth = keepsBirth && (sx.stx_mask & STATX_BTIME) != 0;
    stamp.birthSeconds = stamp.hasBirth ? qint64(sx.stx_btime.tv_sec) : 0;
    stamp.birthNanoseconds = stamp.hasBirth ? quint32(sx.stx_btime.tv_nsec) : 0;
}

// The type statfs gives, or the one a test set (setFileSystemTypeForTest).
qint64 fileSystemType(const struct statfs &fs);
// Where the type cannot be read, the birth time is not trusted either.
bool dirKeepsBirth(int dirFd);

// A path the system takes whole: PATH_MAX counts the closing NUL.
constexpr qsizetype kLongestPath = PATH_MAX - 1;

inline bool isTooLong(const QByteArray &path)
{
    return path.size() > kLongestPath;
}

inline void closeKeepingErrno(int fd)
{
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
}

// Opens the directory at path: the path in one call, as nearly every path
// is, or piece by piece where it is longer than the system takes.
int openDirectory(const QByteArray &path, int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC);
// The directory that holds the entry at a path too long for the system,
// opened to look up names in it; name gets the entry's own name.
int openParentOf(const QByteArray &path, QByteArray &name);
// statx of the entry at path whatever its length: 0, or -1 with errno. fsType
// gets the type of the file system of the directory holding it, where asked.
int statxOf(const QByteArray &path, int flags, unsigned mask, struct statx &sx,
            qint64 *fsType = nullptr);

} // namespace HLinux

#endif

#endif
