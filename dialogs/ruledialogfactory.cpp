// The dialog half of the rule factories; it lives here so the engine needs no widgets.
#include "dialogs/ruledialogfactory.h"

#include <QHash>

#include "dialogs/addinfodlg.h"
#include "dialogs/addnumberdlg.h"
#include "dialogs/addtextdlg.h"
#include "dialogs/addtimedlg.h"
#include "dialogs/changecasedlg.h"
#include "dialogs/converttextdlg.h"
#include "dialogs/fromlistdlg.h"
#include "dialogs/movetextdlg.h"
#include "dialogs/removetextdlg.h"
#include "dialogs/replacetextdlg.h"
#include "rules/hrulekindlist.h"

// The table is built on the first call and only looked up afterwards. The new dialog belongs to
// parent, or to the caller when parent is null.
BaseRuleDialog *createRuleDialog(const QString &typeKey, QWidget *parent)
{
    using Make = BaseRuleDialog *(*)(QWidget *);
    static const QHash<QString, Make> dialogs = [] {
        QHash<QString, Make> byKey;
        // The row is passed only for its type, which names the rule class and its dialog.
        forEachRuleKind([&byKey](auto row) {
            using Row = decltype(row);
            // The inner lambda captures nothing, so it converts to the plain function pointer that
            // the table holds.
            byKey.insert(Row::Rule::typeKey(), [](QWidget *p) -> BaseRuleDialog * {
                return new typename Row::Dialog(p);
            });
        });
        return byKey;
    }();
    // An unknown key yields a null pointer here, not an error.
    const Make make = dialogs.value(typeKey);
    return make ? make(parent) : nullptr;
}
