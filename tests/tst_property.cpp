#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <vector>

#include <sys/stat.h>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrecordmoves.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

// Random trees, random rule chains, executed as the window executes them:
// whatever happens, no entry may be lost, overwritten or moved out of its
// directory, every row must tell the truth about what became of it, the
// preview must have said so before, and the records must follow their entries
// to their new names and back through an undo.

namespace {

// One entry on disk, known by its inode so that a rename cannot hide it.
struct Node
{
    quint64 parent = 0;
    QString name;
    bool isDir = false;
    QByteArray content;
};
using Snapshot = QHash<quint64, Node>;

quint64 inodeOfBytes(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

quint64 inodeOf(const QString &path)
{
    return inodeOfBytes(HFileSystem::encodeName(path));
}

// Names as the system spells them: Qt's own listing leaves out those that are no UTF-8.
Snapshot snapshot(const TestTree &tree)
{
    Snapshot result;
    for (const QByteArray &rel : tree.rawEntries()) {
        const bool isDir = rel.endsWith('/');
        const QByteArray path = rel.chopped(isDir ? 1 : 0);
        const qsizetype slash = path.lastIndexOf('/');
        Node node;
        node.parent = inodeOfBytes(HFileSystem::encodeName(tree.path()) + '/' + path.left(slash));
        node.name = HFileSystem::decodeName(path.mid(slash + 1));
        node.isDir = isDir;
        if (!node.isDir)
            node.content = tree.read(HFileSystem::decodeName(path));
        result.insert(inodeOf(tree.path(HFileSystem::decodeName(path))), node);
    }
    return result;
}

// Two texts naming one name on disk: bytes that are no UTF-8 may join into
// a character once a rule puts them side by side.
bool sameOnDisk(const QString &a, const QString &b)
{
    return a == b || HFileSystem::encodeName(a) == HFileSystem::encodeName(b);
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The name the row's entry would have after its rename.
QString newLast(const HRenameInfo &r)
{
    return r.oldName().isEmpty() ? lastComponent(joinPath(r.topPath(), r.newPath()))
                                 : lastComponent(joinPath(r.topPath(), r.newPath(), r.newName()));
}

class Random
{
public:
    explicit Random(quint32 seed) : m_gen(seed) { tight = chance(50); }

    // Tight rounds draw names and texts from a few letters, so that renames
    // collide, chain onto each other and swap directories.
    bool tight = false;

    int between(int low, int high) { return low + int(m_gen.bounded(quint32(high - low + 1))); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T> T pick(const QList<T> &from)
    {
        return from.at(between(0, int(from.size()) - 1));
    }

    QString name()
    {
        static const QStringList letters = {"a", "b", "c", "1", "a.txt", "b.txt", "c.txt"};
        if (tight)
            return pick(letters);
        static const QStringList pieces = {
            "a", "b", "IMG_001", "photo", "文件", "报告", "汉字", " ", "x y", ".", "..", "txt",
            "jpg", "_", "-", "【A】", "【B】", "(1)", "1", "2", "10", "%1", "Aa", "tar.gz", "~",
            "é",
            // A backslash is part of a name; these take two UTF-16 units each.
            "\\", "a\\b", "😀", "𠀀",
            // Bytes that are no UTF-8; two of them make "é".
            HFileSystem::decodeName("\xff"), HFileSystem::decodeName("\xfe\xfd"),
            HFileSystem::decodeName("\xc3"), HFileSystem::decodeName("\xa9")};
        QString result;
        const int count = between(1, 4);
        for (int i = 0; i < count; ++i)
            result += pick(pieces);
        return result;
    }

    QString text()
    {
        static const QStringList letters = {"a", "b", "c", "1", "2", "", ".txt", "/"};
        if (tight && chance(80))
            return pick(letters);
        static const QStringList texts = {"",   "",    "X",  "/",    "a", ".",   "..", "txt",
                                          " ",  "文",  "【", "】",   "_", "/x/", "\\", "1",
                                          "a.", "IMG", "%1", "yyyy", "😀", "😁"};
        return pick(texts);
    }

    int position()
    {
        static const QList<int> positions = {INT_MIN, -100, -5, -2, -1,  0,      0,
                                             1,       2,    3,  5,  100, INT_MAX};
        return chance(70) ? between(-4, 6) : pick(positions);
    }

    QByteArray content(int index)
    {
        // Unique by construction, so "exactly once" can be checked by content.
        QByteArray result = "entry " + QByteArray::number(index) + ':';
        const int extra = between(0, 40);
        for (int i = 0; i < extra; ++i)
            result += char(between(0, 255));
        return result;
    }

private:
    QRandomGenerator m_gen;
};

HBaseRule *randomRule(Random &rnd)
{
    if (rnd.tight && rnd.chance(60)) {
        // Shifts like a->b, b->c chain renames onto names just given up.
        static const QStringList letters = {"a", "b", "c"};
        auto *rule = new HReplaceTextRule;
        rule->Action = rnd.between(1, 3);
        rule->Before = rnd.pick(letters);
        rule->After = rnd.pick(letters);
        return rule;
    }
    switch (rnd.between(0, 5)) {
    case 0:
    case 1:
    case 2: {
        HAddTextRule *rule = nullptr;
        const int kind = rnd.between(0, 2);
        if (kind == 0) {
            rule = new HAddTextRule;
            rule->AddText = rnd.text();
        } else if (kind == 1) {
            auto *number = new HAddNumberRule;
            number->Start = rnd.chance(80) ? rnd.between(-3, 12) : rnd.position();
            number->Step = rnd.chance(80) ? rnd.between(-2, 3) : rnd.position();
            number->Zero = rnd.chance(90) ? rnd.between(-2, 4) : rnd.position();
            rule = number;
        } else {
            auto *time = new HAddTimeRule;
            time->TimeSource = rnd.between(0, 5);
            time->TimeFormat = rnd.between(0, 11);
            time->TimeFormatStr = rnd.pick(
                QStringList{"yyyyMMdd", "", "yyyy/MM/dd", "hh:mm", "'/'", "..", "'.'", "d"});
            rule = time;
        }
        rule->Refer = rnd.between(0, 5);
        rule->Position = rnd.position();
        rule->ReferText = rnd.text();
        rule->ReferText2 = rnd.text();
        return rule;
    }
    case 3: {
        auto *rule = new HRemoveTextRule;
        rule->Refer = rnd.between(0, 9);
        rule->Target = rnd.text();
        rule->Position1 = rnd.position();
        rule->Position2 = rnd.position();
        rule->ReferText1 = rnd.text();
        rule->ReferText2 = rnd.text();
        rule->OccurIndex = rnd.between(-3, 3);
        rule->HandleSuffix = rnd.between(-1, 1);
        return rule;
    }
    case 4: {
        auto *rule = new HReplaceTextRule;
        rule->Action = rnd.between(0, 4);
        rule->Before = rnd.chance(70) ? rnd.text() : rnd.name();
        rule->After = rnd.text();
        rule->HandleSuffix = rnd.between(-1, 1);
        return rule;
    }
    default: {
        auto *rule = new HMoveTextRule;
        rule->Refer = rnd.between(0, 3);
        rule->SrcTextIndex = rnd.between(-1, 3);
        rule->SrcFrontText = rnd.text();
        rule->SrcEndText = rnd.text();
        rule->DstTextIndex = rnd.between(-1, 3);
        rule->DstText = rnd.text();
        rule->StartPos = rnd.position();
        rule->EndPos = rnd.position();
        rule->DstPos = rnd.position();
        return rule;
    }
    }
}

void makeTree(TestTree &tree, Random &rnd)
{
    int index = 0;
    QStringList dirs = {QString()};
    if (rnd.tight) {
        // Sibling directories with look-alike names and contents.
        for (const QString d : {"a", "b", "c"}) {
            if (!rnd.chance(60))
                continue;
            QVERIFY(tree.dir(d));
            dirs << d;
            for (const QString f : {"a.txt", "b.txt", "c.txt", "1"}) {
                if (rnd.chance(60))
                    QVERIFY(tree.file(d + QLatin1Char('/') + f, rnd.content(++index)));
            }
        }
    }
    const int count = rnd.between(1, rnd.tight ? 20 : 14);
    for (int i = 0; i < count; ++i) {
        const QString parent = rnd.pick(dirs);
        QString name = rnd.name();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            name += QLatin1Char('x');
        const QString rel = parent.isEmpty() ? name : parent + QLatin1Char('/') + name;
        if (tree.exists(rel))
            continue;
        if (rnd.chance(rnd.tight ? 45 : 30)) {
            QVERIFY(tree.dir(rel));
            dirs << rel;
        } else {
            QVERIFY(tree.file(rel, rnd.content(++index)));
        }
    }
}

// The rows after a search: descending by subdirectory text ("/" for the
// top), entries of one subdirectory in the order of the walk.
} // namespace

class TestProperty : public QObject
{
    Q_OBJECT

    TempStateHome stateHome; // executions journal there

private slots:
    void randomChainsKeepEveryEntry();
    void sameRuleTwiceInChain();
    void selectionsThroughLinks();
};

void TestProperty::sameRuleTwiceInChain()
{
    // The second step reads the first step's results, which are its own.
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "d/b.txt"}));
    HSearchSettings mgr;
    mgr.topPath = tree.path();
    const HRecords records = HRun::search(mgr).records;
    HAddTextRule rule;
    rule.AddText = QStringLiteral("X");
    HRun::runChain({&rule, &rule, &rule}, HRun::pointers(records));
    QCOMPARE(records.at(0)->newName(), QString("XXXa.txt")); // the top's own files come first
    QCOMPARE(records.at(1)->newName(), QString("XXXb.txt"));
}

