// The file list's model without a window: order, filter, sort, moves,
// deletions and outcomes, with Qt's model checker watching every signal and
// the persistent indexes (a view's selection and current row) following
// their entries.
#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QtTest>

#include <memory>

#include "app/filelistmodel.h"
#include "app/recordsnapshot.h"
#include "app/sortranks.h"
#include "engine/record/houtcome.h"
#include "engine/record/hrenameinfo.h"
#include "engine/system/hfilesystem.h"

namespace {

// name:size, one record each, in the order given (as a search found them).
FileListModel::Rows rowsOf(const QStringList &entries)
{
    HRecords records;
    for (const QString &entry : entries) {
        auto record = std::make_unique<HRenameInfo>();
        record->setTopPath(QStringLiteral("/top"));
        record->setOldPath(QStringLiteral("/x"));
        // "img2:1000" splits into the name "img2" and, further down, the size 1000; without a
        // colon the whole entry is the name.
        record->setOldName(entry.section(QLatin1Char(':'), 0, 0));
        // The new path and name start equal to the old ones, so a row has no pending change until
        // a test sets a new name.
        record->setNewPath(record->oldPath());
        record->setNewName(record->oldName());
        HEntryFacts facts;
        facts.read = true;
        facts.found = true;
        // An entry without a size, such as "a1", leaves an empty section here, which toLongLong()
        // turns into 0.
        facts.size = entry.section(QLatin1Char(':'), 1).toLongLong();
        record->setFacts(facts);
        records.push_back(std::move(record));
    }
    // The records are owned through unique_ptr, so they can only be moved on; the local list must
    // not be used after this.
    return FileListModel::makeRows(std::move(records));
}

} // namespace

// Each test fills a fresh model through replace() and then compares two readings of it: shown()
// asks the model's cells, as a view does, and all() walks the records. The numbers differ in the
// same way: a row counts shown entries only, an index counts every entry, and rowOfIndex() and
// indexOfRow() convert between them.
class TestFileListModel : public QObject
{
    Q_OBJECT

private:
    // Declared before the tester that watches it, so that the tester is also destroyed first if
    // the members go without cleanup().
    std::unique_ptr<FileListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;

    // The names the view shows, top to bottom.
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, ColName).data().toString();
        return names;
    }
    // Every entry's name in the user's order, those filtered out too.
    QStringList all() const
    {
        QStringList names;
        for (HRenameInfo *record : model->records())
            names << record->oldName();
        return names;
    }
    // Gives an invalid index when the view does not show the name, and the first match when
    // several rows share it. The model keeps a persistent index up to date, so tests take one
    // before a change and look at it afterwards.
    QPersistentModelIndex at(const QString &name) const
    {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, ColName).data().toString() == name)
                return model->index(row, ColName);
        }
        return QPersistentModelIndex();
    }

