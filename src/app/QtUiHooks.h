#pragma once
// The desktop program's answers to what model code asks of the user interface: message boxes,
// the hourglass cursor, the processing of pending events, and progress in the status window.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "platform/Progress.h"
#include "platform/UiHooks.h"

namespace ardelio {

class TFormStatus;
class TransferInputGate;

// Also the progress of downloads: the status window's bar and the foot strip's meter.
class QtUiHooks : public UiHooks, public Progress {
public:
    explicit QtUiHooks(TFormStatus* status = nullptr);
    ~QtUiHooks() override;

    MessageResult ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void ProcessPendingEvents() override;
    void TransferWaitBegins() override;
    void TransferWaitEnds() override;
    void ProcessEventsDuringTransfer() override;
    void SetBusyCursor(bool busy) override;
    void Begin(long long minimum, long long maximum, std::string_view text) override;
    void Step(long long position, std::string_view text) override;
    void End(std::string_view text) override;
    void SetMeterText(std::string_view text) override;
    void SetStatusText(std::string_view text) override;

    void SetStatusWindow(TFormStatus* status) { status_ = status; }
    // The control that cancels a transfer: while one runs on the window's thread, the only one
    // that answers input (none: input waits until the transfer has ended).
    void SetCancelControl(QWidget* control) { cancelControl_ = control; }
    // The foot strip of the main window takes these once it has its labels.
    std::function<void(const std::string&)> onStatusText;
    std::function<void(const std::string&)> onMeterText;
    std::function<void(long long position, long long maximum)> onProgress;

private:
    // What a worker posts finds these hooks through it, or finds them gone.
    std::shared_ptr<QtUiHooks*> self_ = std::make_shared<QtUiHooks*>(this);
    QPointer<TFormStatus> status_;
    QPointer<QWidget> cancelControl_;
    std::unique_ptr<TransferInputGate> gate_;  // while a transfer runs on the window's thread
    int busyDepth_ = 0;
    long long maximum_ = 0;
};

}  // namespace ardelio
