#include "rules/haddnumberrule.h"

#include "engine/record/hrenameinfo.h"

HAddNumberRule::HAddNumberRule(QObject *parent) : HAddTextRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HAddNumberRule::fields() const
{
    // The fields of the Add Text rule come first.
    static const HRuleFields list =
        HAddTextRule::fields() + HRuleFields{
                                     {"Start", &HAddNumberRule::Start, 1},
                                     {"Step", &HAddNumberRule::Step, 1},
                                     {"Zero", &HAddNumberRule::Zero, 0},
                                     {"Reset", &HAddNumberRule::Reset, 0},
                                 };
    return list;
}

QString HAddNumberRule::description()
{
    const QString text = describeNumber();
    return Reset > 0 && !text.isEmpty() ? text + QStringLiteral("，每个目录重新编号") : text;
}

QString HAddNumberRule::describeNumber() const
{
    const QStringList numbers = {QString::number(Start), QString::number(Step),
                                 QString::number(Zero)};
    switch (place()) {
    case Place::AtPosition:
        return describePlace(
            QStringLiteral(
                "在第[%1]个字符的后面添加数字，开始数字[%2]，步长[%3]，填充零的个数[%4]"),
            numbers);
    case Place::BeforeText:
        return describePlace(
            QStringLiteral("在文字[%1]的前面添加数字，开始数字[%2]，步长[%3]，填充零的个数[%4]"),
            numbers);
    case Place::BetweenTexts:
        return describePlace(QStringLiteral("在文字[%1]和文字[%2]之间的第[%3]个字符的后面添加数字，"
                                            "开始数字[%4]，步长[%5]，填充零的个数[%6]"),
                             numbers);
    case Place::AfterText:
        return describePlace(
            QStringLiteral("在文字[%1]的后面添加数字，开始数字[%2]，步长[%3]，填充零的个数[%4]"),
            numbers);
    default:
        return QLatin1String("");
    }
}

QString HAddNumberRule::directoryOf(const HRenameInfo &info)
{
    // A file's path is its directory's; a directory's path ends in its own name.
    const QString path = info.oldPath();
    if (!info.oldName().isEmpty())
        return path;
    return path.left(qMax<qsizetype>(path.lastIndexOf(QLatin1Char('/')), 0));
}

QString HAddNumberRule::textFor(HRenameInfo *info, HRuleRun &run)
{
    // The run counts every earlier record it renamed: this record's place.
    // 64 bits hold Step times any list size.
    qint64 place = run.renamed();
    qint64 total = run.records().size();
    if (Reset > 0) {
        Counts &counts = run.state<Counts>();
        if (!counts.counted) {
            // The records of each directory are counted once a run.
            for (const HRenameInfo *r : run.records())
                ++counts.totals[directoryOf(*r)];
            counts.counted = true;
        }
        const QString dir = directoryOf(*info);
        place = counts.given[dir]++;
        total = counts.totals.value(dir);
    }
    const qint64 number = qint64(Start) + qint64(Step) * place;
    int width = Zero;
    if (Zero < 0) {
        // Sized from the number one more record would get, not the last one handed out.
        const qint64 next = qint64(Start) + qint64(Step) * total;
        width = int(QString::number(next).size());
    }
    // No file system takes a longer name, and a width read from a hand-edited
    // file could otherwise ask for gigabytes per record.
    constexpr int kMaxWidth = 255;
    width = qMin(width, kMaxWidth);
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}
