// The rule half of the rule factories; it lives with the rules so the engine includes none of them.
#include "engine/hrulemgr.h"

#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hchangecaserule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

HBaseRule *HRuleMgr::createRule(const QString &ruleType)
{
    if (ruleType == HAddTextRule::typeKey())
        return new HAddTextRule;
    if (ruleType == HAddNumberRule::typeKey())
        return new HAddNumberRule;
    if (ruleType == HAddTimeRule::typeKey())
        return new HAddTimeRule;
    if (ruleType == HRemoveTextRule::typeKey())
        return new HRemoveTextRule;
    if (ruleType == HReplaceTextRule::typeKey())
        return new HReplaceTextRule;
    if (ruleType == HMoveTextRule::typeKey())
        return new HMoveTextRule;
    if (ruleType == HChangeCaseRule::typeKey())
        return new HChangeCaseRule;
    return nullptr;
}
