/*
 * Runs complete executions and undoes them on real mounts. A test mounts a fresh image, fills it,
 * takes a snapshot by raw bytes, executes a table of renames, undoes the latest journal and
 * expects the first snapshot again. The mount point test works in an ordinary tree and puts a
 * mount on one directory before or during the execution. Undo picks the newest journal that can be
 * undone, so it has to follow directly on the execution it belongs to. The switch that refuses
 * RENAME_NOREPLACE and the journal's test hook are shared by the whole process and are put back
 * after use.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/record/hrelativepath.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"
#include "tests/testtree.h"

// The everyday guarantees on the file systems users keep their files on, each
// made in an image of its own and mounted through a loop device: swaps and
// cycles, directories, names that are no UTF-8, a newcomer under a reused
// inode (ext4 hands a freed inode to the next file at once), the way around
// a refused RENAME_NOREPLACE, and paths longer than PATH_MAX. Needs root and the file system's
// mkfs; skipped otherwise.

namespace {

// True only if the program started, ended by itself within 60 seconds and returned 0. Its output
// is captured and dropped, so callers supply their own reason for a failure.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A file system of its own, mounted for one test and gone with it.
class LoopMount
{
public:
    // The body runs before the members are destroyed, so the file system is detached before m_dir
    // deletes the directory it was mounted on. The -l option lets that work even while something
    // still holds a file open there.
    ~LoopMount()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_point});
    }
    // Empty when mounted, else why not.
    QString mount(const QString &type)
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root");
        // Given a list of directories, findExecutable() searches only those. mkfs programs often
        // live in an sbin directory, which may not be on the PATH.
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.") + type,
                                                            {"/usr/sbin", "/sbin", "/usr/bin"});
        if (mkfs.isEmpty())
            return QStringLiteral("no mkfs.%1").arg(type);
        // Each one's smallest size, in a sparse image.
        const qint64 mib = type == QLatin1String("xfs")     ? 320
                           : type == QLatin1String("btrfs") ? 128
                                                            : 32;
        const QString image = m_dir.filePath(QStringLiteral("image"));
        QFile file(image);
        // The shift turns MiB into bytes: 32 << 20 is 33554432. resize() only sets the length, so
        // the image takes up little space until it is written to.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(mib << 20))
            return QStringLiteral("no image");
        file.close();
        // The option to force is spelled -F by the mkfs of ext4 and -f by the other two.
        const QStringList force = {type == QLatin1String("ext4") ? QStringLiteral("-F")
                                                                 : QStringLiteral("-f")};
        if (!run(mkfs, QStringList{QStringLiteral("-q")} + force + QStringList{image}))
            return QStringLiteral("mkfs.%1 failed").arg(type);
        m_point = m_dir.filePath(QStringLiteral("m"));
        if (!QDir().mkpath(m_point) ||
            !run(QStringLiteral("mount"),
                 {QStringLiteral("-o"), QStringLiteral("loop"), image, m_point}))
            return QStringLiteral("cannot mount a loop device");
        // Set only after the mount has succeeded, so the destructor does not try to unmount after
        // an earlier return.
        m_mounted = true;
        return QString();
    }
    QString path(const QString &rel = QString()) const
    {
        return rel.isEmpty() ? m_point : m_point + QLatin1Char('/') + rel;
    }

private:
    QTemporaryDir m_dir;
    QString m_point;
    bool m_mounted = false;
};

// An entry ending in '/' becomes a directory, any other a file that holds its own path as content.
// That makes a swap visible: after a>b and b>a the snapshot reads a=b and b=a. Directories have to
// stand before the files inside them, because opening a file does not create its parent.
bool make(const LoopMount &fs, const QStringList &entries)
{
    for (const QString &e : entries) {
        if (e.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(fs.path(e.chopped(1))))
                return false;
            continue;
        }
        QFile file(fs.path(e));
        if (!file.open(QIODevice::WriteOnly) || file.write(e.toUtf8()) != e.toUtf8().size())
            return false;
    }
    return true;
}

// Every entry below the directory dirFd as "path=content" (directories end in
// '/'), each path's bytes percent-encoded: names that are no UTF-8 stay what
// they are. By descriptors: paths past PATH_MAX too.
void walk(int dirFd, const QByteArray &rel, QStringList &all)
{
    // On success the stream takes over dirFd and closedir() closes it; only on failure is it still
    // ours to close. Until then dirFd stays valid for the calls below that are relative to it.
    DIR *d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        // mkfs.ext4 makes lost+found at the top. It is skipped only there, so an entry of that
        // name further down would still be reported.
        if (name == "." || name == ".." || (rel.isEmpty() && name == "lost+found"))
            continue;
        // The slash is exempt from encoding and the result is pure ASCII, so a name such as
        // bad\xff\xfe reads bad%FF%FE and differs from any other bytes.
        const QString shown = QString::fromLatin1((rel + name).toPercentEncoding("/"));
        struct stat st;
        // Links are not followed, so a link to a directory is not entered and the recursion stays
        // inside the tree.
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(st.st_mode)) {
            all << shown + QLatin1Char('/');
            const int sub = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
            if (sub >= 0)
                walk(sub, rel + name + '/', all);
            continue;
        }
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY);
        QByteArray content;
        char buffer[256];
        // The test of fd sits in the loop condition, so a file that cannot be opened is still
        // listed, with empty content. Reading stops at the end of the file or at an error.
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            content.append(buffer, n);
        if (fd >= 0)
            ::close(fd);
        all << shown + QLatin1Char('=') + QString::fromLatin1(content);
    }
    ::closedir(d);
}

QStringList rawSnapshot(const QString &top)
{
    QStringList all;
    // If the top cannot be opened the list stays empty. It is sorted because readdir() promises no
    // order and may give another one after a rename.
    const int fd = ::open(HFileSystem::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
        walk(fd, QByteArray(), all);
    all.sort();
    return all;
}

// top/deep and `levels` directories of name below it, each with a file f
// holding its level; made by descriptors, past PATH_MAX.
bool nest(const QString &top, const QByteArray &name, int levels)
{
    int fd = ::open(HFileSystem::encodeName(top).constData(), O_RDONLY | O_DIRECTORY);
    QByteArray dir = "deep";
    // Level 0 makes deep, which gets no file; levels 1 to `levels` make the directories called
    // name, each with an f. Every call passes a single name relative to fd, so the length of the
    // whole path does not matter.
    for (int level = 0; fd >= 0 && level <= levels; ++level) {
        if (::mkdirat(fd, dir.constData(), 0755) != 0)
            break;
        const int sub = ::openat(fd, dir.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // The child's descriptor replaces its parent's, so only one directory is held open at a
        // time. If the child could not be opened, fd is -1 and the loop ends.
        fd = sub;
        dir = name;
        if (level == 0)
            continue;
        const int f = ::openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL, 0644);
        const QByteArray content = QByteArray::number(level);
        const bool written = f >= 0 && ::write(f, content.constData(), size_t(content.size())) ==
                                           ssize_t(content.size());
        if (f >= 0)
            ::close(f);
        if (!written) {
            ::close(fd);
            return false;
        }
        // The only way to success: the last level exists and its file has been written in full.
        if (level == levels) {
            ::close(fd);
            return true;
        }
    }
    if (fd >= 0)
        ::close(fd);
    return false;
}

// Returns false if there is no journal to load or the undo reports failure as a whole. Rows that
// could not be undone only add their reason to reasons, so callers check both. *undone is written
// only once a journal was loaded, which is why callers start it at 0.
bool undoLatest(int *undone, QStringList *reasons)
{
    HJournal journal;
    QString error;
    if (!journal.load(HJournal::latestUndoable(), &error))
        return false;
    HUndo::Counts counts;
    const bool ok = HUndo::undo(
        journal,
        [reasons](qsizetype, HOutcome outcome, const QString &why) {
            if (outcome != HOutcome::Undone && outcome != HOutcome::Unchanged)
                *reasons << why;
        },
        &counts, &error);
    *undone = counts.undone;
    return ok;
}

// A directory another file system is mounted on, for one test: tmpfs, or a
// bind mount of a directory beside it; at once or at the n-th pin check of
// an execution (the rename that comes next then meets the mount).
class MountOn
{
public:
    explicit MountOn(const QString &point, const QString &bindFrom = QString())
    {
        // The hook below is a lambda without captures and reaches the object through this pointer,
        // so only one MountOn may be alive at a time.
        s_self = this;
        m_point = point;
        m_bindFrom = bindFrom;
    }
    ~MountOn()
    {
        // The hook goes first, so that no later execution can mount through an object that no
        // longer exists.
        HJournal::setTestHook(nullptr);
        s_self = nullptr;
        if (m_mounted)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_point});
    }
    // Empty when mounted, else why not.
    QString mountNow()
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root");
        m_mounted = m_bindFrom.isEmpty()
                        ? run(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", "size=1m", "zelvane-test", m_point})
                        : run(QStringLiteral("mount"), {"--bind", m_bindFrom, m_point});
        return m_mounted ? QString() : QStringLiteral("cannot mount");
    }
    void mountAtPinCheck(int n)
    {
        // Counted from zero: with 1 the first check finds 1 and lowers it to 0, the second finds 0
        // and mounts. After that the counter is negative and does not match again. The reason for
        // a failed mount is dropped here, so the test has to ask isMounted().
        m_atPin = n;
        HJournal::setTestHook([](HJournal::TestPoint point) {
            if (point == HJournal::TestPoint::PinChecked && s_self && s_self->m_atPin-- == 0)
                s_self->mountNow();
        });
    }
    bool isMounted() const { return m_mounted; }

private:
    static inline MountOn *s_self = nullptr;
    QString m_point;
    QString m_bindFrom;
    bool m_mounted = false;
    int m_atPin = -1;
};

} // namespace

class TestFileSystems : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    // QtTest calls this after every row, also after one that failed or was skipped, so a refused
    // RENAME_NOREPLACE does not leak into the next row.
    void cleanup() { HFileSystem::setNoReplaceRefused(false); }

    void mountPoints_data();
    void mountPoints();

    void executedAndUndone_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("pairs");
        // How many entries the undo must report as undone; steps through temporary names do not
        // count, so five files in a swap and a cycle make 5.
        QTest::addColumn<int>("renamed");
        QTest::addColumn<bool>("noReplace"); // as if the file system refused RENAME_NOREPLACE

        for (const char *type : {"ext4", "xfs", "btrfs"}) {
            const QString t = QString::fromLatin1(type);
            QTest::addRow("%s: a swap and a cycle through temporary names, undone exactly", type)
                << t << 0 << QStringList{"a", "b", "c", "d", "e"}
                << QStringList{"a>b", "b>a", "c>d", "d>e", "e>c"} << 5 << false;
            // The new path is written out in full: x/y goes to X/Y, with the parent's new name
            // already in it, though both are renamed in one execution.
            QTest::addRow("%s: a directory and the one inside it, undone exactly", type)
                << t << 1 << QStringList{"x/", "x/y/", "x/y/f"} << QStringList{"/x>/X", "/x/y>/X/Y"}
                << 2 << false;
            // The odd file is missing from entries because make() goes through QFile; the test
            // creates it from the old name in its pair.
            QTest::addRow("%s: a name that is no UTF-8 keeps its bytes", type)
                << t << 0 << QStringList{"plain"}
                << QStringList{HFileSystem::decodeName(QByteArray("bad\xff\xfe")) + ">x" +
                               HFileSystem::decodeName(QByteArray("bad\xff\xfe"))}
                << 1 << false;
            QTest::addRow("%s: without RENAME_NOREPLACE a directory goes through its reservation",
                          type)
                << t << 2 << QStringList{"d/", "d/f", "g"} << QStringList{"/d>/e", "g>h"} << 2
                << true;
        }
    }

    void executedAndUndone()
    {
        QFETCH(QString, type);
        QFETCH(int, target);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, pairs);
        QFETCH(int, renamed);
        QFETCH(bool, noReplace);
        LoopMount fs;
        if (const QString why = fs.mount(type); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(make(fs, entries));
        if (pairs.first().startsWith(QLatin1String("bad"))) {
            // Made by its bytes: Qt would write the text's replacement characters.
            const QByteArray raw =
                HFileSystem::encodeName(fs.path(pairs.first().section('>', 0, 0)));
            const int fd = ::open(raw.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const QStringList before = rawSnapshot(fs.path());
        HFileSystem::setNoReplaceRefused(noReplace);

        HExecuted executed;
        QCOMPARE(executeTable(fs.path(), target, pairs, &executed), 0);
        const QStringList now = rawSnapshot(fs.path());
        // Without this an execution that did nothing would pass, since the undo would then
        // trivially find the first snapshot.
        QVERIFY(now != before);
        // Names used on the way, temporary ones and reservations, must be gone once the execution
        // is over.
        for (const QString &entry : now)
            QVERIFY2(!entry.contains(QLatin1String(".zelvane")), qPrintable(entry));

        int undone = 0;
        QStringList reasons;
        QVERIFY(undoLatest(&undone, &reasons));
        QVERIFY2(reasons.isEmpty(), qPrintable(reasons.join('\n')));
        QCOMPARE(undone, renamed);
        // Names, raw bytes, contents and directories all have to be as they were, not just the
        // number of entries.
        QCOMPARE(rawSnapshot(fs.path()), before);
    }

    void pathsPastTheLimit_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("noReplace");

        for (const char *type : {"ext4", "xfs", "btrfs"})
            QTest::addRow("%s: files and a directory past PATH_MAX renamed and undone", type)
                << QString::fromLatin1(type) << false;
        QTest::newRow("ext4 without RENAME_NOREPLACE: the reservation past PATH_MAX")
            << QStringLiteral("ext4") << true;
    }

    // 25 levels of 200-byte names, some 5000 bytes down: every file and one
    // directory past PATH_MAX renamed, then undone.
    void pathsPastTheLimit()
    {
        QFETCH(QString, type);
        QFETCH(bool, noReplace);
        LoopMount fs;
        if (const QString why = fs.mount(type); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QByteArray name(200, 'n');
        const int levels = 25;
        QVERIFY(nest(fs.path(), name, levels));
        QString oldDir = QStringLiteral("/deep");
        for (int k = 0; k < 21; ++k)
            oldDir += QLatin1Char('/') + QString::fromLatin1(name);
        // Makes sure the row tests what it claims: 21 names of 200 bytes, each with its slash,
        // come to 4221 bytes, already above a PATH_MAX of 4096 before the mount point is added.
        QVERIFY(HFileSystem::encodeName(fs.path() + oldDir).size() > PATH_MAX);
        // Only the last name changes, from 200 times n to 200 times m; the parent stays the same.
        const QString newDir =
            oldDir.left(oldDir.lastIndexOf(QLatin1Char('/')) + 1) + QString(200, QLatin1Char('m'));
        const QStringList before = rawSnapshot(fs.path());
        // deep itself, then one directory and one file for each of the 25 levels: 51 entries.
        QCOMPARE(before.size(), 1 + 2 * levels);
        HFileSystem::setNoReplaceRefused(noReplace);

        HExecuted executed;
        // One table renames every f on the way down and also the directory on level 21, so the
        // files below it are reached while a part of their path changes as well.
        QCOMPARE(executeTable(fs.path(), 2, {"f>g", oldDir + ">" + newDir}, &executed), 0);
        const QStringList now = rawSnapshot(fs.path());
        QCOMPARE(now.filter(QStringLiteral("/g=")).size(), levels);
        // Levels 21 to 25 lie at or below the renamed directory, which gives 5 directories and 5
        // files, 10 entries.
        QCOMPARE(now.filter(QString(200, QLatin1Char('m')) + QLatin1Char('/')).size(),
                 2 * (levels - 21 + 1)); // the directory, what lies below it, their files
        // Only the tail is printed, because an entry here can be thousands of characters long.
        for (const QString &entry : now)
            QVERIFY2(!entry.contains(QLatin1String(".zelvane")), qPrintable(entry.right(80)));

        int undone = 0;
        QStringList reasons;
        QVERIFY(undoLatest(&undone, &reasons));
        QVERIFY2(reasons.isEmpty(), qPrintable(reasons.join('\n')));
        // The 25 files and the one directory.
        QCOMPARE(undone, levels + 1);
        QCOMPARE(rawSnapshot(fs.path()), before);
    }

    // A renamed file deleted and another made under its new name: where the
    // file system hands it the freed inode, only the birth time tells them
    // apart. Undo leaves the newcomer where it is.
    void newcomerUnderAReusedInode_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("ext4") << QStringLiteral("ext4");
        QTest::newRow("xfs") << QStringLiteral("xfs");
        QTest::newRow("btrfs") << QStringLiteral("btrfs");
    }

    void newcomerUnderAReusedInode()
    {
        QFETCH(QString, type);
        LoopMount fs;
        if (const QString why = fs.mount(type); !why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(make(fs, {"a"}));
        HExecuted executed;
        QCOMPARE(executeTable(fs.path(), 0, {"a>b"}, &executed), 0);
        // Deleting the file frees its inode, and the newcomer is made straight away so that it has
        // a chance to get the same one.
        QVERIFY(QFile::remove(fs.path("b")));
        QFile newcomer(fs.path("b"));
        QVERIFY(newcomer.open(QIODevice::WriteOnly) && newcomer.write("newcomer") == 8);
        newcomer.close();

        int undone = 0;
        QStringList reasons;
        // The undo as a whole counts as done even though its only row was refused; the refusal
        // shows as nothing undone and one reason.
        QVERIFY(undoLatest(&undone, &reasons));
        QCOMPARE(undone, 0);
        QCOMPARE(reasons.size(), 1);
        // The original is gone for good, so the expected state is the newcomer alone, unmoved and
        // with its own content.
        QCOMPARE(rawSnapshot(fs.path()), QStringList{"b=newcomer"});
    }
};

void TestFileSystems::mountPoints_data()
{
    // bind chooses a bind mount of src over a tmpfs; during puts the mount off until the execution
    // is running.
    QTest::addColumn<bool>("bind");
    QTest::addColumn<bool>("during");
    QTest::newRow("a mount point is refused in the preview; its file is said below it, "
                  "not below the new name (P_mnt/P_y.txt)")
        << false << false;
    QTest::newRow("a bind mount of the same file system is refused too") << true << false;
    QTest::newRow("a directory mounted on as it is renamed: its file is said where it is")
        << false << true;
}

void TestFileSystems::mountPoints()
{
    QFETCH(bool, bind);
    QFETCH(bool, during);
    if (::geteuid() != 0)
        QSKIP("mounting needs root");
    TestTree tree;
    QVERIFY(tree.make({"mnt/", "src/", "z.txt"}));
    // Declared after tree and therefore destroyed before it, so the mount is gone by the time the
    // tree is removed.
    MountOn mount(tree.path(QStringLiteral("mnt")),
                  bind ? tree.path(QStringLiteral("src")) : QString());
    if (during)
        mount.mountAtPinCheck(1); // mnt/y.txt first, then mnt itself
    else if (const QString why = mount.mountNow(); !why.isEmpty())
        QSKIP(qPrintable(why));
    // Has to come after mountNow(), or the new mount would hide the file from the search. In the
    // row that mounts during the execution nothing is mounted yet, and the file lands in the plain
    // directory.
    QVERIFY(tree.make({"mnt/y.txt"}));

    HSearchSettings mgr;

    mgr.topPath = tree.path();
    mgr.renameTarget = 2;
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable({"y.txt>P_y.txt", "/mnt>/P_mnt", "z.txt>P_z.txt"}));
    QHash<QString, QString> said; // old relative path -> outcome, reason, new relative path
    HRun::execute({&rule}, rows, QList<bool>(rows.size(), true),
                  [&](qsizetype row, HOutcome outcome, const QString &why) {
                      const HRenameInfo *r = rows.at(row);
                      // Keyed by the old path, so that a row can be looked up under the same name
                      // whether or not its rename went through.
                      said[HRelativePath::shown(r->oldPath(), r->oldName())] =
                          statusText(outcome) + QLatin1Char(' ') + why;
                  });
    QHash<QString, QString> where;
    // Read after the execution, when the new path must show where a file really is: mnt kept its
    // name, so y.txt has to be below mnt and not below P_mnt.
    for (const HRenameInfo *r : rows)
        where[HRelativePath::shown(r->oldPath(), r->oldName())] =
            HRelativePath::shown(r->newPath(), r->newName());
    // In the row that mounts during the execution this is the proof that the hook fired and the
    // mount succeeded; otherwise the checks below would say nothing.
    QCOMPARE(mount.isMounted(), true);
    // A mount that appears during the execution gets past the preview and makes the rename itself
    // fail, so only the status is compared. One that was there before is refused as invalid, with
    // the exact reason that it is a mount point.
    if (during)
        QVERIFY2(said.value("mnt").startsWith(statusText(HOutcome::Failed)),
                 qPrintable(said.value("mnt")));
    else
        QCOMPARE(said.value("mnt"), statusText(HOutcome::Invalid) + QStringLiteral(" 是挂载点"));
    // The expected text ends in a space because status and reason are joined by one and a
    // successful rename has no reason.
    QCOMPARE(said.value("mnt/y.txt"), statusText(HOutcome::Renamed) + QLatin1Char(' '));
    QCOMPARE(where.value("mnt/y.txt"), QStringLiteral("mnt/P_y.txt"));
    QCOMPARE(where.value("z.txt"), QStringLiteral("P_z.txt"));
    // When the mount came during the execution, the fresh tmpfs covers the directory and hides
    // P_y.txt from any look by path, so the file is not asked for in that row.
    QVERIFY(QFile::exists(tree.path(QStringLiteral("mnt/P_y.txt"))) || during);
}

QTEST_GUILESS_MAIN(TestFileSystems)
#include "tst_filesystems.moc"
