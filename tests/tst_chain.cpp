/*
 * Checks how rules run over records: what process() returns for one rule, how HRun::runChain hands
 * one rule's results to the next, and that a run leaves nothing behind for a later one. init()
 * searches a fresh tree before each test and keeps the records in m_records, with plain pointers
 * to them in m_rows for the tests to pass on. SuffixRule gives results known beforehand, while
 * HAddNumberRule and HFromListRule bring in counters, remarks and settings to copy.
 */
#include <QtTest>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hchain.h"
#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "rules/haddnumberrule.h"
#include "rules/hfromlistrule.h"
#include "tests/testtree.h"

namespace {

// Appends a suffix to every file name; fails (-1) on names listed in `refuse`.
class SuffixRule : public HBaseRule
{
public:
    explicit SuffixRule(const QString &suffix, const QStringList &refuse = {})
        : m_suffix(suffix), m_refuse(refuse)
    {
    }

    // The new name is set before the refusal is looked up, so a refused record still carries its
    // suffix. processCopiesAndCounts needs this to see a failed rename left out of the count but
    // its name kept.
    int renameOne(HRenameInfo *info, HRuleRun &) override
    {
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName() + m_suffix);
        seen << info->oldName();
        return m_refuse.contains(info->oldName()) ? -1 : 0;
    }

    // The names this rule was given, in order and added up over its calls; runChainTwoRules reads
    // here what the second rule got.
    QStringList seen;

private:
    QString m_suffix;
    QStringList m_refuse;
};

} // namespace

class TestChain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void processCopiesAndCounts();
    void processEmptyInput();
    void runChainEmpty();
    void runChainTwoRules();
    void runChainForgetsEarlierPreview();
    void runChainRuleTwiceInARow();
    void runsLeaveNothingInTheRule();
    void remarksBelongToTheRun();
    void copyOfKeepsSettings();

private:
    TestTree *m_tree = nullptr;
    HRecords m_records;
    QList<HRenameInfo *> m_rows;
};

void TestChain::init()
{
    m_tree = new TestTree;
    QVERIFY(m_tree->make({"a.txt", "b.txt", "d/c.txt"}));
    HSearchSettings settings;
    settings.topPath = m_tree->path();
    m_records = HRun::search(settings).records;
    m_rows = HRun::pointers(m_records);
    QCOMPARE(m_rows.size(), 3);
}

// The pointers go before the records they point to, and the tree goes last; init() makes all three
// anew for the next test.
void TestChain::cleanup()
{
    m_rows.clear();
    m_records.clear();
    delete m_tree;
}

void TestChain::processCopiesAndCounts()
{
    SuffixRule rule("_x", {"b.txt"});
    const HRuleOutput ran = rule.process(m_rows);
    QCOMPARE(ran.renamed, 2);
    QCOMPARE(ran.records.size(), size_t(3));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(ran.records[i].get() != m_rows.at(i));
        // A copy takes the row's new name as its old one, which is what lets a second rule build
        // on the first.
        QCOMPARE(ran.records[i]->oldName(), m_rows.at(i)->newName());
        QCOMPARE(m_rows.at(i)->newName(), m_rows.at(i)->oldName());
    }
    QCOMPARE(ran.records[1]->newName(), QString("b.txt_x")); // kept despite the failure
}

void TestChain::processEmptyInput()
{
    SuffixRule rule("_x");
    const HRuleOutput ran = rule.process({});
    QCOMPARE(ran.renamed, 0);
    QVERIFY(ran.records.empty());
}

void TestChain::runChainEmpty()
{
    // A name left by an earlier preview: with no rule to overwrite it, the empty chain itself must
    // set it back to a.txt.
    m_rows.at(0)->setNewName("stale");
    QCOMPARE(HRun::runChain({}, m_rows), QStringList());
    for (HRenameInfo *info : std::as_const(m_rows)) {
        QCOMPARE(info->newName(), info->oldName());
        QCOMPARE(info->newPath(), info->oldPath());
    }
}

