#include "app/QtUiHooks.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>
#include <utility>
#include <vector>

#include "app/StatusWindow.h"
#include "app/UiSupport.h"
#include "app/UiThread.h"

namespace ardelio {

namespace {

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

bool Within(const QObject* target, const QWidget* area) {
    return area && target->isWidgetType() &&
           (target == area || area->isAncestorOf(static_cast<const QWidget*>(target)));
}

// Off the window's thread, call(hooks) is posted there (and dropped if the hooks are gone by
// then) and true comes back; on it, false: the caller goes on itself.
template <typename Call>
bool PostedToUi(const std::shared_ptr<QtUiHooks*>& self, Call call) {
    if (OnUiThread()) return false;
    PostToUi([self, call = std::move(call)] {
        if (*self) call(**self);
    });
    return true;
}

}  // namespace

// While a transfer runs on the window's thread, input reaches the transfer's cancel control and
// what a dialog or menu opened meanwhile shows, nothing else: the operation that waits for the
// file (maybe in a dialog that was already open) is still under way. A mouse release is handed
// over once the transfer has ended, so that what its press began ends as it would have.
class TransferInputGate : public QObject {
public:
    explicit TransferInputGate(QWidget* cancel)
        : cancel_(cancel),
          modalBefore_(QApplication::activeModalWidget()),
          popupBefore_(QApplication::activePopupWidget()) {
        qApp->installEventFilter(this);
    }
    ~TransferInputGate() override {
        qApp->removeEventFilter(this);
        for (auto& [target, event] : held_)
            if (target) QCoreApplication::postEvent(target, event.release());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsInput(event->type())) return false;
        const QWidget* modal = QApplication::activeModalWidget();
        const QWidget* popup = QApplication::activePopupWidget();
        // A widget window hands its input on to its widgets, which are judged here.
        if (watched->inherits("QWidgetWindow") || Within(watched, cancel_) ||
            (modal != modalBefore_ && Within(watched, modal)) ||
            (popup != popupBefore_ && Within(watched, popup)))
            return false;
        if (event->type() == QEvent::MouseButtonRelease)
            held_.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }

private:
    QPointer<QWidget> cancel_;
    QPointer<QWidget> modalBefore_;
    QPointer<QWidget> popupBefore_;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

QtUiHooks::QtUiHooks(TFormStatus* status) : status_(status) {}

QtUiHooks::~QtUiHooks() {
    *self_ = nullptr;
    while (busyDepth_ > 0)
        SetBusyCursor(false);
}

// A worker's questions are asked on the window's thread; its reports are posted there. A busy
// cursor is for the window's thread only: a worker does not keep the user waiting.
MessageResult QtUiHooks::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                                     MessageButtons buttons) {
    if (!OnUiThread()) {
        const std::function<MessageResult()> ask = [text = std::string(text), caption = std::string(caption),
                                                    icon, buttons] {
            return Ui().ShowMessage(text, caption, icon, buttons);
        };
        return AskOnUi(ask, buttons == MessageButtons::Ok ? MessageResult::Ok : MessageResult::No);
    }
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
    if (!OnUiThread()) return;
    // Paint and timers, but no clicks or keys that could start another operation meanwhile.
    const EventPump pump;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A thread runs one transfer at a time: the waits do not nest.
void QtUiHooks::TransferWaitBegins() {
    if (OnUiThread() && cancelControl_) gate_ = std::make_unique<TransferInputGate>(cancelControl_);
}

void QtUiHooks::TransferWaitEnds() {
    if (OnUiThread()) gate_.reset();
}

void QtUiHooks::ProcessEventsDuringTransfer() {
    if (!OnUiThread()) return;
    if (!gate_) return ProcessPendingEvents();
    const EventPump pump;
    QApplication::processEvents();
}

void QtUiHooks::SetBusyCursor(bool busy) {
    if (!OnUiThread()) return;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++busyDepth_;
    } else if (busyDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --busyDepth_;
    }
}

void QtUiHooks::Begin(long long minimum, long long maximum, std::string_view text) {
    if (PostedToUi(self_, [minimum, maximum, text = std::string(text)](QtUiHooks& hooks) {
            hooks.Begin(minimum, maximum, text);
        }))
        return;
    maximum_ = maximum;
    if (onProgress) onProgress(minimum, maximum);
    if (status_) status_->ShowTransfer(minimum, maximum);
}

void QtUiHooks::Step(long long position, std::string_view text) {
    if (PostedToUi(self_,
                   [position, text = std::string(text)](QtUiHooks& hooks) { hooks.Step(position, text); }))
        return;
    if (onProgress) onProgress(position, maximum_);
    if (status_) status_->ShowTransfer(position, maximum_);
}

void QtUiHooks::End(std::string_view text) {
    if (PostedToUi(self_, [text = std::string(text)](QtUiHooks& hooks) { hooks.End(text); })) return;
    // A maximum of 0 hides the bar again.
    maximum_ = 0;
    if (onProgress) onProgress(0, 0);
    if (status_) status_->ShowTransfer(0, 0);
}

void QtUiHooks::SetMeterText(std::string_view text) {
    if (PostedToUi(self_, [text = std::string(text)](QtUiHooks& hooks) { hooks.SetMeterText(text); })) return;
    if (onMeterText) onMeterText(std::string(text));
}

void QtUiHooks::SetStatusText(std::string_view text) {
    if (PostedToUi(self_, [text = std::string(text)](QtUiHooks& hooks) { hooks.SetStatusText(text); }))
        return;
    if (onStatusText) onStatusText(std::string(text));
}

}  // namespace ardelio
