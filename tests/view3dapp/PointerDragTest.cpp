// A tile dragged with the real pointer from the tiles list onto a wall in the 3D view: the drag
// goes through the X server's drag-and-drop to the view's own OpenGL window. The pointer is moved
// by the XTEST extension from a thread of its own, while the window's loop runs the drag. Needs a
// real X server (xvfb-run).

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "RequireGl.h"
#include "app/AppTestSupport.h"
#include "app/BillJourney.h"
#include "app/CatalogueList.h"
#include "app/CataloguePanel.h"
#include "app/MainWindow.h"
#include "app/View3DWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/CatalogueOffer.h"
#include "scene/DesignController.h"

// Last: Xlib's macros (None, Status, ...) would meet the names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace ardelio {
namespace {

using test::WaitFor;

// Presses the left button at from, moves in small steps to to and lets go there (the X server's
// pixels).
void DragWithThePointer(QPoint from, QPoint to) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    const auto moveTo = [&](QPoint at) {
        XTestFakeMotionEvent(display, -1, at.x(), at.y(), CurrentTime);
        XFlush(display);
    };
    moveTo(from);
    pause(200);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    pause(200);
    constexpr int kSteps = 20;
    for (int i = 1; i <= kSteps; ++i) {
        moveTo(from + (to - from) * i / kSteps);
        pause(40);
    }
    pause(300);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
}

// Lists the collection holding the tile in the tiles tab; its row there, if it is listed.
std::optional<int> ListTile(CataloguePanel& panel, TTile* tile) {
    panel.SelectTilesPage();
    for (QTreeWidgetItemIterator it(panel.TilesTree()); *it; ++it) {
        if (!(*it)->data(0, CataloguePanel::kCollectionRole).value<quintptr>()) continue;
        panel.TilesTree()->setCurrentItem(*it);
        panel.ShowCollectionTiles(*it, nullptr);
        const CatalogueListModel& listed = panel.TileList()->Model();
        for (int row = 0; row < listed.rowCount(); ++row)
            if (listed.ObjectAt(row) == tile) return row;
    }
    return std::nullopt;
}

TEST(PointerDrag, ATileDraggedFromTheListOntoAWallInThe3DViewIsLaidThere) {
    if (!View3DWindow::CanShow()) GTEST_SKIP() << "no OpenGL windows here";
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    const test::ExampleProject example = test::BuildBathroom(data.Path());
    if (!example.built) ARDELIO_SKIP_WITHOUT_GL() << example.error;
    ASSERT_TRUE(example.error.empty()) << example.error;

    ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
    TListaBaz databases;
    MainWindow window(DesignServices{&databases, &TTilesDBLoader::Instance()});
    window.resize(1200, 800);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(window.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)));
    ASSERT_GE(window.OpenProject(example.path), 0);
    window.SwitchTo3D();
    for (int i = 0; i < 100 && !(window.View3D() && window.View3D()->View()); ++i)
        WaitFor(20);
    ASSERT_TRUE(window.View3D() && window.View3D()->View()) << "the view got no OpenGL context";
    View3DWindow& view = *window.View3D();

    TTile* cream = TTilesDBLoader::Instance().FindTile("Bianco Classic Kremowa 250x400", "", "");
    ASSERT_NE(cream, nullptr);
    // The catalogue was loaded before the window: its panel is told as after a load.
    window.Catalogue()->TilesLoaded();
    const std::optional<int> row = ListTile(*window.Catalogue(), cream);
    ASSERT_TRUE(row) << "the tile is in no listed collection";
    CatalogueListView& list = *window.Catalogue()->TileList();
    list.scrollTo(list.model()->index(*row, 0));
    WaitFor(300);
    const QPoint from = list.viewport()->mapToGlobal(list.visualRect(list.model()->index(*row, 0)).center());

    // A pixel of a wall's tiled band, well inside the view.
    std::optional<QPoint> wall;
    const double ratio = view.devicePixelRatio();
    for (int y = view.height() / 4; !wall && y < view.height() * 3 / 4; y += 8)
        for (int x = view.width() / 4; !wall && x < view.width() * 3 / 4; x += 8) {
            const SurfaceRef at = window.Controller().SurfaceAt(int(x * ratio), int(y * ratio));
            if (at.kind == SurfaceKind::WallBand && at.layer == "SCIANA_PLYTKI") wall = QPoint(x, y);
        }
    ASSERT_TRUE(wall) << "no pixel shows a wall's tiled band";
    const SurfaceRef target = window.Controller().SurfaceAt(int(wall->x() * ratio), int(wall->y() * ratio));
    ASSERT_NE(TileOnSurface(window.GetDesign(), target), cream);

    std::optional<OperationResult> dropped;
    view.onTileDropped = [&](const OperationResult& result) { dropped = result; };
    const int steps = window.GetDesign().StepsDone();
    std::atomic<bool> done = false;
    const qreal screenRatio = view.devicePixelRatio();
    std::thread pointer([&, to = view.mapToGlobal(*wall)] {
        DragWithThePointer(from * screenRatio, to * screenRatio);
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000)
        WaitFor(20);
    pointer.join();
    WaitFor(300);

    ASSERT_TRUE(dropped) << "the drop did not reach the 3D view";
    EXPECT_TRUE(dropped->Succeeded());
    EXPECT_EQ(window.GetDesign().StepsDone(), steps + 1);
    EXPECT_EQ(TileOnSurface(window.GetDesign(), target), cream);
}

}  // namespace
}  // namespace ardelio
