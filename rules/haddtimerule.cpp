#include "rules/haddtimerule.h"

#include <QDateTime>
#include <QFileDevice>

#include "engine/record/hrenameinfo.h"
#include "rules/hcapturetime.h"

HAddTimeRule::HAddTimeRule(QObject *parent) : HAddTextRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HAddTimeRule::fields() const
{
    // The fields of the Add Text rule come first.
    static const HRuleFields list =
        HAddTextRule::fields() +
        HRuleFields{
            {"TimeSource", &HAddTimeRule::TimeSource, 1},
            {"TimeFormat", &HAddTimeRule::TimeFormat, 1},
            {"TimeFormatStr", &HAddTimeRule::TimeFormatStr, presetFormat(1)},
        };
    return list;
}

QString HAddTimeRule::sourceName(Source source)
{
    switch (source) {
    case Source::Created:
        return QStringLiteral("文件创建时间");
    case Source::Modified:
        return QStringLiteral("文件修改时间");
    case Source::Accessed:
        return QStringLiteral("文件访问时间");
    case Source::Taken:
        return QStringLiteral("拍摄时间");
    case Source::Now:
    default:
        return QStringLiteral("系统时间");
    }
}

QString HAddTimeRule::description()
{
    // The dialog keeps the chosen format's string in TimeFormatStr, so it is shown whatever
    // TimeFormat is.
    const QStringList more = {sourceName(source()), TimeFormatStr};
    switch (place()) {
    case Place::AtPosition:
        return describePlace(QStringLiteral("在第[%1]个字符的后面添加%2，时间格式[%3]"), more);
    case Place::BeforeText:
        return describePlace(QStringLiteral("在文字[%1]的前面添加%2，时间格式[%3]"), more);
    case Place::BetweenTexts:
        return describePlace(
            QStringLiteral("在文字[%1]和文字[%2]之间的第[%3]个字符的后面添加%4，时间格式[%5]"),
            more);
    case Place::AfterText:
        return describePlace(QStringLiteral("在文字[%1]的后面添加%2，时间格式[%3]"), more);
    default:
        return QLatin1String("");
    }
}

QString HAddTimeRule::textFor(HRenameInfo *info, HRuleRun &)
{
    QDateTime time;
    // The times a list shows come from the record's facts, read relative to
    // the entry's directory: they reach paths longer than QFileInfo can.
    const HEntryFacts &facts = info->facts();
    switch (source()) {
    case Source::Created:
        if (facts.hasBirth)
            time = QDateTime::fromMSecsSinceEpoch(facts.birthMs);
        else
            info->setNote(QStringLiteral("文件系统没有记录创建时间"));
        break;
    case Source::Modified:
        if (facts.hasModified)
            time = QDateTime::fromMSecsSinceEpoch(facts.modifiedMs);
        break;
    case Source::Accessed:
        time = info->getFileInfo()->fileTime(QFileDevice::FileAccessTime);
        break;
    case Source::Taken:
        // Read here, for the records the rule is given; a directory has no photo.
        if (!info->oldName().isEmpty()) {
            HReadFile file;
            if (info->openToRead(file).isEmpty())
                time = readCaptureTime(file);
        }
        if (!time.isValid())
            info->setNote(QStringLiteral("没有拍摄时间"));
        break;
    case Source::Now:
    default:
        time = QDateTime::currentDateTime();
        break;
    }
    // A time the system does not keep, or a format that makes nothing, inserts nothing.
    return time.isValid() ? time.toString(formatString()) : QString();
}

QString HAddTimeRule::presetFormat(int timeFormat)
{
    // 'hh' is the 24-hour hour here: none of the formats has an AM/PM marker.
    switch (timeFormat) {
    case 1:
        return QStringLiteral("yyyyMMdd");
    case 2:
        return QStringLiteral("yyyy-MM-dd");
    case 3:
        return QStringLiteral("yyyy年MM月dd日");
    case 4:
        return QStringLiteral("hhmmss");
    case 5:
        return QStringLiteral("hh.mm.ss");
    case 6:
        return QStringLiteral("hh时mm分ss秒");
    case 7:
        return QStringLiteral("yyyyMMddhhmmss");
    case 8:
        return QStringLiteral("yyyy-MM-dd hh.mm.ss");
    case 9:
        return QStringLiteral("yyyy年MM月dd日 hh时mm分ss秒");
    default:
        return QString();
    }
}

QString HAddTimeRule::formatString() const
{
    const QString preset = presetFormat(TimeFormat);
    return preset.isNull() ? TimeFormatStr : preset;
}
