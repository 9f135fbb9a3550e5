// Autosaving the window's design, restoring what a killed program left, the recent projects of
// the Plik menu, and the language the window speaks.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "GlobalClasses/TextTable.h"
#include "app/Application.h"
#include "app/AutosaveController.h"
#include "app/MainWindow.h"
#include "app/RecentProjectsMenu.h"
#include "app/RoomEditor.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/RecentProjects.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"
#include "scene/DesignController.h"
#include "scene/ProjectFile.h"
#include "scene/SceneSetup.h"

// The process's environment, handed to posix_spawn so the helper runs with the same variables as
// the tests.
extern char** environ;

namespace ardelio {
namespace {

namespace fs = std::filesystem;

// The autosaved copies in a folder.
std::vector<fs::path> Copies(const std::string& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception, and iteration stops at the first error.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".npf") found.push_back(it->path());
    return found;
}

// Runs the helper until it has autosaved, then kills it as a crash would; the number of
// elements it placed, or -1.
int AutosaveAndKill(const std::string& state, const std::string& data, const std::string& project) {
    // The helper writes its report to the write end of this pipe, which becomes its standard
    // output.
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so only the parent reads from it.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = AUTOSAVE_HELPER;
    std::vector<char*> arguments = {program.data(), const_cast<char*>(state.c_str()),
                                    const_cast<char*>(data.c_str()), const_cast<char*>(project.c_str()),
                                    nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once, so read sees end of file if the helper exits without
    // writing a line, instead of blocking.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string line;
    char c = 0;
    // Reads one byte at a time up to the first newline; the helper is still running while this
    // line is read, and nothing after it is used.
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    // SIGKILL cannot be caught, so the helper gets no chance to remove its copy, just as in a
    // crash.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // WIFSIGNALED confirms that the helper died from the signal rather than ending on its own.
    EXPECT_TRUE(WIFSIGNALED(status)) << line;
    int count = -1;
    // The line must read saved followed by a number; anything else is reported, and -1 is
    // returned.
    if (std::sscanf(line.c_str(), "saved %d", &count) != 1) ADD_FAILURE() << "the helper said: " << line;
    return count;
}

// Swaps in scripted UI hooks that give answer to every question and record what was shown, then
// puts the previous hooks back on destruction.
class AnsweredPrompts {
public:
    explicit AnsweredPrompts(MessageResult answer) {
        // hooks_ is a plain pointer into the object that the installed hooks now own, so it stays
        // valid as long as they remain installed.
        hooks_ = new ScriptedUiHooks;
        hooks_->answer = answer;
        previous_ = InstallUiHooks(std::unique_ptr<UiHooks>(hooks_));
    }
    ~AnsweredPrompts() { InstallUiHooks(std::move(previous_)); }
    AnsweredPrompts(const AnsweredPrompts&) = delete;
    AnsweredPrompts& operator=(const AnsweredPrompts&) = delete;
    ScriptedUiHooks& Hooks() { return *hooks_; }

private:
    ScriptedUiHooks* hooks_;
    std::unique_ptr<UiHooks> previous_;
};

// Clicks OK in every room editor that shows up, counting them.
class RoomEditorClicker {
public:
    RoomEditorClicker() {
        // A zero-interval timer fires whenever the event loop is idle. That includes the modal
        // loop of a room editor opened during startup, so the OK click happens inside it.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* editor = qobject_cast<TWallsEditor1*>(w); editor && editor->isVisible()) {
                    ++shown;
                    editor->OkButton()->click();
                }
        });
        timer_.start(0);
    }
    int shown = 0;

private:
    QTimer timer_;
};

