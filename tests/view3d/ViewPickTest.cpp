// Picking with the selection buffer, the camera's mouse handling, pick bases, the ordering of
// transparent things and stacking.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "ViewTestSupport.h"
#include "view3d/SceneSamples.h"

namespace ardelio {
namespace {

Point3 P(double x, double y, double z) {
    return Point3(x, y, z, true);
}

// Looks along +y from 4 m in front, 1.5 m high.
void AimAlongY(TMyOpenGL& view, float x, float y, float z) {
    view.SetTarget(x, y, z);
    // The azimuth is the angle divided by 0.02, so a quarter turn of π/2 is about 78.5; a distance
    // of 40 with eye height 1.5 gives the 4 m and 1.5 m in the comment above.
    view.parameters->azimuth = 3.14159265358979 / 2 / 0.02;
    view.parameters->distance = 40;
    view.parameters->eye.z = 1.5f;
}

// An object of four layers, each a flat square standing up at its own x, facing the camera.
std::unique_ptr<TObject3D> FourLayerObject() {
    auto object = std::make_unique<TObject3D>();
    object->name = "regal";
    // Layer i spans x0 = -1200 + 600i to x0 + 500, so layer 0 runs from -1200 to -700 and layer 3
    // from 600 to 1100, with 100 mm gaps between them.
    for (int i = 0; i < 4; ++i) {
        TObject3DLayer* layer = object->AddLayer();
        layer->SetName("polka" + std::to_string(i));
        layer->parameters.colour = Vector3f{0.2f * i, 0.5f, 0.5f};
        const double x0 = -1200 + i * 600, x1 = x0 + 500;
        // Boxes, so that some side faces the camera whatever the angle.
        for (const auto& [a, b] : {std::pair{P(x0, 0, 0), P(x1, 0, 500)}})
            layer->AddQuad(P(a.x, a.y, a.z), P(b.x, a.y, a.z), P(b.x, a.y, b.z), P(a.x, a.y, b.z));
        // The remaining quads close the box: the top at z = 500, the right side at x1, the back at
        // y = 500 and the left side at x0.
        layer->AddQuad(P(x0, 0, 500), P(x1, 0, 500), P(x1, 500, 500), P(x0, 500, 500));
        layer->AddQuad(P(x1, 0, 0), P(x1, 500, 0), P(x1, 500, 500), P(x1, 0, 500));
        layer->AddQuad(P(x1, 500, 0), P(x0, 500, 0), P(x0, 500, 500), P(x1, 500, 500));
        layer->AddQuad(P(x0, 500, 0), P(x0, 0, 0), P(x0, 0, 500), P(x0, 500, 500));
    }
    return object;
}

std::unique_ptr<TObject3D> Small(const std::string& name, float x) {
    auto box = MakeBoxObject(name, Vector3f{100, 100, 100}, Vector3f{1, 1, 1});
    box->position = Vector3f{x, 0, 20000};  // far above, out of sight
    return box;
}

// The context is declared before the view, so it is destroyed after it and the view never outlives
// its context.
struct PickScene {
    std::unique_ptr<OffscreenGLContext> gl;
    std::unique_ptr<TMyOpenGL> view;
    TObject3D* fourth = nullptr;
};

// Three small objects far away, then the four-layer object at the origin.
PickScene MakePickScene(std::unique_ptr<OffscreenGLContext> gl) {
    PickScene scene;
    scene.gl = std::move(gl);
    scene.view = std::make_unique<TMyOpenGL>(scene.gl.get(), kWidth, kHeight);
    // Objects take pick bases in steps of 250 in the order they are added, so these three take
    // 250, 500 and 750 and the four-layer object gets 1000.
    scene.view->AddObject(Small("a", -4000));
    scene.view->AddObject(Small("b", -3500));
    scene.view->AddObject(Small("c", -3000));
    auto object = FourLayerObject();
    scene.fourth = object.get();
    scene.view->AddObject(std::move(object));
    AimAlongY(*scene.view, -200, 250, 250);
    return scene;
}

// The panel point of a scene point, whole pixels.
PlanPoint Screen(TMyOpenGL& view, float x, float y, float z) {
    // The projected point is truncated toward zero to whole pixels.
    double sx = 0, sy = 0;
    EXPECT_TRUE(view.ScreenPointOf(Vector3f{x, y, z}, sx, sy));
    return PlanPoint{static_cast<int>(sx), static_cast<int>(sy)};
}

TEST(ViewPick, FourthObjectsLayerThreeAnswersName1003) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    PickScene scene = MakePickScene(std::move(gl));
    TMyOpenGL& view = *scene.view;
    EXPECT_EQ(scene.fourth->firstPickName, 1000);
    // After four objects the next base to hand out is 1250.
    EXPECT_EQ(view.nextPickBase, 1250);
    EXPECT_EQ(view.FindObject(1000), scene.fourth);
    // 1100 lies inside the fourth object's block of 250 names but is not its first name, and
    // FindObject gives no object for it.
    EXPECT_EQ(view.FindObject(1100), nullptr);
    // The centre of layer i's front face.
    for (int i = 0; i < 4; ++i) {
        // Aims at the middle of each layer's front face at y = 0: for layer 2 that is x = 250, z =
        // 250.
        const PlanPoint p = Screen(view, -1200 + i * 600 + 250, 0, 250);
        // A layer answers its object's first pick name plus its index, so layer 3 of the object at
        // 1000 answers 1003.
        EXPECT_EQ(view.PickName(p.x, p.y), 1000 + i) << "layer " << i;
    }
    // Near the top-left corner there is only background, which answers 0.
    EXPECT_EQ(view.PickName(2, 2), 0);  // the sky
}

TEST(ViewPick, DoubleClickSelectsAndTheSameLayerAgainDeselects) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    PickScene scene = MakePickScene(std::move(gl));
    TMyOpenGL& view = *scene.view;
    std::vector<std::pair<int, int>> told;
    view.onSelect = [&](int base, int layer) { told.emplace_back(base, layer); };
    // DoubleClick takes screen coordinates and subtracts this origin, so the clicks below add 100
    // and 50 to the panel points; PickSelect takes panel points directly.
    view.viewOrigin = PlanPoint{100, 50};  // the panel's place on the screen
    const PlanPoint layer3 = Screen(view, -1200 + 3 * 600 + 250, 0, 250);
    const PlanPoint layer1 = Screen(view, -1200 + 600 + 250, 0, 250);

