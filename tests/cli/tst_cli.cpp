/*
 * Runs the built command-line program as a child process on throwaway directory trees and compares
 * its exit status, its two output streams and the names left on disk with what is expected. A test
 * lays out a tree, writes a configuration or preset with the string builders below, starts the
 * program through runProgram or its own QProcess, and reads the tree back. File contents serve as
 * identity: a file holds the path it was made under, so a wrong swap shows even when the set of
 * names is right. State goes through g_stateHome, which initTestCase must set before the first run
 * and which two tests redirect for a while. Journals pile up there from test to test, so tests
 * that undo the latest execution or count journals clear it first.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <cstdlib>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

#include "engine/journal/htoplock.h"
#include "engine/system/hfilesystem.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

namespace {

// What one run left behind. An exitCode of -1 means that the program did not start, was killed by
// a signal or did not end in time; the lists are then empty, and no expected status equals -1.
struct Run
{
    int exitCode = -1;
    QStringList out; // stdout lines
    QStringList err; // stderr lines
    // The output as it came. JSON parsing and the help tests need it, because out has lost its
    // blank lines.
    QByteArray stdoutBytes;
};

// Where the program's journals go: the test's own state directory.
QString g_stateHome;

// Whether a journal in `journals` holds a line that starts with `line`
// ("\nbegin ", "\ndone "): how far an execution under way has come.
bool anyJournalHolds(const QDir &journals, const QByteArray &line)
{
    // A directory that does not exist yet lists as empty, so polling may start before the program
    // has made its journal folder.
    for (const QString &name : journals.entryList(QDir::Files)) {
        // The whole file is read on each call. Searching with the leading line break finds the
        // word at the start of a line only, not inside a file name recorded in the journal.
        QFile f(journals.filePath(name));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(line))
            return true;
    }
    return false;
}

// Starts `program` with the test's state directory, in workDir if given, and
// gathers what it printed.
Run runProgram(const QString &program, const QStringList &args, const QString &workDir)
{
    // The QProcess is local: if the wait below times out, its destructor kills the child before
    // this function is left, so no stray run goes on renaming in a tree that is being removed.
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    // The rest of the environment is inherited from the test process, XDG_CONFIG_HOME included;
    // only the state directory is set here. It is read from g_stateHome at each call, so a test
    // can redirect later runs by assigning to it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), g_stateHome);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    // A program that hangs, crashes or cannot be started gives the untouched Run with exitCode -1,
    // and the caller's comparison of the status fails. The limit is 60 seconds.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.stdoutBytes = p.readAllStandardOutput();
    // Empty lines are dropped, so the sizes the tests check count the lines with text, and the
    // break at the end of the output adds no entry.
    r.out = QString::fromUtf8(r.stdoutBytes).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return r;
}

// ZELVANE_CLI_BINARY comes from the build and must be a string literal, since QStringLiteral
// pastes a prefix to it. Without a workDir the child shares the test's own working directory;
// tests that rely on the default quorlin.cfg have to pass the folder that holds it.
Run runCli(const QStringList &args, const QString &workDir = QString())
{
    return runProgram(QStringLiteral(ZELVANE_CLI_BINARY), args, workDir);
}

// A rule that puts text before the name with position 0 or behind it with -1: "_Y" at -1 turns
// 2020 into 2020_Y. The text goes in unescaped and before the position is filled in, so it must
// hold neither markup nor a percent sign followed by a digit.
QString addTextRule(const QString &text, int position = 0)
{
    return QStringLiteral("<rule><RuleType>AddText</RuleType><RuleName>添加文本</RuleName>"
                          "<AddText>%1</AddText><Refer>1</Refer><Position>%2</Position>"
                          "<ReferText/><ReferText2/></rule>")
        .arg(text)
        .arg(position);
}

// Numbers run 1, 2, 3 without padding and stand right before the name with nothing between: the
// second row y.txt becomes 2y.txt.
QString addNumberRule()
{
    return QStringLiteral("<rule><RuleType>AddNumber</RuleType><RuleName>添加序号</RuleName>"
                          "<AddText/><Refer>1</Refer><Position>0</Position><ReferText/>"
                          "<ReferText2/><Start>1</Start><Step>1</Step><Zero>0</Zero></rule>");
}

// HandleSuffix 1 lets the replacement reach the suffix as well. Both texts are filled in by one
// arg call, so a "%2" inside before would stay as it is; neither is escaped for XML. The RuleName
// matters too, since the message about a bad regular expression quotes it.
QString replaceRule(const QString &before, const QString &after)
{
    return QStringLiteral("<rule><RuleType>ReplaceText</RuleType><RuleName>替换文本</RuleName>"
                          "<Action>1</Action><Before>%1</Before><After>%2</After>"
                          "<HandleSuffix>1</HandleSuffix></rule>")
        .arg(before, after);
}

// The window's configuration file, written as the window writes it.
QByteArray config(const QString &top, const QString &rules, int target = 0,
                  const QString &filter = QString())
{
    // The target is 0 for files, 1 for directories and 2 for both, and the zero depth settings
    // mean no limit. The top directory and the filter are escaped, while rules is inserted as it
    // is because it is markup already. Filter and rules are filled in by one call, so a percent
    // sign in the filter cannot swallow the rules.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cfg>\n <path>\n"
                          "  <TopPath>%1</TopPath>\n  <RenameTarget>%2</RenameTarget>\n"
                          "  <FilterText>%3</FilterText>\n  <LimitDepth>0</LimitDepth>\n"
                          "  <PathDepth>0</PathDepth>\n </path>\n <rules>%4</rules>\n</cfg>\n")
        .arg(top.toHtmlEscaped())
        .arg(target)
        .arg(filter.toHtmlEscaped(), rules)
        .toUtf8();
}

// Written in the order in which the program lists them: the files of a directory come before those
// of its subdirectories. The numbering and row order tests depend on that.
const QStringList kPhotos{"x.txt", "y.txt", "a/1.txt", "b/2.txt"};

// A preset as the window saves it: a file of the settings folder's presets/.
bool writePreset(const TempStateHome &home, const QString &fileName, const QByteArray &content)
{
    // The folder matches the one the program reads presets from, below the configuration home that
    // the test state provides.
    const QString dir = home.configHome() + QStringLiteral("/zelvane/presets");
    QFile f(dir + QLatin1Char('/') + fileName);
    // The folder is made before the open, since && goes from left to right, and a short write
    // counts as failure. The file is closed when f goes out of scope, so the content is on disk
    // before the caller starts a run.
    return QDir().mkpath(dir) && f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace

// Qt Test runs the private slots in the order declared, after initTestCase. A slot whose name ends
// in _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once for each row with fresh local trees. Only stateHome outlives a row, so what a test leaves
// there is seen by the next one unless it is cleared.
class TestCli : public QObject
{
    Q_OBJECT

    TempStateHome stateHome;

private slots:
    // Runs before the tests, which is needed because runProgram hands g_stateHome to the child as
    // it finds it.
    void initTestCase()
    {
        QVERIFY(stateHome.isValid());
        g_stateHome = stateHome.path();
    }
    void rowWithoutCaptureTimeSaysWhy();
    void rowWithoutALineSaysWhy();
    void invalidNamesSayWhy_data();
    void invalidNamesSayWhy();
    void pinyinFromTheBuiltTable();
    void rulesThatGoByRowsAndFiles_data();
    void rulesThatGoByRowsAndFiles();
    void errorsChangeNothing_data();
    void errorsChangeNothing();
    void previewChangesNothing();
    void executeRenamesVisibleInWindowOrder();
    void failedRenameExitsOne();
    void overrides_data();
    void overrides();
    void json();
    void configPlace_data();
    void configPlace();
    void directoriesByTheirOwnNames_data();
    void directoriesByTheirOwnNames();
    void previewCountsOwnNames();
    void quietStderrWhenNotATerminal();
    void backslashIsACharacterOfAName();
    void helpInChinese_data();
    void helpInChinese();
    void helpExamplesRun();
    void usageErrorsInChinese_data();
    void usageErrorsInChinese();
    void undoRestoresTheLatest();
    void undoLeavesANewcomer();
    void undoNamedJournal_data();
    void undoNamedJournal();
    void nothingToUndo_data();
    void nothingToUndo();
    void unfinishedExecutionIsMentioned();
    void unreadableStateDirectory();
    void interruptedRunsStopWhole_data();
    void interruptedRunsStopWhole();
    void presets();
    void presetErrors_data();
    void presetErrors();
    void selection_data();
    void selection();
    void selectionConflictsWithEntriesBeside();
    void anotherRunOnTheTree_data();
    void anotherRunOnTheTree();
    void foreignJournalNeedsForce_data();
    void foreignJournalNeedsForce();
    void reportThatCannotBeWritten_data();
    void reportThatCannotBeWritten();
    void pathsPastTheSystemsLimit();
    void journalOnAFullDisk();
    void selectionPathsAreBytes();
    void stopDuringTheLastGroupChangesNoOutcome();
};

void TestCli::rowWithoutCaptureTimeSaysWhy()
{
    // Add Time with the time taken: a file that is no photo stays, and the
    // line says why, in a preview as after an execution.
    TestTree tree;
    // One file that holds no picture data, so there is no capture time to be read from it.
    QVERIFY(tree.make({"a.txt"}));
    TestTree cfgDir;
    const QString rule = QStringLiteral(
        "<rule><RuleType>AddTime</RuleType><AddText/><Refer>1</Refer><Position>0</Position>"
        "<TimeSource>5</TimeSource><TimeFormat>1</TimeFormat></rule>");
    // The configuration lies in a tree of its own; inside the searched tree it would be listed and
    // renamed like the other files.
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rule)));
    const Run preview = runCli({"--config", cfgDir.path("z.cfg")});
    QCOMPARE(preview.exitCode, 0);
    // A preview row reads old path, new path, status, reason. A row left alone for a reason is no
    // failure, so the exit status is 0. Taking the row with value(0) gives an empty string when
    // nothing was printed, and the comparison fails instead of the test aborting.
    QCOMPARE(preview.out.value(0), QStringLiteral("a.txt\ta.txt\t不需改名\t没有拍摄时间"));
    const Run execute = runCli({"--config", cfgDir.path("z.cfg"), "--execute"});
    QCOMPARE(execute.exitCode, 0);
    // After an execution the status comes first: status, old path, new path, reason.
    QCOMPARE(execute.out.value(0), QStringLiteral("不需改名\ta.txt\ta.txt\t没有拍摄时间"));
    QCOMPARE(tree.entries(), QStringList{"a.txt"});
}

void TestCli::rowWithoutALineSaysWhy()
{
    TestTree tree;
    // Two rows for a list of one line: a.txt takes the line, and b.txt finds none left.
    QVERIFY(tree.make({"a.txt", "b.txt"}));
    TestTree cfgDir;
    const QString rule =
        QStringLiteral("<rule><RuleType>FromList</RuleType><Names>甲</Names></rule>");
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rule)));
    const Run preview = runCli({"--config", cfgDir.path("z.cfg")});
    QCOMPARE(preview.exitCode, 0);
    // Index 1 is the second row. It keeps its name and carries the reason, and the run still ends
    // with 0.
    QCOMPARE(preview.out.value(1), QStringLiteral("b.txt\tb.txt\t不需改名\t列表中没有对应的名称"));
}

// The two rows differ in how far the pattern reaches. With suffix 1 the pattern ".*" covers all of
// img1.jpg and leaves nothing; with suffix 0 the pattern "img\d" sees only img1, and ".jpg"
// remains.
void TestCli::invalidNamesSayWhy_data()
{
    QTest::addColumn<QString>("pattern"); // replaced by nothing, as a regular expression
    QTest::addColumn<int>("suffix");      // HandleSuffix
    QTest::addColumn<QString>("line");

    // The new path is empty here, which shows as two tabs in a row.
    QTest::newRow("whole name gone: empty, as the window says")
        << ".*" << 1 << QStringLiteral("img1.jpg\t\t名称无效\t新名称为空");
    QTest::newRow("all before the suffix gone: no hidden file")
        << "img\\d" << 0 << QStringLiteral("img1.jpg\t.jpg\t名称无效\t新名称只剩后缀名");
}

void TestCli::invalidNamesSayWhy()
{
    // Only two columns are fetched; QTEST below looks up the third by its name in the current row.
    QFETCH(QString, pattern);
    QFETCH(int, suffix);
    TestTree tree;
    QVERIFY(tree.make({"img1.jpg"}));
    TestTree cfgDir;
    const QString rule = QStringLiteral("<rule><RuleType>ReplaceText</RuleType><Action>1</Action>"
                                        "<Before>%1</Before><After/><RegExp>1</RegExp>"
                                        "<HandleSuffix>%2</HandleSuffix></rule>")
                             .arg(pattern)
                             .arg(suffix);
    // The pattern is put into the XML as it is, so a row must not use characters such as < or & in
    // it.
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rule)));
    const Run preview = runCli({"--config", cfgDir.path("z.cfg")});
    // The refused name is still shown in the second column, so that the reason can be understood
    // next to it.
    QTEST(preview.out.value(0), "line");
    QCOMPARE(tree.entries(), QStringList{"img1.jpg"});
}

void TestCli::pinyinFromTheBuiltTable()
{
    // The program finds the table the build made beside it, and says nothing on stderr.
    TestTree tree;
    // The second character of 银行 is read xing in many other words and hang in this one, so the
    // expected yinhang needs a lookup by word. The ASCII letters, the digits and the suffix must
    // pass through unchanged.
    QVERIFY(tree.make({"IMG_银行2024.jpg"}));
    TestTree cfgDir;
    const QString rule = QStringLiteral("<rule><RuleType>ConvertText</RuleType><Action>3</Action>"
                                        "<HandleSuffix>0</HandleSuffix></rule>");
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rule)));
    const Run r = runCli({"--config", cfgDir.path("z.cfg"), "--execute"});
    // Comparing stderr first makes a failure print the program's own message, where the exit
    // status alone would say little.
    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(tree.entries(), QStringList{"IMG_yinhang2024.jpg"});
}

// The trees in the after column are listed in sorted order, directories with a slash at the end.
void TestCli::rulesThatGoByRowsAndFiles_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("numbering starts again in each directory")
        << kPhotos
        << "<rule><RuleType>AddNumber</RuleType><Refer>1</Refer><Position>0</Position>"
           "<Reset>1</Reset></rule>"
        << QString() << QStringList{"1x.txt", "2y.txt", "a/", "a/11.txt", "b/", "b/12.txt"};
    // Position -1 together with HandleSuffix 0 means the end of the stem, so 1.txt in 甲 becomes
    // 1甲.txt and not 1.txt甲.
    QTest::newRow("the folder's name before the suffix")
        << QStringList{"甲/1.txt", "b/2.txt"}
        << "<rule><RuleType>AddInfo</RuleType><Refer>1</Refer><Position>-1</Position>"
           "<HandleSuffix>0</HandleSuffix><Source>1</Source></rule>"
        << QString() << QStringList{"b/", "b/2b.txt", "甲/", "甲/1甲.txt"};
    // The filter hides x.txt and a/1.txt: the list's lines go to the rows shown.
    QTest::newRow("names from a list for the rows shown, in order")
        << kPhotos << "<rule><RuleType>FromList</RuleType><Names>甲\n乙\n丙\n</Names></rule>"
        << "y;2" << QStringList{"a/", "a/1.txt", "b/", "b/乙.txt", "x.txt", "甲.txt"};
}

void TestCli::rulesThatGoByRowsAndFiles()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, rule);
    QFETCH(QString, filter);
    TestTree tree;
    QVERIFY(tree.make(entries));
    TestTree cfgDir;
    // Target 0 limits the run to files, so the folders keep their names in the expected trees.
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rule, 0, filter)));
    const Run r = runCli({"--config", cfgDir.path("z.cfg"), "--execute"});
    QCOMPARE(r.err, QStringList());
    QCOMPARE(r.exitCode, 0);
    QTEST(tree.entries(), "after");
}

// The rows hold placeholders because the tree is made later, per row. In the row with the unknown
// rule type, the replacement of "AddText<" hits just the value of RuleType, as the tags of that
// name are followed by ">"; the chain thus holds one good rule and one that cannot be recognised.
void TestCli::errorsChangeNothing_data()
{
    QTest::addColumn<QStringList>("args"); // "@cfg" is the config file, "@top" the tree
    QTest::addColumn<QByteArray>("cfg");   // config content; empty: no file
    QTest::addColumn<QString>("said");     // how the message begins, if it matters; @top as above

    // The top directory is left empty, so a directory has to come from the arguments. The row
    // without arguments relies on this to get its error.
    const QByteArray good = config(QString(), addTextRule("new_"));
    QTest::newRow("unknown option") << QStringList{"--bogus", "@top"} << good << QString();
    QTest::newRow("bad target") << QStringList{"--target", "pictures", "@top"} << good << QString();
    QTest::newRow("negative depth") << QStringList{"--depth", "-1", "@top"} << good << QString();
    QTest::newRow("depth not a number")
        << QStringList{"--depth", "two", "@top"} << good << QString();
    // The option stands last on purpose of the row: nothing follows that could serve as its value.
    QTest::newRow("depth without value") << QStringList{"@top", "--depth"} << good << QString();
    // An empty content means that no file is written, so the working directory has no
    // configuration to offer.
    QTest::newRow("missing config") << QStringList{"@top"} << QByteArray() << QString();
    QTest::newRow("config not xml")
        << QStringList{"@top"} << QByteArray("<cfg><path>") << QString();
    QTest::newRow("config of another root")
        << QStringList{"@top"} << QByteArray("<?xml version=\"1.0\"?><settings/>") << QString();
    // Running the rest of a chain would rename differently than the user saved.
    QTest::newRow("unknown rule type")
        << QStringList{"@top"}
        << config(QString(), addTextRule("new_") + addTextRule("x").replace("AddText<", "addtext<"))
        << QString();
    // A rule that cannot work would leave every name as it is without a word.
    QTest::newRow("a regular expression that is none")
        << QStringList{"@top"}
        << config(QString(), addTextRule("new_") + replaceRule("(a", "b").replace(
                                                       "<Action>", "<RegExp>1</RegExp><Action>"))
        << "zelvane-cli: 第 2 条规则“替换文本”：正则表达式无效";
    QTest::newRow("no directory anywhere") << QStringList{} << good << QString();
    // Read without end, or into more memory than there is, before.
    QTest::newRow("a device as the configuration file")
        << QStringList{"--config", "/dev/zero", "@top"} << good
        << QStringLiteral("zelvane-cli: 无法读取配置文件 /dev/zero：不是普通文件");
    // The padding is white space after the root element, which is still well-formed XML. The size,
    // 16 MiB plus the length of the rules, is therefore the one ground on which this file can be
    // refused.
    QTest::newRow("a configuration file larger than 16 MiB")
        << QStringList{"--config", "@top/cfg/quorlin.cfg", "@top"}
        << QByteArray(good).append(16 * 1024 * 1024, ' ')
        << QStringLiteral("zelvane-cli: 无法读取配置文件 @top/cfg/quorlin.cfg：文件大于 16 MiB");
    QTest::newRow("directory missing")
        << QStringList{"@top/nothing"} << good << "zelvane-cli: 目录不存在：@top/nothing";
}

void TestCli::errorsChangeNothing()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, cfg);
    QFETCH(QString, said);
    TestTree tree;
    QVERIFY(tree.make(kPhotos));
    // The folder is made even for rows without a configuration, because it is the working
    // directory of the run.
    QVERIFY(tree.dir("cfg"));
    if (!cfg.isEmpty())
        QVERIFY(tree.file("cfg/quorlin.cfg", cfg));
    // Taken after the configuration is written, since that file lies in the tree and belongs to
    // the comparison.
    const QStringList before = tree.entries();

    // Real paths can be put in only now that the tree exists. The expected message gets the same
    // treatment below, because some messages quote the path.
    for (QString &a : args)
        a.replace("@top", tree.path());
    said.replace("@top", tree.path());
    // Also with --execute: an error must stop before anything is renamed.
    for (const QString &mode : {QString(), QStringLiteral("--execute")}) {
        // The option goes to the front. At the end it would follow a trailing --depth and be taken
        // for its value, and that row would test something else.
        QStringList full = args;
        if (!mode.isEmpty())
            full.prepend(mode);
        const Run r = runCli(full, tree.path("cfg"));
        QCOMPARE(r.exitCode, 2);
        // One error gives one line, and stdout stays empty, so a script that reads the report gets
        // nothing to misread.
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().startsWith("zelvane-cli: "), qPrintable(r.err.first()));
        // A row that leaves said empty passes this check whatever the message is, since every
        // string starts with the empty one; the program's prefix is still checked above.
        QVERIFY2(r.err.first().startsWith(said), qPrintable(r.err.first()));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(tree.entries(), before);
    }
}

void TestCli::previewChangesNothing()
{
    TestTree tree;
    QVERIFY(tree.make(kPhotos));
    // The configuration lies inside the searched tree here, so it is itself a row of the preview.
    QVERIFY(tree.file("cfg/quorlin.cfg", config(tree.path(), addTextRule("new_"))));
    const QStringList before = tree.entries();

    const Run r = runCli({}, tree.path("cfg")); // the default file of the working directory
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // Five rows, one for each file including the configuration, and the summary line.
    QCOMPARE(r.out.size(), 6);
    // The cfg directory itself holds a file too; the window's order puts it last.
    QCOMPARE(r.out.mid(0, 5),
             (QStringList{"x.txt\tnew_x.txt", "y.txt\tnew_y.txt", "a/1.txt\ta/new_1.txt",
                          "b/2.txt\tb/new_2.txt", "cfg/quorlin.cfg\tcfg/new_quorlin.cfg"}));
    QVERIFY2(r.out.last().contains("5"), qPrintable(r.out.last()));
    QCOMPARE(tree.entries(), before);
}

void TestCli::executeRenamesVisibleInWindowOrder()
{
    TestTree tree;
    QVERIFY(tree.make(kPhotos));
    TestTree cfgDir;
    const QString cfg = cfgDir.path("z.cfg");
    // The filter shows y.txt alone, while the rule counts x.txt before it. The number 2 in the
    // expected name proves that hidden rows are counted.
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), addNumberRule(), 0, "y")));

    // Hidden entries are numbered but not renamed, as in the window.
    const Run r = runCli({"--config", cfg, "--execute"});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // One row for y.txt and the summary; hidden entries get no line.
    QCOMPARE(r.out.size(), 2);
    QCOMPARE(r.out.first(), QString("改名成功\ty.txt\t2y.txt"));
    QCOMPARE(tree.entries(), (QStringList{"2y.txt", "a/", "a/1.txt", "b/", "b/2.txt", "x.txt"}));
    // The content is the old path, so this is the file that was y.txt and not a new one.
    QCOMPARE(tree.read("2y.txt"), QByteArray("y.txt"));

    // Without the filter every entry goes, numbered top to bottom as the window lists them.
    const Run all = runCli({"--config", cfg, "--execute", "--filter", ""});
    // An empty --filter overrides the saved "y". The tree now holds 2y.txt, x.txt, a/1.txt and
    // b/2.txt in that order, and the numbers 1 to 4 give 12y.txt, 2x.txt, 31.txt and 42.txt.
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(tree.entries(),
             (QStringList{"12y.txt", "2x.txt", "a/", "a/31.txt", "b/", "b/42.txt"}));
}

void TestCli::failedRenameExitsOne()
{
    TestTree tree;
    // The slash makes xb.txt a directory. It is no row in a run over files, yet it occupies the
    // name that b.txt would get.
    QVERIFY(tree.make({"a.txt", "xa.txt", "b.txt", "xb.txt/"}));
    TestTree cfgDir;
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), addTextRule("x"))));

    const Run r = runCli({"--config", cfgDir.path("z.cfg"), "--execute"});
    QCOMPARE(r.exitCode, 1);
    // The rows themselves go to stdout; stderr carries one line about the failure.
    QCOMPARE(r.err.size(), 1);
    // An existing entry is never replaced, and the refusal does not stop the
    // others; a.txt takes the name xa.txt gives up in the same run.
    QCOMPARE(r.out.size(), 4);
    // This works only if xa.txt is moved to xxa.txt before a.txt takes its name, although the
    // report keeps the order of the listing.
    QCOMPARE(r.out.at(0), QStringLiteral("改名成功\ta.txt\txa.txt"));
    QVERIFY2(r.out.at(1).startsWith(QStringLiteral("名称冲突\tb.txt\txb.txt\t")),
             qPrintable(r.out.at(1)));
    QCOMPARE(r.out.at(2), QStringLiteral("改名成功\txa.txt\txxa.txt"));
    QCOMPARE(tree.entries(), (QStringList{"b.txt", "xa.txt", "xb.txt/", "xxa.txt"}));
    // The contents prove that the chain did not overwrite anything: xxa.txt is the former xa.txt,
    // and xa.txt is the former a.txt.
    QCOMPARE(tree.read("xxa.txt"), QByteArray("xa.txt"));
    QCOMPARE(tree.read("xa.txt"), QByteArray("a.txt"));

    // A preview refuses the same row, touches nothing, and says so by its exit status.
    const Run p = runCli({"--config", cfgDir.path("z.cfg")});
    // The tree is the one the execution left, so b.txt is now the first row. The preview finds the
    // clash beforehand and returns the same status as a run that was refused a rename.
    QCOMPARE(p.exitCode, 1);
    QVERIFY2(p.out.at(0).startsWith(QStringLiteral("b.txt\txb.txt\t名称冲突\t")),
             qPrintable(p.out.join('|')));
    QCOMPARE(tree.entries(), (QStringList{"b.txt", "xa.txt", "xb.txt/", "xxa.txt"}));
}

// The old column holds the paths the run lists, relative to the top directory in force, which
// shows which directory, depth, target and filter were used.
void TestCli::overrides_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("old");
    QTest::addColumn<int>("exit");

    QTest::newRow("saved settings") << QStringList{} << QStringList{"top.txt"} << 0;
    QTest::newRow("directory") << QStringList{"@tree/deep"}
                               << QStringList{"f1.txt", "one/f2.txt", "one/two/f3.txt"} << 0;
    // A relative directory is resolved against the working directory, which overrides() sets to
    // the root of the tree.
    QTest::newRow("relative directory")
        << QStringList{"deep"} << QStringList{"f1.txt", "one/f2.txt", "one/two/f3.txt"} << 0;
    // Depth 1 means the entries directly in the top directory, so depth 2 adds one/f2.txt and
    // leaves out one/two/f3.txt.
    QTest::newRow("depth") << QStringList{"deep", "--depth", "2"}
                           << QStringList{"f1.txt", "one/f2.txt"} << 0;
    QTest::newRow("depth 0 is no limit")
        << QStringList{"deep", "--depth", "0"}
        << QStringList{"f1.txt", "one/f2.txt", "one/two/f3.txt"} << 0;
    QTest::newRow("dirs") << QStringList{"deep", "--target", "dirs"}
                          << QStringList{"one", "one/two"} << 0;
    QTest::newRow("both") << QStringList{"deep", "--target", "both", "--depth", "1"}
                          << QStringList{"f1.txt", "one"} << 0;
    // The file f3.txt has no "two" in its own name; it is found because the filter looks at the
    // path below the top directory.
    QTest::newRow("filter") << QStringList{"deep", "--filter", "two"}
                            << QStringList{"one/two/f3.txt"} << 0;
}

void TestCli::overrides()
{
    TestTree tree;
    QVERIFY(tree.make({"top/top.txt", "deep/f1.txt", "deep/one/f2.txt", "deep/one/two/f3.txt"}));
    // The saved top is the folder top, so a result from deep can only come from the arguments. The
    // configuration lies above both folders and is not listed in either.
    QVERIFY(tree.file("quorlin.cfg", config(tree.path("top"), addTextRule("n"))));
    QFETCH(QStringList, args);
    for (QString &a : args)
        a.replace("@tree", tree.path());

    // Without --execute this is a preview, so the tree stays as it was made and the JSON gives the
    // rows in a form that needs no splitting.
    const Run r = runCli(args + QStringList{"--json"}, tree.path());
    QTEST(r.exitCode, "exit");
    // Output that is no JSON gives an empty array here, and the comparison of the old paths below
    // then fails.
    const QJsonArray entries = QJsonDocument::fromJson(r.stdoutBytes)["entries"].toArray();
    QStringList old;
    for (const QJsonValue &e : entries)
        old << e["old"].toString();
    QTEST(old, "old");
}

void TestCli::json()
{
    TestTree tree;
    // Five entries with target 2: the files a.txt, xa.txt and d/b.txt and the directories d and
    // d/e, the latter empty.
    QVERIFY(tree.make({"a.txt", "xa.txt", "d/b.txt", "d/e/"}));
    TestTree cfgDir;
    // The saved filter "a" shows a.txt and xa.txt and hides the other three.
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), addTextRule("x"), 2, "a")));
    const QStringList base{"--config", cfgDir.path("z.cfg"), "--json"};

    QJsonParseError error;
    const Run preview = runCli(base);
    QCOMPARE(preview.exitCode, 0);
    const QJsonObject p = QJsonDocument::fromJson(preview.stdoutBytes, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(p["mode"].toString(), QString("preview"));
    QCOMPARE(p["top"].toString(), tree.path());
    const QJsonArray pe = p["entries"].toArray();
    QCOMPARE(pe.size(), 2);
    // The whole object is compared, so an added, dropped or renamed key fails the test. The order
    // in which the keys are printed does not matter.
    QCOMPARE(pe[0].toObject(), (QJsonObject{{"type", "file"},
                                            {"old", "a.txt"},
                                            {"new", "xa.txt"},
                                            {"status", "preview"},
                                            {"reason", ""}}));
    // The name a.txt wants is held by xa.txt, which is renamed to xxa.txt in the same run, so
    // neither row is a conflict.
    QCOMPARE(pe[1]["old"].toString(), QString("xa.txt"));
    QCOMPARE(p["summary"].toObject(), (QJsonObject{{"found", 5},
                                                   {"hidden", 3},
                                                   {"shown", 2},
                                                   {"changed", 2},
                                                   {"conflict", 0},
                                                   {"invalid", 0},
                                                   {"unreadable", 0}}));
    QCOMPARE(tree.entries(), (QStringList{"a.txt", "d/", "d/b.txt", "d/e/", "xa.txt"}));

    // The second filter stands in for the saved one. It matches d and, by their paths, d/b.txt and
    // d/e.
    const Run execute = runCli(base + QStringList{"--execute", "--filter", "d"});
    QCOMPARE(execute.exitCode, 0);
    const QJsonObject x = QJsonDocument::fromJson(execute.stdoutBytes, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(x["mode"].toString(), QString("execute"));
    // Directories take the rule in their own names; each entry's new path says
    // where it ended up, below its renamed directory.
    const QJsonArray xe = x["entries"].toArray();
    // Builds the object expected for an entry that was renamed, where the reason is empty.
    const auto renamed = [](const char *type, const char *old, const char *now) {
        return QJsonObject{
            {"type", type}, {"old", old}, {"new", now}, {"status", "renamed"}, {"reason", ""}};
    };
    QCOMPARE(xe.size(), 3);
    QCOMPARE(xe[0].toObject(), renamed("dir", "d", "xd"));
    QCOMPARE(xe[1].toObject(), renamed("file", "d/b.txt", "xd/xb.txt"));
    QCOMPARE(xe[2].toObject(), renamed("dir", "d/e", "xd/xe"));
    // An execution reports the outcome counts renamed, unchanged, failed and cancelled on top of
    // the counts of a preview. Found is still 5, of which the two files outside d are hidden.
    QCOMPARE(x["summary"].toObject(), (QJsonObject{{"found", 5},
                                                   {"hidden", 2},
                                                   {"shown", 3},
                                                   {"changed", 3},
                                                   {"conflict", 0},
                                                   {"invalid", 0},
                                                   {"renamed", 3},
                                                   {"unchanged", 0},
                                                   {"failed", 0},
                                                   {"cancelled", 0},
                                                   {"unreadable", 0}}));
    // The two files at the top were hidden by the filter and keep their names, although the rule
    // would have changed them.
    QCOMPARE(tree.entries(), (QStringList{"a.txt", "xa.txt", "xd/", "xd/xb.txt", "xd/xe/"}));
}

void TestCli::configPlace_data()
{
    QTest::addColumn<bool>("here");      // a quorlin.cfg in the working directory
    QTest::addColumn<bool>("inFolder");  // one in $XDG_CONFIG_HOME/zelvane
    // The two files carry different prefixes, so the new name tells which of them was used.
    QTest::addColumn<QString>("prefix"); // of the rule that runs; empty: exit 2

    QTest::newRow("the working directory's file first") << true << true << "here_";
    QTest::newRow("the settings folder's without one here") << false << true << "folder_";
    QTest::newRow("neither: a configuration error") << false << false << "";
}

void TestCli::configPlace()
{
    QFETCH(bool, here);
    QFETCH(bool, inFolder);
    TestTree tree;
    QVERIFY(tree.make({"photos/a.txt", "work/"}));
    // The settings folder is shared by the rows and by other tests, so a file left there would
    // decide the result of a row that expects none.
    QFile::remove(stateHome.configFile());
    if (here)
        QVERIFY(tree.file("work/quorlin.cfg", config(tree.path("photos"), addTextRule("here_"))));
    if (inFolder) {
        // The folder may not exist yet, and opening a file for writing does not create it.
        QVERIFY(QDir().mkpath(QFileInfo(stateHome.configFile()).path()));
        QFile f(stateHome.configFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed at the end of this block, which is before the run reads it.
        f.write(config(tree.path("photos"), addTextRule("folder_")));
    }
    const Run r = runCli({}, tree.path("work"));
    QFETCH(QString, prefix);
    if (prefix.isEmpty()) {
        QCOMPARE(r.exitCode, 2);
        // With neither file present the message has to name the place in the settings folder where
        // a configuration would be looked for.
        QVERIFY2(!r.err.isEmpty() && r.err.first().contains(stateHome.configFile()),
                 qPrintable(r.err.join('\n')));
    } else {
        QCOMPARE(r.exitCode, 0);
        // This is a comparison with whole lines, not a search for a part, so a row with extra
        // columns would not match.
        QVERIFY2(r.out.contains("a.txt\t" + prefix + "a.txt"), qPrintable(r.out.join('\n')));
    }
    // Later tests must not find this file as a fallback. When a check above fails the function
    // returns early, and the removal at the top covers the next row.
    QFile::remove(stateHome.configFile());
}

// The expected trees cover the order of work as well: a directory below a renamed one must still
// be found and renamed.
void TestCli::directoriesByTheirOwnNames_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("target");
    QTest::addColumn<QStringList>("after");

    // Each directory takes the rules in its own name; what lies below goes along.
    QTest::newRow("prefix, directories")
        << addTextRule("X_") << 1
        << QStringList{"X_2020/",      "X_2020/X_05/", "X_2020/X_05/a.jpg",
                       "X_2020/X_06/", "X_2021/",      "X_2021/X_01/"};
    QTest::newRow("suffix, directories")
        << addTextRule("_Y", -1) << 1
        << QStringList{"2020_Y/",      "2020_Y/05_Y/", "2020_Y/05_Y/a.jpg",
                       "2020_Y/06_Y/", "2021_Y/",      "2021_Y/01_Y/"};
    // Each occurrence is replaced, so 2020 becomes 1919, while 2021 holds "20" once and becomes
    // 1921.
    QTest::newRow("replace: 05, 06 and 01 have no 20")
        << replaceRule("20", "19") << 1
        << QStringList{"1919/", "1919/05/", "1919/05/a.jpg", "1919/06/", "1921/", "1921/01/"};
    // The rows are 2020, 2020/05, 2020/06, 2021 and 2021/01, numbered 1 to 5 from top to bottom
    // with each directory followed by what it holds. That gives 12020, 205, 306, 42021 and 501.
    QTest::newRow("numbering in the order shown")
        << addNumberRule() << 1 << QStringList{"12020/",     "12020/205/", "12020/205/a.jpg",
                                               "12020/306/", "42021/",     "42021/501/"};
    // The one row in which a.jpg gets the prefix too, as the target takes in files.
    QTest::newRow("prefix, directories and files")
        << addTextRule("X_") << 2
        << QStringList{"X_2020/",      "X_2020/X_05/", "X_2020/X_05/X_a.jpg",
                       "X_2020/X_06/", "X_2021/",      "X_2021/X_01/"};
}

void TestCli::directoriesByTheirOwnNames()
{
    QFETCH(QString, rules);
    QFETCH(int, target);
    TestTree tree;
    // A path that ends in a slash makes an empty directory; only 2020/05 holds a file.
    QVERIFY(tree.make({"2020/05/a.jpg", "2020/06/", "2021/01/"}));
    TestTree cfgDir;
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rules, target)));
    const Run r = runCli({"--config", cfgDir.path("z.cfg"), "--execute"});
    QCOMPARE(r.exitCode, 0);
    QTEST(tree.entries(), "after");
}

void TestCli::previewCountsOwnNames()
{
    // a.txt goes along with its renamed directory but keeps its name: one
    // rename, not two.
    TestTree tree;
    QVERIFY(tree.make({"d/a.txt"}));
    TestTree cfgDir;
    // The name a.txt holds no "d", so the rule changes the directory and nothing else.
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), replaceRule("d", "e"), 2)));
    const Run r = runCli({"--config", cfgDir.path("z.cfg")});
    QCOMPARE(r.exitCode, 0);
    // The row of a.txt shows a new path because its directory moves, but the summary counts
    // changes of an entry's own name: one of two.
    QCOMPARE(r.out, (QStringList{"d\te", "d/a.txt\te/a.txt",
                                 "共 2 项：1 项将改名，1 项不变（预览，未改名）"}));
}

void TestCli::quietStderrWhenNotATerminal()
{
    // Enough entries for a terminal to get progress; a pipe must stay clean.
    TestTree tree;
    QStringList many;
    // The 2500 files spread over 25 directories, d0 to d24, with a hundred in each.
    for (int i = 0; i < 2500; ++i)
        many << QStringLiteral("d%1/f%2.txt").arg(i / 100).arg(i);
    QVERIFY(tree.make(many));
    QVERIFY(tree.file("cfg/quorlin.cfg", config(tree.path(), addTextRule("n_"))));
    // The filter keeps the configuration file, which lies in the same tree, out of the run; with
    // it the count below would be one higher.
    const Run r = runCli({"--execute", "--filter", ".txt"}, tree.path("cfg"));
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    // One line for each of the 2500 files and the summary.
    QCOMPARE(r.out.size(), 2501);
}

void TestCli::backslashIsACharacterOfAName()
{
    // Only '/' separates on Linux: the directory "a\\b" and the file "\\x.txt" are
    // named as they are, never rewritten to a path that leads elsewhere.
    TestTree tree;
    // The second file is a trap: with the backslash turned into a slash, the top directory a\b
    // would lead to a/b, and y.txt would be renamed.
    QVERIFY(tree.make({"a\\b/\\x.txt", "a/b/y.txt"}));
    TestTree cfgDir;
    QVERIFY(cfgDir.file("z.cfg", config(QString(), addTextRule("n"))));
    // The directory comes from the command line, as the configuration names none.
    const Run r = runCli({"--config", cfgDir.path("z.cfg"), "--execute", tree.path("a\\b")});
    QCOMPARE(r.exitCode, 0);
    // The text output doubles a backslash, so that it starts no escape.
    QCOMPARE(r.out.at(0), QStringLiteral("改名成功\t\\\\x.txt\tn\\\\x.txt"));
    // The name on disk has its single backslash; the doubling belongs to the text output alone.
    QCOMPARE(tree.entries(), (QStringList{"a/", "a/b/", "a/b/y.txt", "a\\b/", "a\\b/n\\x.txt"}));
}

namespace {

// Gives the text after a heading that stands alone at the end of its line, up to the next blank
// line, or an empty string if the heading is not there. It needs the raw output, since Run::out
// has no blank lines by which to find the end.
QString helpSection(const QString &help, const QString &heading)
{
    return help.section(heading + QLatin1Char('\n'), 1).section(QStringLiteral("\n\n"), 0, 0);
}

} // namespace

void TestCli::helpInChinese_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << QStringLiteral("--help");
    QTest::newRow("-h") << QStringLiteral("-h");
    // Qt's own addition; it must not fall through to a run of the saved chain.
    QTest::newRow("--help-all") << QStringLiteral("--help-all");
}

void TestCli::helpInChinese()
{
    QFETCH(QString, option);
    // No configuration is given: help must be answered before one is looked for.
    const Run r = runCli({option});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.err.isEmpty());
    const QString help = QString::fromUtf8(r.stdoutBytes);
    // Qt writes the headings and its built-in options itself, in English unless told.
    for (const char *english : {"Usage", "Options", "Arguments", "Displays", "options]"})
        QVERIFY2(!help.contains(QLatin1String(english)), english);
    QVERIFY2(help.startsWith(QStringLiteral("用法：")), qPrintable(help));
    const QString options = helpSection(help, QStringLiteral("选项："));
    // The search is limited to the section on options, so a name that appears only in an example
    // does not count as documented.
    for (const char *name : {"--help", "--version", "--config", "--target", "--depth", "--filter",
                             "--execute", "--json", "--preset", "--presets", "--force"})
        QVERIFY2(options.contains(QLatin1String(name)), name);
    // The section is compared word for word, so a new exit status has to be entered here too. The
    // expected text ends in a line break, which helpSection keeps only when no blank line follows;
    // the section therefore has to be the last of the help.
    QCOMPARE(
        helpSection(help, QStringLiteral("退出状态：")),
        QStringLiteral("  0  一切正常\n"
                       "  1  有条目改名失败或被拒绝，或给出的路径有的找不到\n"
                       "  2  用法错误或配置错误，或目录正被另一次改名或撤销处理（不改动任何文件）；"
                       "结果无法写出\n"
                       "  130  被 SIGINT 或 SIGTERM 停止（已完成的改名可以用 --undo 撤销）\n"));
}

// Each example of the help, with its folder and file put into a real tree, runs
// as it reads.
void TestCli::helpExamplesRun()
{
    const Run r = runCli({"--help"});
    QCOMPARE(r.exitCode, 0);
    QStringList commands;
    // The raw bytes are used again, because the blank line after the examples marks their end.
    const QStringList lines =
        helpSection(QString::fromUtf8(r.stdoutBytes), QStringLiteral("示例：")).split('\n');
    for (const QString &line : lines) {
        // Only lines with this indent and the program's name are commands; the explanations
        // between them are passed over.
        if (line.startsWith(QStringLiteral("  zelvane-cli ")))
            commands << line.trimmed();
    }
    // Without this check a changed heading or indent would give an empty list, and the loop below
    // would pass without running anything.
    QVERIFY(!commands.isEmpty());

    for (const QString &command : std::as_const(commands)) {
        // Each command gets a new tree, since an example with --execute leaves other names behind
        // for the next.
        TestTree tree;
        QVERIFY(tree.make({"照片/a.jpg", "照片/b/c.jpg"}));
        const QByteArray cfg = config(tree.path("照片"), addTextRule("new_"));
        // The same rules are offered in three places, as the default file of the working
        // directory, as a named configuration file and as a preset, so that an example finds its
        // chain whichever way it asks for it.
        QVERIFY(tree.file("work/quorlin.cfg", cfg));
        QVERIFY(tree.file("规则/照片.cfg", cfg));
        QVERIFY(writePreset(stateHome, "照片.cfg", cfg));
        QString filled = command;
        // The tilde is expanded by a shell, and none is involved here, so the tree takes the place
        // of the home directory.
        filled.replace(QStringLiteral("~/"), tree.path() + QLatin1Char('/'));
        // Splitting at spaces knows no quotes: an example with a quoted argument would be torn
        // apart here. The first word, the program's name, is dropped.
        QStringList args = filled.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
        if (const qsizetype redirect = args.indexOf(QStringLiteral(">")); redirect >= 0)
            args = args.mid(0, redirect); // the redirection is for a shell
        // Relative paths in an example are resolved against work, just as the default
        // configuration is.
        const Run run = runCli(args, tree.path("work"));
        QVERIFY2(run.exitCode == 0,
                 qPrintable(command + QStringLiteral(": ") + run.err.join('\n')));
        QVERIFY2(!run.out.isEmpty(), qPrintable(command));
    }
}

// The rows cover four kinds of error from the command-line parser; one unknown option and several
// have different wordings.
void TestCli::usageErrorsInChinese_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // after "zelvane-cli: 用法错误："

    QTest::newRow("unknown option")
        << QStringList{"--bogus"} << QStringLiteral("未知选项“bogus”。");
    QTest::newRow("unknown options")
        << QStringList{"--bogus", "--wrong"} << QStringLiteral("未知选项：bogus, wrong。");
    QTest::newRow("missing value")
        << QStringList{"--depth"} << QStringLiteral("“--depth”后面缺少值。");
    QTest::newRow("unexpected value")
        << QStringList{"--execute=yes"} << QStringLiteral("“--execute”后面不应有值。");
}

void TestCli::usageErrorsInChinese()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // The arguments are refused before a configuration is needed, so neither a file nor a working
    // directory is prepared.
    const Run r = runCli(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    // The whole of stderr is compared: one line with the fixed beginning, the row's message and
    // the pointer to --help.
    QCOMPARE(r.err, QStringList{"zelvane-cli: 用法错误：" + message + "（见 --help）"});
}

void TestCli::undoRestoresTheLatest()
{
    // Journals of earlier tests would show up in the list below and make its size wrong.
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt", "d/c.txt"}));
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path(), addTextRule("n_"))));
    const QStringList before = tree.entries();
    // The configuration lies outside the tree and is found through the working directory, so it is
    // not one of the renamed entries.
    QCOMPARE(runCli({"--execute"}, cfg.path()).exitCode, 0);
    QVERIFY(tree.entries() != before);

    Run list = runCli({"--journals"});
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out.size(), 1);
    // The fields are the time, the state, the number of items, the top directory and the journal's
    // file name.
    QStringList fields = list.out.first().split('\t');
    QCOMPARE(fields.size(), 5);
    // The value of the time differs from run to run, so just its form is checked.
    QVERIFY(QDateTime::fromString(fields.at(0), QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid());
    QCOMPARE(fields.mid(1, 3), (QStringList{"已完成", "3 项", tree.path()}));
    QVERIFY(fields.at(4).endsWith(QLatin1String(".journal")));

    const Run undo = runCli({"--undo"});
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(undo.out.size(), 1);
    // The line begins with the time of the execution, which is why only its end is compared.
    QVERIFY2(undo.out.first().endsWith(QStringLiteral("的改名：已撤销 3 项，撤销失败 0 项")),
             qPrintable(undo.out.first()));
    QVERIFY(undo.err.isEmpty());
    QCOMPARE(tree.entries(), before);
    QCOMPARE(tree.read("d/c.txt"), QByteArray("d/c.txt"));

    // Twice: nothing left to undo, nothing changes.
    const Run again = runCli({"--undo"});
    QCOMPARE(again.exitCode, 2);
    QVERIFY2(again.err.first().startsWith(QStringLiteral("zelvane-cli: 这次改名已经撤销过")),
             qPrintable(again.err.join('|')));
    QCOMPARE(tree.entries(), before);
    list = runCli({"--journals"});
    QCOMPARE(list.out.first().split('\t').at(1), QStringLiteral("已撤销"));
}

void TestCli::undoLeavesANewcomer()
{
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path(), addTextRule("n_"))));
    QCOMPARE(runCli({"--execute"}, cfg.path()).exitCode, 0);
    // Takes the old name of n_b.txt between the execution and the undo, so one of the three steps
    // can no longer be taken back.
    QVERIFY(tree.file("b.txt", "newcomer"));

    const Run undo = runCli({"--undo"});
    QCOMPARE(undo.exitCode, 1);
    // One line for the step that failed and the summary; steps that succeeded are only counted.
    QCOMPARE(undo.out.size(), 2);
    QCOMPARE(undo.out.first(),
             QStringLiteral("撤销失败：n_b.txt：原名称“b.txt”已被另一个条目占用"));
    QVERIFY(undo.out.last().endsWith(QStringLiteral("已撤销 2 项，撤销失败 1 项")));
    // The failure in the middle does not end the undo, as c.txt after it is restored as well.
    // Status 1 tells of a partial result, unlike 2 for an undo that was not carried out.
    QCOMPARE(tree.entries(), (QStringList{"a.txt", "b.txt", "c.txt", "n_b.txt"}));
    // Neither file was overwritten: the newcomer keeps the name, and the former b.txt stays under
    // n_b.txt.
    QCOMPARE(tree.read("b.txt"), QByteArray("newcomer"));
    QCOMPARE(tree.read("n_b.txt"), QByteArray("b.txt"));
}

void TestCli::undoNamedJournal_data()
{
    QTest::addColumn<bool>("byFileName"); // or by its path
    QTest::addColumn<bool>("older");      // a later execution exists

    QTest::newRow("by its path, the latest") << false << false;
    QTest::newRow("by its file name: found in the journal directory") << true << false;
    QTest::newRow("an older one by name: the later execution is left alone") << true << true;
}

void TestCli::undoNamedJournal()
{
    QFETCH(bool, byFileName);
    QFETCH(bool, older);
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"one/a.txt", "two/b.txt"}));
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path("one"), addTextRule("n_"))));
    QCOMPARE(runCli({"--execute"}, cfg.path()).exitCode, 0);
    // Read before the later execution can add a second journal, so this is surely the one for the
    // directory one.
    const QString first = QDir(stateHome.journalDir()).entryList(QDir::Files).first();
    if (older)
        QCOMPARE(runCli({"--execute", tree.path("two")}, cfg.path()).exitCode, 0);

    // A bare file name is looked up in the journal directory, not in the working directory of the
    // run, which holds no journal.
    const QString named = byFileName ? first : stateHome.journalDir() + QLatin1Char('/') + first;
    const Run undo = runCli({"--undo", named});
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(tree.read("one/a.txt"), QByteArray("one/a.txt"));
    // With a later execution its file must still have the new name. Without one the directory two
    // was never renamed, so the new name must not exist.
    QCOMPARE(tree.exists("two/n_b.txt"), older);
}

// The journals are written by hand in the format the program reads: a version line, the time, the
// top, a directory, the steps and then "begin" with the number of steps.
void TestCli::nothingToUndo_data()
{
    QTest::addColumn<QByteArray>("journal"); // written as the only journal; empty: none
    QTest::addColumn<QString>("error");      // start of the one stderr line

    QTest::newRow("no journal") << QByteArray() << "zelvane-cli: 没有可撤销的改名";
    QTest::newRow("not a journal") << QByteArray("hello\n") << "zelvane-cli: 日志 ";
    // The names in a step are percent-encoded, and %2F is a slash. The second name thus decodes to
    // an absolute path, where a plain name inside the step's directory is required, and the whole
    // journal is refused.
    QTest::newRow("a step that leaves its directory")
        << QByteArray("zelvane-journal 1\ntime 2025-03-01T08:00:00.000Z\ntop /tmp\ndir /tmp\n"
                      "step f 1 2 32768 a %2Fetc%2Fpasswd -\nbegin 1\n")
        << "zelvane-cli: 日志 ";
    // The text breaks off within the second step and has no "begin" line. Renames start after that
    // line is written, so its absence proves that nothing was renamed, and the message says so
    // instead of calling the journal damaged.
    QTest::newRow("killed while the journal was written: nothing renamed yet")
        << QByteArray("zelvane-journal 1\ntime 2025-03-01T08:00:00.000Z\ntop /tmp\ndir /tmp\n"
                      "step f 1 2 32768 a b -\nstep f 1 3 32")
        << "zelvane-cli: 这次改名没有开始";
}

void TestCli::nothingToUndo()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, error);
    stateHome.clear();
    // The row without a journal leaves the directory itself out as well, which must not be treated
    // as a read error.
    if (!journal.isEmpty()) {
        QVERIFY(QDir().mkpath(stateHome.journalDir()));
        QFile file(stateHome.journalDir() +
                   QStringLiteral("/20250301-080000-000-1-000001.journal"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The block ends right after this, which closes the file before the program reads it.
        file.write(journal);
    }
    const Run undo = runCli({"--undo"});
    QCOMPARE(undo.exitCode, 2);
    QCOMPARE(undo.err.size(), 1);
    QVERIFY2(undo.err.first().startsWith(error), qPrintable(undo.err.first()));
    QVERIFY(undo.out.isEmpty());
}

void TestCli::unfinishedExecutionIsMentioned()
{
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt"}));
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path(), addTextRule("n_"))));
    QCOMPARE(runCli({"--execute"}, cfg.path()).exitCode, 0);
    // As a killed execution leaves it: no "complete" mark.
    const QString path = stateHome.journalDir() + QLatin1Char('/') +
                         QDir(stateHome.journalDir()).entryList(QDir::Files).first();
    // The journal of a finished run is cut back by its last line. Steps, "begin" and the marks of
    // what was done stay, which is what an undo needs.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Makes sure that the mark is the last line; otherwise the chop below would cut into something
    // else.
    QVERIFY(text.endsWith("complete\n"));
    text.chop(int(qstrlen("complete\n")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    // The note about the unfinished execution is extra information: the preview is made as usual
    // and ends with 0.
    const Run preview = runCli({}, cfg.path());
    QCOMPARE(preview.exitCode, 0);
    QCOMPARE(preview.err.size(), 1);
    QVERIFY2(preview.err.first().contains(QStringLiteral("的改名没有完成，可以用 --undo ")),
             qPrintable(preview.err.first()));
    QCOMPARE(runCli({"--journals"}).out.first().split('\t').at(1), QStringLiteral("未完成"));

    // An execution without its last mark can be undone like a complete one.
    QCOMPARE(runCli({"--undo"}).exitCode, 0);
    QCOMPARE(tree.entries(), (QStringList{"a.txt", "b.txt"}));
    // Once it is undone, the journal is no longer reported as unfinished.
    QVERIFY(runCli({}, cfg.path()).err.isEmpty());
}

void TestCli::unreadableStateDirectory()
{
    TestTree tree;
    // A regular file stands where the directory is expected, so nothing can be opened below it.
    // Unlike missing permissions, this also stops root.
    QVERIFY(tree.file("state", "a file where the state directory should be"));
    const QString saved = g_stateHome;
    g_stateHome = tree.path("state");
    const Run list = runCli({"--journals"});
    const Run undo = runCli({"--undo"});
    // Restored before the first check, because a failing check returns from the function, and
    // later tests would then keep a path into a tree that is gone.
    g_stateHome = saved;
    for (const Run &r : {list, undo}) {
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().startsWith(QStringLiteral("zelvane-cli: 无法读取日志目录 ")),
                 qPrintable(r.err.first()));
    }
    // The failed runs neither replaced the file nor put anything next to it.
    QCOMPARE(tree.entries(), QStringList{"state"});
}

void TestCli::interruptedRunsStopWhole_data()
{
    QTest::addColumn<bool>("swaps");  // a permutation through temporary names, else plain renames
    QTest::addColumn<int>("delayMs"); // after the journal began
    // Where exactly a signal strikes depends on the machine, so several delays are tried, and the
    // checks accept whatever point it hits.
    for (int delay : {0, 3, 15, 40}) {
        QTest::addRow("30000 renames, SIGINT %d ms in", delay) << false << delay;
        QTest::addRow("swaps, SIGINT %d ms in", delay) << true << delay;
    }
}

void TestCli::interruptedRunsStopWhole()
{
#ifndef Q_OS_UNIX
    QSKIP("signals");
#else
    QFETCH(bool, swaps);
    QFETCH(int, delayMs);
    // The count must be even for the swaps, so that each name has a partner.
    const int count = swaps ? 8000 : 30000;
    TestTree tree;
    QStringList names;
    QString list;
    // For the swaps, i ^ 1 flips the lowest bit: 0 goes to 1, 1 to 0, 2 to 3 and 3 to 2. The list
    // thus consists of closed pairs, and no free name exists to which an entry could go directly.
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("f_%1").arg(i);
        // Each pair swaps its names.
        if (swaps)
            list += QStringLiteral("f_%1\tf_%2\n").arg(i).arg(i ^ 1);
    }
    QVERIFY(tree.make(names));
    const QStringList before = tree.entries();
    TestTree cfgDir;
    const QString rule =
        swaps ? QStringLiteral("<rule><RuleType>FromList</RuleType><Names>%1</Names><Mode>2</Mode>"
                               "<HandleSuffix>1</HandleSuffix></rule>")
                    .arg(list.toHtmlEscaped())
              : replaceRule(QStringLiteral("_"), QStringLiteral("-"));
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rule)));
    // With no journal left, the first one to appear belongs to this run, and the count of one
    // further down holds.
    QDir(g_stateHome + QStringLiteral("/zelvane/journal")).removeRecursively();

    // Started by hand because runProgram returns only after the end, while this test needs the
    // process id during the run.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), g_stateHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELVANE_CLI_BINARY), {"--config", cfgDir.path("z.cfg"), "--execute"});
    QVERIFY(p.waitForStarted());
    // Renames start once the journal has begun.
    const QDir journals(g_stateHome + QStringLiteral("/zelvane/journal"));
    const auto begun = [&journals] { return anyJournalHolds(journals, "\nbegin "); };
    // The second condition ends the wait when the program is done before the poll has seen its
    // journal. The function also handles events while it waits, which keeps p.state() up to date.
    QVERIFY(QTest::qWaitFor([&] { return begun() || p.state() == QProcess::NotRunning; }, 60000));
    QThread::msleep(ulong(delayMs));
    ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(60000));
    // The program must catch the signal and leave by itself. Ended by the signal, it would count
    // as a crash and would not have finished its journal.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // Stopped (130), or done before the signal came (0).
    const int code = p.exitCode();
    // 130 is 128 plus 2, the number of SIGINT, as a shell reports a program ended by that signal.
    QVERIFY2(code == 130 || code == 0, qPrintable(QString::number(code)));
    if (code == 130)
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("已停止")));
    // An entry still under a temporary name would mean that the run stopped in the middle of a
    // swap.
    for (const QString &entry : tree.entries())
        QVERIFY2(!entry.startsWith(QLatin1String(".zelvane-")), qPrintable(entry));
    // A swap completes or never starts: both names hold the pair's entries.
    if (swaps) {
        for (int i = 0; i < count; i += 2) {
            const QByteArray a = tree.read(QStringLiteral("f_%1").arg(i));
            const QByteArray b = tree.read(QStringLiteral("f_%1").arg(i + 1));
            // For i = 4 the files f_4 and f_5 hold either their own names, when the swap did not
            // start, or each other's, when it was completed. One name holding the other's content
            // while its partner is unchanged means a lost entry.
            QVERIFY2(
                (a == "f_" + QByteArray::number(i) && b == "f_" + QByteArray::number(i + 1)) ||
                    (a == "f_" + QByteArray::number(i + 1) && b == "f_" + QByteArray::number(i)),
                qPrintable(QString::number(i)));
        }
    }

    // The journal is whole, and the undo restores the exact tree.
    const QStringList files = journals.entryList(QDir::Files);
    // A second file would mean that the run had split its record, and --undo, which takes the
    // latest, would restore only a part.
    QCOMPARE(files.size(), 1);
    QFile journal(journals.filePath(files.first()));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray text = journal.readAll();
    QVERIFY(text.endsWith("complete\n"));
    // A stopped run also closes its journal with "complete"; the "stopped" line is what tells it
    // from a run that went to the end, and it must agree with the exit status.
    QCOMPARE(text.contains("\nstopped\n"), code == 130);
    const Run undo = runCli({"--undo"});
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(tree.entries(), before);
    // The contents are needed for the swaps, where the set of names is the same before, during and
    // after; comparing the entries alone would pass without an undo.
    for (const QString &name : std::as_const(names))
        QCOMPARE(tree.read(name), name.toUtf8());
#endif
}

void TestCli::presets()
{
    // Presets left by helpExamplesRun or other tests would appear in the list.
    stateHome.clearConfig();
    TestTree tree;
    QVERIFY(tree.make({"p/a.txt", "work/"}));
    // No presets is an ordinary state, not an error: status 0 and no output.
    const Run none = runCli({"--presets"});
    QCOMPARE(none.exitCode, 0);
    QVERIFY(none.out.isEmpty());

    // The preset's own top directory is ignored: the run takes the one given.
    QVERIFY(writePreset(stateHome, "照片／2024.cfg", config("/elsewhere", addTextRule("pre_"))));
    QVERIFY(writePreset(stateHome, "b.cfg", config("", replaceRule("a", "b"))));
    // A file without the .cfg suffix in the presets folder must not be listed.
    QVERIFY(writePreset(stateHome, "notes.txt", "no preset"));
    const Run list = runCli({"--presets"});
    QCOMPARE(list.exitCode, 0);
    // The names are printed without the suffix. Their order is not checked, just that both are
    // there.
    QCOMPARE(list.out.size(), 2);
    QVERIFY(list.out.contains("b"));
    QVERIFY(list.out.contains("照片／2024"));

    // The name as typed, with the slash a file name cannot hold, finds it, and
    // a quorlin.cfg in the working directory does not get in the way.
    QVERIFY(tree.file("work/quorlin.cfg", config(tree.path("p"), addTextRule("cfg_"))));
    // The preset was stored with the full-width ／, while the name asked for has a plain slash;
    // both must lead to the same file.
    const Run r = runCli({"--preset", "照片/2024", tree.path("p")}, tree.path("work"));
    QCOMPARE(r.exitCode, 0);
    // The prefix pre_ shows that the preset ran and not the quorlin.cfg, whose prefix is cfg_.
    QVERIFY2(r.out.contains("a.txt\tpre_a.txt"), qPrintable(r.out.join('\n')));
    QVERIFY(r.err.isEmpty());
    stateHome.clearConfig();
}

void TestCli::presetErrors_data()
{
    // The options are incomplete on purpose of the table: presetErrors() adds --execute where that
    // option is allowed, so a run that went on in spite of the error would change the tree.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message"); // what stderr's one line holds

    // The name without a preset is quoted as typed, together with the option that lists those
    // there are.
    QTest::newRow("an unknown name") << QStringList{"--preset", "没有"}
                                     << QStringLiteral("没有名为“没有”的规则集（见 --presets）");
    QTest::newRow("a damaged file")
        << QStringList{"--preset", "坏"} << QStringLiteral("规则集“坏”无法使用：文件已损坏");
    QTest::newRow("a rule this build does not know")
        << QStringList{"--preset", "未知"} << QStringLiteral("条规则无法识别");
    QTest::newRow("with --config: which chain would run?")
        << QStringList{"--preset", "好", "--config", "x.cfg"}
        << QStringLiteral("用法错误：--preset 和 --config 只能选一个");
    QTest::newRow("--presets takes nothing else")
        << QStringList{"--presets", "--json"}
        << QStringLiteral("用法错误：--presets 不能与其他选项或参数同用");
    QTest::newRow("--presets with a directory")
        << QStringList{"--presets", "."}
        << QStringLiteral("用法错误：--presets 不能与其他选项或参数同用");
    QTest::newRow("with --undo") << QStringList{"--undo", "--preset", "好"}
                                 << QStringLiteral(
                                        "用法错误：--undo 和 --journals 不能与 --preset 同用");
    // The preset 好 does hold a top directory, yet it is not used: a run with a preset has to be
    // told its directory.
    QTest::newRow("without a directory: a preset has none")
        << QStringList{"--preset", "好"} << QStringLiteral("没有指定目录");
}

void TestCli::presetErrors()
{
    QFETCH(QStringList, args);
    stateHome.clearConfig();
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "work/"}));
    // The first 50 bytes end inside the opening path tag, so this is the beginning of a
    // configuration that was cut off.
    QVERIFY(writePreset(stateHome, "坏.cfg", config("", addTextRule("x")).left(50)));
    QVERIFY(
        writePreset(stateHome, "未知.cfg",
                    config("", "<rule><RuleType>Later</RuleType><RuleName>x</RuleName></rule>")));
    QVERIFY(writePreset(stateHome, "好.cfg", config(tree.path(), addTextRule("x"))));
    const QStringList before = tree.entries();
    // For --presets the list is cut down to nothing. That option is refused next to others, so an
    // added --execute would cause the error itself, and the row with just a directory would prove
    // nothing.
    const Run r = runCli(args + QStringList{"--execute"}.mid(args.contains("--presets") ? 1 : 0),
                         tree.path("work"));
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QFETCH(QString, message);
    // The wording is searched for within the line, since some rows give only the middle of the
    // message.
    QVERIFY2(r.err.size() == 1 && r.err.first().contains(message), qPrintable(r.err.join('\n')));
    QCOMPARE(tree.entries(), before);
    stateHome.clearConfig();
}

void TestCli::selection_data()
{
    // The paths stay relative, as the messages on stderr repeat them as given; the run gets the
    // tree as its working directory.
    QTest::addColumn<QStringList>("given"); // relative to the tree
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("out"); // before the summary line
    QTest::addColumn<QStringList>("err");
    QTest::addColumn<QStringList>("after");

    // Given as b and then a, but reported as a and then b: the rows follow the order of the
    // listing. The paths in the report are relative to the deepest directory that holds both
    // files.
    QTest::newRow("files of two directories: only they, below the directory holding both")
        << QStringList{"b/2.txt", "a/1.txt"} << 0
        << QStringList{"改名成功\ta/1.txt\ta/new_1.txt", "改名成功\tb/2.txt\tb/new_2.txt"}
        << QStringList{} << QStringList{"a/", "a/new_1.txt", "b/", "b/new_2.txt", "x.txt", "y.txt"};
    QTest::newRow("one file alone is a selection, not \"不是目录\"")
        << QStringList{"x.txt"} << 0 << QStringList{"改名成功\tx.txt\tnew_x.txt"} << QStringList{}
        << QStringList{"a/", "a/1.txt", "b/", "b/2.txt", "new_x.txt", "y.txt"};
    QTest::newRow("a missing path: said on stderr, the others renamed, exit 1")
        << QStringList{"x.txt", "gone.txt", "y.txt"} << 1
        << QStringList{"改名成功\tx.txt\tnew_x.txt", "改名成功\ty.txt\tnew_y.txt"}
        << QStringList{"zelvane-cli: 找不到：gone.txt"}
        << QStringList{"a/", "a/1.txt", "b/", "b/2.txt", "new_x.txt", "new_y.txt"};
    // Two spellings of one path are recognised as the same entry; otherwise the second rename
    // would fail because x.txt is gone.
    QTest::newRow("a file given twice is renamed once")
        << QStringList{"x.txt", "./x.txt"} << 0 << QStringList{"改名成功\tx.txt\tnew_x.txt"}
        << QStringList{} << QStringList{"a/", "a/1.txt", "b/", "b/2.txt", "new_x.txt", "y.txt"};
    // Status 1 although each rename succeeded, because one of the paths given was left out.
    QTest::newRow("a directory among files, target files: left out with a word")
        << QStringList{"a", "x.txt"} << 1 << QStringList{"改名成功\tx.txt\tnew_x.txt"}
        << QStringList{"zelvane-cli: 是目录，而改名对象不含目录：a"}
        << QStringList{"a/", "a/1.txt", "b/", "b/2.txt", "new_x.txt", "y.txt"};
    // More than one path makes a selection, in which a directory stands for itself and is not
    // searched. With files as the target nothing is left to rename, and that is an error of use,
    // status 2.
    QTest::newRow("two directories, target files: nothing to rename, exit 2")
        << QStringList{"a", "b"} << 2 << QStringList{}
        << QStringList{"zelvane-cli: 是目录，而改名对象不含目录：a",
                       "zelvane-cli: 是目录，而改名对象不含目录：b",
                       "zelvane-cli: 给出的路径中没有可改名的条目"}
        << QStringList{"a/", "a/1.txt", "b/", "b/2.txt", "x.txt", "y.txt"};
    QTest::newRow("nothing there: exit 2, nothing renamed")
        << QStringList{"gone", "gone2"} << 2 << QStringList{}
        << QStringList{"zelvane-cli: 找不到：gone", "zelvane-cli: 找不到：gone2",
                       "zelvane-cli: 给出的路径中没有可改名的条目"}
        << QStringList{"a/", "a/1.txt", "b/", "b/2.txt", "x.txt", "y.txt"};
}

void TestCli::selection()
{
    QFETCH(QStringList, given);
    TestTree tree;
    QVERIFY(tree.make(kPhotos));
    TestTree cfgDir;
    // The configuration's top, depth and filter do not apply to a selection.
    QVERIFY(cfgDir.file("z.cfg", config(cfgDir.path(), addTextRule("new_"), 0, "")));
    const Run r =
        runCli(QStringList{"--config", cfgDir.path("z.cfg"), "--execute", "--depth", "1"} + given,
               tree.path());
    QTEST(r.exitCode, "exit");
    QFETCH(QStringList, out);
    // Compares as many lines as the row expects and leaves the summary after them out.
    QCOMPARE(r.out.mid(0, out.size()), out);
    // Only lines about the given paths are compared. Other notes on stderr, such as one about an
    // execution without its last mark, do not fail a row.
    QTEST(r.err.filter(QRegularExpression("找不到|目录|条目")), "err");
    QTEST(tree.entries(), "after");
}

// An entry beside a selected one, not itself selected, holds its name: the
// plan refuses, as for a search.
void TestCli::selectionConflictsWithEntriesBeside()
{
    TestTree tree;
    // a/x1.txt is the neighbour in the way; b/2.txt is selected too, to show that the conflict
    // does not hold up other rows.
    QVERIFY(tree.make({"a/1.txt", "a/x1.txt", "b/2.txt"}));
    TestTree cfgDir;
    QVERIFY(cfgDir.file("z.cfg", config(cfgDir.path(), addTextRule("x"))));
    const Run r = runCli({"--config", cfgDir.path("z.cfg"), "--execute", tree.path("a/1.txt"),
                          tree.path("b/2.txt")});
    QCOMPARE(r.exitCode, 1);
    // The clash is with a file that was not given on the command line, so the plan has to look at
    // the directory itself and not just at the selected rows.
    QVERIFY2(r.out.at(0).startsWith(QStringLiteral("名称冲突\ta/1.txt\ta/x1.txt\t")),
             qPrintable(r.out.join('|')));
    QCOMPARE(r.out.at(1), QStringLiteral("改名成功\tb/2.txt\tb/x2.txt"));
    QCOMPARE(tree.entries(), (QStringList{"a/", "a/1.txt", "a/x1.txt", "b/", "b/x2.txt"}));
}

void TestCli::anotherRunOnTheTree_data()
{
    QTest::addColumn<bool>("undo");    // else an execution
    // An empty name stands for the root of the tree, one level above the directory that is
    // renamed. A lock on it must cover what lies below as well.
    QTest::addColumn<QString>("held"); // the directory another process holds

    QTest::newRow("--execute while the same directory is held: 2, nothing renamed")
        << false << "one";
    QTest::newRow("--undo while the directory above is held: 2, nothing undone") << true << "";
}

void TestCli::anotherRunOnTheTree()
{
    QFETCH(bool, undo);
    QFETCH(QString, held);
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"one/a.txt"}));
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path("one"), addTextRule("n_"))));
    // The undo needs an execution to take back, and it has to happen before the lock is held.
    if (undo)
        QCOMPARE(runCli({"--execute"}, cfg.path()).exitCode, 0);
    const QStringList before = tree.entries();
    // Kept in order to show that a refused run does not leave a journal of its own behind.
    const QStringList journals = QDir(stateHome.journalDir()).entryList(QDir::Files);

    // This process holds the tree as a running execution or undo would.
    HTopLock other;
    QString error;
    // The lock is taken in the test's own process, which counts as a foreign one for the child.
    // The path goes in as bytes in the file system's encoding.
    QVERIFY2(other.acquire(QFile::encodeName(tree.path(held)), &error), qPrintable(error));
    const Run r = undo ? runCli({"--undo"}) : runCli({"--execute"}, cfg.path());
    QCOMPARE(r.exitCode, 2);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.size(), 1);
    QVERIFY2(r.err.first().startsWith(QStringLiteral("zelvane-cli: 另一个改名或撤销正在处理")),
             qPrintable(r.err.first()));
    QCOMPARE(tree.entries(), before);
    QCOMPARE(QDir(stateHome.journalDir()).entryList(QDir::Files), journals);

    other.release();
    // The same command works once the lock is gone, so the lock was the one thing that stopped it.
    QCOMPARE((undo ? runCli({"--undo"}) : runCli({"--execute"}, cfg.path())).exitCode, 0);
    // After an undo a.txt is back; after an execution it is n_a.txt. The expected value is thus
    // the undo flag itself.
    QCOMPARE(tree.exists("one/a.txt"), undo);
}

void TestCli::foreignJournalNeedsForce_data()
{
    QTest::addColumn<bool>("rootTop"); // else a directory of another user
    QTest::addColumn<bool>("force");

    QTest::newRow("top is the root: refused") << true << false;
    QTest::newRow("top is the root, with --force: undone") << true << true;
    QTest::newRow("top is another user's directory: refused") << false << false;
    QTest::newRow("top is another user's directory, with --force: undone") << false << true;
}

void TestCli::foreignJournalNeedsForce()
{
    QFETCH(bool, rootTop);
    QFETCH(bool, force);
#ifdef Q_OS_UNIX
    // Only the rows with another owner need chown and so root; the rows with the root directory as
    // top run for any user.
    if (!rootTop && ::geteuid() != 0)
        QSKIP("giving a directory to another user takes root");
#endif
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"d/b"}));
    // A journal from elsewhere that names a real file by its identity, as a
    // forged one would.
    HEntryStamp stamp;
    // A step identifies its entry by device, inode and type. They are read from the real file, so
    // the identity check passes and the refusal can only come from the top directory.
    QVERIFY(HFileSystem::stampOf(QFile::encodeName(tree.path("d/b")), stamp));
    // Gives the directory away, but not the file in it.
    if (!rootTop)
        QCOMPARE(::chown(QFile::encodeName(tree.path("d")).constData(), 65534, 65534), 0);
    // The step says that a was renamed to b in d, so the undo turns d/b into d/a. Both paths are
    // filled in by one call, so a percent sign in them is not taken for the place of a number.
    const QString journal =
        QStringLiteral("zelvane-journal 1\ntime 2025-03-01T08:00:00.000Z\ntop %1\ndir %2\n"
                       "step f %3 %4 %5 a b -\nbegin 1\ncomplete\n")
            .arg(rootTop ? QStringLiteral("/") : tree.path("d"), tree.path("d"))
            .arg(stamp.device)
            .arg(stamp.inode)
            .arg(stamp.type);
    // Stored outside the journal directory and named by its path, like a journal brought from
    // elsewhere.
    QVERIFY(tree.file("elsewhere.journal", journal.toUtf8()));

    QStringList args{"--undo", tree.path("elsewhere.journal")};
    if (force)
        args << "--force";
    const Run r = runCli(args);
    // The force flag decides everything at once: the status, whether d/a exists and whether d/b is
    // still there.
    QCOMPARE(r.exitCode, force ? 0 : 2);
    QCOMPARE(tree.exists("d/a"), force);
    QCOMPARE(tree.exists("d/b"), !force);
    if (!force) {
        QCOMPARE(r.err.size(), 1);
        QVERIFY2(r.err.first().contains(rootTop ? QStringLiteral("根目录 /")
                                                : QStringLiteral("不是你自己的目录")),
                 qPrintable(r.err.first()));
        // The refusal ends by telling the user how to go ahead nevertheless.
        QVERIFY(r.err.first().endsWith(QStringLiteral("加 --force 撤销")));
    }
}

void TestCli::reportThatCannotBeWritten_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("text report to a full disk: 2") << QStringList{};
    QTest::newRow("JSON report to a full disk: 2") << QStringList{"--json"};
}

void TestCli::reportThatCannotBeWritten()
{
    QFETCH(QStringList, args);
    // On Linux each write to this device fails with "no space left", which makes a full disk
    // available without mounting anything.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full");
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt"}));
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path(), addTextRule("n_"))));
    // runProgram collects stdout through a pipe, while this test has to connect it to the device,
    // so the process is set up here.
    QProcess p;
    p.setWorkingDirectory(cfg.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), g_stateHome);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(ZELVANE_CLI_BINARY), args);
    QVERIFY(p.waitForFinished(60000));
    // The arguments ask for a preview, which would end with 0; the 2 comes from the report that
    // could not be written.
    QCOMPARE(p.exitCode(), 2);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("zelvane-cli: 无法写出结果")), qPrintable(err));
}

// Entries below a path longer than PATH_MAX: found, renamed and undone, with
// nothing said on stderr.
void TestCli::pathsPastTheSystemsLimit()
{
    stateHome.clear();
    TestTree tree;
    QVERIFY(tree.make({"top/a.txt"}));
    // With the slash each level adds 201 bytes, so 25 levels make 5025, beyond the 4096 of
    // PATH_MAX on Linux. A single name of 200 stays below the limit of 255 for one component.
    const QString name(200, QLatin1Char('n'));
    QVERIFY(tree.nest("top/deep", name, 25, "f")); // 5000 bytes down
    const QStringList before = tree.entries();
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path("top"), addTextRule("n_"))));
    const Run r = runCli({"--json", "--execute"}, cfg.path());
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err.join('|')));
    const QJsonObject summary =
        QJsonDocument::fromJson(r.stdoutBytes).object().value("summary").toObject();
    QCOMPARE(summary.value("unreadable").toInt(), 0);
    // The 26 files are top/a.txt and the 25 files named f below top/deep.
    QCOMPARE(summary.value("found").toInt(), 26);
    QCOMPARE(summary.value("renamed").toInt(), 26);
    // Put together here level by level in the same way as nest() did, to reach the lowest file.
    QString deepest = QStringLiteral("top/deep");
    for (int level = 0; level < 25; ++level)
        deepest += QLatin1Char('/') + name;
    // The lowest file holds its level as text, so this is the right file and not one from further
    // up.
    QCOMPARE(tree.read(deepest + "/n_f"), QByteArray("25"));
    QVERIFY(!tree.exists(deepest + "/f"));

    const Run undo = runCli({"--undo"});
    QCOMPARE(undo.exitCode, 0);
    QVERIFY2(undo.err.isEmpty(), qPrintable(undo.err.join('|')));
    QCOMPARE(tree.entries(), before);
    QCOMPARE(tree.read(deepest + "/f"), QByteArray("25"));
}

namespace {

// A small tmpfs, taken down again whatever happens.
class SmallDisk
{
public:
    // The path is placed between single quotes in a shell command and must therefore not contain
    // one. Messages of mount are thrown away; a failure is reported by isMounted() alone.
    explicit SmallDisk(const QString &path) : m_path(QFile::encodeName(path))
    {
        const QByteArray command = "mount -t tmpfs -o size=" + QByteArray::number(kBytes) +
                                   " tmpfs '" + m_path + "' 2>/dev/null";
        // Zero means that mount itself succeeded. A shell that cannot find the command or a user
        // without the right gives another value.
        m_mounted = std::system(command.constData()) == 0;
    }
    ~SmallDisk()
    {
        // Only a disk mounted by this object is taken down. The status is kept in a variable
        // because some C libraries warn when the result of system() is ignored, and a destructor
        // has nobody to report it to.
        if (m_mounted) {
            [[maybe_unused]] const int status =
                std::system(("umount '" + m_path + "'").constData());
        }
    }
    bool isMounted() const { return m_mounted; }
    // In pages of 4096 bytes this is 64, the figure that the calculation of the filler starts
    // from.
    static constexpr qint64 kBytes = 256 * 1024; // a journal of 1500 renames takes some 70 KB

private:
    QByteArray m_path;
    bool m_mounted = false;
};

} // namespace

void TestCli::journalOnAFullDisk()
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        QSKIP("mounting a small disk takes root");
#endif
    stateHome.clear();
    TestTree tree;
    QStringList names;
    for (int i = 0; i < 1500; ++i)
        names << QStringLiteral("f%1").arg(i);
    QVERIFY(tree.make(names));
    TestTree cfg;
    QVERIFY(cfg.file("quorlin.cfg", config(tree.path(), addTextRule("n_"))));
    const QStringList before = tree.entries();

    // Once on a disk with room, to learn how long the journal's header is:
    // the same run writes the same header again.
    QCOMPARE(runCli({"--execute"}, cfg.path()).exitCode, 0);
    const QString first = QDir(stateHome.journalDir()).entryList(QDir::Files).first();
    QFile written(stateHome.journalDir() + QLatin1Char('/') + first);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // Finds the line break in front of "begin", so the search for the end of that line has to
    // start one character later. The result is the number of bytes up to and including the line
    // break after "begin".
    const qsizetype begin = text.indexOf("\nbegin ");
    QVERIFY(begin > 0);
    const qint64 header = text.indexOf('\n', begin + 1) + 1;
    // Brings the names back, so that the second execution plans the same renames and writes a
    // header of the same length.
    QCOMPARE(runCli({"--undo"}).exitCode, 0);
    QCOMPARE(tree.entries(), before);

    // A disk with room for the header and little more.
    TestTree state;
    QVERIFY(state.dir("disk"));
    // Declared after state and therefore destroyed before it: the disk is unmounted first, and
    // then the directory it was mounted on can be removed.
    SmallDisk disk(state.path("disk"));
    if (!disk.isMounted())
        QSKIP("tmpfs cannot be mounted here");
    const qint64 page = 4096;
    // Rounds up to whole pages. A header of 70000 bytes gives (70000 + 4095) / 4096 = 18.
    const qint64 headerPages = (header + page - 1) / page;
    // Keeps the size of the filler positive; a header close to the size of the disk would make it
    // zero or less.
    QVERIFY(headerPages + 1 < SmallDisk::kBytes / page);
    QFile filler(state.path("disk/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // One page more than the header needs, in case the file system rounds: the
    // marks of 1500 renames fill more than that.
    const QByteArray fill((SmallDisk::kBytes / page - headerPages - 1) * page, 'x');
    QCOMPARE(filler.write(fill), fill.size());
    filler.close();

    const QString saved = g_stateHome;
    // The following runs keep their journals on the small disk, as runProgram reads the variable
    // at each start.
    g_stateHome = state.path("disk");
    const Run full = runCli({"--execute"}, cfg.path());
    // Status 1 and not 2, because renames had begun when the journal could not be continued.
    QCOMPARE(full.exitCode, 1);
    QVERIFY(!full.err.isEmpty());
    // The message names both the journal and the cause. It is looked for in the last line, as
    // other lines may come before it.
    QVERIFY2(full.err.last().contains(QStringLiteral("无法写入撤销日志")) &&
                 full.err.last().contains(QStringLiteral("磁盘空间不足")),
             qPrintable(full.err.last()));
    // The rows that were given up carry this reason. The first of them is reported as failed,
    // since it was due when the disk was full.
    const QStringList stopped = full.out.filter(QStringLiteral("其余的改名已停止"));
    QVERIFY(!stopped.isEmpty());
    QVERIFY(stopped.first().startsWith(QStringLiteral("改名失败\t")));
    // Shows that the disk filled up after the first renames and not in the header; otherwise there
    // would be nothing to undo.
    QVERIFY(tree.entries() != before);

    // With room again, the journal takes back what was done.
    QVERIFY(QFile::remove(state.path("disk/filler")));
    // Still with the state on the small disk, where the journal lies. The variable is set back
    // right afterwards, ahead of the checks that may leave the function.
    const Run undo = runCli({"--undo"});
    g_stateHome = saved;
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(tree.entries(), before);
}

// The program run by the shell, so that arguments can carry any bytes:
// script is the tail of a command line after the program, "$1" the
// configuration file.
Run runCliBytes(const QString &script, const QString &config, const QString &workDir)
{
    // With sh -c the first argument after the script becomes $0 and the next one $1, so the
    // program's path needs no quoting. exec replaces the shell, and the exit status is the
    // program's own.
    return runProgram(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), "exec \"$0\" " + script,
                       QStringLiteral(ZELVANE_CLI_BINARY), config},
                      workDir);
}

void TestCli::selectionPathsAreBytes()
{
#ifndef Q_OS_UNIX
    QSKIP("names as bytes");
#else
    TestTree tree;
    QVERIFY(tree.dir("b"));
    // Neither name is valid UTF-8: 0xFF does not occur in it, and 0xC3 needs a following byte that
    // is not there. Decoded with replacement characters both would read the same, and one row
    // would stand for two files.
    QVERIFY(tree.rawFile("b/raw\xff.txt", "ff"));
    QVERIFY(tree.rawFile("b/raw\xc3.txt", "c3"));
    TestTree cfgDir;
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), addTextRule(QStringLiteral("N_")))));
    // Two names whose bytes are no UTF-8, each its own row, renamed.
    const Run r = runCliBytes(
        QStringLiteral("--config \"$1\" --execute \"$(printf 'b/raw\\377.txt')\" "
                       "\"$(printf 'b/raw\\303.txt')\""),
        cfgDir.path("z.cfg"), tree.path());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QStringList());
    // Compared as bytes, since converting to QString could hide a changed name. The new prefix
    // stands before the bytes, which are kept.
    QCOMPARE(tree.rawEntries(),
             (QList<QByteArray>{"b/", "b/N_raw\xc3.txt", "b/N_raw\xff.txt"}));
    // A missing path with a line break in it is one line on stderr, escaped as the report does.
    const Run missing = runCliBytes(
        QStringLiteral("--config \"$1\" \"$(printf 'b/no\\nthere\\377')\" b/N_raw\"$(printf '\\377')\".txt"),
        cfgDir.path("z.cfg"), tree.path());
    // A preview that finds one of its two paths: the result is 1 and not 2, as something is left
    // to show.
    QCOMPARE(missing.exitCode, 1);
    // The line break is printed as \n and the byte that is no UTF-8 as \xFF, so one path cannot
    // look like two messages.
    QCOMPARE(missing.err,
             QStringList{QStringLiteral("zelvane-cli: 找不到：b/no\\nthere\\xFF")});
#endif
}

// A stop that comes while the last group (one long cycle) is under way
// cancels no row: every entry renamed, the journal complete, exit 0.
void TestCli::stopDuringTheLastGroupChangesNoOutcome()
{
#ifndef Q_OS_UNIX
    QSKIP("signals");
#else
    // Large enough that the cycle is still running when the signal arrives; if it is not, the
    // checks hold just the same.
    const int count = 20000;
    TestTree tree;
    QStringList names;
    QString list;
    for (int i = 0; i < count; ++i) {
        names << QStringLiteral("f_%1").arg(i);
        // Each file takes the name of the next, and the last one goes back to f_0. All 20000 steps
        // depend on each other, so they form one group that must not be left half-way.
        list += QStringLiteral("f_%1\tf_%2\n").arg(i).arg((i + 1) % count);
    }
    QVERIFY(tree.make(names));
    TestTree cfgDir;
    const QString rule =
        QStringLiteral("<rule><RuleType>FromList</RuleType><Names>%1</Names><Mode>2</Mode>"
                       "<HandleSuffix>1</HandleSuffix></rule>")
            .arg(list.toHtmlEscaped());
    QVERIFY(cfgDir.file("z.cfg", config(tree.path(), rule)));
    const QDir journals(g_stateHome + QStringLiteral("/zelvane/journal"));
    // The wait below looks for marks of done steps, and one from an earlier journal would end it
    // too soon.
    QDir(journals.path()).removeRecursively();

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), g_stateHome);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZELVANE_CLI_BINARY), {"--config", cfgDir.path("z.cfg"), "--execute"});
    QVERIFY(p.waitForStarted());
    // Renames are under way once the first marks of done steps reach the
    // journal: the cycle has begun, and nothing stops it half-way.
    const auto renaming = [&journals] { return anyJournalHolds(journals, "\ndone "); };
    // A "done" mark proves that the first steps have been taken, whereas "begin" would only say
    // that they are about to be.
    QVERIFY(QTest::qWaitFor([&] { return renaming() || p.state() == QProcess::NotRunning; },
                            60000));
    // The process id is 0 once the program has ended, and kill() with 0 would signal the test's
    // own process group, so the state is checked first.
    if (p.state() != QProcess::NotRunning)
        ::kill(pid_t(p.processId()), SIGINT);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // The signal came too late to prevent any rename, so the run counts as complete and does not
    // report 130.
    QCOMPARE(p.exitCode(), 0);
    // The file now called f_1 holds "f_0", and f_0 holds "f_19999". The names alone would be the
    // same as before the run.
    for (int i = 0; i < count; ++i)
        QCOMPARE(tree.read(QStringLiteral("f_%1").arg((i + 1) % count)),
                 QStringLiteral("f_%1").arg(i).toUtf8());
    const QStringList files = journals.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile journal(journals.filePath(files.first()));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray text = journal.readAll();
    QVERIFY(text.endsWith("complete\n"));
    // The journal must agree with the exit status: no mark of a stop, since no row was cancelled.
    QVERIFY(!text.contains("\nstopped\n"));
#endif
}

// Supplies main() with a QCoreApplication, so the tests run without a display. The moc output is
// included after it because a class with Q_OBJECT that is declared in a .cpp file needs its
// generated code in the same translation unit.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
