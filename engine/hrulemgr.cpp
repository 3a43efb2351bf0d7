#include "engine/hrulemgr.h"

#include <QDir>

#include "engine/hbaserule.h"
#include "engine/hrenameinfo.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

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

HBaseRule *HRuleMgr::createRule(const QString &ruleType)
{
    if (ruleType == QLatin1String("AddText"))
        return new HAddTextRule;
    if (ruleType == QLatin1String("AddNumber"))
        return new HAddNumberRule;
    if (ruleType == QLatin1String("AddTime"))
        return new HAddTimeRule;
    if (ruleType == QLatin1String("RemoveText"))
        return new HRemoveTextRule;
    if (ruleType == QLatin1String("ReplaceText"))
        return new HReplaceTextRule;
    if (ruleType == QLatin1String("MoveText"))
        return new HMoveTextRule;
    return nullptr;
}

int HRuleMgr::findFiles()
{
    // Relative paths are cut from listed paths by length, so the top must be
    // spelled as the listing spells it: no trailing or doubled separators.
    if (!renamePath.topPath.isEmpty())
        renamePath.topPath = QDir::cleanPath(QDir::fromNativeSeparators(renamePath.topPath));
    return searchDir(renamePath.topPath, 1);
}

int HRuleMgr::searchDir(const QString &dirPath, int level)
{
    if (dirPath.isEmpty())
        return 0;
    if (renamePath.limitDepth && renamePath.pathDepth > 0 && renamePath.pathDepth < level)
        return 0;

    const bool wantFiles = renamePath.renameTarget == 0 || renamePath.renameTarget == 2;
    const bool wantDirs = renamePath.renameTarget == 1 || renamePath.renameTarget == 2;
    const QString &top = renamePath.topPath;

    const QFileInfoList entries =
        QDir(dirPath).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase | QDir::DirsLast);
    // The files of one listing share their relative path: computed once, the
    // string is shared, which spares two allocations per file of a large tree.
    QString filesPath;
    bool haveFilesPath = false;
    for (const QFileInfo &entry : entries) {
        const bool isFile = entry.isFile();
        if (!isFile && !entry.isDir())
            continue;
        if ((isFile && wantFiles) || (!isFile && wantDirs)) {
            auto *info = new HRenameInfo;
            info->setFileInfo(entry);
            info->setTopPath(top);
            info->setDepth(level);
            if (isFile && haveFilesPath) {
                info->setOldPath(filesPath);
                info->setOldName(entry.fileName());
            } else {
                info->fillOldFromFileInfo();
                if (isFile) {
                    filesPath = info->oldPath();
                    haveFilesPath = true;
                }
            }
            info->setNewPath(info->oldPath());
            info->setNewName(info->oldName());
            renameInfos.append(info);
        }
        // A link is renamed as itself, never followed: no loops, nothing from outside.
        if (!isFile && !entry.isSymLink() && !entry.isJunction())
            searchDir(entry.filePath(), level + 1);
    }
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
