#include <QApplication>
#include <QTimer>

#include "app/mainwindow.h"
#include "app/qttranslation.h"
#include "engine/system/hprocess.h"

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    QtTranslation::install();
    MainWindow window;
    window.show();
    // `zelvane DIR`, as the desktop entry and file managers start it; Qt has
    // taken its own options out by now. The search waits for the event loop, so
    // the window is on screen while a large folder is listed.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1) {
        const QString folder = args.at(1);
        QTimer::singleShot(0, &window, [&window, folder] { window.openFolder(folder); });
    }
    return app.exec();
}