    view.DoubleClick(layer3.x + 100, layer3.y + 50);
    EXPECT_EQ(view.selectedBase, 1000);
    EXPECT_EQ(view.selectedLayer, 3);
    view.DoubleClick(layer1.x + 100, layer1.y + 50);
    EXPECT_EQ(view.selectedLayer, 1);
    // Picking the layer that is already selected clears the selection to -1 and -1 instead of
    // selecting it again.
    view.DoubleClick(layer1.x + 100, layer1.y + 50);  // the same layer again
    EXPECT_EQ(view.selectedBase, -1);
    EXPECT_EQ(view.selectedLayer, -1);
    view.PickSelect(layer3.x, layer3.y);
    view.PickSelect(2, 2);  // empty space
    EXPECT_EQ(view.selectedBase, -1);
    // onSelect is told of each change, deselections included: two selections, a deselection by
    // clicking again, a selection with PickSelect, and a deselection by picking empty space.
    const std::vector<std::pair<int, int>> expected = {{1000, 3}, {1000, 1}, {-1, -1}, {1000, 3}, {-1, -1}};
    EXPECT_EQ(told, expected);
}

TEST(ViewPick, PickSurfaceAnswersOnlyWallsAndTheFloor) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    TMyOpenGL view(gl.get(), kWidth, kHeight);
    view.AddObject(MakeFloorObject(-2000, -2000, 2000, 2000, Vector3f{0.5f, 0.5f, 0.5f}));
    auto box = MakeBoxObject("szafka", Vector3f{400, 400, 400}, Vector3f{1, 0, 0});
    box->position = Vector3f{-400, 0, 0};  // x from −200 to 200
    view.AddObject(std::move(box));
    AimAlongY(view, 0, 200, 0);
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    // A floor point 1.5 m in front of the camera; PickSurface answers true and gives the floor
    // object and its first layer.
    const PlanPoint onFloor = Screen(view, 0, -1500, 0);
    EXPECT_TRUE(view.PickSurface(onFloor.x, onFloor.y, object, layer));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name, "PODLOGA");
    EXPECT_EQ(layer, object->Layer(0));
    const PlanPoint onBox = Screen(view, 0, 0, 200);
    // The top of the box is no wall or floor, so the answer is false, yet the object is still
    // filled in with the box.
    EXPECT_FALSE(view.PickSurface(onBox.x, onBox.y, object, layer));
    EXPECT_EQ(object->name, "szafka");
    // Over empty background the answer is false and the object is reset to null.
    EXPECT_FALSE(view.PickSurface(1, 1, object, layer));
    EXPECT_EQ(object, nullptr);
    // Colour writes are back on.
    GLboolean mask[4] = {};
    // All four colour channels must be writable again after picking; a mask left off would stop
    // later frames from writing colour.
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

