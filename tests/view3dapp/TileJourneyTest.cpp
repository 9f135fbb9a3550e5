// A user tiling a wall in the 3D view: a tile dragged from the list onto a wall band at a pixel,
// a single tile laid with shift and deleted again, the bands changed in the band dialog, and the
// bill in the report window equal to ardelio-cli's bill of the saved project. Needs a real X
// server (xvfb-run).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "CliRunner.h"
#include "app/AppTestSupport.h"
#include "app/CatalogueMime.h"
#include "app/ReportWindow.h"
#include "app/TileSettingsDialog.h"
#include "app/View3DWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Tile.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/DesignController.h"
#include "scene/SceneSetup.h"
#include "tiling/TileObject3DLayer.h"
#include "tiling/TilingRecord.h"

namespace ardelio {
namespace {

std::vector<std::vector<std::string>> CliLines(const std::string& out, std::string_view kind) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            fields.push_back(cell);
        if (!fields.empty() && fields[0] == kind) lines.push_back(std::move(fields));
    }
    return lines;
}

class TileJourney : public ::testing::Test {
protected:
    void SetUp() override {
        if (!View3DWindow::CanShow()) GTEST_SKIP() << "no OpenGL windows here";
        ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
        ASSERT_TRUE(controller.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
        ASSERT_TRUE(UseOffscreenPlan(design.Scene(), 800, 600));
        ASSERT_TRUE(controller.NewRoom(0, {450, 450, 0, 0, 0}).Succeeded());
        ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
        widget.onViewCreated = [this](TMyOpenGL& view) { design.AttachView(&view); };
        page.resize(480, 360);
        page.show();
        for (int i = 0; i < 100 && !widget.View(); ++i)
            test::WaitFor(20);
        ASSERT_NE(widget.View(), nullptr) << "the widget got no OpenGL context";
        controller.Build3D(true);
        widget.AcceptTileDrops(&controller, [] { return TTilesDBLoader::Instance().Tree(); });
        widget.onTileDropped = [this](const OperationResult& result) { drops.push_back(result.kind); };
    }
    void TearDown() override { design.AttachView(nullptr); }

    // The first widget position, row by row, over a surface of that kind and layer.
    std::optional<QPoint> Find(SurfaceKind kind, std::string_view layer) {
        return Find([&](const SurfaceRef& at) { return at.kind == kind && at.layer == layer; });
    }
    std::optional<QPoint> Find(const std::function<bool(const SurfaceRef&)>& wanted) {
        const double r = widget.devicePixelRatio();
        for (int y = 4; y < widget.height(); y += 8)
            for (int x = 4; x < widget.width(); x += 8)
                if (wanted(controller.SurfaceAt(int(x * r), int(y * r)))) return QPoint(x, y);
        return std::nullopt;
    }

    // Pixel by pixel round a position (small things far away).
    std::optional<QPoint> FindNear(QPoint centre, const std::function<bool(const SurfaceRef&)>& wanted) {
        const double r = widget.devicePixelRatio();
        for (int dy = -16; dy <= 16; ++dy)
            for (int dx = -16; dx <= 16; ++dx) {
                const QPoint at = centre + QPoint(dx, dy);
                if (wanted(controller.SurfaceAt(int(at.x() * r), int(at.y() * r)))) return at;
            }
        return std::nullopt;
    }

    // A drag coming in over the position, as Qt delivers it: enter, then a move.
    bool DragOver(QPoint at, const QMimeData& data) {
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &move);
        return move.isAccepted();
    }

