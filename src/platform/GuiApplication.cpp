/*
 * Makes an off-screen Qt GUI application the first time one is needed, unless a Qt application of
 * any kind already exists.
 */
#include "platform/GuiApplication.h"

#include <QGuiApplication>

namespace ardelio {

bool EnsureGuiApplication() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    if (QCoreApplication::instance()) return false;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because Qt keeps references to them for the application's whole
    // life.
    static int argc = 1;
    static char name[] = "ardelio";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);  // lives until the process ends
    return app != nullptr;
}

}  // namespace ardelio
