#include <QApplication>

#include "GlobalClasses/TextTable.h"
#include "app/MainWindow.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(ardelio::Text(0)));
    ardelio::MainWindow window;
    window.show();
    return QApplication::exec();
}
