/*
 * Builds, changes and inspects real files below a temporary directory and removes them at the end.
 * Ordinary names go through Qt's path calls; names with raw bytes and paths too long for the
 * system go through descriptors. For the latter, openParent walks to the parent directory and the
 * calling method makes one system call there on the last name, then closes the descriptor.
 * Failures come back as return values, so a test has to check them.
 */
#include "tests/testtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/system/hfilesystem.h"

namespace {

// Empties the directory fd by descriptors, so neither a path longer than the
// system allows nor a directory without write permission is left behind.
void removeContents(int fd)
{
    ::fchmod(fd, 0700);
    // closedir closes the descriptor that fdopendir was given, so the stream gets a copy and fd
    // stays open for the caller to close.
    DIR *dir = ::fdopendir(::dup(fd));
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        struct stat st;
        // Links are not followed: a link to a directory is unlinked as a link, and what it points
        // at stays untouched.
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0) {
                // Goes down first, because AT_REMOVEDIR removes only an empty directory.
                removeContents(sub);
                ::close(sub);
            }
            ::unlinkat(fd, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(fd, name, 0);
        }
    }
    ::closedir(dir);
}

// The directory holding rel (as the system spells it), opened by descriptors
// a name at a time, so that a path longer than the system takes is reached
// without the engine's help; name gets rel's last part. -1 when it cannot be
// reached.
int openParent(const QString &top, const QByteArray &rel, QByteArray &name)
{
    // O_PATH needs no read permission on the directory itself and still serves as the starting
    // point for the *at calls.
    int fd = ::open(QFile::encodeName(top).constData(), O_PATH | O_DIRECTORY);
    QList<QByteArray> parts = rel.split('/');
    // Drops the empty parts, so "a//b", "/a/b" and "a/b/" all mean a/b below the top.
    parts.removeAll(QByteArray());
    // Stops before the last part: for "a/b/c" it opens a, then b, and leaves "c" for name. Each
    // parent is closed once its child has been tried, and a failed openat leaves -1 in fd, which
    // ends the loop and is returned.
    for (qsizetype i = 0; fd >= 0 && i + 1 < parts.size(); ++i) {
        const int sub = ::openat(fd, parts.at(i).constData(), O_PATH | O_DIRECTORY);
        ::close(fd);
        fd = sub;
    }
    // An empty rel means the top itself, reached as "." from its own descriptor.
    name = parts.isEmpty() ? QByteArray(".") : parts.last();
    return fd;
}

// Gives everything below the directory fd to user (and the group of the
// same number), by descriptors: at any depth.
bool giveContents(int fd, uid_t user)
{
    // A copy again, as in removeContents: the caller keeps and closes fd.
    DIR *dir = ::fdopendir(::dup(fd));
    if (!dir)
        return false;
    bool given = true;
    while (const dirent *e = ::readdir(dir)) {
        const char *name = e->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        // Changes the owner of a link itself, not of its target, which may lie outside the tree.
        // The first failure ends the walk and makes the whole result false.
        if (::fchownat(fd, name, user, gid_t(user), AT_SYMLINK_NOFOLLOW) != 0) {
            given = false;
            break;
        }
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            // A subdirectory that cannot be opened counts as a failure, since its contents would
            // keep their old owner.
            given = sub >= 0 && giveContents(sub, user);
            if (sub >= 0)
                ::close(sub);
            if (!given)
                break;
        }
    }
    ::closedir(dir);
    return given;
}

} // namespace

TestTree::TestTree()
{
    // Resolves links in the temporary path, so that paths built from m_top contain none above the
    // tree.
    m_top = QFileInfo(m_dir.path()).canonicalFilePath();
}

// The body runs before m_dir is destroyed, so QTemporaryDir's own removal, which goes by path,
// finds the tree already emptied by descriptors.
TestTree::~TestTree()
{
    const int fd = ::open(QFile::encodeName(m_top).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        removeContents(fd);
        ::close(fd);
    }
}

