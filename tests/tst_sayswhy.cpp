#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <sys/stat.h>

#include "engine/chain/hrulekind.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "rules/haddtimerule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// What the engine could not do is said, never left for the user to find out:
// a journal that stops taking marks, directories a search cannot reach, a
// pattern the regular expression engine gives up on.

namespace {

// A disk that fills up once the journal's header is on disk.
void fullFromTheFirstRename(HJournal::TestPoint point)
{
    if (point == HJournal::TestPoint::BeforeRename)
        HAppendFile::setFailingWrites(ENOSPC);
}

const QString kLongName(200, QLatin1Char('n'));

// Puts "n_" before the name of each record at depth level (every record for 0).
class PrefixRule : public HBaseRule
{
public:
    explicit PrefixRule(int level) : m_level(level) {}

    int renameOne(HRenameInfo *info, HRuleRun &) override
    {
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
        if (m_level != 0 && info->depth() != m_level)
            return 0;
        if (info->oldName().isEmpty()) {
            const QString path = info->oldPath();
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            info->setNewPath(path.left(slash + 1) + QStringLiteral("n_") + path.mid(slash + 1));
        } else {
            info->setNewName(QStringLiteral("n_") + info->oldName());
        }
        return 0;
    }

private:
    int m_level;
};

// Every entry of the tree with its inode and a file's content, "rel #inode"
// or "rel #inode=content", reached by descriptors: paths past PATH_MAX too.
QStringList deepSnapshot(const TestTree &tree)
{
    QStringList lines;
    for (const QString &rel : tree.entries()) {
        const bool isDir = rel.endsWith(QLatin1Char('/'));
        QString line = rel + QStringLiteral(" #%1").arg(tree.inode(isDir ? rel.chopped(1) : rel));
        if (!isDir)
            line += QLatin1Char('=') + QString::fromUtf8(tree.read(rel));
        lines << line;
    }
    return lines;
}

// The snapshot as PrefixRule(level) leaves it, for a search from the tree's
// "top" of target (0 files, 1 directories, 2 both).
QStringList prefixed(const QStringList &lines, int target, int level)
{
    QStringList result;
    for (const QString &line : lines) {
        const qsizetype cut = line.indexOf(QStringLiteral(" #"));
        const QString rel = line.left(cut);
        const bool isDir = rel.endsWith(QLatin1Char('/'));
        QStringList parts = (isDir ? rel.chopped(1) : rel).split(QLatin1Char('/'));
        // parts[0] is "top"; parts[k] lies at depth k.
        for (qsizetype k = 1; k < parts.size(); ++k) {
            const bool partIsDir = isDir || k + 1 < parts.size();
            const bool taken = partIsDir ? target != 0 : target != 1;
            if (taken && (level == 0 || k == level))
                parts[k] = QStringLiteral("n_") + parts[k];
        }
        result << parts.join(QLatin1Char('/')) + (isDir ? QStringLiteral("/") : QString()) +
                      line.mid(cut);
    }
    result.sort();
    return result;
}

constexpr int kDeepLevels = 25; // 25 names of 200 bytes: some 5000 bytes down

struct Outcomes
{
    int renamed = 0;
    int failed = 0;
    QStringList reasons; // of the failed rows
};

// Undoes the journal; reasons gets why each step not undone stayed.
bool undoSaying(HJournal &journal, HUndo::Counts &counts, QStringList &reasons, QString &error)
{
    return HUndo::undo(
        journal,
        [&reasons](qsizetype, HOutcome outcome, const QString &why) {
            if (outcome != HOutcome::Undone && outcome != HOutcome::Unchanged)
                reasons << why;
        },
        &counts, &error);
}

} // namespace

class TestSaysWhy : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    void cleanup()
    {
        HJournal::setTestHook(nullptr);
        HAppendFile::setFailingWrites(0);
    }
    void journalFullAfterItsHeader_data();
    void journalFullAfterItsHeader();
    void unreachedDirectoriesAreNamed_data();
    void unreachedDirectoriesAreNamed();
    void pathsPastTheSystemsLimit_data();
    void pathsPastTheSystemsLimit();
    void undoPastTheLimitStaysInside_data();
    void undoPastTheLimitStaysInside();
    void realPathPastTheLimit_data();
    void realPathPastTheLimit();
    void timesPastTheLimit_data();
    void timesPastTheLimit();
    void matchLimitIsAReason_data();
    void matchLimitIsAReason();
};

