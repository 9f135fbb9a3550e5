/*
 * Renders a copy of the scene on a worker thread, shows each frame as it arrives, and saves the
 * shown picture on a second worker. Start cancels and joins any running worker, bumps generation_
 * and starts a new one that runs ProgressivePhoto; every frame is turned into a QImage on the
 * worker and handed to ShowFrame on the GUI thread by a queued call. ShowFrame drops frames whose
 * generation is no longer current, so a late frame from an earlier size never replaces the new
 * picture. cancel_ is the one flag read across threads; the destructor sets it and joins both
 * threads.
 */
#include "app/PhotoDialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "app/UiSupport.h"
#include "photo/PhotoPicture.h"
#include "platform/Bitmap.h"

namespace ardelio {

namespace {

// The first two entries of the size list; the view size passed to the constructor is appended as
// the third, so a 1000×600 view is offered after 1920×1080.
constexpr QSize kSizes[] = {{1280, 720}, {1920, 1080}};

// An empty bitmap gives a null image, which ShowFrame treats as no new picture. copy() gives the
// image its own pixels, because the wrapped bytes belong to the bitmap and go with it.
QImage ImageOf(const Bitmap& bitmap) {
    if (bitmap.IsEmpty()) return {};
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                  QImage::Format_BGR888)
        .copy();
}

// Rows are copied one by one, 3 × width bytes each, because QImage pads every scanline to a
// multiple of 4 bytes: a 1281-pixel row holds 3843 bytes of pixels in a 3844-byte line.
Bitmap BitmapOf(const QImage& image) {
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    Bitmap bitmap(bgr.width(), bgr.height());
    for (int y = 0; y < bgr.height(); ++y)
        std::copy_n(bgr.constScanLine(y), 3 * bgr.width(), bitmap.ScanLine(y));
    return bitmap;
}

}  // namespace

PhotoDialog::PhotoDialog(photo::PhotoScene scene, QSize viewSize, QWidget* parent, photo::PhotoBudget budget)
    : QDialog(parent), scene_(std::move(scene)), budget_(budget), viewSize_(viewSize) {
    setObjectName("PhotoDialog");
    setWindowTitle(UiText(1102));
    pictureLabel_ = new QLabel(this);
    pictureLabel_->setObjectName("photoPicture");
    pictureLabel_->setAccessibleName(UiText(1116));
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setMinimumSize(640, 360);
    pictureLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pictureLabel_->setStyleSheet("background: black;");
    status_ = new QLabel(UiText(1109), this);
    status_->setObjectName("photoStatus");

    auto* sizeLabel = new QLabel(UiText(1103), this);
    // The items are added before the connection to Start is made, so filling the list, which makes
    // the first item current, starts no render; Start is called once at the end.
    size_ = new QComboBox(this);
    size_->setObjectName("photoSize");
    size_->setAccessibleName(UiText(1103));
    sizeLabel->setBuddy(size_);
    for (const QSize& size : kSizes)
        size_->addItem(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()), size);
    size_->addItem(UiText(1104).arg(viewSize.width()).arg(viewSize.height()), viewSize);
    stop_ = new QPushButton(UiText(1105), this);
    stop_->setObjectName("photoStop");
    again_ = new QPushButton(UiText(1108), this);
    again_->setObjectName("photoAgain");
    save_ = new QPushButton(UiText(1106), this);
    save_->setObjectName("photoSave");
    auto* close = new QPushButton(UiText(1107), this);
    close->setObjectName("photoClose");

    auto* controls = new QHBoxLayout;
    controls->addWidget(sizeLabel);
    controls->addWidget(size_);
    controls->addWidget(status_, 1);
    for (QPushButton* button : {stop_, again_, save_, close})
        controls->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pictureLabel_, 1);
    layout->addLayout(controls);

    // Choosing any size restarts the render at that size.
    connect(size_, &QComboBox::currentIndexChanged, this, &PhotoDialog::Start);
    connect(again_, &QPushButton::clicked, this, &PhotoDialog::Start);
    connect(stop_, &QPushButton::clicked, this, &PhotoDialog::Stop);
    connect(save_, &QPushButton::clicked, this, &PhotoDialog::ChooseFileAndSave);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    NameControls(this);
    resize(960, 600);
    Start();
}

// The render is cancelled first so Run returns soon; the save has no cancel, so its join waits for
// the write to end.
PhotoDialog::~PhotoDialog() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    if (saver_.joinable()) saver_.join();
}

QSize PhotoDialog::ChosenSize() const {
    return size_->currentData().toSize();
}

