// Renaming on removable media: exFAT, FAT and NTFS, each made in an image and
// mounted through FUSE (exfat-fuse, fusefat, ntfs-3g) or the kernel's own
// driver where it has one. What they ignore (letter case) and refuse
// (Windows' characters, trailing dots and spaces) is found by the engine
// itself; each test says what that file system does and checks the preview,
// the execution and the undo to the exact tree. Needs root, /dev/fuse and the
// tools tools/install-deps installs; skipped with the reason otherwise.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <dirent.h>
#include <unistd.h>

#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/system/hfilesystem.h"
#include "engine/system/hnamerules.h"
#include "tests/statehome.h"
#include "tests/tablerun.h"

namespace {

// Looks just in the listed directories and not in PATH, which often leaves out the sbin ones. An
// empty result means not found, which mount and attach turn into a reason to skip.
QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

// True only if the program started, ended normally within 60 seconds and returned 0. The output,
// standard error included, is handed over on failure as well; trimming drops the line end after a
// printed device name.
bool run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (out)
        *out = process.readAll().trimmed();
    return ok;
}

// One image of the file system, mounted for one test and gone with it.
// Kinds: "exfat-fuse", "fusefat", "ntfs-3g" (with windows_names), and the
// kernel's "vfat" and "exfat".
class Medium
{
public:
    // The order matters: the file system has to go before the loop device under it, and members
    // are destroyed after this body, so m_dir removes the image and the mount point last. The lazy
    // unmount (-l) works even while something has a file open. The name rules are dropped so that
    // the next medium is examined afresh.
    ~Medium()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_point});
        // Tested apart from m_mounted, because a loop device may be attached although the mount
        // that was to use it failed.
        if (!m_loop.isEmpty())
            run(tool(QStringLiteral("losetup")), {QStringLiteral("-d"), m_loop});
        HFileSystem::forgetNameRules();
    }

    // Empty when mounted, else why not.
    QString mount(const QString &kind)
    {
        if (::geteuid() != 0)
            return QStringLiteral("needs root (mount, losetup)");
        // ntfs-3g runs through FUSE too but does not carry the word in its name, so it has to be
        // named.
        const bool fuse = kind.contains(QLatin1String("fuse")) || kind == QLatin1String("ntfs-3g");
        if (fuse && !QFile::exists(QStringLiteral("/dev/fuse")))
            return QStringLiteral("no FUSE on this machine (/dev/fuse)");
        // The test for exfat matches both exfat and exfat-fuse. What is left, fusefat and vfat,
        // gets a FAT image.
        const QString mkfs = kind.contains(QLatin1String("exfat")) ? QStringLiteral("mkfs.exfat")
                             : kind == QLatin1String("ntfs-3g")    ? QStringLiteral("mkfs.ntfs")
                                                                   : QStringLiteral("mkfs.vfat");
        if (tool(mkfs).isEmpty())
            return QStringLiteral("no %1 (tools/install-deps)").arg(mkfs);
        const QString image = m_dir.filePath(QStringLiteral("image"));
        QFile file(image);
        // 40 << 20 is 41,943,040 bytes, or 40 MiB. Resizing the empty file normally leaves it
        // sparse, so it takes little disk space.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(40) << 20))
            return QStringLiteral("no image");
        file.close();
        // mkfs.ntfs refuses a target that is no block device unless -F forces it; -f skips the
        // slow pass over the whole volume.
        const QStringList args = kind == QLatin1String("ntfs-3g")
                                     ? QStringList{"-F", "-q", "-f", image}
                                     : QStringList{image};
        if (!run(tool(mkfs), args))
            return QStringLiteral("%1 failed").arg(mkfs);
        m_point = m_dir.filePath(QStringLiteral("m"));
        if (!QDir().mkpath(m_point))
            return QStringLiteral("no mount point");
        const QString why = attach(kind, image);
        m_mounted = why.isEmpty();
        return why;
    }

    QString path(const QString &rel = QString()) const
    {
        return rel.isEmpty() ? m_point : m_point + QLatin1Char('/') + rel;
    }

