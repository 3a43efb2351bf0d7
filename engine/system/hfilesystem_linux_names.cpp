// What the removable media's file systems take as a name (HNameRules), found
// on Linux from statfs and a probe.
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include "engine/system/hfilesystem_linux.h"
#include "engine/system/hnamerules.h"

#include <QAtomicInteger>
#include <QHash>
#include <QMutex>

#include <cstdio>
#include <linux/magic.h>
#include <sys/stat.h>

using namespace HLinux;

namespace {

// Not in every kernel's headers.
constexpr qint64 kExfatMagic = 0x2011BAB0;
constexpr qint64 kNtfsMagic = 0x5346544e;  // the kernel's old ntfs
constexpr qint64 kNtfs3Magic = 0x7366746e; // ntfs3
constexpr qint64 kFuseMagic = 0x65735546;

struct Known
{
    QMutex guard;
    QHash<QPair<quint64, qint64>, HNameRules> byDevice; // by device and type
};

Known &known()
{
    static Known state;
    return state;
}

bool exists(int dirFd, const QByteArray &name)
{
    struct stat st;
    return ::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the file system takes `to` as a new name of our probe (named
// `probe`), which then goes back to its name.
bool takes(int dirFd, const QByteArray &probe, const QByteArray &to)
{
    if (exists(dirFd, to) || ::renameat(dirFd, probe.constData(), dirFd, to.constData()) != 0)
        return false;
    // The kernel's vfat stores "x." as "x": taken only as given.
    const bool asGiven = exists(dirFd, to);
    ::renameat(dirFd, to.constData(), dirFd, probe.constData());
    return asGiven;
}

// Whether a directory can be renamed without replacing: atomically, or over
// an empty directory of our own (HFileSystem's way where the first is missing).
bool renamesDirectories(int dirFd, const QByteArray &probe)
{
    const QByteArray from = probe + 'd';
    const QByteArray to = probe + 'r';
    if (::mkdirat(dirFd, from.constData(), 0700) != 0)
        return true; // as far as we can tell
    bool renamed =
        ::renameat2(dirFd, from.constData(), dirFd, to.constData(), RENAME_NOREPLACE) == 0;
    if (!renamed && ::mkdirat(dirFd, to.constData(), 0700) == 0)
        renamed = ::renameat(dirFd, from.constData(), dirFd, to.constData()) == 0;
    ::unlinkat(dirFd, from.constData(), AT_REMOVEDIR);
    ::unlinkat(dirFd, to.constData(), AT_REMOVEDIR);
    return renamed;
}

// A file of our own, made where the names go, tells what the file system
// does with letter case and the characters Windows refuses. A directory we
// may not write in is left as statfs says.
void probe(int dirFd, HNameRules &rules)
{
    static QAtomicInteger<int> count;
    const QByteArray probe = ".zelvane-probe-" + QByteArray::number(::getpid()) + '-' +
                             QByteArray::number(count.fetchAndAddRelaxed(1)) + 'a';
    const int fd = ::openat(dirFd, probe.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    ::close(fd);
    rules.ignoresCase = exists(dirFd, probe.toUpper());
    rules.windowsNames = !takes(dirFd, probe, probe + "?");
    const QByteArray accented = probe + "\xc3\xa9"; // é
    rules.asciiOnly = !takes(dirFd, probe, accented);
    if (rules.ignoresCase && !rules.asciiOnly &&
        ::renameat(dirFd, probe.constData(), dirFd, accented.constData()) == 0) {
        rules.foldsUnicode = exists(dirFd, probe.toUpper() + "\xc3\x89"); // É
        ::renameat(dirFd, accented.constData(), dirFd, probe.constData());
    }
    ::unlinkat(dirFd, probe.constData(), 0);
    rules.dirsStay = !renamesDirectories(dirFd, probe);
}

HNameRules rulesOf(int dirFd, qint64 type)
{
    HNameRules rules;
    const bool fat = type == MSDOS_SUPER_MAGIC || type == kExfatMagic;
    if (!fat && type != kNtfsMagic && type != kNtfs3Magic && type != kFuseMagic)
        return rules;
    if (fat) {
        // What the kernel's own drivers do, should the probe not be possible.
        rules.ignoresCase = true;
        rules.windowsNames = true;
    }
    probe(dirFd, rules);
    // FAT's long names, exFAT and NTFS count UTF-16 units.
    if (rules.windowsNames || rules.ignoresCase)
        rules.maxUnits = 255;
    return rules;
}

} // namespace

HNameRules HFileSystem::nameRulesOf(const QByteArray &dir)
{
    const int fd = openDirectory(dir);
    struct stat st;
    struct statfs fs;
    if (fd < 0 || ::fstat(fd, &st) != 0 || ::fstatfs(fd, &fs) != 0) {
        closeKeepingErrno(fd);
        return HNameRules();
    }
    Known &state = known();
    const QMutexLocker lock(&state.guard);
    const QPair<quint64, qint64> key(quint64(st.st_dev), fileSystemType(fs));
    const auto found = state.byDevice.constFind(key);
    if (found != state.byDevice.cend()) {
        ::close(fd);
        return *found;
    }
    const HNameRules rules = rulesOf(fd, key.second);
    ::close(fd);
    state.byDevice.insert(key, rules);
    return rules;
}

void HFileSystem::forgetNameRules()
{
    Known &state = known();
    const QMutexLocker lock(&state.guard);
    state.byDevice.clear();
}

#endif