private slots:
    void init()
    {
        // With no delay the ranking can start on the next pass of the event loop, which
        // sortUsesRanksMadeElsewhere() relies on.
        FileListModel::setRankDelayMs(0);
        model = std::make_unique<FileListModel>();
        // In QtTest mode a broken model rule fails the test that is running.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        // The tester goes before the model it points to. The wait at the end keeps ranking begun
        // by one test from running on into the next.
        tester.reset();
        model.reset();
        SortRanks::waitForAll();
    }

    void filterKeepsEntriesOutOfTheView()
    {
        // replace() returns how many rows the filter leaves in the view, here a1 and a3, while
        // count() still gives all four entries.
        QCOMPARE(model->replace(rowsOf({"a1", "b2", "a3", "c4"}), QStringLiteral("a")), 2);
        QCOMPARE(shown(), (QStringList{"a1", "a3"}));
        QCOMPARE(model->count(), 4);
        QCOMPARE(model->visibleRows(), (QList<bool>{true, false, true, false}));
        // Entry 2 is a3, the second row shown, hence row 1; entry 1 is b2, which has no row, hence
        // -1.
        QCOMPARE(model->rowOfIndex(2), 1);
        QCOMPARE(model->rowOfIndex(1), -1);
        QCOMPARE(model->indexOfRow(1), 2);

        // The selection on a row that stays shown follows it.
        const QPersistentModelIndex a3 = at(QStringLiteral("a3"));
        // A semicolon separates alternatives: "3" finds a3 and "b" finds b2. As a1 leaves and b2
        // enters above a3, the row number stays 1 although the neighbours changed.
        QCOMPARE(model->applyNameFilter(QStringLiteral("3;b")), 2);
        QCOMPARE(shown(), (QStringList{"b2", "a3"}));
        QVERIFY(a3.isValid());
        QCOMPARE(a3.row(), 1);
        const QPersistentModelIndex b2 = at(QStringLiteral("b2"));
        QCOMPARE(model->applyNameFilter(QStringLiteral("a")), 2);
        QVERIFY(!b2.isValid()); // filtered out: no row of the view
        QCOMPARE(model->applyNameFilter(QString()), 4);
        QCOMPARE(shown(), all());
    }

    void sortEachWayAndBack_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // The digits compare as numbers, 2, 9, 10, 100, and letter case is set aside. Character by
        // character, IMG10 would come first and img100 would stand before img2.
        QTest::newRow("names as a file manager orders them")
            << int(ColName) << int(Qt::AscendingOrder)
            << QStringList{"img2", "img9", "IMG10", "img100"};
        QTest::newRow("names down") << int(ColName) << int(Qt::DescendingOrder)
                                    << QStringList{"img100", "IMG10", "img9", "img2"};
        // The sizes run 3, 9, 20, 1000. Compared as text they would run 1000, 20, 3, 9 and put
        // img2 first.
        QTest::newRow("sizes as numbers") << int(ColSize) << int(Qt::AscendingOrder)
                                          << QStringList{"img9", "img100", "IMG10", "img2"};
        // Equal keys keep the order they had, whichever way.
        QTest::newRow("depth: all equal, up") << int(ColDepth) << int(Qt::AscendingOrder)
                                              << QStringList{"img100", "img2", "IMG10", "img9"};
        // Turning the ascending result upside down would put img9 first, so descending has to be a
        // stable sort of its own.
        QTest::newRow("depth: all equal, down") << int(ColDepth) << int(Qt::DescendingOrder)
                                                << QStringList{"img100", "img2", "IMG10", "img9"};
    }
    void sortEachWayAndBack()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        model->replace(rowsOf({"img100:9", "img2:1000", "IMG10:20", "img9:3"}), QString());
        const QPersistentModelIndex current = at(QStringLiteral("img2"));
        // Created after replace(), so that it counts only what the sort emits.
        QSignalSpy reordered(model.get(), &FileListModel::orderChanged);
        model->sort(column, Qt::SortOrder(order));
        QCOMPARE(shown(), expected);
        // With no filter both readings must agree: sorting reorders the entries themselves, not
        // just their display.
        QCOMPARE(all(), expected); // the order the rules number them in
        QCOMPARE(current.data().toString(), QStringLiteral("img2"));
        QCOMPARE(reordered.count(), 1);
        // -1 keeps the user's order.
        model->sort(-1, Qt::AscendingOrder);
        QCOMPARE(shown(), expected);
    }

    void sortUsesRanksMadeElsewhere()
    {
        model->replace(rowsOf({"b10", "b9", "a"}), QString());
        // Without this pass of the event loop the wait below could find no ranking to wait for.
        QCoreApplication::processEvents(); // the ranking starts
        SortRanks::waitForAll();
        model->sort(ColName, Qt::AscendingOrder);
        QCOMPARE(shown(), (QStringList{"a", "b9", "b10"}));
        // New names after the ranking, in the other order: the new texts are
        // ranked anew, not taken from the old texts' table.
        const RecordSnapshot results(model->records());
        // The entries now stand as a, b9, b10, so a becomes z, b9 becomes m and b10 becomes c.
        // Sorting by new name must therefore turn the list round.
        const QStringList newNames{"z", "m", "c"};
        for (qsizetype i = 0; i < results.records().size(); ++i)
            results.records().at(i)->setNewName(newNames.at(i));
        // The callback is asked by position in the snapshot and returns the outcome to show with
        // its reason, empty here.
        model->showResults(results, [](qsizetype) {
            return FileListModel::Shown{HOutcome::Preview, QString()};
        });
        model->sort(ColNewName, Qt::AscendingOrder);
        QCOMPARE(shown(), (QStringList{"b10", "b9", "a"}));
        model->sort(ColName, Qt::AscendingOrder);
        QCOMPARE(shown(), (QStringList{"a", "b9", "b10"}));
    }

    void moveBlocks_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("rows"); // of the view
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("expected"); // every entry
        QTest::addColumn<bool>("moved");
        const QStringList abcdef{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("one up") << QString() << QList<int>{2} << -1
                                << QStringList{"a", "c", "b", "d", "e", "f"} << true;
        // Rows 0 and 1 form one block, a b, which passes c; row 3 is a block of its own, d, which
        // passes e.
        QTest::newRow("two blocks down")
            << QString() << QList<int>{0, 1, 3} << 1 << QStringList{"c", "a", "b", "e", "d", "f"}
            << true;
        // a and b have nothing above them to pass, yet e still passes d, so the call counts as a
        // move.
        QTest::newRow("a block at the top stays, the other moves")
            << QString() << QList<int>{0, 1, 4} << -1 << QStringList{"a", "b", "c", "e", "d", "f"}
            << true;
        QTest::newRow("at the bottom: nothing moves")
            << QString() << QList<int>{5} << 1 << abcdef << false;
        QTest::newRow("nothing selected") << QString() << QList<int>{} << 1 << abcdef << false;
        // Shown: a c e. Moving e up passes c, the row shown above it; d, kept
        // out by the filter, stays beside them.
        QTest::newRow("filtered: past the shown neighbour")
            << QStringLiteral("a;c;e") << QList<int>{2} << -1
            << QStringList{"a", "b", "d", "e", "c", "f"} << true;
    }
    void moveBlocks()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, rows);
        QFETCH(int, by);
        QFETCH(QStringList, expected);
        QFETCH(bool, moved);
        model->replace(rowsOf({"a", "b", "c", "d", "e", "f"}), filter);
        // Taken before the move, since afterwards the same row numbers may belong to other
        // entries.
        QList<QPersistentModelIndex> selected;
        for (int row : rows)
            selected << QPersistentModelIndex(model->index(row, ColName));
        QSignalSpy reordered(model.get(), &FileListModel::orderChanged);
        QCOMPARE(model->moveRowsBy(std::vector<int>(rows.begin(), rows.end()), by), moved);
        QCOMPARE(all(), expected);
        // One signal covers the whole move, even with two blocks, and a move that changes nothing
        // stays silent.
        QCOMPARE(reordered.count(), moved ? 1 : 0);
        // The selection goes along with its rows.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QVERIFY(selected.at(i).isValid());
            // In the filtered case e ends in view row 1 but is entry 3 of a b d e c f, so the row
            // must be converted before comparing.
            QCOMPARE(model->indexOfRow(selected.at(i).row()),
                     int(all().indexOf(selected.at(i).data().toString())));
        }
        QCOMPARE(model->shownCount(), filter.isEmpty() ? 6 : 3);
    }

    void removeKeepsTheRest()
    {
        model->replace(rowsOf({"a", "b", "c", "d", "e"}), QStringLiteral("a;c;d;e"));
        // setOutcome() takes the entry's index, not its view row: 4 is e, which the view shows in
        // row 3.
        model->setOutcome(4, HOutcome::Conflict, QStringLiteral("why"));
        const QPersistentModelIndex e = at(QStringLiteral("e"));
        const QPersistentModelIndex c = at(QStringLiteral("c"));
        // View rows 1 and 2 are c and d; b, filtered out between a and c, stays.
        QCOMPARE(model->removeRowsAt({1, 2}), 2);
        QCOMPARE(all(), (QStringList{"a", "b", "e"}));
        QCOMPARE(shown(), (QStringList{"a", "e"}));
        QVERIFY(!c.isValid());
        QCOMPARE(e.row(), 1);
        // The outcome stays with its entry.
        QCOMPARE(model->outcome(2), HOutcome::Conflict);
        QCOMPARE(e.sibling(e.row(), ColStatus).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("why"));
        QCOMPARE(model->removeRowsAt({}), 0);
        // These rows are a and e. The hidden b survives, which leaves a list with one entry and no
        // rows.
        QCOMPARE(model->removeRowsAt({0, 1}), 2);
        QCOMPARE(all(), (QStringList{"b"}));
        QCOMPARE(model->rowCount(), 0);
    }

    void outcomesAndCells()
    {
        model->replace(rowsOf({"a.txt:5", "b.txt:7"}), QString());
        QCOMPARE(model->index(0, ColStatus).data().toString(), statusText(HOutcome::Original));
        QCOMPARE(model->index(1, ColSize).data().toString(), QStringLiteral("7"));
        QCOMPARE(model->headerData(ColNewName, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("新文件名"));
        const RecordSnapshot results(model->records());
        for (HRenameInfo *record : results.records())
            record->setNewName(QStringLiteral("x_") + record->oldName());
        // Set up before the results arrive, so the single signal expected below covers both calls
        // together, not one for each row.
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        model->showResults(results, [](qsizetype i) {
            return i == 0 ? FileListModel::Shown{HOutcome::Preview, QString()}
                          : FileListModel::Shown{HOutcome::Conflict, QStringLiteral("冲突")};
        });
        model->announceChanged();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model->index(0, ColNewName).data().toString(), QStringLiteral("x_a.txt"));
        QCOMPARE(model->index(1, ColStatus).data().toString(), statusText(HOutcome::Conflict));
        QCOMPARE(model->index(1, ColStatus).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("冲突"));
        // A conflict brings its own text colour; a preview returns no brush, which leaves the view
        // to use its normal one.
        QVERIFY(model->index(1, ColStatus).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model->index(0, ColStatus).data(Qt::ForegroundRole).isValid());
        // The status column sorts what needs a look first.
        model->sort(ColStatus, Qt::AscendingOrder);
        QCOMPARE(shown(), (QStringList{"b.txt", "a.txt"}));
    }

    void nameThatIsNoUtf8()
    {
        // Built by hand because the name has to come from raw bytes through decodeName(); the
        // path, the new name and the facts keep their defaults.
        HRecords records;
        auto record = std::make_unique<HRenameInfo>();
        // The byte 0xFF never occurs in valid UTF-8. The cell shows the replacement character for
        // it, while the tooltip spells the byte out, so the decoded name must still hold which
        // byte it was.
        record->setOldName(HFileSystem::decodeName("bad\xff"));
        records.push_back(std::move(record));
        model->replace(FileListModel::makeRows(std::move(records)), QString());
        QCOMPARE(model->index(0, ColName).data().toString(), QStringLiteral("bad\uFFFD"));
        QCOMPARE(model->index(0, ColName).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("bad\\xFF"));
    }
};

// Supplies main() with the application object whose events the tests process. The moc file has to
// be included after the class, because a Q_OBJECT class defined in a .cpp file needs its generated
// code in the same unit.
QTEST_MAIN(TestFileListModel)
#include "tst_filelistmodel.moc"
