/*
 * Walks small trees on disk with HSearch::walk and compares the records, flattened to strings,
 * with lists written out by hand. The helper search() runs one walk and turns each record into a
 * row, so order, depth and spelling are checked together by one list comparison. Name filtering,
 * target numbers and text ranking need no tree and run on values in memory. A slot that needs
 * files makes its own TestTree, so the slots share nothing and may run in any order.
 */
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QtTest>

#include <unistd.h>

#include "engine/chain/hrulekind.h"
#include "engine/record/hnaturalorder.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "tests/testtree.h"

namespace {

// The records of a search, each as "depth:oldPath|oldName"; the manager forgets them.
QStringList search(const QString &top, int target, bool limit = false, int depth = 0)
{
    HSearchSettings mgr;
    mgr.topPath = top;
    mgr.renameTarget = target;
    mgr.limitDepth = limit;
    mgr.pathDepth = depth;
    const HRecords records = HSearch::walk(mgr).records;
    QStringList rows;
    for (const auto &info : records) {
        // The two texts go into one arg() call, which fills both places in a single pass, so a
        // percent sign with a digit in a path is left alone. Directory Alpha gives "1:/Alpha|", a
        // file in it "2:/Alpha|x.txt".
        rows << QString("%1:%2|%3").arg(info->depth()).arg(info->oldPath(), info->oldName());
        if (info->newPath() != info->oldPath() || info->newName() != info->oldName())
            rows.last() += " (new differs)";
        if (info->topPath() != top)
            rows.last() += " (top differs)";
    }
    return rows;
}

// The records the name filter is tried on, as "path|name" (a directory has no name).
QStringList filterRecords()
{
    // The filter cases pick their expected rows by position with mid(), so an entry put in or
    // moved here changes what they expect. Positions 0 to 3 are files, 4 and 5 directories, 6 a
    // file again.
    return {"/相册|IMG_1.JPG", "/相册|img_2.jpg", "/相册|notes.txt", "|a[1].png",
            "/2020|",          "/2020/05|",       "/相册|x😀1.txt"};
}

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void orderAndSelection_data();
    void orderAndSelection();
    void targetOfNumber_data();
    void targetOfNumber();
    void topPathSpelling();
    void missingTop();
    void unreadableDirectory();
    void symlinks();
    void topProblem();
    void nameFilter_data();
    void nameFilter();
    void ranksAsTheCollatorOrders();
};

void TestSearch::orderAndSelection_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("limit");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("rows");

    // Within a directory the files come before the subdirectories, and letter case does not
    // decide: B.txt stands between a.txt and c.txt, though 'B' is less than 'a' by code. Depth
    // counts the steps from the top, so y.txt in /Alpha/deep is at 3.
    QTest::newRow("files") << 0 << false << 0 << QStringList{"1:|a.txt",
                                                             "1:|B.txt",
                                                             "1:|c.txt",
                                                             "2:/Alpha|x.txt",
                                                             "3:/Alpha/deep|y.txt",
                                                             "2:/beta|z.txt"};
    QTest::newRow("directories") << 1 << false << 0
                                 << QStringList{"1:/Alpha|", "2:/Alpha/deep|", "1:/beta|"};
    // A directory's row stands before what it holds, and its whole subtree ends before the next
    // sibling: /beta comes after /Alpha/deep|y.txt.
    QTest::newRow("both") << 2 << false << 0
                          << QStringList{"1:|a.txt",
                                         "1:|B.txt",
                                         "1:|c.txt",
                                         "1:/Alpha|",
                                         "2:/Alpha|x.txt",
                                         "2:/Alpha/deep|",
                                         "3:/Alpha/deep|y.txt",
                                         "1:/beta|",
                                         "2:/beta|z.txt"};
    QTest::newRow("limit off ignores depth") << 2 << false << 1
                                             << QStringList{"1:|a.txt",
                                                            "1:|B.txt",
                                                            "1:|c.txt",
                                                            "1:/Alpha|",
                                                            "2:/Alpha|x.txt",
                                                            "2:/Alpha/deep|",
                                                            "3:/Alpha/deep|y.txt",
                                                            "1:/beta|",
                                                            "2:/beta|z.txt"};
    QTest::newRow("depth 0 is no limit")
        << 0 << true << 0
        << QStringList{
               "1:|a.txt",     "1:|B.txt", "1:|c.txt", "2:/Alpha|x.txt", "3:/Alpha/deep|y.txt",
               "2:/beta|z.txt"};
    // At the limit a directory is still listed but not entered: /Alpha is a row, its x.txt at
    // depth 2 is not.
    QTest::newRow("depth 1") << 2 << true << 1
                             << QStringList{"1:|a.txt", "1:|B.txt", "1:|c.txt", "1:/Alpha|",
                                            "1:/beta|"};
    QTest::newRow("depth 2") << 2 << true << 2
                             << QStringList{"1:|a.txt",  "1:|B.txt",       "1:|c.txt",
                                            "1:/Alpha|", "2:/Alpha|x.txt", "2:/Alpha/deep|",
                                            "1:/beta|",  "2:/beta|z.txt"};
    QTest::newRow("negative depth is no limit")
        << 1 << true << -3 << QStringList{"1:/Alpha|", "2:/Alpha/deep|", "1:/beta|"};
    // A configuration file may hold any number: one that names no choice collects nothing.
    QTest::newRow("target 3") << 3 << false << 0 << QStringList();
    QTest::newRow("target -1") << -1 << false << 0 << QStringList();
}

