#pragma once
// A catalogue tile's details: its producer, collection and name under its picture, scaled to fit
// 240 × 240 pixels.

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

namespace ardelio {

class TTile;

class TTilePropertiesForm1 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPictureSide = 240;

    explicit TTilePropertiesForm1(QWidget* parent = nullptr);

    // Shows the tile (its picture fetched when missing); none shows the captions alone.
    void ShowTile(TTile* tile);
    // The details of the tile, modally.
    static void Run(QWidget* parent, TTile* tile);

    TTile* Tile() const { return tile_; }
    QString Line(int index) const;
    // The picture as shown (null without one).
    const QImage& Picture() const { return picture_; }
    QPushButton* CloseButton() const { return close_; }

private:
    TTile* tile_ = nullptr;
    QImage picture_;
    QLabel* pictureLabel_ = nullptr;
    QLabel* lines_[3] = {};
    QPushButton* close_ = nullptr;
};

// The tile's picture as an image; null when it cannot be had.
QImage TilePicture(TTile& tile);

}  // namespace ardelio
