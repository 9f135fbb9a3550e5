#pragma once
// Fonts and painting need a Qt GUI application. The desktop program makes its own; the
// command-line tool and the tests get an off-screen one here on first use.

namespace ardelio {

// True when a GUI application exists or was made; false when another kind of Qt application
// runs already.
bool EnsureGuiApplication();

}  // namespace ardelio