void TestSaysWhy::journalFullAfterItsHeader_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("stopsEarly"); // the marks fill a write before the end

    QTest::newRow("many renames: the rest stop at the next safe point, each saying why")
        << 1500 << true;
    QTest::newRow("few renames: all done, but the end of the journal is missing: said")
        << 3 << false;
}

void TestSaysWhy::journalFullAfterItsHeader()
{
    QFETCH(int, files);
    QFETCH(bool, stopsEarly);
    stateHome.clear();
    TestTree tree;
    QStringList entries, table;
    for (int i = 0; i < files; ++i) {
        entries << QStringLiteral("f%1").arg(i);
        table << QStringLiteral("f%1>g%1").arg(i);
    }
    QVERIFY(tree.make(entries));
    const QStringList before = snapshot(tree.path());

    HSearchSettings mgr;
    mgr.topPath = tree.path();
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable(table));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    HJournal::setTestHook(fullFromTheFirstRename);
    HExecuted executed;
    Outcomes o;
    plan.execute(
        [&o](qsizetype, HOutcome outcome, const QString &why) {
            if (outcome == HOutcome::Renamed) {
                ++o.renamed;
            } else {
                ++o.failed;
                o.reasons << why;
            }
        },
        &executed);
    cleanup();

    QVERIFY2(executed.journalError.startsWith(QStringLiteral("无法写入撤销日志")),
             qPrintable(executed.journalError));
    QVERIFY(executed.journalError.contains(QStringLiteral("磁盘空间不足")));
    QVERIFY(!executed.journal.isEmpty());
    QCOMPARE(o.renamed + o.failed, files);
    if (stopsEarly) {
        QVERIFY(o.renamed > 0);
        QVERIFY(o.failed > 0);
        for (const QString &why : std::as_const(o.reasons))
            QVERIFY2(why.startsWith(executed.journalError) &&
                         why.endsWith(QStringLiteral("其余的改名已停止")),
                     qPrintable(why));
    } else {
        QCOMPARE(o.renamed, files);
    }

    // Not finished for ever in silence: it is offered for undo, and undo
    // takes back what was done from what reached the disk.
    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    QVERIFY(!journal.complete());
    QCOMPARE(journal.state(), HJournal::State::Incomplete);
    QVERIFY(HJournal::unfinished().contains(executed.journal));
    HUndo::Counts counts;
    QVERIFY2(HUndo::undo(journal, {}, &counts, &error), qPrintable(error));
    QCOMPARE(counts.failed, 0);
    QCOMPARE(snapshot(tree.path()), before);
}

void TestSaysWhy::unreachedDirectoriesAreNamed_data()
{
    QTest::addColumn<int>("lockedLevel"); // of the directory locked below top/locked; 0: itself

    QTest::newRow("a directory the user may not read") << 0;
    // Above it the path is longer than the system takes: named as any other,
    // not as a path too long, and everything beside it is found.
    QTest::newRow("a directory past PATH_MAX the user may not read") << 22;
}

void TestSaysWhy::unreachedDirectoriesAreNamed()
{
    QFETCH(int, lockedLevel);
    TestTree tree;
    QVERIFY(tree.make({"top/open/a.txt", "top/locked/b.txt"}));
    QString locked = QStringLiteral("top/locked");
    QVERIFY(tree.nest(locked, kLongName, kDeepLevels, "f"));
    for (int level = 1; level <= lockedLevel; ++level)
        locked += QLatin1Char('/') + kLongName;
    QVERIFY(QFile::encodeName(tree.path(locked)).size() >= (lockedLevel > 0 ? PATH_MAX : 0));
    QVERIFY(tree.setMode(locked, 0));
    // The files "f" of the directories above the locked one.
    const int deepFiles = lockedLevel > 0 ? lockedLevel - 1 : 0;

    HSearchSettings mgr;
    mgr.topPath = tree.path("top");
    QStringList found, unreadable;
    const auto searchIt = [&] {
        const HSearchResult searched = HRun::search(mgr);
        found.clear();
        for (const auto &r : searched.records)
            found << r->oldPath() + QLatin1Char('/') + r->oldName();
        unreadable = searched.unreadable;
        return true;
    };
    // As root every directory is readable: search as a user.
    const int verdict = tree.runUnprivileged([&] {
        searchIt();
        const qsizetype files = found.filter(QRegularExpression(QStringLiteral("/f$"))).size();
        return unreadable.size() == 1 &&
               unreadable.first() ==
                   QStringLiteral("无法读取目录：%1（没有权限）").arg(tree.path(locked)) &&
               found.contains(QStringLiteral("/open/a.txt")) &&
               found.contains(QStringLiteral("/locked/b.txt")) == (lockedLevel > 0) &&
               files == deepFiles;
    });
    QVERIFY(tree.setMode(locked, 0700));
    if (verdict < 0)
        QSKIP("no user without root to search as");
    QCOMPARE(verdict, 1);

    // A new search starts with a clean slate.
    mgr.topPath = tree.path("top/open");
    searchIt();
    QVERIFY(unreadable.isEmpty());
}

