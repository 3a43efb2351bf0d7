/*
 * Checks a batch rename from search to finished tree on real temporary directories. A test makes
 * entries on disk, searches them into rows, has a rule propose new names, and asks for a plan,
 * which predicts an outcome and a reason per row. Some tests then change the disk before executing
 * the plan, to see prediction and result part ways; others stop at the prediction. Files hold
 * known contents, so the final listing shows which file ended up under which name. The search must
 * come before the preview, since the plan, the visibility flags and the expected outcomes share
 * one row index.
 */
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QtTest>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "rules/hreplacetextrule.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

#include <unistd.h>

// The rename plan on real trees: what each row is predicted to do, what it
// then does, and the tree it leaves.

namespace {

// Every entry below the top, sorted: "dir/" for a directory, "path=content" for a file.
QStringList treeWithContents(const TestTree &tree)
{
    // Hidden is listed too, because AllEntries alone leaves dot entries out and a stray one would
    // go unnoticed. The offset cuts the top path and its slash: with a top of "/tmp/t",
    // "/tmp/t/a/1" becomes "a/1".
    QStringList result;
    QDirIterator it(tree.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(tree.path().size() + 1);
        if (it.fileInfo().isDir())
            result << rel + QLatin1Char('/');
        else
            result << rel + QLatin1Char('=') + QString::fromUtf8(tree.read(rel));
    }
    // The iterator promises no order, so the list is sorted by character code. Expected lists must
    // follow that order, in which "/" comes before "=".
    result.sort();
    return result;
}

// One run over a tree as the window makes it: search, plan, and then what
// happens between preview and execution.
struct Run
{
    HSearchSettings mgr;
    HRecords records;
    // Taken from records, so it is rebuilt whenever records is assigned. A row's position here is
    // the index used for visible, plan.predicted(), plan.reason() and the execute callback.
    QList<HRenameInfo *> rows;
    QList<bool> visible;

    // Leaves one visible flag per row. The filter hides rows but does not remove them: with "txt",
    // b.log is still in rows with a false flag, so the plan knows of it yet may not rename it.
    void search(const TestTree &tree, int target, const QString &filter)
    {
        mgr.topPath = tree.path();
        mgr.renameTarget = target;
        records = HRun::search(mgr).records;
        rows = HRun::pointers(records);
        visible.clear();
        const HRun::NameFilter matcher(filter);
        for (const HRenameInfo *r : std::as_const(rows))
            visible << matcher.matches(*r);
    }

    // "relative old path=predicted/executed" for every visible row, sorted.
    QStringList execute(HRenamePlan &plan)
    {
        // Outcomes are gathered by row index because the callback follows the order of execution,
        // not of the rows. A visible row that is never reported shows up as "none" and so fails
        // the comparison.
        QHash<qsizetype, QString> executed;
        plan.execute([&](qsizetype row, HOutcome outcome, const QString &) {
            executed.insert(row, outcomeKey(outcome));
        });
        QStringList result;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // A hidden row is left out of the result even if it was executed by mistake; only the
            // comparison of the tree afterwards can reveal that.
            if (!visible.at(i))
                continue;
            const HRenameInfo *r = rows.at(i);
            // Drops the slash that a path measured from the top starts with, so "/d2020" and
            // "x2020.txt" give "d2020/x2020.txt".
            const QString rel = joinPath(r->oldPath(), r->oldName())
                                    .mid(r->oldPath().startsWith(QLatin1Char('/')) ? 1 : 0);
            // The prediction is read after execution, so it has to survive it: "renamed/failed" is
            // only possible if a failure does not overwrite what the preview said.
            result << rel + QLatin1Char('=') + outcomeKey(plan.predicted(i)) + QLatin1Char('/') +
                          executed.value(i, QStringLiteral("none"));
        }
        result.sort();
        return result;
    }
};

} // namespace

// Qt Test calls the private slots by name and runs a "_data" slot first to supply the rows of the
// test it belongs to. The state home is a member, so it exists before the first test and lasts
// until the last one is over.
class TestPlan : public QObject
{
    Q_OBJECT

