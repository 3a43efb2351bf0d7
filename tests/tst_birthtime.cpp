/*
 * Checks that a file's birth time gets into the journal of a rename, is read back from it and
 * decides whether undo accepts the entry. executeTable does a real rename and reports the
 * journal's path; the tests then read or rewrite that journal, load it and pass it to HUndo. The
 * parsing test works on text alone. The tests that rename files skip themselves where the file
 * system keeps no birth time. Journals land in the temporary state directory that the test class
 * holds.
 */
#include <QFile>
#include <QtTest>

#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/system/hfilesystem.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// The birth time in an entry's pin: what tells the renamed entry from a
// newcomer that got its inode, in the journal (format version 2) and undo.

namespace {

HEntryStamp stampAt(const TestTree &tree, const QString &rel)
{
    HEntryStamp stamp;
    HFileSystem::stampOf(HFileSystem::encodeName(tree.path(rel)), stamp);
    return stamp;
}

bool sameBirth(const HEntryStamp &a, const HEntryStamp &b)
{
    // Does not look at hasBirth, so a caller has to know that both stamps carry a birth time.
    return a.birthSeconds == b.birthSeconds && a.birthNanoseconds == b.birthNanoseconds;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which the checks on the content then catch.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The journal with one field of every step line changed (0 is the kind, 1 the device, ...).
QByteArray withStepField(QByteArray journal, int index, const QByteArray &value)
{
    // Splitting and joining at the same character keeps the other lines and the final line break
    // as they were.
    QList<QByteArray> lines = journal.split('\n');
    for (QByteArray &line : lines) {
        if (!line.startsWith("step "))
            continue;
        QList<QByteArray> fields = line.split(' ');
        // The word "step" is part 0 of the split, hence the + 1. In "step f 2049 12 32768 - a b -"
        // index 2 replaces 12, the inode, and index 4 the "-" of the birth time.
        fields[index + 1] = value;
        line = fields.join(' ');
    }
    return lines.join('\n');
}

} // namespace

class TestBirthTime : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    // Runs before each data row too, so no row sees the journal of an earlier one.
    void init() { stateHome.clear(); }
    // Runs after a failed or skipped row as well, so the overlay type that one row sets does not
    // carry over to the next.
    void cleanup() { HFileSystem::setFileSystemTypeForTest(0); }

    void journalKeepsIt();
    void readsBothVersions_data();
    void readsBothVersions();
    void newcomerUnderTheInode_data();
    void newcomerUnderTheInode();
};

void TestBirthTime::journalKeepsIt()
{
    TestTree tree;
    QVERIFY(tree.make({"a"}));
    // Taken before the rename, as the value the journal has to hold afterwards.
    const HEntryStamp before = stampAt(tree, "a");
    if (!before.hasBirth)
        QSKIP("the file system of the temporary directory keeps no birth time");
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>b"}, &executed), 0);
    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    QVERIFY(readAll(executed.journal).startsWith("zelvane-journal 2\n"));
    QCOMPARE(journal.steps().size(), size_t(1));
    const HEntryStamp &journaled = journal.steps()[0].stamp;
    QVERIFY(journaled.hasBirth);
    QVERIFY(sameBirth(journaled, before));
    // A rename keeps inode and birth time, so the stamp from the journal must match the file under
    // its new name.
    QVERIFY(journaled.sameEntry(stampAt(tree, "b")));
}

void TestBirthTime::readsBothVersions_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("identity"); // the fields between the kind and the names
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("hasBirth");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<quint32>("nanoseconds");

    QTest::newRow("version 1: no birth time") << QByteArray("1") << QByteArray("2049 12 32768")
                                              << true << false << qint64(0) << quint32(0);
    // In the rows that are to be refused the last three values are only fillers: the test returns
    // before it reads them.
    QTest::newRow("version 1 with a birth time is damaged")
        << QByteArray("1") << QByteArray("2049 12 32768 5.000000000") << false << false << qint64(0)
        << quint32(0);
    QTest::newRow("version 2 without one") << QByteArray("2") << QByteArray("2049 12 32768 -")
                                           << true << false << qint64(0) << quint32(0);
    // The fraction is nine digits with leading zeros, so .000000042 means 42 nanoseconds.
    QTest::newRow("version 2 with one")
        << QByteArray("2") << QByteArray("2049 12 32768 1765000000.000000042") << true << true
        << qint64(1765000000) << quint32(42);
    // The minus belongs to the seconds alone: the two parts are expected as written, -5 and
    // 500000000.
    QTest::newRow("born before 1970") << QByteArray("2") << QByteArray("2049 12 32768 -5.500000000")
                                      << true << true << qint64(-5) << quint32(500000000);
    QTest::newRow("version 2 lacking the field") << QByteArray("2") << QByteArray("2049 12 32768")
                                                 << false << false << qint64(0) << quint32(0);
    QTest::newRow("nanoseconds not nine digits")
        << QByteArray("2") << QByteArray("2049 12 32768 5.5") << false << false << qint64(0)
        << quint32(0);
    QTest::newRow("no seconds") << QByteArray("2") << QByteArray("2049 12 32768 .000000001")
                                << false << false << qint64(0) << quint32(0);
    QTest::newRow("not a number") << QByteArray("2") << QByteArray("2049 12 32768 x.000000001")
                                  << false << false << qint64(0) << quint32(0);
    QTest::newRow("an unknown version") << QByteArray("3") << QByteArray("2049 12 32768 -") << false
                                        << false << qint64(0) << quint32(0);
}