void TestSaysWhy::pathsPastTheSystemsLimit_data()
{
    QTest::addColumn<int>("target"); // 0 files, 1 directories, 2 both
    QTest::addColumn<int>("level");  // the depth renamed; 0: every depth
    QTest::addColumn<int>("found");  // entries the search must find

    // top/a.txt, top/deep/ and 25 levels below it, each with a file f, and
    // three more files at the bottom.
    const int files = 1 + kDeepLevels + 3;
    const int dirs = 1 + kDeepLevels;
    QTest::newRow("files past PATH_MAX were not found, or not renamed, or not undone")
        << 0 << 0 << files;
    QTest::newRow("directories of a chain past PATH_MAX not renamed deepest first, or not undone")
        << 1 << 0 << dirs;
    QTest::newRow("one directory past PATH_MAX: what lies below lost after its rename")
        << 1 << 22 << dirs;
    QTest::newRow("files and directories past PATH_MAX at once: an entry renamed after its "
                  "directory moved")
        << 2 << 0 << files + dirs;
}

void TestSaysWhy::pathsPastTheSystemsLimit()
{
    QFETCH(int, target);
    QFETCH(int, level);
    QFETCH(int, found);
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"top/a.txt"}));
    QVERIFY(tree.nest("top/deep", kLongName, kDeepLevels, "f"));
    QString bottom = QStringLiteral("top/deep");
    for (int k = 0; k < kDeepLevels; ++k)
        bottom += QLatin1Char('/') + kLongName;
    for (const char *name : {"x.txt", "y.txt", "z.txt"})
        QVERIFY(tree.rawFile(QFile::encodeName(bottom) + '/' + name, name));
    QVERIFY(QFile::encodeName(tree.path(bottom)).size() > PATH_MAX);
    const QStringList before = deepSnapshot(tree);
    QCOMPARE(before.size(), 1 + 1 + 2 * kDeepLevels + 3 + 1);

    HSearchSettings mgr;
    mgr.topPath = tree.path("top");
    mgr.renameTarget = target;
    HSearchResult searched = HRun::search(mgr);
    QCOMPARE(searched.unreadable, QStringList());
    HRecords records = std::move(searched.records);
    QCOMPARE(qsizetype(records.size()), qsizetype(found));
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    qsizetype pastTheLimit = 0;
    for (const HRenameInfo *r : rows) {
        if (r->systemPath().size() < PATH_MAX)
            continue;
        ++pastTheLimit;
        // What a list shows of an entry is read there too.
        QVERIFY(r->facts().found);
    }
    QVERIFY(pastTheLimit > 0);

    PrefixRule rule(level);
    const QList<bool> all(rows.size(), true);
    HRenamePlan plan = HRun::preview({&rule}, rows, all);
    const int renames = plan.counts().rename;
    QVERIFY(renames > 0);
    QCOMPARE(renames, level == 0 ? found : 1);
    HExecuted executed;
    Outcomes o;
    HRun::execute(
        {&rule}, rows, all,
        [&o](qsizetype, HOutcome outcome, const QString &why) {
            if (outcome == HOutcome::Renamed) {
                ++o.renamed;
            } else if (outcome != HOutcome::Unchanged) {
                ++o.failed;
                o.reasons << why;
            }
        },
        &executed);
    QVERIFY2(o.failed == 0, qPrintable(o.reasons.join(QLatin1Char('\n'))));
    QCOMPARE(o.renamed, renames);
    // The same entries, each under its new name, found a name at a time.
    QCOMPARE(deepSnapshot(tree), prefixed(before, target, level));

    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    QCOMPARE(HUndo::movedCount(journal), qsizetype(renames));
    HUndo::Counts counts;
    QStringList reasons;
    QVERIFY2(undoSaying(journal, counts, reasons, error), qPrintable(error));
    QVERIFY2(counts.failed == 0, qPrintable(reasons.join(QLatin1Char('\n'))));
    QCOMPARE(counts.undone, renames);
    QCOMPARE(deepSnapshot(tree), before);
}

