// The dialog half of the rule factories; it lives here so the engine needs no widgets.
#include "engine/hrulemgr.h"

#include "dialogs/addnumberdlg.h"
#include "dialogs/addtextdlg.h"
#include "dialogs/addtimedlg.h"
#include "dialogs/movetextdlg.h"
#include "dialogs/removetextdlg.h"
#include "dialogs/replacetextdlg.h"

BaseRuleDialog *HRuleMgr::createRuleDialog(const QString &ruleType, QWidget *parent)
{
    if (ruleType == QLatin1String("AddText"))
        return new AddTextDlg(parent);
    if (ruleType == QLatin1String("AddNumber"))
        return new AddNumberDlg(parent);
    if (ruleType == QLatin1String("AddTime"))
        return new AddTimeDlg(parent);
    if (ruleType == QLatin1String("RemoveText"))
        return new RemoveTextDlg(parent);
    if (ruleType == QLatin1String("ReplaceText"))
        return new ReplaceTextDlg(parent);
    if (ruleType == QLatin1String("MoveText"))
        return new MoveTextDlg(parent);
    return nullptr;
}
