#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/system/hfilesystem.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// An execution of thousands of renames killed with SIGKILL half-way: while
// its journal is written, before a rename, with an entry under its temporary
// name. The undo that follows must give back the exact tree: every entry
// under its old name, by inode and content.

namespace {

// Swaps, random permutations, a shift and nested directories; names are
// unique across directories, as the table renames files by name.
void makeTree(TestTree &tree, quint32 seed, QStringList *entries, QStringList *pairs)
{
    QRandomGenerator random(seed);
    const int n = 600;
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    for (int i = 0; i < n; i += 2) {
        *pairs << QStringLiteral("s%1>s%2").arg(order[size_t(i)]).arg(order[size_t(i + 1)])
               << QStringLiteral("s%2>s%1").arg(order[size_t(i)]).arg(order[size_t(i + 1)]);
    }
    std::shuffle(order.begin(), order.end(), random);
    for (int i = 0; i < n; ++i) {
        *entries << QStringLiteral("s/s%1").arg(i) << QStringLiteral("c/c%1").arg(i)
                 << QStringLiteral("h/h%1").arg(i);
        *pairs << QStringLiteral("c%1>c%2").arg(i).arg(order[size_t(i)])
               << QStringLiteral("h%1>h%2").arg(i).arg(i + 1);
    }
    for (int i = 0; i < 300; ++i) {
        *entries << QStringLiteral("n/o/f%1").arg(i);
        *pairs << QStringLiteral("f%1>g%1").arg(i);
    }
    for (int i = 0; i < 100; ++i) {
        *entries << QStringLiteral("n/x%1").arg(i);
        *pairs << QStringLiteral("x%1>y%1").arg(i);
    }
    *pairs << QStringLiteral("/n>/m") << QStringLiteral("/n/o>/m/q");
    tree.make(*entries);
}

} // namespace

class TestCrash : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    void killedHalfWay_data();
    void killedHalfWay();
};

void TestCrash::killedHalfWay_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("point");
    QTest::addColumn<int>("at"); // the how-manieth point of that kind; past the last: not killed

    // Random moments of each kind, over several seeds (ZELVANE_SEED adds one of its own).
    QList<quint32> seeds{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    if (qEnvironmentVariableIsSet("ZELVANE_SEED"))
        seeds.prepend(quint32(qEnvironmentVariableIntValue("ZELVANE_SEED")));
    for (const quint32 seed : seeds) {
        QRandomGenerator random(seed * 7919u);
        const QString point = QStringList{"writing", "rename", "temp"}.at(int(seed % 3));
        const int at = int(random.bounded(point == QLatin1String("writing") ? 2
                                          : point == QLatin1String("temp")  ? 320
                                                                            : 2900));
        QTest::addRow("seed %u, %s point %d", seed, qPrintable(point), at) << seed << point << at;
    }
    QTest::newRow("while the journal is written, before its first part") << 21u << "writing" << 0;
    QTest::newRow("under the first temporary name") << 22u << "temp" << 0;
    QTest::newRow("before the second rename") << 23u << "rename" << 1;
    QTest::newRow("not killed: a whole execution undone") << 24u << "rename" << 1000000;
}

void TestCrash::killedHalfWay()
{
    QFETCH(quint32, seed);
    QFETCH(QString, point);
    QFETCH(int, at);
    stateHome.clear();
    TestTree tree;
    QStringList entries, pairs;
    makeTree(tree, seed, &entries, &pairs);
    QVERIFY(tree.exists(QStringLiteral("n/o/f299")));
    const QStringList before = snapshot(tree.path());
    QTemporaryDir work;
    QFile table(work.filePath(QStringLiteral("table")));
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.write(pairs.join('\n').toUtf8());
    table.close();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome.path());
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(ZELVANE_CRASH_CHILD),
                {tree.path(), table.fileName(), point, QString::number(at)});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains('\n') && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    const bool stopped = said.startsWith("stopped");
    if (stopped)
        child.kill(); // SIGKILL
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), stopped ? QProcess::CrashExit : QProcess::NormalExit);
    QVERIFY2(stopped || said.startsWith("finished 0"), said.constData());

    QStringList journals;
    QString error;
    QVERIFY(HJournal::list(&journals, &error));
    QCOMPARE(journals.size(), 1);
    HJournal journal;
    const bool readable = journal.load(journals.first(), &error);
    if (!readable || !journal.begun()) {
        // Killed before the journal was whole: nothing may have moved yet.
        QVERIFY(point == QLatin1String("writing"));
        QCOMPARE(snapshot(tree.path()), before);
        return;
    }
    QCOMPARE(journal.complete(), !stopped);
    const auto renames = size_t(std::count_if(pairs.cbegin(), pairs.cend(), [](const QString &p) {
        return p.section('>', 0, 0) != p.section('>', 1);
    }));
    QCOMPARE(journal.steps().size(), renames);
    // How many entries are away from their old names: none when killed while
    // the journal was written, all when the execution ended.
    qsizetype away = stopped ? 0 : qsizetype(renames);
    if (stopped && point != QLatin1String("writing")) {
        const QStringList killed = snapshot(tree.path());
        QVERIFY(killed != before);
        if (point == QLatin1String("temp")) {
            QVERIFY(std::any_of(killed.cbegin(), killed.cend(), [](const QString &entry) {
                return entry.section(' ', 0, 0).section('/', -1).startsWith(".zelvane-");
            }));
        }
        QCOMPARE(HJournal::unfinished(), journals);
        // What the offer to undo counts: each entry found on disk away from its
        // old name, wherever its directory went, whatever the progress marks of
        // the killed run say.
        QHash<quint64, QString> nameOf; // inode -> the last part of its path now
        for (const QString &line : killed) {
            const QString path = line.section(QStringLiteral(" #"), 0, 0);
            const QString name = path.endsWith('/') ? path.chopped(1) : path;
            nameOf.insert(line.section(QStringLiteral(" #"), 1).section('=', 0, 0).toULongLong(),
                          name.section('/', -1));
        }
        for (const HJournalStep &step : journal.steps())
            away += nameOf.value(step.stamp.inode) != QFile::decodeName(step.from);
        QCOMPARE(HUndo::movedCount(journal), away);
        QVERIFY(away > 0);
    }

    HUndo::Counts counts;
    QVERIFY2(HUndo::undo(journal, {}, &counts, &error), qPrintable(error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(counts.failed, 0);
    // What the killed execution had renamed went back; the rest had its old name.
    QCOMPARE(counts.undone, int(away));
    QCOMPARE(counts.undone + counts.untouched, int(renames));
    QCOMPARE(snapshot(tree.path()), before);
    QVERIFY(HJournal::unfinished().isEmpty());
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