void TestSaysWhy::undoPastTheLimitStaysInside_data()
{
    QTest::addColumn<int>("level"); // of the directory swapped for a link

    // realpath() resolves the first PATH_MAX bytes, the rest is walked a name at a time.
    QTest::newRow("a link within the first PATH_MAX bytes led the undo out of its top") << 10;
    QTest::newRow("a link past PATH_MAX led the undo out of its top") << 21;
}

// A directory of a deep tree swapped, after the execution, for a link to a
// place outside the top where its entries now are: the undo does not follow it.
void TestSaysWhy::undoPastTheLimitStaysInside()
{
    QFETCH(int, level);
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"top/a.txt", "outside/"}));
    QVERIFY(tree.nest("top/deep", kLongName, kDeepLevels, "f"));
    HSearchSettings mgr;
    mgr.topPath = tree.path("top");
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    QCOMPARE(rows.size(), 1 + kDeepLevels);
    PrefixRule rule(0);
    HExecuted executed;
    QCOMPARE(HRun::execute({&rule}, rows, QList<bool>(rows.size(), true), {}, &executed), 0);

    QString swapped = QStringLiteral("top/deep");
    for (int k = 0; k < level; ++k)
        swapped += QLatin1Char('/') + kLongName;
    QVERIFY(tree.move(swapped, "outside/moved"));
    QVERIFY(tree.symlink(tree.path("outside/moved"), swapped));
    const QStringList outside = deepSnapshot(tree).filter(QRegularExpression("^outside/"));

    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    HUndo::Counts counts;
    QStringList reasons;
    QVERIFY2(undoSaying(journal, counts, reasons, error), qPrintable(error));
    // The files of the levels from the swapped one down stay where they are.
    const int stayed = kDeepLevels - level + 1;
    QCOMPARE(counts.failed, stayed);
    QCOMPARE(counts.undone, 1 + kDeepLevels - stayed);
    QCOMPARE(reasons, QStringList(stayed, QStringLiteral("所在目录已不在改名的目录之内")));
    QCOMPARE(deepSnapshot(tree).filter(QRegularExpression("^outside/")), outside);
    QVERIFY(tree.exists("top/a.txt"));
}

void TestSaysWhy::realPathPastTheLimit_data()
{
    // DEEP stands for a directory past PATH_MAX, N for one of its 200-byte
    // names; the answer is relative to the tree, empty where there is none.
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");

    QTest::newRow("the directory itself") << "DEEP"
                                          << "DEEP";
    QTest::newRow("'..' not taken back a name") << "DEEP/N/.."
                                                << "DEEP";
    QTest::newRow("'.' and doubled separators kept") << "DEEP/.//N//"
                                                     << "DEEP/N";
    QTest::newRow("a file as the last name") << "DEEP/N/f"
                                             << "DEEP/N/f";
    QTest::newRow("a relative link not followed from its own directory") << "DEEP/up/N"
                                                                         << "DEEP/N";
    QTest::newRow("an absolute link out of the tree not followed") << "DEEP/out/x"
                                                                   << "outside/x";
    QTest::newRow("a missing last name taken for its directory") << "DEEP/missing"
                                                                 << "";
    QTest::newRow("a file in the middle taken for a directory") << "DEEP/N/f/N"
                                                                << "";
}

// realpath() gives up past PATH_MAX; undo's check that a directory lies in
// its top needs the answer there too.
void TestSaysWhy::realPathPastTheLimit()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    TestTree tree;
    QVERIFY(tree.make({"outside/x/"}));
    QVERIFY(tree.nest("top", kLongName, kDeepLevels, "f"));
    QString deep = QStringLiteral("top");
    for (int k = 0; k < 21; ++k)
        deep += QLatin1Char('/') + kLongName;
    QVERIFY(QFile::encodeName(tree.path(deep)).size() > PATH_MAX);
    QVERIFY(tree.symlink(QStringLiteral(".."), deep + QStringLiteral("/") + kLongName + "/up"));
    QVERIFY(tree.symlink(tree.path("outside"), deep + QStringLiteral("/out")));
    // up lies one level below DEEP and leads back to DEEP.
    given.replace(QStringLiteral("DEEP/up"), QStringLiteral("DEEP/N/up"));
    const auto spelled = [&](QString rel) {
        return rel.replace(QStringLiteral("DEEP"), deep).replace(QStringLiteral("N"), kLongName);
    };
    const QByteArray real = HFileSystem::realPath(QFile::encodeName(tree.path(spelled(given))));
    QCOMPARE(QFile::decodeName(real),
             expected.isEmpty() ? QString() : tree.path(spelled(expected)));
}

