#pragma once

#include <QMainWindow>

namespace ardelio {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QWidget* DrawingArea() const { return drawingArea_; }

private:
    QWidget* drawingArea_ = nullptr;
};

}  // namespace ardelio