    TempStateHome stateHome; // executions journal there

private slots:
    // Runs after each test function and each data row, also when a failed check returned early.
    // The switch is set through a static call and would otherwise carry over into the next test.
    void cleanup() { HFileSystem::setNoReplaceRefused(false); }
    void plan_data();
    void plan();
    void permutationOfAThousand_data();
    void permutationOfAThousand();
    void entryAppearsAtTargetAfterPreview();
    void cycleRestoredWhenAStepFails();
    void failuresSayWhy_data();
    void failuresSayWhy();
    void reasonsNameWhatStandsInTheWay();
    void invalidNamesSayWhy_data();
    void invalidNamesSayWhy();
    void secondHardLinkHoldsItsName();
};

void TestPlan::secondHardLinkHoldsItsName()
{
    // qa and qA are one file under two names; with qA not taking part, qa may
    // not take its name: a rename never replaces, so it would fail half-way
    // (a file system that ignores letter case is another matter: there the
    // listing has one name only).
    TestTree tree;
    QVERIFY(tree.file("qa", "one"));
    // Needs a file system that tells letter case apart; elsewhere qA already exists and link()
    // returns -1.
    QCOMPARE(::link(QFile::encodeName(tree.path("qa")).constData(),
                    QFile::encodeName(tree.path("qA")).constData()),
             0);
    Run run;
    run.search(tree, 0, QString());
    // Replaces the flags that search() set, and has to happen before the preview, which is given
    // them. The qA row stays in the list as a holder of its name but takes no part.
    for (qsizetype i = 0; i < run.rows.size(); ++i)
        run.visible[i] = run.rows.at(i)->oldName() == QLatin1String("qa");
    TableRule rule(renameTable({"qa>qA"}));
    HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
    QCOMPARE(run.execute(plan), QStringList{"qa=conflict/conflict"});
    QCOMPARE(treeWithContents(tree), (QStringList{"qA=one", "qa=one"}));
}

