// Window figures for the bench script: the real main window on the offscreen
// platform searches DIR, previews the chain of ./quorlin.cfg and executes it.
// Prints: search ms, preview ms, execution ms (from the answer to the
// confirmation), peak KiB after search and preview, rows, rows renamed, peak
// KiB at the end, undo ms (from the answer to its confirmation), the longest
// the window's thread left a 10 ms timer waiting (ms) during the search, the
// preview, the execution and the undo (the steps run on a thread of their own),
// then the live preview's ms (from the change, its 150 ms pause included) and
// its longest wait, and the peak KiB after the search alone.
// With "views": searches DIR, then scrolls, sorts by every column both ways,
// filters, moves a block of half the rows and deletes them in two steps;
// prints one line per step ("name ms"), each until the view is painted. The
// name and path columns are ranked on a pool thread once the rows are shown:
// "sort-1-up-cold" sorts by name before that is done (a click right after
// the list appears), "ranks" waits for it (it starts 0.4 s after the rows
// changed); the sorts after it find the ranks.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <sys/resource.h>

#include "app/mainwindow.h"
#include "app/filelistmodel.h"
#include "app/renamecontroller.h"
#include "app/sortranks.h"
#include "engine/system/hprocess.h"
#include "tests/modalanswer.h"

namespace {

long peakKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

RenameController *g_controller = nullptr;

// Until the step a click started on its own thread has ended and shown its rows.
// The window's thread sleeps until an event comes, as in the application's own
// loop: spinning would take a processor (and the heap's lock) from the step.
void waitForSteps()
{
    while (g_controller && (g_controller->isBusy() || g_controller->isDue()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A step and the paint it causes.
template <typename F> double timed(F step)
{
    QElapsedTimer t;
    t.start();
    step();
    waitForSteps();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// The longest gap between two ticks of a 10 ms timer of the window's thread.
class StallMeter
{
public:
    StallMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_since.isValid())
                m_longest = qMax(m_longest, m_since.nsecsElapsed() / 1e6);
            m_since.start();
        });
        m_timer.start(10);
    }
    // The longest gap since the last call.
    double take()
    {
        const double longest = m_longest;
        m_longest = 0;
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// Until the rows are shown: the click and the paint it causes.
double timedClick(QAbstractButton *button)
{
    return timed([button] { button->click(); });
}

// Clicks button and says yes to the confirmation as soon as it is up: ms from
// the answer until the step ended and its rows are painted.
double confirmed(QAbstractButton *button)
{
    QElapsedTimer clock;
    whenShown<QMessageBox>(button->window(), [&clock](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QStringLiteral("是")) {
                clock.start();
                b->click();
                return;
            }
        }
    });
    button->click();
    waitForSteps();
    QCoreApplication::processEvents();
    return clock.isValid() ? clock.nsecsElapsed() / 1e6 : -1;
}

int views(MainWindow &window, QTreeView *fileList)
{
    auto *filter = window.findChild<QLineEdit *>(QStringLiteral("filterText"));
    if (!filter)
        return 1;
    QScrollBar *bar = fileList->verticalScrollBar();
    std::printf("scroll-bottom %.1f\n", timed([&] { fileList->scrollToBottom(); }));
    std::printf("scroll-middle %.1f\n", timed([&] { bar->setValue(bar->maximum() / 2); }));
    std::printf("scroll-page %.1f\n",
                timed([&] { bar->triggerAction(QScrollBar::SliderPageStepAdd); }));
    std::printf("scroll-top %.1f\n", timed([&] { fileList->scrollToTop(); }));
    QHeaderView *header = fileList->header();
    std::printf("sort-1-up-cold %.1f\n",
                timed([&] { header->setSortIndicator(ColName, Qt::AscendingOrder); }));
    std::printf("ranks %.1f\n", timed([] {
                    // The ranking starts 0.4 s after the rows changed.
                    QEventLoop moment;
                    QTimer::singleShot(450, &moment, &QEventLoop::quit);
                    moment.exec();
                    SortRanks::waitForAll();
                }));
    for (int column = 0; column < fileList->model()->columnCount(); ++column) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            // As a click on the header does.
            const double ms = timed([&] { header->setSortIndicator(column, order); });
            std::printf("sort-%d-%s %.1f\n", column, order == Qt::AscendingOrder ? "up" : "down",
                        ms);
        }
    }
    // About a third of the names hold it.
    std::printf("filter-on %.1f\n", timed([&] { filter->setText(QStringLiteral("IMG")); }));
    std::printf("filter-off %.1f\n", timed([&] { filter->setText(QString()); }));

    // Rows the user selected with Shift+click or Ctrl+A, moved and deleted.
    const int rows = fileList->model()->rowCount();
    const auto selectRows = [fileList](int first, int last) {
        QAbstractItemModel *model = fileList->model();
        fileList->selectionModel()->select(
            QItemSelection(model->index(first, 0), model->index(last, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    const auto button = [&window](const char *name) {
        return window.findChild<QAbstractButton *>(QLatin1String(name));
    };
    QAbstractButton *down = button("moveDownFileItem");
    QAbstractButton *remove = button("deleteFileItem");
    if (!down || !remove)
        return 1;
    selectRows(rows / 4, rows / 4 + rows / 2 - 1);
    std::printf("move-half-down %.1f\n", timed([&] { down->click(); }));
    selectRows(0, rows / 2 - 1);
    std::printf("delete-first-half %.1f\n", timed([&] { remove->click(); }));
    fileList->selectAll();
    std::printf("delete-all %.1f\n", timed([&] { remove->click(); }));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the application's own start does.
    prepareProcess();
    QApplication app(argc, argv);
    const bool viewSteps = argc == 3 && qstrcmp(argv[2], "views") == 0;
    if (argc != 2 && !viewSteps) {
        std::fprintf(stderr, "usage: zelvane-bench-window DIR [views]\n");
        return 2;
    }
    double searchMs = 0, previewMs = 0, executeMs = 0, undoMs = 0;
    double stallMs[4] = {};
    double liveMs = -1, liveStallMs = -1;
    int rows = 0, renamed = 0;
    long previewPeak = 0, searchPeak = 0;
    {
        MainWindow window;
        window.show();
        QCoreApplication::processEvents();
        g_controller = window.findChild<RenameController *>();
        // Each step when the bench asks for it, not a live preview in between.
        auto *live = window.findChild<QCheckBox *>(QStringLiteral("livePreview"));
        if (live)
            live->setChecked(false);
        auto *topPath = window.findChild<QLineEdit *>(QStringLiteral("topPath"));
        auto *findFile = window.findChild<QAbstractButton *>(QStringLiteral("findFile"));
        auto *preview = window.findChild<QAbstractButton *>(QStringLiteral("previewRename"));
        auto *execute = window.findChild<QAbstractButton *>(QStringLiteral("executeRename"));
        auto *fileList = window.findChild<QTreeView *>(QStringLiteral("fileList"));
        if (!topPath || !findFile || !preview || !execute || !fileList) {
            std::fprintf(stderr, "zelvane-bench-window: main window widgets not found\n");
            return 1;
        }
        topPath->setText(QString::fromLocal8Bit(argv[1]));
        StallMeter stalls;
        searchMs = timedClick(findFile);
        stallMs[0] = stalls.take();
        searchPeak = peakKiB();
        rows = fileList->model()->rowCount();
        if (viewSteps)
            return views(window, fileList);
        previewMs = timedClick(preview);
        stallMs[1] = stalls.take();
        previewPeak = peakKiB();
        // The preview live preview starts by itself once the rules changed.
        if (live) {
            liveMs = timed([live] {
                live->setChecked(true);
                g_controller->changed();
            });
            liveStallMs = stalls.take();
            live->setChecked(false);
        }

        executeMs = confirmed(execute);
        stallMs[2] = stalls.take();
        for (int i = 0; i < rows; ++i)
            renamed += fileList->model()->index(i, ColStatus).data().toString() ==
                       QStringLiteral("改名成功");
        auto *undo = window.findChild<QAbstractButton *>(QStringLiteral("undoRename"));
        undoMs = undo ? confirmed(undo) : -1;
        stallMs[3] = stalls.take();
    }
    std::printf("%.1f %.1f %.1f %ld %d %d %ld %.1f %.1f %.1f %.1f %.1f %.1f %.1f %ld\n", searchMs,
                previewMs, executeMs, previewPeak, rows, renamed, peakKiB(), undoMs, stallMs[0],
                stallMs[1], stallMs[2], stallMs[3], liveMs, liveStallMs, searchPeak);
    return 0;
}
