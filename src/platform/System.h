#pragma once
// Handing a file to the desktop, as the shell's "open" verb does: xdg-open here.

#include <string>

namespace ardelio {

// Opens the file with the user's default program. The opener is started directly (no shell), gets
// the absolute path as its one argument and is not waited for. False when it could not be started.
bool OpenWithSystem(const std::string& path);

// The opener program, looked up in PATH; empty goes back to "xdg-open". Tests use a stand-in.
void SetSystemOpener(std::string program);

}  // namespace ardelio
