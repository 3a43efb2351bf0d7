// Executions, undos and searches stopped part way, as the window's cancel and
// zelvane-cli's SIGINT stop them: only at safe points, with every entry under
// its old or its new name and every row saying which.
#include <QtTest>

#include <memory>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/run/htask.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

namespace {

// The task the hook stops, and after how many of its points.
HTask *g_task = nullptr;
HJournal::TestPoint g_point = HJournal::TestPoint::BeforeRename;
int g_pointsLeft = 0;

void cancelAtPoint(HJournal::TestPoint point)
{
    if (g_task && point == g_point && --g_pointsLeft == 0)
        g_task->cancel();
}

class HookScope
{
public:
    HookScope(HTask &task, HJournal::TestPoint point, int after)
    {
        g_task = &task;
        g_point = point;
        g_pointsLeft = after;
        HJournal::setTestHook(cancelAtPoint);
    }
    ~HookScope()
    {
        HJournal::setTestHook(nullptr);
        g_task = nullptr;
    }
    HookScope(const HookScope &) = delete;
    HookScope &operator=(const HookScope &) = delete;
};

// Each file's content is its first name: what a name holds says which entry it is.
bool holds(const TestTree &tree, const QString &name, const QString &entry)
{
    return tree.exists(name) && tree.read(name) == entry.toUtf8();
}

// The tree's records, each with the new name `wanted` gives it.
HRecords recordsRenamedTo(const TestTree &tree, const QHash<QString, QString> &wanted)
{
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    HRecords records = HRun::search(mgr).records;
    for (const auto &record : records)
        record->setNewName(wanted.value(record->oldName()));
    return records;
}

// An undo run to its end (a task of its own, not cancelled) brings every name back.
void undoRestores(HJournal &journal, const TestTree &tree, const QStringList &before,
                  const QStringList &names)
{
    HTask task;
    HTask::Scope current(task);
    HUndo::Counts counts;
    QString error;
    QVERIFY2(HUndo::undo(journal, {}, &counts, &error), qPrintable(error));
    QCOMPARE(counts.failed, 0);
    QCOMPARE(counts.cancelled, 0);
    QCOMPARE(tree.entries(), before);
    for (const QString &name : names)
        QVERIFY2(holds(tree, name, name), qPrintable(name));
}

} // namespace

class TestCancel : public QObject
{
    Q_OBJECT

private slots:
    void executionStopsBetweenGroups_data();
    void executionStopsBetweenGroups();
    void undoStopsAfterItsCycleAndResumes();
    void searchStopped();
    void chainStoppedLeavesTheRecords();
};

void TestCancel::executionStopsBetweenGroups_data()
{
    QTest::addColumn<int>("after"); // renames before the cancel comes
    // Three swaps (each a cycle of two through a temporary name), then a chain
    // of two, then plain renames.
    for (int after : {1, 2, 3, 4, 7, 9, 10})
        QTest::addRow("cancel before rename %d", after) << after;
}

void TestCancel::executionStopsBetweenGroups()
{
    QFETCH(int, after);
    TempStateHome state;
    TestTree tree;
    const QStringList names{"a1", "a2", "b1", "b2", "c1", "c2", "d1", "d2", "e1", "e2", "e3"};
    QVERIFY(tree.make(names));
    const QStringList before = tree.entries();
    // The new names: swaps a, b, c; d1 -> d2 -> d3 (d2 leaves first); e* -> f*.
    const QHash<QString, QString> wanted{{"a1", "a2"}, {"a2", "a1"}, {"b1", "b2"}, {"b2", "b1"},
                                         {"c1", "c2"}, {"c2", "c1"}, {"d1", "d2"}, {"d2", "d3"},
                                         {"e1", "f1"}, {"e2", "f2"}, {"e3", "f3"}};

    const HRecords records = recordsRenamedTo(tree, wanted);
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    HRenamePlan plan(rows, QList<bool>(rows.size(), true));

    HTask task;
    HTask::Scope current(task);
    QHash<QString, HOutcome> outcome;
    HExecuted executed;
    {
        HookScope hook(task, HJournal::TestPoint::BeforeRename, after);
        plan.execute(
            [&](qsizetype row, HOutcome o, const QString &) { outcome[rows[row]->oldName()] = o; },
            &executed);
    }
    QVERIFY(task.isCancelled());
    QVERIFY(executed.stopped);

    // Each entry is under its old name or its new one, as its row says; no
    // cycle was left half done and nothing waits under a temporary name.
    for (const QString &name : names) {
        const HOutcome o = outcome.value(name);
        QVERIFY2(o == HOutcome::Renamed || o == HOutcome::Cancelled, qPrintable(name));
        const QString where = o == HOutcome::Renamed ? wanted.value(name) : name;
        QVERIFY2(holds(tree, where, name), qPrintable(name + " is not at " + where));
    }
    for (const char *pair : {"a", "b", "c"}) {
        QCOMPARE(outcome.value(QLatin1String(pair) + "1"),
                 outcome.value(QLatin1String(pair) + "2"));
    }
    for (const QString &entry : tree.entries())
        QVERIFY2(!entry.startsWith(QLatin1String(".zelvane-")), qPrintable(entry));
    QVERIFY(outcome.values().contains(HOutcome::Cancelled));

    // The journal says it was stopped, and takes back exactly what was done.
    HJournal journal;
    QString error;
    QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
    QVERIFY(journal.complete());
    QVERIFY(journal.stopped());
    QCOMPARE(journal.state(), HJournal::State::Stopped);
    undoRestores(journal, tree, before, names);
}

