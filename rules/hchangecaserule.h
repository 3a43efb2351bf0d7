#ifndef ZELVANE_RULES_HCHANGECASERULE_H
#define ZELVANE_RULES_HCHANGECASERULE_H

#include "engine/hbaserule.h"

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
    int renameOne(HRenameInfo *info) override;
    QString description() override;

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Action;       // 1 lower, 2 upper, 3 every word capitalised, 4 the name capitalised
    int HandleSuffix; // > 0: the suffix takes part

private:
    void changeCase(QString &text) const;
    // Upper case for the first letter of each word (everyWord) or of the text,
    // lower case for every other letter.
    static QString capitalise(const QString &text, bool everyWord);
};

#endif
