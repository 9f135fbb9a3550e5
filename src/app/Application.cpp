/*
 * Runs the program: RunApplication parses the arguments before Qt starts, sets the language,
 * builds ApplicationObjects, shows the window and schedules FirstActivation for the event loop.
 * ApplicationObjects creates the database list, network module, tile loader, main window, autosave
 * and status window in order, reporting each step through the trace, and tears them down after
 * first silencing workers and hooks. Catalogue loads run on the window's Work queue; results
 * return on the UI thread through ElementsFetched and TilesLoaded, while update ids and flags
 * track which load is current and whether one is waited for.
 */
#include "app/Application.h"

#include <QAbstractButton>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "GlobalClasses/LanguageChoice.h"
#include "GlobalClasses/TextTable.h"
#include "app/AutosaveController.h"
#include "app/CataloguePanel.h"
#include "app/MainWindow.h"
#include "app/ProgramIcon.h"
#include "app/ProxyDialog.h"
#include "app/QtUiHooks.h"
#include "app/RoomEditor.h"
#include "app/UiSupport.h"
#include "app/UiThread.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"
#include "scene/Design.h"

namespace ardelio {

namespace {

// How often the online state is looked at (the address watch of other systems reports it).
constexpr int kOnlineWatchMs = 3000;

void MaskFloatingPointExceptions() {
    // Faults in the geometry or the 3D driver give infinities and NaNs, never a signal.
    fedisableexcept(FE_ALL_EXCEPT);
}

}  // namespace

// ---- command line ----

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    bool options = true;
    // Anything not starting with "-", a lone "-", or anything after "--" is the project file, and
    // a second one is an error; the first error returns at once, so later arguments are not looked
    // at.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!options || !argument.startsWith("-") || argument == "-") {
            if (!line.projectFile.empty()) {
                line.error = "only one project file can be opened";
                return line;
            }
            line.projectFile = argument.toStdString();
        } else if (argument == "--") {
            options = false;  // a file name that begins with "-" follows
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--data") {
            // An empty next argument is refused like a missing one.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                line.error = "--data needs a folder";
                return line;
            }
            line.dataDir = arguments[++i].toStdString();
        } else if (argument == "--lang" || argument.startsWith("--lang=")) {
            QString value;
            if (argument == "--lang") {
                // With no following argument the empty value goes on to ParseLanguageName.
                if (i + 1 < arguments.size()) value = arguments[++i];
            } else {
                // mid(7) drops the seven characters of "--lang=", e.g. "--lang=EN" gives "EN",
                // stored as "en" after trimming and lower-casing.
                value = argument.mid(7);
            }
            if (!ParseLanguageName(value.toStdString())) {
                line.error = "--lang needs pl or en";
                return line;
            }
            line.language = value.trimmed().toLower().toStdString();
        } else if (argument.startsWith("--data=")) {
            // mid(7) drops "--data="; this form checks for an empty folder only after taking the
            // value.
            line.dataDir = argument.mid(7).toStdString();
            if (line.dataDir.empty()) {
                line.error = "--data needs a folder";
                return line;
            }
        } else {
            line.error = "unknown option " + argument.toStdString();
            return line;
        }
    }
    return line;
}

std::string CommandLineUsage() {
    return "usage: ardelio [--data DIR] [--lang pl|en] [--] [FILE.npf]\n";
}

// ---- exception display ----

void ShowException(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, UiText(0), QString::fromStdString(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName("exceptionBox");
    box.exec();
}

ArdelioApplication::ArdelioApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Exceptions from any slot or event handler are caught here, so none leaves the event loop; the
// event then counts as not handled.
bool ArdelioApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    return false;
}

Language ChosenLanguage(const CommandLine& line) {
    // Unset variables become empty strings, so ChooseLanguage always gets five candidates: the
    // command line, the settings, LC_ALL, LC_MESSAGES and LANG, in that order.
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::string(value) : std::string();
    };
    return ChooseLanguage({line.language, ReadSetting(kUiSection, "language", ""), variable("LC_ALL"),
                           variable("LC_MESSAGES"), variable("LANG")});
}