void TestCancel::undoStopsAfterItsCycleAndResumes()
{
    TempStateHome state;
    TestTree tree;
    const QStringList names{"p1", "p2", "q1", "q2", "r"};
    QVERIFY(tree.make(names));
    const QStringList before = tree.entries();
    const QHash<QString, QString> wanted{
        {"p1", "p2"}, {"p2", "p1"}, {"q1", "q2"}, {"q2", "q1"}, {"r", "s"}};
    const HRecords records = recordsRenamedTo(tree, wanted);
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    HExecuted executed;
    QCOMPARE(HRenamePlan(rows, QList<bool>(rows.size(), true)).execute({}, &executed), 0);

    // Stopped the moment the undo puts the first entry of a swap aside: the
    // swap still goes back whole, the rest waits for another undo.
    auto journal = std::make_unique<HJournal>(); // holds its file until it goes
    QString error;
    QVERIFY2(journal->load(executed.journal, &error), qPrintable(error));
    HTask task;
    HTask::Scope current(task);
    HUndo::Counts counts;
    const std::vector<HJournalStep> steps = journal->steps();
    std::vector<HOutcome> outcomes(steps.size(), HOutcome::Preview);
    {
        HookScope hook(task, HJournal::TestPoint::UnderTempName, 1);
        QVERIFY(HUndo::undo(
            *journal, [&](qsizetype s, HOutcome o, const QString &) { outcomes[size_t(s)] = o; },
            &counts, &error));
    }
    journal.reset();
    QVERIFY(task.isCancelled());
    QVERIFY(counts.cancelled > 0);
    QCOMPARE(counts.failed, 0);
    QCOMPARE(counts.undone + counts.untouched + counts.cancelled, int(steps.size()));
    for (size_t s = 0; s < outcomes.size(); ++s) {
        const HJournalStep &step = steps[s];
        const QString from = QFile::decodeName(step.from);
        const QString to = QFile::decodeName(step.to);
        if (outcomes[s] == HOutcome::Undone || outcomes[s] == HOutcome::Unchanged)
            QVERIFY2(holds(tree, from, from), qPrintable(from));
        else
            QVERIFY2(holds(tree, to, from), qPrintable(from));
    }
    for (const QString &entry : tree.entries())
        QVERIFY2(!entry.startsWith(QLatin1String(".zelvane-")), qPrintable(entry));

    // Not marked undone: the rest goes back with the next undo.
    HJournal reread;
    QVERIFY2(reread.load(executed.journal, &error), qPrintable(error));
    QVERIFY(!reread.undone());
    undoRestores(reread, tree, before, names);
}

void TestCancel::searchStopped()
{
    TestTree tree;
    QVERIFY(tree.make({"a/1", "b/2", "c/3"}));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    HTask task;
    HTask::Scope current(task);
    task.cancel();
    // A stopped search lists no directory: its caller drops what it has.
    QVERIFY(HRun::search(mgr).records.empty());
    QCOMPARE(task.step(), HTaskStep::Search);
}

void TestCancel::chainStoppedLeavesTheRecords()
{
    TestTree tree;
    QVERIFY(tree.make({"x.txt", "y.txt"}));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    std::unique_ptr<HBaseRule> rule(HRuleKinds::create(QStringLiteral("AddText")));
    QVERIFY(rule);
    QDomDocument doc;
    QDomElement settings = doc.createElement(QStringLiteral("rule"));
    QDomElement text = doc.createElement(QStringLiteral("AddText"));
    text.appendChild(doc.createTextNode(QStringLiteral("new_")));
    settings.appendChild(text);
    rule->readXml(settings);
    HTask task;
    HTask::Scope current(task);
    task.cancel();
    HRun::runChain({rule.get()}, rows);
    for (const HRenameInfo *row : rows)
        QCOMPARE(row->newName(), row->oldName());
    // Not stopped, the same chain renames.
    HTask again;
    HTask::Scope running(again);
    HRun::runChain({rule.get()}, rows);
    QCOMPARE(rows.first()->newName(), QStringLiteral("new_x.txt"));
}

QTEST_GUILESS_MAIN(TestCancel)
#include "tst_cancel.moc"
