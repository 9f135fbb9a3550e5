// The main window's commands and modes: every command with its hint and key, the toolbar of each
// mode, the reflection steps, the first room, loads of another catalogue's projects, the keys of
// 3D mode, the selection's commands and the questions before a design is lost.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPolygonF>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "AppTestSupport.h"
#include "GlobalClasses/TextTable.h"
#include "app/CatalogueList.h"
#include "app/MainWindow.h"
#include "app/PlanWidget.h"
#include "app/QtUiHooks.h"
#include "app/RoomEditor.h"
#include "app/StatusWindow.h"
#include "app/UiSupport.h"
#include "app/WallLengths.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "platform/UiHooks.h"
#include "scene/DesignController.h"

namespace ardelio {
namespace {

// Message boxes answered by the test, and what they said.
class ScriptedAnswers {
public:
    // The hooks are created and their raw pointer kept before ownership moves into InstallUiHooks,
    // so the test can still read what was shown and set the answer while the installed object is
    // alive.
    ScriptedAnswers() {
        auto hooks = std::make_unique<ScriptedUiHooks>();
        hooks_ = hooks.get();
        previous_ = InstallUiHooks(std::move(hooks));
    }
    // Reinstalls whatever hooks were active before, so the scripted answers last only for the
    // scope of this object.
    ~ScriptedAnswers() { InstallUiHooks(std::move(previous_)); }
    ScriptedUiHooks& operator*() { return *hooks_; }
    ScriptedUiHooks* operator->() { return hooks_; }

private:
    // Points into the hooks owned by the installed set; valid only while this object has not been
    // destroyed.
    ScriptedUiHooks* hooks_ = nullptr;
    std::unique_ptr<UiHooks> previous_;
};

// A window on the sample catalogue with a rectangular room and one element placed in it.
class WindowWithElement : public ::testing::Test {
protected:
    // Without the generated sample catalogue there is nothing to place, so every test of this
    // fixture is skipped rather than failed.
    void SetUp() override {
        if (!data_.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
        entry_ = AddDefaultDatabaseEntry(databases_);
        window_ = std::make_unique<MainWindow>(DesignServices{&databases_, nullptr});
        window_->resize(1200, 800);
        window_->show();
        QApplication::processEvents();
        ASSERT_TRUE(window_->UseElementsCatalogue(entry_));
        ASSERT_TRUE(window_->NewRoom(0, DesignController::ShapeDefaults(0)));
        const TElemBase* catalogue = window_->GetDesign().ElementsCatalogue();
        ASSERT_NE(catalogue, nullptr);
        // Wall-set elements and those resting on others are passed over; the first free-standing
        // one is placed at 1500, 1300 without rotation and the loop stops, keeping its number and
        // name.
        for (TElement* element : catalogue->Elements()) {
            const TElementDaneBazowe& data = *element->BaseData();
            if (data.placementKind == kPlacementInWall || data.restsOnOthers) continue;
            const OperationResult placed =
                window_->Controller().PlaceElement({data.ID, {1500, 1300}, 0.0f, {}, true});
            ASSERT_TRUE(placed.Succeeded()) << placed.reason;
            number_ = placed.value;
            name_ = data.name;
            break;
        }
        // number_ stays −1 when no element qualified, which fails the set-up here.
        ASSERT_GE(number_, 0);
    }

    SurfaceRef ElementRef() const { return {SurfaceKind::Element, number_, -1, {}}; }
    // True while the design still holds the element under the number recorded at set-up.
    bool Placed() { return window_->GetDesign().Element(number_) != nullptr; }

    // The scoped directories are declared before window_, so members are destroyed in reverse and
    // the window goes before the configuration and data folders it uses.
    test::ScopedConfigDir config_;
    test::ScopedDataRoot data_;
    TListaBaz databases_;
    TParametryBaz* entry_ = nullptr;
    std::unique_ptr<MainWindow> window_;
    int number_ = -1;
    std::string name_;
};

TEST(MainWindowCommands, EveryCommandHasItsHintAndKey) {
    MainWindow window;
    struct Case {
        const char* name;
        // A hint of −1 skips the tooltip check; an empty key sequence ({}) requires the command to
        // have no shortcut at all.
        int hint;  // −1: no hint of its own
        QKeySequence key;
    };
    const std::vector<Case> cases = {
        {"NewRoom", 26, QKeySequence::New},
        {"SetCollisionMode", 28, Qt::Key_F2},
        {"DeleteElement", 27, Qt::Key_Delete},
        {"SaveGLBitmap", 32, {}},
        {"Photo3D", 1101, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"MirroOnTheFloorMode", -1, Qt::Key_F4},
        {"SelectedUp", 36, {}},
        {"SelectedDown", 37, {}},
        {"TrackLinesState1", -1, Qt::Key_F9},
        {"KafleProperties1", 38, {}},
        {"ZoomGLOut", 39, {}},
        {"ZoomGLIn", 40, {}},
        {"FitView", 1059, Qt::Key_Home},
        {"Raport1", 29, {}},
        {"ReflectionUp1", -1, Qt::Key_F5},
        {"ReflectionDown1", -1, Qt::Key_F6},
        {"SaveProject1", 31, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"LoadProject1", 30, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Save2DBitmap", 32, {}},
        {"Info3D", 41, Qt::Key_F1},
        {"RenderInfo1", -1, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)},
        {"SelectedTile3DLayerDelete1", -1, {}},
        {"IgnoreProjectDBVersion1", -1, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L)},
        {"Undo", -1, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"Redo", -1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"Quit", -1, QKeySequence(Qt::CTRL | Qt::Key_Q)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* action = window.Action(c.name);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->text().isEmpty());
        // Only commands with a hint number must show exactly that text as their tooltip.
        if (c.hint >= 0) {
            EXPECT_EQ(action->toolTip().toStdString(), Text(c.hint));
        }
        EXPECT_EQ(action->shortcut(), c.key);
    }
    // The menus offer them all, under Plik, Edycja, Widok and Pomoc.
    QStringList menus;
    for (QAction* menu : window.menuBar()->actions())
        menus << menu->text();
    // The order matters: the menu bar must list exactly these four titles in this order.
    EXPECT_EQ(menus, QStringList({"Plik", "Edycja", "Widok", "Pomoc"}));
}

TEST(MainWindowCommands, EachModeHasItsToolbarAndCommands) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    // Reads the object names of the default actions of toolbar buttons 1 to kToolbarButtons, in
    // button order; each expected list below has seven names.
    auto commands = [&] {
        QStringList names;
        for (int i = 1; i <= MainWindow::kToolbarButtons; ++i)
            names << window.ToolbarButton(i)->defaultAction()->objectName();
        return names;
    };
    EXPECT_EQ(commands(), QStringList({"NewRoom", "DeleteElement", "SetCollisionMode", "Raport1",
                                       "LoadProject1", "SaveProject1", "Save2DBitmap"}));
    EXPECT_FALSE(window.Action("ReflectionUp1")->isEnabled());
    EXPECT_FALSE(window.Action("SelectedTile3DLayerDelete1")->isEnabled());
    // The status text reaches the foot strip's online label, as the application connects them.
    auto hooks = std::make_unique<QtUiHooks>();
    hooks->onStatusText = [&](const std::string& text) {
        window.SetOnlineStatus(QString::fromStdString(text));
    };
    std::unique_ptr<UiHooks> previous = InstallUiHooks(std::move(hooks));
    Ui().SetStatusText("Status: Online");

