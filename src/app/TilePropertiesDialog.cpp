/*
 * A modal dialog that shows one catalogue tile: its picture, scaled to fit a 240-pixel square,
 * above three selectable lines with the producer and collection of the tile's collection node and
 * the tile's name. ShowTile fills every part from the tile, or only the captions when there is no
 * tile, and the constructor calls it with none so the lines are never blank. Run builds the dialog
 * on the stack, shows one tile and waits until it is closed.
 */
#include "app/TilePropertiesDialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UiSupport.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"
#include "platform/Bitmap.h"

namespace ardelio {

namespace {

constexpr int kProducerText = 120, kCollectionText = 114, kNameText = 121;

QString Joined(int text, const std::string& value) {
    // An empty value leaves the caption alone, with no trailing space.
    return value.empty() ? UiText(text) : UiText(text) + " " + QString::fromStdString(value);
}

}  // namespace

QImage TilePicture(TTile& tile) {
    const std::unique_ptr<Bitmap> bitmap = tile.LoadPicture();
    // A missing or empty bitmap yields a null image, which ShowTile shows as an empty picture.
    if (!bitmap || bitmap->IsEmpty()) return {};
    // Rows of blue, green, red bytes, padded to 4 bytes.
    return QImage(bitmap->Bits(), bitmap->Width(), bitmap->Height(), static_cast<qsizetype>(bitmap->Stride()),
                  QImage::Format_BGR888)
        .copy();
}

TTilePropertiesForm1::TTilePropertiesForm1(QWidget* parent) : QDialog(parent) {
    setObjectName("TilePropertiesForm1");
    setWindowTitle(UiText(84));
    auto* layout = new QVBoxLayout(this);
    auto* preview = new QGroupBox(UiText(113), this);
    auto* previewLayout = new QVBoxLayout(preview);
    pictureLabel_ = new QLabel(preview);
    pictureLabel_->setFixedSize(kPictureSide, kPictureSide);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    previewLayout->addWidget(pictureLabel_, 0, Qt::AlignHCenter);
    layout->addWidget(preview);
    // The lines run producer, collection, name, which is the order ShowTile fills them and the
    // order Line reads them.
    for (QLabel*& line : lines_) {
        line = new QLabel(this);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(line);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = new QPushButton(UiText(137), this);
    close_->setObjectName("Button1");
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ShowTile(nullptr);
    NameControls(this);
}

void TTilePropertiesForm1::ShowTile(TTile* tile) {
    tile_ = tile;
    // A tile without a collection node still shows its name, with empty producer and collection
    // values.
    const TTileTreeNode* collection = tile ? tile->collection : nullptr;
    lines_[0]->setText(Joined(kProducerText, collection ? collection->Producer() : std::string()));
    lines_[1]->setText(Joined(kCollectionText, collection ? collection->Name() : std::string()));
    lines_[2]->setText(Joined(kNameText, tile ? tile->name : std::string()));
    picture_ = tile ? TilePicture(*tile) : QImage();
    if (!picture_.isNull())
        picture_ = picture_.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pictureLabel_->setPixmap(picture_.isNull() ? QPixmap() : QPixmap::fromImage(picture_));
}

QString TTilePropertiesForm1::Line(int index) const {
    // An index outside 0..2 returns an empty string instead of reading past the array.
    return index >= 0 && index < 3 ? lines_[index]->text() : QString();
}

void TTilePropertiesForm1::Run(QWidget* parent, TTile* tile) {
    TTilePropertiesForm1 dialog(parent);
    dialog.ShowTile(tile);
    dialog.exec();
}

}  // namespace ardelio
