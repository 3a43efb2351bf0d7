// The dialog half of the rule factories; it lives here so the engine needs no widgets.
#include "engine/hrulemgr.h"

#include "dialogs/addnumberdlg.h"
#include "dialogs/addtextdlg.h"
#include "dialogs/addtimedlg.h"
#include "dialogs/changecasedlg.h"
#include "dialogs/movetextdlg.h"
#include "dialogs/removetextdlg.h"
#include "dialogs/replacetextdlg.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hchangecaserule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

BaseRuleDialog *HRuleMgr::createRuleDialog(const QString &ruleType, QWidget *parent)
{
    if (ruleType == HAddTextRule::typeKey())
        return new AddTextDlg(parent);
    if (ruleType == HAddNumberRule::typeKey())
        return new AddNumberDlg(parent);
    if (ruleType == HAddTimeRule::typeKey())
        return new AddTimeDlg(parent);
    if (ruleType == HRemoveTextRule::typeKey())
        return new RemoveTextDlg(parent);
    if (ruleType == HReplaceTextRule::typeKey())
        return new ReplaceTextDlg(parent);
    if (ruleType == HMoveTextRule::typeKey())
        return new MoveTextDlg(parent);
    if (ruleType == HChangeCaseRule::typeKey())
        return new ChangeCaseDlg(parent);
    return nullptr;
}
