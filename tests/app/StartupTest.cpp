/*
 * Tests the application's startup and shutdown and the main window's entry points.
 * ApplicationObjects creates the database list with its default entry, the network module, the
 * tile loader, the main window, the status window and the proxy dialog in a fixed order, reporting
 * each step to a callback. It destroys them when it goes out of scope. Further tests cover
 * defaults under broken settings files, message boxes and progress through the Qt UI hooks, the
 * first-room editor, first activation with and without a project file, project load errors and
 * command-line parsing. Catalogue tests need the generated sample data under ScopedDataRoot, while
 * ScriptedUiHooks record messages instead of showing them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/Application.h"
#include "app/CataloguePanel.h"
#include "app/MainWindow.h"
#include "app/QtUiHooks.h"
#include "app/RoomEditor.h"
#include "app/UiSupport.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/TilesDBLoader.h"
#include "net/NetModule.h"
#include "platform/UiHooks.h"
#include "room/Walls.h"
#include "scene/ObjectsManager.h"
#include "scene/ProjectFile.h"

namespace ardelio {
namespace {

TEST(Startup, CreatesAndDestroysEveryObjectOnceInOrder) {
    test::ScopedConfigDir config;
    std::vector<std::string> steps;
    {
        // The callback records each step name; the block ends the objects so that their
        // destruction steps are logged too.
        ApplicationObjects objects([&](const std::string& step) { steps.push_back(step); });
        EXPECT_NE(NetModule(), nullptr);
        EXPECT_NE(dynamic_cast<QtUiHooks*>(&Ui()), nullptr);
        ASSERT_EQ(objects.Databases().Count(), 1);
        const TParametryBaz* entry = objects.Databases().EntryAt(0);
        EXPECT_TRUE(entry->IsActive());
        EXPECT_EQ(entry->databaseName, "DATAORV");
        EXPECT_EQ(entry->server, "");  // no server in the settings
        EXPECT_EQ(QApplication::applicationDisplayName(), "Ardelio");
    }
    // The destruction order is not the reverse of creation: the main window goes first and the
    // tile loader last.
    const std::vector<std::string> expected = {
        "mask floating-point exceptions",
        "create database list",
        "add default database",
        "create network module",
        "create tile loader",
        "set title",
        "create main window",
        "create status window",
        "create proxy dialog",
        "destroy main window",
        "destroy database list",
        "destroy network module",
        "destroy status window",
        "destroy tile loader",
    };
    EXPECT_EQ(steps, expected);
    // After destruction, the global network module is gone, the UI hooks are no longer the Qt ones
    // and no top-level widget remains.
    EXPECT_EQ(NetModule(), nullptr);
    EXPECT_EQ(dynamic_cast<QtUiHooks*>(&Ui()), nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

// Each case prepares ardelio.ini in a fresh config folder. Startup must still yield one default
// database with no server and no proxy.
TEST(Startup, BadSettingsFilesStartWithDefaults) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> make;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::string&) {}},
        {"a folder in its place",
         [](const std::string& dir) { std::filesystem::create_directory(dir + "/ardelio.ini"); }},
        {"garbage",
         [](const std::string& dir) {
             // The length 14 is passed explicitly because the literal starts with a NUL, which
             // would otherwise end the string at once.
             std::ofstream(dir + "/ardelio.ini", std::ios::binary)
                 << std::string("\0\xff[[servers\n=\n\x80", 14);
         }},
        {"unreadable",
         [](const std::string& dir) {
             std::ofstream(dir + "/ardelio.ini") << "[servers]\nelements=catalogue.example.com\n";
             // Removing all permissions makes the file unreadable to any user but root.
             std::filesystem::permissions(dir + "/ardelio.ini", std::filesystem::perms::none);
         }},
    };
    for (const Case& c : cases) {
        test::ScopedConfigDir config;
        c.make(config.Path());
        ApplicationObjects objects;
        ASSERT_EQ(objects.Databases().Count(), 1) << c.name;
        // Root reads any file; elsewhere the unreadable one gives no server.
        if (std::string(c.name) != "unreadable" || geteuid() != 0) {
            EXPECT_EQ(objects.Databases().EntryAt(0)->server, "") << c.name;
        }
        EXPECT_EQ(NetModule()->ProxyServer(), "") << c.name;
    }
}

// ShowMessage through the Qt hooks opens a QMessageBox. The timer records its caption, text, icon
// and buttons and clicks No, which must come back as MessageResult::No.
TEST(Startup, QuestionsOfTheModelComeAsMessageBoxesWithTheirCaptionIconAndButtons) {
    test::ScopedConfigDir config;
    ApplicationObjects objects;
    struct Seen {
        QString caption, text;
        QMessageBox::Icon icon;
        int buttons;
    } seen{};
    QTimer::singleShot(0, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            seen = {box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->standardButtons())};
            box->button(QMessageBox::No)->click();
        }
    });
    const MessageResult answer = Ui().ShowMessage("Ten program wymaga dostępu do Internetu.", "UWAGA",
                                                  MessageIcon::Question, MessageButtons::YesNo);
    EXPECT_EQ(answer, MessageResult::No);
    EXPECT_EQ(seen.caption, "UWAGA");
    EXPECT_EQ(seen.text, "Ten program wymaga dostępu do Internetu.");
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, static_cast<int>(QMessageBox::Yes | QMessageBox::No));

    // Progress goes to the status window while it shows.
    objects.Status().ShowWait("pobieranie");
    // The Qt hooks also implement Progress. Begin(0, 200) then Step(50) puts 25 on the status
    // window's bar, the step as a percentage of the range.
    auto& downloads = dynamic_cast<Progress&>(Ui());
    downloads.Begin(0, 200, "0/200");
    downloads.Step(50, "50/200");
    EXPECT_EQ(objects.Status().Progress()->value(), 25);
    Ui().SetBusyCursor(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Clearing the busy cursor removes the override entirely, so overrideCursor() returns null.
    Ui().SetBusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// RunNewRoom(true) opens the editor with Cancel hidden. The timer picks shape 1 with A = 600, and
// the scene then holds six walls reaching at least x = 6000, with its elements database loaded and
// the status window hidden.
TEST(Startup, TheFirstRoomEditorBuildsTheChosenRoom) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    ApplicationObjects objects;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* editor = qobject_cast<TWallsEditor1*>(w);
            if (!editor || !editor->isVisible()) continue;
            EXPECT_TRUE(editor->CancelButton()->isHidden());
            editor->ChooseShape(1);
            editor->Field(0)->setText("600");
            editor->OkButton()->click();
        }
    });
    ASSERT_TRUE(objects.RunNewRoom(true));
    TObjectsManager& scene = objects.Window().GetDesign().Scene();
    EXPECT_EQ(scene.Walls()->Count(), 6);
    EXPECT_GE(scene.Walls()->MaxX(), 6000);  // A is 600 cm
    ASSERT_NE(scene.ElementsDatabase(), nullptr);
    EXPECT_TRUE(scene.ElementsDatabase()->LoadError().empty());
    EXPECT_FALSE(objects.Status().isVisible());
}

TEST(FirstActivation, ShowsTheFirstRoomEditorThenLoadsTheCatalogues) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    ApplicationObjects objects;
    // The answerer replies to the room editor that FirstActivation opens and counts how often it
    // appears.
    test::RoomEditorAnswerer answerer;
    objects.FirstActivation("");
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_TRUE(answerer.cancelHidden);
    TObjectsManager& scene = objects.Window().GetDesign().Scene();
    EXPECT_EQ(scene.Walls()->Count(), 4);
    ASSERT_NE(scene.ElementsDatabase(), nullptr);
    EXPECT_TRUE(scene.ElementsDatabase()->LoadError().empty());
    // After first activation the tile loader has a manager, which shows the catalogues were
    // loaded.
    EXPECT_NE(TTilesDBLoader::Instance().Manager(), nullptr);
    EXPECT_FALSE(objects.Status().isVisible());
    // The tiles tab's caption is the short one from now on.
    EXPECT_EQ(objects.Window().Catalogue()->TilesTab()->text(), UiText(79));
}

// Saves a shape-2 room of eight walls to a project file. Opening it at first activation skips the
// editor. A missing file shows one message and then the editor, which builds a four-wall room.
TEST(FirstActivation, AProjectFileSkipsTheRoomEditorUnlessItFailsToLoad) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    const std::string project = config.Path() + "/pokoj.npf";
    {
        ApplicationObjects objects;
        objects.UseDatabase(objects.Databases().ActiveEntry());
        ASSERT_TRUE(objects.Window().NewRoom(2, {500, 300, 100, 200, 150}));
        std::string error;
        ASSERT_TRUE(SaveProjectFile(objects.Window().GetDesign().Scene(), project, &error)) << error;
    }
    {
        ApplicationObjects objects;
        test::RoomEditorAnswerer answerer;
        objects.FirstActivation(project);
        EXPECT_EQ(answerer.shown, 0);
        EXPECT_EQ(objects.Window().GetDesign().Scene().Walls()->Count(), 8);
    }
    {
        ApplicationObjects objects;
        // The load's message first, then the room editor.
        auto* hooks = new ScriptedUiHooks;
        auto qtHooks = InstallUiHooks(std::unique_ptr<UiHooks>(hooks));
        test::RoomEditorAnswerer answerer;
        objects.FirstActivation(config.Path() + "/brak.npf");
        EXPECT_EQ(hooks->shown.size(), 1u);
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_EQ(objects.Window().GetDesign().Scene().Walls()->Count(), 4);
        InstallUiHooks(std::move(qtHooks));
    }
}

// OpenProject returns -1 for a missing file and -2 for unreadable contents. Both show the same
// error box and keep the existing four-wall room.
TEST(MainWindowProject, AFileThatDoesNotLoadSaysWhyAndKeepsTheRoom) {
    test::ScopedConfigDir config;
    const std::string path = config.Path() + "/zepsuty.npf";
    std::ofstream(path, std::ios::binary) << "not a project";
    auto* hooks = new ScriptedUiHooks;
    auto previous = InstallUiHooks(std::unique_ptr<UiHooks>(hooks));
    {
        MainWindow window;
        ASSERT_TRUE(window.NewRoom(0, {450, 450, 0, 0, 0}));
        // NewRoom refuses shape 4 and returns false.
        EXPECT_FALSE(window.NewRoom(4, {450, 450, 0, 0, 0}));
        const struct {
            std::string file;
            int code;
        } cases[] = {{config.Path() + "/brak.npf", -1}, {path, -2}};
        for (const auto& c : cases) {
            hooks->shown.clear();
            EXPECT_EQ(window.OpenProject(c.file), c.code) << c.file;
            ASSERT_EQ(hooks->shown.size(), 1u) << c.file;
            EXPECT_EQ(hooks->shown[0].text, "Błąd ładowania.\nPlik jest uszkodzony !");
            EXPECT_EQ(hooks->shown[0].caption, "UWAGA");
            EXPECT_EQ(hooks->shown[0].icon, MessageIcon::Error);
            EXPECT_EQ(window.GetDesign().Scene().Walls()->Count(), 4);
        }
    }
    // The previous hooks are restored only after the window has been destroyed.
    InstallUiHooks(std::move(previous));
}

// At most one project file is accepted, and --data takes a value either as the next argument or
// after =. A missing value, a second file or an unknown option is an error. After --, a name
// starting with a dash is taken as a file, yet the last case still errors.
TEST(CommandLine, TakesOneProjectFileAndTheDataFolder) {
    struct Case {
        QStringList arguments;
        std::string file, data;
        bool error;
    };
    const std::vector<Case> cases = {
        {{}, "", "", false},
        {{"kuchnia.npf"}, "kuchnia.npf", "", false},
        {{"--data", "/srv/dane", "kuchnia.npf"}, "kuchnia.npf", "/srv/dane", false},
        {{"kuchnia.npf", "--data=/srv/dane"}, "kuchnia.npf", "/srv/dane", false},
        {{"--data"}, "", "", true},
        {{"a.npf", "b.npf"}, "a.npf", "", true},
        {{"--colour"}, "", "", true},
        {{"--", "-dziwny.npf"}, "-dziwny.npf", "", false},
        {{"--", "a.npf", "--data"}, "", "", true},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        const std::string shown = c.arguments.join(' ').toStdString();
        EXPECT_EQ(!line.error.empty(), c.error) << shown;
        // File and data folder are checked only for lines that parsed without error.
        if (c.error) continue;
        EXPECT_EQ(line.projectFile, c.file) << shown;
        EXPECT_EQ(line.dataDir, c.data) << shown;
    }
}

}  // namespace
}  // namespace ardelio
