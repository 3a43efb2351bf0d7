/*
 * Runs the command line's runner and report writer over small test trees and compares what they
 * list, rename and print with fixed expectations. The runner is always used in one order: fill its
 * settings, search(), then at most one of preview() and execute(), after which entries are read by
 * index. The report tests reach that sequence through reportOf(), which also writes and loads a
 * one-rule configuration and returns the bytes of the report. Listings and text reports are
 * compared row by row, so the sort order of search() matters to them as well.
 */
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include "cli/clireport.h"
#include "cli/clirunner.h"
#include "engine/record/hrenameinfo.h"
#include "engine/system/hfilesystem.h"
#include "rules/hpinyintable.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

// textReport_data() has a column of this type, and QtTest keeps column values through Qt's
// meta-type system. The macro specialises a Qt template, so it has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(CliCounts)

namespace {

// Entries as the runner lists them: relative old path, "/" suffix for directories.
QStringList listed(const CliRunner &runner, bool visibleOnly = false)
{
    // Keeps the runner's index order, so a comparison with the result checks the sorting too.
    QStringList result;
    for (int i = 0; i < runner.count(); ++i) {
        // count() includes entries the filter hides; they are left out only on request.
        if (visibleOnly && !runner.isVisible(i))
            continue;
        // An empty old name marks a directory, whose own name is then the end of its path. The "/"
        // makes it visible in the expectations: directory a holding b.txt gives "a/" and
        // "a/b.txt".
        const HRenameInfo *info = runner.entry(i);
        result << CliRunner::relativeOld(*info) + (info->oldName().isEmpty() ? "/" : "");
    }
    return result;
}

// A configuration whose only rule puts prefix before every name.
QByteArray prefixConfig(const QString &prefix)
{
    // The prefix goes in as it is, without XML escaping, so it must hold no "<" or "&". With an
    // empty prefix the rule is still there and loads, but inserts nothing; the "without rules"
    // rows of the report rely on this.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cfg><rules>"
                          "<rule><RuleType>AddText</RuleType><RuleName>添加文本</RuleName>"
                          "<AddText>%1</AddText><Refer>1</Refer><Position>0</Position>"
                          "<ReferText/><ReferText2/></rule></rules></cfg>\n")
        .arg(prefix)
        .toUtf8();
}

// Runs a prefix over the tree as zelvane-cli does and returns the report.
QByteArray reportOf(const TestTree &tree, const QString &prefix, int target, const QString &filter,
                    bool execute, CliFormat format, CliCounts *counts = nullptr)
{
    // The configuration lies in a tree of its own. Inside the searched tree it would be listed,
    // counted and renamed along with the entries under test.
    TestTree config;
    if (!config.file("quorlin.cfg", prefixConfig(prefix)))
        return "no configuration";
    CliRunner runner;
    // An empty string means loaded. Otherwise the message is returned in place of the report, so
    // that the caller's comparison fails and shows it; *counts stays untouched then.
    const QString error = runner.loadConfig(config.path("quorlin.cfg"));
    if (!error.isEmpty())
        return error.toUtf8();
    // A reference, so the assignments change the runner's own settings. They have to be complete
    // before search().
    HSearchSettings &settings = runner.settings();
    settings.topPath = tree.path();
    settings.renameTarget = target;
    settings.filterText = filter;
    runner.search();
    if (execute)
        runner.execute();
    else
        runner.preview();
    // Without an array of its own to write to, QBuffer uses an internal one, which data() returns
    // at the end.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const CliCounts c = writeReport(runner, tree.path(), execute, format, &out);
    if (counts)
        *counts = c;
    return out.data();
}

} // namespace

// QtTest calls the private slots as tests and takes a slot ending in _data as the table of its
// namesake, which then runs once per row. stateHome is a member so that it exists before the first
// test starts and outlasts the last one.
class TestCliRunner : public QObject
{
    Q_OBJECT