TEST(ViewPick, PickTileFaceAnswersTheCellUnderThePoint) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    TMyOpenGL view(gl.get(), kWidth, kHeight);
    auto wall = std::make_unique<TObject3D>();
    wall->name = "SCIANA";
    wall->AddLayer()->SetName("SCIANA_PLYTKI");
    // A picking layer of 3 columns × 2 rows of 400 mm cells on the plane y = 0, row-major from the
    // top: each cell as a quad facing away from the camera, then the same corners reversed.
    TObject3DLayer* picking = wall->AddLayer();
    picking->SetName("TILE_PICK");
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            // Column c spans x from -600 + 400c; row 0 runs from z = 800 down to 400 and row 1
            // from 400 down to 0.
            const double x0 = -600 + column * 400, x1 = x0 + 400, top = 800 - row * 400, bottom = top - 400;
            const Point3 tl = P(x0, 0, top), tr = P(x1, 0, top), br = P(x1, 0, bottom), bl = P(x0, 0, bottom);
            picking->AddQuad(tl, tr, br, bl);
            picking->AddQuad(bl, br, tr, tl);
        }
    TObject3D* wallObject = wall.get();
    view.AddObject(std::move(wall));
    AimAlongY(view, 0, 0, 400);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            // Aims at each cell's middle; the layer holds two faces per cell, 12 faces in all, but
            // the answer is the cell number, row × 3 + column, so row 1 column 2 gives 5.
            const PlanPoint p = Screen(view, -600 + column * 400 + 200, 0, 800 - row * 400 - 200);
            EXPECT_EQ(view.PickTileFace(p.x, p.y, wallObject, picking), row * 3 + column)
                << "row " << row << " column " << column;
        }
    // Outside the wall no cell is hit, so the answer is -1.
    EXPECT_EQ(view.PickTileFace(1, 1, wallObject, picking), -1);
    // No layer given: the first one, which has no faces.
    const PlanPoint centre = Screen(view, 0, 0, 400);
    EXPECT_EQ(view.PickTileFace(centre.x, centre.y, wallObject, nullptr), -1);
    // With no object there is nothing to search, so the answer is again -1.
    EXPECT_EQ(view.PickTileFace(centre.x, centre.y, nullptr, nullptr), -1);
}

TEST(ViewCamera, ZoomStopsAtItsBounds) {
    // Camera moves only change the parameters, so they are tested without a context.
    TMyOpenGL view(nullptr, 100, 100);  // the camera needs no context
    TMyOpenGLParameters& p = *view.parameters;
    // A middle drag of 500 pixels upward would zoom far past the nearest point, so the distance
    // stops at 5 and the eye height follows as distance × heightRatio.
    view.MouseDown(MouseButton::Middle, 50, 500);
    view.MouseMove(50, 0);  // a large upward drag
    EXPECT_FLOAT_EQ(p.distance, 5);
    EXPECT_FLOAT_EQ(p.eye.z, 5 * p.heightRatio);
    // Dragging 1000 pixels down stops at the far bound of 200.
    view.MouseMove(50, 1000);  // a large downward drag
    EXPECT_FLOAT_EQ(p.distance, 200);
    view.MouseUp(MouseButton::Middle, 50, 1000);
    // On release the height ratio is worked out again from the current eye height and distance.
    EXPECT_FLOAT_EQ(p.heightRatio, p.eye.z / 200);

    const struct {
        float from;
        int steps;
        float to;
    } zooms[] = {{80, 5, 70}, {80, -5, 90}, {6, 5, 5}, {198, -5, 200}, {80, 1000, 5}, {80, -1000, 200}};
    for (const auto& z : zooms) {
        p.distance = z.from;
        view.Zoom(z.steps);
        EXPECT_FLOAT_EQ(p.distance, z.to) << z.from << " by " << z.steps;
    }
    // Shift with the left button zooms as well.
    p.distance = 80;
    view.MouseDown(MouseButton::Left, 10, 100);
    // Shift with the left button zooms by 2 per pixel: a 10-pixel drag upward takes the distance
    // from 80 to 60.
    view.MouseMove(10, 90, MouseModifiers{.shift = true});
    EXPECT_FLOAT_EQ(p.distance, 60);
}

