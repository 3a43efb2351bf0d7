#ifndef ZELVANE_RULES_HREMOVETEXTRULE_H
#define ZELVANE_RULES_HREMOVETEXTRULE_H

#include <QRegularExpression>

#include "engine/chain/hbaserule.h"

// Deletes characters chosen by a set, a text, positions or reference texts.
class HRemoveTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HRemoveTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("RemoveText"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info, HRuleRun &run) override;
    QString description() override;
    QString invalidSetting() const override;

    // The part of the name that goes: the values of Refer. Any other number removes nothing.
    enum class Part
    {
        CharacterSet = 1, // any character of Target, wherever it stands
        Text = 2,         // Target whole, or the matches of it with RegExp
        BeforePosition = 3,
        AfterPosition = 4,
        BetweenPositions = 5,
        BeforeOccurrence = 6, // the OccurIndex-th ReferText1
        AfterOccurrence = 7,
        BetweenOccurrences = 8, // the gap of a pair of ReferText1 and ReferText2
    };
    Part part() const { return Part(Refer); }
    void setPart(Part value) { Refer = int(value); }

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Refer; // a Part
    QString Target;
    int Position1;
    int Position2;
    QString ReferText1;
    QString ReferText2;
    int OccurIndex;
    int HandleSuffix; // > 0: the suffix takes part
    int RegExp;       // > 0: Target of Part::Text is a regular expression
    int IgnoreCase;   // > 0: Part::CharacterSet and Part::Text ignore letter case

private:
    // False when the pattern could not be tried (the engine's match limit).
    bool removeFrom(QString &text) const;
    bool removeMatches(QString &text) const;
    void removeCharacters(QString &text) const;
    void removeBetween(QString &text) const;
    void removeAtPositions(QString &text) const;
    // The compiled Target of Part::Text with RegExp.
    const QRegularExpression &pattern() const;

    mutable QRegularExpression m_pattern;
};

#endif