    TempStateHome stateHome; // executions journal there

private slots:
    void order_data();
    void order();
    void filter_data();
    void filter();
    void executeRenamesVisibleOnly();
    void loadConfigRefuses_data();
    void loadConfigRefuses();
    void missingDataNamed();
    void textReport_data();
    void textReport();
    void jsonReport_data();
    void jsonReport();
    void jsonKeepsBytesApart();
};

// Entries are given out of order wherever the order is the point. As the rows show, target 0 lists
// files, 1 directories and 2 both.
void TestCliRunner::order_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("top files first, subdirectories after")
        << QStringList{"y.txt", "x.txt", "b/2.txt", "a/1.txt"} << 0
        << QStringList{"x.txt", "y.txt", "a/1.txt", "b/2.txt"};
    // By character code "B" (0x42) sorts before "a" (0x61), which would give B, a, c.
    QTest::newRow("names ignoring case") << QStringList{"d/c.txt", "d/B.txt", "d/a.txt"} << 0
                                         << QStringList{"d/a.txt", "d/B.txt", "d/c.txt"};
    QTest::newRow("subdirectories ignoring case")
        << QStringList{"B/1.txt", "a/2.txt", "C/3.txt"} << 0
        << QStringList{"a/2.txt", "B/1.txt", "C/3.txt"};
    // Compared character by character, DSC_10 would come before DSC_2, because "1" is less than
    // "2". Digits are compared as whole numbers instead: 1, 2, 10.
    QTest::newRow("numbers as numbers") << QStringList{"DSC_10.jpg", "DSC_2.jpg", "DSC_1.jpg"} << 0
                                        << QStringList{"DSC_1.jpg", "DSC_2.jpg", "DSC_10.jpg"};
    // Compared as whole strings, "a b" would come before "a/b", since a space (0x20) is less than
    // "/" (0x2F). Part by part, "a" comes before "a b", so everything below a/ stays together.
    // Numbers count in directory names too: 9 before 10.
    QTest::newRow("subdirectories part by part")
        << QStringList{"a/1.txt", "a b/2.txt", "a/b/3.txt", "10/x", "9/x"} << 0
        << QStringList{"9/x", "10/x", "a/1.txt", "a/b/3.txt", "a b/2.txt"};
    // The file a/x.txt is in the tree but must not be listed; a/ appears although only its
    // contents were named.
    QTest::newRow("directories only")
        << QStringList{"a/b/", "c/", "a/x.txt"} << 1 << QStringList{"a/", "a/b/", "c/"};
    // A directory comes before what lies in it.
    QTest::newRow("both") << QStringList{"t.txt", "a/b/f.txt", "c/"} << 2
                          << QStringList{"t.txt", "a/", "a/b/", "a/b/f.txt", "c/"};
}

void TestCliRunner::order()
{
    QFETCH(QStringList, entries);
    QFETCH(int, target);
    TestTree tree;
    QVERIFY(tree.make(entries));

    CliRunner runner;
    runner.settings().topPath = tree.path();
    runner.settings().renameTarget = target;
    runner.search();
    // No rule is loaded and neither preview() nor execute() has run: the order comes from search()
    // alone.
    QTEST(listed(runner), "expected");
    // A second search starts afresh rather than appending.
    runner.search();
    QTEST(listed(runner), "expected");
}

