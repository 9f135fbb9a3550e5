#include "app/QtUiHooks.h"

#include <QApplication>
#include <QMessageBox>

#include "app/StatusWindow.h"
#include "app/UiSupport.h"

namespace ardelio {

QtUiHooks::~QtUiHooks() {
    while (busyDepth_ > 0)
        SetBusyCursor(false);
}

MessageResult QtUiHooks::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                                     MessageButtons buttons) {
    // Not over the status window, which goes out of the way below.
    QWidget* owner = QApplication::activeWindow();
    if (owner == status_.data()) owner = nullptr;
    QMessageBox box(owner);
    box.setObjectName("messageBox");
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
    box.setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    switch (icon) {
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
    }
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else if (buttons == MessageButtons::RetryCancel) {
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // The status window stays on top of everything: it would cover the question.
    const bool statusShown = status_ && status_->isVisible();
    if (statusShown) status_->hide();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    QApplication::restoreOverrideCursor();
    if (statusShown && status_) status_->show();
    if (buttons == MessageButtons::Ok) return MessageResult::Ok;
    return answer == QMessageBox::Yes || answer == QMessageBox::Retry ? MessageResult::Yes
                                                                      : MessageResult::No;
}

void QtUiHooks::ProcessPendingEvents() {
    // Paint and timers, but no clicks or keys that could start another operation meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtUiHooks::SetBusyCursor(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

void QtUiHooks::Begin(long long minimum, long long maximum, std::string_view) {
    maximum_ = maximum;
    if (onProgress) onProgress(minimum, maximum);
    if (status_) status_->ShowTransfer(minimum, maximum);
}

void QtUiHooks::Step(long long position, std::string_view) {
    if (onProgress) onProgress(position, maximum_);
    if (status_) status_->ShowTransfer(position, maximum_);
}

void QtUiHooks::End(std::string_view) {
    // A maximum of 0 hides the bar again.
    maximum_ = 0;
    if (onProgress) onProgress(0, 0);
    if (status_) status_->ShowTransfer(0, 0);
}

void QtUiHooks::SetMeterText(std::string_view text) {
    if (onMeterText) onMeterText(std::string(text));
}

void QtUiHooks::SetStatusText(std::string_view text) {
    if (onStatusText) onStatusText(std::string(text));
}

}  // namespace ardelio
