/*
 * Runs renaming rules over a small tree of three files and checks what they leave in the records.
 * init makes the tree and lets the manager search it, so that renameInfos holds one record per
 * file. A test then either calls process on a stub rule directly or puts stub rules into ruleChain
 * and calls runRules, which copies accepted results back into the records. The rules live on the
 * stack of the test, so the chain is emptied before they go. The last test covers the shared
 * instance instead.
 */
#include <QtTest>

#include "engine/chain/hbaserule.h"
#include "engine/record/hrenameinfo.h"
#include "engine/chain/hrulemgr.h"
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

    int renameOne(HRenameInfo *info) override
    {
        info->setNewPath(info->oldPath());
        // The suffix goes onto the old name, so a second rule in a chain must get the first one's
        // result as its old name: a.txt, then a.txt_1, then a.txt_1_2.
        info->setNewName(info->oldName() + m_suffix);
        seen << info->oldName();
        // The new name is set before the refusal, so a refused record still carries the suffix.
        return m_refuse.contains(info->oldName()) ? -1 : 0;
    }

    QStringList seen;

private:
    QString m_suffix;
    QStringList m_refuse;
};

// Drops the last record, as a broken rule might.
class DroppingRule : public HBaseRule
{
public:
    int process(const QList<HRenameInfo *> &input) override
    {
        HBaseRule::process(input);
        // takeLast hands the record over, so it is deleted here. successCount stays as counted,
        // which leaves it one above the length of the list.
        if (!resultList.isEmpty())
            delete resultList.takeLast();
        return successCount;
    }
    int renameOne(HRenameInfo *info) override
    {
        info->setNewPath(info->oldPath());
        info->setNewName("dropped");
        return 0;
    }
};

} // namespace

class TestRuleMgr : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void processCopiesAndCounts();
    void processEmptyInputClearsResults();
    void processTwiceReplacesResults();
    void runRulesEmptyChain();
    void runRulesTwoRules();
    void runRulesForgetsEarlierPreview();
    void runRulesLengthMismatch();
    void runRulesPathMismatch();
    void runRulesKeepsNoCopies();
    void singleInstance();

private:
    TestTree *m_tree = nullptr;
    HRuleMgr *m_mgr = nullptr;
};

void TestRuleMgr::init()
{
    m_tree = new TestTree;
    QVERIFY(m_tree->make({"a.txt", "b.txt", "d/c.txt"}));
    m_mgr = new HRuleMgr;
    m_mgr->renamePath.topPath = m_tree->path();
    // The search starts from topPath, so that has to be set first. The tests rely on the order
    // a.txt, b.txt, d/c.txt.
    m_mgr->findFiles();
    QCOMPARE(m_mgr->renameInfos.size(), 3);
}

void TestRuleMgr::cleanup()
{
    qDeleteAll(m_mgr->renameInfos);
    delete m_mgr;
    delete m_tree;
}

void TestRuleMgr::processCopiesAndCounts()
{
    SuffixRule rule("_x", {"b.txt"});
    QCOMPARE(rule.process(m_mgr->renameInfos), 2);
    QCOMPARE(rule.resultList.size(), 3);
    // The index counts refused records too: 3 here, while process returned 2.
    QCOMPARE(rule.currentIndex, 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(rule.resultList.at(i) != m_mgr->renameInfos.at(i));
        QCOMPARE(rule.resultList.at(i)->oldName(), m_mgr->renameInfos.at(i)->newName());
        QCOMPARE(m_mgr->renameInfos.at(i)->newName(), m_mgr->renameInfos.at(i)->oldName());
    }
    QCOMPARE(rule.resultList.at(1)->newName(), QString("b.txt_x")); // kept despite the failure
}

void TestRuleMgr::processEmptyInputClearsResults()
{
    SuffixRule rule("_x");
    rule.process(m_mgr->renameInfos);
    QCOMPARE(rule.process({}), 0);
    QVERIFY(rule.resultList.isEmpty());
}

void TestRuleMgr::processTwiceReplacesResults()
{
    // The first run's records are deleted (the sanitizer build sees a leak or a
    // double free otherwise); the second run starts from the inputs again.
    SuffixRule rule("_x");
    rule.process(m_mgr->renameInfos);
    rule.process(m_mgr->renameInfos);
    QCOMPARE(rule.resultList.size(), 3);
    QCOMPARE(rule.successCount, 3);
    QCOMPARE(rule.resultList.at(0)->newName(), QString("a.txt_x"));
}

void TestRuleMgr::runRulesEmptyChain()
{
    // A leftover new name shows that a run without rules still resets the records.
    m_mgr->renameInfos.at(0)->setNewName("stale");
    QCOMPARE(m_mgr->runRules(), 0);
    for (HRenameInfo *info : std::as_const(m_mgr->renameInfos)) {
        QCOMPARE(info->newName(), info->oldName());
        QCOMPARE(info->newPath(), info->oldPath());
    }
}

