// Rules that go by the rows as the list shows them: numbering that starts again
// in each directory, and names from a list, by order or by old name. Real trees,
// searched and previewed as both front ends do it.
#include <QtTest>

#include <memory>

#include "engine/chain/hrulekind.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "rules/haddnumberrule.h"
#include "rules/hfromlistrule.h"
#include "tests/testtree.h"

namespace {

// A search of the tree (files), the chain previewed over it with the rows whose
// path contains `hidden` hidden; gives "path/old>new" for every row in order
// (a directory's part below the top, "/" for the top), and the plan.
QString relative(const HRenameInfo &r)
{
    // Old paths start with a slash except in the top itself, whose part is empty, or with / as the
    // top. So /d2 and a.txt join to /d2/a.txt and lose one character, while top.txt is kept whole.
    return joinPath(r.oldPath(), r.oldName()).mid(r.oldPath().startsWith(QLatin1Char('/')) ? 1 : 0);
}

// Keeps together what one preview hangs on: rows points into records, and visible has one flag per
// row at the same index. The object has to stay alive while a test reads rows or plan.
struct Preview
{
    HSearchSettings mgr;
    HRecords records;
    QList<HRenameInfo *> rows;
    QList<bool> visible;
    std::unique_ptr<HRenamePlan> plan;
    // With one rule in the chain this holds one entry, empty when there is nothing to add. The run
    // below does not clear it, so HRun::preview has to replace what an earlier run left.
    QStringList remarks;

    QStringList run(const TestTree &tree, const QList<HBaseRule *> &rules,
                    const QString &hidden = QString())
    {
        // The old plan goes before the records are replaced, so it never outlives the rows it was
        // made over.
        plan.reset();
        mgr.topPath = tree.path();
        records = HRun::search(mgr).records;
        rows = HRun::pointers(records);
        visible.clear();
        // The test for an empty filter is needed because every string contains the empty one,
        // which would hide all rows. The match is by substring, so d10/b hides d10/b.txt.
        for (const HRenameInfo *r : std::as_const(rows))
            visible << (hidden.isEmpty() || !relative(*r).contains(hidden));
        plan = std::make_unique<HRenamePlan>(HRun::preview(rules, rows, visible, &remarks));
        QStringList result;
        for (const HRenameInfo *r : std::as_const(rows))
            result << relative(*r) + QLatin1Char('>') + r->newName();
        return result;
    }
};

} // namespace

class TestRowRules : public QObject
{
    Q_OBJECT

private slots:
    void numberPerDirectory_data();
    void numberPerDirectory();
    void fromList_data();
    void fromList();
    void fromListRefusals();
    void fromListReasonsAndLeftOver();
    void decodeList_data();
    void decodeList();
};

void TestRowRules::numberPerDirectory_data()
{
    QTest::addColumn<int>("step");
    // 0 adds no padding and -1 picks the width. In the automatic row, with step 5, d2 reaches 06
    // and d10 reaches 11, both with two digits. The whole list of seven would end at 31, so the
    // one-digit 1 for top.txt and d10/x/a.txt is what proves the width per directory.
    QTest::addColumn<int>("zero");
    QTest::addColumn<int>("reset");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QStringList>("expected");

    // Numbers inside names compare by value, so d2 comes before d10, and a directory's own files
    // come before its subdirectories. d10/x counts as a directory of its own and does not go on
    // from d10.
    QTest::newRow("each directory from Start, in natural order")
        << 1 << 0 << 1 << QString()
        << QStringList{"top.txt>1top.txt",  "d2/a.txt>1a.txt",  "d2/b.txt>2b.txt",
                       "d10/a.txt>1a.txt",  "d10/b.txt>2b.txt", "d10/c.txt>3c.txt",
                       "d10/x/a.txt>1a.txt"};
    QTest::newRow("one count through the list without Reset")
        << 1 << 0 << 0 << QString()
        << QStringList{"top.txt>1top.txt",  "d2/a.txt>2a.txt",  "d2/b.txt>3b.txt",
                       "d10/a.txt>4a.txt",  "d10/b.txt>5b.txt", "d10/c.txt>6c.txt",
                       "d10/x/a.txt>7a.txt"};
    QTest::newRow("step -1 counts down in each directory")
        << -1 << 0 << 1 << QString()
        << QStringList{"top.txt>1top.txt",  "d2/a.txt>1a.txt",  "d2/b.txt>0b.txt",
                       "d10/a.txt>1a.txt",  "d10/b.txt>0b.txt", "d10/c.txt>-1c.txt",
                       "d10/x/a.txt>1a.txt"};
    // The width comes from the count of the directory, not of the whole list.
    QTest::newRow("automatic width per directory")
        << 5 << -1 << 1 << QString()
        << QStringList{"top.txt>1top.txt",  "d2/a.txt>01a.txt",  "d2/b.txt>06b.txt",
                       "d10/a.txt>01a.txt", "d10/b.txt>06b.txt", "d10/c.txt>11c.txt",
                       "d10/x/a.txt>1a.txt"};
    // A hidden row uses up its number in its directory, as in one count through
    // the list; it is not renamed.
    QTest::newRow("a hidden row in a directory")
        << 1 << 0 << 1 << "d10/b"
        << QStringList{"top.txt>1top.txt",  "d2/a.txt>1a.txt",  "d2/b.txt>2b.txt",
                       "d10/a.txt>1a.txt",  "d10/b.txt>2b.txt", "d10/c.txt>3c.txt",
                       "d10/x/a.txt>1a.txt"};
}

