/*
 * A modal dialog for a surface's tile settings: the heights of a wall's three bands (tiled at the
 * bottom, decor in the middle, painted at the top), the grout colour and width, and the laying
 * pattern with its starting rule and point. Run reads the settings from the DesignController,
 * fills the dialog, and after OK writes back only the groups that were shown before applying them
 * through the controller. Each band has a text field and up/down buttons; a button move goes
 * through Changing, which resizes the other bands so the three keep adding up to the wall height.
 * Confirm closes the dialog only while that sum holds or the bands are hidden.
 */
#include "app/TileSettingsDialog.h"

#include <algorithm>
#include <iterator>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UiSupport.h"
#include "scene/DesignController.h"

namespace ardelio {

namespace {

// Captions of the grout colours follow one another from this text, in the order GroutColours
// returns them.
constexpr int kFirstColourText = 98;
// The patterns in kAllLayouts' order, then the start rules in TTileOrigin::Kind's order.
constexpr int kFirstPatternText = 1061;
constexpr int kFirstStartText = 1068;
// Matches a band field's maximum length, so no more than four digits can be typed.
constexpr int kMaxBandDigits = 4;
QString UserColourName() {
    // Caption of the extra entry for a grout colour that is not among the known ones.
    return UiText(1015);
}
// Top, middle and bottom band.
QString BandName(std::size_t band) {
    return UiText(1016 + static_cast<int>(band));
}

QColor ToQColor(Colour colour) {
    // Only the red, green and blue channels are carried over; the colour is opaque.
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// A wall with its painted, decor and tiled bands, top to bottom.
QPixmap WallPicture() {
    // The bands as drawn: 60 pixels painted, 20 pixels of decor with a line every 15 pixels, and
    // the remaining 70 pixels tiled in an 18 × 14 grid.
    constexpr int w = 90, h = 150, top = 60, decor = 20;
    QPixmap picture(w, h);
    picture.fill(QColor(236, 230, 214));
    QPainter painter(&picture);
    painter.fillRect(0, top, w, decor, QColor(197, 38, 32));
    painter.setPen(QColor(240, 200, 190));
    for (int x = 0; x < w; x += 15)
        painter.drawLine(x, top, x, top + decor);
    painter.fillRect(0, top + decor, w, h - top - decor, QColor(170, 200, 220));
    painter.setPen(QColor(250, 250, 250));
    for (int y = top + decor; y < h; y += 14)
        painter.drawLine(0, y, w, y);
    for (int x = 0; x < w; x += 18)
        painter.drawLine(x, top + decor, x, h);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, w - 1, h - 1);
    return picture;
}

}  // namespace

TKaflePropForm1::TKaflePropForm1(QWidget* parent) : QDialog(parent) {
    setObjectName("KaflePropForm1");
    setWindowTitle(UiText(45));
    auto* layout = new QVBoxLayout(this);

    bandPanel_ = new QWidget(this);
    bandPanel_->setObjectName("Panel2");
    auto* bandRow = new QHBoxLayout(bandPanel_);
    bandRow->setContentsMargins(0, 0, 0, 0);
    wallPicture_ = new QLabel(bandPanel_);
    wallPicture_->setPixmap(WallPicture());
    bandRow->addWidget(wallPicture_);
    auto* bands = new QGroupBox(UiText(96), bandPanel_);
    auto* bandGrid = new QGridLayout(bands);
    static constexpr std::array<const char*, 3> kEditNames = {"Edit1", "Edit2", "Edit3"};
    // One row per band, each with a field and two buttons; each lambda captures its own band, so
    // every control acts only on its row.
    for (int b = kTop; b <= kBottom; ++b) {
        const auto band = static_cast<Band>(b);
        auto* edit = new QLineEdit(bands);
        edit->setObjectName(kEditNames[b]);
        edit->setMaxLength(kMaxBandDigits);
        edit->setAccessibleName(BandName(b));
        DigitKeyFilter::Install(edit);
        // textEdited fires only on user edits and not on setText, so SetPosition writing the field
        // does not call Typed again.
        connect(edit, &QLineEdit::textEdited, this, [this, band](const QString& text) { Typed(band, text); });
        auto* up = new QToolButton(bands);
        up->setArrowType(Qt::UpArrow);
        up->setAccessibleName(BandName(b) + " +" + QString::number(kIncrements[b]));
        connect(up, &QToolButton::clicked, this, [this, band] { StepBand(band, 1); });
        auto* down = new QToolButton(bands);
        down->setArrowType(Qt::DownArrow);
        down->setAccessibleName(BandName(b) + " -" + QString::number(kIncrements[b]));
        connect(down, &QToolButton::clicked, this, [this, band] { StepBand(band, -1); });
        // The top band stands at the top, as on the picture.
        bandGrid->addWidget(edit, b, 0);
        bandGrid->addWidget(up, b, 1);
        bandGrid->addWidget(down, b, 2);
        edits_[b] = edit;
        ups_[b] = up;
        downs_[b] = down;
    }
    bandRow->addWidget(bands);
    layout->addWidget(bandPanel_);

    groutPanel_ = new QWidget(this);
    groutPanel_->setObjectName("Panel4");
    auto* groutRow = new QVBoxLayout(groutPanel_);
    groutRow->setContentsMargins(0, 0, 0, 0);
    auto* grout = new QGroupBox(UiText(97), groutPanel_);
    auto* groutGrid = new QHBoxLayout(grout);
    swatch_ = new QFrame(grout);
    swatch_->setObjectName("Shape1");
    swatch_->setFixedSize(24, 24);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    colours_ = new QComboBox(grout);
    colours_->setObjectName("ComboBox1");
    colours_->setAccessibleName(UiText(97));
    // Every change of the chosen colour repaints the swatch beside the list.
    connect(colours_, &QComboBox::currentIndexChanged, this, &TKaflePropForm1::ColourChosen);
    groutWidth_ = new QSpinBox(grout);
    groutWidth_->setObjectName("Edit4");
    groutWidth_->setRange(0, kMaxGroutWidth);
    groutWidth_->setSingleStep(kGroutStep);
    // Only the arrows change the width.
    if (auto* field = groutWidth_->findChild<QLineEdit*>()) field->setReadOnly(true);
    groutWidth_->setAccessibleName(UiText(97) + " " + QStringLiteral("szerokość"));
    groutGrid->addWidget(swatch_);
    groutGrid->addWidget(colours_, 1);
    groutGrid->addWidget(groutWidth_);
    groutRow->addWidget(grout);

    auto* pattern = new QGroupBox(UiText(1060), groutPanel_);
    auto* patternGrid = new QGridLayout(pattern);
    patterns_ = new QComboBox(pattern);
    patterns_->setObjectName("PatternList");
    patterns_->setAccessibleName(UiText(1060));
    // The patterns are listed in kAllLayouts order, so an index maps straight back to a layout in
    // FillLayout and Layout.
    for (std::size_t i = 0; i < std::size(kAllLayouts); ++i)
        patterns_->addItem(UiText(kFirstPatternText + static_cast<int>(i)));
    starts_ = new QComboBox(pattern);
    starts_->setObjectName("StartList");
    starts_->setAccessibleName(UiText(1067));
    // Four start rules, the same range that Origin clamps the index to.
    for (int i = 0; i < 4; ++i)
        starts_->addItem(UiText(kFirstStartText + i));
    startX_ = new QDoubleSpinBox(pattern);
    startY_ = new QDoubleSpinBox(pattern);
    for (QDoubleSpinBox* box : {startX_, startY_}) {
        box->setRange(-100000, 100000);
        box->setDecimals(0);
        box->setSuffix(QStringLiteral(" mm"));
    }
    startX_->setObjectName("StartX");
    startY_->setObjectName("StartY");
    startX_->setAccessibleName(UiText(1067) + QStringLiteral(" x"));
    startY_->setAccessibleName(UiText(1067) + QStringLiteral(" y"));
    // The coordinates can only be edited for the rule that starts at a given point.
    connect(starts_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool point = index == static_cast<int>(TTileOrigin::Kind::Point);
        startX_->setEnabled(point);
        startY_->setEnabled(point);
    });
    patternGrid->addWidget(patterns_, 0, 0, 1, 3);
    patternGrid->addWidget(new QLabel(UiText(1067), pattern), 1, 0);
    patternGrid->addWidget(starts_, 1, 1, 1, 2);
    patternGrid->addWidget(startX_, 2, 1);
    patternGrid->addWidget(startY_, 2, 2);
    groutRow->addWidget(pattern);
    layout->addWidget(groutPanel_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(UiText(6), this);
    ok_->setObjectName("Button1");
    ok_->setDefault(true);
    cancel_ = new QPushButton(UiText(7), this);
    cancel_->setObjectName("Button2");
    connect(ok_, &QPushButton::clicked, this, &TKaflePropForm1::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Until Run provides real heights, the whole wall goes to the painted band, at whatever height
    // wallHeight_ starts with.
    SetHeights(0, 0, wallHeight_, wallHeight_);
    FillGrout(0, colours::White);
    FillLayout(TileLayout::Straight, {});
    NameControls(this);
}

void TKaflePropForm1::SetHeights(int tiled, int decor, int painted, int wallHeight) {
    // A negative height becomes 0. Each band is then clamped to the wall on its own, and nothing
    // here checks that the three add up to it.
    wallHeight_ = std::max(0, wallHeight);
    SetPosition(kBottom, tiled);
    SetPosition(kMiddle, decor);
    SetPosition(kTop, painted);
}

void TKaflePropForm1::showEvent(QShowEvent* event) {
    // The up-downs take the wall's height as their maximum and the heights as they stand.
    SetHeights(positions_[kBottom], positions_[kMiddle], positions_[kTop], wallHeight_);
    QDialog::showEvent(event);
}

void TKaflePropForm1::ShowBands(bool shown) {
    bandPanel_->setVisible(shown);
}

void TKaflePropForm1::ShowGrout(bool shown) {
    groutPanel_->setVisible(shown);
}

void TKaflePropForm1::FillGrout(int width, Colour colour) {
    // Signals stay blocked while the list is rebuilt, so ColourChosen does not run on the
    // half-filled list; it is called once afterwards.
    const QSignalBlocker quiet(colours_);
    colours_->clear();
    const auto& known = GroutColours();
    int selected = -1;
    for (std::size_t i = 0; i < known.size(); ++i) {
        colours_->addItem(UiText(kFirstColourText + static_cast<int>(i)), QVariant::fromValue(known[i]));
        // With duplicate colours the first matching entry is selected.
        if (known[i] == colour && selected < 0) selected = static_cast<int>(i);
    }
    if (selected < 0) {
        // A colour that matches no known colour is kept as a user entry: with five known colours
        // it lands at index 5.
        colours_->addItem(UserColourName(), QVariant::fromValue(colour));
        selected = colours_->count() - 1;
    }
    colours_->setCurrentIndex(selected);
    ColourChosen(selected);
    groutWidth_->setValue(std::clamp(width, 0, kMaxGroutWidth));
}

void TKaflePropForm1::FillLayout(TileLayout layout, const TTileOrigin& origin) {
    const auto at = std::find(std::begin(kAllLayouts), std::end(kAllLayouts), layout);
    // A layout not found in kAllLayouts selects the first pattern.
    patterns_->setCurrentIndex(at == std::end(kAllLayouts) ? 0
                                                           : static_cast<int>(at - std::begin(kAllLayouts)));
    starts_->setCurrentIndex(static_cast<int>(origin.kind));
    startX_->setValue(origin.x);
    startY_->setValue(origin.y);
    const bool point = origin.kind == TTileOrigin::Kind::Point;
    // Set here as well as in the signal handler, because setCurrentIndex emits nothing when the
    // index is unchanged.
    startX_->setEnabled(point);
    startY_->setEnabled(point);
}

TileLayout TKaflePropForm1::Layout() const {
    const int index = patterns_->currentIndex();
    // No selection or an index out of range gives Straight.
    return index >= 0 && index < static_cast<int>(std::size(kAllLayouts)) ? kAllLayouts[index]
                                                                          : TileLayout::Straight;
}

TTileOrigin TKaflePropForm1::Origin() const {
    TTileOrigin origin;
    // The coordinates are read only for the Point rule; for the other rules they keep
    // TTileOrigin's defaults.
    origin.kind = static_cast<TTileOrigin::Kind>(std::clamp(starts_->currentIndex(), 0, 3));
    if (origin.kind == TTileOrigin::Kind::Point) {
        origin.x = startX_->value();
        origin.y = startY_->value();
    }
    return origin;
}

int TKaflePropForm1::GroutWidth() const {
    return groutWidth_->value();
}

Colour TKaflePropForm1::GroutColour() const {
    const QVariant data = colours_->currentData();
    // An empty list has no current data, and White is returned then.
    return data.isValid() ? data.value<Colour>() : colours::White;
}

void TKaflePropForm1::ColourChosen(int index) {
    // Index -1 means the list has no current item, so the swatch keeps its colour.
    if (index < 0) return;
    QPalette palette = swatch_->palette();
    palette.setColor(QPalette::Window, ToQColor(colours_->itemData(index).value<Colour>()));
    swatch_->setPalette(palette);
}

void TKaflePropForm1::SetPosition(Band band, int value) {
    // An up-down stands between 0 and its maximum, the wall's height.
    positions_[band] = std::clamp(value, 0, wallHeight_);
    edits_[band]->setText(QString::number(positions_[band]));
}

bool TKaflePropForm1::StepBand(Band band, int direction) {
    // One press moves the band by its own increment in the given direction: up from 50 with an
    // increment of 10 asks for 60.
    return MoveBand(band, positions_[band] + direction * kIncrements[band]);
}

bool TKaflePropForm1::MoveBand(Band band, int value) {
    // Heights above the wall are refused here and negative ones inside Changing; the other bands
    // are adjusted before this band takes its new value, and a refused move changes nothing.
    if (value > wallHeight_ || !Changing(band, value)) return false;
    SetPosition(band, value);
    return true;
}

// The other bands follow one that changes, so that the three keep the wall's height; the bands
// set here run no rule of their own.
bool TKaflePropForm1::Changing(Band band, int value) {
    if (value < 0) return false;
    const int wall = wallHeight_;
    switch (band) {
        case kBottom:
            // With no painted band the decor band takes the rest: on a 250 wall, a tiled height of
            // 100 leaves a decor of 150; otherwise the painted band takes what remains after the
            // tiled and decor bands.
            if (positions_[kTop] <= 0)
                SetPosition(kMiddle, wall - value);
            else
                SetPosition(kTop, wall - value - positions_[kMiddle]);
            return true;
        case kMiddle:
            // Refused when the decor and tiled bands together would be taller than the wall: on a
            // 250 wall, tiled 100 and decor 200 leave -50.
            if (wall - value - positions_[kBottom] < 0) return false;
            SetPosition(kTop, wall - value - positions_[kBottom]);
            return true;
        case kTop: {
            // Rest is what the tiled band would get. On a 250 wall with decor 40, a painted height
            // of 230 leaves -20: the decor band shrinks to 20 and the tiled band gets 0.
            const int rest = wall - value - positions_[kMiddle];
            // When the decor band is too small to absorb the overflow, both lower bands are
            // emptied.
            if (rest < 0 && positions_[kMiddle] < -rest) {
                SetPosition(kMiddle, 0);
                SetPosition(kBottom, 0);
                return true;
            }
            if (rest < 0) SetPosition(kMiddle, positions_[kMiddle] + rest);
            SetPosition(kBottom, wall - value - positions_[kMiddle]);
            return true;
        }
    }
    // Reached only for a value outside the three bands.
    return false;
}

void TKaflePropForm1::Typed(Band band, const QString& text) {
    bool ok = false;
    int value = text.toInt(&ok);
    // Text that is not a number counts as 0.
    if (!ok) value = 0;
    if (value < wallHeight_) {
        // The field keeps what is typed; only its up-down moves.
        positions_[band] = std::max(0, value);
        return;
    }
    // A band of the whole wall leaves nothing to the other two.
    for (int other = kTop; other <= kBottom; ++other)
        if (other != band) SetPosition(static_cast<Band>(other), 0);
    SetPosition(band, wallHeight_);
}

void TKaflePropForm1::Confirm() {
    // While the sum is off, OK leaves the dialog open and shows nothing.
    if (bandPanel_->isHidden() ||
        positions_[kBottom] + positions_[kMiddle] + positions_[kTop] == wallHeight_) {
        resultFlag_ = false;
        accept();
    }
}

bool TKaflePropForm1::Run(QWidget* parent, DesignController& controller, const SurfaceRef& surface) {
    TTileSettings settings;
    // Without settings for the surface, no dialog is shown.
    if (!controller.TileSettingsOf(surface, settings)) return false;
    TKaflePropForm1 dialog(parent);
    dialog.SetHeights(settings.tiledBand, settings.decorBand, settings.paintedBand,
                      DesignController::kWallHeight);
    dialog.ShowBands(settings.wall);
    dialog.ShowGrout(settings.groutShown);
    dialog.FillGrout(settings.groutWidth, settings.groutColour);
    dialog.FillLayout(settings.layout, settings.origin);
    // Cancel, or a result flag left set, ends here without applying anything.
    if (dialog.exec() != QDialog::Accepted || dialog.ResultFlag()) return false;
    if (settings.wall) {
        settings.tiledBand = dialog.TiledHeight();
        settings.decorBand = dialog.DecorHeight();
        settings.paintedBand = dialog.PaintedHeight();
    }
    // The pattern and start controls share the grout panel, so they are written back only when
    // that panel is shown.
    if (settings.groutShown) {
        settings.groutWidth = dialog.GroutWidth();
        settings.groutColour = dialog.GroutColour();
        settings.layout = dialog.Layout();
        settings.origin = dialog.Origin();
    }
    const OperationResult result = controller.ApplyTileSettings(surface, settings);
    if (!result.Succeeded()) {
        // The controller's failure reason is shown as given, and the settings are not kept.
        QMessageBox::warning(parent, UiText(12), QString::fromStdString(result.reason));
        return false;
    }
    return true;
}

}  // namespace ardelio
