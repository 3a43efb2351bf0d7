// Window figures for the bench script: the real main window on the offscreen
// platform searches DIR, previews the chain of ./quorlin.cfg and executes it.
// Prints: search ms, preview ms, execution ms, peak KiB, rows, rows renamed.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeWidget>
#include <cstdio>
#include <sys/resource.h>

#include "app/mainwindow.h"
#include "engine/hprocess.h"
#include "tests/modalanswer.h"

namespace {

// Until the rows are shown: the click and the paint it causes.
double timedClick(QAbstractButton *button)
{
    QElapsedTimer t;
    t.start();
    button->click();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the application's own start does.
    prepareProcess();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelvane-bench-window DIR\n");
        return 2;
    }
    double searchMs = 0, previewMs = 0, executeMs = 0;
    int rows = 0, renamed = 0;
    {
        MainWindow window;
        window.show();
        QCoreApplication::processEvents();
        auto *topPath = window.findChild<QLineEdit *>(QStringLiteral("topPath"));
        auto *findFile = window.findChild<QAbstractButton *>(QStringLiteral("findFile"));
        auto *preview = window.findChild<QAbstractButton *>(QStringLiteral("previewRename"));
        auto *execute = window.findChild<QAbstractButton *>(QStringLiteral("executeRename"));
        auto *fileList = window.findChild<QTreeWidget *>(QStringLiteral("fileList"));
        if (!topPath || !findFile || !preview || !execute || !fileList) {
            std::fprintf(stderr, "zelvane-bench-window: main window widgets not found\n");
            return 1;
        }
        topPath->setText(QString::fromLocal8Bit(argv[1]));
        searchMs = timedClick(findFile);
        rows = fileList->topLevelItemCount();
        previewMs = timedClick(preview);

        // Says yes to the confirmation as soon as it is up; the clock starts there.
        QElapsedTimer clock;
        whenShown<QMessageBox>(&window, [&clock](QMessageBox *box) {
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == QStringLiteral("是")) {
                    clock.start();
                    b->click();
                    return;
                }
            }
        });
        execute->click();
        QCoreApplication::processEvents();
        executeMs = clock.isValid() ? clock.nsecsElapsed() / 1e6 : -1;
        for (int i = 0; i < rows; ++i)
            renamed += fileList->topLevelItem(i)->text(9) == QStringLiteral("改名成功");
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %.1f %.1f %ld %d %d\n", searchMs, previewMs, executeMs, usage.ru_maxrss, rows,
                renamed);
    return 0;
}
