// Engine figures for the bench script: builds the test tree, times the
// search and a six-rule chain, and writes the rule file the runner uses.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench/benchchain.h"
#include "engine/chain/hconfigfile.h"
#include "engine/chain/hrulekind.h"
#include "engine/journal/hjournal.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hprocess.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

namespace {

// Runs one bench figure per start, chosen by the first argument and applied to the directory in
// the second. The tree command fills that directory with repeatable names and sizes; the search,
// chain, preview, plan and journal commands walk it and print the best time in milliseconds with a
// count. The batch command makes its own flat set of files and renames them once, and config
// writes a rule file instead of timing anything. Work that is not being measured, such as the
// first walk or copying records, stays outside the timers, and the exit code tells the calling
// script whether the run can be used.
const char *const kEvents[] = {"生日聚会", "Urlaub Kreta", "家庭照片", "Hochzeit Anna", "毕业典礼",
                               "Konzert",  "Ausflug Harz", "春节",     "Weihnachten",   "公司年会"};
// The number of entries is repeated as the bound in fileName(), n.next(8), as it is for the ten
// events and the four suffixes: a table that shrinks without its bound would be read past its end.
const char *const kDocs[] = {"Rechnung",  "会议纪要", "Angebot",     "合同",
                             "Protokoll", "报价单",   "Kontoauszug", "发票"};
// Read through QLatin1String, so entries here must stay plain ASCII; the two tables above hold
// UTF-8 and go through fromUtf8.
const char *const kSuffixes[] = {".pdf", ".docx", ".xlsx", ".txt"};

// The folder's name depends on the index and on the draws taken from n so far. One draw more or
// less here shifts every later name and size, so figures from trees built before and after such a
// change do not compare.
QString leafName(BenchRandom &n, int year, int index)
{
    switch (index % 4) {
    case 0:
        // The month follows from the index: in steps of four up to 96, 1 + index / 9 runs from 1
        // to 11, so the dated folders spread over the year without another draw.
        return QStringLiteral("%1-%2-%3 %4")
            .arg(year)
            .arg(1 + index / 9, 2, 10, QLatin1Char('0'))
            .arg(1 + n.next(28), 2, 10, QLatin1Char('0'))
            .arg(QString::fromUtf8(kEvents[n.next(10)]));
    case 1:
        return QStringLiteral("Scans %1").arg(index, 3, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("项目资料 %1").arg(index);
    default:
        return QStringLiteral("Musik %1").arg(index);
    }
}

// leafKind is the folder's index modulo 4, the same split leafName() uses, so a dated event folder
// gets photos and a scans folder gets DSC files.
QString fileName(BenchRandom &n, int year, int leafKind, int i)
{
    switch (leafKind) {
    case 0:
        // The running number cannot repeat within a folder: each i starts 37 further on and the
        // draw adds at most 29. For i = 1 it lies in 100037 to 100066, for i = 2 in 100074 to
        // 100103.
        return QStringLiteral("IMG_%1%2%3_%4.jpg")
            .arg(year)
            .arg(1 + n.next(12), 2, 10, QLatin1Char('0'))
            .arg(1 + n.next(28), 2, 10, QLatin1Char('0'))
            .arg(100000 + i * 37 + n.next(30), 6, 10, QLatin1Char('0'));
    case 1:
        // The one kind whose name does not contain i or a number derived from it, so two files of
        // a folder can draw the same name; makeTree() handles that clash.
        return QStringLiteral("DSC%1.JPG").arg(n.next(100000), 5, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("%1 %2-%3 Nr %4%5")
            .arg(QString::fromUtf8(kDocs[n.next(8)]))
            .arg(year)
            .arg(1 + n.next(12), 2, 10, QLatin1Char('0'))
            .arg(i)
            .arg(QLatin1String(kSuffixes[n.next(4)]));
    default:
        return QStringLiteral("%1 - Track %2 - 歌曲 %3.mp3")
            .arg(n.next(20) + 1, 2, 10, QLatin1Char('0'))
            .arg(i)
            .arg(n.next(1000));
    }
}

// Creates a new file of size bytes. O_EXCL makes an existing name fail instead of overwriting it,
// which is how makeTree() notices a clash.
bool touch(const QString &path, int size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    // One buffer shared by all calls. size must not exceed its 4096 bytes, as write() reads
    // straight from it; makeTree() draws 0 to 4095.
    static const QByteArray data(4096, 'z');
    // A short write counts as a failure too, and size 0 succeeds with an empty file.
    const bool ok = ::write(fd, data.constData(), size_t(size)) == size;
    // close() stands first so that the descriptor is released even when the write failed.
    return ::close(fd) == 0 && ok;
}

// 10 years x 100 folders x 100 files.
// Folders of 10,000 files under top: 10 for the 100,000 files of the usual
// tree, 100 for a million (the same ten years again, as copies of them).
int makeTree(const QString &top, int folders)
{
    // A new generator starts from the fixed seed, so the same folder count gives the same tree
    // each time. The directory should start out empty, since files already there would be taken
    // for clashes.
    BenchRandom n;
    int files = 0;
    for (int y = 0; y < folders; ++y) {
        // Years run from 2015 to 2024 and start again: y = 10 gives 2015 once more, in the folder
        // "2015 (2)", and y = 99 gives "2024 (10)".
        const int year = 2015 + y % 10;
        const QString folder = y < 10 ? QString::number(year)
                                      : QStringLiteral("%1 (%2)").arg(year).arg(y / 10 + 1);
        for (int l = 0; l < 100; ++l) {
            const QString leaf = top + QLatin1Char('/') + folder + QLatin1Char('/') +
                                 leafName(n, year, l);
            if (!QDir().mkpath(leaf))
                return -1;
            for (int i = 0; i < 100; ++i) {
                // Names repeat by chance (DSC numbers); a clash gets the running index.
                QString name = fileName(n, year, l % 4, i);
                // The size is drawn even when the name clashes, which keeps the sequence of draws
                // independent of the outcome.
                if (!touch(leaf + QLatin1Char('/') + name, int(n.next(4096)))) {
                    name.prepend(QStringLiteral("%1_").arg(i));
                    // If the prefixed name, such as 7_DSC00042.JPG, cannot be created either, the
                    // cause is taken to be more than a clash and the build stops.
                    if (!touch(leaf + QLatin1Char('/') + name, 1))
                        return -1;
                }
                ++files;
            }
        }
    }
    return files;
}

// Best of several runs: the machine is shared and noisy. The engine's own
// search, without the order the list shows.
double timeSearch(const QString &top, int repeat, HRecords *records)
{
    HSearchSettings settings;
    settings.topPath = top;
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        // Frees the previous round's records before the timer starts, so that their destruction is
        // not counted as search time.
        records->clear();
        QElapsedTimer t;
        t.start();
        HSearchResult found = HSearch::walk(settings);
        best = qMin(best, t.nsecsElapsed() / 1e6);
        *records = std::move(found.records);
    }
    return best;
}

// The rules are allocated anew on each call and belong to the caller, which deletes them with
// qDeleteAll.
QList<HBaseRule *> sixRules()
{
    auto *add = new HAddTextRule;
    add->AddText = QStringLiteral("2024_");
    auto *number = new HAddNumberRule;
    number->Refer = 1;
    number->Position = 0;
    number->Zero = -1;
    auto *time = new HAddTimeRule;
    time->Refer = 1;
    time->Position = 0;
    time->TimeSource = 3;
    auto *remove = new HRemoveTextRule;
    remove->Refer = 1;
    remove->Position1 = 0;
    remove->Position2 = 1;
    auto *replace = new HReplaceTextRule;
    // Matches only names containing IMG, as in the photo folders, and puts non-ASCII text in its
    // place; the other names pass this rule without a match.
    replace->Before = QStringLiteral("IMG");
    replace->After = QStringLiteral("照片");
    auto *move = new HMoveTextRule;
    move->Refer = 2;
    move->StartPos = 1;
    move->EndPos = 4;
    move->DstPos = 8;
    return {add, number, time, remove, replace, move};
}

// What a user previews in the window: a prefix, a replacement and a number.
// The first of the three: a text before every name.
QList<HBaseRule *> oneRule()
{
    auto *add = new HAddTextRule;
    add->AddText = QStringLiteral("2024_");
    return {add};
}

QList<HBaseRule *> threeRules()
{
    auto *add = new HAddTextRule;
    add->AddText = QStringLiteral("2024_");
    auto *replace = new HReplaceTextRule;
    replace->Before = QStringLiteral("IMG");
    replace->After = QStringLiteral("照片");
    auto *number = new HAddNumberRule;
    number->Refer = 1;
    number->Position = -1;
    number->Zero = 6;
    return {add, replace, number};
}

// Renames by a table of names, so that a bench can deal out a permutation.
class TableRule : public HBaseRule
{
public:
    explicit TableRule(QHash<QString, QString> table) : m_table(std::move(table)) {}
    int renameOne(HRenameInfo *info, HRuleRun &) override
    {
        info->setNewPath(info->oldPath());
        // Looks up the bare old name, without its directory, so the table suits a single flat
        // directory. A name not in the table keeps itself as its new name.
        info->setNewName(m_table.value(info->oldName(), info->oldName()));
        return 0;
    }

private:
    QHash<QString, QString> m_table;
};

// Plans and executes one batch over the files of dir; prints the time of
// both together and how many rows were renamed.
int timeBatch(const QString &dir, const QHash<QString, QString> &table)
{
    HSearchSettings mgr;
    mgr.topPath = dir;
    const HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(table);
    // The new names are set before the timer starts; only planning and renaming are measured.
    HRun::runChain({&rule}, rows);
    QElapsedTimer t;
    t.start();
    // Every row is passed as visible. The rows point into records, which must therefore outlive
    // the plan.
    HRenamePlan plan(rows, QList<bool>(rows.size(), true));
    int renamed = 0;
    plan.execute([&renamed](qsizetype, HOutcome outcome, const QString &) {
        renamed += outcome == HOutcome::Renamed;
    });
    std::printf("%.3f %d\n", t.nsecsElapsed() / 1e6, renamed);
    // One row with an outcome other than Renamed makes the exit code 1, as the time would then
    // cover less work than the batch was meant to do.
    return renamed == rows.size() ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: zelvane-bench tree DIR [FILES] | search DIR REPEAT"
                         " | chain DIR REPEAT six|three|one | preview DIR REPEAT three|one"
                         " | plan DIR REPEAT"
                         " | batch DIR N permute|prefix | config DIR FILE three|one|prefix:TEXT\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The variable counts as set even when its value is empty; it lets the same figure be taken
    // without prepareProcess().
    if (!qEnvironmentVariableIsSet("ZELVANE_PLAIN_PROCESS"))
        prepareProcess();
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString &cmd = args.at(0);
    // Made absolute and cleaned, so a relative DIR works and paths can be joined to it with a
    // single slash.
    const QString top = QDir::cleanPath(QDir(args.at(1)).absolutePath());

    if (cmd == QLatin1String("tree")) {
        const int wanted = args.size() > 2 ? args.at(2).toInt() : 100000;
        // Each top folder holds 10,000 files, so only multiples are accepted: 250000 gives 25
        // folders, 15000 is refused. Text that is no number becomes 0 and is refused as well.
        if (wanted < 10000 || wanted % 10000 != 0)
            return usage();
        const int files = makeTree(top, wanted / 10000);
        std::printf("%d\n", files);
        return files > 0 ? 0 : 1;
    }
    // A command with the wrong number of arguments matches no branch and falls through to the
    // usage text at the end.
    if (cmd == QLatin1String("search") && args.size() == 3) {
        HRecords records;
        const double ms = timeSearch(top, args.at(2).toInt(), &records);
        std::printf("%.3f %d\n", ms, int(records.size()));
        return 0;
    }
    if (cmd == QLatin1String("chain") && args.size() == 4) {
        HRecords records;
        // One walk only fills the records; its time is dropped.
        timeSearch(top, 1, &records);
        const int count = int(records.size());
        // Any word other than three or one selects the six rules.
        const QList<HBaseRule *> rules = args.at(3) == QLatin1String("three") ? threeRules()
                                         : args.at(3) == QLatin1String("one") ? oneRule()
                                                                              : sixRules();
        int changed = 0;
        const double best =
            timeRunRules(rules, HRun::pointers(records), args.at(2).toInt(), &changed);
        std::printf("%.3f %d %d\n", best, count, changed);
        qDeleteAll(rules);
        return 0;
    }
    if (cmd == QLatin1String("preview") && args.size() == 4) {
        // What the window's preview runs on its step's thread: the chain and
        // the plan together, each round on fresh copies of what the search found.
        HRecords found;
        timeSearch(top, 1, &found);
        const QList<HBaseRule *> rules =
            args.at(3) == QLatin1String("three") ? threeRules() : oneRule();
        const QList<bool> visible(qsizetype(found.size()), true);
        double best = 1e300;
        int rename = 0;
        for (int r = 0; r < args.at(2).toInt(); ++r) {
            // Copied before the timer starts, so each round begins with the names as found and not
            // with those the previous round gave. Being declared before rows and plan, the copies
            // are also destroyed after them.
            HRecords copies;
            copies.reserve(found.size());
            for (const auto &record : found)
                copies.push_back(std::make_unique<HRenameInfo>(*record));
            const QList<HRenameInfo *> rows = HRun::pointers(copies);
            QElapsedTimer t;
            t.start();
            const HRenamePlan plan = HRun::preview(rules, rows, visible);
            best = qMin(best, t.nsecsElapsed() / 1e6);
            rename = plan.counts().rename;
        }
        qDeleteAll(rules);
        std::printf("%.3f %d\n", best, rename);
        // Each rule set starts with a prefix, so every record should count as a rename; fewer
        // means the time covers something else.
        return rename == int(found.size()) ? 0 : 1;
    }
    if (cmd == QLatin1String("plan") && args.size() == 3) {
        // The plan of a prefix for every file: one look at each target on disk.
        HRecords records;
        timeSearch(top, 1, &records);
        const QList<HRenameInfo *> rows = HRun::pointers(records);
        auto *add = new HAddTextRule;
        add->AddText = QStringLiteral("P_");
        HRun::runChain({add}, rows);
        // The rule is no longer needed: the new names are in the records, and the rounds below
        // only plan from them.
        delete add;
        const QList<bool> visible(rows.size(), true);
        double best = 1e300;
        int rename = 0;
        for (int r = 0; r < args.at(2).toInt(); ++r) {
            QElapsedTimer t;
            t.start();
            const HRenamePlan plan(rows, visible);
            best = qMin(best, t.nsecsElapsed() / 1e6);
            rename = plan.counts().rename;
        }
        std::printf("%.3f %d\n", best, rename);
        return rename == rows.size() ? 0 : 1;
    }
    if (cmd == QLatin1String("journal") && args.size() == 3) {
        // What an execution prefixing every file writes to its journal: the
        // steps flushed to disk before the first rename, a mark per rename,
        // the final mark.
        HRecords records;
        timeSearch(top, 1, &records);
        std::vector<HJournalStep> steps;
        steps.reserve(records.size());
        for (const auto &r : records) {
            HJournalStep step;
            step.dir = QFile::encodeName(joinPath(r->topPath(), r->oldPath()));
            step.from = QFile::encodeName(r->oldName());
            // No file is renamed in this command; the target name only gives the journal a step of
            // realistic length.
            step.to = "P" + step.from;
            step.stamp = r->stamp();
            steps.push_back(std::move(step));
        }
        double best = 1e300;
        for (int r = 0; r < args.at(2).toInt(); ++r) {
            QElapsedTimer t;
            t.start();
            // Each round writes a whole journal of its own, while the steps are built once outside
            // the timer.
            HJournal journal;
            QString error;
            if (!journal.begin(QFile::encodeName(top), steps, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            for (qsizetype i = 0; i < qsizetype(steps.size()); ++i)
                journal.markDone(i);
            journal.finish();
            best = qMin(best, t.nsecsElapsed() / 1e6);
        }
        std::printf("%.3f %d\n", best, int(steps.size()));
        return 0;
    }
    if (cmd == QLatin1String("batch") && args.size() == 4) {
        // N files in one fresh directory, then one batch: every name dealt out
        // again backwards (N/2 cycles), or a prefix on each (no name in the way).
        const int n = args.at(2).toInt();
        QDir().mkpath(top);
        QHash<QString, QString> table;
        for (int i = 1; i <= n; ++i) {
            const QString name = QStringLiteral("f%1.jpg").arg(i);
            // Creation fails on a name that is already there, so a directory left from an earlier
            // batch ends the run here.
            if (!touch(top + QLatin1Char('/') + name, 1))
                return 1;
            // With n = 4, permute maps f1 to f4, f2 to f3, f3 to f2 and f4 to f1: two cycles, with
            // every target name still taken by another file.
            table.insert(name, args.at(3) == QLatin1String("permute")
                                   ? QStringLiteral("f%1.jpg").arg(n + 1 - i)
                                   : QStringLiteral("p_") + name);
        }
        return timeBatch(top, table);
    }
    if (cmd == QLatin1String("config") && args.size() == 4) {
        QList<HBaseRule *> rules;
        if (args.at(3) == QLatin1String("three")) {
            rules = threeRules();
        } else if (args.at(3) == QLatin1String("one")) {
            rules = oneRule();
        } else if (args.at(3).startsWith(QLatin1String("prefix:"))) {
            auto *add = new HAddTextRule;
            // Skips the seven characters of "prefix:", so prefix:2024_ adds 2024_.
            add->AddText = args.at(3).mid(7);
            rules = {add};
        } else {
            // No rule has been allocated on this path, so there is nothing to delete.
            return usage();
        }
        HSearchSettings settings;
        settings.topPath = top;
        // The file gets the cleaned absolute directory as its search path, while its own path is
        // used as given on the command line.
        const bool written = HConfigFile::write(args.at(2), settings, rules);
        qDeleteAll(rules);
        return written ? 0 : 1;
    }
    return usage();
}
