// The bill window as the main window's command opens it: the placed element on its line, and the
// command that deletes single tiles leaves elements alone.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/ReportWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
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

}  // namespace
}  // namespace ardelio
