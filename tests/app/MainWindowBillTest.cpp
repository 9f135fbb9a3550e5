// The bill window as the main window's command opens it: the placed element on its line, and the
// command that deletes single tiles leaves elements alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "CliRunner.h"
#include "RequireGl.h"
#include "app/MainWindow.h"
#include "app/ReportWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/DesignController.h"

namespace ardelio {
namespace {

TEST(MainWindowBill, TheReportCommandShowsThePlacedElementsAndDelLeavesThem) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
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
        if (d.placementKind == kPlacementInWall || d.restsOnOthers) continue;
        ASSERT_TRUE(window.Controller().PlaceElement({d.ID, {1500, 1300}, 0.0f, {}, true}).Succeeded());
        name = d.name;
        break;
    }
    ASSERT_FALSE(name.empty());

    QStringList lines;
    bool tilePartShown = true;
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
    EXPECT_EQ(lines, QStringList{QString::fromStdString(name)});
    EXPECT_FALSE(tilePartShown);

    QAction* deleteTile = window.findChild<QAction*>("SelectedTile3DLayerDelete1");
    ASSERT_NE(deleteTile, nullptr);
    ASSERT_TRUE(window.Controller().Select({SurfaceKind::Element, 0, -1, ""}).Succeeded());
    const int elements = static_cast<int>(window.GetDesign().ElementNumbers());
    deleteTile->trigger();
    EXPECT_NE(window.GetDesign().Element(0), nullptr);
    EXPECT_EQ(window.GetDesign().ElementNumbers(), elements);
}

// The tab-separated lines of the CLI's output that begin with the kind, without it.
std::vector<QStringList> LinesOf(const std::string& output, const std::string& kind) {
    std::vector<QStringList> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kind + "\t", 0) == 0)
            lines.push_back(QString::fromStdString(line.substr(kind.size() + 1)).split('\t'));
    return lines;
}

std::vector<QStringList> RowsOf(const QTreeWidget* list) {
    std::vector<QStringList> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list->columnCount(); ++c)
            cells << list->topLevelItem(i)->text(c);
        rows.push_back(cells);
    }
    return rows;
}

// The journey of a user who reopens a saved tiled design and opens its bill: the tiles and the
// order part are there, with the lines ardelio-cli reports for the same file.
TEST(MainWindowBill, AReopenedTiledProjectsBillShowsItsTilesAndOrderAsTheCliReportsThem) {
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
    const std::filesystem::path folder = data.Path();
    const std::string project = (folder / "lazienka.npf").string();
    const testing::CliOutcome built = testing::RunCli(
        {"design", ARDELIO_SOURCE_DIR "/examples/bathroom.json", "--out", project, "--data", data.Path()});
    if (built.exitCode != 0)
        ARDELIO_SKIP_WITHOUT_GL() << "ardelio-cli could not build the example: " << built.err;
    const testing::CliOutcome reported =
        testing::RunCli({"report", project, "--order", "--data", data.Path()});
    ASSERT_EQ(reported.exitCode, 0) << reported.err;
    const std::vector<QStringList> cliTiles = LinesOf(reported.out, "tile");
    const std::vector<QStringList> cliOrder = LinesOf(reported.out, "order");
    ASSERT_FALSE(cliTiles.empty());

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

    std::vector<QStringList> tiles, order;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* bill = qobject_cast<TRaportForm1*>(w); bill && bill->isVisible()) {
                tiles = RowsOf(bill->TilesList());
                order = RowsOf(bill->OrderList());
                bill->accept();
            }
    });
    QAction* report = window.findChild<QAction*>("Raport1");
    ASSERT_NE(report, nullptr);
    report->trigger();

    // Producer, name and the whole and cut pieces as the CLI has them; the window writes its
    // numbers in the user's locale, so those are compared as numbers.
    ASSERT_EQ(tiles.size(), cliTiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(tiles[i].mid(0, 2), cliTiles[i].mid(0, 2)) << "tile line " << i;
        EXPECT_EQ(tiles[i][3].section(' ', 0, 0), cliTiles[i][3].section(' ', 0, 0))
            << "quantity of line " << i;
    }
    ASSERT_EQ(order.size(), cliOrder.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_GE(order[i].size(), 8);
        EXPECT_EQ(order[i].mid(0, 2), cliOrder[i].mid(0, 2)) << "order line " << i;
        EXPECT_EQ(order[i].mid(6, 2), cliOrder[i].mid(6, 2)) << "whole and cut of order line " << i;
    }
}

}  // namespace
}  // namespace ardelio
