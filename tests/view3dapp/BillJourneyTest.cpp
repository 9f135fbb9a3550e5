// The bill of a reopened tiled design opened while the 3D view shows it: as ardelio-cli reports the
// file, changed by a tile laid in the view and the same again once that is undone. Needs a real X
// server (xvfb-run).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <string>

#include "RequireGl.h"
#include "app/AppTestSupport.h"
#include "app/BillJourney.h"
#include "app/CataloguePanel.h"
#include "app/MainWindow.h"
#include "app/StallMeter.h"
#include "app/View3DWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/DesignController.h"

namespace ardelio {
namespace {

using test::WaitFor;

TEST(BillJourney, AReopenedTiledProjectsBillInThe3DViewIsTheCliReportAlsoAfterAnUndo) {
    if (!View3DWindow::CanShow()) GTEST_SKIP() << "no OpenGL windows here";
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
    const test::ExampleProject example = test::BuildBathroom(data.Path());
    if (!example.built) ARDELIO_SKIP_WITHOUT_GL() << example.error;
    ASSERT_TRUE(example.error.empty()) << example.error;
    const std::string& project = example.path;

    ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
    TListaBaz databases;
    MainWindow window(DesignServices{&databases, &TTilesDBLoader::Instance()});
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(window.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)));
    ASSERT_GE(window.OpenProject(project), 0);
    // The first switch makes the view and builds the scene: the window never stops for long.
    test::StallMeter meter;
    window.SwitchTo3D();
    for (int i = 0; i < 100 && !(window.View3D() && window.View3D()->View()); ++i)
        WaitFor(20);
    ASSERT_TRUE(window.View3D() && window.View3D()->View()) << "the widget got no OpenGL context";
    WaitFor(100);
    EXPECT_LT(meter.Longest(), std::chrono::milliseconds(1500));
    ASSERT_EQ(window.GetDesign().View(), window.View3D()->View());
    // The room fills the view: what is drawn spans most of its width or height, and no side is cut.
    const QImage frame = window.View3D()->GrabFrame();
    int left = frame.width(), right = -1, top = frame.height(), bottom = -1;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width() * 4 / 5; ++x)  // the logo stands in the corner
            if (QColor(frame.pixel(x, y)).value() > 40) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    EXPECT_TRUE(right - left > frame.width() * 0.55 || bottom - top > frame.height() * 0.6)
        << left << ".." << right << " x " << top << ".." << bottom << " of " << frame.width() << "x"
        << frame.height();
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(bottom, frame.height() - 1);

    // The tiles tab's single-tile image decides what the view's drops lay.
    ASSERT_TRUE(window.View3D()->singleTilesOn);
    EXPECT_FALSE(window.View3D()->singleTilesOn());
    QTest::mouseClick(window.Catalogue()->SingleTileImage(), Qt::LeftButton);
    EXPECT_TRUE(window.View3D()->singleTilesOn());
    QTest::mouseClick(window.Catalogue()->AllTilesImage(), Qt::LeftButton);
    EXPECT_FALSE(window.View3D()->singleTilesOn());

    const test::BillRows first = test::OpenBill(window);
    test::ExpectBillAsCli(first, example.report);

    // Another tile over the tiled band of wall 0 changes the bill; the window's undo gives it back.
    TTile* cream = TTilesDBLoader::Instance().FindTile("Bianco Classic Kremowa 250x400", "", "");
    ASSERT_NE(cream, nullptr);
    ASSERT_TRUE(window.Controller()
                    .LayTile({{SurfaceKind::WallBand, -1, 0, "SCIANA_PLYTKI"}, cream, 0, 2, colours::White})
                    .Succeeded());
    EXPECT_NE(test::OpenBill(window).tiles, first.tiles);
    QAction* undo = window.findChild<QAction*>("Undo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(undo->isEnabled());
    undo->trigger();
    WaitFor(50);
    const test::BillRows again = test::OpenBill(window);
    EXPECT_EQ(again.tiles, first.tiles);
    EXPECT_EQ(again.order, first.order);
}

}  // namespace
}  // namespace ardelio
