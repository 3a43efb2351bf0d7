// The directory search: the records of every entry below the top that the
// settings select.
#include "engine/search/hsearch.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include "engine/record/hrenameinfo.h"
#include "engine/run/htask.h"
#include "engine/system/hfilesystem.h"

namespace {

bool collects(HRenameTarget target, HEntryKind kind)
{
    switch (target) {
    case HRenameTarget::Files:
        return kind == HEntryKind::File;
    case HRenameTarget::Dirs:
        return kind == HEntryKind::Dir;
    case HRenameTarget::Both:
        return kind == HEntryKind::File || kind == HEntryKind::Dir;
    case HRenameTarget::Unknown:
        break;
    }
    return false;
}

// What the user reads of a directory the walk could not list.
QString unreachedText(const QString &dirPath, int error)
{
    if (error == ENAMETOOLONG)
        return QStringLiteral("路径太长，无法进入目录：%1").arg(dirPath);
    return QStringLiteral("无法读取目录：%1（%2）").arg(dirPath, HFileSystem::errorText(error));
}

// The record of a listed entry, as it stands before any rule ran. filesPath:
// the relative path of the listing's files, null until its first file.
std::unique_ptr<HRenameInfo> recordOf(const HListedEntry &entry, const QString &topPath,
                                      int level, QString &filesPath)
{
    const bool isFile = entry.kind == HEntryKind::File;
    auto info = std::make_unique<HRenameInfo>();
    info->setEntry(entry.dir, entry.name);
    info->setTopPath(topPath);
    info->setDepth(level);
    info->pinListed(entry);
    // The files of one listing share their relative path: computed once,
    // the string is shared, which spares two allocations per file of a large tree.
    if (isFile && !filesPath.isNull()) {
        info->setOldPath(filesPath);
        info->setOldName(entry.name);
    } else if (info->fillOldFromFileInfo() && isFile) {
        filesPath = info->oldPath().isNull() ? QLatin1String("") : info->oldPath();
    }
    info->setNewPath(info->oldPath());
    info->setNewName(info->oldName());
    return info;
}

// Depth first with a stack of its own rather than by recursion, so that how
// deep a tree may go depends on memory, not on the thread's stack. Records
// come in the recursive order: an entry, then everything below it, then its
// next sibling.
void walkTree(const HSearchSettings &settings, HSearchResult &result)
{
    const HRenameTarget target = settings.target();

    struct Open
    {
        QList<HListedEntry> entries;
        qsizetype next;
        int level;
        QString filesPath; // null until the first file of the listing
    };
    std::vector<Open> open;
    const auto enter = [&](const QString &dirPath, int level) {
        // A stopped search lists no further directory; its caller drops what it found.
        if (dirPath.isEmpty() || HTask::stopRequested())
            return;
        if (settings.limitDepth && settings.pathDepth > 0 && settings.pathDepth < level)
            return;
        int error = 0;
        open.push_back({HFileSystem::listDir(dirPath, &error), 0, level, QString()});
        if (error != 0)
            result.unreadable << unreachedText(dirPath, error);
    };

    HTask::begin(HTaskStep::Search, 0);
    enter(settings.topPath, 1);
    while (!open.empty()) {
        Open &current = open.back();
        if (current.next == current.entries.size()) {
            open.pop_back();
            continue;
        }
        const HListedEntry entry = current.entries.at(current.next++);
        const int level = current.level;
        const bool isDir = entry.kind == HEntryKind::Dir;
        if (collects(target, entry.kind)) {
            result.records.push_back(
                recordOf(entry, settings.topPath, level, current.filesPath));
            HTask::advance();
        }
        // A link is renamed as itself, never followed: no loops, nothing from outside.
        if (isDir && !entry.isLink)
            enter(entry.path(), level + 1);
    }
}

} // namespace

HSearchResult HSearch::walk(HSearchSettings settings)
{
    // Relative paths are cut from listed paths by length, so the top must be
    // spelled as the listing spells it: no trailing or doubled separators.
    if (!settings.topPath.isEmpty())
        settings.topPath = QDir::cleanPath(QDir::fromNativeSeparators(settings.topPath));
    HSearchResult result;
    result.topPath = settings.topPath;
    walkTree(settings, result);
    return result;
}