    void Drop(QPoint at, TTile* tile, Qt::KeyboardModifiers modifiers) {
        std::unique_ptr<QMimeData> data = CatalogueMimeData(kTileMimeType, tile->ID);
        ASSERT_TRUE(DragOver(at, *data));
        QDropEvent drop(at, Qt::CopyAction, data.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(&page, &drop);
        test::WaitFor(20);
    }

    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    TListaBaz databases;
    Design design{DesignServices{&databases, &TTilesDBLoader::Instance()}};
    DesignController controller{design};
    // Drags come to the view's place among the widgets, which passes them on to the view's window.
    View3DWindow& widget = *new View3DWindow;
    std::unique_ptr<QWidget> container{View3DWindow::Embed(&widget, nullptr)};
    QWidget& page = *container;
    std::vector<OperationResult::Kind> drops;
};

TEST_F(TileJourney, DropShiftDeleteBandsAndTheBillAsTheCommandLineGivesIt) {
    TTile* band = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
    TTile* decor = TTilesDBLoader::Instance().FindTile("Łazienka Retro Dekor Kwiat 200x200", "", "");
    ASSERT_TRUE(band && decor);
    const std::optional<QPoint> wall = Find(SurfaceKind::WallBand, "SCIANA_PLYTKI");
    ASSERT_TRUE(wall) << "no pixel shows a wall's tiled band";

    // The drag is welcome over a wall, not without a tile.
    std::unique_ptr<QMimeData> dragged = CatalogueMimeData(kTileMimeType, band->ID);
    const QImage unmarked = widget.GrabFrame();
    EXPECT_TRUE(DragOver(*wall, *dragged));
    // The band under the pointer is outlined in the frame while the tile is over it.
    EXPECT_TRUE(widget.ShowsDropTarget());
    const QImage outlined = widget.GrabFrame();
    int orange = 0;
    for (int y = 0; y < outlined.height(); ++y)
        for (int x = 0; x < outlined.width(); ++x) {
            const QColor c = outlined.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 80) ++orange;
        }
    EXPECT_GT(orange, 100);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&widget, &leave);
    EXPECT_FALSE(widget.ShowsDropTarget());
    // The outline leaves nothing behind in the frames after it.
    EXPECT_EQ(widget.GrabFrame(), unmarked);
    QMimeData text;
    text.setText("hello");
    EXPECT_FALSE(DragOver(*wall, text));
    // Nor where no wall or floor is under the pointer.
    if (const auto nothing = Find([](const SurfaceRef& at) { return at.kind == SurfaceKind::None; })) {
        EXPECT_FALSE(DragOver(*nothing, *dragged));
    }

    Drop(*wall, band, Qt::NoModifier);
    ASSERT_EQ(drops, std::vector<OperationResult::Kind>{OperationResult::Kind::Done});
    EXPECT_EQ(design.StepsDone(), 1);
    const SurfaceRef target = controller.SurfaceAt(wall->x(), wall->y());

    Drop(*wall, decor, Qt::ShiftModifier);
    EXPECT_EQ(design.Scene().SingleTiles().Count(), 1);
    EXPECT_EQ(design.StepsDone(), 2);

    // Del on the single tile the user selected.
    const std::optional<QPoint> onTile =
        Find([](const SurfaceRef& at) { return IsSingleTileName(at.layer); });
    ASSERT_TRUE(onTile) << "no pixel shows the single tile";
    const SurfaceRef single = controller.SurfaceAt(onTile->x(), onTile->y());
    ASSERT_TRUE(controller.Select(single).Succeeded());
    ASSERT_TRUE(controller.DeleteSelectedSingleTile().Succeeded());
    EXPECT_EQ(design.Scene().SingleTiles().Count(), 0);

    // The tiled band 100 higher in the dialog.
    TTileSettings before;
    ASSERT_TRUE(controller.TileSettingsOf(target, before));
    bool answered = false;
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TKaflePropForm1*>(w); dialog && dialog->isVisible()) {
                answered = dialog->StepBand(TKaflePropForm1::kBottom, 1);
                dialog->OkButton()->click();
            }
    });
    EXPECT_TRUE(TKaflePropForm1::Run(&page, controller, target));
    EXPECT_TRUE(answered);
    TTileSettings after;
    ASSERT_TRUE(controller.TileSettingsOf(target, after));
    EXPECT_EQ(after.tiledBand, before.tiledBand + 100);
    EXPECT_EQ(after.tiledBand + after.decorBand + after.paintedBand, 2600);

    // The floor too, with the single-tile image on: the floor takes no single tiles.
    const std::optional<QPoint> floor = Find(SurfaceKind::Floor, "PODLOGA");
    ASSERT_TRUE(floor) << "no pixel shows the floor";
    widget.singleTilesOn = [] { return true; };
    Drop(*floor, band, Qt::NoModifier);
    EXPECT_EQ(drops.back(), OperationResult::Kind::Refused);
    widget.singleTilesOn = nullptr;
    Drop(*floor, band, Qt::NoModifier);
    EXPECT_EQ(drops.back(), OperationResult::Kind::Done);
    ASSERT_TRUE(controller.Select(controller.SurfaceAt(floor->x(), floor->y())).Succeeded());
    EXPECT_TRUE(controller.TileSettingsVisible());

    // Ctrl+drag on the floor moves its pattern's start point: marked while dragged, one step.
    const int steps = design.StepsDone();
    const QPoint to = *floor + QPoint(6, 4);
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                          Qt::ControlModifier);
        QApplication::sendEvent(&widget, &event);
    };
    mouse(QEvent::MouseButtonPress, *floor, Qt::LeftButton);
    EXPECT_TRUE(widget.MovesTileStart());
    mouse(QEvent::MouseMove, to, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    EXPECT_FALSE(widget.MovesTileStart());
    EXPECT_EQ(drops.back(), OperationResult::Kind::Done);
    EXPECT_EQ(design.StepsDone(), steps + 1);
    const TSurfaceTiling* laid = design.Scene().Tiling().FloorTile("PODLOGA");
    ASSERT_NE(laid, nullptr);
    EXPECT_EQ(laid->origin.kind, TTileOrigin::Kind::Point);
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_EQ(design.Scene().Tiling().FloorTile("PODLOGA")->origin.kind, TTileOrigin::Kind::Corner);

    // The bill of the window and of the command line on the saved project.
    const std::string project = (std::filesystem::path(config.Path()) / "journey.npf").string();
    ASSERT_TRUE(controller.SaveProject(project).Succeeded());
    const testing::CliOutcome cli = testing::RunCli({"report", project, "--data", data.Path()});
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    TRaportForm1 window;
    window.SetReport(BuildReport(design));
    const auto tiles = CliLines(cli.out, "tile");
    ASSERT_EQ(window.TilesList()->topLevelItemCount(), static_cast<int>(tiles.size())) << cli.out;
    ASSERT_FALSE(tiles.empty());
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i) {
        const QTreeWidgetItem* item = window.TilesList()->topLevelItem(i);
        ASSERT_EQ(tiles[i].size(), 6u);
        EXPECT_EQ(item->text(0).toStdString(), tiles[i][1]);
        EXPECT_EQ(item->text(1).toStdString(), tiles[i][2]);
        EXPECT_EQ(item->text(3).toStdString(), tiles[i][4]);
    }
    EXPECT_EQ(window.ElementsList()->topLevelItemCount(),
              static_cast<int>(CliLines(cli.out, "element").size()));
}

}  // namespace
}  // namespace ardelio