void TestProperty::randomChainsKeepEveryEntry()
{
    // A fixed seed keeps a failure repeatable; ZELVANE_SEED tries another.
    const quint32 base = qEnvironmentVariableIsSet("ZELVANE_SEED")
                             ? quint32(qEnvironmentVariableIntValue("ZELVANE_SEED"))
                             : 100000u;
    const int rounds = 400;
    int renamedRows = 0, failedRows = 0;
    for (int round = 0; round < rounds; ++round) {
        const quint32 seed = base + quint32(round);
        const QByteArray where = "seed " + QByteArray::number(seed);
        Random rnd(seed);
        TestTree tree;
        makeTree(tree, rnd);
        if (QTest::currentTestFailed())
            QFAIL(where.constData());
        const Snapshot before = snapshot(tree);

        HSearchSettings mgr;
        mgr.topPath = tree.path();
        mgr.renameTarget = rnd.between(0, 2);
        mgr.limitDepth = rnd.chance(20);
        mgr.pathDepth = rnd.between(0, 3);
        // The window's and zelvane-cli's run: their order, their execution.
        const HRecords owner = HRun::search(mgr).records;
        const QList<HRenameInfo *> rows = HRun::pointers(owner);
        QHash<const HRenameInfo *, quint64> inode;
        for (const HRenameInfo *r : std::as_const(rows))
            inode.insert(r, inodeOf(r->getFileInfo()->filePath()));

        std::vector<std::unique_ptr<HBaseRule>> rules;
        QList<HBaseRule *> chain;
        if (rnd.tight && rnd.chance(50)) {
            QStringList letters = {"a", "b", "c"};
            std::shuffle(letters.begin(), letters.end(), std::mt19937(seed));
            QList<QPair<QString, QString>> steps;
            if (rnd.chance(50)) {
                // y->z, then x->y: x takes the name y has just given up.
                steps = {{letters.at(1), letters.at(2)}, {letters.at(0), letters.at(1)}};
            } else if (rnd.chance(50)) {
                // x and y swap their names: a cycle of two.
                steps = {
                    {letters.at(0), "q"}, {letters.at(1), letters.at(0)}, {"q", letters.at(1)}};
            } else {
                // x->y->z->x: a cycle of three.
                steps = {{letters.at(0), "q"},
                         {letters.at(2), letters.at(0)},
                         {letters.at(1), letters.at(2)},
                         {"q", letters.at(1)}};
            }
            for (const auto &step : std::as_const(steps)) {
                auto *replace = new HReplaceTextRule;
                replace->Before = step.first;
                replace->After = step.second;
                rules.emplace_back(replace);
                chain << replace;
            }
        }
        const int ruleCount = rnd.between(1, 4) - int(chain.size());
        for (int i = 0; i < ruleCount; ++i) {
            // Now and then one rule stands twice in the chain.
            if (!chain.isEmpty() && rnd.chance(10)) {
                chain << chain.last();
                continue;
            }
            rules.emplace_back(randomRule(rnd));
            chain << rules.back().get();
        }

        // Two executions without a new search, as two clicks on the button.
        QHash<const HRenameInfo *, QString> expected;
        for (const HRenameInfo *r : std::as_const(rows))
            expected.insert(r, lastComponent(r->getFileInfo()->filePath()));
        // Now and then the name filter hides rows: their entries must stay.
        QList<bool> visible(rows.size(), true);
        if (rnd.chance(25)) {
            for (bool &v : visible)
                v = rnd.chance(70);
        }
        // Each record must stand for its own entry, wherever that went.
        const auto recordsFollow = [&](const char *when) {
            for (const HRenameInfo *r : std::as_const(rows)) {
                QVERIFY2(inodeOfBytes(r->systemPath()) == inode.value(r),
                         (where + ": a record lost its entry " + when).constData());
            }
        };
        HRecordMoves moves;
        HExecuted executed;
        for (int run = 0; run < 2; ++run) {
            // The plan of a preview, executed as it stands: with nothing changed on
            // disk in between, every row ends as predicted; the second run starts
            // from the names the first one gave.
            moves.settle(rows);
            recordsFollow("after an execution");
            if (QTest::currentTestFailed())
                return;
            HRenamePlan plan = HRun::preview(chain, rows, visible);
            QList<bool> reported(rows.size(), false);
            std::vector<qsizetype> renamed;
            executed = HExecuted();
            plan.execute(
                [&](qsizetype i, HOutcome outcome, const QString &why) {
                    QVERIFY2(visible.at(i) && !reported.at(i),
                             (where + ": a row reported twice or hidden").constData());
                    reported[i] = true;
                    const HRenameInfo *r = rows.at(i);
                    const HOutcome predicted = plan.predicted(i);
                    QVERIFY2(outcome == predicted,
                             (where + ", run " + QByteArray::number(run + 1) + ": " +
                              r->getFileInfo()->fileName().toUtf8() + " " +
                              statusText(predicted).toUtf8() + " became " +
                              statusText(outcome).toUtf8() + " " + why.toUtf8())
                                 .constData());
                    // An entry left as it was may say why a rule could not change it
                    // (a file without a capture time): that and nothing else.
                    const bool fits = outcome == HOutcome::Renamed ? why.isEmpty()
                                      : outcome == HOutcome::Unchanged
                                          ? why.isEmpty() || why == r->note()
                                          : !why.isEmpty();
                    QVERIFY2(fits,
                             (where + ": a reason where none belongs, or none given").constData());
                    if (outcome == HOutcome::Renamed) {
                        ++renamedRows;
                        renamed.push_back(i);
                        QVERIFY2(sameOnDisk(expected.value(r),
                                            lastComponent(r->getFileInfo()->filePath())),
                                 (where + ": an entry renamed twice").constData());
                        expected.insert(r, newLast(*r));
                    } else if (outcome != HOutcome::Unchanged) {
                        ++failedRows;
                    }
                },
                &executed);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(reported, visible);
            moves.executed(executed.journal, rows, renamed, executed.rows);

            const Snapshot after = snapshot(tree);
            // Nothing lost, nothing overwritten, nothing new: the same inodes,
            // each with its content and its parent directory, none left under a
            // temporary name.
            QCOMPARE(after.size(), before.size());
            for (const Node &node : after)
                QVERIFY2(!node.name.startsWith(QLatin1String(".zelvane-")),
                         (where + ": left under a temporary name").constData());
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                const QByteArray entry = where + ", run " + QByteArray::number(run + 1) + ": " +
                                         it.value().name.toUtf8();
                QVERIFY2(after.contains(it.key()), (entry + " is gone").constData());
                const Node &now = after.value(it.key());
                QVERIFY2(now.parent == it.value().parent,
                         (entry + " left its directory").constData());
                QVERIFY2(now.isDir == it.value().isDir && now.content == it.value().content,
                         (entry + " changed").constData());
            }
            // Every row's entry is where its status says.
            for (const HRenameInfo *r : std::as_const(rows)) {
                const QString name = after.value(inode.value(r)).name;
                QVERIFY2(sameOnDisk(name, expected.value(r)),
                         (where + ": " + name.toUtf8() + " should be " + expected.value(r).toUtf8())
                             .constData());
            }
        }
        // The undo of the second run: the entries and their records go back to
        // where the first run left them.
        moves.settle(rows);
        recordsFollow("after the second execution");
        if (executed.journal.isEmpty())
            continue;
        HJournal journal;
        QString error;
        QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
        std::vector<qsizetype> undone;
        QVERIFY(HUndo::undo(
            journal,
            [&](qsizetype step, HOutcome outcome, const QString &) {
                if (outcome == HOutcome::Undone)
                    undone.push_back(step);
            },
            nullptr, &error));
        QCOMPARE(qsizetype(undone.size()), journal.steps().size());
        moves.undone(executed.journal, undone, rows);
        recordsFollow("after the undo");
        if (QTest::currentTestFailed())
            return;
    }
    // The rounds must actually rename things, and fail some, to prove anything.
    QVERIFY(renamedRows > rounds / 2);
    QVERIFY(failedRows > 0);
}

