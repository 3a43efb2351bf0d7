#include <QDir>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <climits>
#include <sys/stat.h>

#include "engine/chain/hrulemgr.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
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

struct Outcomes
{
    int renamed = 0;
    int failed = 0;
    QStringList reasons; // of the failed rows
};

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

    HRuleMgr mgr;
    mgr.renamePath.topPath = tree.path();
    HRecords records = HRun::search(mgr);
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable(table));
    HRenamePlan plan = HRun::preview(mgr, {&rule}, rows, QList<bool>(rows.size(), true));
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
    QTest::addColumn<bool>("tooLong"); // else without read permission

    QTest::newRow("a directory the user may not read") << false;
    QTest::newRow("a path longer than the system takes") << true;
}

void TestSaysWhy::unreachedDirectoriesAreNamed()
{
    QFETCH(bool, tooLong);
    TestTree tree;
    QVERIFY(tree.make({"top/open/a.txt", "top/locked/b.txt"}));
    if (tooLong)
        QVERIFY(tree.nest("top/locked", kLongName, 25, "f")); // 5000 bytes down
    else
        QVERIFY(QFile::setPermissions(tree.path("top/locked"), QFileDevice::Permissions()));

    HRuleMgr mgr;
    mgr.renamePath.topPath = tree.path("top");
    QStringList found, unreadable;
    const auto searchIt = [&] {
        const HRecords records = HRun::search(mgr);
        found.clear();
        for (const auto &r : records)
            found << r->oldPath() + QLatin1Char('/') + r->oldName();
        unreadable = mgr.unreadable;
        return true;
    };
    if (tooLong) {
        searchIt();
    } else {
        // As root every directory is readable: search as a user.
        const int verdict = tree.runUnprivileged([&] {
            searchIt();
            return unreadable.size() == 1 &&
                   unreadable.first() == QStringLiteral("无法读取目录：%1（没有权限）")
                                             .arg(tree.path("top/locked")) &&
                   found.contains(QStringLiteral("/open/a.txt"));
        });
        QFile::setPermissions(tree.path("top/locked"), QFileDevice::ReadOwner |
                                                           QFileDevice::WriteOwner |
                                                           QFileDevice::ExeOwner);
        if (verdict < 0)
            QSKIP("no user without root to search as");
        QCOMPARE(verdict, 1);
        return;
    }
    // Everything the system can spell is listed; the first directory it
    // cannot is named once, and nothing below it is reached.
    QCOMPARE(unreadable.size(), 1);
    QVERIFY2(unreadable.first().startsWith(QStringLiteral("路径太长，无法进入目录：") +
                                           tree.path("top/locked/") + kLongName),
             qPrintable(unreadable.first()));
    const QString named = unreadable.first().section(QStringLiteral("："), 1);
    QVERIFY(QFile::encodeName(named).size() >= PATH_MAX);
    QVERIFY(found.contains(QStringLiteral("/open/a.txt")));
    QVERIFY(found.contains(QStringLiteral("/locked/b.txt")));

    // A new search starts with a clean slate.
    mgr.renamePath.topPath = tree.path("top/open");
    searchIt();
    QVERIFY(unreadable.isEmpty());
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
    HRuleMgr mgr;
    mgr.renamePath.topPath = tree.path();
    HRecords records = HRun::search(mgr);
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
    const HRenamePlan plan = HRun::preview(mgr, {rule.get()}, rows, QList<bool>(rows.size(), true));
    QCOMPARE(plan.predicted(0), HOutcome::Unchanged);
    QCOMPARE(plan.reason(0).contains(QStringLiteral("匹配超出了限制")), givesUp);
}

QTEST_GUILESS_MAIN(TestSaysWhy)
#include "tst_sayswhy.moc"
