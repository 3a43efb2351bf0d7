/*
 * Builds real directory trees, searches them into records, then renames through those records
 * while the disk is in a state that ought to stop the rename or send it to one particular entry.
 * In most tests a record gets a new name or path, doRename() returns 1 for moved or -1 for
 * refused, and names and contents on disk are compared with what that result promises. Changes
 * made behind the records' back come after the search and before doRename(), since the records
 * hold what the search saw. One test goes through preview, execution and record updating instead
 * of calling doRename() itself.
 */
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrecordmoves.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "rules/hreplacetextrule.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

namespace {

using Records = HRecords;

// Searches the tree as the window does; the caller owns the records.
Records search(const TestTree &tree, int target = 0, const QString &sub = QString())
{
    HSearchSettings mgr;
    mgr.topPath = tree.path(sub);
    // As the tests use it, 0 lists files, 1 lists directories and 2 lists both. The paths in the
    // records are relative to topPath, so passing a sub directory shortens them accordingly.
    mgr.renameTarget = target;
    return HSearch::walk(mgr).records;
}

// A directory's record carries its whole path in oldPath and an empty oldName, while a file's
// record carries its parent's path and its own name. Paths start with '/', but the parent of a
// top-level entry is the empty string: dir is ("/dir", ""), a.txt is ("", "a.txt"). The pointer is
// borrowed from records, which must outlive it; nullptr means no match, so callers check it before
// use.
HRenameInfo *find(const Records &records, const QString &oldPath, const QString &oldName)
{
    for (const auto &r : records) {
        if (r->oldPath() == oldPath && r->oldName() == oldName)
            return r.get();
    }
    return nullptr;
}

// The bytes of a file whose path need not be valid UTF-8.
QByteArray readRaw(const TestTree &tree, const QByteArray &rel)
{
    QFile f;
    // Opened by descriptor because QFile takes its name as a QString, which would not bring
    // arbitrary bytes back unchanged. AutoCloseHandle hands the descriptor to f, so no close() is
    // needed after a successful open. A failure yields a marker text that differs from the
    // contents the tests write, so a comparison fails visibly.
    const int fd = ::open((QFile::encodeName(tree.path()) + '/' + rel).constData(), O_RDONLY);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("<missing>");
    return f.readAll();
}

bool rawExists(const TestTree &tree, const QByteArray &rel)
{
    struct stat st;
    // lstat() looks at the entry itself, so a link counts as existing even when its target does
    // not.
    return ::lstat((QFile::encodeName(tree.path()) + '/' + rel).constData(), &st) == 0;
}

} // namespace

// QtTest runs a slot once per row of the slot of the same name ending in _data. A tree is built
// inside the test function, so one row's damage does not reach the next.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void unwritableDirectory();
    void entryChangedAfterSearch_data();
    void entryChangedAfterSearch();
    void targetAppearsBeforeExecution_data();
    void targetAppearsBeforeExecution();
    void secondExecutionAfterDirectorySwap();
    void caseOnlyRenameOfHardLink();
    void nonUtf8Names_data();
    void nonUtf8Names();
    void nonUtf8Directory();
    void recordsFollowNonUtf8Names_data();
    void recordsFollowNonUtf8Names();
    void nameTooLong_data();
    void nameTooLong();
    void deepTree_data();
    void deepTree();
    void hugeDirectory();
    void symlinkLoops();
};

