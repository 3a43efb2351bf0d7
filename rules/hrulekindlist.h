#ifndef ZELVANE_RULES_HRULEKINDLIST_H
#define ZELVANE_RULES_HRULEKINDLIST_H

#include "rules/haddinforule.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hchangecaserule.h"
#include "rules/hconverttextrule.h"
#include "rules/hfromlistrule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

// Named here only: the engine never needs the dialogs, the window's side
// includes them where it makes them (dialogs/ruledialogfactory.cpp).
class AddInfoDlg;
class AddNumberDlg;
class AddTextDlg;
class AddTimeDlg;
class ChangeCaseDlg;
class ConvertTextDlg;
class FromListDlg;
class MoveTextDlg;
class RemoveTextDlg;
class ReplaceTextDlg;

// One kind of rule: its class, its dialog, and the texts the program shows for it.
template <class RuleClass, class DialogClass> struct HRuleKindRow
{
    using Rule = RuleClass;
    using Dialog = DialogClass;
    const char *name;     // UTF-8; the RuleName stored, kept as older files have it
    const char *menuText; // UTF-8; what the window calls the kind everywhere
    const char *actionName;
    int menuGroup;
};

// Every kind of rule, in the order of the 添加规则 menu: `visit` is called with
// one HRuleKindRow per kind. A new kind is a rule class, a dialog and one row here.
template <class Visit> void forEachRuleKind(Visit &&visit)
{
    visit(HRuleKindRow<HAddTextRule, AddTextDlg>{"添加文本", "添加文字", "addTextRule", 1});
    visit(HRuleKindRow<HAddNumberRule, AddNumberDlg>{"添加数字", "添加数字", "addNumberRule", 1});
    visit(HRuleKindRow<HAddTimeRule, AddTimeDlg>{"添加时间", "添加时间", "addTimeRule", 1});
    visit(HRuleKindRow<HAddInfoRule, AddInfoDlg>{"插入信息", "插入信息", "addInfoRule", 1});
    visit(
        HRuleKindRow<HRemoveTextRule, RemoveTextDlg>{"删除文本", "删除文字", "removeTextRule", 2});
    visit(HRuleKindRow<HReplaceTextRule, ReplaceTextDlg>{"替换文本", "替换文字", "replaceTextRule",
                                                         3});
    visit(HRuleKindRow<HMoveTextRule, MoveTextDlg>{"移动文件名中的文字", "移动文字", "moveTextRule",
                                                   4});
    visit(HRuleKindRow<HChangeCaseRule, ChangeCaseDlg>{"改变大小写", "改变大小写", "changeCaseRule",
                                                       5});
    visit(HRuleKindRow<HConvertTextRule, ConvertTextDlg>{"转换文字", "转换文字", "convertTextRule",
                                                         5});
    visit(HRuleKindRow<HFromListRule, FromListDlg>{"按列表改名", "按列表改名", "fromListRule", 6});
}

#endif