    window.View3DModeImage()->click();
    EXPECT_EQ(window.CurrentMode(), MainWindow::Mode::View3D);
    // The label says what it said: the switch leaves it alone.
    EXPECT_EQ(window.OnlineStatusLabel()->text(), "Status: Online");
    InstallUiHooks(std::move(previous));
    // By position, button 5 carries KafleProperties1, button 6 SelectedUp and button 7
    // SelectedDown; the selection tests below rely on these numbers.
    EXPECT_EQ(commands(), QStringList({"ZoomGLIn", "ZoomGLOut", "SaveGLBitmap", "Info3D", "KafleProperties1",
                                       "SelectedUp", "SelectedDown"}));
    for (const char* name : {"DeleteElement", "LoadProject1", "SaveProject1", "Save2DBitmap"})
        EXPECT_FALSE(window.Action(name)->isEnabled()) << name;
    EXPECT_TRUE(window.Action("IgnoreProjectDBVersion1")->isEnabled());
    EXPECT_TRUE(window.Action("ReflectionUp1")->isEnabled());
    EXPECT_TRUE(window.Action("SelectedTile3DLayerDelete1")->isEnabled());
    EXPECT_FALSE(window.Action("Raport1")->isVisible());
    EXPECT_TRUE(window.Action("Photo3D")->isVisible());
    EXPECT_FALSE(window.Action("Photo3D")->icon().isNull());
    EXPECT_FALSE(window.ElementsColumn()->isVisible());
    // Nothing selected: the buttons of the selection's commands are hidden.
    for (int i : {5, 6, 7})
        EXPECT_FALSE(window.ToolbarButton(i)->isVisible()) << i;
    // A click on the mode already shown changes nothing.
    window.View3DModeImage()->click();
    EXPECT_EQ(window.CurrentMode(), MainWindow::Mode::View3D);

