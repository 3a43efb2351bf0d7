// Where the system's own calls are not at hand: the same operations through
// Qt, which checks before it renames and knows no entry identity.
#include <QtGlobal>

#ifndef Q_OS_LINUX

#include "engine/system/hfilesystem.h"
#include "engine/system/hnamerules.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStorageInfo>

#include <cerrno>

// Answers the file system interface with Qt's path-based classes, converting between encoded bytes
// and QString at the edges. The open state lies in m_file and m_lock, while m_fd is a mere mark, 0
// for open and -1 for closed, and must not be passed to a system call. HDirHandle keeps no
// directory open: it joins m_path and a name anew for each call, so it acts on whatever the path
// names at that moment. Questions Qt has no answer to get a fixed reply.
QList<HListedEntry> HFileSystem::listDir(const QString &dirPath, int *error)
{
    QList<HListedEntry> result;
    if (error)
        *error = QFileInfo(dirPath).isReadable() ? 0 : EACCES;
    const QFileInfoList entries =
        QDir(dirPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
    result.reserve(entries.size());
    for (const QFileInfo &info : entries) {
        HListedEntry entry;
        entry.dir = dirPath;
        entry.name = info.fileName();
        // QFileInfo looks through links, so a link to a directory is a Dir with isLink set. What
        // is neither file nor directory is dropped below.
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
    // Set even when nothing is there: read tells that the question was answered, found tells what
    // the answer was.
    facts.read = true;
    const QFileInfo info(QFile::decodeName(path));
    if (path.isEmpty() || !info.exists())
        return facts;
    facts.found = true;
    facts.size = info.size();
    const QDateTime modified = info.fileTime(QFileDevice::FileModificationTime);
    facts.hasModified = modified.isValid();
    // A 0 alone could also be the epoch itself, so hasModified must be looked at first; the birth
    // time works the same way.
    facts.modifiedMs = facts.hasModified ? modified.toMSecsSinceEpoch() : 0;
    const QDateTime birth = info.fileTime(QFileDevice::FileBirthTime);
    facts.hasBirth = birth.isValid();
    facts.birthMs = facts.hasBirth ? birth.toMSecsSinceEpoch() : 0;
    return facts;
}

// No stamp can be had here, and the caller's one is left untouched.
bool HFileSystem::stampOf(const QByteArray &, HEntryStamp &)
{
    return false;
}

bool HFileSystem::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir,
                                  bool caseOnly)
{
    const QString src = QFile::decodeName(from);
    const QString dst = QFile::decodeName(to);
    // Where case is ignored, renaming "Photo" to "photo" would find the source itself as the
    // target, so a case-only change skips this look.
    if (!caseOnly && QFileInfo::exists(dst))
        return false;
    if (isDir)
        return QDir(src).rename(src, dst);
    return QFile::rename(src, dst);
}

bool HFileSystem::keepsBirthTime(qint64)
{
    return true;
}

void HFileSystem::setFileSystemTypeForTest(qint64) {}

int HFileSystem::nameMax()
{
    return 255;
}

void HFileSystem::setNoReplaceRefused(bool) {}

int HFileSystem::syncDir(const QByteArray &)
{
    return 0;
}

// Empty when the path does not exist, as canonicalFilePath gives nothing then.
QByteArray HFileSystem::realPath(const QByteArray &path)
{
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
    m_fd = 0;
    return 0;
}

int HAppendFile::open(const QByteArray &path)
{
    close();
    auto *file = new QFile(QFile::decodeName(path));
    // Opening for writing would create a missing file, so existence is asked first. Either failure
    // is reported as ENOENT.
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
    if (s_failingWrites != 0)
        return s_failingWrites;
    // QFile buffers, so a full count from write only says the bytes were accepted; the flush hands
    // them to the system and brings a failure out in this call.
    return m_file->write(data, size) == size && m_file->flush() ? 0 : EIO;
}

int HAppendFile::sync()
{
    return m_file ? 0 : EBADF;
}

int HAppendFile::truncate(qint64 size)
{
    // A closed file gives EIO here as well, not the EBADF of append.
    return m_file && m_file->resize(size) ? 0 : EIO;
}

void HAppendFile::close()
{
    delete m_file;
    m_file = nullptr;
    m_fd = -1;
}

// QLockFile knows no shared lock: shared holders take none, so that only two
// exclusive holders exclude each other.
HLockFile::~HLockFile()
{
    release();
}

int HLockFile::tryLock(const QByteArray &path, Mode mode)
{
    release();
    if (mode == Mode::Shared)
        return 0;
    auto *lock = new QLockFile(QFile::decodeName(path));
    // With 0 a lock never goes stale by age, so a long-running holder keeps it.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        // LockFailedError means another holder, reported as EWOULDBLOCK just as flock would; other
        // errors mean the lock file could not be made or used.
        const bool held = lock->error() == QLockFile::LockFailedError;
        delete lock;
        return held ? EWOULDBLOCK : EACCES;
    }
    m_lock = lock;
    return 0;
}

void HLockFile::release()
{
    delete m_lock;
    m_lock = nullptr;
}

HDirHandle::HDirHandle(const QByteArray &path) : m_path(path)
{
    // Looked at once: isOpen keeps this answer even if the directory goes away later.
    m_fd = QFileInfo(QFile::decodeName(path)).isDir() ? 0 : -1;
}

HDirHandle::~HDirHandle() = default;

bool HDirHandle::isOpen() const
{
    return m_fd >= 0;
}

// A 0 says only that the name exists; the stamp is not filled in.
int HDirHandle::stampOf(const QByteArray &name, HEntryStamp &) const
{
    return QFileInfo::exists(QFile::decodeName(m_path + '/' + name)) ? 0 : ENOENT;
}

HNameRules HFileSystem::nameRulesOf(const QByteArray &)
{
    return HNameRules();
}

void HFileSystem::forgetNameRules() {}

bool HDirHandle::isMountPoint(const QByteArray &name) const
{
    // Made absolute because rootPath is: "usb" in "/media" becomes "/media/usb", a mount point if
    // its volume's root is that same path and not one if the root is "/".
    const QString path = QFileInfo(QFile::decodeName(m_path + '/' + name)).absoluteFilePath();
    return QFileInfo(path).isDir() && QStorageInfo(path).rootPath() == path;
}

bool HDirHandle::forEachName(const std::function<void(const QByteArray &, quint64)> &visit) const
{
    const QDir dir(QFile::decodeName(m_path));
    if (!dir.exists())
        return false;
    // The names are gathered before the first visit, so a visitor may rename or remove entries
    // without disturbing the walk. The 0 passed along stands for an inode number not known.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        visit(QFile::encodeName(name), 0);
    return true;
}

int HDirHandle::renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir) const
{
    const QByteArray prefix = m_path + '/';
    // "A.txt" to "a.txt" compares equal in lower case and so counts as case-only.
    if (HFileSystem::renameNoReplace(prefix + from, prefix + to, isDir,
                                     from.toLower() == to.toLower()))
        return 0;
    // The rename gives only true or false, so the error is worked out afterwards: EEXIST if the
    // target is there now, otherwise EIO.
    return QFileInfo::exists(QFile::decodeName(prefix + to)) ? EEXIST : EIO;
}

#endif
