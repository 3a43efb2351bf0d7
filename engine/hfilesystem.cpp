/*
 * Lists, identifies, renames, locks and appends to files, through Linux system calls in one half
 * and Qt classes for other platforms in the other. Paths travel as raw bytes, so that on Linux an
 * entry whose name does not survive decoding can still be reached through the native path its
 * listing carries. Failures come back as errno values, which errorText puts into words, or as
 * false or an empty result. A rename that must not replace asks the kernel first, then tries a
 * hard link, then looks before a plain rename; HDirHandle also remembers which devices refused the
 * first way. HAppendFile has to be created or opened before it can append, sync or truncate.
 */
#include "engine/hfilesystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Files by name ignoring case, then directories.
bool listedBefore(const HListedEntry &a, const HListedEntry &b)
{
    // Names differing in case only, such as "a" and "A", compare as equal, so their order is left
    // to the sort.
    const bool aDir = a.kind == HEntryKind::Dir;
    const bool bDir = b.kind == HEntryKind::Dir;
    if (aDir != bDir)
        return !aDir;
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

} // namespace

QString HFileSystem::childPath(const QString &dir, const QString &name)
{
    // The root already ends in a slash: "/" and "etc" give "/etc", not "//etc". An empty dir gives
    // an absolute path.
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

QString HListedEntry::path() const
{
    return HFileSystem::childPath(dir, name);
}

QString HFileSystem::errorText(int error)
{
    switch (error) {
    case 0:
        return QString();
    case EEXIST:
    // Renaming onto a directory that holds entries may report ENOTEMPTY where EEXIST would be
    // expected; both mean the name is taken.
    case ENOTEMPTY:
        return QStringLiteral("目标名称已被占用");
    case ENOENT:
        return QStringLiteral("条目已不存在");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("文件系统只读");
    case ENAMETOOLONG:
        return QStringLiteral("名称过长");
    case EBUSY:
        return QStringLiteral("条目正在使用");
    case EXDEV:
        return QStringLiteral("不能移到另一个文件系统");
    default:
        return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

#ifdef Q_OS_LINUX

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

quint64 deviceNumber(const struct statx &sx)
{
    // Major and minor are 32 bits each, so the two halves cannot overlap: major 8, minor 1 gives
    // 0x800000001.
    return (quint64(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
}

bool roundTrips(const QByteArray &name)
{
    // A pure ASCII name skips the conversion. The first byte from 0x80 up settles it by decoding
    // and encoding the whole name: an invalid sequence comes back as different bytes.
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
    // A directory that cannot be examined or opened gives an empty list, just as an empty one
    // does.
    if (::statx(AT_FDCWD, nativeDir.constData(), 0, STATX_INO, &dirStat) != 0)
        return result;
    const quint64 device = deviceNumber(dirStat);
    DIR *dir = ::opendir(nativeDir.constData());
    if (!dir)
        return result;
    // The slash is added once here, so that each entry's native path is a plain concatenation.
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
        // Some file systems do not fill in d_type, and for a link the kind of its target is
        // needed; the other entries are spared the extra call.
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st;
            if (::lstat(native.constData(), &st) != 0)
                continue;
            // Stored before stat below overwrites st: the stamp identifies the link itself, while
            // the kind comes from its target.
            entry.stamp.inode = st.st_ino;
            entry.stamp.type = st.st_mode & S_IFMT;
            entry.isLink = S_ISLNK(st.st_mode);
            // A link whose target cannot be reached is neither file nor directory and is left out.
            if (entry.isLink && ::stat(native.constData(), &st) != 0)
                continue;
            isFile = S_ISREG(st.st_mode);
            isDir = S_ISDIR(st.st_mode);
        } else {
            isFile = type == DT_REG;
            isDir = type == DT_DIR;
            // A socket or FIFO gets S_IFDIR here as well, but is dropped by the next check before
            // it reaches the list.
            entry.stamp.type = isFile ? S_IFREG : S_IFDIR;
        }
        if (!isFile && !isDir)
            continue;
        entry.kind = isFile ? HEntryKind::File : HEntryKind::Dir;
        entry.stamp.device = device;
        entry.stamped = true;
        // native stays empty where the text path leads back to the entry. Below a directory given
        // by its bytes it is set for every entry, because the directory's text cannot be relied on
        // to reach its children, even those with ASCII names.
        if (oddDir || !roundTrips(name))
            entry.native = native;
        entry.name = QFile::decodeName(name);
        entry.dir = dirPath;
        result.append(entry);
    }
    ::closedir(dir);
    // Stable, so names that compare as equal keep the order in which the directory gave them.
    std::stable_sort(result.begin(), result.end(), listedBefore);
    return result;
}

} // namespace

QList<HListedEntry> HFileSystem::listDir(const QString &dirPath, const QByteArray &nativeDir)
{
    // The bytes are passed just for a directory whose text path does not lead back to it; they are
    // then used for the system calls and dirPath becomes the entries' dir.
    if (nativeDir.isEmpty())
        return listNative(dirPath, QFile::encodeName(dirPath), false);
    return listNative(dirPath, nativeDir, true);
}

HEntryFacts HFileSystem::factsOf(const QByteArray &path)
{
    HEntryFacts facts;
    // Set before the lookup: read with found still false means the entry was looked for and not
    // reached.
    facts.read = true;
    struct statx sx;
    // Without AT_SYMLINK_NOFOLLOW a link reports the size and times of its target, unlike stampOf,
    // which describes the link itself.
    if (path.isEmpty() ||
        ::statx(AT_FDCWD, path.constData(), 0, STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) != 0)
        return facts;
    const auto ms = [](const statx_timestamp &t) {
        // Cut to whole milliseconds: 5 s and 250,999,999 ns give 5250.
        return qint64(t.tv_sec) * 1000 + qint64(t.tv_nsec) / 1000000;
    };
    facts.found = true;
    facts.size = qint64(sx.stx_size);
    facts.hasModified = (sx.stx_mask & STATX_MTIME) != 0;
    facts.modifiedMs = facts.hasModified ? ms(sx.stx_mtime) : 0;
    // Not every file system records a birth time; the mask tells whether stx_btime was filled in.
    facts.hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
    facts.birthMs = facts.hasBirth ? ms(sx.stx_btime) : 0;
    return facts;
}

bool HFileSystem::stampOf(const QByteArray &path, HEntryStamp &stamp)
{
    // stamp is written only on success, so after false it holds what the caller put there.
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
    // The check and the rename are one step in the kernel, so no other process can create the
    // target in between.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) {
        // A case-only change on a case-insensitive file system names the same entry;
        // two hard links of one file do too, and there rename() would do nothing.
        struct stat a, b;
        // Same device and inode prove that both names reach one entry, and a link count of 1 rules
        // out a second hard link. Directories are exempt from the count, since their
        // subdirectories commonly raise it.
        if (caseOnly && ::lstat(from.constData(), &a) == 0 && ::lstat(to.constData(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino && (S_ISDIR(a.st_mode) || a.st_nlink == 1))
            return ::rename(from.constData(), to.constData()) == 0;
        return false;
    }
    // EINVAL is a file system without RENAME_NOREPLACE, ENOSYS a kernel without the call; any
    // other error is a real failure that the ways below would not cure.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace: a hard link fails on an existing target.
    if (!isDir) {
        // Directories cannot be hard linked, so they go straight to the check below.
        if (::link(from.constData(), to.constData()) == 0) {
            // For a moment the file has both names. If the old one cannot be removed, the new one
            // is taken back, so that the file does not stay under two names.
            if (::unlink(from.constData()) == 0)
                return true;
            ::unlink(to.constData());
            return false;
        }
        // These errors say that hard links are not possible here; others, such as EEXIST for a
        // taken target, end the attempt.
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
            return false;
    }
    struct stat st;
    // lstat also sees a dangling link as a taken name. An error other than ENOENT leaves it open
    // whether the target exists, so nothing is renamed.
    if (::lstat(to.constData(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

int HFileSystem::nameMax()
{
    return NAME_MAX;
}

int HFileSystem::syncDir(const QByteArray &path)
{
    // An fsync of the directory itself is what puts renamed or created names on disk; syncing a
    // file does not cover its entry.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Kept before close, which may change errno.
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

QByteArray HFileSystem::realPath(const QByteArray &path)
{
    // With a null buffer realpath allocates the result, which has to be freed once copied into the
    // QByteArray.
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
    // A shared lock fails only against an exclusive one, such as HAppendFile holds. LOCK_NB makes
    // it answer at once, and closing the descriptor gives up a lock the probe obtained.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

HAppendFile::~HAppendFile()
{
    close();
}

int HAppendFile::create(const QByteArray &path)
{
    // A file still open is closed first, releasing its lock, even if the new one then fails to
    // open.
    close();
    // O_EXCL turns an existing path into EEXIST instead of opening it; 0600 keeps the new file to
    // its owner.
    return keepLocked(
        ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
}

int HAppendFile::open(const QByteArray &path)
{
    close();
    // Without O_CREAT a missing file is an error, and O_NOFOLLOW refuses a path whose last part is
    // a symbolic link.
    return keepLocked(::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW));
}

// The file is ours only while nobody else holds it: an execution or an undo.
int HAppendFile::keepLocked(int fd)
{
    // Takes over fd and must be called directly on the result of open, as errno is read here. On
    // failure the descriptor is closed and m_fd stays -1.
    if (fd < 0)
        return errno;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    // The lock lasts as long as this descriptor is open, so close() is also what releases it.
    m_fd = fd;
    return 0;
}

int HAppendFile::append(const char *data, qsizetype size)
{
    if (m_fd < 0)
        return EBADF;
    // write may take fewer bytes than asked: of 10 bytes with 4 written, the next round starts at
    // byte 4 with 6 left. After an error, part of the data may already be in the file.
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
    // Because of O_APPEND the next append lands at the new end, not at the old offset.
    return ::ftruncate(m_fd, off_t(size)) == 0 ? 0 : errno;
}

void HAppendFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second close, such as the destructor's, do nothing; the number may by then belong to
    // another file.
    m_fd = -1;
}

namespace {

// While true, HDirHandle::renameNoReplace skips renameat2 on every device;
// HFileSystem::renameNoReplace does not look at it.
bool g_noReplaceRefused = false;

// Devices whose file system refused RENAME_NOREPLACE once: asking again for
// every one of 100,000 renames would only double the system calls.
QSet<quint64> &refusingDevices()
{
    static QSet<quint64> devices;
    return devices;
}

} // namespace

void HFileSystem::setNoReplaceRefused(bool refused)
{
    g_noReplaceRefused = refused;
    // Cleared in both directions, so after a change each device is asked afresh.
    refusingDevices().clear();
}

HDirHandle::HDirHandle(const QByteArray &path) : m_path(path)
{
    // The descriptor stays with this directory even if its path is renamed later, and spares
    // resolving the path for each name.
    m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    // Looks up name inside the open directory; with no directory open the call itself fails with
    // EBADF for a relative name.
    if (::statx(m_fd, name.constData(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &sx) != 0)
        return errno;
    stamp.device = deviceNumber(sx);
    stamp.inode = sx.stx_ino;
    stamp.type = sx.stx_mode & S_IFMT;
    return 0;
}

bool HDirHandle::forEachName(const std::function<void(const QByteArray &, quint64)> &visit) const
{
    // A listing of its own: readdir moves the position of the descriptor it reads.
    const int fd = m_fd < 0 ? -1 : ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // fdopendir takes over fd, so closedir closes it; only when it fails does fd have to be closed
    // here.
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    while (const dirent *e = ::readdir(dir)) {
        // Skips "." and ".." alone: other hidden names are visited, while listDir leaves them out.
        if (e->d_name[0] == '.' &&
            (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0)))
            continue;
        // fromRawData does not copy: the bytes are valid only during the visit, and a visitor that
        // keeps the name needs a deep copy.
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
    struct stat dirStat;
    // Keys of refusingDevices are st_dev values, which are put together differently from those of
    // deviceNumber; the two must not be mixed.
    const quint64 device = ::fstat(m_fd, &dirStat) == 0 ? quint64(dirStat.st_dev) : 0;
    const bool refused = g_noReplaceRefused || refusingDevices().contains(device);
    if (!refused) {
        if (::renameat2(m_fd, from.constData(), m_fd, to.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // Later renames on this device go straight to the hard link.
        refusingDevices().insert(device);
    }
    // The file system cannot refuse to replace: a hard link fails on an existing target.
    if (!isDir) {
        if (::linkat(m_fd, from.constData(), m_fd, to.constData(), 0) == 0) {
            if (::unlinkat(m_fd, from.constData(), 0) == 0)
                return 0;
            // Saved before the new name is taken back, so the caller learns why the old one could
            // not be removed.
            const int error = errno;
            ::unlinkat(m_fd, to.constData(), 0);
            return error;
        }
        // EMLINK means the file already has as many links as allowed; a plain rename needs no
        // further one.
        if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK)
            return errno;
    }
    struct stat st;
    if (::fstatat(m_fd, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::renameat(m_fd, from.constData(), m_fd, to.constData()) == 0 ? 0 : errno;
}

#else

QList<HListedEntry> HFileSystem::listDir(const QString &dirPath, const QByteArray &)
{
    QList<HListedEntry> result;
    // The flags give the order of listedBefore: names ignoring case, directories last. Stamps and
    // native paths stay unset here.
    const QFileInfoList entries =
        QDir(dirPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
    result.reserve(entries.size());
    for (const QFileInfo &info : entries) {
        HListedEntry entry;
        entry.dir = dirPath;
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

HEntryFacts HFileSystem::factsOf(const QByteArray &path)
{
    HEntryFacts facts;
    facts.read = true;
    const QFileInfo info(QFile::decodeName(path));
    // exists() follows links, so a dangling one counts as not found.
    if (path.isEmpty() || !info.exists())
        return facts;
    facts.found = true;
    facts.size = info.size();
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    facts.hasModified = modified.isValid();
    facts.modifiedMs = facts.hasModified ? modified.toMSecsSinceEpoch() : 0;
    const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    facts.hasBirth = birth.isValid();
    facts.birthMs = facts.hasBirth ? birth.toMSecsSinceEpoch() : 0;
    return facts;
}

bool HFileSystem::stampOf(const QByteArray &, HEntryStamp &)
{
    // No inode is read here, so callers get no identity to compare.
    return false;
}

bool HFileSystem::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir,
                                  bool caseOnly)
{
    const QString src = QFile::decodeName(from);
    const QString dst = QFile::decodeName(to);
    // In a case-only change on a case-insensitive disk the target found would be the source
    // itself, so the check is skipped.
    if (!caseOnly && QFileInfo::exists(dst))
        return false;
    if (isDir)
        return QDir(src).rename(src, dst);
    return QFile::rename(src, dst);
}

int HFileSystem::nameMax()
{
    return 255;
}

void HFileSystem::setNoReplaceRefused(bool) {}

int HFileSystem::syncDir(const QByteArray &)
{
    return 0;
}

QByteArray HFileSystem::realPath(const QByteArray &path)
{
    // canonicalFilePath is empty for a path that does not exist, matching the empty result of a
    // failed realpath.
    return QFile::encodeName(QFileInfo(QFile::decodeName(path)).canonicalFilePath());
}

bool HFileSystem::isLocked(const QByteArray &)
{
    return false;
}

// Without a lock of the system: the file is only held open.
HAppendFile::~HAppendFile()
{
    close();
}

int HAppendFile::create(const QByteArray &path)
{
    close();
    if (QFileInfo::exists(QFile::decodeName(path)))
        return EEXIST;
    auto *file = new QFile(QFile::decodeName(path));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return EACCES;
    }
    m_file = file;
    // Merely marks the file as open; the data goes through m_file.
    m_fd = 0;
    return 0;
}

int HAppendFile::open(const QByteArray &path)
{
    close();
    auto *file = new QFile(QFile::decodeName(path));
    // Opening for append would create a missing file, hence the check. Every failure is reported
    // as ENOENT, whatever its cause.
    if (!file->exists() || !file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        delete file;
        return ENOENT;
    }
    m_file = file;
    m_fd = 0;
    return 0;
}

int HAppendFile::append(const char *data, qsizetype size)
{
    if (!m_file)
        return EBADF;
    // The flush hands QFile's buffer to the system, so a write error shows up in this call rather
    // than in a later one.
    return m_file->write(data, size) == size && m_file->flush() ? 0 : EIO;
}

int HAppendFile::sync()
{
    return m_file ? 0 : EBADF;
}

int HAppendFile::truncate(qint64 size)
{
    // With no file open this gives EIO, where append and sync give EBADF.
    return m_file && m_file->resize(size) ? 0 : EIO;
}

void HAppendFile::close()
{
    delete m_file;
    m_file = nullptr;
    m_fd = -1;
}

HDirHandle::HDirHandle(const QByteArray &path) : m_path(path)
{
    // Nothing is held open: 0 just records that the directory existed, and later calls build full
    // paths from m_path.
    m_fd = QFileInfo(QFile::decodeName(path)).isDir() ? 0 : -1;
}

HDirHandle::~HDirHandle() = default;

bool HDirHandle::isOpen() const
{
    return m_fd >= 0;
}

int HDirHandle::stampOf(const QByteArray &name, HEntryStamp &) const
{
    // Tells existence only; the stamp is left untouched.
    return QFileInfo::exists(QFile::decodeName(m_path + '/' + name)) ? 0 : ENOENT;
}

bool HDirHandle::forEachName(const std::function<void(const QByteArray &, quint64)> &visit) const
{
    const QDir dir(QFile::decodeName(m_path));
    if (!dir.exists())
        return false;
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The inode is passed as 0, so visitors cannot identify entries by it.
    for (const QString &name : names)
        visit(QFile::encodeName(name), 0);
    return true;
}

int HDirHandle::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir) const
{
    const QByteArray prefix = m_path + '/';
    // toLower changes ASCII letters only, so "A.txt" to "a.txt" counts as case-only, while "É" to
    // "é" does not.
    if (HFileSystem::renameNoReplace(prefix + from, prefix + to, isDir,
                                     from.toLower() == to.toLower()))
        return 0;
    // The bool gives no reason, so the target is looked at afterwards to tell a taken name from
    // other failures.
    return QFileInfo::exists(QFile::decodeName(prefix + to)) ? EEXIST : EIO;
}

#endif
