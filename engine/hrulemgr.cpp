#include "engine/hrulemgr.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>
#include <vector>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <sys/stat.h>
#endif

#include "engine/hbaserule.h"
#include "engine/hrenameinfo.h"

HRuleMgr *HRuleMgr::s_instance = nullptr;

HRuleMgr::HRuleMgr() = default;

HRuleMgr::~HRuleMgr()
{
    // Borrowed only: the owners delete them.
    ruleChain.clear();
    renameInfos.clear();
}

HRuleMgr *HRuleMgr::createInstance(int renew)
{
    if (s_instance && renew <= 0)
        return s_instance;
    delete s_instance;
    s_instance = new HRuleMgr;
    return s_instance;
}

HRuleMgr *HRuleMgr::instance()
{
    return s_instance;
}

int HRuleMgr::destroyInstance()
{
    if (!s_instance)
        return 0;
    delete s_instance;
    s_instance = nullptr;
    return 1;
}

int HRuleMgr::findFiles()
{
    // Relative paths are cut from listed paths by length, so the top must be
    // spelled as the listing spells it: no trailing or doubled separators.
    if (!renamePath.topPath.isEmpty())
        renamePath.topPath = QDir::cleanPath(QDir::fromNativeSeparators(renamePath.topPath));
    return searchDir(renamePath.topPath, 1);
}

namespace {

// One listed entry. native is its path as the system spells it, set only where
// that path is no valid UTF-8 and cannot be rebuilt from the QString one.
struct Listed
{
    QFileInfo info;
    QString name;
    QByteArray native;
    bool isFile = false;
    bool isDir = false;
    bool isLink = false;
    quint64 inode = 0;
    quint32 type = 0; // the entry's own file type bits; 0 when not known
};

// Files by name ignoring case, then directories.
bool listedBefore(const Listed &a, const Listed &b)
{
    if (a.isDir != b.isDir)
        return !a.isDir;
    return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
}

QString childPath(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

#ifdef Q_OS_LINUX
bool roundTrips(const QByteArray &name)
{
    for (const char c : name) {
        if (uchar(c) >= 0x80)
            return QFile::encodeName(QFile::decodeName(name)) == name;
    }
    return true;
}

// Lists a directory with the system's own calls: QDir silently leaves out
// every name that is no valid UTF-8 and cannot open a directory with such a
// name, and the listing already tells each entry's type and inode, which pin
// the records without a further look at each entry.
QList<Listed> listNative(const QString &dirPath, const QByteArray &nativeDir, bool oddDir)
{
    QList<Listed> result;
    DIR *dir = ::opendir(nativeDir.constData());
    if (!dir)
        return result;
    const QByteArray prefix = nativeDir.endsWith('/') ? nativeDir : nativeDir + '/';
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name.startsWith('.')) // hidden, as for the QDir listing
            continue;
        Listed entry;
        const QByteArray native = prefix + name;
        unsigned char type = e->d_type;
        entry.inode = e->d_ino;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st;
            if (::lstat(native.constData(), &st) != 0)
                continue;
            entry.inode = st.st_ino;
            entry.type = st.st_mode & S_IFMT;
            entry.isLink = S_ISLNK(st.st_mode);
            if (entry.isLink && ::stat(native.constData(), &st) != 0)
                continue;
            entry.isFile = S_ISREG(st.st_mode);
            entry.isDir = S_ISDIR(st.st_mode);
        } else {
            entry.isFile = type == DT_REG;
            entry.isDir = type == DT_DIR;
            entry.type = entry.isFile ? S_IFREG : S_IFDIR;
        }
        if (!entry.isFile && !entry.isDir)
            continue;
        if (oddDir || !roundTrips(name))
            entry.native = native;
        entry.name = QFile::decodeName(name);
        entry.info = QFileInfo(childPath(dirPath, entry.name));
        result.append(entry);
    }
    ::closedir(dir);
    std::stable_sort(result.begin(), result.end(), listedBefore);
    return result;
}
#endif