// The helper is given the project name, places three elements, autosaves and is killed. A Yes to
// the recovery question must then bring the design back without showing the room editor.
TEST(Recovery, AKilledProgramsDesignComesBackWholeWithItsFileNameAndUnsaved) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    const std::string project = config.Path() + "/łazienka.npf";
    // StateDir() is the state folder that ScopedConfigDir set, so the helper and the restarting
    // objects share it.
    const int elements = AutosaveAndKill(StateDir(), data.Path(), project);
    ASSERT_EQ(elements, 3);
    ASSERT_EQ(Copies(StateDir()).size(), 1u);
    {
        ApplicationObjects objects;
        AnsweredPrompts answers(MessageResult::Yes);
        RoomEditorClicker editors;
        objects.FirstActivation("");
        EXPECT_EQ(editors.shown, 0);
        ASSERT_EQ(answers.Hooks().shown.size(), 1u);
        const ScriptedUiHooks::Shown& question = answers.Hooks().shown[0];
        EXPECT_EQ(question.buttons, MessageButtons::YesNo);
        EXPECT_EQ(question.caption, "UWAGA");
        // The question names the file the copy belongs to.
        EXPECT_NE(question.text.find(project), std::string::npos) << question.text;

        const Design& design = objects.Window().GetDesign();
        EXPECT_EQ(design.WallCount(), 8);
        EXPECT_EQ(design.ElementNumbers(), elements);
        // What only the copy held: the last elements and the floor mirror.
        EXPECT_FLOAT_EQ(design.ReflectionFactor(), 0.5f);
        bool found = false;
        for (int number = 0; number < design.ElementNumbers(); ++number) {
            RoomPoint at;
            // Positions are compared within 2 units, allowing for rounding on the way through the
            // copy.
            if (design.ElementPosition(number, at) && std::abs(at.x - 2500) < 2 && std::abs(at.y - 1200) < 2)
                found = true;
        }
        EXPECT_TRUE(found) << "the element placed after the save";
        EXPECT_EQ(design.FileName(), project);
        EXPECT_TRUE(design.Unsaved());
        // The copy is this program's now: a second crash would still keep it.
        ASSERT_NE(objects.Autosave().Slot(), nullptr);
        EXPECT_TRUE(objects.Autosave().Slot()->HasCopy());
        // No orphaned copy is left for a later start to offer.
        EXPECT_TRUE(FindAutosaveOrphans(StateDir()).empty());
    }
    // A normal end leaves nothing behind.
    EXPECT_TRUE(Copies(StateDir()).empty());
}

// A No at startup deletes the copy, leaves an empty design and opens the room editor for a new
// room; a second start then asks nothing.
TEST(Recovery, NoDeletesTheCopyAndTheRoomEditorFollows) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    ASSERT_EQ(AutosaveAndKill(StateDir(), data.Path(), config.Path() + "/pokoj.npf"), 3);
    {
        ApplicationObjects objects;
        AnsweredPrompts answers(MessageResult::No);
        RoomEditorClicker editors;
        objects.FirstActivation("");
        EXPECT_EQ(answers.Hooks().shown.size(), 1u);
        EXPECT_EQ(editors.shown, 1);
        EXPECT_EQ(objects.Window().GetDesign().ElementNumbers(), 0);
        EXPECT_TRUE(Copies(StateDir()).empty());
    }
    // Nothing is offered any more.
    ApplicationObjects objects;
    AnsweredPrompts answers(MessageResult::Yes);
    RoomEditorClicker editors;
    // Yes would restore a copy if one were offered; none is, so the room editor appears once, as
    // on a fresh start.
    objects.FirstActivation("");
    EXPECT_TRUE(answers.Hooks().shown.empty());
    EXPECT_EQ(editors.shown, 1);
}