    window.PlanModeImage()->click();
    EXPECT_EQ(window.CurrentMode(), MainWindow::Mode::Plan);
    // Each button carries its mode's command alone (two would make it a menu).
    for (int i = 1; i <= MainWindow::kToolbarButtons; ++i)
        EXPECT_EQ(window.ToolbarButton(i)->actions().size(), 1) << i;
    EXPECT_EQ(commands().front(), "NewRoom");
    EXPECT_TRUE(window.ToolbarButton(5)->isVisible());
    EXPECT_TRUE(window.Action("SaveProject1")->isEnabled());
    EXPECT_TRUE(window.Action("Raport1")->isVisible());
    EXPECT_FALSE(window.Action("SaveGLBitmap")->isVisible());
    EXPECT_FALSE(window.Action("Photo3D")->isVisible());
    EXPECT_TRUE(window.ElementsColumn()->isVisible());
}

// The factor moves in single-precision steps of 0.02 between 0.84 and 0.99.
TEST(MainWindowCommands, ReflectionStepsStopAtTheirLimits) {
    ScriptedAnswers answers;
    MainWindow window;
    window.show();
    ASSERT_TRUE(window.NewRoom(0, DesignController::ShapeDefaults(0)));
    window.SwitchTo3D();
    Design& design = window.GetDesign();
    QAction* up = window.Action("ReflectionUp1");
    QAction* down = window.Action("ReflectionDown1");
    // The up command lowers the factor, so each press from 0.94 gives 0.92, 0.90, 0.88, 0.86 and
    // 0.84; EXPECT_EQ rather than a tolerance requires the design to add the same single-precision
    // steps as expected does.
    ASSERT_FLOAT_EQ(design.ReflectionFactor(), 0.94f);
    float expected = 0.94f;
    for (int press = 1; press <= 5; ++press) {
        up->trigger();
        expected -= 0.02f;
        EXPECT_EQ(design.ReflectionFactor(), expected) << press;
    }
    EXPECT_FLOAT_EQ(design.ReflectionFactor(), 0.84f);
    // A sixth press would go below 0.84 and leaves the factor at 0.84.
    up->trigger();
    EXPECT_EQ(design.ReflectionFactor(), 0.84f);

    MainWindow other;
    other.show();
    ASSERT_TRUE(other.NewRoom(0, DesignController::ShapeDefaults(0)));
    other.SwitchTo3D();
    // The floor mirroring is switched off first, so the test can see the last down step turn it
    // back on.
    other.Action("MirroOnTheFloorMode")->setChecked(false);
    Design& otherDesign = other.GetDesign();
    down = other.Action("ReflectionDown1");
    expected = 0.94f;
    // Three down steps from 0.94 in single precision stay just under 1.0, as the next check
    // requires.
    for (int press = 1; press <= 3; ++press) {
        down->trigger();
        expected += 0.02f;
        EXPECT_EQ(otherDesign.ReflectionFactor(), expected) << press;
    }
    EXPECT_LT(otherDesign.ReflectionFactor(), 1.0f);
    EXPECT_FALSE(other.Action("MirroOnTheFloorMode")->isChecked());
    // The fourth step would pass 1.0; the factor is set to 0.99 instead and floor mirroring is
    // checked again.
    down->trigger();
    EXPECT_EQ(otherDesign.ReflectionFactor(), 0.99f);
    EXPECT_TRUE(other.Action("MirroOnTheFloorMode")->isChecked());

    // In plan mode the steps do nothing.
    other.SwitchToPlan();
    down->trigger();
    EXPECT_EQ(otherDesign.ReflectionFactor(), 0.99f);
}

TEST(MainWindowCommands, TheFirstRoomCannotBeCancelledLaterOnesCan) {
    MainWindow window;
    window.show();
    bool cancelShown = true;
    // runRoomEditor replaces showing the dialog: the test reads whether Cancel can be seen, then
    // answers with OK.
    window.runRoomEditor = [&](QDialog& dialog) {
        auto& editor = static_cast<TWallsEditor1&>(dialog);
        cancelShown = editor.CancelButton()->isVisibleTo(&editor);
        editor.OkButton()->click();
    };
    ASSERT_TRUE(window.RunNewRoom(true));
    EXPECT_FALSE(cancelShown);
    ASSERT_TRUE(window.GetDesign().HasRoom());
    const RoomPoint extent = window.GetDesign().RoomExtent();

    window.runRoomEditor = [&](QDialog& dialog) {
        auto& editor = static_cast<TWallsEditor1&>(dialog);
        cancelShown = editor.CancelButton()->isVisibleTo(&editor);
        // Another shape is chosen before cancelling, so the room checks below show that a cancel
        // throws the choice away.
        editor.ChooseShape(1);
        editor.CancelButton()->click();
    };
    EXPECT_FALSE(window.RunNewRoom(false));
    EXPECT_TRUE(cancelShown);
    // Shape 0's room has four walls and its x extent stays as it was, so the cancelled shape 1 was
    // not applied.
    EXPECT_EQ(window.GetDesign().WallCount(), 4);
    EXPECT_EQ(window.GetDesign().RoomExtent().x, extent.x);
}

// Under the pointer the header's mode pictures stay pictures on the red strip, not white squares.
TEST(MainWindowCommands, TheHeadersPicturesShowUnderThePointer) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    for (QAbstractButton* image : {window.PlanModeImage(), window.View3DModeImage()}) {
        // WA_UnderMouse is set by hand to draw the hover state without moving a real pointer, and
        // cleared again after the grab.
        image->setAttribute(Qt::WA_UnderMouse, true);
        const QImage shown = window.grab(QRect(image->mapTo(&window, QPoint(0, 0)), image->size())).toImage();
        image->setAttribute(Qt::WA_UnderMouse, false);
        int white = 0, red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // A pixel counts as white when all three channels exceed 235, and as red when red
                // exceeds green by more than 60.
                if (c.red() > 235 && c.green() > 235 && c.blue() > 235) ++white;
                if (c.red() > c.green() + 60) ++red;
            }
        const int all = shown.width() * shown.height();
        // Under half the area may be white and over a quarter must be red; for a 40 by 40 button
        // that is below 800 white and above 400 red pixels.
        EXPECT_LT(white, all / 2) << image->objectName().toStdString();
        EXPECT_GT(red, all / 4) << image->objectName().toStdString();
    }
}

