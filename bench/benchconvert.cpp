// The Convert Text rule over 100,000 names in memory, for one conversion:
// prints the time of the first run in this process (opening OpenCC or reading
// the pinyin table included, as a user's first preview pays it) in ms and how
// many names changed.
// Usage: zelvane-bench-convert ACTION VARIANT words|distinct [COUNT]
//   words: names made of a few dozen words, dates and numbers, as a photo
//          collection has them; distinct: every name with Chinese of its own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/record/hrenameinfo.h"
#include "bench/benchchain.h"
#include "engine/system/hprocess.h"
#include "rules/hconverttextrule.h"

namespace {

const char *const kSimplified[] = {"生日聚会", "家庭照片", "毕业典礼", "春节",   "公司年会",
                                   "头发",     "银行",     "重庆",     "长大",   "音乐会",
                                   "软件发布", "会计报表", "睡觉前",   "方便面", "发现",
                                   "旅行",     "北京",     "上海",     "广州",   "深圳"};
const char *const kTraditional[] = {"生日聚會", "家庭照片", "畢業典禮", "春節",   "公司年會",
                                    "頭髮",     "銀行",     "重慶",     "長大",   "音樂會",
                                    "軟體發佈", "會計報表", "睡覺前",   "方便麵", "發現",
                                    "旅行",     "北京",     "上海",     "廣州",   "深圳"};

QString chinese(BenchRandom &r, bool distinct, bool traditional)
{
    if (!distinct)
        return QString::fromUtf8(traditional ? kTraditional[r.next(20)] : kSimplified[r.next(20)]);
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QChar(char16_t(0x4E00 + r.next(0x9FA5 - 0x4E00)));
    return s;
}

QString fullWidth(const QString &ascii)
{
    QString s = ascii;
    for (QChar &c : s) {
        if (c.unicode() > 0x20 && c.unicode() < 0x7F)
            c = QChar(char16_t(c.unicode() - 0x21 + 0xFF01));
    }
    return s;
}

QString nameFor(BenchRandom &r, int action, bool distinct, int i)
{
    const QString words = chinese(r, distinct, action == 2);
    const QString number = QStringLiteral("%1").arg(100000 + i, 6, 10, QLatin1Char('0'));
    const QString date = QStringLiteral("2019-%1-%2")
                             .arg(1 + r.next(12), 2, 10, QLatin1Char('0'))
                             .arg(1 + r.next(28), 2, 10, QLatin1Char('0'));
    switch (action) {
    case 4:
        return words + fullWidth(QStringLiteral("(IMG_") + number + QStringLiteral(")")) +
               QStringLiteral(".jpg");
    case 5:
        return words + QStringLiteral("(IMG_") + number + QStringLiteral(").jpg");
    case 6:
        return QStringLiteral("Café ") + words + QStringLiteral(" Ångström ") + number +
               QStringLiteral(".jpg");
    case 7:
        return QStringLiteral("Cafe\u0301 ") + words + QLatin1Char(' ') + number +
               QStringLiteral(".jpg");
    default:
        return words + QLatin1Char(' ') + date + QStringLiteral(" IMG_") + number +
               QStringLiteral(".jpg");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    prepareProcess();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr,
                     "usage: zelvane-bench-convert ACTION VARIANT words|distinct [COUNT]\n");
        return 2;
    }
    const int action = args.at(1).toInt();
    const int variant = args.at(2).toInt();
    const bool distinct = args.at(3) == QLatin1String("distinct");
    const int count = args.size() > 4 ? args.at(4).toInt() : 100000;

    BenchRandom r;
    std::vector<std::unique_ptr<HRenameInfo>> owned;
    QList<HRenameInfo *> records;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_unique<HRenameInfo>();
        info->setOldPath(QStringLiteral("/d"));
        info->setOldName(nameFor(r, action, distinct, i));
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
        records.append(info.get());
        owned.push_back(std::move(info));
    }

    HConvertTextRule rule;
    rule.Action = action;
    rule.Variant = variant;
    // Pinyin as it costs most: marks, a separator, each syllable capitalised.
    rule.Tone = variant > 0 ? 1 : 0;
    rule.Separator = variant > 0 ? QStringLiteral("-") : QString();
    rule.LetterCase = variant > 0 ? 1 : 0;
    rule.HandleSuffix = 0;

    QElapsedTimer timer;
    timer.start();
    const HRuleOutput ran = rule.process(records);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    int changed = 0;
    for (const auto &info : ran.records)
        changed += info->newName() != info->oldName() ? 1 : 0;
    std::printf("%.1f %d\n", ms, changed);
    if (!rule.missingData().isEmpty()) {
        std::fprintf(stderr, "zelvane-bench-convert: %s\n", qPrintable(rule.missingData()));
        return 1;
    }
    return 0;
}
