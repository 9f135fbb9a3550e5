// The plan in the main window: the scene draws through the plan panel's surface, and the rulers
// follow the room.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/MainWindow.h"
#include "app/PlanWidget.h"
#include "app/Ruler.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "platform/Paths.h"
#include "scene/ObjectsManager.h"

#include <filesystem>
#include <random>

namespace ardelio {
namespace {

TEST(MainWindowPlan, ShowsTheRoomWithRulersLinedUp) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    // No catalogue entry: an empty catalogue, the default room alone.
    window.ShowSampleDesign(nullptr);
    QApplication::processEvents();
    TObjectsManager& scene = window.GetDesign().Scene();
    ASSERT_NE(scene.Plan(), nullptr);
    EXPECT_EQ(scene.Plan()->BackBuffer().Width(), window.Plan()->width());
    EXPECT_EQ(scene.Walls()->Count(), 4);
    EXPECT_TRUE(scene.PlacedElements().empty());
    const QImage& frame = window.Plan()->Frame();
    ASSERT_FALSE(frame.isNull());
    // The walls are drawn across the middle row of the plan, white inside the room.
    const int y = frame.height() / 2;
    int walls = 0;
    for (int x = 0; x < frame.width(); ++x)
        walls += frame.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_GT(walls, 0);
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, y), QColor(Qt::white));
    EXPECT_FLOAT_EQ(window.RulerTop()->Scale(), scene.planScale);
    EXPECT_EQ(window.RulerTop()->RangeStart(), static_cast<int>(scene.planOffsetX));
    EXPECT_EQ(window.RulerLeft()->RangeStart(), static_cast<int>(scene.planOffsetY));
    // A new size gives a new surface and a redrawn plan.
    window.resize(900, 700);
    QApplication::processEvents();
    EXPECT_EQ(scene.Plan()->BackBuffer().Width(), window.Plan()->width());
    EXPECT_EQ(window.RulerTop()->RangeStart(), static_cast<int>(scene.planOffsetX));
}

// Whatever size the window takes, the furniture stays where it stands in the room.
TEST(MainWindowPlan, ResizingTheWindowLeavesEveryElementInItsPlace) {
    if (SampleCatalogueSource().empty()) GTEST_SKIP() << "the sample catalogue was not generated";
    const auto root =
        std::filesystem::temp_directory_path() / ("ardelio-app-" + std::to_string(std::random_device{}()));
    SetDataRoot(root.string());
    ASSERT_TRUE(InstallSampleCatalogueIfMissing(root.string()));
    {
        TListaBaz databases;
        MainWindow window({&databases, nullptr});
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
        window.ShowSampleDesign(AddDefaultDatabaseEntry(databases));
        QApplication::processEvents();
        Design& design = window.GetDesign();
        ASSERT_GE(design.ElementNumbers(), 2);
        std::vector<RoomPoint> before(static_cast<std::size_t>(design.ElementNumbers()));
        for (int i = 0; i < design.ElementNumbers(); ++i)
            ASSERT_TRUE(design.ElementPosition(i, before[static_cast<std::size_t>(i)]));
        for (const auto& [width, height] : {std::pair{700, 500}, {1600, 1000}, {900, 1100}, {1200, 800}}) {
            window.resize(width, height);
            QApplication::processEvents();
            for (int i = 0; i < design.ElementNumbers(); ++i) {
                RoomPoint at;
                ASSERT_TRUE(design.ElementPosition(i, at));
                EXPECT_NEAR(at.x, before[static_cast<std::size_t>(i)].x, 0.01) << width << "x" << height;
                EXPECT_NEAR(at.y, before[static_cast<std::size_t>(i)].y, 0.01) << width << "x" << height;
            }
        }
        EXPECT_FALSE(design.Unsaved());
    }
    SetDataRoot("");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

}  // namespace
}  // namespace ardelio