// The logo and the program's name in the header open the partner's page.
TEST(MainWindowCommands, TheLogoAndTheHeadersNameOpenThePartnersPage) {
    test::ScopedConfigDir config;
    MainWindow window;
    window.show();
    std::vector<QUrl> opened;
    // openUrl records each address instead of starting a browser, so both clicks can be compared.
    window.openUrl = [&](const QUrl& url) { opened.push_back(url); };
    for (const char* name : {"LogoImage1", "ImageST"}) {
        auto* button = window.findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
        button->click();
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_TRUE(opened[0].isValid());
}

// Once a new room's elements catalogue is loaded, the elements column has the focus.
TEST(MainWindowCommands, ANewRoomsCatalogueLeavesTheFocusOnTheElements) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    TListaBaz databases;
    AddDefaultDatabaseEntry(databases);
    MainWindow window({&databases, nullptr});
    window.show();
    window.activateWindow();
    // The focus widget is only reported for the active window, so the test waits until the window
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The room editor is answered with OK at once; RunNewRoom(true) then loads the catalogue and
    // must leave the focus on ElementsTree1.
    window.runRoomEditor = [](QDialog& dialog) { static_cast<TWallsEditor1&>(dialog).OkButton()->click(); };
    ASSERT_TRUE(window.RunNewRoom(true));
    ASSERT_NE(window.GetDesign().ElementsCatalogue(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), window.findChild<QWidget*>("ElementsTree1"));
}

TEST_F(WindowWithElement, AProjectOfAnotherCatalogueAnsweredNoLeavesTheDesign) {
    ScriptedAnswers answers;
    QTemporaryDir folder;
    const QString path = folder.filePath("room.npf");
    // The file chooser always returns the temporary path, so saving and then loading use the same
    // file.
    window_->chooseFile = [&](const QString&, const QString&, bool, const QString&) { return path; };
    window_->Action("SaveProject1")->trigger();
    // Saving shows one message with text 18 and clears the unsaved mark.
    ASSERT_EQ(answers->shown.size(), 1u);
    EXPECT_EQ(answers->shown.back().text, Text(18));
    EXPECT_FALSE(window_->GetDesign().Unsaved());

    // The same project as if made with another catalogue.
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    // XOR with 0x5A changes the byte at this fixed offset to a different value; the loader then
    // asks the question checked below.
    bytes[4 + 14 + 4 + 15 + 12] ^= 0x5A;
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // Deleting the element makes the design unsaved; askUnsaved answers Discard, so the load goes
    // on to the catalogue question.
    ASSERT_TRUE(window_->Controller().DeleteElement(number_).Succeeded());
    window_->askUnsaved = [] { return int(QMessageBox::Discard); };
    answers->answer = MessageResult::No;
    answers->shown.clear();
    window_->Action("LoadProject1")->trigger();
    // The design's unsaved change was answered for first.
    ASSERT_EQ(answers->shown.size(), 1u);
    // That question is the only message, Text(24) and Text(138) joined by CR LF, with Yes and No
    // buttons.
    EXPECT_EQ(answers->shown[0].text, Text(24) + "\r\n" + Text(138));
    EXPECT_EQ(answers->shown[0].buttons, MessageButtons::YesNo);
    // Answered No: the design stays as it was before the load, the element still deleted and the
    // change still unsaved.
    EXPECT_FALSE(Placed());
    EXPECT_TRUE(window_->GetDesign().Unsaved());

    answers->answer = MessageResult::Yes;
    answers->shown.clear();
    // Answered Yes: the file loads, bringing the saved element back and leaving nothing unsaved.
    window_->Action("LoadProject1")->trigger();
    EXPECT_EQ(answers->shown.size(), 1u);
    EXPECT_TRUE(Placed());
    EXPECT_FALSE(window_->GetDesign().Unsaved());
}

