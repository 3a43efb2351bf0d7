#ifndef ZELVANE_ENGINE_HFILESYSTEM_H
#define ZELVANE_ENGINE_HFILESYSTEM_H

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <functional>

// What an entry is, as a listing found it.
enum class HEntryKind
{
    Unknown, // not listed by us: ask its QFileInfo
    File,
    Dir
};

// What tells one entry from another that took its name since.
struct HEntryStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    quint32 type = 0; // file type bits of the mode, a link's own

    // Whether both name one entry: the one comparison of identities.
    bool sameEntry(const HEntryStamp &other) const
    {
        return device == other.device && inode == other.inode && type == other.type;
    }
};

// What a file list shows of an entry: size and times (of a link's target, as
// a file manager shows them), read with one call when first asked for.
struct HEntryFacts
{
    bool read = false;  // asked for
    bool found = false; // the entry was there
    bool hasModified = false;
    bool hasBirth = false; // not every file system keeps it
    qint64 size = 0;
    qint64 modifiedMs = 0; // since the epoch
    qint64 birthMs = 0;
};

// One entry of a directory listing.
struct HListedEntry
{
    // The listed directory's path, shared by all entries of one listing.
    QString dir;
    QString name;
    // The entry's path as the system spells it; set only where that path is no
    // valid UTF-8 and cannot be rebuilt from the QString one.
    QByteArray native;
    HEntryKind kind = HEntryKind::Unknown;
    bool isLink = false;
    bool stamped = false; // stamp holds the entry's identity
    HEntryStamp stamp;

    QString path() const;
};

// The engine's only door to the operating system's file interface: listing,
// identifying and renaming entries. Everything else goes through Qt.
namespace HFileSystem {

// dir and name joined by one '/'.
QString childPath(const QString &dir, const QString &name);
HEntryFacts factsOf(const QByteArray &path);

// Lists dirPath (or nativeDir, where its name is no valid UTF-8): files by name
// ignoring case, then directories; hidden entries and anything that is neither
// file nor directory (after following a link) are left out. Where the system
// tells, each entry comes stamped with its identity.
QList<HListedEntry> listDir(const QString &dirPath, const QByteArray &nativeDir);

// The identity of the entry at path, not following a link; false when unknown.
bool stampOf(const QByteArray &path, HEntryStamp &stamp);

// Renames from to to (paths as QFile::encodeName spells them) within one
// directory without ever replacing an existing entry, atomically where the
// system allows it. caseOnly: the two names differ in letter case only, which
// on a case-insensitive file system name one entry.
bool renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir, bool caseOnly);

// Whether c separates the parts of a path. Only '/' on Linux, where a
// backslash is an ordinary character of a name; Windows takes both.
inline bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
#else
    return c == QLatin1Char('/');
#endif
}

// A name as the file system spells it: QFile::encodeName, which on Unix is
// UTF-8, taken the direct way (a plan encodes every one of 100,000 names).
inline QByteArray encodeName(const QString &name)
{
#ifdef Q_OS_UNIX
    return name.toUtf8();
#else
    return QFile::encodeName(name);
#endif
}

// The longest name, in bytes, a directory entry may have.
int nameMax();

// A user-facing text for a system error number.
QString errorText(int error);

// Test hook: act as if every file system refused RENAME_NOREPLACE, so the
// fallback runs: a hard link for a file, a reserved name for a directory.
void setNoReplaceRefused(bool refused);

// Flushes a directory's entries to disk (a file just created in it): 0 or the error number.
int syncDir(const QByteArray &path);

// The path with every symbolic link, "." and ".." resolved; empty when it cannot be.
QByteArray realPath(const QByteArray &path);

// Whether another process holds the lock of the file (see HAppendFile).
bool isLocked(const QByteArray &path);

} // namespace HFileSystem

// A directory held open: lookups and renames inside it are relative to the
// directory itself, not to a path that could lead elsewhere meanwhile.
class HDirHandle
{
public:
    explicit HDirHandle(const QByteArray &path);
    ~HDirHandle();
    HDirHandle(const HDirHandle &) = delete;
    HDirHandle &operator=(const HDirHandle &) = delete;

    bool isOpen() const;
    const QByteArray &path() const { return m_path; }
    // 0 and the entry's identity (a link's own), or the error number.
    int stampOf(const QByteArray &name, HEntryStamp &stamp) const;
    // Every name in the directory, hidden ones too, with its inode; false when
    // the directory cannot be read.
    bool forEachName(const std::function<void(const QByteArray &, quint64)> &visit) const;
    // Renames from to to inside this directory, never replacing an existing
    // entry: 0, or the error number (EEXIST when to is taken; EOPNOTSUPP where
    // the file system offers no way that cannot replace).
    int renameNoReplace(const QByteArray &from, const QByteArray &to, bool isDir) const;

private:
    QByteArray m_path;
    int m_fd = -1;
};

// A file only ever appended to, held open and locked against other processes
// for as long as it is open: a process that dies loses the lock with it, so a
// lock held tells a running writer from a dead one.
class HAppendFile
{
public:
    HAppendFile() = default;
    ~HAppendFile();
    HAppendFile(const HAppendFile &) = delete;
    HAppendFile &operator=(const HAppendFile &) = delete;

    // Creates path, which must not exist yet, and locks it: 0 or the error number.
    int create(const QByteArray &path);
    // Opens an existing file and locks it: 0, EWOULDBLOCK while another
    // process holds it, or the error number.
    int open(const QByteArray &path);
    bool isOpen() const { return m_fd >= 0; }
    // Writes all of data at the end: 0 or the error number.
    int append(const char *data, qsizetype size);
    // Flushes what was written to disk: 0 or the error number.
    int sync();
    // Cuts the file to size bytes: 0 or the error number.
    int truncate(qint64 size);
    void close();

private:
    // 0 and the descriptor kept when it could be locked; else the error, and closed.
    int keepLocked(int fd);
    int m_fd = -1;
#ifndef Q_OS_LINUX
    class QFile *m_file = nullptr;
#endif
};

#endif