void TestRowRules::numberPerDirectory()
{
    QFETCH(int, step);
    QFETCH(int, zero);
    QFETCH(int, reset);
    QFETCH(QString, hidden);

    TestTree tree;
    QVERIFY(tree.make(
        {"top.txt", "d10/b.txt", "d10/a.txt", "d10/c.txt", "d2/b.txt", "d2/a.txt", "d10/x/a.txt"}));
    HAddNumberRule rule;
    rule.Step = step;
    rule.Zero = zero;
    rule.Reset = reset;
    Preview preview;
    QTEST(preview.run(tree, {&rule}, hidden), "expected");
    if (!hidden.isEmpty()) {
        // The hidden row still has a new name, 2b.txt, so the names alone cannot show that it is
        // left out; the plan's outcome does. indexOf finds the one hidden row, here at index 4.
        const qsizetype row = preview.visible.indexOf(false);
        QCOMPARE(preview.plan->predicted(row), HOutcome::Preview);
    }
    // A second run numbers afresh.
    QTEST(preview.run(tree, {&rule}, hidden), "expected");
}

void TestRowRules::fromList_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("names");
    // Mode 1 hands lines to rows in order; mode 2 looks up pairs of old and new name.
    QTest::addColumn<int>("mode");
    // With 0 the row's suffix is kept and the line gives what stands before it; with 1 the line is
    // the whole name, so a line without a suffix removes it.
    QTest::addColumn<int>("handleSuffix");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QStringList>("expected");

    const QStringList three = {"a.jpg", "b.jpg", "c.png"};
    QTest::newRow("by order, suffix kept")
        << three << "一\n二\n三" << 1 << 0 << QString()
        << QStringList{"a.jpg>一.jpg", "b.jpg>二.jpg", "c.png>三.png"};
    QTest::newRow("by order, the line is the whole name")
        << three << "一.txt\n二\n三.PNG\n"
        << 1 << 1 << QString() << QStringList{"a.jpg>一.txt", "b.jpg>二", "c.png>三.PNG"};
    QTest::newRow("by order, CRLF lines")
        << three << "x\r\ny\r\nz\r\n"
        << 1 << 0 << QString() << QStringList{"a.jpg>x.jpg", "b.jpg>y.jpg", "c.png>z.png"};
    QTest::newRow("fewer lines than rows: the rest keep their names")
        << three << "一\n"
        << 1 << 0 << QString() << QStringList{"a.jpg>一.jpg", "b.jpg>b.jpg", "c.png>c.png"};
    QTest::newRow("more lines than rows")
        << three << "1\n2\n3\n4\n5" << 1 << 0 << QString()
        << QStringList{"a.jpg>1.jpg", "b.jpg>2.jpg", "c.png>3.png"};
    // Unlike the numbering rule, where a hidden row uses up its number, the second line passes on
    // to c.png.
    QTest::newRow("a hidden row takes no line")
        << three << "一\n二\n三" << 1 << 0 << "b.jpg"
        << QStringList{"a.jpg>一.jpg", "b.jpg>b.jpg", "c.png>二.png"};
    QTest::newRow("rows in the order shown: natural order, subdirectories after")
        << QStringList{"s/x.txt", "p10.txt", "p9.txt"} << "九\n十\n叉" << 1 << 0 << QString()
        << QStringList{"p9.txt>九.txt", "p10.txt>十.txt", "s/x.txt>叉.txt"};
    // The pair is split at the first tab or comma, so the second comma in c.png,丙,逗号 belongs to
    // the new name.
    QTest::newRow("by old name, tab and comma")
        << three << "b.jpg\t乙\nc.png,丙,逗号\n"
        << 2 << 0 << QString() << QStringList{"a.jpg>a.jpg", "b.jpg>乙.jpg", "c.png>丙,逗号.png"};
    QTest::newRow("by old name: the name before the suffix matches too")
        << three << "a\t甲\n"
        << 2 << 0 << QString() << QStringList{"a.jpg>甲.jpg", "b.jpg>b.jpg", "c.png>c.png"};
    QTest::newRow("by old name, the whole new name")
        << three << "a.jpg\ta.jpeg\nc.png,c.webp" << 2 << 1 << QString()
        << QStringList{"a.jpg>a.jpeg", "b.jpg>b.jpg", "c.png>c.webp"};
    QTest::newRow("by old name: with the suffix part of the name, only the whole name matches")
        << three << "a\t甲\n"
        << 2 << 1 << QString() << QStringList{"a.jpg>a.jpg", "b.jpg>b.jpg", "c.png>c.png"};
    QTest::newRow("by old name: Chinese names")
        << QStringList{"照片一.jpg", "照片二.jpg"} << "照片二.jpg\t海边.jpg" << 2 << 1 << QString()
        << QStringList{"照片二.jpg>海边.jpg", "照片一.jpg>照片一.jpg"}; // by pinyin: er, yi
    // ESC goes but the printable [31m behind it stays. U+202E turns the reading direction, so
    // gpj.exe would be displayed as exe.jpg; with it dropped the name reads as it is stored.
    // U+0085 is dropped without ending the line.
    QTest::newRow("control characters of a line are dropped (ESC, TAB, DEL, C1, U+202E)")
        << three << QString::fromUtf16(u"\x1b[31m红\x7f\x85\n\u202egpj.exe\n蓝\x2066\n") << 1 << 0
        << QString() << QStringList{"a.jpg>[31m红.jpg", "b.jpg>gpj.exe.jpg", "c.png>蓝.png"};
    QTest::newRow("a line's leading '.' or '-' is dropped: no hidden file, no option")
        << three << "..x\n-rf\n . -y\n"
        << 1 << 0 << QString() << QStringList{"a.jpg>x.jpg", "b.jpg>rf.jpg", "c.png>y.png"};
    QTest::newRow("a leading dash stays where the old name had one")
        << QStringList{"-b"} << "-y\n"
        << 1 << 1 << QString() << QStringList{"-b>-y"};
    QTest::newRow("by old name: the new name cleaned too")
        << three << "a.jpg\t.hid\tden.jpg" << 2 << 1 << QString()
        << QStringList{"a.jpg>hidden.jpg", "b.jpg>b.jpg", "c.png>c.png"};
    QTest::newRow("by old name: a hidden row is not renamed")
        << three << "a.jpg\tx\nb.jpg\ty" << 2 << 0 << "a.jpg"
        << QStringList{"a.jpg>a.jpg", "b.jpg>y.jpg", "c.png>c.png"};
}