// A project named on the command line while a copy is restored: it opens after the restore when
// the user lets the restored design go, and the restored design stays when the user keeps it.
TEST(Recovery, ANamedProjectOpensAfterTheRestoreUnlessTheUserKeepsTheRestoredDesign) {
    // First a named project holding a room of four walls is saved, without any crash.
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    const std::string restored = config.Path() + "/pokoj.npf", named = config.Path() + "/inny.npf";
    {
        ApplicationObjects objects;
        objects.UseDatabase(objects.Databases().ActiveEntry());
        ASSERT_TRUE(objects.Window().NewRoom(0, {300, 250, 0, 0, 0}));
        std::string error;
        ASSERT_TRUE(SaveProjectFile(objects.Window().GetDesign().Scene(), named, &error)) << error;
    }
    for (const int answer : {int(QMessageBox::Discard), int(QMessageBox::Cancel)}) {
        // Each round makes its own crashed copy to restore.
        ASSERT_EQ(AutosaveAndKill(StateDir(), data.Path(), restored), 3);
        ApplicationObjects objects;
        AnsweredPrompts answers(MessageResult::Yes);
        RoomEditorClicker editors;
        // askUnsaved gives this round's answer to the question about dropping the restored,
        // unsaved design before the named project opens.
        objects.Window().askUnsaved = [answer] { return answer; };
        objects.FirstActivation(named);
        EXPECT_EQ(editors.shown, 0);
        const Design& design = objects.Window().GetDesign();
        // Discard lets the restored design go and opens the named file; Cancel keeps the restored
        // design with its own file name and unsaved state.
        if (answer == int(QMessageBox::Discard)) {
            EXPECT_EQ(design.FileName(), named);
            EXPECT_EQ(design.WallCount(), 4);
        } else {
            EXPECT_EQ(design.FileName(), restored);
            EXPECT_EQ(design.ElementNumbers(), 3);
            EXPECT_TRUE(design.Unsaved());
        }
    }
}

TEST(Recovery, ACopyThatDoesNotLoadStaysForTheNextStart) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    ASSERT_EQ(AutosaveAndKill(StateDir(), data.Path(), config.Path() + "/pokoj.npf"), 3);
    const fs::path copy = Copies(StateDir()).at(0);
    // Overwriting the copy with a few plain bytes makes it fail to load.
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << "damaged";
    ApplicationObjects objects;
    AnsweredPrompts answers(MessageResult::Yes);
    RoomEditorClicker editors;
    objects.FirstActivation("");
    // The question, then why it did not load; then the room editor.
    EXPECT_EQ(answers.Hooks().shown.size(), 2u);
    EXPECT_EQ(editors.shown, 1);
    // A copy that failed to load is not deleted, even though the user answered Yes.
    EXPECT_TRUE(fs::exists(copy));
}

// ---- the copy while the program runs ----

