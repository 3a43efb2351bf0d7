/*
 * Exercises HPresets through real files in the presets folder below the config home that
 * TempStateHome supplies. Chains go in through save, importFile or a config written by hand, and
 * come back through load; takeChain then splits the result into a success flag, a reason and raw
 * rule pointers the caller must free. Chain does that freeing where a test compares rules, while
 * other tests call qDeleteAll. The folder is emptied before each test, so tests can compare
 * names() with a complete list and don't depend on their order.
 */
#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <vector>

#include "engine/chain/hconfigfile.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hpresets.h"
#include "engine/chain/hrulekind.h"
#include "engine/chain/hsettingsplace.h"
#include "rules/haddtextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

// The rules a read gave, now the caller's; false, with why, where it gave none.
inline bool takeChain(HChainRead read, QList<HBaseRule *> *rules, QString *error)
{
    *error = read.why;
    *rules = read.chain.release();
    // Both out-parameters are overwritten on failure too. A list reused from an earlier read drops
    // its old pointers without deleting them, so the caller must have freed or handed them on
    // first.
    return read.ok();
}

// Named presets in the settings folder: their files, names and what reading
// one may and may not do.

namespace {

// Keeps the same rules twice: owned frees them, rules is the raw list that HPresets::save accepts.
// It can be moved but not copied; a move leaves the rules at their addresses, so the raw pointers
// stay valid in the new Chain.
struct Chain
{
    std::vector<std::unique_ptr<HBaseRule>> owned;
    QList<HBaseRule *> rules;

    // Takes ownership: the caller must not delete the rules in the list afterwards. A second call
    // appends to the chain.
    void take(const QList<HBaseRule *> &read)
    {
        for (HBaseRule *rule : read) {
            owned.emplace_back(rule);
            rules.append(rule);
        }
    }
    // "RuleType:description" for each rule, in order.
    QStringList shown() const
    {
        QStringList result;
        for (HBaseRule *rule : rules)
            result << rule->ruleType() + QLatin1Char(':') + rule->description();
        return result;
    }
};

// A chain of two different rule types, so a comparison through shown() notices a lost rule as well
// as a changed order.
Chain twoRules()
{
    Chain chain;
    auto *add = new HAddTextRule;
    add->AddText = QStringLiteral("前缀_");
    auto *replace = new HReplaceTextRule;
    replace->Before = QStringLiteral(" ");
    replace->After = QStringLiteral("_");
    chain.take({add, replace});
    return chain;
}

// Builds a complete config around ready-made rule elements. Both texts go in unescaped, so they
// must already be valid XML content. The two-argument arg() fills both places in one pass, so a
// "%2" inside top would stay as it is.
QByteArray configWith(const QString &top, const QString &rules)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<cfg>\n <path>\n"
                          "  <TopPath>%1</TopPath>\n  <RenameTarget>1</RenameTarget>\n"
                          " </path>\n <rules>%2</rules>\n</cfg>\n")
        .arg(top, rules)
        .toUtf8();
}

// One rule element rather than a document, so that tests can join several of them before passing
// them to configWith.
const QString kReplaceRule = QStringLiteral(
    "<rule><RuleType>ReplaceText</RuleType><RuleName>替换文本</RuleName><Action>1</Action>"
    "<Before>a</Before><After>b</After><HandleSuffix>0</HandleSuffix></rule>");

} // namespace

class TestPresets : public QObject
{
    Q_OBJECT

    TempStateHome home;

private slots:
    // Qt Test calls this before every test function and again before each data row, so a preset
    // saved by one row can't show up in the next.
    void init() { home.clearConfig(); }

    void livesInTheSettingsFolder()
    {
        QCOMPARE(HPresets::dir(), home.configHome() + QStringLiteral("/zelvane/presets"));
        QCOMPARE(HPresets::fileOf(QStringLiteral("照片")),
                 HPresets::dir() + QStringLiteral("/照片.cfg"));
    }

    void saveListLoad()
    {
        const Chain chain = twoRules();
        QString error;
        QVERIFY(HPresets::save(QStringLiteral("照片 2024"), chain.rules));
        // An empty chain is a valid preset and is listed like the others.
        QVERIFY(HPresets::save(QStringLiteral("a 10"), {}));
        QVERIFY(HPresets::save(QStringLiteral("a"), chain.rules));
        QVERIFY(HPresets::save(QStringLiteral("a 9"), {}));
        // In natural order, as a file manager lists them; Chinese names stand
        // where the collation puts them.
        QStringList names = HPresets::names();
        QCOMPARE(names.size(), 4);
        // Taken out because its place depends on the collation. What remains shows number order:
        // compared character by character, "a 10" would come before "a 9".
        names.removeAll(QStringLiteral("照片 2024"));
        QCOMPARE(names, (QStringList{"a", "a 9", "a 10"}));
        QList<HBaseRule *> read;
        QVERIFY(takeChain(HPresets::load(QStringLiteral("照片 2024")), &read, &error));
        Chain loaded;
        loaded.take(read);
        QCOMPARE(loaded.shown(), chain.shown());
        // Saving again under the same name replaces the chain.
        QVERIFY(HPresets::save(QStringLiteral("a"), {}));
        QVERIFY(takeChain(HPresets::load(QStringLiteral("a")), &read, &error));
        // The load succeeded with no rules, so an empty list alone doesn't mean failure.
        QVERIFY(read.isEmpty());
    }