void TestPlan::plan_data()
{
    // Values are streamed in the order of these columns, and the types must match. An entry ending
    // in "/" is a directory; the others are files.
    QTest::addColumn<QStringList>("entries"); // made with their own names as contents
    // As the rows below use it, 0 finds files, 1 directories and 2 both.
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("table"); // old>new: file names, directory paths
    QTest::addColumn<bool>("noReplace");    // file system refuses RENAME_NOREPLACE
    QTest::addColumn<QStringList>("rows");  // old=predicted/executed
    // Contents stay with the file, so "a.txt=b.txt" reads: a.txt now holds what was made as b.txt.
    QTest::addColumn<QStringList>("after");

    // These five cases run once with each way of renaming, and must end the same. The suffix keeps
    // the row names apart in the output.
    for (const bool noReplace : {false, true}) {
        const QByteArray fs = noReplace ? " (no RENAME_NOREPLACE)" : "";
        QTest::newRow("swap: both rename through a temporary name" + fs)
            << QStringList{"a.txt", "b.txt"} << 0 << "" << QStringList{"a.txt>b.txt", "b.txt>a.txt"}
            << noReplace << QStringList{"a.txt=renamed/renamed", "b.txt=renamed/renamed"}
            << QStringList{"a.txt=b.txt", "b.txt=a.txt"};
        QTest::newRow("three-cycle" + fs)
            << QStringList{"a", "b", "c"} << 0 << "" << QStringList{"a>b", "b>c", "c>a"}
            << noReplace
            << QStringList{"a=renamed/renamed", "b=renamed/renamed", "c=renamed/renamed"}
            << QStringList{"a=c", "b=a", "c=b"};
        // Works only from the free end: f4 moves to f5, then f3 to f4, f2 to f3 and f1 to f2.
        // Starting at f1 would meet an f2 that is still there.
        QTest::newRow("shift: each takes the name the next gives up" + fs)
            << QStringList{"f1", "f2", "f3", "f4"} << 0 << ""
            << QStringList{"f1>f2", "f2>f3", "f3>f4", "f4>f5"} << noReplace
            << QStringList{"f1=renamed/renamed", "f2=renamed/renamed", "f3=renamed/renamed",
                           "f4=renamed/renamed"}
            << QStringList{"f2=f1", "f3=f2", "f4=f3", "f5=f4"};
        QTest::newRow("letter case only" + fs)
            << QStringList{"photo.JPG"} << 0 << "" << QStringList{"photo.JPG>photo.jpg"}
            << noReplace << QStringList{"photo.JPG=renamed/renamed"}
            << QStringList{"photo.jpg=photo.JPG"};
        // b.txt has no entry in the table, so it keeps its name and a.txt is refused at the
        // preview already.
        QTest::newRow("taken by an entry that stays: refused, nothing touched" + fs)
            << QStringList{"a.txt", "b.txt"} << 0 << "" << QStringList{"a.txt>b.txt"} << noReplace
            << QStringList{"a.txt=conflict/conflict", "b.txt=unchanged/unchanged"}
            << QStringList{"a.txt=a.txt", "b.txt=b.txt"};
    }
    // The table gives whole paths, so a child's new path already contains its parents' new names.
    // In the expected rows the deepest comes first merely because "/" sorts before "=".
    QTest::newRow("nested directories renamed by one rule")
        << QStringList{"A2020/B2020/C2020/"} << 1 << ""
        << QStringList{"/A2020>/A1999", "/A2020/B2020>/A1999/B1999",
                       "/A2020/B2020/C2020>/A1999/B1999/C1999"}
        << false
        << QStringList{"A2020/B2020/C2020=renamed/renamed", "A2020/B2020=renamed/renamed",
                       "A2020=renamed/renamed"}
        << QStringList{"A1999/", "A1999/B1999/", "A1999/B1999/C1999/"};
    // y.txt counts as unchanged although its directory moves: only its own name matters. Its
    // contents still show the path it was made under.
    QTest::newRow("a directory and the files in it renamed together")
        << QStringList{"d2020/x2020.txt", "d2020/y.txt"} << 2 << ""
        << QStringList{"/d2020>/d1999", "x2020.txt>x1999.txt"} << false
        << QStringList{"d2020/x2020.txt=renamed/renamed", "d2020/y.txt=unchanged/unchanged",
                       "d2020=renamed/renamed"}
        << QStringList{"d1999/", "d1999/x1999.txt=d2020/x2020.txt", "d1999/y.txt=d2020/y.txt"};
    QTest::newRow("two directories swap, their files stay inside")
        << QStringList{"a/1", "b/2"} << 1 << "" << QStringList{"/a>/b", "/b>/a"} << false
        << QStringList{"a=renamed/renamed", "b=renamed/renamed"}
        << QStringList{"a/", "a/2=b/2", "b/", "b/1=a/1"};
    // The last part stays "b" and only the parent would become "x". No row renames a to x, so the
    // new path cannot come about by renaming and is invalid rather than a conflict.
    QTest::newRow("a parent part changed that no row renames")
        << QStringList{"a/b/"} << 1 << "" << QStringList{"/a/b>/x/b"} << false
        << QStringList{"a/b=invalid/invalid", "a=unchanged/unchanged"} << QStringList{"a/", "a/b/"};
    // a cannot become z because z stays. The child's new path /z/c relies on that rename, so the
    // child is refused along with it.
    QTest::newRow("a child assumes a parent that is refused")
        << QStringList{"a/b/", "z/"} << 1 << "" << QStringList{"/a>/z", "/a/b>/z/c"} << false
        << QStringList{"a/b=conflict/conflict", "a=conflict/conflict", "z=unchanged/unchanged"}
        << QStringList{"a/", "a/b/", "z/"};
    QTest::newRow("two rows end on one name: the first keeps it")
        << QStringList{"a.txt", "b.txt"} << 0 << "" << QStringList{"a.txt>z.txt", "b.txt>z.txt"}
        << false << QStringList{"a.txt=renamed/renamed", "b.txt=conflict/conflict"}
        << QStringList{"b.txt=b.txt", "z.txt=a.txt"};
    // The filter hides b.log, so its own move to c.log does not happen and the name a.txt wants is
    // never given up.
    QTest::newRow("target held by a hidden row")
        << QStringList{"a.txt", "b.log"} << 0 << "txt" << QStringList{"a.txt>b.log", "b.log>c.log"}
        << false << QStringList{"a.txt=conflict/conflict"}
        << QStringList{"a.txt=a.txt", "b.log=b.log"};
    // b.txt is a directory and the search is for files, so no row stands for it. The conflict can
    // only be found by looking at the disk.
    QTest::newRow("target held by an entry outside the search")
        << QStringList{"a.txt", "b.txt/"} << 0 << "" << QStringList{"a.txt>b.txt"} << false
        << QStringList{"a.txt=conflict/conflict"} << QStringList{"a.txt=a.txt", "b.txt/"};
    QTest::newRow("hidden rows are not renamed, though their chain would be")
        << QStringList{"a", "b", "c", "d"} << 0 << "d" << QStringList{"a>b", "b>c", "c>d"} << false
        << QStringList{"d=unchanged/unchanged"} << QStringList{"a=a", "b=b", "c=c", "d=d"};
    // x stays, so c cannot move; then b cannot have c's name, nor a b's. One blocked end refuses
    // the whole chain before anything is touched.
    QTest::newRow("refusal spreads down a chain")
        << QStringList{"a", "b", "c", "x"} << 0 << "" << QStringList{"a>b", "b>c", "c>x"} << false
        << QStringList{"a=conflict/conflict", "b=conflict/conflict", "c=conflict/conflict",
                       "x=unchanged/unchanged"}
        << QStringList{"a=a", "b=b", "c=c", "x=x"};

    const QString longest(85, QChar(0x4E2D)); // 255 bytes in UTF-8
    // Length is counted in bytes, not characters: f gets 85 characters of 3 bytes, 255 in all, and
    // passes, while g gets 86, or 258 bytes, and is invalid. The NUL in h's name would end the
    // path early in a system call, leaving just "x".
    QTest::newRow("names nobody may have")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} << 0 << ""
        << QStringList{"a>",
                       "b>.",
                       "c>..",
                       "d>x/y",
                       "e>/x",
                       QStringLiteral("f>") + longest,
                       QStringLiteral("g>") + longest + QChar(0x4E2D),
                       QStringLiteral("h>x") + QChar(0) + QStringLiteral("y")}
        << false << QStringList{"a=invalid/invalid", "b=invalid/invalid", "c=invalid/invalid",
                                "d=invalid/invalid", "e=invalid/invalid", "f=renamed/renamed",
                                "g=invalid/invalid", "h=invalid/invalid"}
        << QStringList{"a=a", "b=b", "c=c", "d=d", "e=e", longest + QStringLiteral("=f"),
                       "g=g", "h=h"};
    // 0xD83D is the first half of a surrogate pair. Without its second half it has no valid UTF-8
    // form, so no file name can stand for it.
    QTest::newRow("half a character never reaches the disk")
        << QStringList{"a"} << 0 << "" << QStringList{QStringLiteral("a>x") + QChar(0xD83D)}
        << false << QStringList{"a=invalid/invalid"} << QStringList{"a=a"};
}

