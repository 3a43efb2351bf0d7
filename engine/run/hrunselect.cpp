// The records of a selection: entries given one by one rather than found by a
// search below a top directory.
#include "engine/run/hrun.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sys/stat.h>

#include "engine/record/hrenameinfo.h"
#include "engine/system/hfilesystem.h"

namespace {

// Components of an absolute, clean path: "/" has none.
QStringList partsOf(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString commonDir(const QStringList &dirs)
{
    if (dirs.isEmpty())
        return QString();
    QStringList common = partsOf(dirs.first());
    for (const QString &dir : dirs) {
        const QStringList parts = partsOf(dir);
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common.at(same) == parts.at(same))
            ++same;
        common = common.mid(0, same);
    }
    return QLatin1Char('/') + common.join(QLatin1Char('/'));
}

bool takesDirs(HRenameTarget target)
{
    return target == HRenameTarget::Dirs || target == HRenameTarget::Both;
}

// The entry at a clean absolute path as a listing would give it; why it is
// left out, naming it as given, where it cannot be renamed.
QString entryAt(const QString &path, const QString &given, HRenameTarget target,
                HListedEntry &entry)
{
    // The entry itself, a link as a link: the search never follows one either.
    if (!HFileSystem::stampOf(HFileSystem::encodeName(path), entry.stamp))
        return QStringLiteral("找不到：%1").arg(given);
    // QFileInfo spells a name that is no UTF-8 otherwise: only a link,
    // whose target decides, is asked about through it.
    const QFileInfo info(path);
    const quint32 type = entry.stamp.type;
    entry.isLink = type == S_IFLNK;
    if (type == S_IFREG || (entry.isLink && info.isFile()))
        entry.kind = HEntryKind::File;
    else if (type == S_IFDIR || (entry.isLink && info.isDir()))
        entry.kind = HEntryKind::Dir;
    else
        return QStringLiteral("不是文件或目录：%1").arg(given);
    if (entry.kind == HEntryKind::Dir && !takesDirs(target))
        return QStringLiteral("是目录，而改名对象不含目录：%1").arg(given);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 == path.size())
        return QStringLiteral("无法改名：%1").arg(given);
    entry.dir = slash == 0 ? QStringLiteral("/") : path.left(slash);
    entry.name = path.mid(slash + 1);
    entry.stamped = true;
    return QString();
}

// The absolute path given leads to as the kernel resolves it: each link,
// "." and ".." of its directory in turn (".." after a link goes up from the
// link's target), the last name as it stands, so a link given is the link.
// A trailing separator, "." or ".." as the last name mean the directory they
// lead to. Empty where the directory cannot be reached.
QString resolvedPath(const QString &given)
{
    QByteArray bytes = HFileSystem::encodeName(given);
    bool whole = false;
    while (bytes.size() > 1 && bytes.endsWith('/')) {
        bytes.chop(1);
        whole = true;
    }
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray name = bytes.mid(slash + 1);
    if (whole || name == "." || name == ".." || bytes == "/") {
        const QByteArray real = HFileSystem::realPath(bytes);
        return real.isEmpty() ? QString() : HFileSystem::decodeName(real);
    }
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/")
                                                                   : bytes.left(slash);
    QByteArray real = HFileSystem::realPath(dir);
    if (real.isEmpty())
        return QString();
    if (!real.endsWith('/'))
        real += '/';
    return HFileSystem::decodeName(real + name);
}

} // namespace

HRecords HRun::select(const QStringList &paths, HRenameTarget target, QStringList *problems,
                      QString *top)
{
    std::vector<HListedEntry> entries;
    QStringList dirs;
    QSet<QString> seen;
    const auto leaveOut = [problems](const QString &line) {
        if (problems)
            problems->append(line);
    };
    for (const QString &given : paths) {
        if (given.isEmpty())
            continue;
        // Relative to the working directory, as a shell or file manager means it;
        // the plan, its journal and lock see real directories only, so that two
        // spellings of one entry are one row and a link cannot lead the
        // execution out of the tree it locked.
        const QString path = resolvedPath(QDir::fromNativeSeparators(given));
        if (path.isEmpty()) {
            if (!seen.contains(given))
                leaveOut(QStringLiteral("找不到：%1").arg(given));
            seen.insert(given);
            continue;
        }
        // Said once, whatever is said of it.
        if (seen.contains(path))
            continue;
        seen.insert(path);
        HListedEntry entry;
        const QString problem = entryAt(path, given, target, entry);
        if (!problem.isEmpty()) {
            leaveOut(problem);
            continue;
        }
        dirs.append(entry.dir);
        entries.push_back(std::move(entry));
    }

    const QString common = commonDir(dirs);
    if (top)
        *top = common;
    const qsizetype topDepth = partsOf(common).size();
    HRecords records;
    records.reserve(entries.size());
    for (const HListedEntry &entry : entries) {
        auto info = std::make_unique<HRenameInfo>();
        info->setEntry(entry.dir, entry.name);
        info->setTopPath(common);
        // As deep as a search from the common top would have found it.
        info->setDepth(int(partsOf(entry.dir).size() - topDepth) + 1);
        info->pinListed(entry);
        if (!info->fillOldFromFileInfo())
            continue;
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
        records.push_back(std::move(info));
    }
    sortAsShown(records);
    return records;
}