// Spellings of each directory of the linked tree below: itself, through
// links to it, to its parent and to itself, and through ".." after a link.
const QHash<QString, QStringList> &spellings()
{
    static const QHash<QString, QStringList> ways = {
        {QString(), {"", "a/up", "a/b/../..", "c/toB/../..", "lc/toB/../.."}},
        {"a", {"a", "a/b/..", "c/toB/..", "a/up/a", "lc/toB/..", "a/b/self/.."}},
        {"a/b", {"a/b", "c/toB", "lc/toB", "a/b/self", "a/up/c/toB", "c/toB/self/self"}},
        {"c", {"c", "lc", "a/up/c", "c/toB/../../c", "lc/toB/../../lc"}},
    };
    return ways;
}

// Files of a tree with links to directories, given by random spellings
// (several for some): each is one row of its real directory, the preview's
// promise holds for every row, and undo brings back the exact tree.
void TestProperty::selectionsThroughLinks()
{
    int renamedRows = 0;
    for (int round = 0; round < 150; ++round) {
        const quint32 seed = 300000u + quint32(round);
        const QByteArray where = "seed " + QByteArray::number(seed);
        Random rnd(seed);
        TestTree tree;
        QVERIFY(tree.make({"a/b/", "c/"}));
        QVERIFY(tree.symlink("..", "a/up") && tree.symlink("../a/b", "c/toB") &&
                tree.symlink(".", "a/b/self") && tree.symlink("c", "lc"));
        QStringList files;
        for (const QString &dir : {QString(), QStringLiteral("a"), QStringLiteral("a/b"),
                                   QStringLiteral("c")}) {
            for (int i = rnd.between(1, 3); i > 0; --i) {
                const QString rel = joinPath(dir, QStringLiteral("f%1.txt").arg(i));
                QVERIFY(tree.file(rel, rel.toUtf8()));
                files << rel;
            }
        }
        const Snapshot before = snapshot(tree);
        QStringList given;
        QSet<QString> picked;
        for (const QString &rel : std::as_const(files)) {
            if (!rnd.chance(60))
                continue;
            picked.insert(rel);
            const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
            const QString dir = slash < 0 ? QString() : rel.left(slash);
            for (int times = rnd.between(1, 2); times > 0; --times)
                given << tree.path(joinPath(rnd.pick(spellings().value(dir)), lastComponent(rel)));
        }
        std::shuffle(given.begin(), given.end(), std::mt19937(seed));
        QStringList problems;
        const HRecords owner = HRun::select(given, HRenameTarget::Files, &problems);
        QVERIFY2(problems.isEmpty(), (where + ": " + problems.join(' ').toUtf8()).constData());
        QCOMPARE(qsizetype(owner.size()), picked.size());
        const QString real = QFileInfo(tree.path()).canonicalFilePath();
        QSet<QString> rows;
        for (const auto &r : owner)
            rows.insert(r->entryPath().mid(real.size() + 1));
        QVERIFY2(rows == picked, where.constData());
        if (owner.empty())
            continue;

        HAddTextRule rule;
        rule.AddText = QStringLiteral("N_");
        const QList<HRenameInfo *> records = HRun::pointers(owner);
        HRenamePlan plan = HRun::preview({&rule}, records, QList<bool>(records.size(), true));
        HExecuted executed;
        plan.execute(
            [&](qsizetype i, HOutcome outcome, const QString &why) {
                QVERIFY2(outcome == plan.predicted(i) && outcome == HOutcome::Renamed,
                         (where + ": " + why.toUtf8()).constData());
                ++renamedRows;
            },
            &executed);
        if (QTest::currentTestFailed())
            return;
        HJournal journal;
        QString error;
        QVERIFY2(journal.load(executed.journal, &error), qPrintable(error));
        HUndo::Counts counts;
        QVERIFY2(HUndo::undo(journal, {}, &counts, &error), qPrintable(error));
        QVERIFY2(counts.undone == int(owner.size()) && counts.failed == 0, where.constData());
        const Snapshot after = snapshot(tree);
        QVERIFY2(after.size() == before.size(), where.constData());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.contains(it.key()) && after.value(it.key()).name == it->name &&
                         after.value(it.key()).parent == it->parent,
                     where.constData());
    }
    QVERIFY(renamedRows > 100);
}

QTEST_GUILESS_MAIN(TestProperty)
#include "tst_property.moc"