void TestSearch::targetOfNumber_data()
{
    // The plain numbers used as targets in the other tests are tied to the enumerators here. Both
    // sides are cast to int because QTEST compares with a column of the very same type.
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("target");

    QTest::newRow("0 files") << 0 << int(HRenameTarget::Files);
    QTest::newRow("1 directories") << 1 << int(HRenameTarget::Dirs);
    QTest::newRow("2 both") << 2 << int(HRenameTarget::Both);
    QTest::newRow("3") << 3 << int(HRenameTarget::Unknown);
    QTest::newRow("-1") << -1 << int(HRenameTarget::Unknown);
}

void TestSearch::targetOfNumber()
{
    QFETCH(int, number);
    HSearchSettings settings;
    settings.renameTarget = number;
    QTEST(int(settings.target()), "target");
}

void TestSearch::orderAndSelection()
{
    TestTree tree;
    // Hidden entries never show up, neither files nor directories.
    QVERIFY(tree.make({"c.txt", "a.txt", "B.txt", ".hidden", ".secret/inside.txt", "beta/z.txt",
                       "Alpha/x.txt", "Alpha/deep/y.txt"}));
    QFETCH(int, target);
    QFETCH(bool, limit);
    QFETCH(int, depth);
    QTEST(search(tree.path(), target, limit, depth), "rows");
}

void TestSearch::topPathSpelling()
{
    // A trailing or doubled separator must not shift the relative parts.
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "d/b.txt"}));
    // The walk is called directly: search() would mark each row as having another top, since the
    // one passed ends in "//" and the records hold it without.
    HSearchSettings mgr;
    mgr.topPath = tree.path() + "//";
    mgr.renameTarget = 0;
    const HRecords records = HSearch::walk(mgr).records;
    QCOMPARE(records.size(), size_t(2));
    QCOMPARE(records.at(0)->oldPath(), QString(""));
    QCOMPARE(records.at(1)->oldPath(), QString("/d"));
    QCOMPARE(records.at(1)->topPath(), tree.path());
}

void TestSearch::missingTop()
{
    TestTree tree;
    // An empty path means the working directory to QDir; here it must find nothing instead of
    // listing wherever the test was started.
    QCOMPARE(search(QString(), 2), QStringList());
    QCOMPARE(search(tree.path("nowhere"), 2), QStringList());
}