// A pattern without wildcards may match anywhere in the text, one with wildcards has to cover all
// of it. An entry is visible if its name or its subdirectory matches.
void TestCliRunner::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("visible");

    // The five entries in listing order: three files and the two directories that making them
    // creates.
    const QStringList all{"notes.txt", "2020/", "2020/IMG_1.JPG", "2020/May/",
                          "2020/May/IMG_2.jpg"};
    QTest::newRow("empty shows all") << "" << all;
    QTest::newRow("name") << "IMG" << QStringList{"2020/IMG_1.JPG", "2020/May/IMG_2.jpg"};
    QTest::newRow("letter case aside")
        << "jpg" << QStringList{"2020/IMG_1.JPG", "2020/May/IMG_2.jpg"};
    QTest::newRow("a wildcard over the whole name")
        << "*_2.JPG" << QStringList{"2020/May/IMG_2.jpg"};
    // ";" separates patterns, and one match is enough. "ma?" finds the directory May by its name,
    // but not the file in it: the file's subdirectory has 2020 in front, and the pattern would
    // have to cover that as well.
    QTest::newRow("one of two patterns") << "*.txt;ma?" << QStringList{"notes.txt", "2020/May/"};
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
    HSearchSettings &settings = runner.settings();
    settings.topPath = tree.path();
    settings.renameTarget = 2;
    QFETCH(QString, filter);
    settings.filterText = filter;
    runner.search();
    // The filter hides entries without removing them, so the count is 5 in every row, even where
    // nothing matches.
    QCOMPARE(runner.count(), 5);
    QTEST(listed(runner, true), "visible");
}

void TestCliRunner::executeRenamesVisibleOnly()
{
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.log"}));
    CliRunner runner;
    runner.settings().topPath = tree.path();
    runner.settings().filterText = "txt";
    runner.search();
    // b.log does not contain "txt" and is hidden, yet it keeps its index 1, which the outcomes
    // below are read by.
    QCOMPARE(listed(runner), (QStringList{"a.txt", "b.log"}));

    // Without rules nothing changes, and the hidden entry is not even tried.
    QCOMPARE(runner.execute(), 0);
    // Entry 0 was tried and found to need no renaming. Entry 1 still has the outcome Preview,
    // which is how a row that execute() passed over can be told from one it tried.
    QCOMPARE(runner.outcome(0), HOutcome::Unchanged);
    QCOMPARE(runner.outcome(1), HOutcome::Preview);
    QCOMPARE(tree.entries(), (QStringList{"a.txt", "b.log"}));
}

void TestCliRunner::loadConfigRefuses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // %1: the file's name

    // Neither element is closed, so the XML reader fails before any rule is looked at.
    QTest::newRow("unparsable") << QByteArray("<cfg><rules>") << "无法解析配置文件：%1";
    // Running the rest of the chain would rename differently from what was saved.
    QTest::newRow("unknown rule type")
        << QByteArray("<cfg><rules><rule><RuleType>Shout</RuleType></rule></rules></cfg>")
        << "配置文件中有 1 条规则无法识别：%1";
    // The number in the message counts only the rules not recognised: the AddText rule beside it
    // does not raise it to 2.
    QTest::newRow("rule without type, beside a known one")
        << QByteArray("<cfg><rules><rule/><rule><RuleType>AddText</RuleType></rule></rules></cfg>")
        << "配置文件中有 1 条规则无法识别：%1";
}

void TestCliRunner::loadConfigRefuses()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    TestTree tree;
    QVERIFY(tree.file("z.cfg", content));
    CliRunner runner;
    // loadConfig() returns its error as text. The message names the file by the full path passed
    // in, so that path is filled in for %1 here.
    QCOMPARE(runner.loadConfig(tree.path("z.cfg")), error.arg(tree.path("z.cfg")));
}

