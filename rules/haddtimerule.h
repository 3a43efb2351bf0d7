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
    QString textFor(HRenameInfo *info, HRuleRun &run) override;

    // Which time goes in: the values of TimeSource, in the order of the dialog's list
    // (Taken is the photo's EXIF time). Any other number takes the current time.
    enum class Source
    {
        Now = 1,
        Created = 2,
        Modified = 3,
        Accessed = 4,
        Taken = 5
    };
    Source source() const { return Source(TimeSource); }
    // As the dialog's list names it; the current time's name for any other number.
    static QString sourceName(Source source);

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int TimeSource; // a Source
    int TimeFormat; // 1..9 fixed formats, otherwise TimeFormatStr
    QString TimeFormatStr;

private:
    QString formatString() const;
};

#endif