// Renaming needs write permission on the directory that holds the entry, not on the entry. The two
// files in locked must be refused, while d.txt and open/c.txt must still be renamed.
void TestFaults::unwritableDirectory()
{
    TestTree tree;
    QVERIFY(tree.make({"d.txt", "locked/a.txt", "locked/b.txt", "open/c.txt"}));
    // Only the write permission is taken away. Read and execute stay, because the search still has
    // to list locked and look at its files.
    QVERIFY(QFile::setPermissions(tree.path("locked"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Root passes permission checks, so the body has to run as somebody else. It answers with a
    // bool because QCOMPARE and QVERIFY leave the enclosing function with a plain return, which a
    // function returning bool cannot do. A negative verdict means there was no user to switch to,
    // and the test is skipped.
    const int verdict = tree.runUnprivileged([&tree] {
        const Records records = search(tree);
        if (records.size() != 4)
            return false;
        for (const auto &r : records) {
            r->setNewName(QLatin1String("n_") + r->oldName());
            const int expected = r->oldPath() == QLatin1String("/locked") ? -1 : 1;
            if (r->doRename() != expected)
                return false;
        }
        return true;
    });
    if (verdict < 0)
        QSKIP("running as root and no unprivileged user to switch to: permissions would not bite");
    QCOMPARE(verdict, 1);
    QCOMPARE(tree.entries(), QStringList({"locked/", "locked/a.txt", "locked/b.txt", "n_d.txt",
                                          "open/", "open/n_c.txt"}));
}

void TestFaults::entryChangedAfterSearch_data()
{
    // change picks what happens to d/a.txt after the search; resultB is what renaming its
    // neighbour d/b.txt must then return. Renaming a.txt itself must fail in every row, so it has
    // no column.
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("resultB");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("deleted") << 0 << 1 << QStringList{"d/", "d/n_b.txt"};
    QTest::newRow("replaced by a new file")
        << 1 << 1 << QStringList{"d/", "d/a.txt", "d/n_b.txt", "kept"};
    QTest::newRow("replaced by a directory")
        << 2 << 1 << QStringList{"d/", "d/a.txt/", "d/n_b.txt"};
    // Here b.txt is refused too: a file of that name exists at the recorded path, but the
    // directory there is a different one from the directory that was searched.
    QTest::newRow("its directory replaced")
        << 3 << -1 << QStringList{"d/", "d/a.txt", "d/b.txt", "old/", "old/a.txt", "old/b.txt"};
}

void TestFaults::entryChangedAfterSearch()
{
    QFETCH(int, change);
    QFETCH(int, resultB);
    TestTree tree;
    QVERIFY(tree.file("d/a.txt", "old a"));
    QVERIFY(tree.file("d/b.txt", "old b"));
    // The test relies on the search order: records[0] is a.txt and records[1] is b.txt.
    Records records = search(tree);
    QCOMPARE(records.size(), size_t(2));

    switch (change) {
    case 0:
        QVERIFY(QFile::remove(tree.path("d/a.txt")));
        break;
    case 1:
        // Kept aside rather than deleted, so its inode cannot be handed on.
        QVERIFY(QFile::rename(tree.path("d/a.txt"), tree.path("kept")));
        QVERIFY(tree.file("d/a.txt", "new a"));
        break;
    case 2:
        QVERIFY(QFile::remove(tree.path("d/a.txt")));
        QVERIFY(tree.dir("d/a.txt"));
        break;
    case 3:
        // Moving d aside keeps both old files alive under old/, so their inodes stay in use and
        // the files made next under the same paths must get others.
        QVERIFY(QDir().rename(tree.path("d"), tree.path("old")));
        QVERIFY(tree.file("d/a.txt", "new a"));
        QVERIFY(tree.file("d/b.txt", "new b"));
        break;
    }
    for (const auto &r : records)
        r->setNewName(QLatin1String("n_") + r->oldName());
    // a.txt goes first, so that b.txt's result also shows whether one failed record spoils the
    // next.
    QCOMPARE(records[0]->doRename(), -1);
    QCOMPARE(records[1]->doRename(), resultB);
    QTEST(tree.entries(), "after");
    // The names alone cannot tell an old file from its replacement. The contents show that the
    // newcomer stayed where it was put and that the old files were not touched in their new place.
    if (change == 1 || change == 3)
        QCOMPARE(tree.read("d/a.txt"), QByteArray("new a"));
    if (change == 3) {
        QCOMPARE(tree.read("d/b.txt"), QByteArray("new b"));
        QCOMPARE(tree.read("old/a.txt"), QByteArray("old a"));
        QCOMPARE(tree.read("old/b.txt"), QByteArray("old b"));
    }
}

void TestFaults::targetAppearsBeforeExecution_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("kind"); // 0 file, 1 empty dir, 2 full dir, 3 dangling link, 4 link
    // A plain rename() would replace the file and either kind of link without any error, so these
    // rows need a check that is part of the rename. The kernel refuses a file onto a directory and
    // a directory onto a file by itself, but the outcome wanted is the same: -1 and an unchanged
    // tree.
    QTest::newRow("file") << "b.txt" << 0;
    QTest::newRow("empty directory") << "b.txt" << 1;
    QTest::newRow("full directory") << "b.txt" << 2;
    // An existence test that follows links would call this name free, because the link leads
    // nowhere.
    QTest::newRow("dangling link") << "b.txt" << 3;
    QTest::newRow("link to a file") << "b.txt" << 4;
    QTest::newRow("directory onto file") << "dir2" << 0;
}

void TestFaults::targetAppearsBeforeExecution()
{
    QFETCH(QString, target);
    QFETCH(int, kind);
    TestTree tree;
    QVERIFY(tree.file("a.txt", "a"));
    QVERIFY(tree.file("dir/in.txt", "in"));
    QVERIFY(tree.file("other.txt", "other"));
    // The target name decides what is renamed: dir2 stands for the directory row, where a new path
    // is set, and any other target for a.txt, where only the name changes.
    const bool forDir = target == QLatin1String("dir2");
    Records records = search(tree, forDir ? 1 : 0);
    HRenameInfo *r = forDir ? find(records, "/dir", "") : find(records, "", "a.txt");
    QVERIFY(r);
    if (forDir)
        r->setNewPath(QLatin1Char('/') + target);
    else
        r->setNewName(target);

    // Someone else takes the name between preview and execution.
    switch (kind) {
    case 0:
        QVERIFY(tree.file(target, "newcomer"));
        break;
    case 1:
        QVERIFY(tree.dir(target));
        break;
    case 2:
        QVERIFY(tree.file(target + "/x", "newcomer"));
        break;
    case 3:
        QVERIFY(tree.symlink("nowhere", target));
        break;
    case 4:
        QVERIFY(tree.symlink("other.txt", target));
        break;
    }
    // Taken after the newcomer has arrived, so the comparison covers the newcomer as well as the
    // three original files.
    const QStringList before = tree.entries();
    QCOMPARE(r->doRename(), -1);
    QCOMPARE(tree.entries(), before);
    QCOMPARE(tree.read("a.txt"), QByteArray("a"));
    QCOMPARE(tree.read("dir/in.txt"), QByteArray("in"));
    QCOMPARE(tree.read("other.txt"), QByteArray("other"));
    // Only the plain file has contents of its own to lose at the target name. For the link to a
    // file, the check of other.txt above already shows that nothing was written or moved through
    // it.
    if (kind == 0)
        QCOMPARE(tree.read(target), QByteArray("newcomer"));
}

void TestFaults::secondExecutionAfterDirectorySwap()
{
    // b becomes c and a takes b's place; a second execution then finds
    // a's file at b/f.txt and must not take it for b's.
    TestTree tree;
    QVERIFY(tree.file("a/f.txt", "from a"));
    QVERIFY(tree.file("b/f.txt", "from b"));
    Records records = search(tree, 2);
    HRenameInfo *dirA = find(records, "/a", "");
    HRenameInfo *dirB = find(records, "/b", "");
    HRenameInfo *fileA = find(records, "/a", "f.txt");
    HRenameInfo *fileB = find(records, "/b", "f.txt");
    QVERIFY(dirA && dirB && fileA && fileB);
    dirA->setNewPath("/b");
    dirB->setNewPath("/c");
    fileA->setNewName("g.txt");
    fileB->setNewName("g.txt");
    // In the first run b moves to c, so b's file is no longer at its recorded path /b/f.txt and
    // gives -1; a then moves to b, and a's file is missing from /a in the same way. In the second
    // run /b exists again but is the former a, and /a is gone, so all four records must be
    // refused. Nothing updates the records in between.
    const QList<HRenameInfo *> order = {dirB, fileB, dirA, fileA};
    const QList<int> first = {1, -1, 1, -1};
    const QList<int> second = {-1, -1, -1, -1};
    for (int run = 0; run < 2; ++run) {
        for (qsizetype i = 0; i < order.size(); ++i)
            QCOMPARE(order[i]->doRename(), (run == 0 ? first : second)[i]);
    }
    // The contents prove which directory ended up where, as both hold a file of the same name.
    QCOMPARE(tree.entries(), QStringList({"b/", "b/f.txt", "c/", "c/f.txt"}));
    QCOMPARE(tree.read("b/f.txt"), QByteArray("from a"));
    QCOMPARE(tree.read("c/f.txt"), QByteArray("from b"));
}

void TestFaults::caseOnlyRenameOfHardLink()
{
    // x and X are two names of one file on a case-sensitive file system:
    // rename() would do nothing and still report success.
    TestTree tree;
    QVERIFY(tree.file("x", "one"));
    // On a file system that ignores case this already fails, because X would exist; the test needs
    // a case-sensitive one.
    QCOMPARE(::link(QFile::encodeName(tree.path("x")).constData(),
                    QFile::encodeName(tree.path("X")).constData()),
             0);
    Records records = search(tree);
    QCOMPARE(records.size(), size_t(2));
    HRenameInfo *r = find(records, "", "x");
    QVERIFY(r);
    r->setNewName("X");
    // X is taken, if only by another name of the same inode. Reporting success would be wrong,
    // since x would still be there afterwards.
    QCOMPARE(r->doRename(), -1);
    QCOMPARE(tree.entries(), QStringList({"X", "x"}));
}

void TestFaults::nonUtf8Names_data()
{
    QTest::addColumn<QList<QByteArray>>("files"); // raw names below the top, content = name
    QTest::addColumn<int>("listed");

    // The byte 0xff occurs nowhere in valid UTF-8, so this name cannot survive an ordinary decode
    // and encode.
    const QByteArray odd("a\xff.txt");
    const QByteArray twin("a\xef\xbf\xbd.txt"); // what odd decodes to, as valid UTF-8
    QTest::newRow("alone") << QList<QByteArray>{odd, "b.txt"} << 2;
    QTest::newRow("beside its decoded twin") << QList<QByteArray>{twin, odd} << 2;
    QTest::newRow("two decoding alike") << QList<QByteArray>{odd, "a\xfe.txt", "z.txt"} << 3;
    // in.txt exists in both directories, so only the right directory bytes tell those two files
    // apart.
    QTest::newRow("inside a directory with such a name")
        << QList<QByteArray>{"d\xfe/in.txt", "d\xfe/" + odd, "d\xef\xbf\xbd/in.txt"} << 3;
    // Three ways to break UTF-8: c0 af is an overlong form of '/', ed a0 80 encodes a surrogate,
    // and e2 82 is a three-byte sequence cut short.
    QTest::newRow("overlong and surrogate encodings")
        << QList<QByteArray>{"s\xc0\xaf.txt", "s\xed\xa0\x80.txt", "s\xe2\x82.txt"} << 3;
}

void TestFaults::nonUtf8Names()
{
    QFETCH(QList<QByteArray>, files);
    TestTree tree;
    for (const QByteArray &f : files) {
        // One directory level at most is made for a file. EEXIST is accepted because the second
        // file in the same directory finds it already there.
        const qsizetype slash = f.lastIndexOf('/');
        if (slash > 0)
            QCOMPARE(::mkdir((QFile::encodeName(tree.path()) + '/' + f.left(slash)).constData(),
                             0755) == 0 ||
                         errno == EEXIST,
                     true);
        // The file holds its own raw path, so after any rename its contents still tell where it
        // started.
        QVERIFY(tree.rawFile(f, f));
    }

    Records records = search(tree);
    QTEST(int(records.size()), "listed");

    // Every record is renamed to a name of its own and must move the very
    // file it was listed for, not the one its decoded name spells.
    int n = 0;
    for (const auto &r : records) {
        // The counter makes the new names unique over the whole tree, so no rename can fail on a
        // name that is taken.
        r->setNewName(QStringLiteral("renamed%1.txt").arg(++n));
        QCOMPARE(r->doRename(), 1);
    }
    // Nothing lost, nothing doubled, nothing moved to another directory: every
    // content is still there exactly once, in the directory it started in.
    QList<QByteArray> found;
    // A std::function, so that the lambda can call itself. rel is either empty or ends in '/', and
    // the listing uses readdir() because the names must stay raw bytes.
    const std::function<void(const QByteArray &)> collect = [&](const QByteArray &rel) {
        const QByteArray full = QFile::encodeName(tree.path()) + '/' + rel;
        DIR *dir = ::opendir(full.constData());
        QVERIFY(dir);
        while (const dirent *e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (name == "." || name == "..")
                continue;
            struct stat st;
            QCOMPARE(::lstat((full + '/' + name).constData(), &st), 0);
            if (S_ISDIR(st.st_mode)) {
                collect(rel + name + '/');
            } else {
                const QByteArray content = readRaw(tree, rel + name);
                // Writes down the directory the file is in now and the name it had at first.
                // d\xfe/in.txt, by now called renamed1.txt, gives "d\xfe/|in.txt"; for a top-level
                // file lastIndexOf() is -1, so mid(0) takes the whole content and b.txt gives
                // "|b.txt".
                found << rel + '|' + content.mid(content.lastIndexOf('/') + 1);
            }
        }
        ::closedir(dir);
    };
    collect(QByteArray());
    QList<QByteArray> expected;
    for (const QByteArray &f : files)
        expected << f.left(f.lastIndexOf('/') + 1) + '|' + f.mid(f.lastIndexOf('/') + 1);
    // readdir() promises no order. Sorted lists also keep duplicates, so a file that was lost or
    // doubled shows up.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
}

void TestFaults::nonUtf8Directory()
{
    TestTree tree;
    const QByteArray top = QFile::encodeName(tree.path()) + '/';
    QCOMPARE(::mkdir((top + "d\xfe").constData(), 0755), 0);
    QCOMPARE(::mkdir((top + "d\xef\xbf\xbd").constData(), 0755), 0);
    QVERIFY(tree.rawFile("d\xfe/in.txt", "odd"));
    QVERIFY(tree.rawFile("d\xef\xbf\xbd/in.txt", "twin"));

    Records records = search(tree, 1);
    // Which of the two directories comes first is left open, so the checks below compare sets
    // instead of positions.
    QCOMPARE(records.size(), size_t(2));
    // Two names, as on disk: each record must rename its own directory,
    // neither the other's.
    const QSet<QString> paths = {records[0]->oldPath(), records[1]->oldPath()};
    // The valid name decodes to U+FFFD, while the lone byte gets a text of its own from
    // decodeName(). If both decoded alike, the set would shrink to one element and differ.
    QCOMPARE(paths, (QSet<QString>{"/d\uFFFD", "/d" + HFileSystem::decodeName("\xfe")}));
    records[1]->setNewPath("/moved");
    QCOMPARE(records[1]->doRename(), 1);
    records[0]->setNewPath("/moved");
    QCOMPARE(records[0]->doRename(), -1); // taken now: never replaced
    records[0]->setNewPath("/other");
    QCOMPARE(records[0]->doRename(), 1);
    // A set again, as either directory may have become moved. Two different contents also prove
    // that neither directory was replaced by the other.
    const QSet<QByteArray> contents = {readRaw(tree, "moved/in.txt"),
                                       readRaw(tree, "other/in.txt")};
    QCOMPARE(contents, (QSet<QByteArray>{"odd", "twin"}));
    QVERIFY(!rawExists(tree, "d\xfe"));
    QVERIFY(!rawExists(tree, "d\xef\xbf\xbd"));
}

void TestFaults::recordsFollowNonUtf8Names_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("rules"); // Replace Text, "before>after", one per execution
    QTest::addColumn<QList<QByteArray>>("after");

    // A name that is no UTF-8 keeps its bytes through renames of its own and
    // of its directory: the records must still find their entries.
    const QString fe = HFileSystem::decodeName("\xfe");
    const QString ff = HFileSystem::decodeName("\xff");
    // The replacement touches only the letter: a\xff.txt becomes b\xff.txt, then c\xff.txt. The
    // after column holds one path per record in search order, with a '/' closing a directory.
    QTest::newRow("the file renamed in its odd directory, twice")
        << 0 << QStringList{"a>b", "b>c"} << QList<QByteArray>{"d\xfe/c\xff.txt"};
    QTest::newRow("the odd directory renamed, then the odd file inside it")
        << 2 << QStringList{"d>e", "a>b"} << QList<QByteArray>{"e\xfe/", "e\xfe/b\xff.txt"};
    // The first execution turns d\xfe into d1, and the second has to find a\xff.txt below d1 to
    // make it a2.txt, though the search saw it below d\xfe.
    QTest::newRow("the odd bytes replaced, the directory's first")
        << 2 << QStringList{fe + ">1", ff + ">2"} << QList<QByteArray>{"d1/", "d1/a2.txt"};
}

void TestFaults::recordsFollowNonUtf8Names()
{
    QFETCH(int, target);
    QFETCH(QStringList, rules);
    TempStateHome stateHome;
    TestTree tree;
    QCOMPARE(::mkdir((QFile::encodeName(tree.path()) + "/d\xfe").constData(), 0755), 0);
    QVERIFY(tree.rawFile("d\xfe/a\xff.txt", "odd"));

    HSearchSettings mgr;
    mgr.topPath = tree.path();
    mgr.renameTarget = target;
    // Searched once for all executions: owner keeps the records alive while records only points
    // into it. From the second rule on, correct paths can come only from what moves has learned.
    const HRecords owner = HRun::search(mgr).records;
    const QList<HRenameInfo *> records = HRun::pointers(owner);
    HRecordMoves moves;
    for (const QString &pair : rules) {
        HReplaceTextRule rule;
        rule.Before = pair.section(QLatin1Char('>'), 0, 0);
        // Before ends at the first '>' and After is everything behind it.
        rule.After = pair.section(QLatin1Char('>'), 1);
        // settle() comes before the records are read again: here ahead of the preview, and once
        // more ahead of the final check of the paths.
        moves.settle(records);
        HRenamePlan plan = HRun::preview({&rule}, records, QList<bool>(records.size(), true));
        std::vector<qsizetype> renamed;
        HExecuted executed;
        plan.execute(
            [&](qsizetype row, HOutcome outcome, const QString &why) {
                // Unchanged is a normal answer: with d>e the file a\xff.txt contains no d and
                // keeps its name.
                QVERIFY2(outcome == HOutcome::Renamed || outcome == HOutcome::Unchanged,
                         qPrintable(pair + QLatin1Char(' ') + why));
                if (outcome == HOutcome::Renamed)
                    renamed.push_back(row);
            },
            &executed);
        // Follows every execution, handing over its journal and the rows that were really renamed;
        // without it the next round would work from the old paths.
        moves.executed(executed.journal, records, renamed, executed.rows);
    }
    QList<QByteArray> after;
    const QByteArray top = QFile::encodeName(tree.path()) + '/';
    moves.settle(records);
    for (const HRenameInfo *r : records) {
        const QByteArray path = r->systemPath();
        QVERIFY(path.startsWith(top));
        after << path.mid(top.size()) + (r->oldName().isEmpty() ? "/" : "");
        QVERIFY2(rawExists(tree, after.last()), after.last().constData());
    }
    QTEST(after, "after");
    // The file is the last record in each row, because a directory is listed ahead of what it
    // holds.
    QCOMPARE(readRaw(tree, after.last()), QByteArray("odd"));
}

void TestFaults::nameTooLong_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("isDir");
    QTest::addColumn<int>("result");
    // A file name may take 255 bytes on the usual Linux file systems, counted after encoding. The
    // Chinese character here needs three bytes, so 85 of them make 255 and still fit, while 86
    // make 258 and do not.
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('x')) << false << 1;
    QTest::newRow("256 bytes") << QString(256, QLatin1Char('x')) << false << -1;
    QTest::newRow("85 Chinese characters, 255 bytes") << QString(85, QChar(0x6587)) << false << 1;
    QTest::newRow("86 Chinese characters, 258 bytes") << QString(86, QChar(0x6587)) << false << -1;
    QTest::newRow("directory, 300 bytes") << QString(300, QLatin1Char('d')) << true << -1;
    QTest::newRow("4000 bytes") << QString(4000, QLatin1Char('x')) << false << -1;
}

