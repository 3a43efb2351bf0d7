#include "engine/chain/hrulemgr.h"

#include <utility>

#include "engine/chain/hbaserule.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/htask.h"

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

int HRuleMgr::runRules()
{
    for (HRenameInfo *info : std::as_const(renameInfos)) {
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
        info->setNote(QString());
    }

    // The first rule copies the records; each further rule takes the copies
    // over from the rule before it (a rule standing twice in a row copies its
    // own), and the last one's go once copied back below: a chain holds one set
    // of copies at a time, and none once it is done.
    QList<HRenameInfo *> last = renameInfos;
    HBaseRule *previous = nullptr;
    for (HBaseRule *rule : std::as_const(ruleChain)) {
        if (!rule)
            continue;
        if (previous && previous != rule)
            rule->processTaken(std::exchange(previous->resultList, {}));
        else
            rule->process(last);
        last = rule->resultList;
        previous = rule;
    }
    // A stopped chain leaves the records as they were.
    if (last.size() == renameInfos.size() && !HTask::stopRequested()) {
        for (qsizetype j = 0; j < last.size(); ++j) {
            HRenameInfo *info = renameInfos.at(j);
            const HRenameInfo *result = last.at(j);
            if (result != info && result->sameEntry(*info))
                info->copyResult(*result);
        }
    }
    if (previous)
        previous->clearResults();
    return 0;
}
