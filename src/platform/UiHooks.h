#pragma once
// What model code may ask of the user interface: message boxes, the busy cursor, the status and
// meter texts and the processing of pending events (progress goes through platform/Progress.h). The app
// installs a Qt backend; the CLI and the tests use the scripted one, whose answers are set beforehand.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

enum class MessageIcon { Information, Question, Error };
// RetryCancel answers Yes for retry, No for cancel.
enum class MessageButtons { Ok, YesNo, RetryCancel };
enum class MessageResult { Ok, Yes, No };

class UiHooks {
public:
    virtual ~UiHooks() = default;
    // Shows a message box captioned caption; returns the button the user pressed.
    virtual MessageResult ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    virtual void ProcessPendingEvents() {}
    // Around a transfer on the window's thread, and between its looks at the network: the
    // window's events, as in a modal wait (nothing but the transfer's cancel control answers
    // input).
    virtual void TransferWaitBegins() {}
    virtual void TransferWaitEnds() {}
    virtual void ProcessEventsDuringTransfer() { ProcessPendingEvents(); }
    virtual void SetBusyCursor(bool /*busy*/) {}
    // The meter label next to the progress bar, and the status label.
    virtual void SetMeterText(std::string_view /*text*/) {}
    virtual void SetStatusText(std::string_view /*text*/) {}
};

// Answers every question with a preset result and records what was shown.
class ScriptedUiHooks : public UiHooks {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MessageIcon icon;
        MessageButtons buttons;
    };

    MessageResult ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void ProcessPendingEvents() override { ++pendingEventCalls; }
    void SetMeterText(std::string_view text) override { meterText = text; }
    void SetStatusText(std::string_view text) override { statusText = text; }

    // The answer to questions (Yes/No boxes); information boxes always answer Ok.
    MessageResult answer = MessageResult::Yes;
    std::vector<Shown> shown;
    int pendingEventCalls = 0;
    std::string meterText, statusText;
};

// The hooks in force (a ScriptedUiHooks answering Yes until something is installed).
UiHooks& Ui();
// Installs hooks for the process; returns the previous ones. Passing null restores the default.
// The installing thread becomes the user interface's thread.
std::unique_ptr<UiHooks> InstallUiHooks(std::unique_ptr<UiHooks> hooks);
// The caller runs on the user interface's thread (the program's first thread until hooks are
// installed): the thread that must never wait for slow work.
bool OnUiThread();

}  // namespace ardelio
