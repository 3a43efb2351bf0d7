#ifndef ZELVANE_DIALOGS_RULEDIALOGFACTORY_H
#define ZELVANE_DIALOGS_RULEDIALOGFACTORY_H

#include <QString>

class BaseRuleDialog;
class QWidget;

// The dialog of a kind of rule, made from the one list of kinds; null for a
// key that names no kind (keys are case-sensitive).
BaseRuleDialog *createRuleDialog(const QString &typeKey, QWidget *parent);

#endif
