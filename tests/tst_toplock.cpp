#include <QDir>
#include <QFile>
#include <QtTest>

#include "engine/journal/hjournal.h"
#include "engine/journal/htoplock.h"
#include "engine/journal/hundo.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// One execution or undo at a time on a tree: a second holder of the tree, or
// of a directory above or below it, is turned away; one beside it is not.

namespace {

const QString kBusy = QStringLiteral("另一个改名或撤销正在处理");

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

class TestTopLock : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    // Turned away at once: waiting would only make the tests slow.
    void init() { HTopLock::setWaitMs(0); }
    void cleanupTestCase() { HTopLock::setWaitMs(HTopLock::kWaitMs); }
    void secondHolder_data();
    void secondHolder();
    void executionWhileTheTreeIsHeld();
    void undoWhileTheTreeIsHeld();
};

void TestTopLock::secondHolder_data()
{
    QTest::addColumn<QString>("first");  // relative to the tree
    QTest::addColumn<QString>("second"); // what a second run names
    QTest::addColumn<bool>("turnedAway");

    QTest::newRow("the same directory twice") << "a"
                                              << "a" << true;
    QTest::newRow("the same directory through a link: identity, not spelling") << "a"
                                                                               << "link" << true;
    QTest::newRow("a directory inside a held tree") << "a"
                                                    << "a/b" << true;
    QTest::newRow("the directory above a held tree") << "a/b"
                                                     << "a" << true;
    QTest::newRow("a tree beside it goes on") << "a/b"
                                              << "a/c" << false;
}

void TestTopLock::secondHolder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, turnedAway);
    TestTree tree;
    QVERIFY(tree.make({"a/b/", "a/c/"}));
    QVERIFY(tree.symlink(tree.path("a"), "link"));

    HTopLock holder;
    QString error;
    QVERIFY2(holder.acquire(native(tree.path(first)), &error), qPrintable(error));
    HTopLock other; // in this process, as another process would be: the lock is the open file's
    QCOMPARE(!other.acquire(native(tree.path(second)), &error), turnedAway);
    if (turnedAway) {
        QVERIFY(other.wasBusy());
        QVERIFY2(error.startsWith(kBusy), qPrintable(error));
    }
    // Gone with its holder.
    holder.release();
    other.release();
    QVERIFY2(other.acquire(native(tree.path(second)), &error), qPrintable(error));
}

void TestTopLock::executionWhileTheTreeIsHeld()
{
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"a", "b", "d/c"}));
    const QStringList before = snapshot(tree.path());
    HTopLock holder; // an undo of this tree, say
    QString error;
    QVERIFY(holder.acquire(native(tree.path("d")), &error));

    // Nothing is tried, and every row says why; no journal is written.
    HExecuted executed;
    QCOMPARE(executeTable(tree.path(), 0, {"a>x", "b>y", "c>z"}, &executed), 3);
    QVERIFY2(executed.busy.startsWith(kBusy), qPrintable(executed.busy));
    QVERIFY(executed.journal.isEmpty());
    QCOMPARE(snapshot(tree.path()), before);
    QStringList journals;
    QVERIFY(HJournal::list(&journals, &error));
    QVERIFY(journals.isEmpty());

    holder.release();
    QCOMPARE(executeTable(tree.path(), 0, {"a>x"}, &executed), 0);
    QVERIFY(executed.busy.isEmpty());
    QVERIFY(tree.exists("x"));
}

void TestTopLock::undoWhileTheTreeIsHeld()
{
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"one/a", "one/b"}));
    HExecuted executed;
    QCOMPARE(executeTable(tree.path("one"), 0, {"a>b", "b>a"}, &executed), 0);
    const QStringList renamed = snapshot(tree.path());

    // A newer execution runs on the tree above: the undo waits for it, not beside it.
    HTopLock newer;
    QString error;
    QVERIFY(newer.acquire(native(tree.path()), &error));
    HJournal journal;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    HUndo::Counts counts;
    QVERIFY(!HUndo::undo(journal, {}, &counts, &error));
    QVERIFY2(error.startsWith(kBusy), qPrintable(error));
    QCOMPARE(snapshot(tree.path()), renamed);
    HJournal reread;
    QVERIFY(reread.load(executed.journal, &error));
    QVERIFY(!reread.undone());

    newer.release();
    QVERIFY2(HUndo::undo(reread, {}, &counts, &error), qPrintable(error));
    QCOMPARE(counts.undone, 2);
    QCOMPARE(tree.read("one/a"), QByteArray("one/a"));
}

QTEST_GUILESS_MAIN(TestTopLock)
#include "tst_toplock.moc"