void TestRowRules::fromList()
{
    QFETCH(QStringList, files);
    QFETCH(QString, names);
    QFETCH(int, mode);
    QFETCH(int, handleSuffix);
    QFETCH(QString, hidden);

    TestTree tree;
    QVERIFY(tree.make(files));
    HFromListRule rule;
    rule.Names = names;
    rule.Mode = mode;
    rule.HandleSuffix = handleSuffix;
    Preview preview;
    QTEST(preview.run(tree, {&rule}, hidden), "expected");
}

void TestRowRules::fromListRefusals()
{
    // The list is no way round the plan: two lines giving one name, a '/' in a line.
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt", "c.txt", "d.txt"}));
    HFromListRule rule;
    // Mode and HandleSuffix keep their defaults, which act here as by order with the suffix kept.
    // The four rows thus ask for same.txt, same.txt, no name and x/y.txt.
    rule.Names = QStringLiteral("same\nsame\n\nx/y");
    Preview preview;
    preview.run(tree, {&rule});
    QCOMPARE(preview.plan->predicted(0), HOutcome::Renamed);
    QCOMPARE(preview.plan->predicted(1), HOutcome::Conflict);
    // An empty line passes its row over.
    QCOMPARE(preview.rows.at(2)->newName(), QStringLiteral("c.txt"));
    QCOMPARE(preview.plan->reason(2), QStringLiteral("列表中没有对应的名称"));
    QCOMPARE(preview.plan->predicted(3), HOutcome::Invalid);
}

