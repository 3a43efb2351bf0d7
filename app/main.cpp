#include <QApplication>

#include "app/mainwindow.h"
#include "engine/hheap.h"

int main(int argc, char *argv[])
{
    prepareRecordHeap();
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
