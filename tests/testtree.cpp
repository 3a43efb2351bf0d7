#include "testtree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TestTree::TestTree()
{
    m_top = QFileInfo(m_dir.path()).canonicalFilePath();
}

QString TestTree::path(const QString &rel) const
{
    return rel.isEmpty() ? m_top : m_top + QLatin1Char('/') + rel;
}

bool TestTree::file(const QString &rel, const QByteArray &content, const QDateTime &modified)
{
    const QString full = path(rel);
    if (!QDir().mkpath(QFileInfo(full).path()))
        return false;
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return false;
    // Buffered bytes written at close would stamp the file with the current time.
    if (!f.flush())
        return false;
    if (modified.isValid())
        return f.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

bool TestTree::dir(const QString &rel)
{
    return QDir().mkpath(path(rel));
}

bool TestTree::setModified(const QString &rel, const QDateTime &modified)
{
    // QFile refuses to open a directory, so its times are set by the system call.
    const qint64 ms = modified.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path(rel)).constData(), times, 0) == 0;
}

bool TestTree::symlink(const QString &target, const QString &rel)
{
    const QString full = path(rel);
    QDir().mkpath(QFileInfo(full).path());
    return QFile::link(target, full);
}

bool TestTree::make(const QStringList &entries)
{
    for (const QString &e : entries) {
        const bool ok = e.endsWith(QLatin1Char('/')) ? dir(e.chopped(1)) : file(e, e.toUtf8());
        if (!ok)
            return false;
    }
    return true;
}

bool TestTree::exists(const QString &rel) const
{
    return QFileInfo(path(rel)).exists() || QFileInfo(path(rel)).isSymLink();
}

QByteArray TestTree::read(const QString &rel) const
{
    QFile f(path(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TestTree::entries() const
{
    QStringList result;
    QDirIterator it(m_top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString rel = info.filePath().mid(m_top.size() + 1);
        if (info.isDir() && !info.isSymLink())
            rel += QLatin1Char('/');
        result << rel;
    }
    result.sort();
    return result;
}

int TestTree::runUnprivileged(const std::function<bool()> &check)
{
    if (::geteuid() != 0)
        return check() ? 1 : 0;
    const uid_t nobody = 65534;
    // Others must reach the tree; permissions inside it are the test's business.
    for (QString dir = m_top; !dir.isEmpty() && dir != QLatin1String("/");
         dir = QFileInfo(dir).path())
        QFile::setPermissions(dir, QFile::permissions(dir) | QFileDevice::ExeOther);
    QDirIterator it(m_top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QFile::setPermissions(m_top, QFile::permissions(m_top) | QFileDevice::ReadOther |
                                     QFileDevice::WriteOther | QFileDevice::ExeOther);
    while (it.hasNext()) {
        const QString p = it.next();
        if (::chown(QFile::encodeName(p).constData(), nobody, nobody) != 0)
            return -1;
    }
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(2);
        ::_exit(check() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    return WEXITSTATUS(status);
}