// The 3D mode's selections do not touch the plan's: back on the plan its element is selected again.
TEST_F(WindowWithElement, ThePlansSelectedElementOutlastsTheThreeDMode) {
    window_->activateWindow();
    // Key clicks reach the window only once it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_TRUE(window_->Controller().Select(ElementRef()).Succeeded());
    window_->SwitchTo3D();
    // Entering 3D mode starts with nothing selected, though the plan had the element selected.
    EXPECT_EQ(window_->GetDesign().Selection().kind, SurfaceKind::None);
    // Picks a wall band in 3D and clears it with Escape; neither may change the plan's remembered
    // selection.
    window_->ShowSelection({SurfaceKind::WallBand, -1, 1, "SCIANA_PLYTKI"});
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    window_->SwitchToPlan();
    EXPECT_EQ(window_->GetDesign().Selection(), ElementRef());
    EXPECT_FALSE(window_->ElementInfo()->toPlainText().isEmpty());
    // Nothing selected on the plan: nothing selected back there.
    ASSERT_TRUE(window_->Controller().Select({}).Succeeded());
    window_->SwitchTo3D();
    window_->ShowSelection(ElementRef());
    window_->SwitchToPlan();
    EXPECT_EQ(window_->GetDesign().Selection().kind, SurfaceKind::None);
}

TEST_F(WindowWithElement, DelInThreeDModeNeverDeletesAnElement) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_TRUE(window_->Controller().Select(ElementRef()).Succeeded());
    window_->SwitchTo3D();
    window_->ShowSelection(ElementRef());
    // Delete in 3D mode leaves the element in place even while it is shown as selected.
    QTest::keyClick(window_.get(), Qt::Key_Delete);
    EXPECT_TRUE(Placed());
    window_->SwitchToPlan();
    ASSERT_TRUE(window_->Controller().Select(ElementRef()).Succeeded());
    // In plan mode the same key deletes the selected element.
    QTest::keyClick(window_.get(), Qt::Key_Delete);
    EXPECT_FALSE(Placed());
    // Undone with Ctrl+Z, done again with Ctrl+Shift+Z.
    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Placed());
    QTest::keyClick(window_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(Placed());
}

TEST_F(WindowWithElement, ASelectedElementOffersRaisingAWallItsTiles) {
    window_->SwitchTo3D();
    // Selecting one of the element's layers counts as selecting the element, so buttons 6 and 7
    // (up and down) show and button 5 (tile settings) does not.
    window_->ShowSelection({SurfaceKind::ElementLayer, number_, -1, "KORPUS"});
    EXPECT_TRUE(window_->ToolbarButton(6)->isVisible());
    EXPECT_TRUE(window_->ToolbarButton(7)->isVisible());
    EXPECT_FALSE(window_->ToolbarButton(5)->isVisible());
    // The first line of the element info is the element's catalogue name.
    EXPECT_EQ(window_->ElementInfo()->toPlainText().split('\n').front().toStdString(), name_);

    const float elevation = window_->GetDesign().Element(number_)->elevation;
    // Two raises and one lowering leave a net single step; with steps of 100 the elevation ends
    // 100 above where it began.
    window_->Action("SelectedUp")->trigger();
    window_->Action("SelectedUp")->trigger();
    window_->Action("SelectedDown")->trigger();
    EXPECT_FLOAT_EQ(window_->GetDesign().Element(number_)->elevation, elevation + 100.0f);

    // A wall band offers tile settings instead: button 5 shows, 6 and 7 hide, and the element info
    // is emptied.
    window_->ShowSelection({SurfaceKind::WallBand, -1, 0, "PAS1"});
    EXPECT_FALSE(window_->ToolbarButton(6)->isVisible());
    EXPECT_FALSE(window_->ToolbarButton(7)->isVisible());
    EXPECT_TRUE(window_->ToolbarButton(5)->isVisible());
    EXPECT_TRUE(window_->ElementInfo()->toPlainText().isEmpty());
    // A floor without a tile has no tile settings.
    window_->ShowSelection({SurfaceKind::Floor, -1, -1, "PODLOGA"});
    EXPECT_FALSE(window_->ToolbarButton(5)->isVisible());
}

TEST_F(WindowWithElement, EscapeClearsTheSelection) {
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->SwitchTo3D();
    window_->ShowSelection(ElementRef());
    ASSERT_EQ(window_->GetDesign().Selection().kind, SurfaceKind::Element);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    // Escape in 3D clears the selection, hides the raise button and empties the element info.
    EXPECT_EQ(window_->GetDesign().Selection().kind, SurfaceKind::None);
    EXPECT_FALSE(window_->ToolbarButton(6)->isVisible());
    EXPECT_TRUE(window_->ElementInfo()->toPlainText().isEmpty());
    // Back in plan mode the keys are the plan's again.
    window_->SwitchToPlan();
    ASSERT_TRUE(window_->Controller().Select(ElementRef()).Succeeded());
    // In plan mode Escape does not clear the selection.
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    EXPECT_EQ(window_->GetDesign().Selection().kind, SurfaceKind::Element);
}

