/*
 * Checks the string and path helpers, the rename record and its doRename against expected strings
 * and real directory trees. The helper tests are table driven: a _data slot adds the rows and the
 * slot it is named after compares one row at a time. The record tests build a tree, make a record
 * for an entry with recordFor, change its new path or name and then look at the return value and
 * at what is on disk. Trees and records are local to a test, so a new test has to build its own.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include "engine/record/hrelativepath.h"
#include "engine/record/hrenameinfo.h"
#include "tests/testtree.h"

namespace {

// A record as the search makes it for the entry rel below the tree's top.
HRenameInfo recordFor(const TestTree &tree, const QString &rel)
{
    // The entry and the top must both be set before fillOldFromFileInfo, which splits the entry's
    // path relative to the top. For 2020/May/IMG_001.jpg this gives the old path /2020/May and the
    // old name IMG_001.jpg.
    HRenameInfo info;
    info.setFileInfo(QFileInfo(tree.path(rel)));
    info.setTopPath(tree.path());
    info.fillOldFromFileInfo();
    info.setNewPath(info.oldPath());
    info.setNewName(info.oldName());
    return info;
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot ending in _data is not a test
// itself; it is matched by name with its test, so both must be renamed together.
class TestRenameInfo : public QObject
{
    Q_OBJECT

private slots:
    void trimChars_data();
    void trimChars();
    void joinPath_data();
    void joinPath();
    void pathBelow_data();
    void pathBelow();
    void shownPath_data();
    void shownPath();
    void fillFromRealEntries();
    void initFromPreviousAndCopyResult();
    void doRename_data();
    void doRename();
    void doRenameCaseOnly();
    void doRenameNeverOverwrites_data();
    void doRenameNeverOverwrites();
    void doRenameVanishedEntry();
    void doRenameDirectory();
};

void TestRenameInfo::trimChars_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("output");
    // Counts the characters taken from both ends together: //a/b// loses two in front and two
    // behind, which makes 4, while the slash between a and b stays.
    QTest::addColumn<int>("removed");
    QTest::newRow("both ends") << "//a/b//"
                               << "/"
                               << "a/b" << 4;
    QTest::newRow("nothing") << "abc"
                             << "/"
                             << "abc" << 0;
    // The string is two backslashes once the C++ escapes are read. Trimming from one end already
    // uses them up, so the count must be 2 and not 4.
    QTest::newRow("all") << "\\\\"
                         << "\\"
                         << "" << 2;
    QTest::newRow("empty") << ""
                           << "/"
                           << "" << 0;
    // The characters are a set and not a sequence: x goes in front, y goes behind, and the dashes,
    // which are not in the set, stop the trimming on both sides.
    QTest::newRow("set of two") << "x-ab-y"
                                << "xy"
                                << "-ab-" << 2;
    QTest::newRow("case-sensitive") << "Aba"
                                    << "a"
                                    << "Ab" << 1;
}

void TestRenameInfo::trimChars()
{
    QFETCH(QString, input);
    QFETCH(QString, chars);
    QString s = input;
    QFETCH(int, removed);
    // The leading :: is needed: inside the class the plain name finds the test slot, which takes
    // no arguments. The same holds for joinPath below.
    QCOMPARE(::trimChars(s, chars), removed);
    QTEST(s, "output");
}

void TestRenameInfo::joinPath_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("joined");
    QTest::newRow("unix nested") << "/home/u/top"
                                 << "/2020"
                                 << "IMG_001.jpg"
                                 << "/home/u/top/2020/IMG_001.jpg";
    QTest::newRow("trailing sep, empty middle") << "/home/u/top/"
                                                << ""
                                                << "a.txt"
                                                << "/home/u/top/a.txt";
    // The root consists of its separator alone. Trimmed like a trailing one it would vanish and
    // leave the relative x.txt; kept and followed by another it would give //x.txt.
    QTest::newRow("root top") << "/"
                              << ""
                              << "x.txt"
                              << "/x.txt";
    QTest::newRow("root top, dir") << "/"
                                   << "etc"
                                   << ""
                                   << "/etc";
    QTest::newRow("drive") << "C:/top"
                           << "/2020"
                           << "IMG_001.jpg"
                           << "C:/top/2020/IMG_001.jpg";
    QTest::newRow("drive, empty middle") << "C:/top"
                                         << ""
                                         << "IMG_001.jpg"
                                         << "C:/top/IMG_001.jpg";
    QTest::newRow("drive root") << "C:/"
                                << "2020"
                                << "a.jpg"
                                << "C:/2020/a.jpg";
#ifdef Q_OS_WIN
    QTest::newRow("backslashes") << "C:\\top\\"
                                 << "\\2020\\"
                                 << "a"
                                 << "C:\\top/2020/a";
#else
    // A backslash is an ordinary character of a name: nothing to trim.
    QTest::newRow("backslashes stay") << "/top"
                                      << "/\\2020\\"
                                      << "\\a"
                                      << "/top/\\2020\\/\\a";
#endif
    QTest::newRow("no name") << "/top"
                             << "/2020/May"
                             << ""
                             << "/top/2020/May";
    QTest::newRow("relative") << "top"
                              << "/a"
                              << "b"
                              << "top/a/b";
#ifdef Q_OS_WIN
    // The middle part /\x/ contributes \x and the last part \/y contributes y, so a backslash
    // right behind a leading slash survives while a slash behind a leading backslash does not.
    QTest::newRow("separators inside the ends") << "/top"
                                                << "/\\x/"
                                                << "\\/y"
                                                << "/top/\\x/y";
    QTest::newRow("root, then backslash") << "/\\a"
                                          << "b"
                                          << ""
                                          << "/a/b";
#else
    QTest::newRow("separators inside the ends") << "/top"
                                                << "/\\x/"
                                                << "\\/y"
                                                << "/top/\\x/\\/y";
    QTest::newRow("root, then backslash") << "/\\a"
                                          << "b"
                                          << ""
                                          << "/\\a/b";
#endif
    QTest::newRow("all empty") << ""
                               << ""
                               << ""
                               << "";
}

void TestRenameInfo::joinPath()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QTEST(::joinPath(a, b, c), "joined");
    if (c.isEmpty())
        QTEST(::joinPath(a, b), "joined");
}

void TestRenameInfo::pathBelow_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("below"); // null: not below

    QTest::newRow("two levels") << "/t"
                                << "/t/a/b"
                                << "a/b";
    QTest::newRow("the directory itself") << "/t"
                                          << "/t" << QString();
    // The text /tx/a begins with /t, so a bare prefix test would accept it; the character after
    // the prefix has to be the separator.
    QTest::newRow("a sibling that starts alike") << "/t"
                                                 << "/tx/a" << QString();
    QTest::newRow("elsewhere") << "/t"
                               << "/u/a" << QString();
    // The separator is there, so the path counts as below with an empty rest. That differs from /t
    // alone, whose answer is null.
    QTest::newRow("nothing after the separator") << "/t"
                                                 << "/t/"
                                                 << "";
    QTest::newRow("the root is empty") << ""
                                       << "/a/x"
                                       << "a/x";
    QTest::newRow("a relative top") << "t"
                                    << "t/a"
                                    << "a";
    QTest::newRow("letter case counts") << "/T"
                                        << "/t/a" << QString();
}

void TestRenameInfo::pathBelow()
{
    QFETCH(QString, dir);
    QFETCH(QString, path);
    QFETCH(QString, below);
    const QString rest = HRelativePath::below(dir, path);
    QCOMPARE(rest, below);
    // QString treats null and empty as equal in a comparison, so the line above cannot tell "not
    // below" from "below with nothing left". The null state needs its own check.
    QCOMPARE(rest.isNull(), below.isNull());
    // The system's spelling gives the same answer.
    const QByteArray bytes = HRelativePath::below(dir.toUtf8(), path.toUtf8());
    QCOMPARE(bytes, below.toUtf8());
    QCOMPARE(bytes.isNull(), below.isNull());
}

void TestRenameInfo::shownPath_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("shownDir");

    QTest::newRow("file in the top") << ""
                                     << "a.txt"
                                     << "a.txt"
                                     << "/";
    QTest::newRow("file below") << "/2020/May"
                                << "a.jpg"
                                << "2020/May/a.jpg"
                                << "/2020/May";
    QTest::newRow("directory") << "/2020"
                               << ""
                               << "2020"
                               << "/2020";
    QTest::newRow("below the root as top") << "2020"
                                           << "a"
                                           << "2020/a"
                                           << "2020";
    // What a rule made is shown as the record holds it: nothing is trimmed.
    QTest::newRow("separator in a new name") << "/d"
                                             << "x/"
                                             << "d/x/"
                                             << "/d";
    QTest::newRow("separator ending a new path") << "/d/"
                                                 << "x"
                                                 << "d//x"
                                                 << "/d/";
}

void TestRenameInfo::shownPath()
{
    QFETCH(QString, dir);
    QFETCH(QString, name);
    QTEST(HRelativePath::shown(dir, name), "shown");
    QTEST(HRelativePath::shownDir(dir), "shownDir");
}

void TestRenameInfo::fillFromRealEntries()
{
    TestTree tree;
    QVERIFY(tree.make({"top.txt", "2020/May/IMG_001.jpg", "2020/"}));

    const HRenameInfo top = recordFor(tree, "top.txt");
    QCOMPARE(top.oldPath(), QString(""));
    QCOMPARE(top.oldName(), QString("top.txt"));

    const HRenameInfo nested = recordFor(tree, "2020/May/IMG_001.jpg");
    QCOMPARE(nested.oldPath(), QString("/2020/May"));
    QCOMPARE(nested.oldName(), QString("IMG_001.jpg"));

    // For a directory the whole relative path lands in the old path, and the name is empty but not
    // null. This is why the tests rename directories through setNewPath and files through
    // setNewName.
    const HRenameInfo dir = recordFor(tree, "2020");
    QCOMPARE(dir.oldPath(), QString("/2020"));
    QVERIFY(!dir.oldName().isNull());
    QVERIFY(dir.oldName().isEmpty());

    // The file system root as top directory: the relative part has no leading
    // separator, and joining keeps the root.
    HRenameInfo underRoot;
    underRoot.setFileInfo(QFileInfo(tree.path()));
    underRoot.setTopPath("/");
    QVERIFY(underRoot.fillOldFromFileInfo());
    QCOMPARE(underRoot.oldPath(), tree.path().mid(1));
    QCOMPARE(::joinPath("/", underRoot.oldPath()), tree.path());
}

void TestRenameInfo::initFromPreviousAndCopyResult()
{
    TestTree tree;
    QVERIFY(tree.make({"d/a.txt"}));
    HRenameInfo row = recordFor(tree, "d/a.txt");
    row.setDepth(2);
    row.setNewName("b.txt");

    // A step takes up where the row's result stands: the row's new name b.txt becomes the step's
    // old name, and the step's own results start as null.
    HRenameInfo step;
    step.initFromPrevious(row);
    QCOMPARE(step.depth(), 2);
    QCOMPARE(step.topPath(), tree.path());
    QCOMPARE(step.oldPath(), QString("/d"));
    QCOMPARE(step.oldName(), QString("b.txt"));
    QVERIFY(step.newName().isNull());
    QVERIFY(step.newPath().isNull());

    step.setNewPath("/d");
    step.setNewName("c.txt");
    // The wrong name is planted so that the check on a.txt passes only if copyResult replaces it,
    // and with the row's own name rather than the step's b.txt.
    row.setOldName("garbage");
    row.copyResult(step);
    QCOMPARE(row.oldName(), QString("a.txt")); // recomputed from the entry itself
    QCOMPARE(row.oldPath(), QString("/d"));
    QCOMPARE(row.newName(), QString("c.txt"));
}

void TestRenameInfo::doRename_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("newPath"); // "=" keeps the old path
    QTest::addColumn<QString>("newName");
    // 1 means renamed, 0 nothing to do, and -1 refused or failed with the entry left in place.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("expected"); // the entry's place afterwards

    QTest::newRow("rename in top") << "a.txt"
                                   << "="
                                   << "b.txt" << 1 << "b.txt";
    QTest::newRow("rename nested") << "d/e/a.txt"
                                   << "="
                                   << "b.txt" << 1 << "d/e/b.txt";
    QTest::newRow("unchanged") << "d/a.txt"
                               << "="
                               << "a.txt" << 0 << "d/a.txt";
    QTest::newRow("chinese") << "d/a.txt"
                             << "="
                             << "照片 一.txt" << 1 << "d/照片 一.txt";
    QTest::newRow("slash in name") << "d/a.txt"
                                   << "="
                                   << "x/b.txt" << -1 << "d/a.txt";
    QTest::newRow("leading slash in name") << "d/a.txt"
                                           << "="
                                           << "/b.txt" << -1 << "d/a.txt";
#ifdef Q_OS_WIN
    QTest::newRow("backslash in name") << "d/a.txt"
                                       << "="
                                       << "x\\b.txt" << -1 << "d/a.txt";
#else
    QTest::newRow("backslash in name is a character") << "d/a.txt"
                                                      << "="
                                                      << "x\\b.txt" << 1 << "d/x\\b.txt";
#endif
    // 0xD83D is a high surrogate, the first half of a UTF-16 pair. Without the second half it has
    // no valid UTF-8 form, so it could not be written faithfully as a UTF-8 name.
    QTest::newRow("half a character")
        << "d/a.txt"
        << "=" << QStringLiteral("x") + QChar(0xD83D) << -1 << "d/a.txt";
    QTest::newRow("empty name") << "d/a.txt"
                                << "="
                                << "" << -1 << "d/a.txt";
    QTest::newRow("dot") << "d/a.txt"
                         << "="
                         << "." << -1 << "d/a.txt";
    QTest::newRow("dot dot") << "d/a.txt"
                             << "="
                             << ".." << -1 << "d/a.txt";
    // The target directory /e exists, as doRename makes it for every row, so the refusal is due to
    // the changed path and not to a missing directory.
    QTest::newRow("other path") << "d/a.txt"
                                << "/e"
                                << "a.txt" << -1 << "d/a.txt";
    QTest::newRow("path emptied") << "d/a.txt"
                                  << ""
                                  << "b.txt" << -1 << "d/a.txt";
}

void TestRenameInfo::doRename()
{
    QFETCH(QString, entry);
    QFETCH(QString, newPath);
    TestTree tree;
    QVERIFY(tree.make({entry, "e/"}));
    const QStringList before = tree.entries();

    HRenameInfo info = recordFor(tree, entry);
    // The = mark is needed because an empty new path is a value under test, in the row "path
    // emptied".
    if (newPath != "=")
        info.setNewPath(newPath);
    QFETCH(QString, newName);
    info.setNewName(newName);
    QTEST(info.doRename(), "result");

    QFETCH(QString, expected);
    // The tree writes a file's own relative path into it, so the text read at the expected place
    // proves that this very entry is there. The count below shows that the rename left no extra
    // entry and lost none.
    QCOMPARE(tree.read(expected), entry.toUtf8());
    QCOMPARE(tree.entries().size(), before.size());
}

void TestRenameInfo::doRenameCaseOnly()
{
    TestTree tree;
    QVERIFY(tree.make({"photo.JPG"}));
    HRenameInfo info = recordFor(tree, "photo.JPG");
    // On a file system that ignores letter case the new name already seems taken, by the entry
    // itself. A check for an occupied target must not refuse that.
    info.setNewName("photo.jpg");
    QCOMPARE(info.doRename(), 1);
    QVERIFY(tree.exists("photo.jpg"));
    QVERIFY(!tree.exists("photo.JPG"));
}

void TestRenameInfo::doRenameNeverOverwrites_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("occupant");
    QTest::newRow("file onto file") << "a.txt"
                                    << "b";
    QTest::newRow("file onto empty dir") << "a.txt"
                                         << "b/";
    QTest::newRow("file onto full dir") << "a.txt"
                                        << "b/inner.txt";
    // POSIX rename replaces an empty directory with another directory without an error, and a file
    // with a file, so relying on that call to fail would not be enough in these cases.
    QTest::newRow("dir onto empty dir") << "a/"
                                        << "b/";
    QTest::newRow("dir onto file") << "a/"
                                   << "b";
}

void TestRenameInfo::doRenameNeverOverwrites()
{
    QFETCH(QString, entry);
    QFETCH(QString, occupant);
    TestTree tree;
    QVERIFY(tree.make({entry, occupant}));
    const QStringList before = tree.entries();

    const bool isDir = entry.endsWith('/');
    HRenameInfo info = recordFor(tree, isDir ? entry.chopped(1) : entry);
    if (isDir)
        info.setNewPath("/b");
    else
        info.setNewName("b");
    QCOMPARE(info.doRename(), -1);
    QCOMPARE(tree.entries(), before);
    if (!occupant.endsWith('/') && !occupant.contains('/'))
        QCOMPARE(tree.read(occupant), occupant.toUtf8());
}

void TestRenameInfo::doRenameVanishedEntry()
{
    TestTree tree;
    QVERIFY(tree.make({"a.txt"}));
    HRenameInfo info = recordFor(tree, "a.txt");
    QVERIFY(QFile::remove(tree.path("a.txt")));
    // QFileInfo caches what it has read, so a fresh one is set after the removal and the record
    // sees the entry as gone.
    info.setFileInfo(QFileInfo(tree.path("a.txt")));
    info.setNewName("b.txt");
    QCOMPARE(info.doRename(), -1);
    QVERIFY(!tree.exists("b.txt"));
}

void TestRenameInfo::doRenameDirectory()
{
    TestTree tree;
    QVERIFY(tree.make({"2020/May/a.txt", "2021/"}));

    HRenameInfo nested = recordFor(tree, "2020/May");
    // Only the last part differs, May against June, so this is a rename in place. The file inside
    // keeps its text, the old path, which shows that the directory kept its content.
    nested.setNewPath("/2020/June");
    QCOMPARE(nested.doRename(), 1);
    QCOMPARE(tree.read("2020/June/a.txt"), QByteArray("2020/May/a.txt"));

    // A changed parent part would move the directory elsewhere.
    HRenameInfo moved = recordFor(tree, "2020/June");
    moved.setNewPath("/2021/June");
    QCOMPARE(moved.doRename(), -1);
    // The same record is tried again after a refusal, so a failed doRename must leave it fit for
    // use. /2020 is the directory's own parent, /2020/.. ends in a component that is no name, and
    // the empty path is the top.
    moved.setNewPath("/2020");
    QCOMPARE(moved.doRename(), -1);
    moved.setNewPath("/2020/..");
    QCOMPARE(moved.doRename(), -1);
    moved.setNewPath("");
    QCOMPARE(moved.doRename(), -1);
    QVERIFY(tree.exists("2020/June/a.txt"));

    HRenameInfo top = recordFor(tree, "2021");
    top.setNewPath("/2022");
    QCOMPARE(top.doRename(), 1);
    QVERIFY(tree.exists("2022"));
}

// No GUI application object is made, so the test runs without a display. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRenameInfo)
#include "tst_renameinfo.moc"