void TestChain::runChainTwoRules()
{
    SuffixRule first("_1");
    SuffixRule second("_2");
    HRun::runChain({&first, &second}, m_rows);
    // The second rule gets a.txt_1 as an old name, though the row's own old name stays a.txt.
    QCOMPARE(second.seen, (QStringList{"a.txt_1", "b.txt_1", "c.txt_1"}));
    QCOMPARE(m_rows.at(0)->oldName(), QString("a.txt"));
    QCOMPARE(m_rows.at(0)->newName(), QString("a.txt_1_2"));
    QCOMPARE(m_rows.at(2)->oldPath(), QString("/d"));
    QCOMPARE(m_rows.at(2)->newName(), QString("c.txt_1_2"));
}

void TestChain::runChainForgetsEarlierPreview()
{
    SuffixRule rule("_x");
    HRun::runChain({&rule}, m_rows);
    HRun::runChain({}, m_rows);
    QCOMPARE(m_rows.at(0)->newName(), QString("a.txt"));
}

void TestChain::runChainRuleTwiceInARow()
{
    // A rule standing twice in a row reads its own copies: freeing them too
    // early is a use after free for the sanitizer build.
    SuffixRule a("_a");
    SuffixRule b("_b");
    HRun::runChain({&a, &a, &b, &a}, m_rows);
    QCOMPARE(m_rows.at(0)->newName(), QString("a.txt_a_a_b_a"));
    QCOMPARE(m_rows.at(2)->newName(), QString("c.txt_a_a_b_a"));
}

void TestChain::runsLeaveNothingInTheRule()
{
    // Numbering per directory counts each run's records afresh: a rule that
    // kept its counts from the last run would go on where that one stopped,
    // and one rule run twice at once (the window's preview and an execution)
    // would share them.
    HAddNumberRule number;
    number.Refer = 1;
    number.Position = 0;
    number.Reset = 1;
    for (int run = 0; run < 2; ++run) {
        HRun::runChain({&number}, m_rows);
        // a.txt and b.txt share a directory and get 1 and 2; c.txt is alone in d, so its count
        // starts at 1 again.
        QCOMPARE(m_rows.at(0)->newName(), QString("1a.txt"));
        QCOMPARE(m_rows.at(1)->newName(), QString("2b.txt"));
        QCOMPARE(m_rows.at(2)->newName(), QString("1c.txt"));
    }
    // process() leaves the rows as they are, so both calls start from the same names and a
    // difference could come only from the rule.
    const HRuleOutput once = number.process(m_rows);
    const HRuleOutput twice = number.process(m_rows);
    for (size_t i = 0; i < once.records.size(); ++i)
        QCOMPARE(twice.records[i]->newName(), once.records[i]->newName());
    QCOMPARE(number.AddText, QString()); // a setting, not a scratch pad
}

void TestChain::remarksBelongToTheRun()
{
    HFromListRule list;
    list.Names = QStringLiteral("x\ny\nz\nw\nv\n");
    SuffixRule suffix("_s");
    // Five lines for three rows leave 2 over. There is one remark per rule, in chain order, and
    // the suffix rule's is empty.
    const QStringList remarks = HRun::runChain({&suffix, &list}, m_rows);
    QCOMPARE(remarks, (QStringList{QString(), QStringLiteral("，多出 2 行")}));
    QCOMPARE(list.description(), QStringLiteral("按列表的顺序改名，共[5]行"));
    // Fewer lines, another run: its own remark, nothing of the last.
    list.Names = QStringLiteral("x\n");
    QCOMPARE(HRun::runChain({&list}, m_rows), QStringList{QString()});
}

void TestChain::copyOfKeepsSettings()
{
    HAddNumberRule number;
    number.Start = 7;
    number.Zero = 3;
    // The null entry is left out, so one rule comes back, and it must be a new object with the
    // same settings.
    const HChain copy = HChain::copyOf({&number, nullptr});
    QCOMPARE(copy.size(), 1);
    auto *copied = qobject_cast<HAddNumberRule *>(copy.rules().first());
    QVERIFY(copied && copied != &number);
    QCOMPARE(copied->Start, 7);
    QCOMPARE(copied->Zero, 3);
}

QTEST_GUILESS_MAIN(TestChain)
#include "tst_chain.moc"
