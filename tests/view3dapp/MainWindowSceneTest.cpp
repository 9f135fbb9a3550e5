// The scene in the main window's 3D view: the design replaces the sample room, and its walls and
// floor are drawn through the widget. Needs a real X server (xvfb-run).

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/View3DWindow.h"
#include "scene/ObjectsManager.h"

namespace ardelio {
namespace {

using test::WaitFor;

TEST(MainWindowScene, TheDesignIsBuiltInTheView) {
    if (!View3DWindow::CanShow()) GTEST_SKIP() << "no OpenGL windows here";
    MainWindow window;
    window.show();
    window.SwitchTo3D();
    for (int i = 0; i < 100 && !(window.View3D() && window.View3D()->View()); ++i)
        WaitFor(20);
    ASSERT_TRUE(window.View3D() && window.View3D()->View()) << "the widget got no OpenGL context";
    TMyOpenGL& view = *window.View3D()->View();
    // An empty catalogue: the default room alone, floor, its dark copy and four walls.
    window.ShowSampleDesign(nullptr);
    WaitFor(100);
    TObjectsManager& scene = window.GetDesign().Scene();
    EXPECT_EQ(scene.View(), &view);
    EXPECT_TRUE(scene.sceneBuilt);
    EXPECT_EQ(view.objects.size(), 6u);
    ASSERT_NE(scene.floorObject, nullptr);
    EXPECT_EQ(view.FindObjectNamed("PODLOGA"), scene.floorObject);
    for (const auto& wall : scene.Walls()->segments)
        EXPECT_EQ(scene.WallOfObject(wall->sceneObject), wall.get());
}

}  // namespace
}  // namespace ardelio