class AutosaveWhileRunning : public ::testing::Test {
protected:
    // Builds a design over the default elements catalogue with an offscreen 1000×800 plan and a
    // new room, before any test starts the autosave controller.
    void SetUp() override {
        ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
        design = std::make_unique<Design>(DesignServices{&databases, &TTilesDBLoader::Instance()});
        controller = std::make_unique<DesignController>(*design);
        ASSERT_TRUE(controller->UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
        ASSERT_TRUE(UseOffscreenPlan(design->Scene(), 1000, 800));
        ASSERT_TRUE(controller->NewRoom(0, {450, 450, 0, 0, 0}).Succeeded());
    }
    void TearDown() override {
        // The autosave controller is given the design and its controller, so it is destroyed
        // first, in reverse order of creation.
        autosave.reset();
        controller.reset();
        design.reset();
    }
    std::unique_ptr<AutosaveController> Start(std::chrono::milliseconds interval) {
        // The clock lambda returns now, so tests move time by hand instead of waiting; now begins
        // at the clock's epoch.
        return std::make_unique<AutosaveController>(*design, *controller, AutosaveSlot::Claim(StateDir()),
                                                    interval, [this] { return now; });
    }

    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    TListaBaz databases;
    std::unique_ptr<Design> design;
    std::unique_ptr<DesignController> controller;
    std::unique_ptr<AutosaveController> autosave;
    std::chrono::steady_clock::time_point now{};
};

TEST_F(AutosaveWhileRunning, ACopyOneIntervalAfterAChangeGoneWhenSavedOrNewOrClosed) {
    autosave = Start(std::chrono::minutes(2));
    const AutosaveSlot& slot = *autosave->Slot();
    ASSERT_TRUE(controller->SetReflectionFactor(0.3f).Succeeded());
    // At 119 seconds the two-minute interval has not passed: SaveIfDue still returns true, yet
    // writes nothing.
    now += std::chrono::seconds(119);
    EXPECT_TRUE(autosave->SaveIfDue());
    EXPECT_FALSE(slot.HasCopy());
    // One more second reaches the interval, and the copy is written.
    now += std::chrono::seconds(1);
    EXPECT_TRUE(autosave->SaveIfDue());
    EXPECT_TRUE(slot.HasCopy());

    // A save removes it; so does a new room after further changes.
    ASSERT_TRUE(controller->SaveProject(config.Path() + "/a.npf").Succeeded());
    EXPECT_FALSE(slot.HasCopy());
    ASSERT_TRUE(controller->SetReflectionFactor(0.4f).Succeeded());
    now += std::chrono::minutes(2);
    autosave->SaveIfDue();
    EXPECT_TRUE(slot.HasCopy());
    ASSERT_TRUE(controller->NewRoom(1, {450, 450, 200, 200, 0}).Succeeded());
    EXPECT_FALSE(slot.HasCopy());

    // Undone back to the file's state: nothing to keep.
    ASSERT_TRUE(controller->SetReflectionFactor(0.6f).Succeeded());
    now += std::chrono::minutes(2);
    autosave->SaveIfDue();
    EXPECT_TRUE(slot.HasCopy());
    // Undoing the only change since the new room leaves nothing unsaved, and the copy goes with
    // it.
    ASSERT_TRUE(controller->Undo().Succeeded());
    EXPECT_FALSE(slot.HasCopy());

    ASSERT_TRUE(controller->SetReflectionFactor(0.7f).Succeeded());
    now += std::chrono::minutes(2);
    autosave->SaveIfDue();
    // Only one copy file exists in the state folder.
    ASSERT_EQ(Copies(StateDir()).size(), 1u);
    // The copy did not become the design's file.
    EXPECT_EQ(design->FileName(), "");
    EXPECT_TRUE(design->Unsaved());
    // Destroying the controller removes the copy, as a normal end of the program does.
    autosave.reset();
    EXPECT_TRUE(Copies(StateDir()).empty());
}

TEST_F(AutosaveWhileRunning, ZeroTurnsItOffAndADragWaits) {
    // An interval of zero disables saving: an hour after a change, the folder is still empty.
    autosave = Start(std::chrono::milliseconds(0));
    ASSERT_TRUE(controller->SetReflectionFactor(0.3f).Succeeded());
    now += std::chrono::hours(1);
    autosave->SaveIfDue();
    EXPECT_TRUE(Copies(StateDir()).empty());

    autosave = Start(std::chrono::minutes(1));
    int id = -1;
    // Picks the first ordinary element that has a plan picture; the id < 0 test keeps the first
    // match.
    for (TElement* element : design->ElementsCatalogue()->Elements())
        if (element->BaseData()->placementKind == kPlacementOrdinary && element->PlanPicture() && id < 0)
            id = element->BaseData()->ID;
    ASSERT_TRUE(controller->PlaceElement({id, {1000, 1000}, 0.0f, {}, true}).Succeeded());
    // While an element is dragged, the save is held back and SaveIfDue returns false, even though
    // the interval has passed.
    ASSERT_TRUE(controller->BeginElementDrag(0).Succeeded());
    now += std::chrono::minutes(1);
    EXPECT_FALSE(autosave->SaveIfDue());
    EXPECT_TRUE(Copies(StateDir()).empty());
    ASSERT_TRUE(controller->EndElementDrag().Succeeded());
    // Ending the drag lets the held-back save through at once, with no more time passed.
    EXPECT_TRUE(autosave->SaveIfDue());
    EXPECT_EQ(Copies(StateDir()).size(), 1u);
}

// ---- recent projects ----

TEST(RecentProjectsMenu, ListsTheStoredProjectsNewestFirstWithoutMissingOnesAndOpensThem) {
    // Each file is created so that it exists, then remembered in turn, which makes d.npf the
    // newest.
    test::ScopedConfigDir config;
    std::vector<std::string> files;
    for (const char* name : {"a.npf", "b & c.npf", "d.npf"}) {
        files.push_back(config.Path() + "/" + name);
        std::ofstream(files.back()) << "x";
        ASSERT_TRUE(RememberRecentProject(files.back()));
    }
    // Removing a.npf leaves a stored entry whose file is gone.
    fs::remove(files[0]);
    QMenu menu;
    QAction* quit = menu.addAction("quit");
    std::vector<std::string> opened;
    auto* recent = new RecentProjectsMenu(
        &menu, [&](const std::string& path) { opened.push_back(path); }, quit);
    ASSERT_EQ(recent->Entries().size(), 2);
    // Entries are numbered as keyboard accelerators, newest first. An ampersand in a file name is
    // doubled so Qt shows it instead of taking it as an accelerator.
    EXPECT_EQ(recent->Entries()[0]->text(), "&1 d.npf");
    EXPECT_EQ(recent->Entries()[1]->text(), "&2 b && c.npf");
    // The tooltip holds the full path, while the text shows only the file name.
    EXPECT_EQ(recent->Entries()[1]->toolTip().toStdString(), files[1]);
    // Entries, a separator, then what the menu had.
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3], quit);
    // The missing file went from the settings too.
    EXPECT_EQ(StoredRecentProjects(), (std::vector<std::string>{files[2], files[1]}));

    // Triggering an entry hands its full path to the open callback.
    recent->Entries()[1]->trigger();
    EXPECT_EQ(opened, (std::vector<std::string>{files[1]}));

    // Opening the menu lists it anew.
    ASSERT_TRUE(RememberRecentProject(files[1]));
    // Remembering b again moves it to the front. aboutToShow rebuilds the entries in place without
    // adding a second separator, so the menu keeps four actions.
    emit menu.aboutToShow();
    ASSERT_EQ(recent->Entries().size(), 2);
    EXPECT_EQ(recent->Entries()[0]->text(), "&1 b && c.npf");
    EXPECT_EQ(menu.actions().size(), 4);

    // Only while a project can be opened.
    bool canOpen = false;
    // The condition is applied when set and again on each aboutToShow; a disabled entry ignores
    // trigger, so opened keeps its single path.
    recent->SetEnabledWhen([&] { return canOpen; });
    EXPECT_FALSE(recent->Entries()[0]->isEnabled());
    recent->Entries()[0]->trigger();
    EXPECT_EQ(opened.size(), 1u);
    canOpen = true;
    emit menu.aboutToShow();
    EXPECT_TRUE(recent->Entries()[0]->isEnabled());
}