void TestRuleMgr::runRulesTwoRules()
{
    SuffixRule first("_1");
    SuffixRule second("_2");
    m_mgr->ruleChain = {&first, &second};
    m_mgr->runRules();
    m_mgr->ruleChain.clear();
    QCOMPARE(second.seen, (QStringList{"a.txt_1", "b.txt_1", "c.txt_1"}));
    QCOMPARE(m_mgr->renameInfos.at(0)->oldName(), QString("a.txt"));
    QCOMPARE(m_mgr->renameInfos.at(0)->newName(), QString("a.txt_1_2"));
    QCOMPARE(m_mgr->renameInfos.at(2)->oldPath(), QString("/d"));
    QCOMPARE(m_mgr->renameInfos.at(2)->newName(), QString("c.txt_1_2"));
}

void TestRuleMgr::runRulesForgetsEarlierPreview()
{
    SuffixRule rule("_x");
    m_mgr->ruleChain = {&rule};
    m_mgr->runRules();
    m_mgr->ruleChain.clear();
    m_mgr->runRules();
    QCOMPARE(m_mgr->renameInfos.at(0)->newName(), QString("a.txt"));
}

void TestRuleMgr::runRulesLengthMismatch()
{
    DroppingRule rule;
    m_mgr->renameInfos.at(0)->setNewName("stale");
    m_mgr->ruleChain = {&rule};
    m_mgr->runRules();
    m_mgr->ruleChain.clear();
    // Two results for three records: none is taken over, and the stale name is reset as well.
    for (HRenameInfo *info : std::as_const(m_mgr->renameInfos))
        QCOMPARE(info->newName(), info->oldName());
}

void TestRuleMgr::runRulesPathMismatch()
{
    // A result for another entry is not taken over.
    SuffixRule rule("_x");
    m_mgr->ruleChain = {&rule};
    // This leaves results in the rule before the run; the name must still get one suffix, not two.
    rule.process(m_mgr->renameInfos);
    m_mgr->runRules();
    QCOMPARE(m_mgr->renameInfos.at(1)->newName(), QString("b.txt_x"));

    struct SwappingRule : SuffixRule
    {
        SwappingRule() : SuffixRule("_y") {}
        int process(const QList<HRenameInfo *> &input) override
        {
            SuffixRule::process(input);
            // Each of the first two results now stands at the other's record, so a.txt and b.txt
            // keep their names, while c.txt still matches its own result.
            resultList.swapItemsAt(0, 1);
            return successCount;
        }
    } swapping;
    m_mgr->ruleChain = {&swapping};
    m_mgr->runRules();
    m_mgr->ruleChain.clear();
    QCOMPARE(m_mgr->renameInfos.at(0)->newName(), QString("a.txt"));
    QCOMPARE(m_mgr->renameInfos.at(1)->newName(), QString("b.txt"));
    QCOMPARE(m_mgr->renameInfos.at(2)->newName(), QString("c.txt_y"));
}

void TestRuleMgr::runRulesKeepsNoCopies()
{
    // A rule standing twice in a row reads its own copies; freeing them too
    // early is a use after free for the sanitizer build.
    SuffixRule a("_a");
    SuffixRule b("_b");
    m_mgr->ruleChain = {&a, &a, &b, &a};
    m_mgr->runRules();
    m_mgr->ruleChain.clear();
    QCOMPARE(m_mgr->renameInfos.at(0)->newName(), QString("a.txt_a_a_b_a"));
    QCOMPARE(m_mgr->renameInfos.at(2)->newName(), QString("c.txt_a_a_b_a"));
    // After a run the rules hold no records any more, even one used three times.
    QVERIFY(a.resultList.isEmpty());
    QVERIFY(b.resultList.isEmpty());
}

void TestRuleMgr::singleInstance()
{
    QCOMPARE(HRuleMgr::destroyInstance(), 0);
    QVERIFY(!HRuleMgr::instance());
    HRuleMgr *first = HRuleMgr::createInstance(0);
    QVERIFY(first);
    QCOMPARE(HRuleMgr::createInstance(0), first);
    QCOMPARE(HRuleMgr::instance(), first);
    // A new object may get the address of the deleted one, so comparing pointers would prove
    // nothing. QPointer turns null on deletion.
    QPointer<HRuleMgr> watch(first);
    // With 0 an existing instance is returned, with 1 it is replaced.
    HRuleMgr *second = HRuleMgr::createInstance(1);
    QVERIFY(watch.isNull()); // the first one was deleted
    QCOMPARE(HRuleMgr::instance(), second);
    QCOMPARE(HRuleMgr::destroyInstance(), 1);
    QVERIFY(!HRuleMgr::instance());
    QCOMPARE(HRuleMgr::destroyInstance(), 0);
}

QTEST_GUILESS_MAIN(TestRuleMgr)
#include "tst_rulemgr.moc"