void TestFaults::nameTooLong()
{
    QFETCH(QString, newName);
    QFETCH(bool, isDir);
    TestTree tree;
    QVERIFY(tree.file("a.txt", "a"));
    QVERIFY(tree.file("dir/in.txt", "in"));
    Records records = search(tree, isDir ? 1 : 0);
    HRenameInfo *r = isDir ? find(records, "/dir", "") : find(records, "", "a.txt");
    QVERIFY(r);
    if (isDir)
        r->setNewPath(QLatin1Char('/') + newName);
    else
        r->setNewName(newName);
    const int result = r->doRename();
    QTEST(result, "result");
    const QString now = result == 1 ? newName : QString(isDir ? "dir" : "a.txt");
    QCOMPARE(tree.read(isDir ? now + "/in.txt" : now), QByteArray(isDir ? "in" : "a"));
    // The renamed or refused entry, its neighbour and the file in dir make three in either case,
    // so a failed attempt must not leave an extra entry behind.
    QCOMPARE(tree.entries().size(), 3);
    if (result == 1)
        QCOMPARE(r->doRename(), -1); // the old name is gone
}

void TestFaults::deepTree_data()
{
    QTest::addColumn<QString>("name");
    // With the slash a level adds 2 bytes here, 2000 for the whole depth, which stays below a
    // PATH_MAX of 4096. level_dir adds 10 bytes a level and reaches 10000.
    QTest::newRow("short names: every level fits") << "d";
    QTest::newRow("long names: paths past PATH_MAX not reached, or the deepest not renamed")
        << "level_dir";
}

