/*
 * Hands picked paths to HRun::select and follows the records onward. HRun::pointers turns them
 * into the plain pointers a plan works on, HRun::preview applies a table rule to these, execute
 * renames on disk and reports the journal through HExecuted, and HUndo::undo takes the loaded
 * journal back. The records have to outlive the plan, which works on pointers to them. Some tests
 * stop at the records; the others check names and contents on disk.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "engine/chain/hrulekind.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrelativepath.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// Entries given one by one (a file manager's selection): which become rows,
// how they are spelled, and that the plan renames them as safely as a search.

namespace {

// "shown path" of each record, in order.
QStringList shownRows(const HRecords &records)
{
    // Directory rows come out without a trailing slash: path "/d" with an empty name gives "d",
    // and "/a" with "x9.jpg" gives "a/x9.jpg".
    QStringList rows;
    for (const auto &r : records)
        rows << HRelativePath::shown(r->oldPath(), r->oldName());
    return rows;
}

QStringList paths(const TestTree &tree, const QStringList &rels)
{
    QStringList result;
    for (const QString &rel : rels)
        result << (rel.startsWith(QLatin1Char('/')) ? rel : tree.path(rel));
    return result;
}

} // namespace

class TestSelect : public QObject
{
    Q_OBJECT

    TempStateHome stateHome; // executions journal there

private slots:
    void rows_data();
    void rows();
    void topIsWhereAllMeet();
    void relativePathsMeanTheWorkingDirectory();
    void aLinkIsRenamedItself();
    void planSeesEntriesBeside_data();
    void planSeesEntriesBeside();
    void executeAndUndoAcrossDirectories();
    void linksResolveAsTheKernelDoes_data();
    void linksResolveAsTheKernelDoes();
    void throughALinkOutOfTheTopUndoes();
    void namesThatAreNoUtf8();
};

void TestSelect::rows_data()
{
    QTest::addColumn<QStringList>("given");   // relative to the tree; "/..." as is
    QTest::addColumn<int>("target");          // 0 files, 1 directories, 2 both
    QTest::addColumn<QStringList>("rows");    // shown below the common top, in order
    QTest::addColumn<QStringList>("leftOut"); // the beginnings of the problems, in order

    // x9 stands before x10 because 9 is less than 10 as a number, though '1' precedes '9' as text;
    // the order in which the paths are given plays no part.
    QTest::newRow("files from two directories, in natural order by directory and name")
        << QStringList{"b/c/y.jpg", "a/x10.jpg", "a/x9.jpg"} << 0
        << QStringList{"a/x9.jpg", "a/x10.jpg", "b/c/y.jpg"} << QStringList{};
    // A path left out has no say in the common top: with d gone, the top is a, and the row is
    // "x9.jpg" instead of "a/x9.jpg".
    QTest::newRow("the target is files: a directory is no row, and says so")
        << QStringList{"d", "a/x9.jpg"} << 0 << QStringList{"x9.jpg"}
        << QStringList{"是目录，而改名对象不含目录："};
    QTest::newRow("the target takes directories: the directory itself, not what it holds")
        << QStringList{"d", "a/x9.jpg"} << 2 << QStringList{"a/x9.jpg", "d"} << QStringList{};
    // Unlike a search for directories, which lists no files, a file named by hand stays a row.
    QTest::newRow("target directories: a given file still is a row")
        << QStringList{"d", "a/x9.jpg"} << 1 << QStringList{"a/x9.jpg", "d"} << QStringList{};
    QTest::newRow("a missing path says so; the others are still rows")
        << QStringList{"a/x9.jpg", "a/gone.jpg", "b/c/y.jpg"} << 0
        << QStringList{"a/x9.jpg", "b/c/y.jpg"} << QStringList{"找不到："};
    QTest::newRow("a file given twice, also spelled otherwise, is one row")
        << QStringList{"a/x9.jpg", "a/../a/x9.jpg", "a//x9.jpg", "a/x9.jpg"} << 0
        << QStringList{"x9.jpg"} << QStringList{};
    // The root is refused even where directories are allowed, and it does not pull the top up to
    // itself: the row is still spelled from a.
    QTest::newRow("the root cannot be renamed")
        << QStringList{"/", "a/x9.jpg"} << 2 << QStringList{"x9.jpg"} << QStringList{"无法改名："};
    QTest::newRow("a path given twice is named once")
        << QStringList{"gone", "./gone", "d", "d/"} << 0 << QStringList{}
        << QStringList{"找不到：", "是目录，而改名对象不含目录："};
    QTest::newRow("nothing there: no rows, every path named")
        << QStringList{"nope", "neither"} << 2 << QStringList{}
        << QStringList{"找不到：", "找不到："};
}

void TestSelect::rows()
{
    QFETCH(QStringList, given);
    QFETCH(int, target);
    TestTree tree;
    QVERIFY(tree.make({"a/x10.jpg", "a/x9.jpg", "b/c/y.jpg", "d/", "d/inside.txt"}));
    QStringList problems;
    const HRecords records = HRun::select(paths(tree, given), HRenameTarget(target), &problems);
    QFETCH(QStringList, rows);
    QCOMPARE(shownRows(records), rows);
    QFETCH(QStringList, leftOut);
    // Checked before the loop, which indexes problems by the length of leftOut. Only beginnings
    // are compared, as the paths vary with the tree.
    QCOMPARE(problems.size(), leftOut.size());
    for (qsizetype i = 0; i < leftOut.size(); ++i)
        QVERIFY2(problems.at(i).startsWith(leftOut.at(i)), qPrintable(problems.at(i)));
    for (const auto &r : records) {
        QVERIFY(r->isPinned());
        QCOMPARE(r->newPath(), r->oldPath());
        QCOMPARE(r->newName(), r->oldName());
    }
}

void TestSelect::topIsWhereAllMeet()
{
    TestTree tree;
    QVERIFY(tree.make({"p/q/a.txt", "p/r/s/b.txt", "p/r/s/d/"}));
    QString top;
    // The three paths part after p, so p is the top even though two of them share the longer
    // p/r/s. The rows are sorted by path, not kept in the order given.
    const HRecords records = HRun::select(paths(tree, {"p/r/s/b.txt", "p/q/a.txt", "p/r/s/d"}),
                                          HRenameTarget::Both, nullptr, &top);
    QCOMPARE(top, tree.path("p"));
    QCOMPARE(records.size(), size_t(3));
    // As a search from that top would have spelled them, depth included.
    QCOMPARE(records[0]->topPath(), tree.path("p"));
    QCOMPARE(records[0]->oldPath(), QStringLiteral("/q"));
    QCOMPARE(records[0]->oldName(), QStringLiteral("a.txt"));
    // Two steps from the top: q, then a.txt. The directory d is also counted with itself, so
    // /r/s/d is at 3, the same as b.txt in /r/s.
    QCOMPARE(records[0]->depth(), 2);
    QCOMPARE(records[1]->oldPath(), QStringLiteral("/r/s"));
    QCOMPARE(records[1]->depth(), 3);
    QCOMPARE(records[2]->oldPath(), QStringLiteral("/r/s/d"));
    QCOMPARE(records[2]->oldName(), QString());
    QCOMPARE(records[2]->depth(), 3);
    // One file alone: its own directory is the top.
    const HRecords one =
        HRun::select(paths(tree, {"p/q/a.txt"}), HRenameTarget::Files, nullptr, &top);
    QCOMPARE(top, tree.path("p/q"));
    QCOMPARE(one[0]->oldPath(), QString());
}

void TestSelect::relativePathsMeanTheWorkingDirectory()
{
    TestTree tree;
    QVERIFY(tree.make({"w/a.txt"}));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tree.path("w")));
    QString top;
    const HRecords records =
        HRun::select({"a.txt", "./a.txt"}, HRenameTarget::Files, nullptr, &top);
    // The working directory belongs to the whole process, so it is put back before the next check
    // that could leave the function.
    QDir::setCurrent(before);
    QCOMPARE(records.size(), size_t(1));
    QCOMPARE(top, tree.path("w"));
    QCOMPARE(records[0]->entryPath(), tree.path("w/a.txt"));
}

// A link is renamed as the link, as the search renames it; its target keeps
// its name.
void TestSelect::aLinkIsRenamedItself()
{
    TestTree tree;
    QVERIFY(tree.make({"real.txt"}));
    // The target is relative and read from the link's own directory, so the renamed link still
    // leads to real.txt.
    QVERIFY(tree.symlink("real.txt", "link.txt"));
    HSearchSettings mgr;
    HRecords records = HRun::select(paths(tree, {"link.txt"}), HRenameTarget::Files, nullptr);
    QCOMPARE(records.size(), size_t(1));
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable({"link.txt>new.txt"}));
    HRenamePlan plan = HRun::preview({&rule}, rows, {true});
    QCOMPARE(plan.execute({}), 0);
    QVERIFY(QFileInfo(tree.path("new.txt")).isSymLink());
    QVERIFY(QFileInfo(tree.path("real.txt")).isFile());
    QVERIFY(!tree.exists("link.txt"));
}

void TestSelect::planSeesEntriesBeside_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("outcomes"); // per row in order: predicted/executed
    QTest::addColumn<QStringList>("after");    // the tree's entries afterwards

    // 2.txt is no row, so the conflict can only be found by looking into the directory itself. A
    // conflict in one row does not hold up the other: 3.txt is still renamed.
    QTest::newRow("a name held by an entry beside that is not selected: conflict")
        << QStringList{"a/1.txt", "b/3.txt"} << QStringList{"1.txt>2.txt", "3.txt>4.txt"}
        << QStringList{"conflict/conflict", "renamed/renamed"}
        << QStringList{"a/", "a/1.txt", "a/2.txt", "b/", "b/4.txt"};
    // Renaming 1.txt straight to 2.txt would hit the other file, yet both names become free as
    // both rows move. The entries afterwards are the same as before, so only the outcomes tell
    // that the swap took place.
    QTest::newRow("two selected rows in one directory swap their names")
        << QStringList{"a/1.txt", "a/2.txt"} << QStringList{"1.txt>2.txt", "2.txt>1.txt"}
        << QStringList{"renamed/renamed", "renamed/renamed"}
        << QStringList{"a/", "a/1.txt", "a/2.txt", "b/", "b/3.txt"};
    QTest::newRow("the same new name in two directories: no conflict, each stays home")
        << QStringList{"a/2.txt", "b/3.txt"} << QStringList{"2.txt>same.txt", "3.txt>same.txt"}
        << QStringList{"renamed/renamed", "renamed/renamed"}
        << QStringList{"a/", "a/1.txt", "a/same.txt", "b/", "b/same.txt"};
    QTest::newRow("a name with a slash would leave the directory: invalid")
        << QStringList{"a/1.txt", "b/3.txt"} << QStringList{"1.txt>../b/1.txt"}
        << QStringList{"invalid/invalid", "unchanged/unchanged"}
        << QStringList{"a/", "a/1.txt", "a/2.txt", "b/", "b/3.txt"};
}

void TestSelect::planSeesEntriesBeside()
{
    QFETCH(QStringList, given);
    QFETCH(QStringList, table);
    TestTree tree;
    QVERIFY(tree.make({"a/1.txt", "a/2.txt", "b/3.txt"}));
    HSearchSettings mgr;
    HRecords records = HRun::select(paths(tree, given), HRenameTarget::Files, nullptr);
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable(table));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    QStringList got(rows.size());
    // Predictions are read before execute, and each outcome is appended to its row by index, so
    // the order of the reports does not matter. A row never reported would lack the part after the
    // slash and fail the comparison.
    for (qsizetype i = 0; i < rows.size(); ++i)
        got[i] = outcomeKey(plan.predicted(i));
    plan.execute([&](qsizetype row, HOutcome outcome, const QString &) {
        got[row] += QLatin1Char('/') + outcomeKey(outcome);
    });
    QFETCH(QStringList, outcomes);
    QCOMPARE(got, outcomes);
    QFETCH(QStringList, after);
    QCOMPARE(tree.entries(), after);
}

// The journal spans the selection from its common top; undo brings every
// name back.
void TestSelect::executeAndUndoAcrossDirectories()
{
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"p/a/1.txt", "p/b/c/2.txt", "p/b/d/", "p/b/d/in.txt"}));
    const QStringList before = snapshot(tree.path());
    HSearchSettings mgr;
    HRecords records = HRun::select(paths(tree, {"p/a/1.txt", "p/b/c/2.txt", "p/b/d"}),
                                    HRenameTarget::Both, nullptr);
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    // A file is looked up by its name, a directory by its path below the top, here p. in.txt is no
    // row; it moves along with its directory.
    TableRule rule(renameTable({"1.txt>一.txt", "2.txt>二.txt", "/b/d>/b/丁"}));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    HExecuted executed;
    QCOMPARE(plan.execute({}, &executed), 0);
    QCOMPARE(tree.entries(), (QStringList{"p/", "p/a/", "p/a/一.txt", "p/b/", "p/b/c/",
                                          "p/b/c/二.txt", "p/b/丁/", "p/b/丁/in.txt"}));
    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    // The journal keeps its top as bytes and with links resolved, so the tree's path is made
    // canonical first; a temporary directory may itself lie behind a link.
    QCOMPARE(QFile::decodeName(journal.top()), QFileInfo(tree.path("p")).canonicalFilePath());
    HUndo::Counts counts;
    QVERIFY(HUndo::undo(journal, {}, &counts, &error));
    // Three rows, not four: in.txt returned with its directory.
    QCOMPARE(counts.undone, 3);
    QCOMPARE(snapshot(tree.path()), before);
}

// A tree with links to directories: out of the others' common directory,
// deeper in, and back to where they stand.
bool makeLinkedTree(TestTree &tree)
{
    // Directories and files come first, since && stops at the first failure and the links need
    // their directories. Targets are read from the directory holding the link: top/a/M goes up two
    // steps to the tree's root, then to ext/m.
    return tree.make({"top/a/x", "ext/m/y", "t/deep/inner/", "t/deep/x.txt", "t/x.txt",
                      "d/x.txt", "e/"}) &&
           tree.symlink("../../ext/m", "top/a/M") && tree.symlink("deep/inner", "t/l") &&
           tree.symlink("../d", "e/ld") && tree.symlink(".", "top/a/self") &&
           tree.symlink("..", "top/a/up");
}

void TestSelect::linksResolveAsTheKernelDoes_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QStringList>("entries"); // where each row's entry really is, in order
    QTest::addColumn<QString>("top");

    // ext/m/y and top/a/x have only the tree itself in common; the empty top stands for that. The
    // rows are ordered by their real paths, so ext comes first though it was given second.
    QTest::newRow("a link to a directory elsewhere: the rows and the top are the real directories")
        << QStringList{"top/a/x", "top/a/M/y"} << QStringList{"ext/m/y", "top/a/x"} << QString();
    // The link t/l leads to t/deep/inner, and '..' from there is t/deep. Shortening the text would
    // give t/x.txt, which exists as well, so the wrong file would be taken without any error.
    QTest::newRow("'..' after a link goes up from its target, not from the link's directory")
        << QStringList{"t/l/../x.txt"} << QStringList{"t/deep/x.txt"} << QStringLiteral("t/deep");
    QTest::newRow("one file through two spellings is one row")
        << QStringList{"d/x.txt", "e/ld/x.txt"} << QStringList{"d/x.txt"} << QStringLiteral("d");
    QTest::newRow("a link to the directory itself and to its parent: the real directory")
        << QStringList{"top/a/self/x", "top/a/up/a/x", "top/a/x"} << QStringList{"top/a/x"}
        << QStringLiteral("top/a");
    // From t/deep/inner two steps up lead to t. As text, the path would shrink to x.txt in the
    // tree's root, where there is none.
    QTest::newRow("two '..' after a link: where the text alone finds nothing")
        << QStringList{"t/l/../../x.txt"} << QStringList{"t/x.txt"} << QStringLiteral("t");
}

void TestSelect::linksResolveAsTheKernelDoes()
{
    QFETCH(QStringList, given);
    TestTree tree;
    QVERIFY(makeLinkedTree(tree));
    const QString real = QFileInfo(tree.path()).canonicalFilePath();
    QString commonTop;
    QStringList problems;
    const HRecords records =
        HRun::select(paths(tree, given), HRenameTarget::Files, &problems, &commonTop);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QStringList got;
    for (const auto &r : records) {
        QVERIFY(r->entryPath().startsWith(real + QLatin1Char('/')));
        got << r->entryPath().mid(real.size() + 1);
        // The rows are spelled from the top the journal and the lock get.
        QVERIFY(r->entryPath().startsWith(commonTop + QLatin1Char('/')));
        QCOMPARE(r->topPath(), commonTop);
    }
    QFETCH(QStringList, entries);
    QCOMPARE(got, entries);
    QFETCH(QString, top);
    QCOMPARE(commonTop, top.isEmpty() ? real : real + QLatin1Char('/') + top);
}

// Renamed through a link to a directory outside the rest: the journal holds
// real directories below its top, so undo takes both back.
void TestSelect::throughALinkOutOfTheTopUndoes()
{
    stateHome.clear();
    TestTree tree;
    QVERIFY(makeLinkedTree(tree));
    const QStringList before = tree.entries();
    HRecords records =
        HRun::select(paths(tree, {"top/a/x", "top/a/M/y"}), HRenameTarget::Files, nullptr);
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable({"x>x2", "y>y2"}));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    HExecuted executed;
    QCOMPARE(plan.execute({}, &executed), 0);
    QVERIFY(tree.exists("ext/m/y2"));
    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    HUndo::Counts counts;
    QVERIFY2(HUndo::undo(journal, {}, &counts, &error), qPrintable(error));
    QCOMPARE(counts.undone, 2);
    QCOMPARE(counts.failed, 0);
    QCOMPARE(tree.entries(), before);
    // The file was made with its own path as content, so this shows that the same file is back
    // under its name, which the list of entries cannot tell.
    QCOMPARE(tree.read("ext/m/y"), QByteArray("ext/m/y"));
}

// Paths are bytes: two names that differ in bytes that are no UTF-8 are two
// rows, each found.
void TestSelect::namesThatAreNoUtf8()
{
    TestTree tree;
    QVERIFY(tree.dir("b"));
    // Neither byte is valid here: 0xff never occurs in UTF-8, and 0xc3 needs a following byte that
    // a dot is not. A decoder that replaces bad bytes would make both names the same text.
    QVERIFY(tree.rawFile("b/raw\xff.txt", "ff"));
    QVERIFY(tree.rawFile("b/raw\xc3.txt", "c3"));
    const QString dir = tree.path("b") + QLatin1Char('/');
    // The names are joined as bytes and then decoded, and the check below encodes them back; both
    // directions have to keep every byte, or a file would not be found.
    const QStringList given{HFileSystem::decodeName(HFileSystem::encodeName(dir) + "raw\xff.txt"),
                            HFileSystem::decodeName(HFileSystem::encodeName(dir) + "raw\xc3.txt")};
    QStringList problems;
    const HRecords records = HRun::select(given, HRenameTarget::Files, &problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    QCOMPARE(records.size(), size_t(2));
    QSet<QByteArray> names;
    for (const auto &r : records)
        names.insert(HFileSystem::encodeName(r->oldName()));
    QCOMPARE(names, (QSet<QByteArray>{"raw\xff.txt", "raw\xc3.txt"}));
}

QTEST_GUILESS_MAIN(TestSelect)
#include "tst_select.moc"
