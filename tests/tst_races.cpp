/*
 * Runs tables of renames over a scratch tree while a RaceHook interferes at chosen points, then
 * compares the reported failures and the tree left behind with what is expected. The execution
 * test puts the hook around the forward renames; the undo test lets the table run undisturbed and
 * hooks the undo of its journal. The last test uses an immutable file in place of the hook and
 * undoes one journal twice. The engine's test switches are static, so cleanup resets them after
 * each row.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/system/hfilesystem.h"
#include "tests/racehook.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// Other programs at work in the same directory while an execution, its
// rollback of a cycle, an undo or the undo's own rollback renames: only the
// entries that were found move, nothing is replaced, no entry is left under a
// temporary name, and every row says what happened to its entry.

namespace {

// A file's row has an old name; a directory's row leaves it empty and is known by its path. The
// expected lists therefore say "a" for a file and "/d" for a directory.
QString rowName(const HRenameInfo *r)
{
    return r->oldName().isEmpty() ? r->oldPath() : r->oldName();
}

// Executes the table over top; "name: reason" of each row not renamed.
QStringList executeRows(const QString &top, int target, const QStringList &pairs,
                        HExecuted *executed)
{
    QStringList failed;
    executeTable(top, target, pairs, executed,
                 [&](const HRenameInfo &row, HOutcome outcome, const QString &why) {
                     if (outcome != HOutcome::Renamed && outcome != HOutcome::Unchanged)
                         failed << rowName(&row) + QLatin1String(": ") + why;
                 });
    failed.sort();
    return failed;
}

// The defaults stand when the journal cannot be loaded: no failures and not marked. An empty
// failed list alone therefore does not prove an undo; marked has to be looked at too.
struct Undone
{
    QStringList failed;  // "new name: reason" of each step that did not go back
    bool marked = false; // the journal says undone
};

Undone undoRows(const QString &path)
{
    Undone u;
    HJournal journal;
    QString error;
    if (!journal.load(path, &error))
        return u;
    HUndo::undo(
        journal,
        [&](qsizetype s, HOutcome outcome, const QString &why) {
            // The label is the name the step gave the entry, so after a>x a failure reads "x: ..."
            // and not "a: ...".
            if (outcome != HOutcome::Undone && outcome != HOutcome::Unchanged)
                u.failed << QFile::decodeName(journal.steps()[size_t(s)].to) + QLatin1String(": ") +
                                why;
        },
        nullptr, &error);
    u.failed.sort();
    // Read again into a fresh object, so that marked tells what reached the file, not what the
    // first object holds in memory.
    HJournal after;
    u.marked = after.load(path, &error) && after.undone();
    return u;
}

// The immutable flag of a file, which only root may set.
bool setImmutable(const QString &path, bool on)
{
    // Read-only, because an immutable file cannot be opened for writing and the flag could then
    // never be cleared again. O_NONBLOCK keeps the open from waiting, as it would on a FIFO.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only one bit of the flags just read is changed, so the file's other flags survive. If the
    // reading failed, ok keeps this value from being written.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

bool hasTempName(const QStringList &contents)
{
    for (const QString &line : contents) {
        if (line.startsWith(QLatin1String(".zelvane-")))
            return true;
    }
    return false;
}

} // namespace

class TestRaces : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    // Qt Test runs this after every row, also after one that a failed check ended early. Otherwise
    // a row that refuses RENAME_NOREPLACE would force the fallback on the rows after it.
    void cleanup()
    {
        HFileSystem::setNoReplaceRefused(false);
        HJournal::setTestHook(nullptr);
    }

    void execution_data();
    void execution();
    void undo_data();
    void undo();
    void undoOfACycleThatCannotGoBack_data();
    void undoOfACycleThatCannotGoBack();
};

// A test file starts out holding its own path, so "b=a" in the tree means that the entry once
// called a is now at b. "a.kept" is where the race put the real entry, and "stranger" is the
// content of the one put in its place. Lines ending in '/' are directories.
void TestRaces::execution_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<bool>("noReplace");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QStringList>("after");

    const QStringList abc{"a", "b", "c"};
    const QStringList cycle{"a>b", "b>c", "c>a"};
    for (const bool noReplace : {false, true}) {
        const QByteArray fs = noReplace ? " (no RENAME_NOREPLACE)" : "";
        QTest::newRow("a file swapped after its pin check was renamed as if it were the entry" + fs)
            << QStringList{"a"} << 0 << QStringList{"a>x"} << noReplace
            << QStringList{"pin 0 swap a"}
            << QStringList{"a: 条目在改名的一刻被替换，换入的条目已改回“a”"}
            << QStringList{"a.kept=a", "a=stranger"};
    }
    QTest::newRow("a cycle's step swapped after its pin check: the stranger moved round the cycle")
        << abc << 0 << cycle << false << QStringList{"pin 1 swap c"}
        << QStringList{"a: "
                       "循环改名中“c”失败（条目在改名的一刻被替换，换入的条目已改回“c”），已还原",
                       "b: "
                       "循环改名中“c”失败（条目在改名的一刻被替换，换入的条目已改回“c”），已还原",
                       "c: 条目在改名的一刻被替换，换入的条目已改回“c”"}
        << QStringList{"a=a", "b=b", "c.kept=c", "c=stranger"};
    // Followed by content: c has already moved to a when b disappears, so the cycle is rolled
    // back. The swap then leaves c at a.kept and a stranger at a, so c cannot return. Entry a
    // finds its old name taken and ends at b, its new name, which is free, rather than under a
    // temporary one.
    QTest::newRow("a cycle's rollback moved a stranger back and said 已还原 for an entry it left")
        << abc << 0 << cycle << false << QStringList{"pin 2 away b", "pin 3 swap a"}
        << QStringList{"a: "
                       "循环改名中“b”失败（条目已不存在），未能改回“a”（目标名称已被占用），条目留"
                       "在“b”",
                       "b: 条目已不存在",
                       "c: 循环改名中“b”失败（条目已不存在），未能改回“c”：条目在改名的一刻被替换，"
                       "换入的条目已改回“a”"}
        << QStringList{"a.kept=c", "a=stranger", "b.kept=b", "b=a"};
    // A plain rename() replaces an empty directory without an error, so a check made beforehand is
    // not enough. The e/ that appears in between has to survive, and d has to keep its place and
    // content.
    QTest::newRow("no RENAME_NOREPLACE: an empty directory made at the new name was replaced")
        << QStringList{"d/in"} << 1 << QStringList{"/d>/e"} << true << QStringList{"pin 0 mkdir e"}
        << QStringList{"/d: 目标名称已被占用"} << QStringList{"d/", "d/in=d/in", "e/"};
    QTest::newRow("no RENAME_NOREPLACE: the reserved new name taken over by another program")
        << QStringList{"d/in"} << 1 << QStringList{"/d>/e"} << true
        << QStringList{"reserved 0 redir e"} << QStringList{"/d: 目标名称已被占用"}
        << QStringList{"d/", "d/in=d/in", "e/"};
    QTest::newRow("no RENAME_NOREPLACE: a directory's reserved name left behind")
        << QStringList{"d/in", "f"} << 2 << QStringList{"/d>/e", "f>g"} << true << QStringList()
        << QStringList() << QStringList{"e/", "e/in=d/in", "g=f"};
    QTest::newRow("no RENAME_NOREPLACE: two directories swapped through a reserved name")
        << QStringList{"a/1", "b/2"} << 1 << QStringList{"/a>/b", "/b>/a"} << true << QStringList()
        << QStringList() << QStringList{"a/", "a/2=b/2", "b/", "b/1=a/1"};
}

void TestRaces::execution()
{
    QFETCH(QStringList, entries);
    QFETCH(int, target);
    QFETCH(QStringList, table);
    QFETCH(bool, noReplace);
    QFETCH(QStringList, actions);
    HFileSystem::setNoReplaceRefused(noReplace);
    TestTree tree;
    QVERIFY(tree.make(entries));
    QStringList failed;
    {
        const RaceHook race(tree.path(), actions);
        HExecuted executed;
        failed = executeRows(tree.path(), target, table, &executed);
        // A row whose interference never came would prove nothing, so it fails even if the tree
        // looks right.
        QVERIFY2(RaceHook::allDone(), "the race was never run");
    }
    QTEST(failed, "failed");
    QTEST(treeContents(tree.path()), "after");
}

void TestRaces::undo_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("failed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("marked"); // undone: every step is back

    const QStringList abc{"a", "b", "c"};
    const QStringList cycle{"a>b", "b>c", "c>a"};
    QTest::newRow("an entry swapped after undo's pin check was taken back as if it were the entry")
        << QStringList{"a"} << QStringList{"a>x"} << QStringList{"pin 0 swap x"}
        << QStringList{"x: 条目在改名的一刻被替换，换入的条目已改回“x”"}
        << QStringList{"x.kept=a", "x=stranger"} << false;
    QTest::newRow("a cycle's member taken away during the undo kept the others waiting")
        << abc << cycle << QStringList{"pin 3 away a"} << QStringList{"a: 条目已不存在"}
        << QStringList{"a.kept=c", "a=a", "b=b"} << false;
    // After the execution a, b, c hold the contents c, a, b. The stranger now sits on a, the name
    // the entry at b needs, so the others return to the names the execution gave them: b=a and
    // c=b.
    QTest::newRow("a cycle's member swapped during the undo left one under its temporary name")
        << abc << cycle << QStringList{"pin 3 swap a"}
        << QStringList{"a: 条目在改名的一刻被替换，换入的条目已改回“a”",
                       "b: 原名称“a”已被占用，条目已改回“b”",
                       "c: "
                       "循环改名的另一步未能撤销（“a”：条目在改名的一刻被替换，换入的条目已改回“a”"
                       "），"
                       "条目已改回“c”"}
        << QStringList{"a.kept=c", "a=stranger", "b=a", "c=b"} << false;
}

void TestRaces::undo()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, table);
    QFETCH(QStringList, actions);
    TestTree tree;
    QVERIFY(tree.make(entries));
    HExecuted executed;
    // The table has to succeed completely before the hook exists, so that the undo alone meets the
    // points named in actions.
    QCOMPARE(executeRows(tree.path(), 0, table, &executed), QStringList());
    Undone u;
    {
        const RaceHook race(tree.path(), actions);
        u = undoRows(executed.journal);
        QVERIFY2(RaceHook::allDone(), "the race was never run");
    }
    QTEST(u.failed, "failed");
    QTEST(treeContents(tree.path()), "after");
    QTEST(u.marked, "marked");
}

// The immutable name is one after the execution, when a, b, c hold the contents c, a, b. Each row
// reports all three entries, since the cycle goes back whole or not at all.
void TestRaces::undoOfACycleThatCannotGoBack_data()
{
    QTest::addColumn<QString>("immutable");
    QTest::addColumn<QStringList>("failed");

    // Undo takes the cycle's last step first: the entry under "b" steps aside
    // until the one under "a" has gone back to "c".
    QTest::newRow("the entry that steps aside cannot move")
        << "b"
        << QStringList{"a: 原名称“c”已被另一个条目占用", "b: 没有权限",
                       "c: 原名称“b”已被另一个条目占用"};
    QTest::newRow("the middle one cannot move: the one aside stayed under its temporary name")
        << "c"
        << QStringList{"a: 原名称“c”已被另一个条目占用", "b: 原名称“a”已被占用，条目已改回“b”",
                       "c: 没有权限"};
    // The latest point of failure: the entry at c has already gone back to b when the one at a
    // refuses, so that step is reversed before the entry aside can return to b.
    QTest::newRow("the last one cannot move: the others' undo was not taken back")
        << "a"
        << QStringList{"a: 没有权限", "b: 原名称“a”已被占用，条目已改回“b”",
                       "c: 循环改名的另一步未能撤销（“a”：没有权限），条目已改回“c”"};
}

// A cycle one of whose entries cannot be renamed any more stays whole as the
// execution left it, and the journal stays to be undone once it can.
void TestRaces::undoOfACycleThatCannotGoBack()
{
    QFETCH(QString, immutable);
    TestTree tree;
    QVERIFY(tree.make({"a", "b", "c"}));
    const QStringList before = snapshot(tree.path());
    HExecuted executed;
    QCOMPARE(executeRows(tree.path(), 0, {"a>b", "b>c", "c>a"}, &executed), QStringList());
    const QStringList renamed = snapshot(tree.path());
    if (!setImmutable(tree.path(immutable), true))
        QSKIP("the immutable flag cannot be set here (not root, or not on this file system)");
    const Undone u = undoRows(executed.journal);
    // Cleared before any result is checked: a failed check returns at once, and an immutable file
    // could not be deleted with the tree.
    QVERIFY(setImmutable(tree.path(immutable), false));
    QTEST(u.failed, "failed");
    QCOMPARE(snapshot(tree.path()), renamed);
    QVERIFY(!hasTempName(treeContents(tree.path())));
    QVERIFY(!u.marked);

    // The same journal file once more. This works only if the first attempt left it unmarked and
    // the entries under their new names.
    const Undone again = undoRows(executed.journal);
    QCOMPARE(again.failed, QStringList());
    QCOMPARE(snapshot(tree.path()), before);
    QVERIFY(again.marked);
}

QTEST_GUILESS_MAIN(TestRaces)
#include "tst_races.moc"
