#ifndef ZELVANE_RULES_HADDTIMERULE_H
#define ZELVANE_RULES_HADDTIMERULE_H

#include "rules/haddtextrule.h"

// Inserts a date and time (now, one of the entry's times or when the photo was
// taken) in a chosen format.
class HAddTimeRule : public HAddTextRule
{
    Q_OBJECT

public:
    explicit HAddTimeRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("AddTime"); }
    // The string of fixed format 1..9, null for any other number.
    static QString presetFormat(int timeFormat);

    const HRuleFields &fields() const override;
    QString description() override;
    int prepareText(HRenameInfo *info) override;

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int TimeSource; // 1 now, 2 created, 3 modified, 4 accessed, 5 taken (EXIF)
    int TimeFormat; // 1..9 fixed formats, otherwise TimeFormatStr
    QString TimeFormatStr;

private:
    QString formatString() const;
};

#endif
