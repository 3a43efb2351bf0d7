#ifndef ZELVANE_RULES_HCHANGECASERULE_H
#define ZELVANE_RULES_HCHANGECASERULE_H

#include "engine/chain/hbaserule.h"

// Changes the letter case of a name: all lower, all upper, every word or only
// the name capitalised. Letters of scripts without case stay as they are.
class HChangeCaseRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HChangeCaseRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("ChangeCase"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info, HRuleRun &run) override;
    QString description() override;

    // The case a name gets: the values of Action. Any other number changes nothing.
    enum class Casing
    {
        Lower = 1,
        Upper = 2,
        EveryWordCapitalised = 3,
        NameCapitalised = 4
    };
    Casing casing() const { return Casing(Action); }
    void setCasing(Casing value) { Action = int(value); }

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Action;       // a Casing
    int HandleSuffix; // > 0: the suffix takes part

private:
    void changeCase(QString &text) const;
    // Upper case for the first letter of each word (everyWord) or of the text,
    // lower case for every other letter.
    static QString capitalise(const QString &text, bool everyWord);
};

#endif