void TestPlan::plan()
{
    QFETCH(QStringList, entries);
    QFETCH(int, target);
    QFETCH(QString, filter);
    QFETCH(QStringList, table);
    QFETCH(bool, noReplace);
    TestTree tree;
    QVERIFY(tree.make(entries));
    // Set before the preview, so that planning and execution both run in the same mode.
    HFileSystem::setNoReplaceRefused(noReplace);

    Run run;
    run.search(tree, target, filter);
    TableRule rule(renameTable(table));
    HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
    // Compared with the column as written, which therefore has to be in sorted order; only the
    // "after" column is sorted here.
    QTEST(run.execute(plan), "rows");
    QFETCH(QStringList, after);
    after.sort();
    QCOMPARE(treeWithContents(tree), after);
}

void TestPlan::permutationOfAThousand_data()
{
    QTest::addColumn<bool>("noReplace");
    QTest::newRow("renameat2") << false;
    QTest::newRow("check-then-rename fallback") << true;
}

void TestPlan::permutationOfAThousand()
{
    QFETCH(bool, noReplace);
    HFileSystem::setNoReplaceRefused(noReplace);
    // f1..f1000 dealt out again backwards: every target is held by a row that
    // moves away, in 500 swaps.
    TestTree tree;
    QStringList entries, table, expected;
    // Row i goes to 1001 - i, so f1 and f1000 trade places, as do f500 and f501. The sum is odd,
    // so no file is its own target. The expected entry for i = 1 is "f1000=f1": the name f1000
    // with the contents of f1.
    for (int i = 1; i <= 1000; ++i) {
        entries << QStringLiteral("f%1").arg(i);
        table << QStringLiteral("f%1>f%2").arg(i).arg(1001 - i);
        expected << QStringLiteral("f%1=f%2").arg(1001 - i).arg(i);
    }
    expected.sort();
    QVERIFY(tree.make(entries));
    Run run;
    run.search(tree, 0, QString());
    TableRule rule(renameTable(table));
    HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
    // Checked before execution: all the rows must be accepted although each target exists at this
    // moment.
    QCOMPARE(plan.counts().rename, 1000);
    // Checking row by row makes a failure print the one row concerned instead of two lists of a
    // thousand.
    for (const QString &row : run.execute(plan))
        QVERIFY2(row.endsWith(QLatin1String("=renamed/renamed")), qPrintable(row));
    QCOMPARE(treeWithContents(tree), expected);
}

