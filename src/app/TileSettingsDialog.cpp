#include "app/TileSettingsDialog.h"

#include <QComboBox>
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

constexpr int kFirstColourText = 98;
constexpr int kMaxBandDigits = 4;
QString UserColourName() {
    return UiText(1015);
}
// Top, middle and bottom band.
QString BandName(std::size_t band) {
    return UiText(1016 + static_cast<int>(band));
}

QColor ToQColor(Colour colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// A wall with its painted, decor and tiled bands, top to bottom.
QPixmap WallPicture() {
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
    for (int b = kTop; b <= kBottom; ++b) {
        const auto band = static_cast<Band>(b);
        auto* edit = new QLineEdit(bands);
        edit->setObjectName(kEditNames[b]);
        edit->setMaxLength(kMaxBandDigits);
        edit->setAccessibleName(BandName(b));
        DigitKeyFilter::Install(edit);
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

    SetHeights(0, 0, wallHeight_, wallHeight_);
    FillGrout(0, colours::White);
    NameControls(this);
}

void TKaflePropForm1::SetHeights(int tiled, int decor, int painted, int wallHeight) {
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
    const QSignalBlocker quiet(colours_);
    colours_->clear();
    const auto& known = GroutColours();
    int selected = -1;
    for (std::size_t i = 0; i < known.size(); ++i) {
        colours_->addItem(UiText(kFirstColourText + static_cast<int>(i)), QVariant::fromValue(known[i]));
        if (known[i] == colour && selected < 0) selected = static_cast<int>(i);
    }
    if (selected < 0) {
        colours_->addItem(UserColourName(), QVariant::fromValue(colour));
        selected = colours_->count() - 1;
    }
    colours_->setCurrentIndex(selected);
    ColourChosen(selected);
    groutWidth_->setValue(std::clamp(width, 0, kMaxGroutWidth));
}

int TKaflePropForm1::GroutWidth() const {
    return groutWidth_->value();
}

Colour TKaflePropForm1::GroutColour() const {
    const QVariant data = colours_->currentData();
    return data.isValid() ? data.value<Colour>() : colours::White;
}

void TKaflePropForm1::ColourChosen(int index) {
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
    return MoveBand(band, positions_[band] + direction * kIncrements[band]);
}

bool TKaflePropForm1::MoveBand(Band band, int value) {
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
            if (positions_[kTop] <= 0)
                SetPosition(kMiddle, wall - value);
            else
                SetPosition(kTop, wall - value - positions_[kMiddle]);
            return true;
        case kMiddle:
            if (wall - value - positions_[kBottom] < 0) return false;
            SetPosition(kTop, wall - value - positions_[kBottom]);
            return true;
        case kTop: {
            const int rest = wall - value - positions_[kMiddle];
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
    return false;
}

void TKaflePropForm1::Typed(Band band, const QString& text) {
    bool ok = false;
    int value = text.toInt(&ok);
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
    if (bandPanel_->isHidden() ||
        positions_[kBottom] + positions_[kMiddle] + positions_[kTop] == wallHeight_) {
        resultFlag_ = false;
        accept();
    }
}

bool TKaflePropForm1::Run(QWidget* parent, DesignController& controller, const SurfaceRef& surface) {
    TTileSettings settings;
    if (!controller.TileSettingsOf(surface, settings)) return false;
    TKaflePropForm1 dialog(parent);
    dialog.SetHeights(settings.tiledBand, settings.decorBand, settings.paintedBand,
                      DesignController::kWallHeight);
    dialog.ShowBands(settings.wall);
    dialog.ShowGrout(settings.groutShown);
    dialog.FillGrout(settings.groutWidth, settings.groutColour);
    if (dialog.exec() != QDialog::Accepted || dialog.ResultFlag()) return false;
    if (settings.wall) {
        settings.tiledBand = dialog.TiledHeight();
        settings.decorBand = dialog.DecorHeight();
        settings.paintedBand = dialog.PaintedHeight();
    }
    if (settings.groutShown) {
        settings.groutWidth = dialog.GroutWidth();
        settings.groutColour = dialog.GroutColour();
    }
    const OperationResult result = controller.ApplyTileSettings(surface, settings);
    if (!result.Succeeded()) {
        QMessageBox::warning(parent, UiText(12), QString::fromStdString(result.reason));
        return false;
    }
    return true;
}

}  // namespace ardelio