    // Loading takes the chain alone: neither the preset's search settings nor
    // the window's engine change.
    void loadIgnoresThePathElement()
    {
        // The file is written without save(), so the folder has to be made here first.
        QVERIFY(QDir().mkpath(HPresets::dir()));
        QFile f(HPresets::fileOf(QStringLiteral("mailed")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(configWith(QStringLiteral("/home/someone/else"), kReplaceRule));
        f.close();
        QList<HBaseRule *> read;
        QString error;
        QVERIFY(takeChain(HPresets::load(QStringLiteral("mailed")), &read, &error));
        Chain loaded;
        loaded.take(read);
        QCOMPARE(loaded.rules.size(), 1);
    }

    void namesAFileCannotHold_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a slash would make a folder") << "照片/2024"
                                                     << "照片／2024";
        QTest::newRow("a colon is refused by other disks") << "a:b"
                                                           << "a：b";
        // Each of the seven characters becomes its full-width form, one for one.
        QTest::newRow("all the others") << "\\*?\"<>|"
                                        << "＼＊？＂＜＞｜";
        QTest::newRow("a leading dot would hide the file") << ".隐藏"
                                                           << "．隐藏";
        // The NUL is added as a QChar because it would end a plain C string; it and the tab are
        // dropped, not replaced.
        QTest::newRow("control characters, NUL among them")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("b\tc") << "abc";
        QTest::newRow("spaces around go") << "  名字  "
                                          << "名字";
    }
    void namesAFileCannotHold()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QCOMPARE(HPresets::storedName(name), stored);
        QString error;
        // The temporary Chain lives until the end of the full expression, so the rules outlast the
        // call to save().
        QVERIFY(HPresets::save(name, twoRules().rules));
        // One file, straight in the presets folder, named as the menu shows it.
        QCOMPARE(QDir(HPresets::dir()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{stored + ".cfg"});
        QCOMPARE(HPresets::names(), QStringList{stored});
        QVERIFY(HPresets::exists(name));
        // The stored name must map to itself, or a name picked from the list would not find its
        // file.
        QVERIFY(HPresets::exists(stored));
        QList<HBaseRule *> read;
        QVERIFY(takeChain(HPresets::load(name), &read, &error));
        qDeleteAll(read);
    }

    void unusableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        QTest::newRow("only spaces") << "   ";
        QTest::newRow("only a control character") << "\t";
        // 100 characters would fit if characters were counted, but each takes three bytes in
        // UTF-8. That makes 300 bytes, above the usual limit of 255 for a file name.
        QTest::newRow("longer than a file name may be") << QString(100, QChar(u'字'));
    }
    void unusableNames()
    {
        QFETCH(QString, name);
        QVERIFY(!HPresets::nameProblem(name).isEmpty());
        QString error;
        error = HPresets::save(name, twoRules().rules).why;
        QVERIFY(!error.isEmpty());
        QVERIFY(!error.isEmpty());
        // A refused save must not leave a file behind.
        QVERIFY(HPresets::names().isEmpty());
    }

    void renameAndRemove()
    {
        const Chain chain = twoRules();
        QString error;
        QVERIFY(HPresets::save(QStringLiteral("旧"), chain.rules));
        QVERIFY(HPresets::save(QStringLiteral("其他"), {}));
        QVERIFY(HPresets::rename(QStringLiteral("旧"), QStringLiteral("新/名"), false));
        QCOMPARE(HPresets::names(), (QStringList{"其他", "新／名"}));
        // A name that is taken stays unless the caller replaces it.
        error = HPresets::rename(QStringLiteral("其他"), QStringLiteral("新/名"), false).why;
        QVERIFY(!error.isEmpty());
        // The message gives the name as stored, with the full-width slash, not as it was typed.
        QVERIFY2(error.contains(QStringLiteral("新／名")), qPrintable(error));
        QList<HBaseRule *> read;
        QVERIFY(takeChain(HPresets::load(QStringLiteral("新／名")), &read, &error));
        // The two rules came from "旧", so the refused rename left the target's chain alone.
        QCOMPARE(read.size(), 2);
        qDeleteAll(read);
        QVERIFY(HPresets::rename(QStringLiteral("其他"), QStringLiteral("新/名"), true));
        QCOMPARE(HPresets::names(), QStringList{"新／名"});
        QVERIFY(takeChain(HPresets::load(QStringLiteral("新／名")), &read, &error));
        // Now the target holds the empty chain of "其他", which shows that its content was replaced
        // and not just its name kept.
        QVERIFY(read.isEmpty());
        // Renaming to its own name is no loss.
        QVERIFY(HPresets::rename(QStringLiteral("新/名"), QStringLiteral("新／名"), false));
        QCOMPARE(HPresets::names(), QStringList{"新／名"});
        QVERIFY(HPresets::remove(QStringLiteral("新／名")));
        QVERIFY(HPresets::names().isEmpty());
        // Removing a preset that is already gone is an error with a reason, not a silent success.
        error = HPresets::remove(QStringLiteral("新／名")).why;
        QVERIFY(!error.isEmpty());
        error = HPresets::rename(QStringLiteral("无"), QStringLiteral("x"), false).why;
        QVERIFY(!error.isEmpty());
    }