void TestSaysWhy::timesPastTheLimit_data()
{
    QTest::addColumn<int>("source"); // HAddTimeRule::Source

    QTest::newRow("the modification time of a file past PATH_MAX not inserted") << 3;
    QTest::newRow("the creation time of a file past PATH_MAX not inserted") << 2;
}

// What the list shows of an entry and Add Time inserts are read there too.
void TestSaysWhy::timesPastTheLimit()
{
    QFETCH(int, source);
    TestTree tree;
    QVERIFY(tree.nest("top", kLongName, kDeepLevels, "f"));
    QString deepest = QStringLiteral("top");
    for (int k = 0; k < kDeepLevels; ++k)
        deepest += QLatin1Char('/') + kLongName;
    const QDateTime modified(QDate(2021, 2, 3), QTime(4, 5, 6));
    QVERIFY(tree.setModified(deepest + "/f", modified));
    HSearchSettings mgr;
    mgr.topPath = tree.path("top");
    HRecords records = HRun::search(mgr).records;
    HRenameInfo *bottom = nullptr;
    for (const auto &r : records) {
        if (r->depth() == kDeepLevels + 1 && r->oldName() == QLatin1String("f"))
            bottom = r.get();
    }
    QVERIFY(bottom);
    QVERIFY(bottom->systemPath().size() > PATH_MAX);
    const HEntryFacts &facts = bottom->facts();
    QVERIFY(facts.found);
    QCOMPARE(facts.modifiedMs, modified.toMSecsSinceEpoch());
    if (source == 2 && !facts.hasBirth)
        QSKIP("the file system keeps no creation time");

    HAddTimeRule rule;
    rule.TimeSource = source;
    rule.TimeFormat = 7;
    rule.Position = -1;
    const HRuleOutput ran = rule.process({bottom});
    const QDateTime expected =
        QDateTime::fromMSecsSinceEpoch(source == 2 ? facts.birthMs : facts.modifiedMs);
    QCOMPARE(ran.pointers().first()->newName(),
             QStringLiteral("f") + expected.toString(QStringLiteral("yyyyMMddhhmmss")));
}

void TestSaysWhy::matchLimitIsAReason_data()
{
    QTest::addColumn<QString>("kind"); // the rule that runs the pattern
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("givesUp");

    // (*LIMIT_MATCH=n) lowers the engine's limit for this pattern alone, so
    // that a short name meets it as a long one meets the default.
    const QString backtracking = QStringLiteral("(*LIMIT_MATCH=50)^(a|aa)+$");
    QTest::newRow("replace: the engine gives up, the row says so")
        << "replace" << backtracking << true;
    QTest::newRow("remove: the engine gives up, the row says so")
        << "remove" << backtracking << true;
    QTest::newRow("replace: a plain non-match says nothing") << "replace"
                                                             << "zzz" << false;
    QTest::newRow("remove: a plain non-match says nothing") << "remove"
                                                            << "zzz" << false;
}

void TestSaysWhy::matchLimitIsAReason()
{
    QFETCH(QString, kind);
    QFETCH(QString, pattern);
    QFETCH(bool, givesUp);
    TestTree tree;
    const QString name = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab");
    QVERIFY(tree.make({name}));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    std::unique_ptr<HBaseRule> rule;
    if (kind == QLatin1String("replace")) {
        auto replace = std::make_unique<HReplaceTextRule>();
        replace->Before = pattern;
        replace->After = QStringLiteral("x");
        replace->setOccurrence(HReplaceTextRule::Occurrence::All);
        replace->RegExp = 1;
        replace->HandleSuffix = 1;
        rule = std::move(replace);
    } else {
        auto remove = std::make_unique<HRemoveTextRule>();
        remove->setPart(HRemoveTextRule::Part::Text);
        remove->Target = pattern;
        remove->RegExp = 1;
        remove->HandleSuffix = 1;
        rule = std::move(remove);
    }
    const HRenamePlan plan = HRun::preview({rule.get()}, rows, QList<bool>(rows.size(), true));
    QCOMPARE(plan.predicted(0), HOutcome::Unchanged);
    QCOMPARE(plan.reason(0).contains(QStringLiteral("匹配超出了限制")), givesUp);
}

QTEST_GUILESS_MAIN(TestSaysWhy)
#include "tst_sayswhy.moc"
