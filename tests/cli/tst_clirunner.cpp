#include <QtTest>

#include "cli/clirunner.h"
#include "engine/hrenameinfo.h"
#include "tests/testtree.h"

namespace {

// Entries as the runner lists them: relative old path, "/" suffix for directories.
QStringList listed(const CliRunner &runner, bool visibleOnly = false)
{
    QStringList result;
    for (int i = 0; i < runner.count(); ++i) {
        if (visibleOnly && !runner.isVisible(i))
            continue;
        const HRenameInfo *info = runner.entry(i);
        result << CliRunner::relativeOld(*info) + (info->oldName().isEmpty() ? "/" : "");
    }
    return result;
}

} // namespace

class TestCliRunner : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void filter_data();
    void filter();
    void executeRenamesVisibleOnly();
};

void TestCliRunner::order_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("top files last, subdirectories descending")
        << QStringList{"x.txt", "y.txt", "a/1.txt", "b/2.txt"} << 0
        << QStringList{"b/2.txt", "a/1.txt", "x.txt", "y.txt"};
    // Within one directory the walk order stays: names ignoring case.
    QTest::newRow("stable within a directory") << QStringList{"d/c.txt", "d/B.txt", "d/a.txt"} << 0
                                               << QStringList{"d/a.txt", "d/B.txt", "d/c.txt"};
    // The subdirectory text compares case-sensitively: lower case sorts above.
    QTest::newRow("case-sensitive subdirectories")
        << QStringList{"B/1.txt", "a/2.txt", "C/3.txt"} << 0
        << QStringList{"a/2.txt", "C/3.txt", "B/1.txt"};
    QTest::newRow("nested before parent, separator order")
        << QStringList{"a/1.txt", "a b/2.txt", "a/b/3.txt"} << 0
        << QStringList{"a/b/3.txt", "a b/2.txt", "a/1.txt"};
    QTest::newRow("directories only")
        << QStringList{"a/b/", "c/", "a/x.txt"} << 1 << QStringList{"c/", "a/b/", "a/"};
    // A directory and the files in it share the subdirectory text: walk order decides.
    QTest::newRow("both") << QStringList{"t.txt", "a/b/f.txt", "c/"} << 2
                          << QStringList{"c/", "a/b/", "a/b/f.txt", "a/", "t.txt"};
}

void TestCliRunner::order()
{
    QFETCH(QStringList, entries);
    QFETCH(int, target);
    TestTree tree;
    QVERIFY(tree.make(entries));

    CliRunner runner;
    runner.manager().renamePath.topPath = tree.path();
    runner.manager().renamePath.renameTarget = target;
    runner.search();
    QTEST(listed(runner), "expected");
    // A second search starts afresh rather than appending.
    runner.search();
    QTEST(listed(runner), "expected");
}

void TestCliRunner::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("visible");

    const QStringList all{"2020/May/", "2020/May/IMG_2.jpg", "2020/", "2020/IMG_1.JPG",
                          "notes.txt"};
    QTest::newRow("empty shows all") << "" << all;
    QTest::newRow("name") << "IMG" << QStringList{"2020/May/IMG_2.jpg", "2020/IMG_1.JPG"};
    QTest::newRow("case-sensitive") << "jpg" << QStringList{"2020/May/IMG_2.jpg"};
    // The subdirectory is the second chance, for files and directories alike.
    QTest::newRow("subdirectory") << "May" << QStringList{"2020/May/", "2020/May/IMG_2.jpg"};
    // The top directory's own files show "/" as their subdirectory.
    QTest::newRow("slash matches everything") << "/" << all;
    QTest::newRow("no match") << "zzz" << QStringList{};
}

void TestCliRunner::filter()
{
    TestTree tree;
    QVERIFY(tree.make({"notes.txt", "2020/IMG_1.JPG", "2020/May/IMG_2.jpg"}));
    CliRunner runner;
    HRenamePath &settings = runner.manager().renamePath;
    settings.topPath = tree.path();
    settings.renameTarget = 2;
    QFETCH(QString, filter);
    settings.filterText = filter;
    runner.search();
    QCOMPARE(runner.count(), 5);
    QTEST(listed(runner, true), "visible");
}

void TestCliRunner::executeRenamesVisibleOnly()
{
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.log"}));
    CliRunner runner;
    runner.manager().renamePath.topPath = tree.path();
    runner.manager().renamePath.filterText = "txt";
    runner.search();
    QCOMPARE(listed(runner), (QStringList{"a.txt", "b.log"}));

    // Without rules nothing changes, and the hidden entry is not even tried.
    QList<int> seen;
    QCOMPARE(runner.execute([&seen](int done, int total) { seen << done << total; }), 0);
    QCOMPARE(seen, (QList<int>{1, 1}));
    QCOMPARE(runner.outcome(0), HOutcome::Unchanged);
    QCOMPARE(runner.outcome(1), HOutcome::Preview);
    QCOMPARE(tree.entries(), (QStringList{"a.txt", "b.log"}));
}

QTEST_GUILESS_MAIN(TestCliRunner)
#include "tst_clirunner.moc"