TEST_F(WindowWithElement, UnsavedChangesAreMarkedAndAskedForBeforeTheyGo) {
    ScriptedAnswers answers;
    Design& design = window_->GetDesign();
    // The element placed during set-up already counts as an unsaved change, and the window's
    // modified mark shows it.
    EXPECT_TRUE(design.Unsaved());
    EXPECT_TRUE(window_->isWindowModified());
    int asked = 0;
    int answer = QMessageBox::Cancel;
    // Each call of askUnsaved is counted and answers with whatever answer holds at that moment.
    window_->askUnsaved = [&] {
        ++asked;
        return answer;
    };
    bool editorShown = false;
    window_->runRoomEditor = [&](QDialog& dialog) {
        editorShown = true;
        static_cast<TWallsEditor1&>(dialog).OkButton()->click();
    };
    // Cancel: the design stays, no editor.
    window_->Action("NewRoom")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(editorShown);
    EXPECT_TRUE(Placed());
    // Closing asks the same; cancelled, the window stays.
    EXPECT_FALSE(window_->close());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window_->isVisible());
    // Save, but the file dialog is cancelled: nothing is lost.
    answer = QMessageBox::Save;
    // An empty path from the file chooser stands for a cancelled dialog; the command then leaves
    // the design untouched and shows no editor.
    window_->chooseFile = [](const QString&, const QString&, bool, const QString&) { return QString(); };
    window_->Action("NewRoom")->trigger();
    EXPECT_FALSE(editorShown);
    EXPECT_TRUE(Placed());
    // Saved under a name without an extension: it gets .npf, the title shows it.
    QTemporaryDir folder;
    // The path names a subfolder that does not exist yet and has no extension; the save must
    // create it as sub/bathroom.npf.
    window_->chooseFile = [&](const QString&, const QString&, bool, const QString&) {
        return folder.filePath("sub/bathroom");
    };
    window_->Action("NewRoom")->trigger();
    // After a successful save the command goes on: the editor opens and the new room replaces the
    // element.
    EXPECT_TRUE(editorShown);
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("sub/bathroom.npf")));
    EXPECT_FALSE(Placed());
    EXPECT_FALSE(window_->isWindowModified());
    EXPECT_EQ(answers->shown.back().text, Text(18));
    // Nothing unsaved: closing asks the program's own question.
    answers->answer = MessageResult::No;
    // With nothing unsaved, closing no longer calls askUnsaved but shows message 11 through the
    // hooks; answered No, the window stays open.
    const int before = asked;
    EXPECT_FALSE(window_->close());
    EXPECT_EQ(asked, before);
    EXPECT_EQ(answers->shown.back().text, Text(11));
    answers->answer = MessageResult::Yes;
    // Answered Yes, the close picture in the header closes the window.
    window_->CloseImage()->click();
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(WindowWithElement, TheSessionSwitchesAndTheIgnoreQuestion) {
    ScriptedAnswers answers;
    Design& design = window_->GetDesign();
    // Both switches flip on each trigger, and the collision action's check mark follows the
    // design's state.
    const bool collision = design.CollisionControl();
    window_->Action("SetCollisionMode")->trigger();
    EXPECT_NE(design.CollisionControl(), collision);
    EXPECT_EQ(window_->Action("SetCollisionMode")->isChecked(), design.CollisionControl());
    const bool lines = design.TrackLines();
    window_->Action("TrackLinesState1")->trigger();
    EXPECT_NE(design.TrackLines(), lines);
    // Neither is a change of the design.
    EXPECT_EQ(design.StepsDone(), 1);

    answers->answer = MessageResult::No;
    // Each trigger asks with the same text; answered No the flag stays off, answered Yes it is
    // set.
    window_->Action("IgnoreProjectDBVersion1")->trigger();
    ASSERT_EQ(answers->shown.size(), 1u);
    EXPECT_EQ(answers->shown[0].text, Text(158) + " = 0" + Text(164));
    EXPECT_FALSE(design.IgnoresCatalogueVersion());
    answers->answer = MessageResult::Yes;
    window_->Action("IgnoreProjectDBVersion1")->trigger();
    EXPECT_TRUE(design.IgnoresCatalogueVersion());
    EXPECT_EQ(answers->shown[1].text, Text(158) + " = 0" + Text(164));
}

