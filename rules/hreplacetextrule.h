#ifndef ZELVANE_RULES_HREPLACETEXTRULE_H
#define ZELVANE_RULES_HREPLACETEXTRULE_H

#include <QRegularExpression>

#include "engine/chain/hbaserule.h"

// The part of a file name before its last dot (a leading dot starts no suffix).
QString splitBaseName(const QString &fileName);
// The part after that dot, or empty when there is none.
QString splitSuffix(const QString &fileName);

// Replaces every, the first or the last occurrence of a text or match of a pattern.
class HReplaceTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HReplaceTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("ReplaceText"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info, HRuleRun &run) override;
    QString description() override;
    QString invalidSetting() const override;

    // Which occurrences are replaced: the values of Action. Any other number replaces nothing.
    enum class Occurrence
    {
        All = 1,
        First = 2,
        Last = 3
    };
    Occurrence occurrence() const { return Occurrence(Action); }
    void setOccurrence(Occurrence value) { Action = int(value); }

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Action; // an Occurrence
    QString Before;
    QString After;
    int HandleSuffix; // > 0: the suffix takes part
    int RegExp;       // > 0: Before is a regular expression, After may hold \1 to \9
    int IgnoreCase;   // > 0: letter case does not matter in the search

private:
    // False when the pattern could not be tried (the engine's match limit).
    bool replaceIn(QString &text) const;
    bool replaceMatches(QString &text) const;
    // The compiled Before of RegExp mode.
    const QRegularExpression &pattern() const;

    mutable QRegularExpression m_pattern;
};

#endif
