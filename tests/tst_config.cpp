/*
 * Checks that a configuration written by HConfigFile reads back the same, that the written bytes
 * match stored files, and that input which cannot be read changes nothing. Most tests take one
 * path: OwningMgr holds settings and rules, saveConfig() or a TestTree puts a file in a fresh
 * directory, loadConfig() reads it, and comparePath(), typesAndNames() or ruleFields() compare the
 * outcome. A read starts from the settings already held, so what a manager contains before loading
 * matters. Saving is also made to fail on purpose, and mutatedFilesAreHandled() sends thousands of
 * damaged copies of one seed through load, save and load again.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <climits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

#include "engine/chain/hbaserule.h"
#include "engine/chain/hconfigfile.h"
#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hchangecaserule.h"
#include "rules/hconverttextrule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/rulefields.h"
#include "tests/testtree.h"

namespace {

// A configuration as these tests handle it: settings, and rules it owns that
// a read appends to.
class OwningMgr
{
public:
    OwningMgr() = default;
    // The destructor deletes the rules, so a copy of the list of pointers would have them deleted
    // twice.
    OwningMgr(const OwningMgr &) = delete;
    OwningMgr &operator=(const OwningMgr &) = delete;
    ~OwningMgr() { qDeleteAll(ruleChain); }

    // Returns 0, or -1 when the file could not be read; in that case neither the settings nor the
    // chain has been touched. A caller that passes `dropped` gets the number from the read in both
    // cases.
    int loadConfig(const QString &fileName, int *dropped = nullptr)
    {
        // The current settings go in as the starting point, so an element missing from the file
        // comes back with the value held now instead of a default.
        HConfigRead read = HConfigFile::read(fileName, renamePath);
        if (dropped)
            *dropped = read.dropped;
        if (!read.ok)
            return -1;
        renamePath = read.settings;
        // release() hands the rules over as plain pointers, and from here this object's destructor
        // frees them. They are appended, so loading twice puts both files' rules in the chain.
        ruleChain += read.chain.release();
        return 0;
    }
    int saveConfig(const QString &fileName)
    {
        return HConfigFile::write(fileName, renamePath, ruleChain) ? 0 : -1;
    }

    HSearchSettings renamePath;
    // Owned: a rule created with new is appended here and not deleted by the test.
    QList<HBaseRule *> ruleChain;
};

const QString cfgName = QStringLiteral("quorlin.cfg");

// The body is joined with + and not put in through arg(), so a %1 inside it stays as it is. It is
// not escaped either: markup in the body becomes markup in the file.
QString document(const QString &cfgBody)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cfg>") + cfgBody +
           QStringLiteral("</cfg>\n");
}

// Both values go in with one arg() call, which replaces them in a single pass, so a %2 within the
// type could not swallow the name. Neither is escaped.
QString ruleXml(const QString &type, const QString &name)
{
    return QStringLiteral("<rule><RuleType>%1</RuleType><RuleName>%2</RuleName></rule>")
        .arg(type, name);
}

// One "type/name" string per rule, such as AddText/b, so that one comparison covers the number,
// the order, the types and the names of a chain.
QStringList typesAndNames(const QList<HBaseRule *> &chain)
{
    QStringList result;
    for (const HBaseRule *rule : chain)
        result << rule->ruleType() + QLatin1Char('/') + rule->ruleName();
    return result;
}

void setPath(HSearchSettings &path, const QString &top, int target, const QString &filter, bool limit,
             int depth)
{
    path.topPath = top;
    path.renameTarget = target;
    path.filterText = filter;
    path.limitDepth = limit;
    path.pathDepth = depth;
}

// A failing QCOMPARE returns from this helper only: the test is marked as failed, but its caller
// goes on with the next statement.
void comparePath(const HSearchSettings &actual, const HSearchSettings &expected)
{
    QCOMPARE(actual.topPath, expected.topPath);
    QCOMPARE(actual.renameTarget, expected.renameTarget);
    QCOMPARE(actual.filterText, expected.filterText);
    QCOMPARE(actual.limitDepth, expected.limitDepth);
    QCOMPARE(actual.pathDepth, expected.pathDepth);
}

// Seven type keys, used both to create rules and to build file contents. ConvertText, AddInfo and
// FromList are not among them; ruleChainRoundTrip adds those itself.
const QStringList allTypes = {QStringLiteral("AddText"),     QStringLiteral("AddNumber"),
                              QStringLiteral("AddTime"),     QStringLiteral("RemoveText"),
                              QStringLiteral("ReplaceText"), QStringLiteral("MoveText"),
                              QStringLiteral("ChangeCase")};

// A configuration as a user could have saved it, with every element of every rule
// type and the odd things a hand edit adds: the seed of the mutated files.
const char fuzzSeed[] = R"(<?xml version="1.0" encoding="utf-8"?>
<cfg>
 <path>
  <TopPath>D:/照片/2020 &amp; 2021</TopPath>
  <RenameTarget>2</RenameTarget>
  <FilterText> </FilterText>
  <LimitDepth>1</LimitDepth>
  <PathDepth>-3</PathDepth>
 </path>
 <rules>
  <rule>
   <RuleType>AddText</RuleType>
   <RuleName>添加文本</RuleName>
   <AddText>_new</AddText>
   <Refer>3</Refer>
   <Position>-1</Position>
   <ReferText>[</ReferText>
   <ReferText2>]</ReferText2>
  </rule>
  <!-- a note between two rules -->
  <rule>
   <RuleType>AddNumber</RuleType>
   <RuleName>添加数字</RuleName>
   <AddText></AddText>
   <Refer>1</Refer>
   <Position>0</Position>
   <ReferText/>
   <ReferText2/>
   <Start>-1</Start>
   <Step>2</Step>
   <Zero>-1</Zero>
  </rule>
  <rule>
   <RuleType>AddTime</RuleType>
   <RuleName>添加时间</RuleName>
   <AddText>x</AddText>
   <Refer>4</Refer>
   <Position>2</Position>
   <ReferText>&lt;</ReferText>
   <ReferText2>&gt;</ReferText2>
   <TimeSource>3</TimeSource>
   <TimeFormat>10</TimeFormat>
   <TimeFormatStr>yyyy-MM-dd hh.mm</TimeFormatStr>
  </rule>
  <rule>
   <RuleType>RemoveText</RuleType>
   <RuleName>删除文本</RuleName>
   <Refer>8</Refer>
   <Target><![CDATA[a<b>]]></Target>
   <Position1>2</Position1>
   <Position2>-2</Position2>
   <ReferText1>(</ReferText1>
   <ReferText2>)</ReferText2>
   <OccurIndex>-1</OccurIndex>
   <HandleSuffix>0</HandleSuffix>
   <RegExp>1</RegExp>
   <IgnoreCase>0</IgnoreCase>
  </rule>
  <rule>
   <RuleType>ReplaceText</RuleType>
   <RuleName>替换文本</RuleName>
   <Action>3</Action>
   <Before> </Before>
   <After>%1</After>
   <HandleSuffix>1</HandleSuffix>
   <RegExp>0</RegExp>
   <IgnoreCase>1</IgnoreCase>
  </rule>
  <rule>
   <RuleType>MoveText</RuleType>
   <RuleName>移动文件名中的文字</RuleName>
   <Refer>2</Refer>
   <SrcTextIndex>2</SrcTextIndex>
   <SrcFrontText>【</SrcFrontText>
   <SrcEndText>】</SrcEndText>
   <DstTextIndex>1</DstTextIndex>
   <DstText>】</DstText>
   <StartPos>1</StartPos>
   <EndPos>10</EndPos>
   <DstPos>20</DstPos>
  </rule>
  <rule>
   <RuleType>ChangeCase</RuleType>
   <RuleName>改变大小写</RuleName>
   <Action>3</Action>
   <HandleSuffix>0</HandleSuffix>
  </rule>
  <rule><RuleType>addtext</RuleType></rule>
 </rules>
</cfg>
)";

// Everything a manager would store, without going to the disk again.
QString settingsXml(OwningMgr &mgr)
{
    // The rules are written straight under cfg, without the rules element that a load looks for.
    // That is enough here, because the string is only compared with another one made the same way
    // and is not read back.
    QDomDocument doc;
    QDomElement cfg = doc.createElement(QStringLiteral("cfg"));
    doc.appendChild(cfg);
    mgr.renamePath.writeXml(cfg);
    for (HBaseRule *rule : std::as_const(mgr.ruleChain))
        rule->writeXml(cfg);
    return doc.toString(1);
}

// Works on its own copy of the data and returns it. The choices come from `gen` alone, so a
// generator with the same seed gives the same series of files on each run.
QByteArray mutate(QByteArray data, QRandomGenerator &gen)
{
    // Pieces of markup and bytes that break or bend the document.
    static const char raw[] = "<|>|</|/>|&|&amp;|&#0;|&#x10FFFF;|&#xd;|&undefined;|<!--|-->|"
                              "<![CDATA[|]]>|<rule>|</rule>|<RuleType>|</RuleType>|AddText|"
                              "MoveText|\"|\xff\xfe|\0|<?x y?>|<!DOCTYPE cfg>| |\r\n|"
                              "2147483648|-|<path>|</cfg>|\xe4\xb8|<cfg>";
    // The length is given because one of the pieces is a NUL byte, at which a constructor taking
    // only the pointer would stop. The 1 taken off is the terminating NUL of the array.
    static const QList<QByteArray> tokens = QByteArray(raw, sizeof(raw) - 1).split('|');
    // Mostly small changes, so that many files still parse and reach the readers.
    static const QList<QByteArray> values = {"",        " ",    "-1",   "0",         "2147483647",
                                             "AddText", "Zero", "中文", "&lt;&amp;", "  x  "};
    // One to three changes per file.
    const int count = 1 + int(gen.bounded(3));
    // A cut at 0 or a removal can leave no bytes at all. The loop ends then, since the cases below
    // need a valid position to work on.
    for (int m = 0; m < count && !data.isEmpty(); ++m) {
        const int at = int(gen.bounded(data.size()));
        // Between 1 and 24 bytes. Near the end of the data remove() and mid() take just what is
        // left.
        const int span = 1 + int(gen.bounded(24));
        // Eight equally likely numbers: 0 to 4 each pick one kind of damage, while 5, 6 and 7
        // share the default, so three changes in eight only swap a text and tend to leave the
        // document well formed.
        switch (gen.bounded(8)) {
        case 0:
            data[at] = char(gen.bounded(256));
            break;
        case 1:
            data.remove(at, span);
            break;
        case 2:
            // Copies a piece to some other place, which can repeat a whole short element or put
            // half a tag inside another.
            data.insert(int(gen.bounded(data.size())), data.mid(at, span));
            break;
        case 3:
            data.insert(at, tokens.at(int(gen.bounded(tokens.size()))));
            break;
        case 4:
            data.truncate(at);
            break;
        default: {
            // Replace the text of some element by another value.
            const int open = data.indexOf('>', at);
            const int close = data.indexOf('<', open + 1);
            // With `at` inside the first tag of <Step>2</Step>, `open` is its > and `close` the <
            // after the 2, so the 2 alone is replaced. Where the two stand side by side the length
            // is 0 and the value is inserted. If no > follows, `open` is -1 and the search for <
            // began at 0, which is why `open` is tested as well.
            if (open >= 0 && close > open)
                data.replace(open + 1, close - open - 1,
                             values.at(int(gen.bounded(values.size()))));
            break;
        }
        }
    }
    return data;
}

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void pathRoundTrip_data();
    void pathRoundTrip();
    void ruleChainRoundTrip_data();
    void ruleChainRoundTrip();
    void savedBytes();
    void everyKindSavedBytes_data();
    void everyKindSavedBytes();
    void olderFilesRenameAsBefore_data();
    void olderFilesRenameAsBefore();
    void newSettingsFile();
    void convertTextFile_data();
    void convertTextFile();
    void charsXmlCannotHold();
    void textsOfHandwrittenFile_data();
    void textsOfHandwrittenFile();
    void loadRules_data();
    void loadRules();
    void missingElementsKeepValues_data();
    void missingElementsKeepValues();
    void badInputChangesNothing_data();
    void badInputChangesNothing();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void mutatedFilesAreHandled();
};

// The rows hold texts that are easily lost or changed on the way through XML: white space alone or
// at the ends, markup, line breaks, and numbers at the limits of int.
void TestConfig::pathRoundTrip_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("depth");
    QTest::newRow("plain") << "/home/u/photos" << 1 << ".jpg" << true << 2;
    QTest::newRow("single space") << " " << 0 << " " << false << 0;
    QTest::newRow("surrounding spaces") << "  a b  " << 2 << "\t x \t" << true << 0;
    // The filter already contains &amp; and must be escaped once more, or it would come back as a
    // plain &. The ]]> in the path may not stand unescaped in XML text.
    QTest::newRow("markup") << "a&b<c>d]]>e" << 0 << "<rule>&amp;</rule>" << false << 1;
    // These would be replaced or mixed up if the texts passed through chained arg() calls on their
    // way to the file.
    QTest::newRow("placeholders") << "%1%2" << 0 << "%L1" << false << 0;
    QTest::newRow("chinese") << "D:/照片/二〇二〇年" << 1 << "预览" << false << 0;
    QTest::newRow("empty") << "" << 0 << "" << false << 0;
    // An XML parser turns a literal CR LF into a single LF, so the \r comes back only if it was
    // written as a character reference.
    QTest::newRow("line breaks") << "a\r\nb" << 0 << "\n" << false << 0;
    QTest::newRow("negative numbers") << "x" << -3 << "y" << true << -1;
    QTest::newRow("int limits") << "x" << INT_MIN << "y" << true << INT_MAX;
}

void TestConfig::pathRoundTrip()
{
    QFETCH(QString, top);
    QFETCH(int, target);
    QFETCH(QString, filter);
    QFETCH(bool, limit);
    QFETCH(int, depth);

    TestTree tree;
    OwningMgr saved;
    setPath(saved.renamePath, top, target, filter, limit, depth);
    QCOMPARE(saved.saveConfig(tree.path(cfgName)), 0);

    // A second manager, starting from the defaults, so that a value other than a default can only
    // have come from the file.
    OwningMgr loaded;
    QCOMPARE(loaded.loadConfig(tree.path(cfgName)), 0);
    comparePath(loaded.renamePath, saved.renamePath);
    QVERIFY(loaded.ruleChain.isEmpty());
}

void TestConfig::ruleChainRoundTrip_data()
{
    // Every text field of every rule gets `text` repeated 1, 2, 3... times, every
    // number field `number` moved a step towards 0 per field, so swapped fields show.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("single space") << " " << 0;
    QTest::newRow("surrounding spaces") << "  a b  " << -1;
    // Together with INT_MAX below, this needs the numbers to move towards 0: a step the other way
    // would overflow.
    QTest::newRow("markup") << "a&b<c>d]]>e&amp;\"'" << INT_MIN;
    QTest::newRow("placeholders") << "%1%2 %L1" << INT_MAX;
    QTest::newRow("chinese") << "【第一】文件名.jpg" << 7;
    QTest::newRow("empty") << "" << -5;
    QTest::newRow("tabs and line breaks") << "\t\r\n" << 1;
}

void TestConfig::ruleChainRoundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, number);

    TestTree tree;
    OwningMgr saved;
    saved.renamePath.filterText = text;
    // Each type twice, in an order that is not the order of the types.
    const QStringList order =
        allTypes + QStringList{"MoveText",   "AddText",    "ReplaceText", "ConvertText", "AddTime",
                               "ChangeCase", "RemoveText", "AddNumber",   "ConvertText", "AddInfo",
                               "FromList",   "AddInfo",    "FromList"};
    // Change Case is the one rule whose settings are all numbers.
    const QStringList numbersOnly = {HChangeCaseRule::typeKey()};
    // Runs on through the text and number fields of all the rules and is not reset, so the second
    // rule of a type does not simply repeat the pattern of the first.
    int k = 0;
    for (const QString &type : order) {
        HBaseRule *rule = HRuleKinds::create(type);
        QVERIFY(rule);
        // Appended before the fields are checked, so a failing check leaves the rule to the
        // manager's destructor instead of leaking it.
        saved.ruleChain.append(rule);
        // The fields point into the rule itself: writing through them below changes the settings
        // that are saved.
        const QList<RuleField> fields = ruleFields(rule);
        // Counted to make sure that ruleFields() really lists this rule's fields. An empty or
        // partial list would let the comparison at the end pass without comparing much.
        const auto texts = std::count_if(fields.cbegin(), fields.cend(),
                                         [](const RuleField &f) { return f.text != nullptr; });
        if (numbersOnly.contains(type))
            QVERIFY(texts == 0 && !fields.isEmpty());
        else
            QVERIFY(texts > 0 && texts < fields.size()); // texts and numbers both
        // Repeat counts go 1, 2, 3, 1 and so on: for the text " " the fields get one, two and
        // three spaces. The empty text stays empty for every field.
        for (const RuleField &field : fields) {
            if (field.text)
                *field.text = text.repeated(1 + k++ % 3);
        }
        // The remainder is 0 to 4, so 7 becomes 7, 6, 5, 4 or 3, and INT_MIN grows by at most 4.
        // Two numbers next to each other in a rule therefore always differ.
        for (const RuleField &field : fields) {
            if (field.number)
                *field.number = number <= 0 ? number + k++ % 5 : number - k++ % 5;
        }
    }
    QCOMPARE(saved.saveConfig(tree.path(cfgName)), 0);

    OwningMgr loaded;
    QCOMPARE(loaded.loadConfig(tree.path(cfgName)), 0);
    comparePath(loaded.renamePath, saved.renamePath);
    QCOMPARE(loaded.ruleChain.size(), saved.ruleChain.size());
    for (int i = 0; i < saved.ruleChain.size(); ++i) {
        HBaseRule *before = saved.ruleChain.at(i);
        HBaseRule *after = loaded.ruleChain.at(i);
        QCOMPARE(after->ruleType(), before->ruleType());
        QCOMPARE(after->ruleName(), before->ruleName());
        // The type key is a stored string; the class name shows that the key also led to the right
        // class.
        QCOMPARE(after->metaObject()->className(), before->metaObject()->className());
        const QList<RuleField> fieldsBefore = ruleFields(before);
        const QList<RuleField> fieldsAfter = ruleFields(after);
        QCOMPARE(fieldsAfter.size(), fieldsBefore.size());
        for (int j = 0; j < fieldsBefore.size(); ++j) {
            const QVariant was = fieldsBefore.at(j).value();
            const QVariant is = fieldsAfter.at(j).value();
            // Written out by hand so that the message names the rule and the field. The last three
            // texts go in with one arg() call, because the values of the placeholders row contain
            // %1 and %2 themselves.
            if (is != was)
                QFAIL(qPrintable(QStringLiteral("rule %1 %2: %3 came back as %4")
                                     .arg(i)
                                     .arg(QLatin1String(fieldsBefore.at(j).name), was.toString(),
                                          is.toString())));
        }
    }
}

void TestConfig::savedBytes()
{
    // What this build writes: the file of data/replacetext.cfg, which is older, with
    // the settings added since after the old ones.
    const QString fixture = QFINDTESTDATA("data/replacetext-saved.cfg");
    // QFINDTESTDATA gives an empty string when it cannot find the file, which is caught here and
    // not later as a puzzling difference in bytes.
    QVERIFY(!fixture.isEmpty());
    QFile file(fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();

    TestTree tree;
    OwningMgr mgr;
    setPath(mgr.renamePath, QStringLiteral("D:/照片/2020"), 2, QStringLiteral(".jpg"), true, 3);
    // RegExp and IgnoreCase are not set, so the file must contain them with their defaults, which
    // the end of the test expects to be 0.
    auto *rule = new HReplaceTextRule;
    rule->Action = 2;
    rule->Before = QStringLiteral(" ");
    // Three of these four characters matter in XML, so this also fixes in which form they are
    // escaped.
    rule->After = QStringLiteral("_&<>");
    rule->HandleSuffix = 0;
    mgr.ruleChain.append(rule);
    QCOMPARE(mgr.saveConfig(tree.path(cfgName)), 0);
    QCOMPARE(tree.read(cfgName), expected);

    // Read back from the fixture itself, not only from what this build wrote.
    OwningMgr loaded;
    QCOMPARE(loaded.loadConfig(fixture), 0);
    comparePath(loaded.renamePath, mgr.renamePath);
    QCOMPARE(loaded.ruleChain.size(), 1);
    auto *back = qobject_cast<HReplaceTextRule *>(loaded.ruleChain.first());
    QVERIFY(back);
    QCOMPARE(back->Action, 2);
    QCOMPARE(back->Before, QStringLiteral(" "));
    QCOMPARE(back->After, QStringLiteral("_&<>"));
    QCOMPARE(back->HandleSuffix, 0);
    QCOMPARE(back->RegExp, 0);
    QCOMPARE(back->IgnoreCase, 0);
}

void TestConfig::everyKindSavedBytes_data()
{
    // The expected files were written by the build before the rules described
    // their fields in one list: the file must not change with how it is written.
    QTest::addColumn<QString>("input"); // empty: a new rule of every kind
    QTest::addColumn<QString>("expected");
    // The null input makes the test create the rules itself instead of loading them.
    QTest::newRow("new rules: every default, in the kinds' order")
        << QString() << "data/allkinds-defaults.cfg";
    // Input and expectation are the same file: loading and saving must give back each byte, so a
    // field that was read but not written, or the other way round, would show.
    QTest::newRow("every kind, every field, none at its default") << "data/allkinds.cfg"
                                                                  << "data/allkinds.cfg";
    // Here the two differ, since saving writes the elements the old file lacks and puts them in
    // the usual order.
    QTest::newRow("older file: fields missing, RuleName first, the newer settings added")
        << "data/allkinds-old.cfg"
        << "data/allkinds-old-saved.cfg";
}

void TestConfig::everyKindSavedBytes()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFile file(QFINDTESTDATA(expected));
    QVERIFY(file.open(QIODevice::ReadOnly));

    OwningMgr mgr;
    // New rules are saved untouched, along with untouched path settings, so this pins the defaults
    // as well as the order of the elements.
    if (input.isEmpty()) {
        for (const QString &type : allTypes)
            mgr.ruleChain.append(HRuleKinds::create(type));
    } else {
        const QString path = QFINDTESTDATA(input);
        QVERIFY(!path.isEmpty());
        // Starts at -1 so that the 0 expected below must have been set by the load: no rule of the
        // fixture may be left out.
        int dropped = -1;
        QCOMPARE(mgr.loadConfig(path, &dropped), 0);
        QCOMPARE(dropped, 0);
    }
    TestTree tree;
    QCOMPARE(mgr.saveConfig(tree.path(cfgName)), 0);
    QCOMPARE(tree.read(cfgName), file.readAll());
}

void TestConfig::olderFilesRenameAsBefore_data()
{
    // A file written before the regular expressions, case-insensitive search and Change
    // Case's own suffix setting: every rule must rename exactly as it did then.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("renamed");

    QFile file(QFINDTESTDATA("data/replacetext.cfg"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTest::newRow("the fixture: the first space, as text") << file.readAll() << "a b c.jpg"
                                                           << "a_&<>b c.jpg";
    // Wraps the elements of a single rule into a whole document. They are given as markup, so each
    // row shows exactly which elements the old file had.
    const auto rule = [](const QString &fields) {
        return document(QStringLiteral("<rules><rule>%1</rule></rules>").arg(fields)).toUtf8();
    };
    // As a pattern the dot would match every character and give "_____". As text it matches the
    // two dots, the last one included because HandleSuffix is 1.
    QTest::newRow("replace: a dot is no pattern")
        << rule("<RuleType>ReplaceText</RuleType><Action>1</Action><Before>.</Before>"
                "<After>_</After><HandleSuffix>1</HandleSuffix>")
        << "a.b.c"
        << "a_b_c";
    // As a pattern, (a) would match just the a and \1 would put it back, leaving x(a) as it was.
    // As text the three characters (a) give way to a backslash and a 1.
    QTest::newRow("replace: \\1 is no group")
        << rule("<RuleType>ReplaceText</RuleType><Action>1</Action><Before>(a)</Before>"
                "<After>\\1</After><HandleSuffix>1</HandleSuffix>")
        << "x(a)"
        << "x\\1";
    // If case were ignored, both letters would be replaced and the result would be XX.
    QTest::newRow("replace: case counts")
        << rule("<RuleType>ReplaceText</RuleType><Action>1</Action><Before>a</Before>"
                "<After>X</After><HandleSuffix>1</HandleSuffix>")
        << "Aa"
        << "AX";
    // As a pattern .* would match the whole name; as text it takes out only the two characters in
    // the middle.
    QTest::newRow("remove text: .* is text")
        << rule("<RuleType>RemoveText</RuleType><Refer>2</Refer><Target>.*</Target>"
                "<HandleSuffix>1</HandleSuffix>")
        << "a.*b.c"
        << "ab.c";
    // Ignoring case would remove the A too and leave .txt.
    QTest::newRow("remove characters: case counts")
        << rule("<RuleType>RemoveText</RuleType><Refer>1</Refer><Target>a</Target>"
                "<HandleSuffix>1</HandleSuffix>")
        << "Aa.txt"
        << "A.txt";
    // The file has no HandleSuffix for this rule, so the result rests on the default a load fills
    // in: a.b becomes A.B and not A.b.
    QTest::newRow("change case without its suffix setting takes the suffix along")
        << rule("<RuleType>ChangeCase</RuleType><Action>2</Action>") << "a.b"
        << "A.B";
}

void TestConfig::olderFilesRenameAsBefore()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);

    TestTree tree;
    QVERIFY(tree.file(cfgName, content));
    OwningMgr mgr;
    QCOMPARE(mgr.loadConfig(tree.path(cfgName)), 0);
    QCOMPARE(mgr.ruleChain.size(), 1);
    // On the stack, because process() works on copies and only borrows the record. The new name is
    // set as well, since that is the name a rule starts from.
    HRenameInfo record;
    record.setOldPath(QStringLiteral("/d"));
    record.setOldName(name);
    record.setNewPath(record.oldPath());
    record.setNewName(name);
    HBaseRule *rule = mgr.ruleChain.first();
    const HRuleOutput ran = rule->process({&record});
    QCOMPARE(ran.pointers().size(), 1);
    // QTEST compares with the value in the "renamed" column of the current row, which is why that
    // column is not fetched above.
    QTEST(ran.pointers().first()->newName(), "renamed");
    // Settings the old file cannot have must read as off. A rule without these fields, such as
    // Change Case, passes the loop without a comparison.
    for (const RuleField &field : ruleFields(rule)) {
        if (qstrcmp(field.name, "RegExp") == 0 || qstrcmp(field.name, "IgnoreCase") == 0)
            QCOMPARE(field.value(), QVariant(0));
    }
}

void TestConfig::newSettingsFile()
{
    // Every setting added for regular expressions, case, Change Case and the capture
    // time, read from a file and written back byte for byte.
    const QString fixture = QFINDTESTDATA("data/newsettings.cfg");
    QVERIFY(!fixture.isEmpty());
    QFile file(fixture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();

    OwningMgr mgr;
    QCOMPARE(mgr.loadConfig(fixture), 0);
    QCOMPARE(typesAndNames(mgr.ruleChain),
             QStringList({"ReplaceText/替换文本", "RemoveText/删除文本", "ChangeCase/改变大小写",
                          "AddTime/添加时间"}));
    auto *replace = qobject_cast<HReplaceTextRule *>(mgr.ruleChain.at(0));
    auto *remove = qobject_cast<HRemoveTextRule *>(mgr.ruleChain.at(1));
    auto *changeCase = qobject_cast<HChangeCaseRule *>(mgr.ruleChain.at(2));
    auto *addTime = qobject_cast<HAddTimeRule *>(mgr.ruleChain.at(3));
    // qobject_cast gives null for a rule of another class, so this has to come before the fields
    // are read.
    QVERIFY(replace && remove && changeCase && addTime);
    // The backslashes in these patterns and the group reference below must come through as they
    // stand in the file.
    QCOMPARE(replace->Before, QStringLiteral("第(\\d+)集"));
    QCOMPARE(replace->After, QStringLiteral("E\\1"));
    QCOMPARE(replace->RegExp, 1);
    QCOMPARE(replace->IgnoreCase, 1);
    QCOMPARE(remove->Target, QStringLiteral("【.*?】"));
    QCOMPARE(remove->RegExp, 1);
    QCOMPARE(remove->IgnoreCase, 1);
    QCOMPARE(changeCase->Action, 4);
    QCOMPARE(changeCase->HandleSuffix, 0);
    QCOMPARE(addTime->TimeSource, 5);

    TestTree tree;
    QCOMPARE(mgr.saveConfig(tree.path(cfgName)), 0);
    QCOMPARE(tree.read(cfgName), expected);
}

void TestConfig::charsXmlCannotHold()
{
    // Left out on saving, so that the rest of the file stays readable.
    TestTree tree;
    OwningMgr saved;
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the b would become part of it.
    saved.renamePath.topPath = QStringLiteral("a\x01"
                                              "b\x1f\tc");
    // Two halves of surrogate pairs without their partners and U+FFFF, none of which XML allows:
    // of the four characters only the d remains.
    saved.renamePath.filterText = QString(QChar(0xD800)) + QChar(0xFFFF) + "d" + QChar(0xDC00);
    auto *rule = new HReplaceTextRule;
    // The last character is also stored as two surrogates, but as a proper pair, so it must
    // survive where the lone halves above do not.
    rule->Before = QStringLiteral("\x0b") + QChar(0xFFFE) + "\U0001F600";
    saved.ruleChain.append(rule);
    QCOMPARE(saved.saveConfig(tree.path(cfgName)), 0);

    OwningMgr loaded;
    QCOMPARE(loaded.loadConfig(tree.path(cfgName)), 0);
    // The tab is a control character that XML does allow, so it stays while \x01 and \x1f go.
    QCOMPARE(loaded.renamePath.topPath, QStringLiteral("ab\tc"));
    QCOMPARE(loaded.renamePath.filterText, QStringLiteral("d"));
    QCOMPARE(loaded.ruleChain.size(), 1);
    QCOMPARE(static_cast<HReplaceTextRule *>(loaded.ruleChain.first())->Before,
             QStringLiteral("\U0001F600"));
}

void TestConfig::textsOfHandwrittenFile_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("filter");
    // The two texts are put in as markup, so a row can use CDATA, references and comments the way
    // a hand-written file might.
    const auto path = [](const QString &top, const QString &filter) {
        return document(
            QStringLiteral("<path><TopPath>%1</TopPath><FilterText>%2</FilterText></path>")
                .arg(top, filter));
    };
    QTest::newRow("white space only") << path(" ", "\t \n") << " "
                                      << "\t \n";
    // The filter is made of text, a CDATA section with one space, and text again; the reader must
    // join all three into "x y".
    QTest::newRow("cdata") << path("<![CDATA[ <a&b> ]]>", "x<![CDATA[ ]]>y") << " <a&b> "
                           << "x y";
    QTest::newRow("character references")
        << path("&#x4E2D;&#32;", "&#160;") << "中 " << QString(QChar(0xA0));
    // The comment splits the text into two nodes. A reader that took only the first would return
    // "a" and a single space.
    QTest::newRow("comment inside a text") << path("a<!-- c -->b", " <!-- c --> ") << "ab"
                                           << "  ";
    QTest::newRow("internal entity")
        << QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE cfg [<!ENTITY sp \" \">]>"
                          "<cfg><path><TopPath>&sp;</TopPath><FilterText>a&sp;</FilterText>"
                          "</path></cfg>")
        << " "
        << "a ";
    // toUtf8() in the test turns this character into the three bytes of a UTF-8 byte order mark at
    // the start of the file.
    QTest::newRow("byte order mark") << QChar(0xFEFF) + path("x", "y") << "x"
                                     << "y";
    // <FilterText/> is present but empty, so it must replace the value the test sets beforehand.
    QTest::newRow("no declaration") << "<cfg><path><TopPath> </TopPath><FilterText/></path></cfg>"
                                    << " "
                                    << "";
}

void TestConfig::textsOfHandwrittenFile()
{
    QFETCH(QString, content);
    QFETCH(QString, top);
    QFETCH(QString, filter);

    TestTree tree;
    QVERIFY(tree.file(cfgName, content.toUtf8()));
    OwningMgr mgr;
    // Makes an element that is empty in the file distinguishable from one that was not read: the
    // first gives an empty filter, the second leaves this text.
    mgr.renamePath.filterText = QStringLiteral("unchanged");
    QCOMPARE(mgr.loadConfig(tree.path(cfgName)), 0);
    QCOMPARE(mgr.renamePath.topPath, top);
    QCOMPARE(mgr.renamePath.filterText, filter);
}

void TestConfig::loadRules_data()
{
    QTest::addColumn<QString>("cfgBody");
    QTest::addColumn<QStringList>("expected");

    QString all;
    QStringList allExpected;
    for (const QString &type : allTypes) {
        all += ruleXml(type, type + QStringLiteral(" name"));
        allExpected << type + QStringLiteral("/") + type + QStringLiteral(" name");
    }
    QTest::newRow("all seven types in order") << "<rules>" + all + "</rules>" << allExpected;
    // Type keys are compared with their case. The rule that does not match is left out, the one
    // after it is still read, and the load as a whole succeeds.
    QTest::newRow("addtext in the wrong case")
        << "<rules>" + ruleXml("addtext", "a") + ruleXml("AddText", "b") + "</rules>"
        << QStringList{"AddText/b"};
    // A leading space is enough to make a type unknown: it is not trimmed before the lookup.
    QTest::newRow("unknown, empty or padded type")
        << "<rules>" + ruleXml("CopyText", "a") + ruleXml("", "b") + ruleXml(" AddText", "c") +
               ruleXml("MoveText", "d") + "</rules>"
        << QStringList{"MoveText/d"};
    QTest::newRow("missing type")
        << "<rules><rule><RuleName>a</RuleName><AddText>x</AddText></rule>" +
               ruleXml("ReplaceText", "b") + "</rules>"
        << QStringList{"ReplaceText/b"};
    QTest::newRow("comment between two rules")
        << "<rules>" + ruleXml("AddText", "a") + "<!-- <rule> -->" + ruleXml("RemoveText", "b") +
               "</rules>"
        << QStringList{"AddText/a", "RemoveText/b"};
    // None of these is a rule element directly under rules: <Rule> differs in case, the <rule/> in
    // the CDATA section is only text, and the nested rules element is not searched.
    QTest::newRow("other nodes between rules")
        << "<rules>text<Rule><RuleType>AddText</RuleType></Rule><?rule x?><![CDATA[<rule/>]]>" +
               ruleXml("AddTime", "a") + "<rules>" + ruleXml("AddText", "nested") +
               "</rules></rules>"
        << QStringList{"AddTime/a"};
    // The type decides which class is created, so it has to be found first even when the name
    // stands before it.
    QTest::newRow("type after the name")
        << "<rules><rule><RuleName>n</RuleName><RuleType>MoveText</RuleType></rule></rules>"
        << QStringList{"MoveText/n"};
    // Without a RuleName element the rule keeps the name it was created with.
    QTest::newRow("only the type: constructor name")
        << "<rules><rule><RuleType>AddNumber</RuleType></rule></rules>"
        << QStringList{"AddNumber/添加数字"};
    // A second rules element is ignored, not appended.
    QTest::newRow("only the first rules element")
        << "<rules>" + ruleXml("AddText", "a") + "</rules><rules>" + ruleXml("AddText", "b") +
               "</rules>"
        << QStringList{"AddText/a"};
    QTest::newRow("rule outside rules") << ruleXml("AddText", "a") << QStringList{};
    QTest::newRow("no rules element") << "<path/>" << QStringList{};
}

void TestConfig::loadRules()
{
    QFETCH(QString, cfgBody);
    QFETCH(QStringList, expected);

    TestTree tree;
    QVERIFY(tree.file(cfgName, document(cfgBody).toUtf8()));
    OwningMgr mgr;
    // 0 in every row, even where some or all of the rules were left out: an unknown rule does not
    // make the file unreadable.
    QCOMPARE(mgr.loadConfig(tree.path(cfgName)), 0);
    QCOMPARE(typesAndNames(mgr.ruleChain), expected);
}

void TestConfig::missingElementsKeepValues_data()
{
    QTest::addColumn<QString>("cfgBody");
    QTest::addColumn<QString>("top");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("depth");
    // The manager starts from "old", 2, "old filter", true, 5.
    QTest::newRow("no path") << ""
                             << "old" << 2 << "old filter" << true << 5;
    QTest::newRow("empty path") << "<path/>"
                                << "old" << 2 << "old filter" << true << 5;
    QTest::newRow("only the filter") << "<path><FilterText>new</FilterText></path>"
                                     << "old" << 2 << "new" << true << 5;
    // An element that is there but empty counts as a value: "" for a text, 0 for a number and
    // false for the limit. Only a missing element keeps the old value.
    QTest::newRow("empty elements")
        << "<path><TopPath/><RenameTarget/><FilterText/><LimitDepth/><PathDepth/></path>"
        << "" << 0 << "" << false << 0;
    // Words read as 0, and so does 9999999999, which is above the largest int, 2147483647. It is
    // neither cut to that limit nor wrapped round.
    QTest::newRow("words where numbers belong")
        << "<path><RenameTarget>two</RenameTarget><LimitDepth>yes</LimitDepth>"
           "<PathDepth>9999999999</PathDepth></path>"
        << "old" << 0 << "old filter" << false << 0;
    // -1 switches the limit on, and the spaces around the 7 do no harm to the number.
    QTest::newRow("any number but 0 limits")
        << "<path><LimitDepth>-1</LimitDepth><PathDepth> 7 </PathDepth></path>"
        << "old" << 2 << "old filter" << true << 7;
    // The first TopPath of the first path element counts, so "b" and "c" are both passed over.
    QTest::newRow("only the first of two")
        << "<path><TopPath>a</TopPath><TopPath>b</TopPath></path><path><TopPath>c</TopPath></path>"
        << "a" << 2 << "old filter" << true << 5;
}

void TestConfig::missingElementsKeepValues()
{
    QFETCH(QString, cfgBody);
    QFETCH(QString, top);
    QFETCH(int, target);
    QFETCH(QString, filter);
    QFETCH(bool, limit);
    QFETCH(int, depth);

    TestTree tree;
    QVERIFY(tree.file(
        cfgName, document(cfgBody + "<rules>" + ruleXml("AddText", "new") + "</rules>").toUtf8()));
    OwningMgr mgr;
    // None of these five values is a default that a reset would produce for all of them, so a
    // setting that was reset instead of kept shows up.
    setPath(mgr.renamePath, "old", 2, "old filter", true, 5);
    mgr.ruleChain.append(new HReplaceTextRule);
    QCOMPARE(mgr.loadConfig(tree.path(cfgName)), 0);

    HSearchSettings expected;
    setPath(expected, top, target, filter, limit, depth);
    comparePath(mgr.renamePath, expected);
    // Loaded rules come after those already in the chain.
    QCOMPARE(typesAndNames(mgr.ruleChain), QStringList({"ReplaceText/替换文本", "AddText/new"}));
}

void TestConfig::badInputChangesNothing_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");

    // A document that would load and change both the path and the chain. Many rows below damage it
    // in one place, so that this one fault must stop the whole load.
    const QByteArray valid = document("<path><TopPath>new</TopPath></path><rules>" +
                                      ruleXml("AddText", "a") + "</rules>")
                                 .toUtf8();
    QTest::newRow("missing file") << false << QByteArray();
    QTest::newRow("folder instead of a file") << true << QByteArray("folder");
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("only the declaration") << true << QByteArray("<?xml version=\"1.0\"?>\n");
    QTest::newRow("not xml") << true << QByteArray("TopPath=/home\nrules=AddText\n");
    // The cuts fall inside the declaration, after the n of "new", inside the RuleType tag, and in
    // the closing tag, where </cf is left. In the last case everything of value has already been
    // seen, and still nothing may be applied.
    for (int cut : {10, 60, 100, int(valid.size()) - 3})
        QTest::addRow("truncated at %d", cut) << true << valid.left(cut);
    QByteArray binary;
    // A fixed seed, so the same 4096 bytes are tried on each run.
    QRandomGenerator gen(4);
    for (int i = 0; i < 4096; ++i)
        binary.append(char(gen.bounded(256)));
    QTest::newRow("binary") << true << binary;
    // The first 80 bytes hold the complete path element and the < of <rules>, so the parser has a
    // good TopPath before it meets the damage.
    QTest::newRow("binary after a valid start") << true << valid.left(80) + binary;
    // replace() changes an array in place, hence the copy of the constant here and in the rows
    // below.
    QTest::newRow("another root")
        << true << QByteArray(valid).replace("<cfg>", "<config>").replace("</cfg>", "</config>");
    QTest::newRow("root in another case")
        << true << QByteArray(valid).replace("<cfg>", "<Cfg>").replace("</cfg>", "</Cfg>");
    QTest::newRow("root with a namespace prefix") << true
                                                  << QByteArray(valid)
                                                         .replace("<cfg>", "<z:cfg xmlns:z=\"u\">")
                                                         .replace("</cfg>", "</z:cfg>");
    QTest::newRow("two roots") << true << valid + "<cfg/>";
    QTest::newRow("unclosed element") << true << QByteArray(valid).replace("</TopPath>", "");
    QTest::newRow("undeclared entity") << true << QByteArray(valid).replace("new", "&nbsp;");
    QTest::newRow("control character") << true << QByteArray(valid).replace("new", "a\x01");
    // Well formed and with the right root, but 300000 levels deep. It must be refused like any
    // broken file; a reader that called itself once per level could run out of stack.
    QTest::newRow("deep nesting") << true
                                  << "<cfg>" + QByteArray("<a>").repeated(300000) +
                                         QByteArray("</a>").repeated(300000) + "</cfg>";
    // Each entity is sixteen times the one before: 16 characters for a, 256 for b, 4096 for c,
    // 65536 for d, 1048576 for e and 16777216 for f, all from a file well below one kilobyte. The
    // load has to fail instead of accepting that text.
    QTest::newRow("entity expansion bomb")
        << true
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE cfg [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                      "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                      "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
                      "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                      "<cfg><path><TopPath>&f;</TopPath></path></cfg>");
}

void TestConfig::badInputChangesNothing()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);

    TestTree tree;
    // This content is a marker, not file data: it asks for a directory under the name of the
    // configuration. With `exists` false nothing is made at all.
    if (content == "folder")
        QVERIFY(tree.dir(cfgName));
    else if (exists)
        QVERIFY(tree.file(cfgName, content));

    // Defaults and an empty chain stay defaults and empty.
    OwningMgr fresh;
    QCOMPARE(fresh.loadConfig(tree.path(cfgName)), -1);
    comparePath(fresh.renamePath, HSearchSettings());
    QVERIFY(fresh.ruleChain.isEmpty());

    // Nothing is half applied to values already there either.
    OwningMgr mgr;
    setPath(mgr.renamePath, "old", 1, "f", true, 3);
    mgr.ruleChain.append(new HMoveTextRule);
    // The settings differ from the defaults and the chain has a rule, so both a reset and a half
    // applied file would be seen.
    QCOMPARE(mgr.loadConfig(tree.path(cfgName)), -1);
    HSearchSettings expected;
    setPath(expected, "old", 1, "f", true, 3);
    comparePath(mgr.renamePath, expected);
    QCOMPARE(typesAndNames(mgr.ruleChain), QStringList{"MoveText/移动文件名中的文字"});
}

namespace {
// The ways a save is made to fail. The values travel through the test data as int, so the column
// needs no registered metatype.
enum SaveFailure
{
    FolderInTheWay,
    MissingFolder,
    ReadOnlyFolder,
    ReadOnlyFile,
    DiskFull
};
}

void TestConfig::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<int>("failure");
    QTest::newRow("folder in the way") << int(FolderInTheWay);
    QTest::newRow("missing folder") << int(MissingFolder);
    QTest::newRow("read-only folder") << int(ReadOnlyFolder);
    QTest::newRow("read-only file") << int(ReadOnlyFile);
    QTest::newRow("disk full") << int(DiskFull);
}

void TestConfig::failedSaveKeepsOldFile()
{
    QFETCH(int, failure);

    TestTree tree;
    QString target = tree.path("conf/" + cfgName);
    QByteArray old;
    if (failure == FolderInTheWay) {
        // Creates a directory that bears the name of the configuration file. The file inside it
        // must survive, so a save may not clear the directory away to make room.
        QVERIFY(tree.file("conf/" + cfgName + "/keep.txt", "keep"));
    } else if (failure == MissingFolder) {
        // The parent directory does not exist and is not to be created, which the comparison of
        // the entries at the end would show.
        target = tree.path("missing/" + cfgName);
    } else {
        // For the remaining cases a good file is saved first, and its bytes are kept to compare
        // with after the failure.
        OwningMgr first;
        first.renamePath.topPath = QStringLiteral("first");
        QVERIFY(tree.dir("conf"));
        QCOMPARE(first.saveConfig(target), 0);
        old = tree.read("conf/" + cfgName);
        QVERIFY(old.contains("first"));
    }
    const QStringList entriesBefore = tree.entries();

    OwningMgr second;
    // 600 characters, far more than the 64 bytes the disk full case allows, so that the limit is
    // sure to be hit during the write.
    second.renamePath.topPath = QStringLiteral("second").repeated(100);
    second.ruleChain.append(new HReplaceTextRule);
    second.ruleChain.append(new HAddTextRule);

    int result = 0;
    if (failure == ReadOnlyFolder || failure == ReadOnlyFile) {
        // For the read-only file its folder stays writable. Renaming a new file over the old one
        // needs only the folder's permission on Unix, so a save that relied on the rename to fail
        // would succeed here.
        const QString locked = failure == ReadOnlyFolder ? tree.path("conf") : target;
        // Permission bits do not hold back the superuser, so the attempt is made as another user.
        // The lambda's answer comes back as 1 for true and 0 for false, and a negative number
        // means that there was no such user.
        const int verdict = tree.runUnprivileged([&] {
            const QFile::Permissions before = QFile::permissions(locked);
            QFile::setPermissions(locked, before & ~(QFile::WriteOwner | QFile::WriteUser |
                                                     QFile::WriteGroup | QFile::WriteOther));
            // The result is stored first and the permissions are put back before returning, so
            // that the checks below and the removal of the tree find them as they were.
            const bool failed = second.saveConfig(target) == -1;
            QFile::setPermissions(locked, before);
            return failed;
        });
        if (verdict < 0)
            QSKIP("no unprivileged user to run as");
        result = verdict == 1 ? -1 : 0;
    } else if (failure == DiskFull) {
#ifdef Q_OS_UNIX
        // A file size limit fails the writes just as a full disk does.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
        // without special rights.
        small.rlim_cur = 64;
        // Going over the limit sends SIGXFSZ, which ends the process by default. With the signal
        // ignored the write returns an error instead, which is what the save has to handle.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        result = second.saveConfig(target);
        // Restored before anything is compared: the limit holds for the whole process and would
        // also hit the test's own output if that goes to a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
#else
        QSKIP("needs a file size limit");
#endif
    } else {
        result = second.saveConfig(target);
    }

    // Each way of failing comes down to the same result, so the checks from here on are shared.
    QCOMPARE(result, -1);
    QCOMPARE(tree.entries(), entriesBefore); // no temporary file left behind either
    // Empty for the first two cases, which had no earlier file to keep.
    if (!old.isEmpty())
        QCOMPARE(tree.read("conf/" + cfgName), old);
    if (failure == FolderInTheWay)
        QCOMPARE(tree.read("conf/" + cfgName + "/keep.txt"), QByteArray("keep"));
}

void TestConfig::mutatedFilesAreHandled()
{
    TestTree tree;
    const QString mutated = tree.path("mutated.cfg");
    const QString again = tree.path("again.cfg");
    const QByteArray seed(fuzzSeed);

    {
        OwningMgr mgr;
        // A first check that a file which is not there gives -1 and not an empty configuration.
        QCOMPARE(mgr.loadConfig(tree.path("none")), -1);
        QVERIFY(tree.file("mutated.cfg", seed));
        QCOMPARE(mgr.loadConfig(mutated), 0);
        // The seed has eight rules, but the type of the last is written addtext and is left out.
        // If the seed itself did not load, the loop below would prove little.
        QCOMPARE(mgr.ruleChain.size(), 7);
    }

    // Fixed, so a failing case number stands for the same file on the next run.
    QRandomGenerator gen(20261215);
    int loaded = 0;
    for (int i = 0; i < 3000; ++i) {
        const QByteArray data = mutate(seed, gen);
        QVERIFY(tree.file("mutated.cfg", data));
        // A new manager for each file, so that a failed load can be compared with the defaults and
        // no rules pile up from earlier cases.
        OwningMgr mgr;
        const int result = mgr.loadConfig(mutated);
        // A refused file is a correct outcome as long as it left nothing behind; such a case ends
        // here.
        if (result != 0) {
            QCOMPARE(result, -1);
            comparePath(mgr.renamePath, HSearchSettings());
            QVERIFY(mgr.ruleChain.isEmpty());
            continue;
        }
        ++loaded;
        // Whatever was read is stored so that it reads back the same.
        QCOMPARE(mgr.saveConfig(again), 0);
        OwningMgr reloaded;
        QCOMPARE(reloaded.loadConfig(again), 0);
        // Compared with what was loaded, not with the seed, since the damage may well have changed
        // the values. The message carries the case number and the whole file.
        if (settingsXml(reloaded) != settingsXml(mgr))
            QFAIL(qPrintable(QStringLiteral("case %1 does not read back the same:\n%2")
                                 .arg(i)
                                 .arg(QString::fromUtf8(data))));
    }
    // Both outcomes must have been exercised, or the mutations are too strong or too weak.
    QVERIFY2(loaded > 300 && loaded < 2700, qPrintable(QString::number(loaded)));
}

void TestConfig::convertTextFile_data()
{
    // The Convert Text rule's elements after RuleType and RuleName, in their order;
    // a missing one reads as its default.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("rules"); // type/name: Action Variant Tone Separator ...
    // The second rule of this file has a separator with a space on each side; the brackets make
    // those spaces visible in the expected string.
    QTest::newRow("every setting, written back byte for byte")
        << "data/converttext.cfg"
        << "data/converttext.cfg"
        << QStringList{"ConvertText/转换文字: 1 2 0 [] 0 0 0",
                       "ConvertText/拼音: 3 0 1 [ & ] 1 1 1"};
    // The expected string spells out the defaults: Action 3, Separator "-" and HandleSuffix 1,
    // with the others at 0. The saved file differs from the input because it contains the missing
    // elements.
    QTest::newRow("elements missing: the defaults")
        << "data/converttext-old.cfg"
        << "data/converttext-old-saved.cfg" << QStringList{"ConvertText/转换文字: 3 0 0 [-] 0 0 1"};
}

void TestConfig::convertTextFile()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QFETCH(QStringList, rules);
    const QString path = QFINDTESTDATA(input);
    QFile file(QFINDTESTDATA(expected));
    QVERIFY(!path.isEmpty() && file.open(QIODevice::ReadOnly));

    OwningMgr mgr;
    // Not 0 to begin with, so the check below shows that the load set it.
    int dropped = -1;
    QCOMPARE(mgr.loadConfig(path, &dropped), 0);
    QCOMPARE(dropped, 0);
    QStringList read;
    for (HBaseRule *rule : std::as_const(mgr.ruleChain)) {
        auto *convert = qobject_cast<HConvertTextRule *>(rule);
        QVERIFY(convert);
        // The settings of a rule go into one line in the order the data rows use, so a mismatch
        // shows the whole rule at once.
        read << QStringLiteral("%1/%2: %3 %4 %5 [%6] %7 %8 %9")
                    .arg(rule->ruleType(), rule->ruleName())
                    .arg(convert->Action)
                    .arg(convert->Variant)
                    .arg(convert->Tone)
                    .arg(convert->Separator)
                    .arg(convert->LetterCase)
                    .arg(convert->Initials)
                    .arg(convert->HandleSuffix);
    }
    // Checked before saving: the bytes alone could match even if two settings were swapped both in
    // reading and in writing.
    QCOMPARE(read, rules);
    TestTree tree;
    QCOMPARE(mgr.saveConfig(tree.path(cfgName)), 0);
    QCOMPARE(tree.read(cfgName), file.readAll());
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