void TestCliRunner::missingDataNamed()
{
    // A rule without its data is named, and its names stay as they are.
    TestTree tree;
    QVERIFY(tree.make({"银行.txt"}));
    // Two rules of the same type that differ only in their action. Only the second is reported
    // below, as number 2, so rules are numbered from 1 and the missing table concerns only the
    // action that uses it.
    QVERIFY(tree.file("z.cfg", "<cfg><rules>"
                               "<rule><RuleType>ConvertText</RuleType><Action>4</Action></rule>"
                               "<rule><RuleType>ConvertText</RuleType><Action>3</Action></rule>"
                               "</rules></cfg>"));
    // The search paths are static and would carry over into later tests. A failing QCOMPARE
    // returns from the function at once, so only a destructor is sure to restore them.
    struct Restore
    {
        ~Restore() { HPinyinTable::setSearchPaths({}); }
    } restore;
    // The directory none is not created, so no table can be found there.
    HPinyinTable::setSearchPaths({tree.path("none/pinyin.tab")});
    CliRunner runner;
    // Missing data is no loading error: the chain loads, and missingData() reports the rule
    // separately.
    QCOMPARE(runner.loadConfig(tree.path("z.cfg")), QString());
    QCOMPARE(runner.missingData(),
             QStringList{"第 2 条规则“转换文字”：转换数据缺失（拼音读音表 pinyin.tab），"
                         "这条规则不改动任何名称"});
    runner.settings().topPath = tree.path();
    runner.search();
    runner.preview();
    // z.cfg lies in the searched tree this time and is listed beside the .txt file, which makes
    // two.
    QCOMPARE(runner.count(), 2);
    for (int i = 0; i < runner.count(); ++i)
        QCOMPARE(CliRunner::relativeNew(*runner.entry(i)),
                 CliRunner::relativeOld(*runner.entry(i)));

    // The same runner is asked again without loading anew. missingData() therefore has to go by
    // the search paths in force at the call, not by a result kept from loadConfig().
    HPinyinTable::setSearchPaths({});
    QVERIFY(runner.missingData().isEmpty());
}

