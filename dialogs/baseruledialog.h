#ifndef ZELVANE_DIALOGS_BASERULEDIALOG_H
#define ZELVANE_DIALOGS_BASERULEDIALOG_H

#include <QDialog>

class HBaseRule;

// Base of the rule dialogs. New mode creates the rule on OK; edit mode writes
// into the rule it was given. The dialog never owns the rule.
class BaseRuleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BaseRuleDialog(QWidget *parent = nullptr);
    ~BaseRuleDialog() override;

    virtual int dialogToRule(HBaseRule *rule);
    virtual int ruleToDialog(HBaseRule *rule);

    enum class Mode
    {
        New = 1,
        Edit = 2
    };

    void setMode(Mode value) { mode = value; }
    void setRule(HBaseRule *rule) { curRule = rule; }
    HBaseRule *getRule() const { return curRule; }

    Mode mode = Mode::New;
    HBaseRule *curRule = nullptr;

protected:
    // What the window calls the kind (the menu's word); the key is for files only.
    static QString kindWord(const QString &typeKey);

    // Common tail of every constructor, after the form is set up.
    void finishSetup(QWidget *firstFocus);

    // The OK button of every dialog. A new rule starts from the constructor's
    // defaults and then takes whatever the form shows; nothing is validated.
    template <class Rule> void acceptInto()
    {
        if (mode == Mode::New) {
            curRule = new Rule;
            dialogToRule(curRule);
        } else if (mode == Mode::Edit && curRule) {
            dialogToRule(curRule);
        }
        accept();
    }
};

#endif