private:
    // Returns an empty string on success, else the reason, and mount derives m_mounted from that.
    // A kind that none of the tests names falls through to exfat-fuse at the end.
    QString attach(const QString &kind, const QString &image)
    {
        if (kind == QLatin1String("fusefat")) {
            if (tool(QStringLiteral("fusefat")).isEmpty())
                return QStringLiteral("no fusefat (tools/install-deps)");
            // fusefat mounts read-only unless told otherwise; rw+ asks for writing.
            return run(tool(QStringLiteral("fusefat")), {"-o", "rw+", image, m_point})
                       ? QString()
                       : QStringLiteral("fusefat cannot mount");
        }
        if (kind == QLatin1String("ntfs-3g")) {
            if (tool(QStringLiteral("ntfs-3g")).isEmpty())
                return QStringLiteral("no ntfs-3g (tools/install-deps)");
            // windows_names makes the driver refuse names that Windows does not allow. The check
            // of rules.windowsNames and the rows with refused names rely on it.
            return run(tool(QStringLiteral("ntfs-3g")), {"-o", "windows_names", image, m_point})
                       ? QString()
                       : QStringLiteral("ntfs-3g cannot mount");
        }
        if (kind == QLatin1String("vfat") || kind == QLatin1String("exfat")) {
            // With -o loop, mount sets up the loop device itself and unmounting releases it, so
            // m_loop stays empty.
            return run(QStringLiteral("mount"), {"-o", "loop", "-t", kind, image, m_point})
                       ? QString()
                       : QStringLiteral("this kernel has no %1").arg(kind);
        }
        // exfat-fuse wants a block device.
        if (tool(QStringLiteral("mount.exfat-fuse")).isEmpty())
            return QStringLiteral("no exfat-fuse (tools/install-deps)");
        QByteArray loop;
        if (!run(tool(QStringLiteral("losetup")), {"-f", "--show", image}, &loop))
            return QStringLiteral("no loop device");
        // Noted before the mount is tried, so that the destructor detaches the device even if that
        // fails.
        m_loop = QString::fromLocal8Bit(loop);
        return run(tool(QStringLiteral("mount.exfat-fuse")), {m_loop, m_point})
                   ? QString()
                   : QStringLiteral("exfat-fuse cannot mount");
    }

    QTemporaryDir m_dir;
    QString m_point;
    QString m_loop;
    bool m_mounted = false;
};

// A file's name, or a directory record's last part.
QString ownName(const QString &path, const QString &name)
{
    // Directory records have an empty name and are known by their path: "/dir" gives "dir".
    // Without a slash lastIndexOf is -1, and the whole path is returned.
    return name.isEmpty() ? path.mid(path.lastIndexOf(QLatin1Char('/')) + 1) : name;
}

// The names in the directory as the system lists them, each with its content.
QStringList listing(const QString &dir)
{
    QStringList all;
    DIR *d = ::opendir(HFileSystem::encodeName(dir).constData());
    while (const dirent *e = d ? ::readdir(d) : nullptr) {
        const QString name = HFileSystem::decodeName(QByteArray(e->d_name));
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        // A folder cannot be opened as a file, so it is listed as "dir=?". What is inside it is
        // not listed.
        QFile f(dir + QLatin1Char('/') + name);
        all << name + QLatin1Char('=') +
                   QString::fromUtf8(f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    if (d)
        ::closedir(d);
    all.sort();
    return all;
}

// Takes whichever journal is the latest that can be undone, so it has to follow directly on the
// execution it is meant for. False if no journal loads or the undo does not succeed; reasons
// collects why steps did not go back.
bool undoLatest(QStringList *reasons)
{
    HJournal journal;
    QString error;
    if (!journal.load(HJournal::latestUndoable(), &error))
        return false;
    HUndo::Counts counts;
    return HUndo::undo(
        journal,
        [reasons](qsizetype, HOutcome outcome, const QString &why) {
            if (outcome != HOutcome::Undone && outcome != HOutcome::Unchanged)
                *reasons << why;
        },
        &counts, &error);
}

} // namespace

class TestRemovable : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    void renames_data();
    void renames();
};