void TestPlan::entryAppearsAtTargetAfterPreview()
{
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt"}));
    Run run;
    run.search(tree, 0, QString());
    TableRule rule(renameTable({"a.txt>c.txt", "b.txt>d.txt"}));
    HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
    // Must come after the preview; made earlier, c.txt would be seen there and a.txt refused as a
    // conflict instead of failing when executed.
    QVERIFY(tree.file("c.txt", "newcomer"));
    // Predicted to rename, but the name was taken since: that row fails, the
    // newcomer is untouched, the other row goes on.
    QCOMPARE(run.execute(plan), (QStringList{"a.txt=renamed/failed", "b.txt=renamed/renamed"}));
    QCOMPARE(treeWithContents(tree), (QStringList{"a.txt=a.txt", "c.txt=newcomer", "d.txt=b.txt"}));
}

void TestPlan::cycleRestoredWhenAStepFails()
{
    // Each pass has a tree of its own, since the way back must work with both ways of renaming.
    // The listing afterwards is complete, so a temporary name left behind would show as an extra
    // entry.
    for (const bool noReplace : {false, true}) {
        HFileSystem::setNoReplaceRefused(noReplace);
        TestTree tree;
        QVERIFY(tree.make({"a", "b", "c"}));
        Run run;
        run.search(tree, 0, QString());
        TableRule rule(renameTable({"a>b", "b>c", "c>a"}));
        HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
        // c is replaced by another file after the preview: its step fails on the
        // pin, and the steps of the cycle already done are taken back.
        // Made before the old one goes, so it cannot get the old one's inode.
        QVERIFY(tree.file("c.new", "replaced"));
        QVERIFY(QFile::remove(tree.path("c")));
        QVERIFY(QFile::rename(tree.path("c.new"), tree.path("c")));
        QCOMPARE(run.execute(plan),
                 (QStringList{"a=renamed/failed", "b=renamed/failed", "c=renamed/failed"}));
        // "c=replaced" shows that the new file under c was left alone rather than moved in place
        // of the one that was previewed.
        QCOMPARE(treeWithContents(tree), (QStringList{"a=a", "b=b", "c=replaced"}));
    }
}