// For example, nest("d", "x", 2, "f") makes d/x/f containing "1" and d/x/x/f containing "2". It
// fails if d/x exists already, and levels made before a failure stay.
bool TestTree::nest(const QString &rel, const QString &name, int levels, const QString &file)
{
    if (!dir(rel))
        return false;
    const QByteArray dirName = QFile::encodeName(name);
    const QByteArray fileName = QFile::encodeName(file);
    int fd = ::open(QFile::encodeName(path(rel)).constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 1; fd >= 0 && level <= levels; ++level) {
        if (::mkdirat(fd, dirName.constData(), 0755) != 0) {
            ::close(fd);
            return false;
        }
        // The parent is closed as soon as the child has been opened, so the depth is not bound by
        // the number of descriptors a process may hold.
        const int sub = ::openat(fd, dirName.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = sub;
        // If the directory could not be opened, fd is -1, this open fails as well and the level
        // ends in the !written branch.
        const int f = ::openat(fd, fileName.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const QByteArray content = QByteArray::number(level);
        const bool written =
            f >= 0 && ::write(f, content.constData(), content.size()) == qsizetype(content.size());
        if (f >= 0)
            ::close(f);
        if (!written) {
            ::close(fd);
            return false;
        }
    }
    // Catches a rel that could not be opened at the start; with levels 0 the loop is skipped and
    // only rel is made.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool TestTree::rawFile(const QByteArray &rel, const QByteArray &content)
{
    QByteArray name;
    const int dir = openParent(m_top, rel, name);
    // Replaces the content of an existing file. The parent must exist, since openParent makes no
    // directories.
    const int f =
        dir < 0 ? -1 : ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (dir >= 0)
        ::close(dir);
    if (f < 0)
        return false;
    const bool written =
        ::write(f, content.constData(), content.size()) == qsizetype(content.size());
    ::close(f);
    return written;
}

QString TestTree::path(const QString &rel) const
{
    return rel.isEmpty() ? m_top : m_top + QLatin1Char('/') + rel;
}

// A name that is no UTF-8 (HFileSystem::decodeName's escaped bytes) reaches
// the disk only through the system calls: Qt would write U+FFFD instead.
bool TestTree::rawDir(const QString &rel)
{
    QByteArray at = HFileSystem::encodeName(m_top);
    for (const QString &part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at += '/' + HFileSystem::encodeName(part);
        // A directory that is there already is no error, so several entries can share their
        // parents.
        if (::mkdir(at.constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool TestTree::file(const QString &rel, const QByteArray &content, const QDateTime &modified)
{
    if (HFileSystem::hasRawBytes(rel)) {
        const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
        // The parents are made first because rawFile needs them: "d/x" calls rawDir for "d", while
        // a name without a slash lies in the top and needs none.
        return (slash < 0 || rawDir(rel.left(slash))) &&
               rawFile(HFileSystem::encodeName(rel), content) &&
               (!modified.isValid() || setModified(rel, modified));
    }
    const QString full = path(rel);
    if (!QDir().mkpath(QFileInfo(full).path()))
        return false;
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return false;
    // Buffered bytes written at close would stamp the file with the current time.
    if (!f.flush())
        return false;
    // An invalid date, the default, leaves the time of writing. The file must still be open here,
    // as setFileTime works on its handle.
    if (modified.isValid())
        return f.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

bool TestTree::dir(const QString &rel)
{
    if (HFileSystem::hasRawBytes(rel))
        return rawDir(rel);
    return QDir().mkpath(path(rel));
}

bool TestTree::setMode(const QString &rel, uint mode)
{
    QByteArray name;
    const int dir = openParent(m_top, HFileSystem::encodeName(rel), name);
    // Without a flag fchmodat follows a link, so for a link it is the target's mode that changes.
    const bool set = dir >= 0 && ::fchmodat(dir, name.constData(), mode_t(mode), 0) == 0;
    if (dir >= 0)
        ::close(dir);
    return set;
}

bool TestTree::setModified(const QString &rel, const QDateTime &modified)
{
    // QFile refuses to open a directory, so its times are set by the system call.
    const qint64 ms = modified.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; only the second element, the modification time, is set.
    times[0].tv_nsec = UTIME_OMIT;
    // Splits milliseconds into seconds and nanoseconds: 1500 ms gives 1 and 500000000.
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000;
    QByteArray name;
    const int dir = openParent(m_top, HFileSystem::encodeName(rel), name);
    const bool set = dir >= 0 && ::utimensat(dir, name.constData(), times, 0) == 0;
    if (dir >= 0)
        ::close(dir);
    return set;
}

bool TestTree::symlink(const QString &target, const QString &rel)
{
    const QString full = path(rel);
    // PATH_MAX counts the terminating null byte, hence the strict comparison. On this short way
    // missing parents are made; on the long way below they must exist.
    if (QFile::encodeName(full).size() < PATH_MAX) {
        QDir().mkpath(QFileInfo(full).path());
        return QFile::link(target, full);
    }
    QByteArray name;
    const int dir = openParent(m_top, HFileSystem::encodeName(rel), name);
    const bool made =
        dir >= 0 && ::symlinkat(QFile::encodeName(target).constData(), dir, name.constData()) == 0;
    if (dir >= 0)
        ::close(dir);
    return made;
}

bool TestTree::move(const QString &from, const QString &to)
{
    QByteArray fromName, toName;
    const int fromDir = openParent(m_top, HFileSystem::encodeName(from), fromName);
    const int toDir = openParent(m_top, HFileSystem::encodeName(to), toName);
    // As rename does, this replaces a file already at the new name. Both parent directories must
    // exist.
    const bool moved = fromDir >= 0 && toDir >= 0 &&
                       ::renameat(fromDir, fromName.constData(), toDir, toName.constData()) == 0;
    for (const int fd : {fromDir, toDir}) {
        if (fd >= 0)
            ::close(fd);
    }
    return moved;
}

bool TestTree::make(const QStringList &entries)
{
    // Stops at the first failure and leaves what was made before. "d/" makes a directory d, "d/a"
    // a file containing "d/a".
    for (const QString &e : entries) {
        const bool ok = e.endsWith(QLatin1Char('/')) ? dir(e.chopped(1)) : file(e, e.toUtf8());
        if (!ok)
            return false;
    }
    return true;
}

bool TestTree::exists(const QString &rel) const
{
    // Inode 0 stands for a missing entry. A link counts as existing even when its target does not.
    return inode(rel) != 0;
}

quint64 TestTree::inode(const QString &rel) const
{
    QByteArray name;
    const int dir = openParent(m_top, HFileSystem::encodeName(rel), name);
    struct stat st;
    const bool found = dir >= 0 && ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (dir >= 0)
        ::close(dir);
    return found ? quint64(st.st_ino) : 0;
}

QByteArray TestTree::read(const QString &rel) const
{
    QByteArray content;
    QByteArray name;
    const int dir = openParent(m_top, HFileSystem::encodeName(rel), name);
    const int f = dir < 0 ? -1 : ::openat(dir, name.constData(), O_RDONLY);
    if (dir >= 0)
        ::close(dir);
    // A file that cannot be opened gives the same empty result as an empty one; exists tells a
    // missing file apart.
    if (f < 0)
        return content;
    char buffer[4096];
    // Ends at the end of the file or on a read error, and what was read until then is returned.
    for (ssize_t got; (got = ::read(f, buffer, sizeof buffer)) > 0;)
        content.append(buffer, got);
    ::close(f);
    return content;
}

namespace {

// Every entry below the directory fd, as the system spells it, directories
// with a '/'; by descriptors, so that no path grows too long for the system.
void listRaw(int fd, const QByteArray &rel, QList<QByteArray> &into)
{
    // Unlike the two walkers above, this one takes over fd: closedir closes it, or the failure
    // branch does, so callers must not.
    DIR *d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            // Listed before it is opened, so a directory that cannot be read still appears,
            // without its contents.
            into << rel + name + '/';
            const int sub = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0)
                listRaw(sub, rel + name + '/', into);
        } else {
            into << rel + name;
        }
    }
    ::closedir(d);
}

} // namespace

QList<QByteArray> TestTree::rawEntries() const
{
    QList<QByteArray> result;
    const int fd = ::open(HFileSystem::encodeName(m_top).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
        listRaw(fd, QByteArray(), result);
    // readdir gives entries in no fixed order; sorting makes lists comparable.
    std::sort(result.begin(), result.end());
    return result;
}

QStringList TestTree::entries() const
{
    QStringList result;
    for (const QByteArray &rel : rawEntries())
        result << HFileSystem::decodeName(rel);
    // Sorted again because QString compares UTF-16 units, whose order can differ from that of the
    // bytes.
    result.sort();
    return result;
}

// Gives 1 when check() held and 0 when it did not. Under root, check() runs in a forked child, so
// what it changes in memory is lost to the caller; otherwise it runs in this process.
int TestTree::runUnprivileged(const std::function<bool()> &check)
{
    if (::geteuid() != 0)
        return check() ? 1 : 0;
    const uid_t nobody = 65534;
    // Others must reach the tree; permissions inside it are the test's business.
    for (QString dir = m_top; !dir.isEmpty() && dir != QLatin1String("/");
         dir = QFileInfo(dir).path())
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther);
    QFile::setPermissions(m_top, QFile::permissions(m_top) | QFileDevice::ReadOther |
                                     QFileDevice::WriteOther | QFileDevice::ExeOther);
    const int top = ::open(QFile::encodeName(m_top).constData(), O_RDONLY | O_DIRECTORY);
    // Only the contents change owner; the top stays root's and is opened through its permission
    // bits above.
    const bool given = top >= 0 && giveContents(top, nobody);
    if (top >= 0)
        ::close(top);
    if (!given)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    // The child leaves by _exit, so that it neither goes on with the test nor runs destructors
    // that would remove the tree its parent still uses.
    if (pid == 0) {
        // The group goes first, because without root's user id setgid would be refused. Exit code
        // 2 marks that the change failed.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    // Only codes 0 and 1 are verdicts; code 2, a death by signal or a failed wait gives -1.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return WEXITSTATUS(status);
}
