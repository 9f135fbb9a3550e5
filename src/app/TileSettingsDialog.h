#pragma once
// The band and grout dialog of a wall or the floor: the heights of the wall's three bands, which
// always have to make up the wall's height, and the grout of the tile on the surface. It only
// collects the values; Run hands them to the design controller.

#include <QDialog>

#include <array>

#include "platform/Bitmap.h"

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace ardelio {

class DesignController;
struct SurfaceRef;
struct TTileOrigin;
enum class TileLayout;

class TKaflePropForm1 : public QDialog {
    Q_OBJECT
public:
    // The bands by their up-downs: the painted top band, the decor band, the tiled bottom band.
    enum Band { kTop = 0, kMiddle = 1, kBottom = 2 };
    static constexpr std::array<int, 3> kIncrements = {100, 10, 100};
    static constexpr int kMaxGroutWidth = 6, kGroutStep = 2;

    explicit TKaflePropForm1(QWidget* parent = nullptr);

    // The dialog of the surface: filled from the controller, and after OK the values applied.
    // False when the surface has no settings, the user cancels or the controller refuses.
    static bool Run(QWidget* parent, DesignController& controller, const SurfaceRef& surface);

    // Before showing: the bands and the height they must make up together.
    void SetHeights(int tiled, int decor, int painted, int wallHeight);
    // The band panel (walls only) and the grout panel (a surface with a tile).
    void ShowBands(bool shown);
    void ShowGrout(bool shown);
    // Fills the colour list, selects the colour (a colour not in it as "Kolor użytkownika") and
    // sets the width.
    void FillGrout(int width, Colour colour);

    // Where the up-downs stand.
    int Position(Band band) const { return positions_[band]; }
    int TiledHeight() const { return positions_[kBottom]; }
    int DecorHeight() const { return positions_[kMiddle]; }
    int PaintedHeight() const { return positions_[kTop]; }
    int WallHeight() const { return wallHeight_; }
    int GroutWidth() const;
    Colour GroutColour() const;
    // The pattern panel (shown with the grout panel): the pattern and its start point.
    void FillLayout(TileLayout layout, const TTileOrigin& origin);
    TileLayout Layout() const;
    TTileOrigin Origin() const;
    // Set until OK finds the bands making up the wall's height.
    bool ResultFlag() const { return resultFlag_; }

    // A band's up-down changing to value, under the rules that keep the wall's height; false
    // (nothing moved) when the rules refuse it.
    bool MoveBand(Band band, int value);
    // A click on a band's arrow: +1 up, −1 down.
    bool StepBand(Band band, int direction);

    QLineEdit* BandEdit(Band band) const { return edits_[band]; }
    QToolButton* UpButton(Band band) const { return ups_[band]; }
    QToolButton* DownButton(Band band) const { return downs_[band]; }
    QComboBox* ColourList() const { return colours_; }
    QSpinBox* GroutWidthBox() const { return groutWidth_; }
    QFrame* Swatch() const { return swatch_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QWidget* BandPanel() const { return bandPanel_; }
    QWidget* GroutPanel() const { return groutPanel_; }
    QComboBox* PatternList() const { return patterns_; }
    QComboBox* StartList() const { return starts_; }
    QDoubleSpinBox* StartX() const { return startX_; }
    QDoubleSpinBox* StartY() const { return startY_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The up-down moved by the program: its field follows, no rule runs.
    void SetPosition(Band band, int value);
    bool Changing(Band band, int value);
    void Typed(Band band, const QString& text);
    void ColourChosen(int index);
    void Confirm();

    std::array<int, 3> positions_{0, 0, 0};
    int wallHeight_ = 2600;
    bool resultFlag_ = true;
    std::array<QLineEdit*, 3> edits_{};
    std::array<QToolButton*, 3> ups_{};
    std::array<QToolButton*, 3> downs_{};
    QWidget* bandPanel_ = nullptr;
    QWidget* groutPanel_ = nullptr;
    QLabel* wallPicture_ = nullptr;
    QFrame* swatch_ = nullptr;
    QComboBox* colours_ = nullptr;
    QSpinBox* groutWidth_ = nullptr;
    QComboBox* patterns_ = nullptr;
    QComboBox* starts_ = nullptr;
    QDoubleSpinBox* startX_ = nullptr;
    QDoubleSpinBox* startY_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ardelio
