// A user's way through the real window: a room from the editor, an element dragged onto the plan,
// the 3D view, a wall picked with a double click and given a colour, the project saved, a new
// room, the project loaded again and the same design back. Needs a real X server (xvfb-run).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "CliRunner.h"
#include "GlobalClasses/TextTable.h"
#include "GltfValidation.h"
#include "app/AppTestSupport.h"
#include "app/CatalogueList.h"
#include "app/CatalogueMime.h"
#include "app/CataloguePanel.h"
#include "app/MainWindow.h"
#include "app/PlanWidget.h"
#include "app/RoomEditor.h"
#include "app/View3DWindow.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "platform/UiHooks.h"
#include "room/Walls.h"
#include "scene/CatalogueOffer.h"
#include "scene/DesignController.h"
#include "view3d/Object3D.h"
#include "view3d/Object3DLayer.h"

namespace ardelio {
namespace {

using test::WaitFor;

// What `ardelio-cli project info` says of a project, without its time of saving.
std::string ProjectInfo(const std::string& path, const std::string& data) {
    const testing::CliOutcome info = testing::RunCli({"project", "info", path, "--data", data});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    std::string kept;
    std::size_t from = 0;
    while (from < info.out.size()) {
        const std::size_t end = info.out.find('\n', from);
        const std::string line = info.out.substr(from, end == std::string::npos ? end : end - from + 1);
        if (line.rfind("saved:", 0) != 0) kept += line;
        from = end == std::string::npos ? info.out.size() : end + 1;
    }
    return kept;
}

// A pixel of the widget (logical coordinates) where the view shows a wall's painted band inside the
// room; false when none does.
bool FindWallPixel(View3DWindow& widget, QPoint& at) {
    TMyOpenGL& view = *widget.View();
    const double ratio = widget.devicePixelRatio();
    for (int y = widget.height() / 4; y < widget.height() * 3 / 4; y += 8)
        for (int x = widget.width() / 4; x < widget.width() * 3 / 4; x += 8) {
            TObject3D* object = nullptr;
            TObject3DLayer* layer = nullptr;
            widget.makeCurrent();
            const bool hit =
                view.PickSurface(static_cast<int>(x * ratio), static_cast<int>(y * ratio), object, layer);
            widget.doneCurrent();
            if (hit && object && object->name == "SCIANA" && layer && layer->Name() == kBandPainted) {
                at = QPoint(x, y);
                return true;
            }
        }
    return false;
}

TEST(MainWindowJourney, ARoomMadeSavedAndLoadedAgainInTheWindow) {
    if (!View3DWindow::CanShow()) GTEST_SKIP() << "no OpenGL windows here";
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    auto previous = InstallUiHooks(std::make_unique<ScriptedUiHooks>());
    TListaBaz databases;
    AddDefaultDatabaseEntry(databases);
    QTemporaryDir folder;
    const QString saved = folder.filePath("journey.npf");
    {
        MainWindow window({&databases, nullptr});
        window.resize(1280, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.chooseFile = [&](const QString&, const QString&, bool, const QString&) { return saved; };

        // The first room: the L shape, OK.
        window.runRoomEditor = [](QDialog& dialog) {
            auto& editor = static_cast<TWallsEditor1&>(dialog);
            editor.ChooseShape(1);
            QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
        };
        ASSERT_TRUE(window.RunNewRoom(true));
        Design& design = window.GetDesign();
        // The driver's strings, before the 3D view was ever shown.
        auto& hooks = static_cast<ScriptedUiHooks&>(Ui());
        window.Action("RenderInfo1")->trigger();
        ASSERT_EQ(hooks.shown.size(), 1u);
        EXPECT_EQ(hooks.shown[0].text.find(Text(161) + Text(162)), std::string::npos) << hooks.shown[0].text;
        hooks.shown.clear();
        ASSERT_EQ(design.WallCount(), 6);
        ASSERT_NE(design.ElementsCatalogue(), nullptr);

        // An element where the user lets it go on the plan.
        int id = -1;
        for (TElement* element : design.ElementsCatalogue()->Elements())
            if (element->BaseData()->placementKind != kPlacementInWall &&
                !element->BaseData()->restsOnOthers) {
                id = element->BaseData()->ID;
                break;
            }
        ASSERT_GE(id, 0);
        // An element dragged from the list and let go on the plan, left of the room's middle.
        const RoomPoint extent = design.RoomExtent();
        double px = 0, py = 0;
        design.Plan().ToPlan({extent.x / 4, extent.y * 3 / 4}, px, py);
        const QPoint at(static_cast<int>(px), static_cast<int>(py));
        const std::unique_ptr<QMimeData> payload = CatalogueMimeData(kElementMimeType, id);
        QDragEnterEvent enter(at, Qt::CopyAction, payload.get(), Qt::LeftButton, {});
        QApplication::sendEvent(window.Plan(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, payload.get(), Qt::LeftButton, {});
        QApplication::sendEvent(window.Plan(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, payload.get(), Qt::LeftButton, {});
        QApplication::sendEvent(window.Plan(), &drop);
        ASSERT_TRUE(drop.isAccepted());
        ASSERT_NE(design.Element(0), nullptr);

        // 3D mode from the header, a double click on a wall. The scene is prepared under the
        // status window's wait message.
        std::vector<bool> preparing;
        window.preparingScene = [&](bool on) { preparing.push_back(on); };
        QTest::mouseClick(window.View3DModeImage(), Qt::LeftButton);
        ASSERT_EQ(window.CurrentMode(), MainWindow::Mode::View3D);
        for (int i = 0; i < 100 && !(window.View3D() && window.View3D()->View()); ++i)
            WaitFor(20);
        ASSERT_TRUE(window.View3D() && window.View3D()->View()) << "the widget got no OpenGL context";
        WaitFor(200);
        EXPECT_EQ(preparing, (std::vector<bool>{true, false}));
        QPoint wall;
        ASSERT_TRUE(FindWallPixel(*window.View3D(), wall));
        QTest::mouseDClick(window.View3D(), Qt::LeftButton, {}, wall);
        WaitFor(100);
        EXPECT_EQ(design.Selection().kind, SurfaceKind::WallBand);
        EXPECT_TRUE(window.Action("KafleProperties1")->isVisible());
        EXPECT_FALSE(window.Action("SelectedUp")->isVisible());

        // The first colour the band may wear, clicked in the list.
        CatalogueListView& colours = *window.Catalogue()->TextureList();
        ASSERT_GT(colours.Model().rowCount(), 0)
            << design.Selection().layer << " offered " << OfferedTextures(design, design.Selection()).size()
            << " tiles page " << window.Catalogue()->TilesPageCurrent();
        const int steps = design.StepsDone();
        QTest::mouseClick(colours.viewport(), Qt::LeftButton, {},
                          colours.visualRect(colours.Model().index(0, 0)).center());
        EXPECT_EQ(design.StepsDone(), steps + 1);

        // The view as a picture.
        window.chooseFile = [&](const QString&, const QString&, bool, const QString&) {
            return folder.filePath("view");
        };
        window.Action("SaveGLBitmap")->trigger();
        const QImage picture(folder.filePath("view.jpg"), "JPG");
        EXPECT_EQ(picture.size(), window.View3D()->size() * window.View3D()->devicePixelRatio());

        // The design as a glTF model, its pictures read from the widget's own view.
        window.chooseFile = [&](const QString&, const QString&, bool, const QString&) {
            return folder.filePath("room.glb");
        };
        window.Action("ExportGltf")->trigger();
        QElapsedTimer exporting;
        exporting.start();
        while (window.Exporting() && exporting.elapsed() < 60000)
            WaitFor(20);
        const auto model = ::ardelio::testing::ValidateGltf(folder.filePath("room.glb").toStdString());
        ASSERT_TRUE(model.ran) << model.report;
        EXPECT_EQ(model.errors, 0) << model.report;
        EXPECT_NE(model.report.find("image/jpeg"), std::string::npos);
        window.chooseFile = [&](const QString&, const QString&, bool, const QString&) { return saved; };

        // Saved from plan mode with Ctrl+S.
        QTest::mouseClick(window.PlanModeImage(), Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QFileInfo::exists(saved));
        EXPECT_FALSE(design.Unsaved());
        const std::string before = ProjectInfo(saved.toStdString(), data.Path());

        // A new room replaces it; Ctrl+O brings it back.
        window.runRoomEditor = [](QDialog& dialog) {
            QTest::mouseClick(static_cast<TWallsEditor1&>(dialog).OkButton(), Qt::LeftButton);
        };
        window.Action("NewRoom")->trigger();
        EXPECT_EQ(design.WallCount(), 4);
        EXPECT_EQ(design.Element(0), nullptr);
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(design.WallCount(), 6);
        ASSERT_NE(design.Element(0), nullptr);
        EXPECT_EQ(design.Element(0)->BaseData()->ID, id);

        // Saved again, the file says the same.
        const QString again = folder.filePath("again.npf");
        window.chooseFile = [&](const QString&, const QString&, bool, const QString&) { return again; };
        window.Action("SaveProject1")->trigger();
        EXPECT_EQ(ProjectInfo(again.toStdString(), data.Path()), before);
    }
    InstallUiHooks(std::move(previous));
}

}  // namespace
}  // namespace ardelio