// Saving through the window remembers each project, newest first. Plik is the menu bar's first
// menu, and its second entry opens the first project.
TEST(RecentProjectsMenu, ThePlikMenuListsWhatWasSavedOrOpenedAndOpensIt) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    ApplicationObjects objects;
    AnsweredPrompts answers(MessageResult::Yes);
    MainWindow& window = objects.Window();
    objects.UseDatabase(objects.Databases().ActiveEntry());
    ASSERT_TRUE(window.NewRoom(0, {450, 450, 0, 0, 0}));
    const std::string first = config.Path() + "/pierwszy.npf";
    const std::string second = config.Path() + "/drugi.npf";
    ASSERT_TRUE(window.SaveProject(first));
    ASSERT_TRUE(window.NewRoom(2, {500, 300, 100, 200, 150}));
    ASSERT_TRUE(window.SaveProject(second));
    EXPECT_EQ(RecentProjects(), (std::vector<std::string>{second, first}));

    QMenu* plik = window.menuBar()->actions().at(0)->menu();
    ASSERT_NE(plik, nullptr);
    emit plik->aboutToShow();
    // Entries are found by object name, numbered from 1 like their texts.
    QAction* entry = plik->findChild<QAction*>("recentProject2");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->toolTip().toStdString(), first);
    entry->trigger();
    EXPECT_EQ(window.GetDesign().FileName(), first);
    EXPECT_EQ(window.GetDesign().WallCount(), 4);
    // Opening a project also moves it to the front of the list.
    EXPECT_EQ(RecentProjects(), (std::vector<std::string>{first, second}));
}

// ---- language ----

