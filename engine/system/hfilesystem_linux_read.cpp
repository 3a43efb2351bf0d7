// Files opened to read what they hold, on Linux.
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "engine/system/hfilesystem.h"
#include "engine/system/hfilesystem_linux.h"

#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace HLinux;

namespace {

// O_NONBLOCK: a FIFO with no writer would hold the open, and a device may.
int openForReading(const QByteArray &path, bool followLinks)
{
    const int flags =
        O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
    if (!isTooLong(path))
        return ::open(path.constData(), flags);
    // A long path is reached through its parent's descriptor. If the parent cannot be opened, its
    // errno survives the close and reaches the caller as if the open itself had failed.
    QByteArray name;
    const int dir = openParentOf(path, name);
    const int fd = dir < 0 ? -1 : ::openat(dir, name.constData(), flags);
    closeKeepingErrno(dir);
    return fd;
}

} // namespace

HReadFile::~HReadFile()
{
    close();
}

bool HReadFile::isOpen() const
{
    return m_fd >= 0;
}

// Returns an empty string on success, otherwise the reason to show. The members are set only after
// the checks pass, so a failed open leaves the object closed, with the earlier file gone too.
QString HReadFile::open(const QByteArray &path, const HEntryStamp *pin, bool followLinks)
{
    close();
    const int fd = openForReading(path, followLinks);
    if (fd < 0)
        return errno == ELOOP && !followLinks ? QStringLiteral("是链接，不是普通文件")
                                              : HFileSystem::errorText(errno);
    // What was opened, not what the path names now.
    struct statx sx;
    QString why;
    if (::statx(fd, "", AT_EMPTY_PATH, kStampMask | STATX_SIZE, &sx) != 0) {
        why = HFileSystem::errorText(errno);
    } else if ((sx.stx_mode & S_IFMT) != S_IFREG) {
        why = QStringLiteral("不是普通文件");
    } else if (pin) {
        HEntryStamp now;
        stampFrom(sx, now, false);
        if (!now.sameEntry(*pin))
            why = QStringLiteral("已不是列出时的那个文件");
    }
    if (!why.isEmpty()) {
        ::close(fd);
        return why;
    }
    m_fd = fd;
    m_path = path;
    // The size at the time of opening; it does not follow later growth.
    m_size = qint64(sx.stx_size);
    return QString();
}

// Gives the bytes read, 0 at the end of the file and -1 on failure or when closed. A result may be
// shorter than asked, so callers needing all of it must loop.
qint64 HReadFile::read(char *data, qint64 size)
{
    if (m_fd < 0)
        return -1;
    for (;;) {
        const ssize_t got = ::read(m_fd, data, size_t(size));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR)
            return -1;
    }
}

// With descriptor 7 this gives "/proc/self/fd/7", which leads to the file already checked even if
// its path has since been renamed or replaced. It holds only until close.
QByteArray HReadFile::libraryPath() const
{
    static const bool procFds = QFileInfo(QStringLiteral("/proc/self/fd")).isDir();
    if (m_fd < 0 || !procFds)
        return m_path;
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(m_fd);
}

// Made on first use and owned by this object. It shares the descriptor, and so the file position,
// with read; DontCloseHandle leaves closing to close.
QIODevice *HReadFile::device()
{
    if (!m_device && m_fd >= 0) {
        m_device = new QFile;
        if (!m_device->open(m_fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            delete m_device;
            m_device = nullptr;
        }
    }
    return m_device;
}

void HReadFile::close()
{
    // The QFile goes before the descriptor it uses, and pointers handed out by device end here.
    delete m_device;
    m_device = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_path.clear();
}

#endif
