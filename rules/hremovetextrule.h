#ifndef ZELVANE_RULES_HREMOVETEXTRULE_H
#define ZELVANE_RULES_HREMOVETEXTRULE_H

#include <QRegularExpression>

#include "engine/hbaserule.h"

// Deletes characters chosen by a set, a text, positions or reference texts.
class HRemoveTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HRemoveTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("RemoveText"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info) override;
    QString description() override;

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Refer; // modes 1..8
    QString Target;
    int Position1;
    int Position2;
    QString ReferText1;
    QString ReferText2;
    int OccurIndex;
    int HandleSuffix; // > 0: the suffix takes part
    int RegExp;       // > 0: Target of mode 2 is a regular expression
    int IgnoreCase;   // > 0: modes 1 and 2 ignore letter case

private:
    void removeFrom(QString &text) const;
    void removeCharacters(QString &text) const;
    void removeBetween(QString &text) const;
    // The compiled Target of mode 2 with RegExp.
    const QRegularExpression &pattern() const;

    mutable QRegularExpression m_pattern;
};

#endif
