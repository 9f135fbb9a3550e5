#pragma once
// The large preview of a catalogue element's picture.

#include <QDialog>
#include <QImage>

class QLabel;

namespace ardelio {

class TBigPrevForm1 : public QDialog {
    Q_OBJECT
public:
    // Captioned with the element's name, as wide as the picture and as high as the picture plus
    // the caller's list panel and the button bar.
    TBigPrevForm1(const QString& name, const QImage& picture, int listPanelHeight, QWidget* parent = nullptr);

    QLabel* Image() const { return image_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QImage picture_;
    QLabel* image_ = nullptr;
};

}  // namespace ardelio