QString PhotoDialog::Status() const {
    return status_->text();
}

// The order matters: cancel_ is cleared only after the old worker has joined, or it could miss the
// cancel; the new generation makes frames it already queued be dropped.
void PhotoDialog::Start() {
    // The worker stops within a row of pixels when cancelled, so the join is short.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    cancel_ = false;
    const int generation = ++generation_;
    const QSize size = ChosenSize();
    rendering_ = true;
    stop_->setEnabled(true);
    status_->setText(UiText(1109));
    // The scene is copied into the worker, so scene_ stays whole for the next start while the copy
    // is moved into ProgressivePhoto.
    worker_ = std::thread([this, scene = scene_, size, generation]() mutable {
        auto post = [this, generation](QImage image, photo::PhotoFrame frame) {
            // The bitmap is cleared so the queued call carries only the QImage copy of the pixels.
            frame.picture = Bitmap();
            QMetaObject::invokeMethod(
                this,
                [this, image = std::move(image), frame, generation] { ShowFrame(image, frame, generation); },
                Qt::QueuedConnection);
        };
        try {
            photo::ProgressivePhoto photo(std::move(scene), size.width(), size.height());
            photo.Run(budget_, cancel_,
                      [&post](const photo::PhotoFrame& frame) { post(ImageOf(frame.picture), frame); });
        } catch (const std::exception& e) {
            const QString why = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(
                this,
                [this, why, generation] {
                    if (generation != generation_) return;
                    rendering_ = false;
                    stop_->setEnabled(false);
                    status_->setText(UiText(1115).arg(why));
                    emit RenderingEnded();
                },
                Qt::QueuedConnection);
        }
    });
}

// Only the flag is set; rendering_ and the status change when a frame marked finished reaches
// ShowFrame.
void PhotoDialog::Stop() {
    cancel_ = true;
    stop_->setEnabled(false);
}

void PhotoDialog::ShowFrame(const QImage& image, const photo::PhotoFrame& frame, int generation) {
    if (generation != generation_) return;
    // A null image, as from an empty bitmap, keeps the picture already shown.
    if (!image.isNull()) {
        picture_ = image;
        ShowPicture();
    }
    const QString seconds = QString::number(frame.seconds, 'f', 1);
    if (frame.finished) {
        rendering_ = false;
        stop_->setEnabled(false);
        // The text depends on whether the run was cancelled when the last frame arrives.
        status_->setText(UiText(cancel_ ? 1112 : 1111).arg(frame.samples).arg(seconds));
    } else if (!frame.preview) {
        // Seconds left are rounded half up: 4.5 shows 5, 4.4 shows 4. Preview frames change only
        // the picture, not the status.
        status_->setText(UiText(1110).arg(frame.samples).arg(static_cast<int>(frame.secondsLeft + 0.5)));
    }
    emit FrameShown();
    if (frame.finished) emit RenderingEnded();
}

void PhotoDialog::ShowPicture() {
    if (picture_.isNull()) return;
    // picture_ keeps its full size and each call scales from it: 1920×1080 in an 800×500 label is
    // shown at 800×450.
    pictureLabel_->setPixmap(QPixmap::fromImage(picture_).scaled(pictureLabel_->size(), Qt::KeepAspectRatio,
                                                                 Qt::SmoothTransformation));
}

void PhotoDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ShowPicture();
}

void PhotoDialog::ChooseFileAndSave() {
    if (picture_.isNull()) return;
    const QString chosen = QFileDialog::getSaveFileName(this, UiText(1117), QString(),
                                                        QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png)"));
    if (chosen.isEmpty()) return;
    // A name the photo code does not take as a picture file gets .jpg through WithExtension.
    SaveTo(photo::IsPictureFileName(chosen.toStdString()) ? chosen : WithExtension(chosen, ".jpg"));
}

void PhotoDialog::SaveTo(const QString& path) {
    // Only one saver thread exists at a time; a save started during another waits on the GUI
    // thread for it to end.
    if (saver_.joinable()) saver_.join();
    save_->setEnabled(false);
    // The image is captured by value, so frames that replace picture_ later do not change what is
    // written. The button stays disabled until the result comes back.
    saver_ = std::thread([this, image = picture_, file = path.toStdString(), path] {
        const bool saved = photo::SavePicture(BitmapOf(image), file);
        QMetaObject::invokeMethod(
            this,
            [this, saved, path] {
                save_->setEnabled(true);
                status_->setText(saved ? UiText(1113).arg(path) : UiText(1114));
                emit Saved(saved);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace ardelio