void TestFaults::deepTree()
{
    QFETCH(QString, name);
    const int levels = 1000;
    TestTree tree;
    QVERIFY(tree.nest("top", name, levels, "f"));

    // On a thread with a small stack, so that how deep the search can go
    // does not hang on the stack size.
    Records records;
    std::unique_ptr<QThread> thread(
        QThread::create([&records, &tree] { records = search(tree, 2, "top"); }));
    // Must be set before start(). 64 KiB over 1000 levels leaves about 65 bytes a level, too
    // little for a search that calls itself once per directory.
    thread->setStackSize(64 * 1024);
    thread->start();
    // The thread writes to records by reference, so they may be read only after it has finished.
    QVERIFY(thread->wait());
    // Walk order: each level's file, then its directory, then what is inside;
    // past PATH_MAX too.
    QString rel;
    qsizetype i = 0;
    for (int level = 1; level <= levels; ++level) {
        // On level 1 rel is still empty and there is nothing to compare. Level 2 checks records 0
        // and 1, the first directory and its file f, and so on; the pair of the last level is
        // covered by the count and by renaming the last record.
        if (level > 1) {
            QVERIFY2(i < qsizetype(records.size()), qPrintable(QString("level %1").arg(level)));
            QCOMPARE(records[i]->oldPath(), rel);
            QCOMPARE(records[i]->oldName(), QString());
            ++i;
            QVERIFY(i < qsizetype(records.size()));
            QCOMPARE(records[i]->oldPath(), rel);
            QCOMPARE(records[i]->oldName(), QString("f"));
            ++i;
        }
        rel += QLatin1Char('/') + name;
    }
    QCOMPARE(qsizetype(records.size()), qsizetype(2 * levels));
    // The deepest entry can be renamed like any other.
    HRenameInfo *last = records.back().get();
    // The 1000 directories plus the file itself.
    QCOMPARE(last->depth(), levels + 1);
    last->setNewName("g");
    QCOMPARE(last->doRename(), 1);
    const QString deepest = QStringLiteral("top") + rel;
    QVERIFY(tree.exists(deepest + "/g"));
    QVERIFY(!tree.exists(deepest + "/f"));
}

