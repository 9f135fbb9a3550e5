#pragma once
// Start-up and shut-down of the desktop program: the objects that live for the whole run,
// created and destroyed in a fixed order, the command line, and the first steps the main window
// takes once it is shown.

#include <QApplication>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "GlobalClasses/TextTable.h"
#include "app/StatusWindow.h"

class QTimer;

namespace ardelio {

class AutosaveController;
class MainWindow;
class QtUiHooks;
class StatusProgress;
class TListaBaz;
class TTilesManagerCustom3;
class TParametryBaz;

// ardelio [--data DIR] [--lang pl|en] [FILE.npf]
struct CommandLine {
    std::string projectFile;
    std::string dataDir;
    std::string language;  // "pl" or "en"; "" for the settings' or the locale's
    bool help = false;
    std::string error;  // not empty: the arguments are wrong
};
CommandLine ParseCommandLine(const QStringList& arguments);
std::string CommandLineUsage();

// Exceptions that reach the event loop are shown in a message box instead of ending the program.
class ArdelioApplication : public QApplication {
    Q_OBJECT
public:
    ArdelioApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception's message in a message box (empty for a thrown value that is no exception).
void ShowException(const std::string& message);

// The language of the user interface: the command line's, else the settings' ([ui] language),
// else the locale's.
Language ChosenLanguage(const CommandLine& line);

// Qt's own buttons and dialogs in the program's language; false when Qt's translations are not
// installed (English needs none).
bool LoadQtTranslations(QApplication& application, Language language = Language::Polish);

class ApplicationObjects {
public:
    // trace, when given, hears every step of start-up and shut-down by name.
    using Trace = std::function<void(const std::string& step)>;
    explicit ApplicationObjects(Trace trace = {},
                                std::chrono::milliseconds statusInterval = TFormStatus::kHideAfter);
    ~ApplicationObjects();
    ApplicationObjects(const ApplicationObjects&) = delete;
    ApplicationObjects& operator=(const ApplicationObjects&) = delete;

    TListaBaz& Databases() { return *databases_; }
    MainWindow& Window() { return *window_; }
    TFormStatus& Status() { return *status_; }
    QtUiHooks& Hooks() { return *hooks_; }
    AutosaveController& Autosave() { return *autosave_; }

    // The first activation of the main window: its status controls, then the offer to restore
    // a design that a crashed program left, else the first room (or the project file, and the
    // room editor when it does not load), then the tile catalogue.
    void FirstActivation(const std::string& projectFile);
    // The room editor for a new room; for the first room only OK closes it. False when cancelled.
    bool RunNewRoom(bool firstRoom);
    // The chosen database becomes the current one and is loaded when it is not yet.
    void UseDatabase(TParametryBaz* entry);
    // Loads the tile catalogue (or waits for the load under way); the window stays live.
    void LoadTileCatalogue();
    // Background work that fetches the entry's database and then makes the entry's catalogue the
    // design's (unless another entry was chosen meanwhile); the work's number.
    int UpdateElementsCatalogue(TParametryBaz* entry);
    // Background work that fetches and loads the tile catalogue and then installs it.
    int UpdateTileCatalogue();
    // Asks the servers again after they did not answer: both catalogues are updated in the
    // background.
    void RetryCatalogues();
    // Offers the designs that programs which did not end normally left; true when one was
    // restored into the window.
    bool OfferRecovery();

private:
    void Step(const std::string& name);
    // Back on the window's thread when the background work has ended.
    void ElementsFetched(TParametryBaz* entry, bool fetched);
    void TilesLoaded(std::unique_ptr<TTilesManagerCustom3> manager, bool loaded, std::exception_ptr error);
    void ConnectWindow();

    Trace trace_;
    std::unique_ptr<TListaBaz> databases_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TFormStatus> status_;
    // Shows the tile catalogue's load in the status window; the loader borrows it.
    std::unique_ptr<StatusProgress> statusProgress_;
    QtUiHooks* hooks_ = nullptr;  // installed process-wide while these objects live
    QTimer* onlineWatch_ = nullptr;
    bool firstStart_ = false;  // until the first activation has done its work
    int elementsUpdate_ = 0;   // the running update of elementsEntry_'s catalogue, 0 when none
    TParametryBaz* elementsEntry_ = nullptr;
    int tilesUpdate_ = 0;
    bool tilesWaited_ = false;
    std::exception_ptr tilesError_;
    // Goes before the window: it watches the window's design.
    std::unique_ptr<AutosaveController> autosave_;
};

// The whole program: start-up, the event loop and shut-down inside one exception guard.
int RunApplication(int argc, char** argv);

}  // namespace ardelio
