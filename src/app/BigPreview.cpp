/*
 * Shows one picture in a tool dialog under the given name. The picture is stretched over a white
 * area above a fixed 32-pixel bar with a single OK button. The label's event filter rescales the
 * kept original on every resize, so repeated resizes never blur it.
 */
#include "app/BigPreview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/UiSupport.h"

namespace ardelio {

TBigPrevForm1::TBigPrevForm1(const QString& name, const QImage& picture, int listPanelHeight, QWidget* parent)
    : QDialog(parent), picture_(picture) {
    setObjectName("BigPrevForm1");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* area = new QWidget(this);
    area->setAutoFillBackground(true);
    QPalette white = area->palette();
    white.setColor(QPalette::Window, Qt::white);
    area->setPalette(white);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    image_ = new QLabel(area);
    image_->setObjectName("image");
    image_->setAlignment(Qt::AlignCenter);
    image_->setMinimumSize(1, 1);
    // The Ignored policy and the 1×1 minimum let the window shrink below the picture; otherwise
    // the label's pixmap would hold it open.
    image_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    image_->installEventFilter(this);
    areaLayout->addWidget(image_);
    layout->addWidget(area, 1);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(32);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->addStretch();
    auto* ok = new QPushButton(UiText(6), bar);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    barLayout->addWidget(ok);
    layout->addWidget(bar);
    NameControls(this);

    // Width is at least 120. Height is the picture, plus a list panel clamped at 0, plus the
    // 32-pixel bar. For example, 80×60 with panel −5 gives 120×92.
    resize(std::max(picture.width(), 120), picture.height() + std::max(listPanelHeight, 0) + 32);
    // Without a primary screen the dialog stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool TBigPrevForm1::eventFilter(QObject* watched, QEvent* event) {
    // The picture fills the area whatever size the window takes.
    if (watched == image_ && event->type() == QEvent::Resize && !picture_.isNull())
        image_->setPixmap(QPixmap::fromImage(
            picture_.scaled(image_->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    return QDialog::eventFilter(watched, event);
}

}  // namespace ardelio