TEST(ViewCamera, OrbitAndPanFollowTheMouseAndDragsRedrawEveryThirdMove) {
    TMyOpenGL view(nullptr, 100, 100);
    TMyOpenGLParameters& p = *view.parameters;
    view.MouseDown(MouseButton::Left, 100, 100);
    view.MouseMove(103, 95);  // dx −3, dy 5: halves truncated toward zero
    // The azimuth moves by 1 from -42.3, the truncated half of the 3 pixels; the elevation lands
    // on 38.
    EXPECT_DOUBLE_EQ(p.azimuth, -42.3 + 1);
    EXPECT_DOUBLE_EQ(p.elevation, 38);
    // The eye height follows the elevation at 0.05 per unit, so 38 gives 1.9.
    EXPECT_FLOAT_EQ(p.eye.z, 38 * 0.05f);
    const long before = view.RedrawCount();
    for (int i = 0; i < 5; ++i)
        view.MouseMove(103 + i, 95);
    // Counting the first move, the drag has six moves, and redraws come on moves 3 and 6.
    EXPECT_EQ(view.RedrawCount() - before, 2);  // moves 3 and 6 of the drag
    view.MouseUp(MouseButton::Left, 0, 0);
    // Releasing the button redraws once more.
    EXPECT_EQ(view.RedrawCount() - before, 3);

    view.MouseDown(MouseButton::Right, 50, 50);
    // A new press starts the move counter again from 0.
    EXPECT_EQ(MouseMoveCounter(), 0);
    view.MouseMove(40, 70);
    // The right-button drag pans by the pixel change: x from 50 to 40 gives -10, and y from 50 to
    // 70 gives -20, so panY goes against the mouse.
    EXPECT_FLOAT_EQ(p.panX, -10);
    EXPECT_FLOAT_EQ(p.panY, -20);
    view.MouseUp(MouseButton::Right, 40, 70);
    view.MouseMove(0, 0);  // no drag: nothing moves
    EXPECT_FLOAT_EQ(p.panX, -10);
    // The second press of a double click starts no drag.
    view.MouseDown(MouseButton::Right, 50, 50, MouseModifiers{.doubleClick = true});
    view.MouseMove(0, 0);
    EXPECT_FLOAT_EQ(p.panX, -10);
}

TEST(ViewObjects, PickBasesGrowBy250AndSurviveClearing) {
    TMyOpenGL view(nullptr, 100, 100);
    // A null object is refused with -1 and takes no base, since the fourth real object still gets
    // 1000.
    EXPECT_EQ(view.AddObject(nullptr), -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view.AddObject(std::make_unique<TObject3D>()), i);
    EXPECT_EQ(view.objects[3]->firstPickName, 1000);
    TObject3D* second = view.objects[1].get();
    view.selectedBase = 500;
    view.selectedLayer = 0;
    // Removing the object whose base is selected, 500, also clears the selection.
    EXPECT_TRUE(view.RemoveObject(second));
    EXPECT_EQ(view.selectedBase, -1);
    EXPECT_FALSE(view.RemoveObject(second));
    EXPECT_EQ(view.objects.size(), 3u);
    view.ClearObjects();
    EXPECT_TRUE(view.objects.empty());
    // Bases are not reused after clearing: the next object gets 1250, where the count had reached.
    view.AddObject(std::make_unique<TObject3D>());
    EXPECT_EQ(view.objects[0]->firstPickName, 1250);
}

std::unique_ptr<TObject3D> Named(const std::string& name, std::initializer_list<const char*> layerNames) {
    auto object = std::make_unique<TObject3D>();
    object->name = name;
    for (const char* layerName : layerNames)
        object->AddLayer()->SetName(layerName);
    return object;
}

