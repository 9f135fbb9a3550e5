// The bill window as the main window's command opens it: the placed element on its line, and the
// command that deletes single tiles leaves elements alone.

#include <gtest/gtest.h>

#include <sstream>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "BillJourney.h"
#include "RequireGl.h"
#include "app/MainWindow.h"
#include "app/ReportWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/DesignController.h"

namespace ardelio {
namespace {

// The window gets the element databases but no tiles service, and the test expects the bill's tile
// part to be hidden.
TEST(MainWindowBill, TheReportCommandShowsThePlacedElementsAndDelLeavesThem) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    // Without the generated sample catalogue there is nothing to place, so the test is skipped
    // rather than failed.
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    TListaBaz databases;
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    MainWindow window(DesignServices{&databases, nullptr});
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(window.UseElementsCatalogue(entry));
    ASSERT_TRUE(window.NewRoom(0, DesignController::ShapeDefaults(0)));
    std::string name;
    for (TElement* element : window.GetDesign().ElementsCatalogue()->Elements()) {
        const TElementDaneBazowe& d = *element->BaseData();
        // Wall-set elements and those resting on others are passed over; the first free-standing
        // one is placed at 1500, 1300 without rotation and the loop stops.
        if (d.placementKind == kPlacementInWall || d.restsOnOthers) continue;
        ASSERT_TRUE(window.Controller().PlaceElement({d.ID, {1500, 1300}, 0.0f, {}, true}).Succeeded());
        name = d.name;
        break;
    }
    ASSERT_FALSE(name.empty());

    QStringList lines;
    bool tilePartShown = true;
    // The bill is modal and opens inside trigger(), so a zero-delay timer queued beforehand fires
    // within the dialog's own event loop, reads the bill and accepts it, which lets trigger()
    // return.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* bill = qobject_cast<TRaportForm1*>(w); bill && bill->isVisible()) {
                for (int i = 0; i < bill->ElementsList()->topLevelItemCount(); ++i)
                    lines << bill->ElementsList()->topLevelItem(i)->text(1);
                tilePartShown = bill->TilePart()->isVisible();
                bill->accept();
            }
    });
    QAction* report = window.findChild<QAction*>("Raport1");
    ASSERT_NE(report, nullptr);
    report->trigger();
    // The bill must hold exactly one line: the placed element's name.
    EXPECT_EQ(lines, QStringList{QString::fromStdString(name)});
    EXPECT_FALSE(tilePartShown);

    QAction* deleteTile = window.findChild<QAction*>("SelectedTile3DLayerDelete1");
    ASSERT_NE(deleteTile, nullptr);
    // Element 0 is the one placed above, the only element in the room.
    ASSERT_TRUE(window.Controller().Select({SurfaceKind::Element, 0, -1, ""}).Succeeded());
    const int elements = static_cast<int>(window.GetDesign().ElementNumbers());
    // The single-tile deletion runs with an element selected; the element and the element count
    // must both stay.
    deleteTile->trigger();
    EXPECT_NE(window.GetDesign().Element(0), nullptr);
    EXPECT_EQ(window.GetDesign().ElementNumbers(), elements);
}

// The journey of a user who reopens a saved tiled design and opens its bill: the tiles and the
// order part are there, with the lines ardelio-cli reports for the same file.
TEST(MainWindowBill, AReopenedTiledProjectsBillShowsItsTilesAndOrderAsTheCliReportsThem) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    // BuildBathroom writes a tiled sample project and the report the command-line tool gives for
    // it; if building it failed for want of OpenGL the test is skipped.
    const test::ExampleProject example = test::BuildBathroom(data.Path());
    if (!example.built) ARDELIO_SKIP_WITHOUT_GL() << example.error;
    ASSERT_TRUE(example.error.empty()) << example.error;
    const std::string& project = example.path;
    // The tiles catalogue is loaded first, because the window is given it as its tiles service.
    ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
    TListaBaz databases;
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    MainWindow window(DesignServices{&databases, &TTilesDBLoader::Instance()});
    window.resize(1200, 800);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(window.UseElementsCatalogue(entry));
    ASSERT_GE(window.OpenProject(project), 0);
    // The doors and windows cut their openings into the tiled bands.
    ASSERT_EQ(window.GetDesign().ElementNumbers(), 7);

    // Opens the bill on the reopened design and checks its lines against the command-line report.
    test::ExpectBillAsCli(test::OpenBill(window), example.report);
}

}  // namespace
}  // namespace ardelio
