#include "app/MainWindow.h"

#include <QPalette>

#include "GlobalClasses/TextTable.h"

namespace ardelio {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromStdString(Text(0)));
    drawingArea_ = new QWidget(this);
    drawingArea_->setObjectName("drawingArea");
    drawingArea_->setAutoFillBackground(true);
    QPalette palette = drawingArea_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    drawingArea_->setPalette(palette);
    setCentralWidget(drawingArea_);
    resize(1280, 800);
}

}  // namespace ardelio