void TestFaults::hugeDirectory()
{
    const int count = 200000;
    TestTree tree;
    QVERIFY(tree.dir("big"));
    const QByteArray dir = QFile::encodeName(tree.path("big")) + '/';
    for (int i = 0; i < count; ++i) {
        const int fd = ::open((dir + "f" + QByteArray::number(i)).constData(),
                              O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    Records records = search(tree);
    QCOMPARE(records.size(), size_t(count));
    // The order is by text, not by number: f99999 sorts behind f199999, so it comes last among f0
    // to f199999.
    QCOMPARE(records.front()->oldName(), QString("f0"));
    QCOMPARE(records.back()->oldName(), QString("f99999"));
    int renamed = 0;
    for (const auto &r : records) {
        // Only the first letter changes, f123 to g123, so a new name cannot meet one that is still
        // waiting for its turn.
        r->setNewName(QLatin1String("g") + r->oldName().mid(1));
        renamed += r->doRename() == 1;
    }
    QCOMPARE(renamed, count);
    const QStringList after = QDir(tree.path("big")).entryList(QDir::Files);
    QCOMPARE(after.size(), count);
    // Together with the count above this shows that all files are there and that none kept its old
    // name.
    QVERIFY(after.filter(QRegularExpression("^g\\d+$")).size() == count);
}

void TestFaults::symlinkLoops()
{
    TestTree tree;
    QVERIFY(tree.file("dir/f.txt", "f"));
    // self leads to its own directory, up and top lead to directories above them, a and b point at
    // each other, and c needs itself to be resolved. A walk that followed links would not come to
    // an end by itself.
    QVERIFY(tree.symlink(".", "dir/self"));
    QVERIFY(tree.symlink("..", "dir/up"));
    QVERIFY(tree.symlink(tree.path(), "dir/sub/top"));
    QVERIFY(tree.symlink("b", "a"));
    QVERIFY(tree.symlink("a", "b"));
    QVERIFY(tree.symlink("c/c/c", "c"));

    Records records = search(tree, 2);
    QStringList found;
    for (const auto &r : records)
        found << r->oldPath() + QLatin1Char('|') + r->oldName();
    // Links to directories are listed like directories, with an empty name, but not entered. a, b
    // and c resolve to nothing and do not appear among the records.
    QCOMPARE(found, QStringList({"/dir|", "/dir|f.txt", "/dir/self|", "/dir/sub|", "/dir/sub/top|",
                                 "/dir/up|"}));

    // A link is renamed as itself; what it points to keeps its name.
    HRenameInfo *self = find(records, "/dir/self", "");
    QVERIFY(self);
    self->setNewPath("/dir/me");
    QCOMPARE(self->doRename(), 1);
    // symLinkTarget() gives an absolute path, so the link's "." comes back as dir. The link must
    // still lead there under its new name.
    QCOMPARE(QFile::symLinkTarget(tree.path("dir/me")), tree.path("dir"));
    QCOMPARE(tree.read("dir/me/f.txt"), QByteArray("f"));
    QVERIFY(tree.exists("a") && tree.exists("b") && tree.exists("c"));
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
