// The rule half of the rule factories; it lives with the rules so the engine includes none of them.
#include "engine/hrulemgr.h"

#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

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