    // A quorlin.cfg becomes a preset; its search settings stay behind.
    void importAQuorlinCfg()
    {
        TestTree tree;
        QVERIFY(tree.file("quorlin.cfg", configWith(QStringLiteral("/home/anna/照片"),
                                                    kReplaceRule + kReplaceRule)));
        QString error;
        QVERIFY(HPresets::importFile(tree.path("quorlin.cfg"), QStringLiteral("来自同事")));
        QCOMPARE(HPresets::names(), QStringList{"来自同事"});
        QFile saved(HPresets::fileOf(QStringLiteral("来自同事")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The raw bytes are searched because load() returns just the chain and would not show a
        // path left in the file.
        const QByteArray text = saved.readAll();
        QVERIFY2(!text.contains("anna"), text.constData());
        QList<HBaseRule *> read;
        QVERIFY(takeChain(HPresets::load(QStringLiteral("来自同事")), &read, &error));
        QCOMPARE(read.size(), 2);
        qDeleteAll(read);
    }

    // What is exported reads back, in the window or through an import.
    void exportThenImport()
    {
        TestTree tree;
        const Chain chain = twoRules();
        QString error;
        QVERIFY(HPresets::writeFile(tree.path("给同事.cfg"), chain.rules));
        // Reading with HConfigFile directly shows that the export is a full configuration file,
        // not a form that just HPresets understands.
        const HConfigRead read = HConfigFile::read(tree.path("给同事.cfg"));
        QVERIFY(read.ok);
        QCOMPARE(read.chain.size(), 2);
        QVERIFY(HPresets::importFile(tree.path("给同事.cfg"), QStringLiteral("回来")));
        QList<HBaseRule *> back;
        QVERIFY(takeChain(HPresets::load(QStringLiteral("回来")), &back, &error));
        Chain loaded;
        loaded.take(back);
        QCOMPARE(loaded.shown(), chain.shown());
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 60 bytes end inside the opening TopPath tag, so the XML is not well formed.
        QTest::newRow("cut off in the middle") << configWith("/x", kReplaceRule).left(60);
        // Well-formed XML, so it has to be refused for its root element.
        QTest::newRow("not a configuration file") << QByteArray("<html><body/></html>");
        QTest::newRow("a rule this build does not know: it would be lost without a word")
            << configWith("/x",
                          kReplaceRule +
                              "<rule><RuleType>Unknown</RuleType><RuleName>?</RuleName></rule>");
        // The length is given because the first byte is NUL, where a plain C string would end.
        QTest::newRow("no XML at all") << QByteArray("\x00\x01garbage", 9);
    }
    void damagedFiles()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(HPresets::dir()));
        const QString path = HPresets::fileOf(QStringLiteral("坏的"));
        {
            // The inner scope closes the file, which flushes the content to disk before load()
            // reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QList<HBaseRule *> read;
        QString error;
        QVERIFY(!takeChain(HPresets::load(QStringLiteral("坏的")), &read, &error));
        QVERIFY(read.isEmpty());
        // The error must name the full path, so the user can find the damaged file.
        QVERIFY2(error.contains(path), qPrintable(error));
        // An import of it makes no preset, and the damaged one stays as it was.
        error = HPresets::importFile(path, QStringLiteral("导入的")).why;
        QVERIFY(!error.isEmpty());
        QCOMPARE(HPresets::names(), QStringList{"坏的"});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }

    void unknownPreset()
    {
        QList<HBaseRule *> read;
        QString error;
        QVERIFY(!takeChain(HPresets::load(QStringLiteral("没有这个")), &read, &error));
        QVERIFY2(error.contains(QStringLiteral("没有这个")), qPrintable(error));
        QVERIFY(!HPresets::exists(QString()));
    }

    // Only what a listed name loads is listed: no folder, no other kind of
    // file, no file whose name a preset's name is never stored as.
    void onlyWhatLoadsIsListed()
    {
        QVERIFY(QDir().mkpath(HPresets::dir() + QStringLiteral("/子目录.cfg")));
        // One reason each: a wrong suffix, a colon that would be stored full-width, a leading dot
        // that would be too, and a leading space that would be trimmed.
        for (const char *name : {"说明.txt", "a:b.cfg", ".隐藏.cfg", " 空格.cfg"}) {
            QFile other(HPresets::dir() + QLatin1Char('/') + QString::fromUtf8(name));
            QVERIFY(other.open(QIODevice::WriteOnly));
            // The content is a valid configuration, so these files can be left out for their names
            // alone.
            other.write(configWith(QString(), kReplaceRule));
        }
        QVERIFY(HPresets::save(QStringLiteral("真的"), {}));
        QCOMPARE(HPresets::names(), QStringList{"真的"});
    }
};

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"
