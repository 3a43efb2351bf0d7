#include <QApplication>

#include "app/mainwindow.h"
#include "engine/hprocess.h"

int main(int argc, char *argv[])
{
    prepareProcess();
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