void TestPlan::failuresSayWhy_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("meddle"); // after the preview: "replace:NAME", "create:NAME"
    QTest::addColumn<QStringList>("rows");   // old=executed: reason
    QTest::addColumn<QStringList>("after");

    // The reasons are compared in full, so a change of wording in the program has to be made here
    // too. This one says that the entry was moved or replaced, the next that the target name is
    // taken.
    const QString moved = QStringLiteral("条目已被移动或替换");
    const QString taken = QStringLiteral("目标名称已被占用");
    // a stands aside first, then c takes a's name, then b c's, then a b's.
    QTest::newRow("cycle fails half-way: taken back")
        << QStringList{"a", "b", "c"} << QStringList{"a>b", "b>c", "c>a"}
        << QStringList{"replace:c"}
        << QStringList{"a=failed: " + QStringLiteral("循环改名中“c”失败（%1），已还原").arg(moved),
                       "b=failed: " + QStringLiteral("循环改名中“c”失败（%1），已还原").arg(moved),
                       "c=failed: " + moved}
        << QStringList{"a=a", "b=b", "c=replaced"};
    // The very first step fails, so a reports its own reason, while b and c name a as the cause
    // and carry its reason in brackets.
    QTest::newRow("cycle fails before anything moved")
        << QStringList{"a", "b", "c"} << QStringList{"a>b", "b>c", "c>a"}
        << QStringList{"replace:a"}
        << QStringList{"a=failed: " + moved,
                       "b=failed: " + QStringLiteral("循环改名中“a”失败（%1），已还原").arg(moved),
                       "c=failed: " + QStringLiteral("循环改名中“a”失败（%1），已还原").arg(moved)}
        << QStringList{"a=replaced", "b=b", "c=c"};
    // The chain starts at c, whose target was free at the preview.
    QTest::newRow("chain stops where a name stays taken")
        << QStringList{"a", "b", "c"} << QStringList{"a>b", "b>c", "c>d"} << QStringList{"create:d"}
        << QStringList{"a=failed: " + QStringLiteral("新名称未能腾出：%1").arg(taken),
                       "b=failed: " + QStringLiteral("新名称未能腾出：%1").arg(taken),
                       "c=failed: " + taken}
        << QStringList{"a=a", "b=b", "c=c", "d=newcomer"};
    // c moves to d and b to c before a is tried. Nothing depends on a's move, so unlike in a cycle
    // the finished steps stand. A success has an empty reason, hence the bare "renamed: ".
    QTest::newRow("chain goes on up to the failed step")
        << QStringList{"a", "b", "c"} << QStringList{"a>b", "b>c", "c>d"}
        << QStringList{"replace:a"}
        << QStringList{"a=failed: " + moved, "b=renamed: ", "c=renamed: "}
        << QStringList{"a=replaced", "c=b", "d=c"};
}

void TestPlan::failuresSayWhy()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, table);
    QFETCH(QStringList, meddle);
    TestTree tree;
    QVERIFY(tree.make(entries));
    Run run;
    run.search(tree, 0, QString());
    TableRule rule(renameTable(table));
    HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
    for (const QString &change : std::as_const(meddle)) {
        // Takes all that follows the first colon: "replace:c" gives "c".
        const QString name = change.section(QLatin1Char(':'), 1);
        if (change.startsWith(QLatin1String("create:"))) {
            QVERIFY(tree.file(name, "newcomer"));
            continue;
        }
        // Made before the old one goes, so it cannot get the old one's inode.
        QVERIFY(tree.file(name + ".new", "replaced"));
        // QFile::rename() does not overwrite, so the old file has to go before the new one can
        // take its name.
        QVERIFY(QFile::remove(tree.path(name)));
        QVERIFY(QFile::rename(tree.path(name + ".new"), tree.path(name)));
    }
    QStringList rows;
    // Rows are collected straight from the callback, because Run::execute() drops the reason. A
    // row reported twice or not at all changes the list and fails the comparison.
    plan.execute([&](qsizetype row, HOutcome outcome, const QString &why) {
        rows << run.rows.at(row)->oldName() + QLatin1Char('=') + outcomeKey(outcome) +
                    QStringLiteral(": ") + why;
    });
    rows.sort();
    QTEST(rows, "rows");
    QFETCH(QStringList, after);
    QCOMPARE(treeWithContents(tree), after);
}

void TestPlan::reasonsNameWhatStandsInTheWay()
{
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt", "c.txt", "x/"}));
    Run run;
    run.search(tree, 0, QString());
    TableRule rule(renameTable({"a.txt>z.txt", "b.txt>z.txt", "c.txt>x"}));
    const HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
    QHash<QString, QString> reasons;
    // Reasons are there right after the preview; this test executes nothing.
    for (qsizetype i = 0; i < run.rows.size(); ++i)
        reasons.insert(run.rows.at(i)->oldName(), plan.reason(i));
    QCOMPARE(reasons.value("a.txt"), QString());
    // z.txt does not exist on disk, so the reason has to name the row that claimed it first. For
    // c.txt the obstacle is the directory x, which has no row, and the reason names it by its own
    // name.
    QVERIFY2(reasons.value("b.txt").contains(QStringLiteral("“a.txt”")),
             qPrintable(reasons.value("b.txt")));
    QVERIFY2(reasons.value("c.txt").contains(QStringLiteral("“x”")),
             qPrintable(reasons.value("c.txt")));
    // The three files make three rows, one accepted and two refused; the directory x is in neither
    // count.
    QCOMPARE(plan.counts().rename, 1);
    QCOMPARE(plan.counts().refused, 2);
}

