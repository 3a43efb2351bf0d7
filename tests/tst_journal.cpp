/*
 * Renames entries in small test trees, reads back the journal each run leaves on disk and undoes
 * it, comparing the tree with what it held before. The path is the same in most tests: a table of
 * "old>new" pairs is executed, the path of the journal comes back in an HExecuted, and a helper
 * loads that file afresh and hands it to the undo. The codec and parser tests work on journal text
 * in memory instead, and a few tests write or alter journal files by hand. The tests share one
 * state directory, cleared before each of them, and a process-wide switch for renaming without
 * RENAME_NOREPLACE, which is reset after each.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/journal/hjournal.h"
#include "engine/journal/hjournalcodec.h"
#include "engine/journal/hjournalsummary.h"
#include "engine/journal/hundo.h"
#include "engine/system/hfilesystem.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// The journal every execution writes, and undo from it: what it records, what
// a reader accepts, and the tree an undo leaves.

namespace {

// What one undo came to. held stays false both when the journal could not be loaded and when the
// undo refused to start, and error then tells which; counts and failed matter only when held is
// true.
struct Undone
{
    bool held = false;
    QString error;
    HUndo::Counts counts;
    QStringList failed; // "name: reason" of each step that stayed
};

// Loads the journal from disk on each call, so a second undo of the same path sees the marks the
// first one left, not an object in memory.
Undone undoJournal(const QString &path)
{
    Undone u;
    HJournal journal;
    if (!journal.load(path, &u.error))
        return u;
    u.held = HUndo::undo(
        journal,
        [&](qsizetype s, HOutcome outcome, const QString &why) {
            // Unchanged is no failure: an entry already back under its old name has nothing left
            // to do. A step that stayed is listed under its new name, the one the execution gave
            // it: "b>y" that cannot go back reads "y: reason".
            if (outcome != HOutcome::Undone && outcome != HOutcome::Unchanged)
                u.failed << QFile::decodeName(journal.steps()[size_t(s)].to) + QLatin1String(": ") +
                                why;
        },
        &u.counts, &u.error);
    return u;
}

// A journal as a writer would leave it, with a line or two of its own.
// Executions that rename fFROM to fFROM+1, and so on up to fTO; their journals.
QStringList renameOnward(const TestTree &tree, int from, int to)
{
    QStringList journals;
    // Each pass is an execution of its own and so writes its own journal: from 0 to 25 gives 25
    // journals, oldest first, and leaves the file as f25. The tree must hold fFROM before the
    // call.
    for (int i = from; i < to; ++i) {
        HExecuted executed;
        // executeTable returns how many rows were not renamed. The empty list returned on a
        // failure makes the comparisons of the callers fail.
        if (executeTable(tree.path(), 0, {QStringLiteral("f%1>f%2").arg(i).arg(i + 1)},
                         &executed) != 0)
            return QStringList();
        journals << executed.journal;
    }
    return journals;
}

QByteArray journalText(const QByteArray &top, const QByteArray &lines)
{
    return "zelvane-journal 1\ntime 2025-03-01T08:00:00.000Z\ntop " + top + "\n" + lines;
}

// True only when the whole of data was taken; an older file at path is emptied first, so nothing
// of it remains behind shorter data.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

// Qt Test calls the private slots in the order declared, with init and cleanup around each test
// and each data row. The state home lives as long as the object, so what one test leaves in it
// must be cleared for the next.
class TestJournal : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    // Tests that compare the whole list of journals, such as nothingToRenameWritesNone and
    // keepsTheLastTwenty, need a state directory without the journals of the tests before them.
    void init() { stateHome.clear(); }
    void cleanup()
    {
        // Both settings are static and outlive a test. They are reset here and not at the end of a
        // test because a failed QVERIFY returns at once, while cleanup still runs.
        HFileSystem::setNoReplaceRefused(false);
        HJournal::setTestHook(nullptr);
    }

    void journalOfAnExecution();
    void oddNamesSurvive();
    // A slot ending in _data is not run as a test: it fills the table for the slot of the same
    // name without the ending, which then runs once per row.
    void codecRoundTrip_data();
    void codecRoundTrip();
    void nothingToRenameWritesNone();
    void undoRestores_data();
    void undoRestores();
    void undoTwiceChangesNothing();
    void newcomerAtOldName();
    void entryGoneSinceTheExecution();
    void parse_data();
    void parse();
    void journalOutsideItsTopTouchesNothing();
    void directoryNoLongerThere();
    void directoryLinkedOutside();
    void undoThatMovedNothingStaysUndoable();
    void undoneOutOfOrderStaysUndoable();
    void unreadableStateDirectory_data();
    void unreadableStateDirectory();
    void runningExecutionIsNotUndone();
    void keepsTheLastTwenty(); // of the finished ones
    void orderedByTheirOwnSequence();
    void loadReadsOnlyAFileOfAJournalsSize_data();
    void loadReadsOnlyAFileOfAJournalsSize();
};

// One execution that has it all: a swap of a and b, a plain rename, a file in a subdirectory and
// that subdirectory itself. The journal is then checked field by field.
void TestJournal::journalOfAnExecution()
{
    TestTree tree;
    QVERIFY(tree.make({"a", "b", "c", "d/x"}));
    // Taken under the old names before anything moves, so that the stamps in the journal can be
    // shown to be those of the entries that were renamed and not of what holds the name later.
    HEntryStamp a, d;
    QVERIFY(HFileSystem::stampOf(QFile::encodeName(tree.path("a")), a));
    QVERIFY(HFileSystem::stampOf(QFile::encodeName(tree.path("d")), d));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 2, {"a>b", "b>a", "c>e", "x>y", "/d>/f"}, &executed), 0);
    QVERIFY(executed.journalError.isEmpty());
    QVERIFY(executed.journal.startsWith(stateHome.journalDir() + QLatin1Char('/')));

    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    QCOMPARE(journal.top(), QFile::encodeName(tree.path()));
    // Ten minutes leave room for a slow machine, yet a time written in local time and read as UTC
    // would be off by more than that wherever the zone differs from UTC.
    QVERIFY(qAbs(journal.time().secsTo(QDateTime::currentDateTimeUtc())) < 600);
    QVERIFY(journal.begun());
    QVERIFY(journal.complete());
    QVERIFY(!journal.undone());
    QCOMPARE(journal.doneCount(), qsizetype(5));
    QCOMPARE(journal.state(), HJournal::State::Complete);

    // In the order they completed: the deeper directory first, then chains,
    // then the swap, whose first step completes last.
    QStringList steps;
    for (const HJournalStep &s : journal.steps()) {
        // Spells a step as "DIR FROM>TO", then " via TEMP" and " dir" where they apply. DIR is cut
        // to what follows the top directory, so it is "/d" for d/x and empty for entries in the
        // top itself.
        steps << QStringLiteral("%1 %2>%3%4%5")
                     .arg(QFile::decodeName(s.dir).mid(tree.path().size()),
                          QFile::decodeName(s.from), QFile::decodeName(s.to),
                          s.temp.isEmpty() ? QString() : QStringLiteral(" via ") + s.temp,
                          s.isDir ? QStringLiteral(" dir") : QString());
    }
    // The step in d still names "/d", since d becomes f only two steps later. In the swap a goes
    // aside to .zelvane-1, b takes the name a, and then .zelvane-1 becomes b: that is why "a>b"
    // comes after "b>a".
    QCOMPARE(steps, (QStringList{"/d x>y", " c>e", " d>f dir", " b>a", " a>b via .zelvane-1"}));
    // Index 4 is the step "a>b" and index 2 is "d>f" in the order checked above.
    QCOMPARE(journal.steps()[4].stamp.inode, a.inode);
    QCOMPARE(journal.steps()[4].stamp.device, a.device);
    QCOMPARE(journal.steps()[2].stamp.inode, d.inode);
    QCOMPARE(executed.rows.size(), size_t(5));
}

void TestJournal::oddNamesSurvive()
{
    // Any byte of a name but '/' and NUL: spaces, percent signs, a newline,
    // bytes that are no UTF-8, a lone "-".
    TestTree tree;
    // The names are kept as bytes: "\xff\xfe raw" is no valid UTF-8, and comparing decoded strings
    // alone could hide a byte that was changed on the way.
    const QList<QByteArray> names{"with space", "100%", "line\nbreak", "-", "\xff\xfe raw", "名字"};
    for (const QByteArray &name : names)
        QVERIFY(tree.rawFile(name, name));
    const QStringList before = snapshot(tree.path());
    HExecuted executed;
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    HRecords records = HRun::search(mgr).records;
    QCOMPARE(records.size(), size_t(names.size()));
    // The new names are set on the rows themselves, without a rule or a table. The path stays the
    // old one, so each entry only gains "n " in front of its name within its directory.
    for (auto &r : records) {
        r->setNewPath(r->oldPath());
        r->setNewName(QStringLiteral("n ") + r->oldName());
    }
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    HRenamePlan plan(rows, QList<bool>(rows.size(), true));
    QCOMPARE(plan.execute({}, &executed), 0);
    QVERIFY(snapshot(tree.path()) != before);

    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    QList<QByteArray> journaled;
    for (const HJournalStep &s : journal.steps())
        journaled << s.from;
    // Steps stand in the order they completed, which need not be the order of the list above, so
    // both sides are sorted before they are compared.
    std::sort(journaled.begin(), journaled.end());
    QList<QByteArray> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(journaled, sorted);

    const Undone u = undoJournal(executed.journal);
    QVERIFY2(u.held, qPrintable(u.error));
    QCOMPARE(u.counts.failed, 0);
    QCOMPARE(snapshot(tree.path()), before);
    // Looks each entry up by its bytes, joined to the encoded path, so that the name does not pass
    // through a QString here.
    for (const QByteArray &name : names) {
        HEntryStamp back;
        QVERIFY(HFileSystem::stampOf(QFile::encodeName(tree.path()) + '/' + name, back));
    }
}

void TestJournal::codecRoundTrip_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // A step line spells "no temporary name" as a lone "-", so an empty value has to come back
    // empty and not as that sign.
    QTest::addColumn<QByteArray>("temp"); // empty: the step takes none
    QTest::addColumn<bool>("hasBirth");
    QTest::addColumn<qint64>("birthSeconds");

    QTest::newRow("plain") << QByteArray("a") << QByteArray("b") << QByteArray() << true
                           << qint64(1700000000);
    QTest::newRow("space and percent sign")
        << QByteArray("with space") << QByteArray("100%") << QByteArray() << true << qint64(1);
    // Here "-" is a real new name and must not be taken for "none". The birth time 0 with hasBirth
    // set is a known time, the first second of 1970, and must not turn into an unknown one.
    QTest::newRow("newline, a lone - and a temporary name")
        << QByteArray("line\nbreak") << QByteArray("-") << QByteArray(".zelvane-1") << true
        << qint64(0);
    // The temporary name is the three characters "%2D", which look like an encoded "-". The
    // percent sign itself has to be encoded, or the reader would give back "-".
    QTest::newRow("bytes that are no UTF-8") << QByteArray("\xff\xfe raw") << QByteArray("名字")
                                             << QByteArray("%2D") << true << qint64(42);
    // Minus 86400 seconds is one day before the epoch: the sign has to survive.
    QTest::newRow("born before 1970")
        << QByteArray("old") << QByteArray("new") << QByteArray() << true << qint64(-86400);
    QTest::newRow("birth time unknown")
        << QByteArray("a") << QByteArray("b") << QByteArray() << false << qint64(0);
}

// What the writer spells, the reader reads back: every byte of every name,
// each directory once before its steps, and the entry's identity.
void TestJournal::codecRoundTrip()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, temp);
    QFETCH(bool, hasBirth);
    QFETCH(qint64, birthSeconds);

    HJournalStep file;
    // The space and the percent sign put the directory through the same encoding as the names,
    // since a space also parts the fields of a line.
    file.dir = "/t/sub dir/%";
    file.from = from;
    file.to = to;
    file.temp = temp;
    file.stamp.device = 2049;
    // The largest 64-bit unsigned number, 2^64 - 1: a reader that went through a signed type would
    // refuse or change it.
    file.stamp.inode = 18446744073709551615ull;
    file.stamp.type = S_IFREG;
    file.stamp.hasBirth = hasBirth;
    file.stamp.birthSeconds = birthSeconds;
    // With no birth time both parts are zero, which is what the reader is expected to give back
    // for an unknown one.
    file.stamp.birthNanoseconds = hasBirth ? 7 : 0;
    HJournalStep dir = file;
    dir.dir = "/t";
    dir.isDir = true;
    dir.stamp.type = S_IFDIR;
    // Two steps in one directory followed by one in another. The directory is written when it
    // changes, so three steps give two "dir" lines, as counted below.
    const std::vector<HJournalStep> written{file, file, dir};
    // The 480 milliseconds must come back too, for the time is compared as a whole.
    const QDateTime time(QDate(2026, 12, 15), QTime(18, 25, 14, 480), Qt::UTC);

    const QByteArray text = HJournalCodec::header(time, "/t", written);
    QCOMPARE(text.count("\ndir "), 2);
    HJournal journal;
    QString error;
    QVERIFY2(journal.parse(text, &error), qPrintable(error));
    QVERIFY(journal.begun());
    QCOMPARE(journal.top(), QByteArray("/t"));
    QCOMPARE(journal.time(), time);
    QCOMPARE(journal.steps().size(), written.size());
    for (size_t i = 0; i < written.size(); ++i) {
        const HJournalStep &read = journal.steps()[i];
        const HJournalStep &w = written[i];
        QCOMPARE(read.dir, w.dir);
        QCOMPARE(read.from, w.from);
        QCOMPARE(read.to, w.to);
        QCOMPARE(read.temp, w.temp);
        QCOMPARE(read.isDir, w.isDir);
        QCOMPARE(read.stamp.device, w.stamp.device);
        QCOMPARE(read.stamp.inode, w.stamp.inode);
        QCOMPARE(read.stamp.type, w.stamp.type);
        QCOMPARE(read.stamp.hasBirth, w.stamp.hasBirth);
        QCOMPARE(read.stamp.birthSeconds, w.stamp.birthSeconds);
        QCOMPARE(read.stamp.birthNanoseconds, w.stamp.birthNanoseconds);
    }
}

// b is in the way and has no row of its own that would move it, so the only row is refused before
// anything is renamed.
void TestJournal::nothingToRenameWritesNone()
{
    TestTree tree;
    QVERIFY(tree.make({"a", "b"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>b"}, &executed), 1); // refused: b stays
    QVERIFY(executed.journal.isEmpty());
    QStringList journals;
    QString error;
    // list must succeed and give nothing: having no journals is not an error, unlike a directory
    // that cannot be read (see unreadableStateDirectory).
    QVERIFY(HJournal::list(&journals, &error));
    QVERIFY(journals.isEmpty());
}

void TestJournal::undoRestores_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<bool>("noReplace");

    // The file cases run twice, the second time as on a file system that refuses RENAME_NOREPLACE,
    // so that the other way of not overwriting an entry is put through the same collisions.
    for (const bool noReplace : {false, true}) {
        const QByteArray fs = noReplace ? " (no RENAME_NOREPLACE)" : "";
        QTest::newRow("files: a step not taken back leaves the old name where it was" + fs)
            << QStringList{"a.txt", "b.txt", "d/c.txt"} << 0
            << QStringList{"a.txt>x.txt", "c.txt>y.txt"} << noReplace;
        QTest::newRow("swap: an undo that took the first step back first would collide" + fs)
            << QStringList{"a", "b"} << 0 << QStringList{"a>b", "b>a"} << noReplace;
        QTest::newRow("three-cycle: the cycle turned back through the temporary name" + fs)
            << QStringList{"a", "b", "c"} << 0 << QStringList{"a>b", "b>c", "c>a"} << noReplace;
        // The execution has to begin at the free end, f4>f5, and the undo at the other, f2 back to
        // f1. Any other start would find the name it needs still in use.
        QTest::newRow("shift: undone in the wrong order each name would be taken" + fs)
            << QStringList{"f1", "f2", "f3", "f4"} << 0
            << QStringList{"f1>f2", "f2>f3", "f3>f4", "f4>f5"} << noReplace;
        QTest::newRow("letter case only: the same entry under both spellings" + fs)
            << QStringList{"photo.JPG"} << 0 << QStringList{"photo.JPG>photo.jpg"} << noReplace;
    }
    QTest::newRow("a directory with contents: its files stay inside")
        << QStringList{"d2020/x.txt", "d2020/sub/y.txt"} << 1 << QStringList{"/d2020>/d1999"}
        << false;
    QTest::newRow("a directory and the files in it: the directory first, then its files")
        << QStringList{"d2020/x2020.txt", "d2020/y.txt"} << 2
        << QStringList{"/d2020>/d1999", "x2020.txt>x1999.txt"} << false;
    // The table names each directory by its full old and new path. C1999 can be found at its
    // journaled place only if the undo and the execution agree on which parents are already
    // renamed at that step.
    QTest::newRow("nested directories: parents back before the children's directory is looked up")
        << QStringList{"A2020/B2020/C2020/f.txt"} << 1
        << QStringList{"/A2020>/A1999", "/A2020/B2020>/A1999/B1999",
                       "/A2020/B2020/C2020>/A1999/B1999/C1999"}
        << false;
    QTest::newRow("two directories swap with their contents")
        << QStringList{"a/1", "b/2"} << 1 << QStringList{"/a>/b", "/b>/a"} << false;
    QTest::newRow("directories and files swap at two levels")
        << QStringList{"a/x", "a/y", "b/z"} << 2 << QStringList{"/a>/b", "/b>/a", "x>y", "y>x"}
        << false;

    QStringList many;
    QStringList permutation;
    for (int i = 0; i < 300; ++i) {
        many << QStringLiteral("p%1").arg(i);
        // Blocks of 24 turned by 1 to 5 places: cycles of 24, 12, 8 and 6.
        const int block = i / 24 * 24;
        // The last block is short: 300 is no multiple of 24, so p288 to p299 are 12 names, and the
        // remainder has to be taken by 12 for the targets to stay among existing names.
        const int len = qMin(24, 300 - block);
        // The shift is less than the block's length, so no name maps to itself. A block falls into
        // as many cycles as the greatest common divisor of length and shift: 24 turned by 4 gives
        // 4 cycles of 6, and the last block, 12 turned by 3, gives 3 cycles of 4.
        const int shift = 1 + (block / 24) % 5;
        // For i = 47 the block starts at 24 and the shift is 2: 24 + (23 + 2) % 24 = 25, so p47
        // becomes p25.
        permutation << QStringLiteral("p%1>p%2").arg(i).arg(block + (i - block + shift) % len);
    }
    QTest::newRow("permutation of 300: many cycles at once") << many << 0 << permutation << false;
}

void TestJournal::undoRestores()
{
    QFETCH(QStringList, entries);
    QFETCH(int, target);
    QFETCH(QStringList, table);
    QFETCH(bool, noReplace);
    // Set before the execution and in force for the undo as well; cleanup takes it back.
    HFileSystem::setNoReplaceRefused(noReplace);
    TestTree tree;
    QVERIFY(tree.make(entries));
    const QStringList before = snapshot(tree.path());
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), target, table, &executed), 0);
    QVERIFY(!executed.journal.isEmpty());
    // Without this a table that renamed nothing would pass the comparison after the undo.
    QVERIFY(snapshot(tree.path()) != before);

    const Undone u = undoJournal(executed.journal);
    QVERIFY2(u.held, qPrintable(u.error));
    // Checked apart from held: an undo may have started and still have something to report.
    QVERIFY2(u.error.isEmpty(), qPrintable(u.error));
    QCOMPARE(u.failed, QStringList());
    QCOMPARE(snapshot(tree.path()), before);

    // Loaded once more, because the mark that the execution is undone must be in what the file
    // system keeps, not just in the object the undo worked on.
    HJournal journal;
    QString error;
    QVERIFY(journal.load(executed.journal, &error));
    QVERIFY(journal.undone());
    QCOMPARE(journal.state(), HJournal::State::Undone);
}

void TestJournal::undoTwiceChangesNothing()
{
    TestTree tree;
    QVERIFY(tree.make({"a", "b", "c"}));
    const QStringList before = snapshot(tree.path());
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>b", "b>c", "c>a"}, &executed), 0);
    // All three steps of the cycle are taken back, the one that went through the temporary name
    // included.
    QCOMPARE(undoJournal(executed.journal).counts.undone, 3);
    QCOMPARE(snapshot(tree.path()), before);
    // Something new under a new name of the execution stays where it is.
    QVERIFY(tree.file("b2", "new"));
    // The new file is put under the temporary name the cycle used. A second undo that went by
    // names alone would take it for an entry left halfway and move it.
    QVERIFY(QFile::rename(tree.path("b2"), tree.path(".zelvane-1")));
    const QStringList once = snapshot(tree.path());
    const Undone again = undoJournal(executed.journal);
    // A repeated undo is allowed and finds each entry at its old name already, so no step fails
    // and nothing moves.
    QVERIFY(again.held);
    QCOMPARE(again.counts.failed, 0);
    QCOMPARE(snapshot(tree.path()), once);
}

void TestJournal::newcomerAtOldName()
{
    TestTree tree;
    QVERIFY(tree.make({"a", "b", "c"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>x", "b>y", "c>z"}, &executed), 0);
    // The old name b became free when b was renamed to y. The undo must leave y where it is rather
    // than overwrite the newcomer, and still take the other two steps back.
    QVERIFY(tree.file("b", "newcomer"));
    HEntryStamp newcomer;
    QVERIFY(HFileSystem::stampOf(QFile::encodeName(tree.path("b")), newcomer));

    const Undone u = undoJournal(executed.journal);
    QVERIFY(u.held);
    QCOMPARE(u.counts.undone, 2);
    QCOMPARE(u.counts.failed, 1);
    QCOMPARE(u.failed, QStringList{"y: 原名称“b”已被另一个条目占用"});
    QCOMPARE(tree.entries(), (QStringList{"a", "b", "c", "y"}));
    QCOMPARE(tree.read("b"), QByteArray("newcomer"));
    QCOMPARE(tree.read("y"), QByteArray("b"));
    HEntryStamp now;
    QVERIFY(HFileSystem::stampOf(QFile::encodeName(tree.path("b")), now));
    // The same inode shows that the newcomer was not moved away and put back as a copy, which the
    // content alone would not tell.
    QCOMPARE(now.inode, newcomer.inode);
}

void TestJournal::entryGoneSinceTheExecution()
{
    TestTree tree;
    QVERIFY(tree.make({"a", "b"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>x", "b>y"}, &executed), 0);
    // x replaced by another file of that name: it is not the entry renamed.
    // The renamed one is kept aside, so its inode cannot be handed on.
    QVERIFY(QFile::rename(tree.path("x"), tree.path("kept")));
    QVERIFY(tree.file("x", "other"));
    const Undone u = undoJournal(executed.journal);
    // Only the step of x fails. The undo does not search the directory for the entry under a third
    // name: "kept" stays, while y goes back to b.
    QCOMPARE(u.counts.failed, 1);
    QVERIFY(u.failed.first().startsWith(QStringLiteral("x: 在“x”、“a”下都找不到原来的条目")));
    QCOMPARE(tree.entries(), (QStringList{"b", "kept", "x"}));
    QCOMPARE(tree.read("x"), QByteArray("other"));
}

void TestJournal::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line"); // of the error; 0 when the journal is good
    QTest::addColumn<int>("steps");

    const QByteArray step = "dir /t\nstep f 1 2 32768 a b -\n";
    QTest::newRow("good") << journalText("/t", step + "begin 1\ndone 0\ncomplete\n") << 0 << 1;
    // "beg" has no newline, so it counts as never written; the two whole steps before it are kept.
    QTest::newRow("killed in the middle of a line: read up to the last whole one")
        << journalText("/t", step + "step f 1 3 32768 c d -\nbeg") << 0 << 2;
    QTest::newRow("killed in the middle of a mark")
        << journalText("/t", step + "begin 1\ndone 0\ncompl") << 0 << 1;
    // The second line is cut off and dropped unread, so its content cannot make the journal bad.
    // What remains is a valid first line and no steps.
    QTest::newRow("killed after its first line: a journal of nothing")
        << QByteArray("zelvane-journal 1\ntime 2e 20p @TOP") << 0 << 0;
    QTest::newRow("no journal at all") << QByteArray("<?xml version=\"1.0\"?>\n") << 1 << 0;
    QTest::newRow("empty") << QByteArray() << 1 << 0;
    QTest::newRow("top directory relative") << journalText("t", step) << 3 << 0;
    QTest::newRow("top directory climbing out") << journalText("/t/..", step) << 3 << 0;
    QTest::newRow("directory outside the top")
        << journalText("/t", "dir /etc\nstep f 1 2 32768 passwd x -\n") << 4 << 0;
    // "/tx" begins with the text "/t" but does not lie in it: the comparison has to stop at a "/"
    // and not at any character.
    QTest::newRow("directory that only shares the top's first letters")
        << journalText("/t", "dir /tx\nstep f 1 2 32768 a b -\n") << 4 << 0;
    QTest::newRow("directory climbing out of the top with ..")
        << journalText("/t", "dir /t/../etc\nstep f 1 2 32768 a b -\n") << 4 << 0;
    // The two dots appear only after decoding, so the check has to look at the decoded path.
    QTest::newRow("directory encoded to climb out")
        << journalText("/t", "dir /t/%2E%2E/etc\nstep f 1 2 32768 a b -\n") << 4 << 0;
    QTest::newRow("old name with a '/': a step into another directory")
        << journalText("/t", "dir /t\nstep f 1 2 32768 sub%2Fa b -\n") << 5 << 0;
    QTest::newRow("new name with a '/': a step into another directory")
        << journalText("/t", "dir /t\nstep f 1 2 32768 a ..%2Fb -\n") << 5 << 0;
    QTest::newRow("new name '..'")
        << journalText("/t", "dir /t\nstep f 1 2 32768 a .. -\n") << 5 << 0;
    QTest::newRow("old name '.'") << journalText("/t", "dir /t\nstep f 1 2 32768 . b -\n") << 5
                                  << 0;
    QTest::newRow("temporary name with a '/'")
        << journalText("/t", "dir /t\nstep f 1 2 32768 a b %2Fetc%2Fx\n") << 5 << 0;
    QTest::newRow("name with a NUL byte")
        << journalText("/t", "dir /t\nstep f 1 2 32768 a%00 b -\n") << 5 << 0;
    // A percent sign needs two hexadecimal digits after it; here the field ends after one.
    QTest::newRow("broken percent sign")
        << journalText("/t", "dir /t\nstep f 1 2 32768 a%4 b -\n") << 5 << 0;
    QTest::newRow("raw byte that must be encoded")
        << journalText("/t", "dir /t\nstep f 1 2 32768 \xe5\x90\x8d b -\n") << 5 << 0;
    QTest::newRow("old and new name the same")
        << journalText("/t", "dir /t\nstep f 1 2 32768 a a -\n") << 5 << 0;
    QTest::newRow("field missing") << journalText("/t", "dir /t\nstep f 1 2 32768 a b\n") << 5 << 0;
    QTest::newRow("inode no number")
        << journalText("/t", "dir /t\nstep f 1 x2 32768 a b -\n") << 5 << 0;
    // More than 64 bits can hold: the number must be refused, not wrapped round to some other
    // inode.
    QTest::newRow("inode too large")
        << journalText("/t", "dir /t\nstep f 1 99999999999999999999999 32768 a b -\n") << 5 << 0;
    QTest::newRow("step before its directory")
        << journalText("/t", "step f 1 2 32768 a b -\n") << 4 << 0;
    QTest::newRow("directory before the top")
        << QByteArray("zelvane-journal 1\ndir /t\n") << 2 << 0;
    QTest::newRow("step count does not match") << journalText("/t", step + "begin 2\n") << 6 << 0;
    QTest::newRow("step after begin") << journalText("/t", step + "begin 1\n" + step) << 7 << 0;
    // Marks count steps from 0: with a single step "done 0" is the only one possible, and "done 1"
    // would point past the end.
    QTest::newRow("progress mark beyond the steps")
        << journalText("/t", step + "begin 1\ndone 1\n") << 7 << 0;
    QTest::newRow("complete before begin") << journalText("/t", step + "complete\n") << 6 << 0;
    QTest::newRow("unknown record") << journalText("/t", step + "begin 1\nrm -rf /\n") << 7 << 0;
    QTest::newRow("two top directories") << journalText("/t", "top /u\n") << 4 << 0;
    QTest::newRow("time no time") << QByteArray("zelvane-journal 1\ntime yesterday\n") << 2 << 0;
}

void TestJournal::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, steps);
    HJournal journal;
    QString error;
    const bool ok = journal.parse(text, &error);
    if (line == 0) {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(journal.steps().size(), size_t(steps));
        return;
    }
    QVERIFY(!ok);
    QVERIFY2(error.startsWith(QStringLiteral("第 %1 行：").arg(line)), qPrintable(error));
    // Steps read before the bad line are dropped too. In the row with "begin 2" one good step had
    // been read by then, and a caller must not be able to act on it.
    QVERIFY(journal.steps().empty());
}

void TestJournal::journalOutsideItsTopTouchesNothing()
{
    TestTree tree;
    QVERIFY(tree.make({"top/a", "outside/b"}));
    // The step carries the true device and inode of outside/b, so the entry would pass for the one
    // renamed. The directory check is then all that keeps the undo from renaming b to c.
    HEntryStamp b;
    QVERIFY(HFileSystem::stampOf(QFile::encodeName(tree.path("outside/b")), b));
    const QStringList before = tree.entries();
    const QByteArray top = QFile::encodeName(tree.path("top"));
    const QByteArray outside = QFile::encodeName(tree.path("outside"));
    QVERIFY(QDir().mkpath(stateHome.journalDir()));
    const QString path = stateHome.journalDir() + QStringLiteral("/20250301-080000-000-1.journal");
    const QByteArray line = QByteArray("step f %1 %2 32768 c b -\n")
                                .replace("%1", QByteArray::number(b.device))
                                .replace("%2", QByteArray::number(b.inode));
    // The second spelling starts with the top directory as text and leaves it by "..", so
    // comparing beginnings would not be enough.
    for (const QByteArray &dir : {outside, top + "/../outside"}) {
        QVERIFY(writeFile(path, journalText(top, "dir " + dir + "\n" + line + "begin 1\n")));
        const Undone u = undoJournal(path);
        QVERIFY(!u.held);
        QVERIFY2(u.error.contains(QStringLiteral("无效")), qPrintable(u.error));
        QCOMPARE(tree.entries(), before);
    }
}

void TestJournal::directoryNoLongerThere()
{
    TestTree tree;
    QVERIFY(tree.make({"top/d/a", "top/e"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path("top"), 0, {"a>x", "e>y"}, &executed), 0);
    // Takes x away along with its directory. The step of y lies in the top itself and has to be
    // taken back all the same.
    QVERIFY(QDir(tree.path("top/d")).removeRecursively());
    Undone u = undoJournal(executed.journal);
    QVERIFY(u.held);
    QCOMPARE(u.failed, QStringList{"x: 所在目录已不存在或无法打开"});
    QCOMPARE(tree.entries(), (QStringList{"top/", "top/e"}));

    // The whole top directory gone: every step says so.
    QVERIFY(tree.make({"top2/a", "top2/b"}));
    // The same HExecuted is used again; its journal is now that of the second execution.
    QCOMPARE(executeTable(tree.path("top2"), 0, {"a>x", "b>y"}, &executed), 0);
    QVERIFY(QDir(tree.path("top2")).removeRecursively());
    u = undoJournal(executed.journal);
    QCOMPARE(u.failed, (QStringList{"x: 改名的目录已不存在", "y: 改名的目录已不存在"}));
}

void TestJournal::directoryLinkedOutside()
{
    // A directory of the execution swapped for a link to elsewhere, where the
    // same file is linked under the new name: the undo must not follow.
    TestTree tree;
    QVERIFY(tree.make({"top/d/a", "outside/"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path("top"), 0, {"a>x"}, &executed), 0);
    // A hard link has the same device and inode as top/d/x, so the identity of the entry matches
    // at the far end of the symbolic link. It has to be made before the original is removed, or
    // nothing would be left to link.
    QCOMPARE(::link(QFile::encodeName(tree.path("top/d/x")).constData(),
                    QFile::encodeName(tree.path("outside/x")).constData()),
             0);
    QVERIFY(QFile::remove(tree.path("top/d/x")));
    QVERIFY(QDir(tree.path("top/d")).removeRecursively());
    QVERIFY(tree.symlink(tree.path("outside"), QStringLiteral("top/d")));
    const QStringList before = tree.entries();
    const Undone u = undoJournal(executed.journal);
    QCOMPARE(u.failed, QStringList{"x: 所在目录已不在改名的目录之内"});
    QCOMPARE(tree.entries(), before);
}

// The state --journals shows of the journal at path.
QString listedState(const QString &path)
{
    // Gives back the error or "not listed" in place of a state, so a failed comparison prints the
    // cause.
    QList<HJournalSummary> summaries;
    QString error;
    if (!HJournalSummary::list(&summaries, &error))
        return error;
    for (const HJournalSummary &summary : std::as_const(summaries)) {
        if (summary.path == path)
            return summary.stateText();
    }
    return QStringLiteral("not listed");
}

// Empty when the file cannot be opened, as for an empty file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As on a file system unmounted between the execution and the undo: the
// undo moves nothing, and the journal stays to be undone once it is back.
void TestJournal::undoThatMovedNothingStaysUndoable()
{
    TestTree tree;
    QVERIFY(tree.make({"top/d/a", "top/d/b", "top/e", "away/"}));
    const QStringList before = snapshot(tree.path("top"));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path("top"), 0, {"a>x", "b>y", "e>z"}, &executed), 0);
    // The bytes as the execution left them, to show that a partial undo does not write into the
    // journal itself.
    const QByteArray written = fileBytes(executed.journal);
    QVERIFY(tree.move("top/d", "away/d"));
    const Undone first = undoJournal(executed.journal);
    QVERIFY(first.held);
    // z lies in the top and goes back to e; the steps of x and y fail because top/d has been moved
    // away.
    QCOMPARE(first.counts.undone, 1);
    QCOMPARE(first.counts.failed, 2);
    QCOMPARE(listedState(executed.journal), QStringLiteral("部分撤销（剩 2 项）"));
    // The journal itself is as it was: a version that knows no partial undo reads it.
    QCOMPARE(fileBytes(executed.journal), written);
    QVERIFY(HJournal::undoable(executed.journal));

    QVERIFY(tree.move("away/d", "top/d"));
    const Undone second = undoJournal(executed.journal);
    QVERIFY2(second.held && second.error.isEmpty(), qPrintable(second.error));
    QCOMPARE(second.counts.undone, 2);
    // The step of z was taken back the first time. It counts as untouched, neither undone again
    // nor failed.
    QCOMPARE(second.counts.untouched, 1);
    QCOMPARE(snapshot(tree.path("top")), before);
    QCOMPARE(listedState(executed.journal), HJournal::stateText(HJournal::State::Undone));
    // With nothing left to undo, the file kept beside the journal for a partial undo must be gone.
    QVERIFY(!QFile::exists(HJournal::leftPath(executed.journal)));
}

// The first of two executions undone before the second: its entry is under
// the second's name. Once the second is undone, the first takes it back.
void TestJournal::undoneOutOfOrderStaysUndoable()
{
    TestTree tree;
    QVERIFY(tree.make({"f0", "g"}));
    HExecuted first;
    QCOMPARE(executeTable(tree.path(), 0, {"f0>f1", "g>h"}, &first), 0);
    // The second execution renames f1 to f2, so the first journal's step "f0>f1" finds its entry
    // under neither of its names.
    const QStringList journals = renameOnward(tree, 1, 2);
    QCOMPARE(journals.size(), 1);
    const Undone early = undoJournal(first.journal);
    // Only h goes back to g; the other step waits, which is the 1 that left() gives below.
    QCOMPARE(early.counts.undone, 1);
    QCOMPARE(early.counts.failed, 1);
    HJournal journal;
    QString error;
    QVERIFY(journal.load(first.journal, &error));
    QCOMPARE(journal.state(), HJournal::State::PartlyUndone);
    QCOMPARE(journal.left(), 1);
    // An empty refusal means that the journal may be undone.
    QCOMPARE(HJournalSummary::refusal(journal), QString());

    // Takes f2 back to f1, the name under which the first journal looks for its entry.
    QCOMPARE(undoJournal(journals.first()).counts.undone, 1);
    const Undone late = undoJournal(first.journal);
    QCOMPARE(late.counts.undone, 1);
    QCOMPARE(late.counts.failed, 0);
    QCOMPARE(tree.entries(), (QStringList{"f0", "g"}));
    QVERIFY(journal.load(first.journal, &error));
    QCOMPARE(journal.state(), HJournal::State::Undone);
}

void TestJournal::unreadableStateDirectory_data()
{
    QTest::addColumn<QString>("inTheWay"); // a file where a directory should be

    QTest::newRow("the journal directory is a file") << "zelvane/journal";
    QTest::newRow("the state directory is a file") << "";
}

void TestJournal::unreadableStateDirectory()
{
    QFETCH(QString, inTheWay);
    // A state home of its own, so that the file put in the way does not lie in the one the other
    // tests share.
    TempStateHome own;
    const QString blocked = inTheWay.isEmpty() ? own.path() + QStringLiteral("/file")
                                               : own.path() + QLatin1Char('/') + inTheWay;
    // Makes only the parents: the last part of the path has to be free for the file that blocks
    // it.
    QVERIFY(QDir().mkpath(QFileInfo(blocked).path()));
    QVERIFY(writeFile(blocked, "not a directory"));
    // The variable now names a plain file, so no directory can be made below it.
    if (inTheWay.isEmpty())
        qputenv("XDG_STATE_HOME", QFile::encodeName(blocked));

    QStringList journals;
    QString error;
    // Must fail and not give an empty list, which would read as "no executions yet".
    QVERIFY(!HJournal::list(&journals, &error));
    QVERIFY2(error.startsWith(QStringLiteral("无法读取日志目录")), qPrintable(error));

    // Without a journal nothing is renamed, and every row says why.
    TestTree tree;
    QVERIFY(tree.make({"a", "b"}));
    HExecuted executed;
    // Both rows fail: the journal comes before the first rename, so that no entry is moved that an
    // undo could not find again.
    QCOMPARE(executeTable(tree.path(), 0, {"a>x", "b>y"}, &executed), 2);
    QVERIFY(executed.journal.isEmpty());
    QVERIFY2(executed.journalError.startsWith(QStringLiteral("无法建立日志目录")),
             qPrintable(executed.journalError));
    QCOMPARE(tree.entries(), (QStringList{"a", "b"}));
}

void TestJournal::runningExecutionIsNotUndone()
{
    TestTree tree;
    QVERIFY(tree.make({"a"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>x"}, &executed), 0);
    // An execution still running holds its journal.
    HAppendFile running;
    QCOMPARE(running.open(QFile::encodeName(executed.journal)), 0);
    HJournal journal;
    QString error;
    QVERIFY(journal.load(executed.journal, &error));
    // Reading is allowed while the journal is held, and its state is already Complete. The refusal
    // below therefore comes from the hold and not from the state.
    QCOMPARE(journal.state(), HJournal::State::Complete);
    const Undone u = undoJournal(executed.journal);
    QVERIFY(!u.held);
    QVERIFY2(u.error.startsWith(QStringLiteral("这次改名仍在进行中")), qPrintable(u.error));
    QCOMPARE(tree.entries(), QStringList{"x"});
    // Lets go of the journal; the same undo that was refused now goes through.
    running.close();
    QCOMPARE(undoJournal(executed.journal).counts.undone, 1);
    QCOMPARE(tree.entries(), QStringList{"a"});
}

void TestJournal::keepsTheLastTwenty()
{
    TestTree tree;
    QVERIFY(tree.make({"f0"}));
    QStringList written = renameOnward(tree, 0, 25);
    QStringList journals;
    QString error;
    QVERIFY(HJournal::list(&journals, &error));
    // Of 25 journals the five oldest are gone: mid(5) is the last twenty in the order they were
    // written.
    QCOMPARE(journals, written.mid(5));

    // An execution that did not end is never pruned, however many come after
    // it: its undo may be all that brings its entries back. The twenty kept
    // are the newest finished ones.
    QFile oldest(written.at(5));
    QVERIFY(oldest.open(QIODevice::ReadWrite));
    QByteArray text = oldest.readAll();
    QVERIFY(text.endsWith("complete\n"));
    // "complete\n" is 9 bytes. Without that line the journal reads as that of an execution that
    // was cut short.
    text.chop(9);
    // readAll left the position at the end, and resize does not bring it back to the start.
    // Without the seek the text would be written behind a gap of zero bytes.
    QVERIFY(oldest.resize(0) && oldest.seek(0) && oldest.write(text) == text.size());
    oldest.close();
    QCOMPARE(HJournal::unfinished(), QStringList{written.at(5)});
    written << renameOnward(tree, 25, 50);
    QVERIFY(HJournal::list(&journals, &error));
    // Of the fifty, mid(30) is the newest twenty. The unfinished one is kept on top of them, so 21
    // remain, and it still stands first as the oldest.
    QCOMPARE(journals, QStringList{written.at(5)} + written.mid(30));
    QCOMPARE(HJournal::unfinished(), QStringList{written.at(5)});
}

void TestJournal::orderedByTheirOwnSequence()
{
    // A journal an older version named by a clock set far ahead: the
    // executions after it are still the later ones, to undo and to keep.
    TestTree tree;
    QVERIFY(tree.make({"f0"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"f0>f1"}, &executed), 0);
    const QString ahead =
        stateHome.journalDir() + QStringLiteral("/29991231-235959-999-1-000001.journal");
    // Only the file's name changes, its content stays. Ordered by the date at the front of the
    // name it would come last, after each execution that follows.
    QVERIFY(QFile::rename(executed.journal, ahead));
    const QStringList written = renameOnward(tree, 1, 3);
    QStringList journals;
    QString error;
    QVERIFY(HJournal::list(&journals, &error));
    QCOMPARE(journals, QStringList{ahead} + written);
    // An undo of the latest execution must pick f2>f3. Picking the journal dated ahead would look
    // for f1, which has been renamed since.
    QCOMPARE(HJournal::latestUndoable(), written.last());
}

void TestJournal::loadReadsOnlyAFileOfAJournalsSize_data()
{
    QTest::addColumn<QString>("kind");
    // Compared as a part, because the message also holds the path, which differs from run to run.
    QTest::addColumn<QString>("error"); // a part of the message

    // Each would block the open or read without end.
    QTest::newRow("a pipe") << "fifo"
                            << "不是普通文件";
    QTest::newRow("a device without end") << "/dev/zero"
                                          << "不是普通文件";
    QTest::newRow("a directory") << "dir"
                                 << "不是普通文件";
    QTest::newRow("a file larger than any journal") << "huge"
                                                    << "太大";
}

void TestJournal::loadReadsOnlyAFileOfAJournalsSize()
{
    QFETCH(QString, kind);
    TestTree tree;
    // The default is a path in the tree, which the branches below fill with the kind asked for. A
    // kind that is a path itself replaces it.
    QString path = tree.path("x");
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("dir")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("huge")) {
        // Sparse: no disk is spent on it.
        QFile f(path);
        // One byte over the limit, the smallest size that has to be refused.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(HJournal::kMaxBytes + 1));
    } else {
        path = kind;
    }
    HJournal journal;
    QString why;
    QVERIFY(!journal.load(path, &why));
    QFETCH(QString, error);
    // The path must be in the message as well as the reason, so that a user with many journals can
    // tell which one is meant.
    QVERIFY2(why.contains(path) && why.contains(error), qPrintable(why));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included after
// it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
