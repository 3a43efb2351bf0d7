// The file list's rows make their cells from their records when asked: what
// they show must stay right when the entry changed before a row was first
// shown, when the rows are sorted, filtered and previewed.
#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <cmath>

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/chain/hconfigfile.h"
#include "app/mainwindow.h"
#include "app/filelistmodel.h"
#include "app/sortranks.h"
#include "engine/chain/hrulekind.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/houtcome.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"
#include "rules/haddtextrule.h"
#include "rules/hreplacetextrule.h"
#include "tests/gui/filerow.h"
#include "tests/gui/windowidle.h"
#include "tests/modalanswer.h"
#include "tests/statehome.h"
#include "tests/testtree.h"

namespace {

enum Column
{
    Path,
    Name,
    NewPath,
    NewName,
    Size,
    Modified,
    Created,
    Top,
    Depth,
    Status
};

// The rows' identity: subdirectory and name as the search showed them.
QString rowKey(const FileRow &item)
{
    return item->text(Path) + QLatin1Char('|') + item->text(Name);
}

} // namespace

class TestFileRows : public QObject
{
    Q_OBJECT

private:
    TempStateHome stateHome;
    QTemporaryDir workDir;
    QString startDir;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QObject> answers;
    std::unique_ptr<TestTree> longTree;

