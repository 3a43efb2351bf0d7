#include <QApplication>
#include <QTimer>

#include "app/mainwindow.h"
#include "app/toolkittranslation.h"
#include "engine/system/hprocess.h"

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    ToolkitTranslation::install();
    MainWindow window;
    window.show();
    // `zelvane PATH...`, as the desktop entry and file managers start it; Qt
    // has taken its own options out by now. The search waits for the event
    // loop, so the window is on screen while a large folder is listed.
    const QStringList paths = QApplication::arguments().mid(1);
    if (!paths.isEmpty())
        QTimer::singleShot(0, &window, [&window, paths] { window.openPaths(paths); });
    return app.exec();
}