void TestSearch::unreadableDirectory()
{
    TestTree tree;
    QVERIFY(tree.make({"a.txt", "locked/x.txt", "open/y.txt"}));
    // The rows are compared inside and only a yes or no comes out: 1 for equal, a negative number
    // if no such user could be had. QCOMPARE cannot stand in the lambda, because on a mismatch it
    // returns without a value.
    const int verdict = tree.runUnprivileged([&] {
        // Write permission alone allows neither listing nor entering. The directory keeps its own
        // row, x.txt is missing, and the walk still goes on to open/y.txt.
        QFile::setPermissions(tree.path("locked"), QFileDevice::WriteOwner);
        const QStringList rows = search(tree.path(), 2);
        QFile::setPermissions(tree.path("locked"), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
        return rows == QStringList{"1:|a.txt", "1:/locked|", "1:/open|", "2:/open|y.txt"};
    });
    if (verdict < 0)
        QSKIP("no unprivileged user to run as");
    QCOMPARE(verdict, 1);
}

void TestSearch::symlinks()
{
    TestTree outside;
    QVERIFY(outside.make({"private.txt"}));
    TestTree tree;
    QVERIFY(tree.make({"d/a.txt"}));
    // Followed, it would show a.txt again as /d/loop|a.txt, and so on deeper. A link to a
    // directory is listed like a directory, with an empty name.
    QVERIFY(tree.symlink(tree.path("d"), "d/loop"));       // a loop back into the tree
    QVERIFY(tree.symlink(outside.path(), "out"));          // a way out of it
    QVERIFY(tree.symlink(tree.path("d/a.txt"), "ln.txt")); // a link to a file is a file

    // The links themselves may be listed, but nothing is reached through them.
    QCOMPARE(search(tree.path(), 2),
             (QStringList{"1:|ln.txt", "1:/d|", "2:/d|a.txt", "2:/d/loop|", "1:/out|"}));
}

void TestSearch::topProblem()
{
    TestTree tree;
    QVERIFY(tree.make({"d/x.txt", "f.txt"}));
    QCOMPARE(HRun::topProblem(tree.path("d")), QString());
    QCOMPARE(HRun::topProblem(tree.path("none")), "目录不存在：" + tree.path("none"));
    QCOMPARE(HRun::topProblem(tree.path("f.txt")), "不是目录：" + tree.path("f.txt"));
    QVERIFY(QFile::setPermissions(tree.path("d"), QFile::WriteOwner));
    const QString locked = HRun::topProblem(tree.path("d"));
    // Restored before the checks, since QSKIP and QCOMPARE may both leave the function with the
    // directory still locked.
    QFile::setPermissions(tree.path("d"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (::geteuid() == 0)
        QSKIP("root reads every directory");
    QCOMPARE(locked, "无法读取目录：" + tree.path("d"));
}

// The rows fix these rules: a semicolon separates alternatives and one that fits is enough; plain
// text may sit anywhere in the path or name; text with a star or question mark must cover a whole
// name; letter case does not count.
void TestSearch::nameFilter_data()
{
    // Which of the records the text keeps.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("kept");
    const QStringList all = filterRecords();
    QTest::newRow("no text keeps all") << "" << all;
    QTest::newRow("only separators keep all") << ";;" << all;
    QTest::newRow("a part of the name, any case") << "img" << all.mid(0, 2);
    QTest::newRow("a part of the subdirectory") << "相册" << all.mid(0, 3) + all.mid(6);
    QTest::newRow("a star over the whole name") << "*.jpg" << all.mid(0, 2);
    QTest::newRow("a star must reach the end") << "*.jp" << QStringList();
    QTest::newRow("question marks, one character each") << "img_?.???" << all.mid(0, 2);
    // Read as a character set, [1] would fit "a1.png" and miss "a[1].png".
    QTest::newRow("brackets and dots are plain characters") << "a[1].*" << all.mid(3, 1);
    QTest::newRow("one of several patterns") << "*.txt;*.png" << all.mid(2, 2) + all.mid(6);
    QTest::newRow("a part and a pattern together") << "notes;*.PNG" << all.mid(2, 2);
    // Tested against the last part of a directory's path: "05" fits, "2020" has four characters
    // and does not.
    QTest::newRow("a wildcard over a directory's own name") << "0?" << all.mid(5, 1);
    QTest::newRow("a directory by a part of its path") << "2020" << all.mid(4, 2);
    // Trimmed to "a", the text would keep a[1].png.
    QTest::newRow("spaces count") << " a " << QStringList();
    QTest::newRow("a character outside the basic plane in a wildcard")
        << "*😀?.txt" << QStringList{"/相册|x😀1.txt"};
    QTest::newRow("? is one character, even outside the basic plane")
        << "x?1.txt" << QStringList{"/相册|x😀1.txt"};
}

void TestSearch::nameFilter()
{
    QFETCH(QString, text);
    const QStringList records = filterRecords();
    const HRun::NameFilter filter(text);
    QStringList kept;
    for (const QString &row : records) {
        HRenameInfo record;
        record.setOldPath(row.section(QLatin1Char('|'), 0, 0));
        record.setOldName(row.section(QLatin1Char('|'), 1));
        record.setNewPath(record.oldPath());
        record.setNewName(record.oldName());
        if (filter.matches(record))
            kept << row;
    }
    QTEST(kept, "kept");
}

// The ranks come from ICU's keys, made apart from QCollator: every pair of
// texts must stand as QCollator orders them, in one list long enough for
// two threads and on one thread alike.
void TestSearch::ranksAsTheCollatorOrders()
{
    const QStringList distinct{
        QString(), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b"),
        QStringLiteral("IMG_2.jpg"), QStringLiteral("IMG_10.jpg"), QStringLiteral("img_3.jpg"),
        QStringLiteral("9.txt"), QStringLiteral("100.txt"), QStringLiteral("０９.txt"),
        QStringLiteral("会议纪要 9.pdf"), QStringLiteral("会议纪要 12.pdf"),
        QStringLiteral("会议纪要"), QStringLiteral("报价单"), QStringLiteral("張三"),
        QStringLiteral("张三"), QStringLiteral("résumé"), QStringLiteral("resume"),
        QStringLiteral("re\u0301sume\u0301"), QStringLiteral("Résumé"), QStringLiteral("_x"),
        // One letter with two marks, in either order and composed: one text.
        QStringLiteral("a\u0302\u0323"), QStringLiteral("a\u0323\u0302"), QStringLiteral("\u1EAD"),
        QStringLiteral("a\u0323\u0302b"), QStringLiteral("-x"), QStringLiteral(" x"),
        QStringLiteral("x y"), QStringLiteral("xy"), QStringLiteral("\U0001F600.png"),
        QString(QChar(0xFFFD)) + QStringLiteral("x"),
        // The same first eight bytes of a key, then apart.
        QStringLiteral("abcdefghij1"), QStringLiteral("abcdefghij2"), QStringLiteral("abcdefghijk"),
        // Longer than a key's first buffer.
        QString(300, QLatin1Char('z')) + QLatin1Char('1'),
        QString(300, QLatin1Char('z')) + QLatin1Char('2'), QString(200, QChar(0x4E2D))};
    std::vector<QString> texts;
    // 7919 is prime and larger than the list, so the step reaches every index: each of the 37
    // texts comes up at least 648 times. The largest product, 23999 * 7919 = 190048081, fits an
    // int.
    for (int i = 0; i < 24000; ++i)
        texts.push_back(distinct.at((i * 7919) % distinct.size()));
    const std::vector<qint32> together = HNaturalOrder::rankTexts(texts, {}, true);
    QCOMPARE(HNaturalOrder::rankTexts(texts), together);
    QCOMPARE(together.size(), texts.size());
    // Keyed by the exact characters, so a composed and a decomposed spelling keep separate entries
    // here; that their ranks agree shows only in the pair loop below, where the collator calls
    // them equal.
    QHash<QString, qint32> rankOf;
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto known = rankOf.constFind(texts[i]);
        if (known != rankOf.constEnd())
            QCOMPARE(together[i], *known); // equal texts, equal ranks
        else
            rankOf.insert(texts[i], together[i]);
    }
    // These settings have to match the rules behind the ranks. Without numeric mode IMG_10.jpg
    // would come before IMG_2.jpg here and the signs would differ.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    const auto sign = [](int v) {
        return (v > 0) - (v < 0);
    };
    for (const QString &a : distinct) {
        for (const QString &b : distinct) {
            QVERIFY2(sign(rankOf.value(a) - rankOf.value(b)) == sign(collator.compare(a, b)),
                     qPrintable(QStringLiteral("%1 | %2").arg(a.left(20), b.left(20))));
        }
    }
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