QList<Listed> listDir(const QString &dirPath, const QByteArray &nativeDir)
{
#ifdef Q_OS_LINUX
    if (nativeDir.isEmpty())
        return listNative(dirPath, QFile::encodeName(dirPath), false);
    return listNative(dirPath, nativeDir, true);
#else
    Q_UNUSED(nativeDir);
    QList<Listed> result;
    const QFileInfoList entries =
        QDir(dirPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
    result.reserve(entries.size());
    for (const QFileInfo &info : entries) {
        Listed entry;
        entry.info = info;
        entry.name = info.fileName();
        entry.isFile = info.isFile();
        entry.isDir = !entry.isFile && info.isDir();
        entry.isLink = info.isSymLink() || info.isJunction();
        if (entry.isFile || entry.isDir)
            result.append(entry);
    }
    return result;
#endif
}

// Depth first with a stack of its own rather than by recursion, so that how
// deep a tree may go depends on memory, not on the thread's stack. Records
// come in the recursive order: an entry, then everything below it, then its
// next sibling.
void walk(HRuleMgr &mgr, const QString &topDir, int topLevel)
{
    const HRenamePath &settings = mgr.renamePath;
    const bool wantFiles = settings.renameTarget == 0 || settings.renameTarget == 2;
    const bool wantDirs = settings.renameTarget == 1 || settings.renameTarget == 2;

    struct Open
    {
        QList<Listed> entries;
        qsizetype next;
        int level;
        QString filesPath; // null until the first file of the listing
        quint64 device;
    };
    std::vector<Open> open;
    const auto enter = [&](const QString &dirPath, const QByteArray &nativeDir, int level) {
        if (dirPath.isEmpty())
            return;
        if (settings.limitDepth && settings.pathDepth > 0 && settings.pathDepth < level)
            return;
#ifdef Q_OS_LINUX
        const quint64 device =
            deviceOf(nativeDir.isEmpty() ? QFile::encodeName(dirPath) : nativeDir);
#else
        const quint64 device = 0;
#endif
        open.push_back({listDir(dirPath, nativeDir), 0, level, QString(), device});
    };

    enter(topDir, QByteArray(), topLevel);
    while (!open.empty()) {
        Open &current = open.back();
        if (current.next == current.entries.size()) {
            open.pop_back();
            continue;
        }
        const Listed entry = current.entries.at(current.next++);
        const int level = current.level;
        if ((entry.isFile && wantFiles) || (entry.isDir && wantDirs)) {
            auto info = std::make_unique<HRenameInfo>();
            info->setFileInfo(entry.info);
            info->setTopPath(settings.topPath);
            info->setDepth(level);
#ifdef Q_OS_LINUX
            info->pinListed(current.device, entry.inode, entry.type, entry.isFile ? 1 : 2,
                            entry.native);
#endif
            // The files of one listing share their relative path: computed once,
            // the string is shared, which spares two allocations per file of a large tree.
            if (entry.isFile && !current.filesPath.isNull()) {
                info->setOldPath(current.filesPath);
                info->setOldName(entry.info.fileName());
            } else if (info->fillOldFromFileInfo() && entry.isFile) {
                current.filesPath = info->oldPath().isNull() ? QLatin1String("") : info->oldPath();
            }
            info->setNewPath(info->oldPath());
            info->setNewName(info->oldName());
            mgr.renameInfos.append(info.release());
        }
        // A link is renamed as itself, never followed: no loops, nothing from outside.
        if (entry.isDir && !entry.isLink)
            enter(entry.info.filePath(), entry.native, level + 1);
    }
}

} // namespace

int HRuleMgr::searchDir(const QString &dirPath, int level)
{
    walk(*this, dirPath, level);
    return 0;
}

int HRuleMgr::runRules()
{
    for (HRenameInfo *info : std::as_const(renameInfos)) {
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
    }

    QList<HRenameInfo *> last = renameInfos;
    for (HBaseRule *rule : std::as_const(ruleChain)) {
        if (!rule)
            continue;
        rule->process(last);
        last = rule->resultList;
    }
    if (last.size() != renameInfos.size())
        return 0;

    for (qsizetype j = 0; j < last.size(); ++j) {
        HRenameInfo *info = renameInfos.at(j);
        const HRenameInfo *result = last.at(j);
        if (result != info && result->getFileInfo()->filePath() == info->getFileInfo()->filePath())
            info->copyResult(*result);
    }
    return 0;
}