    QTreeView *fileList() { return window->findChild<QTreeView *>(QStringLiteral("fileList")); }
    FileListModel *files() { return qobject_cast<FileListModel *>(fileList()->model()); }
    // Every entry of the list, those the filter keeps out of the view too.
    int entryCount() { return files()->count(); }
    FileRow entry(int index) { return FileRow(files(), index); }
    // Makes the entry's row of the view current and selects it, as a click does.
    void setCurrent(const FileRow &row)
    {
        fileList()->setCurrentIndex(files()->index(files()->rowOfIndex(row.index()), 0));
    }
    // Clicks and waits until the step it started ended.
    void click(const char *name)
    {
        window->findChild<QToolButton *>(QLatin1String(name))->click();
        QVERIFY(waitIdle(window.get()));
    }
    // The window starts with these settings and rules, as from its configuration file.
    void start(const QString &top, int target, const QList<HBaseRule *> &rules)
    {
        window.reset();
        {
            HSearchSettings mgr;
            mgr.topPath = top;
            mgr.renameTarget = target;
            mgr.livePreview = false; // each test previews when it means to
            QVERIFY(HConfigFile::write(QStringLiteral("quorlin.cfg"), mgr, rules));
        }
        qDeleteAll(rules);
        window = std::make_unique<MainWindow>();
        window->show();
        click("findFile");
    }
    void execute()
    {
        whenShown<QMessageBox>(answers.get(), [](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == QStringLiteral("是"))
                    b->click();
            }
        });
        click("executeRename");
    }
    void setFilter(const QString &text)
    {
        window->findChild<QLineEdit *>(QStringLiteral("filterText"))->setText(text);
    }
    QString statusLine()
    {
        return window->findChild<QLabel *>(QStringLiteral("statusSummary"))->text();
    }
    QStringList shownRows()
    {
        QStringList keys;
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow item = entry(i);
            if (!item->isHidden())
                keys << rowKey(item);
        }
        return keys;
    }
    FileRow row(const QString &key)
    {
        for (int i = 0; i < entryCount(); ++i) {
            if (rowKey(entry(i)) == key)
                return entry(i);
        }
        return FileRow();
    }
    // 24,000 files in 24 folders, long enough for the list to share work
    // between two threads; made once for the tests that need it.
    QString longList()
    {
        if (!longTree) {
            longTree = std::make_unique<TestTree>();
            for (int i = 0; i < 24000; ++i) {
                if (!longTree->file(QStringLiteral("d%1/f%2.txt").arg(i / 1000).arg(i), "x"))
                    return QString();
            }
        }
        return longTree->path();
    }
    // The rows' texts ranked on a pool thread, as once the user had a moment.
    static void ranksMade()
    {
        QCoreApplication::processEvents();
        SortRanks::waitForAll();
    }
    static HBaseRule *replaceRule(const QString &before, const QString &after)
    {
        auto *replace = new HReplaceTextRule;
        replace->Before = before;
        replace->After = after;
        return replace;
    }
    // 400 files in one folder; the size of f<i>.txt is i + 1 bytes.
    static bool makeFiles(TestTree &tree)
    {
        for (int i = 0; i < 400; ++i) {
            if (!tree.file(QStringLiteral("d/f%1.txt").arg(i, 3, 10, QLatin1Char('0')),
                           QByteArray(i + 1, 'x')))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        FileListModel::setRankDelayMs(0);
        QVERIFY(workDir.isValid());
        startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workDir.path()));
        // The list sorts texts in the order of the user's language.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    }
    void init() { answers = std::make_unique<QObject>(); }
    void cleanup()
    {
        answers.reset();
        window.reset();
    }
    void cleanupTestCase() { QDir::setCurrent(startDir); }

    void entryGoneBeforeShown()
    {
        TestTree tree;
        QVERIFY(makeFiles(tree));
        start(tree.path(), 0, {});
        QCOMPARE(entryCount(), 400);
        // Far from the rows in sight and from those the column fit looks at.
        FileRow unseen = row(QStringLiteral("/d|f200.txt"));
        FileRow seen = row(QStringLiteral("/d|f000.txt"));
        QVERIFY(unseen && seen);
        QCOMPARE(seen->text(Size), QStringLiteral("1"));
        QVERIFY(QFile::remove(tree.path(QStringLiteral("d/f200.txt"))));
        QVERIFY(QFile::remove(tree.path(QStringLiteral("d/f000.txt"))));

        // The search read sizes and times: a row keeps what the search found,
        // whether it was in sight or not, and sorting needs no look at the disk.
        QCOMPARE(seen->text(Size), QStringLiteral("1"));
        QVERIFY(!seen->text(Modified).isEmpty());
        QCOMPARE(unseen->text(Name), QStringLiteral("f200.txt"));
        QCOMPARE(unseen->text(Size), QStringLiteral("201"));
        QVERIFY(!unseen->text(Modified).isEmpty());
        QCOMPARE(unseen->text(Status), QStringLiteral("原始"));
        fileList()->sortByColumn(Size, Qt::AscendingOrder);
        QCOMPARE(entry(0), seen);
        QCOMPARE(entry(399)->text(Size), QStringLiteral("400"));
    }

    void bytesThatAreNoUtf8()
    {
        // Shown as U+FFFD, spelled out in the tooltip, renamed with their bytes.
        TestTree tree;
        const QString odd = HFileSystem::decodeName("bad\xff\xfeutf8");
        QVERIFY(tree.file(odd, "odd"));
        QVERIFY(tree.file(QStringLiteral("bad\uFFFD\uFFFDutf8"), "twin"));
        auto *prefix = new HAddTextRule;
        prefix->AddText = QStringLiteral("x");
        start(tree.path(), 0, {prefix});
        QCOMPARE(entryCount(), 2);
        QStringList tips;
        for (int i = 0; i < 2; ++i) {
            FileRow item = entry(i);
            QCOMPARE(item->text(Name), QStringLiteral("bad\uFFFD\uFFFDutf8"));
            tips << item->data(Name, Qt::ToolTipRole).toString();
        }
        tips.sort();
        QCOMPARE(tips, (QStringList{"bad\\xFF\\xFEutf8", QStringLiteral("bad\uFFFD\uFFFDutf8")}));
        execute();
        QCOMPARE(tree.rawEntries(),
                 (QList<QByteArray>{"xbad\xef\xbf\xbd\xef\xbf\xbdutf8", "xbad\xff\xfeutf8"}));
        for (int i = 0; i < 2; ++i)
            QCOMPARE(entry(i)->text(Status), QStringLiteral("改名成功"));
    }

    void entryRenamedBeforeShown()
    {
        // The execution moves the entries away from the names the rows hold;
        // a row first shown afterwards still shows its entry's size and time.
        TestTree tree;
        QVERIFY(makeFiles(tree));
        auto *prefix = new HAddTextRule;
        prefix->AddText = QStringLiteral("p_");
        start(tree.path(), 0, {prefix});
        execute();
        QVERIFY(tree.exists(QStringLiteral("d/p_f200.txt")));
        FileRow item = row(QStringLiteral("/d|f200.txt"));
        QVERIFY(item);
        QCOMPARE(item->text(Status), QStringLiteral("改名成功"));
        QCOMPARE(item->text(Size), QStringLiteral("201"));
        const QFileInfo now(tree.path(QStringLiteral("d/p_f200.txt")));
        QCOMPARE(item->text(Modified),
                 now.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    void sortEveryColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<bool>("ranked");
        const char *names[] = {"path",     "name",    "new path", "new name", "size",
                               "modified", "created", "top",      "depth",    "status"};
        for (int c = Path; c <= Status; ++c) {
            QTest::addRow("%s up", names[c]) << c << true << false;
            QTest::addRow("%s down", names[c]) << c << false << false;
        }
        // The texts' ranks made on a pool thread must give the order the rows
        // give themselves.
        for (int c : {Path, Name, NewPath, NewName, Top}) {
            QTest::addRow("%s up, ranked elsewhere", names[c]) << c << true << true;
            QTest::addRow("%s down, ranked elsewhere", names[c]) << c << false << true;
        }
    }
    void sortEveryColumn()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(bool, ranked);
        // Names where a file manager's order and the order of the characters
        // differ (digit runs, letter case, Chinese), sizes and times in another
        // order again, at several depths.
        TestTree tree;
        const QStringList files{"IMG_2.jpg",
                                "IMG_10.jpg",
                                "img_3.jpg",
                                "9.txt",
                                "100.txt",
                                "会议纪要 9.pdf",
                                "会议纪要 12.pdf",
                                "b.txt",
                                "A.txt",
                                "IMG 10/x.txt",
                                "IMG 2/x.txt",
                                "IMG 2/sub 10/y.txt",
                                "IMG 2/sub 9/y.txt"};
        const QDateTime base(QDate(2020, 5, 1), QTime(8, 0, 0));
        for (int i = 0; i < files.size(); ++i) {
            const int shuffled = (i * 7) % files.size();
            QVERIFY(tree.file(files.at(i), QByteArray(10 + shuffled * 3, 'x'),
                              base.addSecs(3600 * ((i * 5) % files.size()))));
        }
        start(tree.path(), 0, {});
        QTreeView *list = fileList();
        QVERIFY(list->isSortingEnabled());

        // The order before the click, and what each row's entry is on disk.
        QStringList before;
        QHash<QString, FileRow> items;
        for (int i = 0; i < entryCount(); ++i) {
            before << rowKey(entry(i));
            items.insert(before.last(), entry(i));
        }
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setNumericMode(true);
        const auto onDisk = [&](const QString &key) {
            const FileRow item = items.value(key);
            const QString dir =
                item->text(Path) == QLatin1String("/") ? QString() : item->text(Path);
            return QFileInfo(tree.path() + dir + QLatin1Char('/') + item->text(Name));
        };
        const std::function<bool(const QString &, const QString &)> less = [&](const QString &a,
                                                                               const QString &b) {
            switch (column) {
            case Size:
                return onDisk(a).size() < onDisk(b).size();
            case Modified:
                return onDisk(a).lastModified() < onDisk(b).lastModified();
            case Created:
                return onDisk(a).birthTime() < onDisk(b).birthTime();
            case Depth:
                return items.value(a)->text(Depth).toInt() < items.value(b)->text(Depth).toInt();
            default:
                return collator.compare(items.value(a)->text(column),
                                        items.value(b)->text(column)) < 0;
            }
        };
        QStringList expected = before;
        if (ascending)
            std::stable_sort(expected.begin(), expected.end(), less);
        else
            std::stable_sort(expected.begin(), expected.end(),
                             [&](const QString &a, const QString &b) { return less(b, a); });

        if (ranked)
            ranksMade();
        list->sortByColumn(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QStringList after;
        for (int i = 0; i < entryCount(); ++i)
            after << rowKey(entry(i));
        QCOMPARE(after, expected);
        if (column == Name && ascending) {
            // Numbers in names count as numbers: IMG_2 before IMG_10, 9 before 100.
            QVERIFY(after.indexOf(QStringLiteral("/|IMG_2.jpg")) <
                    after.indexOf(QStringLiteral("/|IMG_10.jpg")));
            QVERIFY(after.indexOf(QStringLiteral("/|9.txt")) <
                    after.indexOf(QStringLiteral("/|100.txt")));
            QVERIFY(after.indexOf(QStringLiteral("/|会议纪要 9.pdf")) <
                    after.indexOf(QStringLiteral("/|会议纪要 12.pdf")));
        }
    }

    // Ranks made for the texts a search found must not sort the new names a
    // preview gave, nor those an undo took back.
    void sortByNewTextsAfterPreview()
    {
        TestTree tree;
        QVERIFY(tree.make({"a1.txt", "b2.txt", "c3.txt"}));
        start(tree.path(), 0, {replaceRule(QStringLiteral("a1"), QStringLiteral("z9"))});
        QTreeView *list = fileList();
        const auto column = [this, list](int c) {
            list->sortByColumn(c, Qt::AscendingOrder);
            QStringList texts;
            for (int i = 0; i < entryCount(); ++i)
                texts << entry(i)->text(c);
            return texts;
        };
        ranksMade();
        QCOMPARE(column(NewName), (QStringList{"a1.txt", "b2.txt", "c3.txt"}));

        click("previewRename");
        ranksMade();
        QCOMPARE(column(NewName), (QStringList{"b2.txt", "c3.txt", "z9.txt"}));
        QCOMPARE(column(Name), (QStringList{"a1.txt", "b2.txt", "c3.txt"}));

        // Executed, the rows keep old and new; the next preview starts from
        // the names on disk.
        execute();
        ranksMade();
        QCOMPARE(column(NewName), (QStringList{"b2.txt", "c3.txt", "z9.txt"}));
        click("previewRename");
        ranksMade();
        QCOMPARE(column(Name), (QStringList{"b2.txt", "c3.txt", "z9.txt"}));
    }

    void searchKeepsTheEngineOrder()
    {
        // Right after a search the rows stand as HRun::search orders them: the
        // top's own files first, then the subdirectories in natural order,
        // numbers as numbers, letter case aside.
        TestTree tree;
        QVERIFY(tree.make({"sub 9/a.txt", "sub 10/a.txt", "Sub 2/a.txt", "b.txt"}));
        start(tree.path(), 0, {});
        QStringList shown;
        for (int i = 0; i < entryCount(); ++i)
            shown << entry(i)->text(Path);
        QCOMPARE(shown, (QStringList{"/", "/Sub 2", "/sub 9", "/sub 10"}));
    }

    void statusColour()
    {
        // a.txt stays, b.txt would take a.txt's name, bb.txt becomes aa.txt.
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "bb.txt"}));
        start(tree.path(), 0, {replaceRule(QStringLiteral("b"), QStringLiteral("a"))});
        const auto status = [this](const char *name) {
            FileRow item = row(QStringLiteral("/|") + QLatin1String(name));
            const QBrush brush = item->foreground(Status);
            return QStringList{
                item->text(Status),
                brush.style() == Qt::NoBrush ? QStringLiteral("-") : brush.color().name(),
                item->toolTip(Status).isEmpty() ? QStringLiteral("-") : QStringLiteral("why")};
        };
        const QColor base = fileList()->palette().color(QPalette::Base);
        const QString red = FileListModel::statusColour(HOutcome::Conflict, base).name();
        const QString black = FileListModel::statusColour(HOutcome::Renamed, base).name();
        const QString yellow = FileListModel::statusColour(HOutcome::Unchanged, base).name();
        QCOMPARE(status("b.txt"), (QStringList{"原始", "-", "-"}));

        // A name that stays says so in a preview as after the execution.
        click("previewRename");
        QCOMPARE(status("a.txt"), (QStringList{"不需改名", yellow, "-"}));
        QCOMPARE(status("b.txt"), (QStringList{"名称冲突", red, "why"}));
        QCOMPARE(status("bb.txt"), (QStringList{"预览", "-", "-"}));
        QCOMPARE(row(QStringLiteral("/|bb.txt"))->text(NewName), QStringLiteral("aa.txt"));

        execute();
        QCOMPARE(status("a.txt"), (QStringList{"不需改名", yellow, "-"}));
        QCOMPARE(status("b.txt"), (QStringList{"名称冲突", red, "why"}));
        QCOMPARE(status("bb.txt"), (QStringList{"改名成功", black, "-"}));
        QVERIFY(tree.exists(QStringLiteral("aa.txt")));

        // A preview gives each row the colour of its new outcome alone: no
        // colour left over from the execution. The renamed row starts from
        // its new name.
        click("previewRename");
        QCOMPARE(status("a.txt"), (QStringList{"不需改名", yellow, "-"}));
        QCOMPARE(status("b.txt"), (QStringList{"名称冲突", red, "why"}));
        QVERIFY(!row(QStringLiteral("/|bb.txt")));
        QCOMPARE(status("aa.txt"), (QStringList{"不需改名", yellow, "-"}));
        // A reason and a colour go with the status they explained: with a.txt
        // gone from disk and list, b.txt may take its name.
        setCurrent(row(QStringLiteral("/|a.txt")));
        click("deleteFileItem");
        QVERIFY(!row(QStringLiteral("/|a.txt")));
        QVERIFY(QFile::remove(tree.path(QStringLiteral("a.txt"))));
        click("previewRename");
        QCOMPARE(status("b.txt"), (QStringList{"预览", "-", "-"}));
    }

    // A palette changed while the window is open (a dark theme chosen): the
    // status words are coloured for the new background.
    void statusColourFollowsThePalette()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt"}));
        start(tree.path(), 0, {replaceRule(QStringLiteral("b"), QStringLiteral("a"))});
        click("previewRename");
        const FileRow refused = row(QStringLiteral("/|b.txt"));
        QCOMPARE(refused->text(Status), statusText(HOutcome::Conflict));
        QPalette dark = window->palette();
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        window->setPalette(dark);
        const QColor base = fileList()->palette().color(QPalette::Base);
        QCOMPARE(base, QColor(0x1e, 0x1e, 0x1e));
        QCOMPARE(refused->foreground(Status).color(),
                 FileListModel::statusColour(HOutcome::Conflict, base));
    }

    void statusColoursReadable_data()
    {
        QTest::addColumn<QColor>("base");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("family"); // red, yellow, grey; "-": the list's own colour
        const QList<QPair<const char *, QColor>> bases = {{"white", QColor(Qt::white)},
                                                          {"light grey", QColor(0xf0, 0xf0, 0xf0)},
                                                          {"dark", QColor(0x1e, 0x1e, 0x1e)},
                                                          {"black", QColor(Qt::black)},
                                                          {"mid grey", QColor(0x80, 0x80, 0x80)}};
        const QList<QPair<HOutcome, const char *>> outcomes = {
            {HOutcome::Original, "-"},       {HOutcome::Preview, "-"},
            {HOutcome::Renamed, "grey"},     {HOutcome::Undone, "grey"},
            {HOutcome::Unchanged, "yellow"}, {HOutcome::Failed, "red"},
            {HOutcome::Conflict, "red"},     {HOutcome::Invalid, "red"},
            {HOutcome::UndoFailed, "red"}};
        for (const auto &[name, base] : bases) {
            for (const auto &[outcome, family] : outcomes)
                QTest::addRow("%s on %s", qPrintable(statusText(outcome)), name)
                    << base << int(outcome) << QString::fromLatin1(family);
        }
    }
    void statusColoursReadable()
    {
        QFETCH(QColor, base);
        QFETCH(int, outcome);
        QFETCH(QString, family);
        const QColor colour = FileListModel::statusColour(HOutcome(outcome), base);
        if (family == QLatin1String("-")) {
            QVERIFY(!colour.isValid());
            return;
        }
        QVERIFY(colour.isValid());
        // WCAG's contrast ratio for text.
        const auto luminance = [](const QColor &c) {
            const auto linear = [](double v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) +
                   0.0722 * linear(c.blueF());
        };
        const double a = luminance(colour), b = luminance(base);
        const double ratio = (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
        QVERIFY2(
            ratio >= 4.5,
            qPrintable(QStringLiteral("%1 on %2: %3").arg(colour.name(), base.name()).arg(ratio)));
        const int r = colour.red(), g = colour.green(), bl = colour.blue();
        if (family == QLatin1String("red"))
            QVERIFY2(r > 2 * g && r > 2 * bl, qPrintable(colour.name()));
        else if (family == QLatin1String("yellow"))
            QVERIFY2(r > 2 * bl && g > 2 * bl && qAbs(r - g) < r / 4 + 8,
                     qPrintable(colour.name()));
        else
            QVERIFY2(qAbs(r - g) < 8 && qAbs(g - bl) < 8, qPrintable(colour.name()));
    }

    void filterLongList_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("a part of the name: rows on both sides of the middle")
            << QStringLiteral("7");
        QTest::newRow("a wildcard: each half has its own expression") << QStringLiteral("f1*.txt");
        QTest::newRow("two parts") << QStringLiteral("f0;d3");
        QTest::newRow("nothing matches") << QStringLiteral("none");
    }
    // A long list is matched by two threads: every row must get its own answer.
    void filterLongList()
    {
        QFETCH(QString, filter);
        start(longList(), 0, {});
        QCOMPARE(entryCount(), 24000);
        setFilter(filter);
        const HRun::NameFilter expected(filter);
        int shown = 0;
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow item = entry(i);
            const bool match = expected.matches(*item.record());
            QVERIFY2(item->isHidden() != match, qPrintable(rowKey(item)));
            shown += match;
        }
        QVERIFY(filter == QStringLiteral("none") ? shown == 0 : shown > 0);
        // The status bar no longer says what the search showed.
        QCOMPARE(statusLine(), QStringLiteral("名称过滤：显示 %1 项，共 24000 项").arg(shown));
        setFilter(QString());
        QCOMPARE(shownRows().size(), 24000);
        QCOMPARE(statusLine(), QStringLiteral("名称过滤：显示 24000 项，共 24000 项"));
    }

    void deleteFromLongList_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("first"); // rows of the view
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("current");
        QTest::newRow("the top half: the current row goes below it")
            << QString() << 0 << 11999 << 5000;
        QTest::newRow("a block in the middle: the current row goes above it")
            << QString() << 6000 << 17999 << 17999;
        QTest::newRow("filtered: the entries kept out of the view stay, and stay out")
            << QStringLiteral("7") << 0 << 2999 << -1;
    }
    void deleteFromLongList()
    {
        QFETCH(QString, filter);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, current);
        start(longList(), 0, {});
        fileList()->sortByColumn(Name, Qt::DescendingOrder);
        setFilter(filter);
        QVERIFY(last < files()->shownCount());
        const int count = entryCount();
        QStringList expected;
        QStringList hiddenKept;
        QString currentKey;
        for (int i = 0; i < count; ++i) {
            const FileRow item = entry(i);
            const int shownAt = files()->rowOfIndex(i);
            if (shownAt >= first && shownAt <= last)
                continue;
            expected << rowKey(item);
            if (item->isHidden())
                hiddenKept << rowKey(item);
        }
        QAbstractItemModel *model = fileList()->model();
        if (current >= 0) {
            fileList()->selectionModel()->setCurrentIndex(model->index(current, 0),
                                                          QItemSelectionModel::NoUpdate);
            currentKey = rowKey(entry(files()->indexOfRow(first > 0 ? first - 1 : last + 1)));
        }
        fileList()->selectionModel()->select(
            QItemSelection(model->index(first, 0), model->index(last, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        click("deleteFileItem");

        QStringList rows;
        QStringList hidden;
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow item = entry(i);
            rows << rowKey(item);
            if (item->isHidden())
                hidden << rowKey(item);
        }
        QCOMPARE(rows, expected);
        QCOMPARE(hidden, hiddenKept);
        QVERIFY(fileList()->isSortingEnabled());
        QCOMPARE(fileList()->header()->sortIndicatorSection(), int(Name));
        QCOMPARE(fileList()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        if (current >= 0) {
            const QModelIndex now = fileList()->currentIndex();
            QVERIFY(now.isValid());
            QCOMPARE(rowKey(entry(files()->indexOfRow(now.row()))), currentKey);
        }
        QVERIFY(fileList()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(statusLine(), QStringLiteral("删除条目：去掉 %1 项，还有 %2 项，显示 %3 项")
                                   .arg(count - expected.size())
                                   .arg(expected.size())
                                   .arg(expected.size() - hiddenKept.size()));
        // The list goes on: a new filter and a sort see the kept rows.
        setFilter(QString());
        QCOMPARE(shownRows().size(), expected.size());
        fileList()->sortByColumn(Name, Qt::AscendingOrder);
        QCOMPARE(entryCount(), expected.size());
    }

    // A long list takes a preview's names and outcomes on two threads: every
    // row must show what the engine makes of its own record, refusals too.
    void previewLongList()
    {
        // f12.txt would take the name of f2.txt, which stays: refused.
        start(longList(), 0, {replaceRule(QStringLiteral("f1"), QStringLiteral("f"))});
        fileList()->sortByColumn(Name, Qt::DescendingOrder);
        click("previewRename");
        const int count = entryCount();
        QCOMPARE(count, 24000);
        HRecords copies;
        for (int i = 0; i < count; ++i) {
            copies.push_back(std::make_unique<HRenameInfo>(*entry(i).record()));
        }
        std::unique_ptr<HBaseRule> rule(replaceRule(QStringLiteral("f1"), QStringLiteral("f")));
        const HRenamePlan plan =
            HRun::preview({rule.get()}, HRun::pointers(copies), QList<bool>(count, true));
        int refused = 0;
        for (int i = 0; i < count; ++i) {
            FileRow item = entry(i);
            const QString row = QStringLiteral("row %1: %2").arg(i).arg(rowKey(item));
            QVERIFY2(item->text(NewName) == copies[size_t(i)]->newName(), qPrintable(row));
            QVERIFY2(item->text(Status) == statusText(plan.shownInPreview(i)), qPrintable(row));
            refused += plan.shownInPreview(i) == HOutcome::Conflict;
        }
        QVERIFY(refused > 0);
        QVERIFY(refused < count / 2);
    }

    // A preview takes the rows' records without copying them on the window's
    // thread, and once it is shown the rows and the plan kept for the
    // execution share them: 24,000 rows hold the data of 24,000 records, not
    // of twice as many.
    void previewSharesTheRecords()
    {
        window.reset();
        QThreadPool::globalInstance()->waitForDone();
        const qsizetype before = HRenameInfo::liveData();
        start(longList(), 0, {replaceRule(QStringLiteral("f1"), QStringLiteral("f"))});
        QCOMPARE(entryCount(), 24000);
        for (int round = 0; round < 2; ++round) {
            click("previewRename");
            QThreadPool::globalInstance()->waitForDone();
            const qsizetype held = HRenameInfo::liveData() - before;
            QVERIFY2(held <= 24000 + 16, qPrintable(QString::number(held)));
        }
        QCOMPARE(entry(0)->text(NewName).isEmpty(), false);
    }

    // Rows moved or deleted while a preview runs: its results stand for rows
    // that changed places and must not land on other rows.
    void previewEndsAfterRowsChanged_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("moved") << QStringLiteral("moveDownFileItem");
        QTest::newRow("deleted") << QStringLiteral("deleteFileItem");
    }
    void previewEndsAfterRowsChanged()
    {
        QFETCH(QString, button);
        auto *prefix = new HAddTextRule;
        prefix->AddText = QStringLiteral("p_");
        start(longList(), 0, {prefix});
        QAbstractItemModel *model = fileList()->model();
        fileList()->selectionModel()->select(
            QItemSelection(model->index(100, 0), model->index(12000, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        window->findChild<QToolButton *>(QStringLiteral("previewRename"))->click();
        window->findChild<QToolButton *>(button)->click();
        QVERIFY(waitIdle(window.get()));
        // The preview that ended after the change shows nothing, or its own
        // names; never another row's.
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow item = entry(i);
            const QString name = item->text(Name);
            QVERIFY2(item->text(NewName) == name ||
                         item->text(NewName) == QStringLiteral("p_") + name,
                     qPrintable(rowKey(item)));
        }
        click("previewRename");
        QVERIFY(entryCount() > 0);
        for (int i = 0; i < entryCount(); ++i) {
            const FileRow item = entry(i);
            QVERIFY2(item->text(NewName) == QStringLiteral("p_") + item->text(Name),
                     qPrintable(rowKey(item)));
        }
    }

    // A preview changes the texts of the sort column, and the rows stay where
    // they are: moving rows the user did not move would change what a
    // numbering makes of them (and sorting 100,000 rows took the window 40 ms).
    void previewKeepsRowsInPlace()
    {
        TestTree tree;
        QVERIFY(makeFiles(tree));
        start(tree.path(), 0, {replaceRule(QStringLiteral("f0"), QStringLiteral("z"))});
        fileList()->sortByColumn(NewName, Qt::AscendingOrder);
        const QStringList before = shownRows();
        click("previewRename");
        QCOMPARE(shownRows(), before);
        QCOMPARE(entry(0)->text(NewName), QStringLiteral("z00.txt"));
        // A click on the header sorts by the new texts.
        fileList()->sortByColumn(NewName, Qt::AscendingOrder);
        QCOMPARE(entry(0)->text(NewName), QStringLiteral("f100.txt"));
    }

    // A row the filter hid when a move took it along, shown again by the
    // filter, must not hide itself when a later move takes it again.
    void movedRowFollowsTheFilter()
    {
        TestTree tree;
        QVERIFY(tree.make({"a.txt", "b.txt", "c.txt"}));
        start(tree.path(), 0, {});
        setFilter(QStringLiteral("a.txt;c.txt"));
        QCOMPARE(shownRows(), (QStringList{"/|a.txt", "/|c.txt"}));
        setCurrent(row(QStringLiteral("/|a.txt")));
        click("moveDownFileItem"); // past c.txt, the next row shown
        QCOMPARE(shownRows(), (QStringList{"/|c.txt", "/|a.txt"}));
        setFilter(QString());
        QCOMPARE(shownRows(), (QStringList{"/|c.txt", "/|a.txt", "/|b.txt"}));
        setCurrent(row(QStringLiteral("/|a.txt")));
        click("moveUpFileItem");
        QCOMPARE(shownRows(), (QStringList{"/|a.txt", "/|c.txt", "/|b.txt"}));
    }

    void filterAndPreview()
    {
        TestTree tree;
        QVERIFY(tree.make({"alpha/x.txt", "beta/x.txt", "delta/x.txt"}));
        start(tree.path(), 1, {replaceRule(QStringLiteral("beta"), QStringLiteral("gamma"))});
        QCOMPARE(entryCount(), 3);

        // Before the preview no row holds "gamma": all are hidden.
        setFilter(QStringLiteral("gamma"));
        QCOMPARE(shownRows(), QStringList());
        // A preview refreshes hidden rows too, and does not filter again.
        click("previewRename");
        QCOMPARE(shownRows(), QStringList());
        QCOMPARE(row(QStringLiteral("/beta|"))->text(NewPath), QStringLiteral("/gamma"));
        QCOMPARE(row(QStringLiteral("/beta|"))->text(Status), QStringLiteral("预览"));

        // Filtering after the preview finds the new subdirectory.
        setFilter(QString());
        QCOMPARE(shownRows().size(), 3);
        setFilter(QStringLiteral("gamma"));
        QCOMPARE(shownRows(), QStringList{"/beta|"});

        // The one row shown has no shown row to pass: it stays, and the
        // others stay out of the view.
        const FileRow beta = row(QStringLiteral("/beta|"));
        setCurrent(beta);
        const int at = beta.index();
        click("moveUpFileItem");
        click("moveDownFileItem");
        QCOMPARE(beta.index(), at);
        QCOMPARE(shownRows(), QStringList{"/beta|"});

        // Only the shown row is renamed.
        execute();
        QCOMPARE(tree.entries(), (QStringList{"alpha/", "alpha/x.txt", "delta/", "delta/x.txt",
                                              "gamma/", "gamma/x.txt"}));
        QCOMPARE(beta->text(Status), QStringLiteral("改名成功"));
        setFilter(QString());
        QCOMPARE(shownRows().size(), 3);
        QCOMPARE(row(QStringLiteral("/alpha|"))->text(Status), QStringLiteral("预览"));
    }
};

QTEST_MAIN(TestFileRows)
#include "tst_filerows.moc"