TEST_F(WindowWithElement, ThePlanIsSavedAsAPictureWithoutTheSelection) {
    ScriptedAnswers answers;
    ASSERT_TRUE(window_->Controller().Select(ElementRef()).Succeeded());
    // The element info follows the selection on the plan.
    EXPECT_EQ(window_->ElementInfo()->toPlainText().split('\n').front().toStdString(), name_);
    QTemporaryDir folder;
    QString title;
    // The chooser checks it is asked in save mode and records the dialog's title, expected to be
    // text 21.
    window_->chooseFile = [&](const QString& asked, const QString&, bool save, const QString&) {
        title = asked;
        EXPECT_TRUE(save);
        return folder.filePath("plan.png");
    };
    window_->Action("Save2DBitmap")->trigger();
    EXPECT_EQ(title.toStdString(), Text(21));
    EXPECT_TRUE(answers->shown.empty());
    // The chooser returned plan.png, yet the picture is read as a JPEG from plan.jpg, so that is
    // where the save writes it.
    const QImage picture(folder.filePath("plan.jpg"), "JPG");
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), window_->Plan()->width());
    // Saving the picture clears the selection, so the selection highlight does not appear in the
    // file.
    EXPECT_EQ(window_->GetDesign().Selection().kind, SurfaceKind::None);
    // The picture is the plan as shown, its walls' dimension lines with it.
    const QImage shown = window_->Plan()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size());
    // Per pixel the grey values are compared, and pixels darker than grey 60 are counted in both
    // images.
    long long difference = 0;
    int darkInShown = 0, darkInSaved = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = picture.pixel(x, y);
            difference += std::abs(qGray(a) - qGray(b));
            darkInShown += qGray(a) < 60;
            darkInSaved += qGray(b) < 60;
        }
    // The mean grey difference must stay below 3 to allow for JPEG loss; dark counts may differ by
    // a tenth plus 20, e.g. ±120 for 1000 dark pixels.
    EXPECT_LT(static_cast<double>(difference) / (shown.width() * shown.height()), 3.0);
    EXPECT_NEAR(darkInSaved, darkInShown, darkInShown / 10 + 20);
    // The drawing alone lacks the dimension lines.
    Bitmap bare;
    // CapturePlan gives the drawing without the widget's overlay; at least 50 fewer dark pixels
    // there shows the dimension lines are in the saved picture.
    ASSERT_TRUE(window_->Controller().CapturePlan(bare).Succeeded());
    const QImage drawing = ToQImage(bare);
    int darkInDrawing = 0;
    for (int y = 0; y < drawing.height(); ++y)
        for (int x = 0; x < drawing.width(); ++x)
            darkInDrawing += qGray(drawing.pixel(x, y)) < 60;
    EXPECT_GT(darkInShown, darkInDrawing + 50);
}