TEST(Language, CommandLineSettingAndLocale) {
    // A language name is accepted in either case and stored in lower case; a flag with no value,
    // an empty value or an unknown language is an error.
    test::ScopedConfigDir config;
    const struct {
        QStringList arguments;
        std::string language;
        bool error;
    } cases[] = {
        {{"--lang", "en"}, "en", false}, {{"--lang=pl", "a.npf"}, "pl", false},
        {{"--lang", "EN"}, "en", false}, {{"--lang"}, "", true},
        {{"--lang", "de"}, "", true},    {{"--lang="}, "", true},
    };
    for (const auto& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        const std::string shown = c.arguments.join(' ').toStdString();
        EXPECT_EQ(!line.error.empty(), c.error) << shown;
        // For lines with errors the language field is not checked.
        if (c.error) continue;
        EXPECT_EQ(line.language, c.language) << shown;
    }

    const char* lang = std::getenv("LANG");
    const std::string savedLang = lang ? lang : "";
    // LC_ALL and LC_MESSAGES outrank LANG under the usual locale rules, so the test refuses to run
    // while either is set.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES"})
        ASSERT_EQ(std::getenv(variable), nullptr) << "the test runs without " << variable;
    // Order of precedence: LANG alone decides, a stored setting overrides it, and a language on
    // the command line overrides the setting.
    setenv("LANG", "pl_PL.UTF-8", 1);
    EXPECT_EQ(ChosenLanguage({}), Language::Polish);
    ASSERT_TRUE(WriteSetting(kUiSection, "language", "en"));
    EXPECT_EQ(ChosenLanguage({}), Language::English);
    CommandLine line;
    line.language = "pl";
    EXPECT_EQ(ChosenLanguage(line), Language::Polish);
    // An empty setting lets LANG decide again.
    ASSERT_TRUE(WriteSetting(kUiSection, "language", ""));
    setenv("LANG", "en_GB.UTF-8", 1);
    EXPECT_EQ(ChosenLanguage({}), Language::English);
    // LANG is put back, or removed if it was unset, so later tests see the environment they
    // started with.
    if (lang) {
        setenv("LANG", savedLang.c_str(), 1);
    } else {
        unsetenv("LANG");
    }
}

TEST(Language, TheRoomEditorAndTheWindowSpeakTheChosenLanguage) {
    // SetLanguage affects widgets built afterwards, so the editor and the window are constructed
    // after it.
    SetLanguage(Language::English);
    {
        TWallsEditor1 editor;
        EXPECT_EQ(editor.windowTitle(), "Edit room");
        EXPECT_EQ(editor.OkButton()->text(), "OK");
        EXPECT_EQ(editor.CancelButton()->text(), "Cancel");
        // The window is built inside a private config folder, keeping its settings out of the
        // user's.
        test::ScopedConfigDir config;
        MainWindow window;
        QStringList menus;
        for (QAction* menu : window.menuBar()->actions())
            menus << menu->text();
        EXPECT_EQ(menus, (QStringList{"File", "Edit", "View", "Help"}));
        EXPECT_EQ(window.Action("Quit")->text(), "Quit");
        // No caption, button, command or accessible name stays in Polish.
        std::set<QString> polish;
        // Collects every Polish text among numbers 0 to 1999 that differs from its English one.
        // Texts that read the same in both languages, and empty ones, are left out so they cannot
        // count as Polish.
        for (int n = 0; n < 2000; ++n) {
            const std::string pl = Text(Language::Polish, n), en = Text(Language::English, n);
            if (!pl.empty() && pl != en) polish.insert(QString::fromStdString(pl));
        }
        // Every widget's accessible name, and the text of every label and button, must differ from
        // all of the collected Polish texts.
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            EXPECT_FALSE(polish.contains(widget->accessibleName())) << widget->objectName().toStdString();
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                EXPECT_FALSE(polish.contains(label->text())) << label->objectName().toStdString();
            }
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                EXPECT_FALSE(polish.contains(button->text())) << button->objectName().toStdString();
            }
        }
        for (const QAction* action : window.findChildren<QAction*>())
            EXPECT_FALSE(polish.contains(action->text())) << action->objectName().toStdString();
    }
    // Polish is set back at the end, since the language is shared by the whole process and other
    // tests expect Polish texts such as UWAGA.
    SetLanguage(Language::Polish);
    TWallsEditor1 editor;
    EXPECT_EQ(editor.windowTitle(), "Edycja pomieszczenia");
    EXPECT_EQ(editor.CancelButton()->text(), "Anuluj");
}

}  // namespace
}  // namespace ardelio
