#ifndef ZELVANE_RULES_HADDNUMBERRULE_H
#define ZELVANE_RULES_HADDNUMBERRULE_H

#include <QHash>

#include "rules/haddtextrule.h"

// Inserts a running number where the Add Text rule would insert its text.
class HAddNumberRule : public HAddTextRule
{
    Q_OBJECT

public:
    explicit HAddNumberRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("AddNumber"); }

    const HRuleFields &fields() const override;
    QString description() override;
    QString textFor(HRenameInfo *info, HRuleRun &run) override;

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Start;
    int Step;
    int Zero;  // 0 no padding, > 0 that width, < 0 automatic width
    int Reset; // > 0: the count starts again in each directory

private:
    QString describeNumber() const;
    // The directory a record's entry lies in, as the records spell it.
    static QString directoryOf(const HRenameInfo &info);

    // With Reset, per directory over a run: how many records it has, and how
    // many of them have had their number.
    struct Counts : HRuleRunState
    {
        bool counted = false;
        QHash<QString, qint64> totals;
        QHash<QString, qint64> given;
    };
};

#endif