// Fields are separated by raw tabs. A preview line holds the old and the new path, and after them
// status and reason if the row is refused; an execution puts the status first. In the counts, the
// seventh value is the number of name conflicts.
void TestCliRunner::textReport_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("prefix"); // empty: a rule that changes nothing
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("execute");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<CliCounts>("counts");

    // found, shown, changed, renamed, unchanged, failed
    QTest::newRow("preview without rules: every entry stays")
        << QStringList{"a.txt", "d/b.txt"} << ""
        << "" << false
        << QStringList{"a.txt\ta.txt", "d/b.txt\td/b.txt",
                       "共 2 项：0 项将改名，2 项不变（预览，未改名）"}
        << CliCounts{2, 2, 0, 0, 0, 0};
    // The prefix goes before the name, not before the path: d/b.txt becomes d/X_b.txt. Changed is
    // 2 while renamed stays 0, because a preview renames nothing.
    QTest::newRow("preview of a prefix changes no file")
        << QStringList{"a.txt", "d/b.txt"} << "X_"
        << "" << false
        << QStringList{"a.txt\tX_a.txt", "d/b.txt\td/X_b.txt",
                       "共 2 项：2 项将改名，0 项不变（预览，未改名）"}
        << CliCounts{2, 2, 2, 0, 0, 0};
    // Found still counts both files; shown and changed count only the one that passes the filter.
    QTest::newRow("filtered entries neither listed nor counted as shown")
        << QStringList{"a.txt", "b.log"} << "X_"
        << "txt" << false
        << QStringList{"a.txt\tX_a.txt",
                       "共 2 项，1 项被过滤：1 项将改名，0 项不变（预览，未改名）"}
        << CliCounts{2, 1, 1, 0, 0, 0};
    QTest::newRow("execution: status word first")
        << QStringList{"a.txt", "d/b.txt"} << "X_"
        << "" << true
        << QStringList{"改名成功\ta.txt\tX_a.txt", "改名成功\td/b.txt\td/X_b.txt",
                       "共 2 项：改名成功 2，不需改名 0，改名失败 0"}
        << CliCounts{2, 2, 2, 2, 0, 0};
    // Only an execution fills the unchanged count. The preview without rules above has 0 there,
    // although its summary line speaks of 2 unchanged entries.
    QTest::newRow("execution without rules: nothing to rename")
        << QStringList{"a.txt"} << ""
        << "" << true
        << QStringList{"不需改名\ta.txt\ta.txt", "共 1 项：改名成功 0，不需改名 1，改名失败 0"}
        << CliCounts{1, 1, 0, 0, 1, 0};
    // a.txt takes the name X_a.txt gives up in the same run.
    QTest::newRow("execution: a name freed in the same run is taken")
        << QStringList{"a.txt", "X_a.txt"} << "X_"
        << "" << true
        << QStringList{"改名成功\ta.txt\tX_a.txt", "改名成功\tX_a.txt\tX_X_a.txt",
                       "共 2 项：改名成功 2，不需改名 0，改名失败 0"}
        << CliCounts{2, 2, 2, 2, 0, 0};
    // The name is held by a directory the search does not list: never replaced.
    QTest::newRow("execution: a refused row is counted, with its reason")
        << QStringList{"a.txt", "X_a.txt/"} << "X_"
        << "" << true
        << QStringList{"名称冲突\ta.txt\tX_a.txt\t已有名为“X_a.txt”的条目，它不在这次改名之列",
                       "共 1 项：改名成功 0，不需改名 0，改名失败 0，名称冲突 1"}
        << CliCounts{1, 1, 1, 0, 0, 0, 1, 0};
    // Each byte that cannot be decoded becomes a backslash, an x and two hex digits. In the
    // literal, the "u" after \xfe is no hex digit and so ends the escape.
    QTest::newRow("bytes that are no UTF-8 are written as \\xFF, not lost to U+FFFD")
        << QStringList{HFileSystem::decodeName("bad\xff\xfeutf8")} << "X_"
        << "" << true
        << QStringList{"改名成功\tbad\\xFF\\xFEutf8\tX_bad\\xFF\\xFEutf8",
                       "共 1 项：改名成功 1，不需改名 0，改名失败 0"}
        << CliCounts{1, 1, 1, 1, 0, 0};
    // Both names would change, so changed is 2. The summary takes the conflict off: 2 - 1 = 1 to
    // rename, and 2 - 2 = 0 unchanged.
    QTest::newRow("preview: a refused row says so and is not counted as to rename")
        << QStringList{"a.txt", "b.txt", "X_a.txt/"} << "X_"
        << "" << false
        << QStringList{"a.txt\tX_a.txt\t名称冲突\t已有名为“X_a.txt”的条目，它不在这次改名之列",
                       "b.txt\tX_b.txt",
                       "共 2 项：1 项将改名，0 项不变，名称冲突 1（预览，未改名）"}
        << CliCounts{2, 2, 2, 0, 0, 0, 1, 0};
    // A name may hold any byte but '/' and NUL: a raw tab or line break would
    // split an entry over fields or lines.
    QTest::newRow("preview: a tab, a line break or a control character in a name is escaped")
        << QStringList{"n\nl.txt", "t\tb.txt", "c\x1b[2J.txt"} << "X_"
        << "" << false
        << QStringList{"c\\x1b[2J.txt\tX_c\\x1b[2J.txt", "n\\nl.txt\tX_n\\nl.txt",
                       "t\\tb.txt\tX_t\\tb.txt", "共 3 项：3 项将改名，0 项不变（预览，未改名）"}
        << CliCounts{3, 3, 3, 0, 0, 0};
    // The name holds a backslash followed by "t". Written singly, it would read like the escape
    // for a tab.
    QTest::newRow("execution: a backslash is doubled, so that it starts no escape")
        << QStringList{"a\\tb.txt"} << "X_"
        << "" << true
        << QStringList{"改名成功\ta\\\\tb.txt\tX_a\\\\tb.txt",
                       "共 1 项：改名成功 1，不需改名 0，改名失败 0"}
        << CliCounts{1, 1, 1, 1, 0, 0};
}

void TestCliRunner::textReport()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, prefix);
    QFETCH(QString, filter);
    QFETCH(bool, execute);
    TestTree tree;
    QVERIFY(tree.make(entries));
    CliCounts counts;
    // Target 0 lists files only. This is why the directory X_a.txt/ in the conflict rows blocks a
    // name without being a row itself.
    const QByteArray out = reportOf(tree, prefix, 0, filter, execute, CliFormat::Text, &counts);
    // Skipping empty parts drops the empty string that split() yields after a final line break.
    QTEST(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts), "lines");
    QTEST(counts, "counts");
}

