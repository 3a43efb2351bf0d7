#include <QDir>
#include <QFile>
#include <QtTest>

#include <vector>

#include <sys/mount.h>

#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/system/hfilesystem.h"
#include "tests/racehook.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// Entries whose identity the directory listing does not tell: the files of
// an overlay (each has the device of the layer it lies in) and a directory
// that is a mount point (the listing names the directory it covers). They
// are found, renamed and taken back as on any other file system. Mounting
// needs root: without it the tests skip.

namespace {

// File systems mounted for one test, unmounted when it ends.
class Mounts
{
public:
    ~Mounts()
    {
        for (auto it = m_points.crbegin(); it != m_points.crend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
    }
    bool mount(const QString &where, const char *type, const QByteArray &options = QByteArray())
    {
        const QByteArray point = QFile::encodeName(where);
        if (::mount(type, point.constData(), type, 0,
                    options.isEmpty() ? nullptr : options.constData()) != 0)
            return false;
        m_points.push_back(point);
        return true;
    }

private:
    std::vector<QByteArray> m_points;
};

// An overlay at "m" of a lower layer on a file system of its own and an
// upper one in the tree: d/f and g lie below, h above. A directory of the
// lower layer can be renamed only where the overlay may redirect it.
bool makeOverlay(TestTree &tree, Mounts &mounts)
{
    if (!tree.dir("lower") || !tree.dir("upper") || !tree.dir("work") || !tree.dir("m") ||
        !mounts.mount(tree.path("lower"), "tmpfs") || !tree.make({"lower/d/f", "lower/g"}) ||
        !tree.file("upper/h", "upper/h"))
        return false;
    return mounts.mount(
        tree.path("m"), "overlay",
        QFile::encodeName(QStringLiteral("lowerdir=%1,upperdir=%2,workdir=%3,redirect_dir=on")
                              .arg(tree.path("lower"), tree.path("upper"), tree.path("work"))));
}

} // namespace

class TestIdentity : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    void listingTellsTheEntry_data();
    void listingTellsTheEntry();
    void overlayRenamedAndUndone();
    void mountPointAsADirectoryRow();
};

void TestIdentity::listingTellsTheEntry_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::newRow("overlay: a file of the lower layer") << "m"
                                                        << "g";
    QTest::newRow("overlay: a file of the upper layer") << "m"
                                                        << "h";
    QTest::newRow("overlay: a directory") << "m"
                                          << "d";
    QTest::newRow("overlay: a file in a directory of the lower layer") << "m/d"
                                                                       << "f";
    QTest::newRow("a mount point") << ""
                                   << "mounted";
}

// The stamp a listing gives is the one the entry has when looked up by name,
// which is what each rename checks.
void TestIdentity::listingTellsTheEntry()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    TestTree tree;
    Mounts mounts;
    if (!makeOverlay(tree, mounts) || !tree.dir("mounted") ||
        !mounts.mount(tree.path("mounted"), "tmpfs"))
        QSKIP("cannot mount here (not root)");
    const QList<HListedEntry> listed = HFileSystem::listDir(tree.path(dir));
    const auto it = std::find_if(listed.cbegin(), listed.cend(),
                                 [&name](const HListedEntry &e) { return e.name == name; });
    QVERIFY(it != listed.cend());
    HEntryStamp own;
    QVERIFY(HFileSystem::stampOf(QFile::encodeName(it->path()), own));
    QVERIFY(it->stamped);
    QCOMPARE(it->stamp.device, own.device);
    QCOMPARE(it->stamp.inode, own.inode);
    QVERIFY(it->stamp.sameEntry(own));
}

void TestIdentity::overlayRenamedAndUndone()
{
    TestTree tree;
    Mounts mounts;
    if (!makeOverlay(tree, mounts))
        QSKIP("cannot mount an overlay here (not root)");
    const QString top = tree.path("m");
    const QStringList before = treeContents(top);
    HSearchSettings mgr;
    mgr.topPath = top;
    mgr.renameTarget = 2;
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable({"g>g2", "h>h2", "f>f2", "/d>/e"}));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    QStringList failed;
    HExecuted executed;
    plan.execute(
        [&](qsizetype row, HOutcome outcome, const QString &why) {
            if (outcome != HOutcome::Renamed)
                failed << rows.at(row)->oldName() + QLatin1String(": ") + why;
        },
        &executed);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    QCOMPARE(treeContents(top), (QStringList{"e/", "e/f2=lower/d/f", "g2=lower/g", "h2=upper/h"}));

    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    HUndo::Counts counts;
    QVERIFY2(HUndo::undo(journal, {}, &counts, &error), qPrintable(error));
    QCOMPARE(counts.failed, 0);
    QCOMPARE(counts.undone, 4);
    QCOMPARE(treeContents(top), before);
}

// A mount point cannot be renamed: the preview says so, and so does the row
// after the execution, not that it was replaced.
void TestIdentity::mountPointAsADirectoryRow()
{
    TestTree tree;
    Mounts mounts;
    if (!tree.dir("mounted") || !mounts.mount(tree.path("mounted"), "tmpfs"))
        QSKIP("cannot mount here (not root)");
    QVERIFY(tree.file("mounted/in", "in"));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    mgr.renameTarget = 1;
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    QCOMPARE(rows.size(), 1);
    TableRule rule(renameTable({"/mounted>/moved"}));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    QCOMPARE(plan.predicted(0), HOutcome::Invalid);
    QCOMPARE(plan.reason(0), QStringLiteral("是挂载点"));
    QString why;
    plan.execute([&why](qsizetype, HOutcome, const QString &reason) { why = reason; });
    QCOMPARE(why, QStringLiteral("是挂载点"));
    QVERIFY(QFile::exists(tree.path("mounted/in")));
}

QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
