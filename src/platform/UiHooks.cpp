#include "platform/UiHooks.h"

namespace ardelio {

MessageResult ScriptedUiHooks::ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                                           MessageButtons buttons) {
    shown.push_back({std::string(text), std::string(caption), icon, buttons});
    return buttons == MessageButtons::Ok ? MessageResult::Ok : answer;
}

namespace {
std::unique_ptr<UiHooks>& Installed() {
    static std::unique_ptr<UiHooks> hooks = std::make_unique<ScriptedUiHooks>();
    return hooks;
}
}  // namespace

UiHooks& Ui() {
    return *Installed();
}

std::unique_ptr<UiHooks> InstallUiHooks(std::unique_ptr<UiHooks> hooks) {
    if (!hooks) hooks = std::make_unique<ScriptedUiHooks>();
    Installed().swap(hooks);
    return hooks;
}

}  // namespace ardelio