void TestRowRules::fromListReasonsAndLeftOver()
{
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
    HFromListRule rule;
    rule.Names = QStringLiteral("x\n");
    Preview preview;
    preview.run(tree, {&rule});
    QCOMPARE(preview.plan->shownInPreview(1), HOutcome::Unchanged);
    QCOMPARE(preview.plan->reason(1), QStringLiteral("列表中没有对应的名称"));
    QCOMPARE(preview.remarks, QStringList{QString()});

    // Six lines for three rows leave 3 over. The line count comes from the rule's description and
    // the surplus from the remark, which depends on the visible rows; with b.txt hidden, 6 - 2 = 4
    // are left.
    rule.Names = QStringLiteral("1\n2\n3\n4\n5\n6\n");
    preview.run(tree, {&rule});
    QCOMPARE(rule.description() + preview.remarks.first(),
             QStringLiteral("按列表的顺序改名，共[6]行，多出 3 行"));
    // A hidden row leaves its line over too.
    preview.run(tree, {&rule}, QStringLiteral("b.txt"));
    QCOMPARE(preview.remarks, QStringList{QStringLiteral("，多出 4 行")});

    // By old name: lines that name no row, and lines with no separator.
    rule.Mode = 2;
    // The line a.txt,A is used. The line for zz.txt, the one without a separator and the second
    // one for a.txt are the 3 left over, so the first pair for a name wins.
    rule.Names = QStringLiteral("a.txt,A\nzz.txt,Z\nno separator\na.txt,again\n");
    preview.run(tree, {&rule});
    QCOMPARE(preview.rows.at(0)->newName(), QStringLiteral("A.txt"));
    QCOMPARE(rule.description() + preview.remarks.first(),
             QStringLiteral("按列表中的旧名称改名，共[4]行，多出 3 行"));
}

void TestRowRules::decodeList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");

    const QString text = QStringLiteral("旧名.jpg,新名\n照片,海边\n");
    QTest::newRow("UTF-8") << text.toUtf8() << text;
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + text.toUtf8() << text;
    // Whether this codec can be had by name depends on how Qt was built, so it is checked before
    // use; a failure here fails the test instead of feeding it useless bytes.
    QStringEncoder gb18030("GB18030");
    QVERIFY(gb18030.isValid());
    QTest::newRow("GB18030, as Chinese spreadsheets save CSV") << QByteArray(gb18030(text)) << text;
    // The encoder's result is a temporary object that must be turned into a QByteArray to fit the
    // column.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16 with its mark") << QByteArray(utf16(text)) << text;
    // Decoding leaves line ends alone: the CRLF comes through, and splitting into lines is left to
    // the rule.
    QTest::newRow("ASCII") << QByteArray("a,b\r\n") << "a,b\r\n";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestRowRules::decodeList()
{
    QFETCH(QByteArray, bytes);
    QTEST(HFromListRule::decodeList(bytes), "expected");
}

QTEST_MAIN(TestRowRules)
#include "tst_rowrules.moc"
