/*
 * A small frameless, always-on-top tool window with a header, the program icon, a message line and
 * a progress bar, through which long operations ask the user to wait or report progress. ShowWait
 * shows the message without the bar, while BeginProgress, StepProgress and EndProgress show the
 * bar, move it and then close the window. Each of these flushes pending non-input events so the
 * text and bar are painted while the caller keeps the thread busy. The timer started by the
 * constructor hides the window once when it fires, and any hide before then stops it.
 */
#include "app/StatusWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include "app/ProgramIcon.h"
#include "app/UiSupport.h"

namespace ardelio {

namespace {

constexpr int kWidth = 392, kHeight = 81, kHeaderHeight = 24;
// The header colour the constructor paints with; showEvent and changeEvent repaint it in
// kHeaderColour.
const QColor kStoredHeaderColour{44, 7, 0};

void ProcessPending() {
    // User input is left queued, so the user cannot act on the main window while its operation
    // runs on this thread.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

TFormStatus::TFormStatus(QWidget* mainWindow, std::chrono::milliseconds interval)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      mainWindow_(mainWindow) {
    setObjectName("FormStatus");
    setFixedSize(kWidth, kHeight);
    setWindowTitle(UiText(0));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    header_ = new QLabel(UiText(0), this);
    header_->setObjectName("header");
    header_->setGeometry(0, 0, kWidth, kHeaderHeight);
    header_->setAlignment(Qt::AlignCenter);
    header_->setAutoFillBackground(true);
    QFont headerFont("Arial Black");
    headerFont.setPointSize(8);
    headerFont.setBold(true);
    header_->setFont(headerFont);
    PaintHeader(kStoredHeaderColour);

    icon_ = new QLabel(this);
    icon_->setObjectName("icon");
    // Centred vertically in the body below the header: 24 + (81 - 24 - 32) / 2 = 36.
    icon_->setGeometry(12, kHeaderHeight + (kHeight - kHeaderHeight - 32) / 2, 32, 32);
    icon_->setPixmap(ProgramIcon(32));

    message_ = new QLabel(UiText(10), this);
    message_->setObjectName("message");
    message_->setGeometry(56, kHeaderHeight + 6, kWidth - 64, 22);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setGeometry(56, kHeaderHeight + 32, 325, 16);
    progress_->setRange(0, 100);
    progress_->setTextVisible(false);
    progress_->hide();

    timer_ = new QTimer(this);
    timer_->setInterval(static_cast<int>(interval.count()));
    // Hiding by any route sends hideEvent, which stops the timer, so this fires at most once and
    // only if nothing has hidden the window first.
    connect(timer_, &QTimer::timeout, this, [this] {
        hide();
        timer_->stop();
    });
    timer_->start();
}

void TFormStatus::PaintHeader(const QColor& colour) {
    QPalette palette = header_->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    header_->setPalette(palette);
}

void TFormStatus::CentreOnMainWindow() {
    // Without a visible main window the window stays wherever it last stood.
    if (!mainWindow_ || !mainWindow_->isVisible()) return;
    const QRect frame = mainWindow_->frameGeometry();
    // A frame centred at (500, 400) puts the top-left corner at (500 - 196, 400 - 40) = (304,
    // 360).
    move(frame.center() - QPoint(kWidth / 2, kHeight / 2));
}

void TFormStatus::ShowNow() {
    CentreOnMainWindow();
    show();
    raise();
    // Painted at once rather than at the next turn of the event loop, which a busy caller may not
    // reach for a while.
    repaint();
    ProcessPending();
}

void TFormStatus::ShowWait(const QString& message) {
    progress_->hide();
    message_->setText(message);
    ShowNow();
}

void TFormStatus::BeginProgress(int minimum, int maximum, const QString& message) {
    progress_->setVisible(true);
    progress_->setValue(0);
    // A maximum below the minimum is raised to the minimum, so the range is never inverted.
    progress_->setRange(minimum, std::max(minimum, maximum));
    message_->setText(message);
    // Shown first: showing hides the bar, which the caller wants now.
    ShowNow();
    // showEvent hides the bar when the window was not yet visible, so the bar is shown again after
    // ShowNow.
    progress_->setVisible(true);
    progress_->repaint();
    ProcessPending();
}

void TFormStatus::StepProgress(int position, const QString& message) {
    progress_->setValue(position);
    message_->setText(message);
    // The window is not shown again here, so a step after the timer has hidden it changes only the
    // hidden labels.
    ProcessPending();
}

void TFormStatus::EndProgress(const QString& message) {
    message_->setText(message);
    progress_->setValue(progress_->maximum());
    close();
    progress_->hide();
    ProcessPending();
}

void TFormStatus::ShowTransfer(long long position, long long maximum) {
    // A zero or negative maximum cannot give a percentage, so the bar is hidden instead.
    if (maximum <= 0) {
        progress_->hide();
        return;
    }
    // Transfers update a window that is already showing and never bring it up.
    if (!isVisible()) return;
    // Per cent, so that files beyond the range of int still move the bar.
    progress_->setRange(0, 100);
    // Position is clamped to [0, maximum] before scaling: 3 000 000 000 out of 6 000 000 000 gives
    // 50, and a position beyond the maximum gives 100.
    progress_->setValue(static_cast<int>(std::clamp(position, 0LL, maximum) * 100 / maximum));
    progress_->show();
}

QString TFormStatus::Message() const {
    return message_->text();
}

void TFormStatus::showEvent(QShowEvent* event) {
    // Each show starts without the bar; BeginProgress brings it back afterwards.
    progress_->hide();
    // The header reads the same whether or not the window manager activates the window.
    PaintHeader(kHeaderColour);
    QWidget::showEvent(event);
}

void TFormStatus::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

void TFormStatus::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) PaintHeader(kHeaderColour);
    QWidget::changeEvent(event);
}

}  // namespace ardelio