void TestRemovable::renames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ignoresCase");
    QTest::addColumn<int>("target");        // 0 files, 2 both
    QTest::addColumn<QStringList>("files"); // a name ending in '/' a folder
    QTest::addColumn<QStringList>("pairs");
    // "name>outcome reason" of each row the table renames, as the preview
    // predicts; for a file system that keeps letter case apart the second.
    QTest::addColumn<QStringList>("predictedCaseFolded");
    QTest::addColumn<QStringList>("predictedCaseKept");

    // A row that is going to be renamed is shown with the text of Preview, not of Renamed, as
    // nothing has happened yet.
    const QString renamed = statusText(HOutcome::Preview);
    const QString invalid = statusText(HOutcome::Invalid);
    const QString conflict = statusText(HOutcome::Conflict);
    const QStringList kinds = {"exfat-fuse", "fusefat", "ntfs-3g", "vfat", "exfat"};
    for (const QString &kind : kinds) {
        // Of these five kinds only ntfs-3g is expected to keep letter case apart. Each row carries
        // both forecasts, and renames picks one by this flag.
        const bool ignoresCase = kind != QLatin1String("ntfs-3g");
        const QByteArray k = kind.toUtf8();
        QTest::addRow("%s: letter-case-only renames complete and go back", k.constData())
            << kind << ignoresCase << 0 << QStringList{"a.jpg", "B.JPG"}
            << QStringList{"a.jpg>A.jpg", "B.JPG>b.jpg"}
            << QStringList{"a.jpg>" + renamed, "B.JPG>" + renamed}
            << QStringList{"a.jpg>" + renamed, "B.JPG>" + renamed};
        // fusefat renames no directory without the risk of replacing one.
        const QStringList folder = {kind == QLatin1String("fusefat")
                                        ? "dir>" + invalid +
                                              " 该文件系统无法保证给目录改名时不覆盖已有条目"
                                        : "dir>" + renamed,
                                    "f.txt>" + renamed};
        QTest::addRow("%s: a folder renamed in letter case only, its file with it", k.constData())
            << kind << ignoresCase << 2 << QStringList{"dir/", "dir/f.txt"}
            << QStringList{"/dir>/DIR", "f.txt>F.txt"} << folder << folder;
        // Where case is ignored, B.jpg is the name b.jpg already holds, but that file moves on to
        // the name of a.JPG. So this is a cycle and not a conflict.
        QTest::addRow("%s: a swap of names that differ in letter case", k.constData())
            << kind << ignoresCase << 0 << QStringList{"a.JPG", "b.jpg"}
            << QStringList{"a.JPG>B.jpg", "b.jpg>A.JPG"}
            << QStringList{"a.JPG>" + renamed, "b.jpg>" + renamed}
            << QStringList{"a.JPG>" + renamed, "b.jpg>" + renamed};
        // With case ignored, d.txt is the D.TXT that no pair renames, so c.txt is refused. X.txt
        // and x.TXT are then one name: e.txt comes first and gets it, f.txt does not. With case
        // kept apart, all three new names are different and free.
        QTest::addRow("%s: a name held in another letter case is a conflict", k.constData())
            << kind << ignoresCase << 0 << QStringList{"c.txt", "D.TXT", "e.txt", "f.txt"}
            << QStringList{"c.txt>d.txt", "e.txt>X.txt", "f.txt>x.TXT"}
            << QStringList{"c.txt>" + conflict + " 新名称被“D.TXT”占用，而它不会改名",
                           "e.txt>" + renamed,
                           "f.txt>" + conflict + " 与“e.txt”的新名称相同，由它改名"}
            << QStringList{"c.txt>" + renamed, "e.txt>" + renamed, "f.txt>" + renamed};
        // The refusals cover forbidden characters, a dot and a space at the end, and a tab. l.txt
        // shows that refused rows do not hold up a good one.
        const QStringList refused = {"g.txt>" + invalid + " 新名称含有该文件系统不允许的字符“?”",
                                     "h.txt>" + invalid + " 新名称含有该文件系统不允许的字符“:”",
                                     "i.txt>" + invalid + " 新名称以点或空格结尾，该文件系统不允许",
                                     "j.txt>" + invalid + " 新名称以点或空格结尾，该文件系统不允许",
                                     "k.txt>" + invalid + " 新名称含有控制字符，该文件系统不允许",
                                     "l.txt>" + renamed};
        // Letters beyond ASCII: exFAT folds them by its upper-case table,
        // fusefat takes no name beyond ASCII.
        const QString ascii = invalid + QStringLiteral(" 该文件系统只允许 ASCII 字符的名称");
        // The pair is é (U+00E9) and É (U+00C9). Where the two are folded together, n.txt comes
        // first and keeps the name, as e.txt does above.
        const QStringList accented =
            kind == QLatin1String("fusefat") ? QStringList{"n.txt>" + ascii, "o.txt>" + ascii}
            : kind == QLatin1String("exfat-fuse")
                ? QStringList{"n.txt>" + renamed,
                              "o.txt>" + conflict + " 与“n.txt”的新名称相同，由它改名"}
                : QStringList{"n.txt>" + renamed, "o.txt>" + renamed};
        if (kind != QLatin1String("vfat"))
            QTest::addRow("%s: names beyond ASCII as the file system takes them", k.constData())
                << kind << ignoresCase << 0 << QStringList{"n.txt", "o.txt"}
                << QStringList{"n.txt>\u00e9.txt", "o.txt>\u00c9.txt"} << accented << accented;
        // 100 characters of three bytes each: too long in bytes, not in UTF-16 units.
        const QString longName = QString(100, QChar(0x7167)) + QStringLiteral(".txt");
        // The long name has 104 UTF-16 units but 304 bytes, so a limit of 255 counted in bytes
        // would refuse it. The other name is 256 letters q, one over the limit in either count.
        const QString tooLong =
            invalid + QStringLiteral(" 新名称超过该文件系统允许的长度（255 个 UTF-16 单元）");
        const QStringList lengths = {kind == QLatin1String("fusefat") ? "p.txt>" + ascii
                                                                      : "p.txt>" + renamed,
                                     "q.txt>" + tooLong};
        if (kind != QLatin1String("vfat"))
            QTest::addRow("%s: a name's length counts UTF-16 units", k.constData())
                << kind << ignoresCase << 0 << QStringList{"p.txt", "q.txt"}
                << QStringList{"p.txt>" + longName, "q.txt>" + QString(256, QLatin1Char('q'))}
                << lengths << lengths;
        QTest::addRow("%s: names the file system refuses are refused in the preview", k.constData())
            << kind << ignoresCase << 0
            << QStringList{"g.txt", "h.txt", "i.txt", "j.txt", "k.txt", "l.txt"}
            << QStringList{"g.txt>a?b.txt", "h.txt>c:d.txt",  "i.txt>e.",
                           "j.txt>f ",      "k.txt>g\th.txt", "l.txt>m.txt"}
            << refused << refused;
    }
}

