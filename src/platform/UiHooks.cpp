/*
 * Keeps one process-wide UiHooks behind Ui(), starting as a ScriptedUiHooks, and records which
 * thread installed it so OnUiThread can compare against it.
 */
#include "platform/UiHooks.h"

#include <atomic>
#include <thread>

namespace ardelio {

MessageResult ScriptedUiHooks::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                                           MessageButtons buttons) {
    shown.push_back({std::string(text), std::string(caption), icon, buttons});
    // The box is recorded first in every case; an Ok-only box answers Ok whatever answer holds.
    return buttons == MessageButtons::Ok ? MessageResult::Ok : answer;
}

namespace {
// Static initialisation runs on the program's first thread.
std::atomic<std::thread::id> uiThread{std::this_thread::get_id()};

std::unique_ptr<UiHooks>& Installed() {
    static std::unique_ptr<UiHooks> hooks = std::make_unique<ScriptedUiHooks>();
    return hooks;
}
}  // namespace

UiHooks& Ui() {
    return *Installed();
}

std::unique_ptr<UiHooks> InstallUiHooks(std::unique_ptr<UiHooks> hooks) {
    // Null becomes a fresh scripted default, so Ui() has an object to dereference after any
    // install.
    if (!hooks) hooks = std::make_unique<ScriptedUiHooks>();
    uiThread = std::this_thread::get_id();
    Installed().swap(hooks);
    return hooks;
}

bool OnUiThread() {
    return uiThread.load() == std::this_thread::get_id();
}

}  // namespace ardelio
