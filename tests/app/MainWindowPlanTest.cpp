// The plan in the main window: the scene draws through the plan panel's surface, and the rulers
// follow the room.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/MainWindow.h"
#include "app/PlanWidget.h"
#include "app/Ruler.h"
#include "scene/ObjectsManager.h"

namespace ardelio {
namespace {

TEST(MainWindowPlan, ShowsTheRoomWithRulersLinedUp) {
    MainWindow window;
    window.show();
    QApplication::processEvents();
    // No catalogue entry: an empty catalogue, the default room alone.
    window.ShowSampleDesign(nullptr);
    QApplication::processEvents();
    TObjectsManager& scene = window.Scene();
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

}  // namespace
}  // namespace ardelio
