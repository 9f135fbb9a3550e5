#include "app/MainWindow.h"

#include <QPalette>
#include <QVBoxLayout>

#include "GlobalClasses/TextTable.h"
#include "app/View3DWidget.h"
#include "view3d/SceneSamples.h"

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
    if (View3DWidget::CanShow()) {
        // Until rooms are built, the 3D view shows a sample room.
        auto* layout = new QVBoxLayout(drawingArea_);
        layout->setContentsMargins(0, 0, 0, 0);
        view3D_ = new View3DWidget(drawingArea_);
        view3D_->onViewCreated = [](TMyOpenGL& view) { AddSampleRoom(view); };
        layout->addWidget(view3D_);
    }
    resize(1280, 800);
}

}  // namespace ardelio