bool LoadQtTranslations(QApplication& application, Language language) {
    // Qt speaks English by itself.
    if (language == Language::English) return true;
    // The translator is a child of the application and lives as long as it; a failed load deletes
    // it at once and returns false.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Polish, QLocale::Poland), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QApplication::installTranslator(translator);
    return true;
}

// ---- the objects of the run ----

// The status window shows the progress of the catalogue loads, which run on a worker.
class StatusProgress : public Progress {
public:
    // Catalogue loads call these methods on a worker; each call becomes a lambda posted to the UI
    // thread that carries copies of its numbers and text.
    explicit StatusProgress(TFormStatus& status) : status_(&status) {}
    void Begin(long long minimum, long long maximum, std::string_view text) override {
        // The text becomes a QString here, on the calling thread, because the string_view need not
        // outlive the posted call.
        Post([minimum, maximum, text = Qt(text)](TFormStatus& status) {
            status.BeginProgress(static_cast<int>(minimum), static_cast<int>(maximum), text);
        });
    }
    void Step(long long position, std::string_view text) override {
        Post([position, text = Qt(text)](TFormStatus& status) {
            status.StepProgress(static_cast<int>(position), text);
        });
    }
    void End(std::string_view text) override {
        Post([text = Qt(text)](TFormStatus& status) { status.EndProgress(text); });
    }

private:
    static QString Qt(std::string_view text) {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    template <typename F>
    void Post(F f) {
        // The QPointer is copied into the posted call and tested there, so a status window
        // destroyed before the call runs is skipped.
        PostToUi([status = status_, f = std::move(f)] {
            if (status) f(*status);
        });
    }
    QPointer<TFormStatus> status_;
};

// Each step uses an object made by an earlier one: the default entry and the network module go
// into the database list, the window gets the list and the tile loader, and the status window is
// parented to the window and handed to the hooks.
ApplicationObjects::ApplicationObjects(Trace trace, std::chrono::milliseconds statusInterval)
    : trace_(std::move(trace)) {
    MaskFloatingPointExceptions();
    Step("mask floating-point exceptions");
    databases_ = std::make_unique<TListaBaz>();
    Step("create database list");
    AddDefaultDatabaseEntry(*databases_);
    Step("add default database");
    RegisterActiveEntryProvider(CreateNetModule(), *databases_);
    Step("create network module");
    TTilesDBLoader::Instance();
    Step("create tile loader");
    QApplication::setApplicationName("ardelio");
    QApplication::setApplicationDisplayName(UiText(0));
    Step("set title");
    window_ = std::make_unique<MainWindow>(DesignServices{databases_.get(), &TTilesDBLoader::Instance()});
    // Autosave is given the window's design and controller, so it is made right after the window.
    autosave_ = MakeAutosave(window_->GetDesign(), window_->Controller());
    Step("create main window");
    status_ = std::make_unique<TFormStatus>(window_.get(), statusInterval);
    auto hooks = std::make_unique<QtUiHooks>(status_.get());
    // A raw pointer is kept before ownership moves to InstallUiHooks, so ConnectWindow and the
    // destructor can still reach the hooks.
    hooks_ = hooks.get();
    InstallUiHooks(std::move(hooks));
    Step("create status window");
    InstallProxyDialog(window_.get());
    Step("create proxy dialog");
    ConnectWindow();
    onlineWatch_ = new QTimer(window_.get());
    // Every kOnlineWatchMs the network module, if one exists, checks the online state; the timer
    // is a child of the window and goes with it.
    QObject::connect(onlineWatch_, &QTimer::timeout, [] {
        if (TNetModule* module = NetModule()) module->CheckOnlineStatus();
    });
    onlineWatch_->start(kOnlineWatchMs);
}

ApplicationObjects::~ApplicationObjects() {
    // No worker may hear of what goes below; none waits for an answer of this thread any more.
    SetUiShuttingDown(true);
    if (TNetModule* module = NetModule()) module->StopTransfers();
    if (window_) window_->Work().Shutdown();
    // A normal end: the autosaved copy goes.
    autosave_.reset();
    SetProxyDialog({});
    if (TNetModule* module = NetModule()) module->SetTransferEvents({});
    if (hooks_) {
        hooks_->onStatusText = nullptr;
        hooks_->onMeterText = nullptr;
        hooks_->onProgress = nullptr;
    }
    TTilesDBLoader::Instance().SetProgress(nullptr);
    window_.reset();
    Step("destroy main window");
    databases_.reset();
    Step("destroy database list");
    DestroyNetModule();
    Step("destroy network module");
    // The hooks outlive the status window, so their pointer to it is cleared before status_ is
    // reset.
    if (hooks_) hooks_->SetStatusWindow(nullptr);
    status_.reset();
    Step("destroy status window");
    TTilesDBLoader::DestroyInstance();
    Step("destroy tile loader");
    InstallUiHooks(nullptr);
    hooks_ = nullptr;
    // Cleared once every object is gone, so the flag is false again after teardown.
    SetUiShuttingDown(false);
}

// The window loads catalogues with the status window, and its foot strip shows the network's
// status, meter and progress.
void ApplicationObjects::ConnectWindow() {
    MainWindow* window = window_.get();
    // These callbacks capture this; the window is owned here and reset in the destructor, so they
    // do not outlive the object.
    window->useDatabase = [this](TParametryBaz* entry) { UseDatabase(entry); };
    window->preparingScene = [this](bool preparing) {
        constexpr int kPreparingSceneText = 14;
        if (preparing)
            status_->ShowWait(UiText(kPreparingSceneText));
        else
            status_->hide();
    };
    // The hooks hold raw window pointers; the destructor sets these three callbacks to null before
    // the window is reset.
    hooks_->onStatusText = [window](const std::string& text) {
        window->SetOnlineStatus(QString::fromStdString(text));
    };
    hooks_->onMeterText = [window](const std::string& text) {
        window->SetMeterText(QString::fromStdString(text));
    };
    hooks_->onProgress = [window](long long position, long long maximum) {
        window->SetDownloadProgress(position, maximum);
    };
    hooks_->SetCancelControl(window->CancelWorkButton());
    if (TNetModule* module = NetModule()) {
        // Transfers run on workers: the window hears of them on its own thread.
        QPointer<MainWindow> target = window;
        TransferEvents events;
        // target is copied into each posted call and tested on the UI thread, so an event for a
        // window already destroyed does nothing.
        events.started = [target](const std::string&) {
            PostToUi([target] {
                if (target) target->SetTransferring(true);
            });
        };
        events.ended = [target](bool) {
            PostToUi([target] {
                if (target) target->SetTransferring(false);
            });
        };
        module->SetTransferEvents(std::move(events));
    }
    window->retryCatalogues = [this] { RetryCatalogues(); };
}

void ApplicationObjects::Step(const std::string& name) {
    if (trace_) trace_(name);
}

void ApplicationObjects::UseDatabase(TParametryBaz* entry) {
    if (!entry) return;
    const bool current = window_->GetDesign().ElementsCatalogue() && databases_->ActiveEntry() == entry;
    // Returns early only when this entry is already active and loaded and no update of its own is
    // pending; otherwise it starts or joins an update and waits for it.
    if (current && entry->IsLoaded() && !(elementsUpdate_ && elementsEntry_ == entry)) return;
    // The window stays live while the database comes; the status window only says so at the start.
    if (firstStart_) status_->ShowWait(UiText(10));
    window_->Work().WaitFor(UpdateElementsCatalogue(entry));
    if (firstStart_) status_->hide();
}

int ApplicationObjects::UpdateElementsCatalogue(TParametryBaz* entry) {
    // A running update of the same entry is reused, so repeated choices of one entry wait on one
    // id instead of starting a second fetch.
    if (elementsUpdate_ && elementsEntry_ == entry && window_->Work().IsRunning(elementsUpdate_))
        return elementsUpdate_;
    constexpr int kTextUpdatingElements = 1134;
    entry->Activate();
    // The fetch is prepared on the UI thread and copied into the worker, which only runs
    // TElemBase::Fetch; the result returns through BackgroundWork::Finish to ElementsFetched.
    const ElementsDatabaseFetch fetch = TElemBase::PrepareFetch(*entry);
    elementsEntry_ = entry;
    elementsUpdate_ = window_->Work().Start(
        UiText(kTextUpdatingElements), Resource::ElementsCatalogue, [this, entry, fetch](const auto&) {
            const bool fetched = TElemBase::Fetch(fetch);
            return BackgroundWork::Finish([this, entry, fetched] { ElementsFetched(entry, fetched); });
        });
    return elementsUpdate_;
}

int ApplicationObjects::UpdateTileCatalogue() {
    constexpr int kTextUpdatingTiles = 1135;
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    // The status window shows the first load only; later ones show in the foot strip.
    if (firstStart_ && !statusProgress_) statusProgress_ = std::make_unique<StatusProgress>(*status_);
    loader.SetProgress(firstStart_ ? statusProgress_.get() : nullptr);
    auto manager = std::make_shared<std::unique_ptr<TTilesManagerCustom3>>(loader.PrepareManager());
    return window_->Work().Start(
        UiText(kTextUpdatingTiles), Resource::TilesCatalogue, [this, manager](const auto&) {
            bool loaded = false;
            std::exception_ptr error;
            try {
                // Any exception of the load is caught on the worker and carried to the UI thread
                // as an exception_ptr.
                loaded = TTilesDBLoader::LoadManager(**manager);
            } catch (...) {
                error = std::current_exception();
            }
            return BackgroundWork::Finish(
                [this, manager, loaded, error] { TilesLoaded(std::move(*manager), loaded, error); });
        });
}

void ApplicationObjects::ElementsFetched(TParametryBaz* entry, bool fetched) {
    // An update of another entry started meanwhile is still under way.
    if (elementsEntry_ == entry) elementsUpdate_ = 0;
    // Another entry chosen meanwhile has the last word.
    if (databases_->ActiveEntry() == entry) window_->UseElementsCatalogue(entry, fetched);
}

void ApplicationObjects::TilesLoaded(std::unique_ptr<TTilesManagerCustom3> manager, bool loaded,
                                     std::exception_ptr error) {
    if (error) {
        // Thrown where the load is waited for, else told at once.
        if (tilesWaited_) {
            tilesError_ = error;
            return;
        }
        std::rethrow_exception(error);
    }
    // Install decides whether the new manager is taken; the window hears of it only when Install
    // returns true.
    if (TTilesDBLoader::Instance().Install(std::move(manager), loaded)) window_->TilesLoaded();
}

void ApplicationObjects::RetryCatalogues() {
    if (TNetModule* module = NetModule()) module->Retry();
    // The network module retries first, then both catalogue updates start again; the elements
    // update joins one already running for the same entry.
    if (TParametryBaz* entry = databases_->ActiveEntry()) UpdateElementsCatalogue(entry);
    UpdateTileCatalogue();
}

bool ApplicationObjects::RunNewRoom(bool firstRoom) {
    return window_->RunNewRoom(firstRoom);
}

void ApplicationObjects::LoadTileCatalogue() {
    // The load the first activation started, or a new one.
    if (!tilesUpdate_) tilesUpdate_ = UpdateTileCatalogue();
    // tilesWaited_ is true only around WaitFor, so an error arriving then is stored for the
    // rethrow below instead of being thrown from TilesLoaded.
    tilesWaited_ = true;
    window_->Work().WaitFor(tilesUpdate_);
    tilesWaited_ = false;
    tilesUpdate_ = 0;
    if (std::exception_ptr error = std::exchange(tilesError_, nullptr)) {
        // A broken catalogue: the program goes on without tiles, and says why.
        status_->hide();
        std::rethrow_exception(error);
    }
}

// Runs once, from a zero-delay timer after the window is shown. Both loads start before any
// question, so they proceed while dialogs are open; after each step that can run the event loop,
// closed() tells whether the work queue has shut down, and the method then returns at once.
void ApplicationObjects::FirstActivation(const std::string& projectFile) {
    window_->Catalogue()->ShortenTilesCaption();
    if (TNetModule* module = NetModule()) {
        module->AttachStatusControls();
        module->SetProgress(hooks_);
    }
    firstStart_ = true;
    // Both catalogues come while the user answers the first questions or types the room.
    if (TParametryBaz* entry = databases_->ActiveEntry()) UpdateElementsCatalogue(entry);
    tilesUpdate_ = UpdateTileCatalogue();
    const auto closed = [this] { return window_->Work().ShutDown(); };
    // A design can come from a recovered autosave copy or from the named project; with neither,
    // the new-room dialog runs with firstRoom true.
    bool haveDesign = OfferRecovery();
    if (closed()) return;
    if (haveDesign && !projectFile.empty() && window_->GetDesign().FileName() != projectFile) {
        // Another project was named: it opens after the restore, unless the user keeps the
        // restored design (asked as before any replacement).
        window_->OpenProjectAsking(projectFile);
    } else if (!haveDesign && !projectFile.empty()) {
        // A project is read against its elements catalogue: that one is loaded first.
        UseDatabase(databases_->ActiveEntry());
        if (closed()) return;
        haveDesign = window_->OpenProject(projectFile) >= 0;
    }
    if (!haveDesign) RunNewRoom(true);
    if (closed()) return;
    LoadTileCatalogue();
    // firstStart_ is true for the whole sequence, so UseDatabase and UpdateTileCatalogue show the
    // status window only during it.
    firstStart_ = false;
}

bool ApplicationObjects::OfferRecovery() {
    // The user gets a yes/no question built from the orphaned copy; only Yes counts as accepting
    // recovery.
    const auto ask = [](const AutosaveOrphan& orphan) {
        return Ui().ShowMessage(AutosaveController::RecoveryQuestion(orphan), Text(12), MessageIcon::Question,
                                MessageButtons::YesNo) == MessageResult::Yes;
    };
    const auto open = [this](const std::string& copy) {
        // A copy is read against its elements catalogue, as every project.
        UseDatabase(databases_->ActiveEntry());
        return window_->OpenProject(copy) >= 0;
    };
    return autosave_->OfferRecovery(StateDir(), ask, open);
}

// ---- the program ----

int RunApplication(int argc, char** argv) {
    // Read before Qt starts, so that usage errors need no display.
    QStringList arguments;
    // argv[0] is skipped and each argument is decoded with the local 8-bit encoding.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(arguments);
    if (line.help) {
        std::fputs(CommandLineUsage().c_str(), stdout);
        return 0;
    }
    if (!line.error.empty()) {
        std::fprintf(stderr, "ardelio: %s\n%s", line.error.c_str(), CommandLineUsage().c_str());
        // Usage errors exit with status 2 and help with 0, both before QApplication is created.
        return 2;
    }
    // The language is set before QApplication exists, so every UiText used during construction is
    // in it.
    SetLanguage(ChosenLanguage(line));
    ArdelioApplication application(argc, argv);
    try {
        LoadQtTranslations(application, CurrentLanguage());
        QApplication::setWindowIcon(QIcon(ProgramIcon(64)));
        QGuiApplication::setDesktopFileName("ardelio");
        if (!line.dataDir.empty()) SetDataRoot(line.dataDir);
        // On first start the data root gets the sample catalogues, so that no server is needed.
        InstallSampleCatalogueIfMissing(DataRoot());
        // Lives through the whole event loop; leaving the try block for any reason destroys it
        // before a catch shows the message.
        ApplicationObjects objects;
        objects.Window().showMaximized();
        // The zero-delay timer runs FirstActivation once the event loop has started and the
        // maximized window is shown; the file name is copied into the call.
        QTimer::singleShot(0, &objects.Window(),
                           [&objects, file = line.projectFile] { objects.FirstActivation(file); });
        QApplication::exec();
    } catch (const std::exception& e) {
        ShowException(e.what());
    } catch (...) {
        ShowException("");
    }
    // Once Qt has started, every path returns 0, errors included.
    return 0;
}

}  // namespace ardelio