void TestBirthTime::readsBothVersions()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, identity);
    QFETCH(bool, accepted);
    // The row's identity lands between the kind "f" and the names. With a field missing the names
    // move up: version 2 without a birth time gives "step f 2049 12 32768 a b -", where "a" stands
    // in the birth time's place.
    const QByteArray text = "zelvane-journal " + version +
                            "\ntime 2025-03-01T08:00:00.000Z\ntop /t\ndir /t\nstep f " + identity +
                            " a b -\nbegin 1\n";
    HJournal journal;
    QString error;
    QCOMPARE(journal.parse(text, &error), accepted);
    // A refused journal has no steps to look at, so the test ends here.
    if (!accepted)
        return;
    const HEntryStamp &stamp = journal.steps()[0].stamp;
    QCOMPARE(stamp.inode, quint64(12));
    QTEST(stamp.hasBirth, "hasBirth");
    QTEST(stamp.birthSeconds, "seconds");
    QTEST(stamp.birthNanoseconds, "nanoseconds");
    QCOMPARE(journal.steps()[0].from, QByteArray("a"));
    QCOMPARE(journal.steps()[0].to, QByteArray("b"));
}

void TestBirthTime::newcomerUnderTheInode_data()
{
    QTest::addColumn<bool>("newcomer"); // the renamed file deleted, another made in its place
    // Whether undo is told that the files lie on an overlay, whatever the real file system is.
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<bool>("undone");

    // ext4 hands a freed inode to the next file: device, inode and type match.
    QTest::newRow("a newcomer under the renamed file's inode is not moved")
        << true << false << false;
    // What an overlay's copy-up does: the renamed file itself, born anew.
    QTest::newRow("on an overlay a new birth time does not make the entry a stranger")
        << false << true << true;
    QTest::newRow("elsewhere it does") << false << false << false;
}

void TestBirthTime::newcomerUnderTheInode()
{
    QFETCH(bool, newcomer);
    QFETCH(bool, overlay);
    TestTree tree;
    QVERIFY(tree.file("a", "renamed"));
    const HEntryStamp renamed = stampAt(tree, "a");
    if (!renamed.hasBirth)
        QSKIP("the file system of the temporary directory keeps no birth time");
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>b"}, &executed), 0);
    QByteArray journal = readAll(executed.journal);

    if (newcomer) {
        QVERIFY(QFile::remove(tree.path("b")));
        // Another file under the new name, born later; where the file system
        // gives it another inode, the journal is made to name that one, as
        // if it had been reused.
        HEntryStamp other;
        // File systems take birth times from a clock that advances in ticks, so a file made at
        // once can share the old one's. It is removed and made again until the two differ; a
        // failed removal also ends the loop.
        do {
            QVERIFY(tree.file("b", "newcomer"));
            other = stampAt(tree, "b");
        } while (sameBirth(other, renamed) && QFile::remove(tree.path("b")));
        journal = withStepField(journal, 2, QByteArray::number(other.inode));
    } else {
        // The file stays the same and the journal is changed instead: a birth one second earlier
        // can't equal the real one, while the inode still matches.
        journal =
            withStepField(journal, 4, QByteArray::number(renamed.birthSeconds - 1) + ".000000000");
    }
    QVERIFY(writeAll(executed.journal, journal));
    // Set only after the rename, so just the loading and the undo run under the pretended type.
    if (overlay)
        HFileSystem::setFileSystemTypeForTest(OVERLAYFS_SUPER_MAGIC);

    HJournal loaded;
    QString error;
    QVERIFY2(loaded.load(executed.journal, &error), qPrintable(error));
    QStringList reasons;
    HUndo::Counts counts;
    // undo has to return true in the refused rows as well: an entry it will not move shows up in
    // the callback's outcome and reason, not in the return value.
    QVERIFY2(HUndo::undo(
                 loaded,
                 [&](qsizetype, HOutcome outcome, const QString &why) {
                     if (outcome != HOutcome::Undone && outcome != HOutcome::Unchanged)
                         reasons << why;
                 },
                 &counts, &error),
             qPrintable(error));
    QFETCH(bool, undone);
    // The tree holds a single renamed file, so the count is 1 or 0.
    QCOMPARE(counts.undone, undone ? 1 : 0);
    if (undone) {
        QCOMPARE(tree.entries(), QStringList{"a"});
        return;
    }
    QCOMPARE(reasons.size(), 1);
    // The expected message says that the original entry cannot be found.
    QVERIFY2(reasons.first().contains(QStringLiteral("找不到原来的条目")),
             qPrintable(reasons.first()));
    QCOMPARE(tree.entries(), QStringList{"b"});
    // The content shows that the file under the new name was left alone, whichever of the two it
    // is.
    QCOMPARE(tree.read("b"), QByteArray(newcomer ? "newcomer" : "renamed"));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestBirthTime)
#include "tst_birthtime.moc"