void TestPlan::invalidNamesSayWhy_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("target");      // -1: the entries selected, files
    QTest::addColumn<QString>("pattern"); // replaced by nothing, as a regular expression
    QTest::addColumn<bool>("suffix");     // 处理后缀名
    QTest::addColumn<QStringList>("rows"); // old=predicted: reason

    QTest::newRow("whole name gone at the top: empty, not leaving its directory")
        << QStringList{"img1.jpg"} << 0 << ".*" << true
        << QStringList{"img1.jpg=invalid: 新名称为空"};
    QTest::newRow("whole name gone below the top: empty")
        << QStringList{"d/img1.jpg"} << 0 << ".*" << true
        << QStringList{"d/img1.jpg=invalid: 新名称为空"};
    QTest::newRow("directory's whole name gone: empty")
        << QStringList{"d/"} << 1 << ".*" << true << QStringList{"d=invalid: 新名称为空"};
    // With the suffix left out, the pattern sees only "img1" and removes it all, which would leave
    // ".jpg", a hidden file. The reason says that only the suffix is left.
    QTest::newRow("all before the suffix gone: no hidden file")
        << QStringList{"img1.jpg", "d/img2.jpg"} << 0 << "img\\d" << false
        << QStringList{"d/img2.jpg=invalid: 新名称只剩后缀名", "img1.jpg=invalid: 新名称只剩后缀名"};
    // Only the digit goes, so the new name is "img.jpg".
    QTest::newRow("something left before the suffix: renamed")
        << QStringList{"img1.jpg"} << 0 << "\\d" << false << QStringList{"img1.jpg=renamed: "};
    // A search leaves hidden entries out; a file manager's selection may hold one.
    QTest::newRow("a hidden name may stay hidden")
        << QStringList{".jpg1"} << -1 << "\\d" << false << QStringList{".jpg1=renamed: "};
}

void TestPlan::invalidNamesSayWhy()
{
    QFETCH(QStringList, entries);
    QFETCH(int, target);
    QFETCH(QString, pattern);
    QFETCH(bool, suffix);
    TestTree tree;
    QVERIFY(tree.make(entries));
    Run run;
    if (target >= 0) {
        run.search(tree, target, QString());
    } else {
        QStringList paths;
        for (const QString &entry : std::as_const(entries))
            paths << tree.path(entry);
        // Takes the given paths directly instead of searching, which is how a hidden entry can
        // become a row. No filter applies here, so the flags are all set by hand to match the
        // number of rows.
        run.records = HRun::select(paths, HRenameTarget::Files, nullptr);
        run.rows = HRun::pointers(run.records);
        run.visible = QList<bool>(run.rows.size(), true);
    }
    HReplaceTextRule rule;
    rule.Before = pattern;
    rule.After = QString();
    rule.RegExp = 1;
    rule.HandleSuffix = suffix ? 1 : 0;
    rule.setOccurrence(HReplaceTextRule::Occurrence::All);
    // The plan is only read, never executed, so the tree stays as made and no column describes it
    // afterwards.
    const HRenamePlan plan = HRun::preview({&rule}, run.rows, run.visible);
    QStringList rows;
    for (qsizetype i = 0; i < run.rows.size(); ++i) {
        const HRenameInfo *r = run.rows.at(i);
        const QString rel = joinPath(r->oldPath(), r->oldName())
                                .mid(r->oldPath().startsWith(QLatin1Char('/')) ? 1 : 0);
        rows << rel + QLatin1Char('=') + outcomeKey(plan.predicted(i)) + QStringLiteral(": ") +
                    plan.reason(i);
    }
    rows.sort();
    QTEST(rows, "rows");
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlan)
#include "tst_plan.moc"
