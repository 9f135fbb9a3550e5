#pragma once
// The help window of the 3D view: what the mouse buttons and keys do to the camera.

#include <QDialog>

namespace ardelio {

class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);
};

}  // namespace ardelio
