#pragma once
// What the window tests share: a private settings and state folder, removed afterwards, and a
// wait that lets the window's events run.

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/RoomEditor.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/Paths.h"

namespace ardelio::test {

// Lets the window's events run for about ms milliseconds.
inline void WaitFor(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

class ScopedConfigDir {
public:
    ScopedConfigDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ardelio-app-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        SetConfigDir(path_);
        // Autosaved designs too stay out of the user's folders.
        SetStateDir(path_ + "/state");
    }
    ~ScopedConfigDir() {
        SetConfigDir("");
        SetStateDir("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScopedConfigDir(const ScopedConfigDir&) = delete;
    ScopedConfigDir& operator=(const ScopedConfigDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A data root of its own with the sample catalogues, for as long as the object lives.
class ScopedDataRoot {
public:
    ScopedDataRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ardelio-data-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
        SetDataRoot(path_);
        available_ = !SampleCatalogueSource().empty() && InstallSampleCatalogueIfMissing(path_);
    }
    ~ScopedDataRoot() {
        SetDataRoot("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScopedDataRoot(const ScopedDataRoot&) = delete;
    ScopedDataRoot& operator=(const ScopedDataRoot&) = delete;
    bool Available() const { return available_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool available_ = false;
};

// Answers the room editor whenever it comes up: counts it and presses OK.
class RoomEditorAnswerer {
public:
    RoomEditorAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* editor = qobject_cast<TWallsEditor1*>(w);
                if (!editor || !editor->isVisible()) continue;
                ++shown;
                cancelHidden = editor->CancelButton()->isHidden();
                editor->OkButton()->click();
            }
        });
        timer_.start(0);
    }
    int shown = 0;
    bool cancelHidden = false;

private:
    QTimer timer_;
};

}  // namespace ardelio::test
