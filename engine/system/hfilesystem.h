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
    // When the entry was made, where the file system tells it and keeps it
    // across a rename: a file system that hands a freed inode on (ext4) gives
    // the newcomer its own.
    bool hasBirth = false;
    qint64 birthSeconds = 0;
    quint32 birthNanoseconds = 0;

    // Device, inode and type name one entry for as long as it exists; the
    // birth time tells it from a later one under a reused inode, where both
    // sides know it.
    bool sameEntry(const HEntryStamp &other) const
    {
        return device == other.device && inode == other.inode && type == other.type &&
               (!hasBirth || !other.hasBirth ||
                (birthSeconds == other.birthSeconds && birthNanoseconds == other.birthNanoseconds));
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
    QString name; // as decodeName spells it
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

// Lists dirPath: files by name ignoring case, then directories; hidden entries
// and anything that is neither file nor directory (after following a link) are
// left out. Where the system tells, each entry comes stamped with its identity.
// error, if given, gets 0, or the error number when the directory could not be
// read (whole or in part).
QList<HListedEntry> listDir(const QString &dirPath, int *error = nullptr);

// The identity of the entry at path, not following a link; false when unknown.
bool stampOf(const QByteArray &path, HEntryStamp &stamp);

// Whether entries on a file system of this type (statfs f_type) keep their
// birth time when renamed. An overlay copies a file of its lower layer up on
// a rename: the copy is born anew while device and inode stay. Stamps taken
// in a directory of such a file system carry no birth time.
bool keepsBirthTime(qint64 fileSystemType);
// Test hook: every directory's file system is of this type (0: its own).
void setFileSystemTypeForTest(qint64 fileSystemType);

// Renames from to to (paths as encodeName spells them) within one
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

// Names and paths are bytes to the system and text to everyone else. On Unix
// the text is the bytes' UTF-8; a byte that is no part of a valid UTF-8
// sequence becomes the lone surrogate U+DC80..U+DCFF (0x80..0xFF), which
// encodeName writes back as that very byte: every name survives the trip, and
// two names that differ in such bytes stay two texts. Rules treat those code
// points as any other character; what people read shows them as U+FFFD
// (shownName) or as \xFF (escapedName). Valid UTF-8, every everyday name,
// takes Qt's own conversions.
QString decodeName(const char *bytes, qsizetype size);
inline QString decodeName(const QByteArray &bytes)
{
    return decodeName(bytes.constData(), bytes.size());
}
QByteArray encodeName(QStringView name);
inline QByteArray encodeName(const QString &name)
{
    return encodeName(QStringView(name));
}
// Whether encodeName keeps every character of name: no lone surrogate but the
// escaped bytes.
bool isEncodable(QStringView name);
// Whether name holds a byte decodeName could not read as UTF-8.
bool hasRawBytes(QStringView name);
// The name for the eye: each such byte as U+FFFD.
QString shownName(const QString &name);
// The name for a line of text: each such byte as \xFF.
QString escapedName(QStringView name);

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
    // Whether the entry is a directory another file system (or a bind mount)
    // is mounted on.
    bool isMountPoint(const QByteArray &name) const;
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
    bool m_keepsBirth = true; // keepsBirthTime of the directory's file system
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

    // Test hook: while error is not 0, every append fails with it (a disk
    // that filled up after the journal's header).
    static void setFailingWrites(int error);

private:
    // 0 and the descriptor kept when it could be locked; else the error, and closed.
    int keepLocked(int fd);
    static int s_failingWrites; // every append fails with it, where set
    int m_fd = -1;
#ifndef Q_OS_LINUX
    class QFile *m_file = nullptr;
#endif
};

// A file opened to read what it holds (a rule's file information, a
// configuration file): a regular file only, as the open file itself says
// (fstat), never waiting on the open (a FIFO put in its place), a link
// followed only where asked and, where a pin is given, only the entry the pin
// names.
class HReadFile
{
public:
    HReadFile() = default;
    ~HReadFile();
    HReadFile(const HReadFile &) = delete;
    HReadFile &operator=(const HReadFile &) = delete;

    // Empty once open; else why not, in words.
    QString open(const QByteArray &path, const HEntryStamp *pin = nullptr,
                 bool followLinks = false);
    bool isOpen() const;
    // The path it was opened by, and the size the open file had.
    const QByteArray &path() const { return m_path; }
    qint64 size() const { return m_size; }
    // Up to size bytes from where the last read ended: the count, 0 at the
    // end, -1 on an error.
    qint64 read(char *data, qint64 size);
    // A path that opens this very file for a library that takes only paths:
    // the open file's own (/proc/self/fd/N) where the system has one.
    QByteArray libraryPath() const;
    // The open file as a device, for Qt's readers: valid while this is open.
    QIODevice *device();
    void close();

private:
    QByteArray m_path;
    qint64 m_size = 0;
    QFile *m_device = nullptr;
#ifdef Q_OS_LINUX
    int m_fd = -1;
#endif
};

namespace HFileSystem {
// The most a configuration file, a rule set or a list of names may hold.
constexpr qint64 kSmallFileBytes = qint64(16) * 1024 * 1024;
// The bytes of the file at path, a link followed, where it is a regular file
// of at most maxBytes; empty once read, else why not, in words.
QString readSmallFile(const QByteArray &path, qint64 maxBytes, QByteArray *data);
// A number of bytes as people read it: "4 GiB", "16 MiB", "300 字节".
QString sizeText(qint64 bytes);
} // namespace HFileSystem

// A lock file, held shared or exclusive until released. The lock belongs to
// the open file, not to the process: two holders in one process exclude each
// other as two processes do, and a process that dies loses it.
class HLockFile
{
public:
    enum class Mode
    {
        Shared,
        Exclusive
    };
    HLockFile() = default;
    ~HLockFile();
    HLockFile(const HLockFile &) = delete;
    HLockFile &operator=(const HLockFile &) = delete;

    // Opens path, made when missing, and locks it without waiting: 0,
    // EWOULDBLOCK while another holder's lock is in the way, or the error number.
    int tryLock(const QByteArray &path, Mode mode);
    void release();

private:
#ifdef Q_OS_LINUX
    int m_fd = -1;
#else
    class QLockFile *m_lock = nullptr;
#endif
};

#endif
