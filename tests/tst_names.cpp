#include <QtTest>

#include <memory>

#include "engine/system/hfilesystem.h"
#include "engine/record/hrenameinfo.h"
#include "engine/plan/hrenameplan.h"
#include "engine/chain/hrulekind.h"
#include "engine/run/hrun.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

// Names as Linux has them: a backslash is an ordinary character of a name,
// in the top directory, in the rules and on disk.

namespace {

// "replace:B:A" (suffix included), "remove:T" (every T), "chars:C" (every
// character of C), "add:T" (at the front), "append:T" (at the end), "insert:T:P"
// (after P characters), "number" (1 at the front), "move:S:E:D" (by positions).
std::unique_ptr<HBaseRule> ruleOf(const QString &recipe)
{
    const QStringList f = recipe.split(QLatin1Char(':'));
    if (f.at(0) == QLatin1String("replace")) {
        auto rule = std::make_unique<HReplaceTextRule>();
        rule->Before = f.at(1);
        rule->After = f.at(2);
        rule->HandleSuffix = 1;
        return rule;
    }
    if (f.at(0) == QLatin1String("remove")) {
        auto rule = std::make_unique<HRemoveTextRule>();
        rule->Refer = 2;
        rule->Target = f.at(1);
        return rule;
    }
    if (f.at(0) == QLatin1String("add") || f.at(0) == QLatin1String("append")) {
        auto rule = std::make_unique<HAddTextRule>();
        rule->Refer = 1;
        rule->Position = f.at(0) == QLatin1String("add") ? 0 : -1;
        rule->AddText = f.at(1);
        return rule;
    }
    if (f.at(0) == QLatin1String("chars")) {
        auto rule = std::make_unique<HRemoveTextRule>();
        rule->Refer = 1;
        rule->Target = f.at(1);
        return rule;
    }
    if (f.at(0) == QLatin1String("insert")) {
        auto rule = std::make_unique<HAddTextRule>();
        rule->Refer = 1;
        rule->Position = f.at(2).toInt();
        rule->AddText = f.at(1);
        return rule;
    }
    if (f.at(0) == QLatin1String("number"))
        return std::make_unique<HAddNumberRule>();
    auto rule = std::make_unique<HMoveTextRule>();
    rule->Refer = 2;
    rule->StartPos = f.at(1).toInt();
    rule->EndPos = f.at(2).toInt();
    rule->DstPos = f.at(3).toInt();
    return rule;
}

} // namespace

class TestNames : public QObject
{
    Q_OBJECT

    TempStateHome stateHome; // executions journal there

private slots:
    void initTestCase()
    {
        if (HFileSystem::isSeparator(QLatin1Char('\\')))
            QSKIP("a backslash separates paths here");
    }
    void backslash_data();
    void backslash();
};

void TestNames::backslash_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("top"); // below the tree; empty: the tree itself
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("outcome"); // of the one visible row
    QTest::addColumn<QStringList>("after");

    // Wrong before: the new name was refused, though legal.
    QTest::newRow("replaced by a backslash") << QStringList{"ab.txt"} << ""
                                             << "replace:b:\\"
                                             << "改名成功" << QStringList{"a\\.txt"};
    // Wrong before: the old path lost its leading backslash and named nothing.
    QTest::newRow("leading backslash kept") << QStringList{"\\_b.txt"} << ""
                                            << "remove:_"
                                            << "改名成功" << QStringList{"\\b.txt"};
    // Wrong before: previewed as x.txt, then "不需改名" with the file unchanged.
    QTest::newRow("backslash removed") << QStringList{"\\x.txt"} << ""
                                       << "remove:\\"
                                       << "改名成功" << QStringList{"x.txt"};
    QTest::newRow("backslash at the end") << QStringList{"a\\"} << ""
                                          << "add:x"
                                          << "改名成功" << QStringList{"xa\\"};
    QTest::newRow("backslash appended") << QStringList{"a"} << ""
                                        << "append:\\"
                                        << "改名成功" << QStringList{"a\\"};
    QTest::newRow("numbered") << QStringList{"\\.txt"} << ""
                              << "number"
                              << "改名成功" << QStringList{"1\\.txt"};
    QTest::newRow("moved by positions") << QStringList{"ab\\cd"} << ""
                                        << "move:1:2:3"
                                        << "改名成功" << QStringList{"a\\cbd"};
    QTest::newRow("only backslashes") << QStringList{"\\\\"} << ""
                                      << "replace:\\:\\\\"
                                      << "改名成功" << QStringList{"\\\\\\\\"};
    // A character outside the Basic Multilingual Plane is one character: wrong
    // before, its halves reached the disk as U+FFFD and the row said "改名成功".
    QTest::newRow("emoji: a position after it")
        << QStringList{QStringLiteral("😀x.txt")} << ""
        << "insert:Z:1"
        << "改名成功" << QStringList{QStringLiteral("😀Zx.txt")};
    QTest::newRow("emoji: another one that shares its first unit stays")
        << QStringList{QStringLiteral("😀.txt")} << "" << QStringLiteral("chars:😁") << "不需改名"
        << QStringList{QStringLiteral("😀.txt")};
    QTest::newRow("rare CJK ideograph removed whole")
        << QStringList{QStringLiteral("𠀀a.txt")} << "" << QStringLiteral("chars:𠀀") << "改名成功"
        << QStringList{QStringLiteral("a.txt")};
    QTest::newRow("a slash is still refused") << QStringList{"a\\b"} << ""
                                              << "replace:\\:/"
                                              << "名称无效" << QStringList{"a\\b"};
    QTest::newRow("in a directory with a backslash")
        << QStringList{"d\\e/f.txt"} << ""
        << "add:p"
        << "改名成功" << QStringList{"d\\e/", "d\\e/pf.txt"};
    QTest::newRow("below a top directory with a backslash")
        << QStringList{"t\\op/f.txt", "t/op/g.txt"} << "t\\op"
        << "add:p"
        << "改名成功" << QStringList{"t/", "t/op/", "t/op/g.txt", "t\\op/", "t\\op/pf.txt"};
}

void TestNames::backslash()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, top);
    QFETCH(QString, rule);
    TestTree tree;
    QVERIFY(tree.make(entries));

    HSearchSettings mgr;
    mgr.topPath = tree.path(top);
    mgr.normalizeTopPath(); // as the window takes it
    const HRecords records = HRun::search(mgr).records;
    QCOMPARE(records.size(), size_t(1));
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    const std::unique_ptr<HBaseRule> chain = ruleOf(rule);
    HRenamePlan plan = HRun::preview({chain.get()}, rows, {true});
    QString outcome;
    plan.execute([&](qsizetype, HOutcome o, const QString &) { outcome = statusText(o); });
    QTEST(outcome, "outcome");
    QTEST(tree.entries(), "after");
}

QTEST_GUILESS_MAIN(TestNames)
#include "tst_names.moc"