// The expectations are parsed before they are compared, so their spacing and the order of their
// keys do not matter. The order of the entries does.
void TestCliRunner::jsonReport_data()
{
    QTest::addColumn<bool>("execute");
    QTest::addColumn<QByteArray>("expected"); // TOP: the top directory

    // A directory takes the prefix in its own name, as a file does.
    QTest::newRow("preview") << false << QByteArray(R"({"mode":"preview","top":"TOP","entries":[
        {"type":"file","old":"a.txt","new":"X_a.txt","status":"preview","reason":""},
        {"type":"dir","old":"da","new":"X_da","status":"preview","reason":""}],
        "summary":{"found":3,"hidden":1,"shown":2,"changed":2,"conflict":0,"invalid":0,
                   "unreadable":0}})");
    // The summary counts outcomes only after an execution.
    QTest::newRow("execute") << true << QByteArray(R"({"mode":"execute","top":"TOP","entries":[
        {"type":"file","old":"a.txt","new":"X_a.txt","status":"renamed","reason":""},
        {"type":"dir","old":"da","new":"X_da","status":"renamed","reason":""}],
        "summary":{"found":3,"hidden":1,"shown":2,"changed":2,"conflict":0,"invalid":0,
                   "renamed":2,"unchanged":0,"failed":0,"cancelled":0,"unreadable":0}})");
}

void TestCliRunner::jsonReport()
{
    QFETCH(bool, execute);
    QFETCH(QByteArray, expected);
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.log", "da/"}));
    // Target 2 lists files and directories. The filter "a" matches a.txt and da but not b.log,
    // hence found 3, hidden 1, shown 2. An error text from reportOf() is no JSON and gives a null
    // document.
    const QJsonDocument doc =
        QJsonDocument::fromJson(reportOf(tree, "X_", 2, "a", execute, CliFormat::Json));
    QVERIFY(!doc.isNull());
    // The replacement is case-sensitive, so the key "top" stays as it is.
    expected.replace("TOP", tree.path().toUtf8());
    QCOMPARE(doc, QJsonDocument::fromJson(expected));
}

void TestCliRunner::jsonKeepsBytesApart()
{
    // Both names read "a\uFFFD.txt": only their bytes tell them apart.
    TestTree tree;
    QVERIFY(tree.make(
        {HFileSystem::decodeName("a\xff.txt"), HFileSystem::decodeName("a\xfe.txt"), "b.txt"}));
    const QJsonDocument doc =
        QJsonDocument::fromJson(reportOf(tree, "X_", 0, QString(), true, CliFormat::Json));
    QVERIFY(!doc.isNull());
    // A set, because the two names read the same as text and their order is not what is tested
    // here.
    QSet<QString> bytes;
    for (const QJsonValue &entry : doc.object().value("entries").toArray()) {
        const QJsonObject row = entry.toObject();
        QCOMPARE(row.value("status").toString(), QString("renamed"));
        if (row.value("old").toString() == QLatin1String("b.txt")) {
            // The byte fields appear only where the text alone does not identify the name.
            QVERIFY(!row.contains("old_bytes") && !row.contains("new_bytes"));
            continue;
        }
        QCOMPARE(row.value("old").toString(), QStringLiteral("a\uFFFD.txt"));
        QCOMPARE(row.value("new").toString(), QStringLiteral("X_a\uFFFD.txt"));
        // Old and new are joined into one string, so that a new name attached to the wrong old one
        // would show. Bytes outside UTF-8 are percent-encoded: 0xFF is written %FF.
        bytes << row.value("old_bytes").toString() + " " + row.value("new_bytes").toString();
    }
    QCOMPARE(bytes, (QSet<QString>{"a%FE.txt X_a%FE.txt", "a%FF.txt X_a%FF.txt"}));
    // The report could be right while the disk is wrong, so the names are also read back as raw
    // bytes.
    QCOMPARE(tree.rawEntries(), (QList<QByteArray>{"X_a\xfe.txt", "X_a\xff.txt", "X_b.txt"}));
}

// The tests need no window system, so a QCoreApplication is enough. The .moc file is included
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCliRunner)
#include "tst_clirunner.moc"
