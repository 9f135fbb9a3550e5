#pragma once

#include <QMainWindow>

namespace ardelio {

class View3DWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QWidget* DrawingArea() const { return drawingArea_; }
    // The 3D view filling the drawing area; none where OpenGL widgets cannot live.
    View3DWidget* View3D() const { return view3D_; }

private:
    QWidget* drawingArea_ = nullptr;
    View3DWidget* view3D_ = nullptr;
};

}  // namespace ardelio