void TestRemovable::renames()
{
    QFETCH(QString, kind);
    QFETCH(bool, ignoresCase);
    QFETCH(int, target);
    QFETCH(QStringList, files);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, predictedCaseFolded);
    QFETCH(QStringList, predictedCaseKept);

    Medium medium;
    if (const QString why = medium.mount(kind); !why.isEmpty())
        QSKIP(qPrintable(why));
    // A folder has to come before the files in it. Each file holds its relative name, by which the
    // listing tells the entries apart.
    for (const QString &name : files) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkdir(medium.path(name)));
            continue;
        }
        QFile f(medium.path(name));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(name.toUtf8()) > 0);
    }
    // The engine finds these rules itself on the mounted medium. If they differed from the row's,
    // the wrong forecast would be compared below, so they are checked first.
    const HNameRules rules = HFileSystem::nameRulesOf(HFileSystem::encodeName(medium.path()));
    QCOMPARE(rules.ignoresCase, ignoresCase);
    QVERIFY(rules.windowsNames);
    const QStringList before = listing(medium.path());

    HSearchSettings mgr;

    mgr.topPath = medium.path();
    mgr.renameTarget = target;
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable(pairs));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    QStringList predicted;
    QStringList expected;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const HRenameInfo *r = rows.at(row);
        const QString name = ownName(r->oldPath(), r->oldName());
        // Compared with letter case, so a.jpg to A.jpg counts as a rename. Rows the table leaves
        // alone do not appear in the forecasts.
        if (ownName(r->newPath(), r->newName()) == name)
            continue;
        const QString why = plan.reason(row);
        expected << name;
        predicted << name + QLatin1Char('>') + statusText(plan.shownInPreview(row)) +
                         (why.isEmpty() ? QString() : QLatin1Char(' ') + why);
    }
    predicted.sort();
    QStringList promised = ignoresCase ? predictedCaseFolded : predictedCaseKept;
    promised.sort();
    QCOMPARE(predicted, promised);

    // What the preview promised is what happens, and the undo takes it back
    // to the exact names.
    QStringList failures;
    // predicted gives the outcome expected of the execution, so a row previewed as Preview has to
    // arrive here as Renamed. Any difference is a failure, for refused rows too.
    plan.execute([&](qsizetype row, HOutcome outcome, const QString &why) {
        if (outcome != plan.predicted(row))
            failures << ownName(rows.at(row)->oldPath(), rows.at(row)->oldName()) +
                            QLatin1Char(' ') + statusText(outcome) + why;
    });
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    QHash<QString, QString> moved;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // What the top lists: its files, and its folders by their own names.
        const HRenameInfo *r = rows.at(row);
        if (plan.predicted(row) != HOutcome::Renamed)
            continue;
        // Only entries directly in the top directory go into the map, since listing does not look
        // into folders. For dir/f.txt neither branch applies: it has a name, and its path is that
        // of the folder.
        if (r->oldName().isEmpty())
            moved.insert(ownName(r->oldPath(), {}), ownName(r->newPath(), {}));
        else if (r->oldPath().isEmpty() || r->oldPath() == QLatin1String("/"))
            moved.insert(r->oldName(), r->newName());
    }
    QStringList after;
    // The name is changed and the content kept: with a.jpg moved to A.jpg, "a.jpg=a.jpg" becomes
    // "A.jpg=a.jpg". Splitting at the first '=' needs file names without one.
    for (const QString &entry : before) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        after << moved.value(name, name) + entry.mid(name.size());
    }
    after.sort();
    QCOMPARE(listing(medium.path()), after);
    // If nothing at the top moved there is nothing to take back, and undoLatest could pick up the
    // journal of an earlier row.
    if (after != before) {
        QStringList reasons;
        QVERIFY(undoLatest(&reasons));
        QVERIFY2(reasons.isEmpty(), qPrintable(reasons.join('\n')));
    }
    QCOMPARE(listing(medium.path()), before);
}

QTEST_GUILESS_MAIN(TestRemovable)
#include "tst_removable.moc"