// Work declares what it uses; a command is held back while running work uses what it changes,
// and gets its own state back afterwards.
TEST_F(WindowWithElement, RunningWorkHoldsBackTheCommandsThatChangeWhatItUses) {
    ScriptedAnswers answers;
    std::atomic<bool> release{false};
    // The work polls every 5 ms until it is released or cancelled, then finishes with nothing to
    // apply.
    const auto blocked = [&release](const std::atomic<bool>& cancelled) {
        while (!release && !cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return BackgroundWork::Finish();
    };
    BackgroundWork& work = window_->Work();
    const std::vector<const char*> catalogueChangers = {"NewRoom", "LoadProject1", "ImportModel1"};
    const std::vector<const char*> others = {"SaveProject1", "DeleteElement", "Quit", "Raport1"};
    // Work that uses the elements catalogue disables only the commands that change it; the drawing
    // area and the other commands stay enabled, and the cancel button shows.
    const int update = work.Start("katalog", Resource::ElementsCatalogue, blocked);
    ASSERT_TRUE(work.IsRunning(update));
    for (const char* name : catalogueChangers)
        EXPECT_FALSE(window_->Action(name)->isEnabled()) << name;
    for (const char* name : others)
        EXPECT_TRUE(window_->Action(name)->isEnabled()) << name;
    EXPECT_TRUE(window_->DrawingArea()->isEnabled());
    EXPECT_FALSE(window_->CancelWorkButton()->isHidden());

    // Work on the design holds back what changes the design, together with the catalogue's.
    std::atomic<bool> releaseDesign{false};
    // A second job on the design runs alongside the catalogue job; while it runs, deleting and
    // undo are disabled.
    const int edit =
        work.Start("projekt", Resource::Design, [&releaseDesign](const std::atomic<bool>& cancelled) {
            while (!releaseDesign && !cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return BackgroundWork::Finish();
        });
    EXPECT_FALSE(window_->Action("DeleteElement")->isEnabled());
    EXPECT_FALSE(window_->Action("Undo")->isEnabled());
    releaseDesign = true;
    // QTRY_VERIFY processes events until the job's end has reached the window; DeleteElement then
    // comes back, while NewRoom stays disabled because the catalogue job is still running.
    QTRY_VERIFY(!work.IsRunning(edit));
    EXPECT_TRUE(window_->Action("DeleteElement")->isEnabled());
    EXPECT_FALSE(window_->Action("NewRoom")->isEnabled());

    // What the 3D mode disables meanwhile stays disabled when the work ends.
    window_->SwitchTo3D();
    release = true;
    QTRY_VERIFY(!work.Busy());
    EXPECT_FALSE(window_->Action("LoadProject1")->isEnabled());
    EXPECT_TRUE(window_->Action("NewRoom")->isEnabled());
    EXPECT_TRUE(window_->CancelWorkButton()->isHidden());
    window_->SwitchToPlan();
    // Back on the plan, every catalogue-changing command is enabled again.
    for (const char* name : catalogueChangers)
        EXPECT_TRUE(window_->Action(name)->isEnabled()) << name;

    // 50 of 200 shows the download bar; a total of 0 hides it.
    window_->SetDownloadProgress(50, 200);
    EXPECT_FALSE(window_->DownloadProgressBar()->isHidden());
    window_->SetDownloadProgress(0, 0);
    EXPECT_TRUE(window_->DownloadProgressBar()->isHidden());
}

// Closing does not wait for work to end by itself: the work is cancelled and the window closes.
TEST_F(WindowWithElement, ClosingDuringWorkCancelsItAndCloses) {
    ScriptedAnswers answers;
    // askUnsaved answers Discard so the close is not held up by the unsaved element.
    window_->askUnsaved = [] { return int(QMessageBox::Discard); };
    bool finished = false;
    // This job ends only when cancelled, and its finish step would set finished.
    const int update = window_->Work().Start(
        "katalog", Resource::ElementsCatalogue, [&](const std::atomic<bool>& cancelled) {
            while (!cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return BackgroundWork::Finish([&finished] { finished = true; });
        });
    ASSERT_TRUE(window_->Work().IsRunning(update));
    // close() cancels the job and returns true without waiting for it to end by itself; afterwards
    // no work is running.
    EXPECT_TRUE(window_->close());
    EXPECT_FALSE(window_->Work().Busy());
    // What the work would have brought is not applied to a closing window.
    EXPECT_FALSE(finished);
}

TEST(MainWindowCommands, EveryControlHasAnAccessibleName) {
    MainWindow window;
    window.show();
    // Both modes are checked because the toolbar and header show different controls in each; only
    // controls visible in the current mode are checked.
    for (MainWindow::Mode mode : {MainWindow::Mode::Plan, MainWindow::Mode::View3D}) {
        if (mode == MainWindow::Mode::View3D) window.SwitchTo3D();
        for (QWidget* control : ActionableControls(&window))
            if (control->isVisibleTo(&window)) {
                EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
            }
    }
}

TEST(MainWindowCommands, WallLengthsAreWholeCentimetres) {
    // Lengths are in tenths of a centimetre rounded half up: 3600 gives 360 cm, 2504.9 is 250.49
    // and rounds to 250, 2505 is 250.5 and rounds to 251.
    EXPECT_EQ(WallLengthText(3600), "360 cm");
    EXPECT_EQ(WallLengthText(2504.9), "250 cm");
    EXPECT_EQ(WallLengthText(2505), "251 cm");
    MainWindow window;
    EXPECT_TRUE(window.Plan()->WallLengthsShown());
    // The WallLengths command toggles the lengths, which are shown by default.
    window.Action("WallLengths")->trigger();
    EXPECT_FALSE(window.Plan()->WallLengthsShown());
}

// Wall lengths stand outside the room, as dimension lines do, never over what stands in it.
TEST(MainWindowCommands, WallLengthsAreDimensionedOutsideTheRoom) {
    MainWindow window;
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    // Shapes 0 to 3 are each built afresh in the same window, and every wall must get exactly one
    // dimension.
    for (int shape = 0; shape < 4; ++shape) {
        SCOPED_TRACE(shape);
        ASSERT_TRUE(window.NewRoom(shape, DesignController::ShapeDefaults(shape)));
        const Design& design = window.GetDesign();
        QPolygonF room;
        // The room's outline is built from each wall's start point converted to plan coordinates.
        for (const WallLine& wall : design.WallLines()) {
            double x = 0, y = 0;
            design.Plan().ToPlan(wall.from, x, y);
            room << QPointF(x, y);
        }
        const std::vector<WallDimension> dimensions = WallDimensions(design);
        EXPECT_EQ(dimensions.size(), static_cast<std::size_t>(design.WallCount()));
        // Odd-even filling tests whether a point lies inside the outline; neither the text centre
        // nor the midpoint of the dimension line may lie inside.
        for (const WallDimension& dimension : dimensions) {
            EXPECT_FALSE(room.containsPoint(dimension.textCentre, Qt::OddEvenFill))
                << dimension.text.toStdString();
            EXPECT_FALSE(room.containsPoint(dimension.line.center(), Qt::OddEvenFill))
                << dimension.text.toStdString();
            // The extension lines start at the wall's inner corners and reach past the line.
            EXPECT_GT(dimension.fromExtension.length(), 0);
            // Both extension lines must have the same length, to within 1e-6.
            EXPECT_LT(std::abs(dimension.fromExtension.length() - dimension.toExtension.length()), 1e-6);
        }
    }
}

}  // namespace
}  // namespace ardelio