TEST(ViewObjects, GlassGoesBehindAllOpaqueObjectsAndItsLayerBehindTheOthers) {
    TMyOpenGL view(nullptr, 100, 100);
    view.AddObject(Named("a", {"blat"}));
    view.AddObject(Named("b", {"blat"}));
    // The cabin is at index 2 when it is added, yet later objects go in before it, because an
    // object with a glass layer stays behind all the others.
    EXPECT_EQ(view.AddObject(Named("kabina", {"rama", "szyba", "uchwyt"})), 2);
    view.AddObject(Named("d", {"blat"}));
    view.AddObject(Named("e", {"nogi"}));
    std::vector<std::string> order;
    for (const auto& object : view.objects)
        order.push_back(object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "d", "e", "kabina"}));
    const TObject3D& cabin = *view.objects.back();
    ASSERT_EQ(cabin.layers.size(), 3u);
    // Within the cabin the glass layer "szyba" moves to the end, and each layer's index is
    // renumbered to its new place.
    EXPECT_EQ(cabin.layers[2]->Name(), "szyba");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cabin.layers[i]->parameters.index, i);
    // A mirror is not glass.
    view.AddObject(Named("lustro", {"LUSTRO"}));
    EXPECT_EQ(view.objects.back()->name, "kabina");
}

TEST(ViewObjects, SinkRestsOnTheCabinetUnderItAndOnTheFloorBesideIt) {
    TMyOpenGL view(nullptr, 100, 100);
    auto sink = MakeBoxObject("umywalka", Vector3f{600, 450, 160}, Vector3f{1, 1, 1});
    // Only objects with this flag are lifted onto whatever stands under them.
    sink->restsOnOthers = true;
    sink->position = Vector3f{-1000, 1000, 300};
    TObject3D* sinkObject = sink.get();
    view.AddObject(std::move(sink));
    view.AddObject(MakeFloorObject(-5000, 0, 0, 4000, Vector3f{1, 1, 1}));  // never stood on
    auto cabinet = MakeBoxObject("szafka", Vector3f{800, 600, 850}, Vector3f{1, 1, 1});
    cabinet->position = Vector3f{-1000, 1000, 0};
    TObject3D* cabinetObject = cabinet.get();
    view.AddObject(std::move(cabinet));

    view.StackObjects();
    // The sink sits over the cabinet's footprint, so it is lifted to the cabinet's height of 850.
    EXPECT_FLOAT_EQ(sinkObject->position.z, 850);
    EXPECT_EQ(view.objects[0].get(), cabinetObject);  // tallest first
    sinkObject->position.x = -3000;
    view.StackObjects();
    // Moved off the cabinet, the sink drops to 0, and only its height is changed.
    EXPECT_FLOAT_EQ(sinkObject->position.z, 0);
    EXPECT_FLOAT_EQ(sinkObject->position.x, -3000);
}

TEST(ViewObjects, WithoutAContextNothingIsDrawnAndNothingBreaks) {
    // With a null context every drawing and picking call must fall back to an empty or negative
    // answer without touching OpenGL.
    TMyOpenGL view(nullptr, 64, 48);
    EXPECT_FALSE(view.HasContext());
    view.AddObject(MakeFloorObject(0, 0, 10, 10, Vector3f{1, 1, 1}));
    view.Redraw();
    view.selectedBase = 250;
    view.selectedLayer = 0;
    view.PickSelect(10, 10);
    // Picking without a context finds nothing, which clears the selection like a pick on empty
    // space.
    EXPECT_EQ(view.selectedBase, -1);
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    EXPECT_FALSE(view.PickSurface(1, 1, object, layer));
    EXPECT_EQ(view.PickTileFace(1, 1, view.objects[0].get(), nullptr), -1);
    EXPECT_TRUE(view.CaptureBitmap().IsEmpty());
    EXPECT_TRUE(view.Capture()->IsEmpty());
    EXPECT_EQ(view.CreateLogoTexture(), 0);
    view.SetMirrorFloor(false);
    EXPECT_FALSE(view.mirrorFloor);
}

TEST(ViewShadow, MatrixFlattensOntoTheFloor) {
    // The three points lie in the plane z = 0, and the light has w = 0, so it is a direction
    // straight down.
    const auto s = ShadowMatrix(Vector3f{0, 0, 0}, Vector3f{5, 0, 0}, Vector3f{5, 5, 0}, {0, 0, 10, 0});
    // The z column is zeroed, so every point lands on z = 0, while x, y and w are all multiplied
    // by 10, so x and y come back unchanged after dividing by w.
    const std::array<float, 16> expected = {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(s[i], expected[i]) << i;
}

}  // namespace
}  // namespace ardelio
