// The photo's scene from the 3D view's objects: materials from what the layers say, metres from
// millimetres, the walls' backs left to the camera, a ceiling with its lamp closing the room; and
// glass, which the camera sees through and which casts no shadow.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "photo/PathTracer.h"
#include "photo/PhotoTestScenes.h"
#include "photo/SceneFromView.h"
#include "view3d/Object3D.h"

namespace ardelio::photo::testing {
namespace {

// A 1 × 1 m square layer at height z (millimetres), facing up.
void AddSquare(TObject3DLayer& layer, double z) {
    layer.AddQuad(Point3(0, 0, z), Point3(1000, 0, z), Point3(1000, 1000, z), Point3(0, 1000, z));
}

TEST(SceneFromObjects, MaterialsComeFromWhatTheLayersSay) {
    const struct {
        const char* name;
        int opacity;
        bool tile;
        SurfaceKind kind;
    } cases[] = {
        {"LUSTRO", 100, false, SurfaceKind::Mirror},      {"SZYBA", 100, false, SurfaceKind::Glass},
        {"KORPUS", 50, false, SurfaceKind::Glass},        {"STAL", 100, false, SurfaceKind::Metal},
        {"uchwyt chrom", 100, false, SurfaceKind::Metal}, {"PLYTKI", 100, true, SurfaceKind::Glazed},
        {"KORPUS", 100, false, SurfaceKind::Diffuse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tileLayer = std::make_unique<TObject3DLayer>();  // owned here, as the tile registry would
        std::vector<std::unique_ptr<TObject3D>> objects;
        objects.push_back(std::make_unique<TObject3D>());
        TObject3DLayer* layer = objects[0]->AddLayer();
        if (c.tile) {
            tileLayer->shared = true;
            layer = objects[0]->AddExistingLayer(tileLayer.get());
        }
        layer->SetName(c.name);
        layer->parameters.opacity = c.opacity;
        layer->parameters.colour = {0.5f, 0.5f, 0.5f};
        AddSquare(*layer, 500);
        const PhotoScene scene = SceneFromObjects(objects, {}, {});
        ASSERT_EQ(scene.triangles.size(), 2u);
        EXPECT_EQ(scene.materials[scene.triangles[0].material].kind, c.kind);
        EXPECT_NEAR(scene.triangles[0].p[1].x, 1.0f, 1e-6f);
        EXPECT_NEAR(scene.triangles[0].p[1].z, 0.5f, 1e-6f);
        EXPECT_FALSE(scene.triangles[0].frontOnlyForCamera);
        objects.clear();
    }
}

TEST(SceneFromObjects, WallsAreClosedByACeilingWithItsLamp) {
    std::vector<std::unique_ptr<TObject3D>> objects;
    objects.push_back(std::make_unique<TObject3D>());
    objects[0]->name = "SCIANA";
    TObject3DLayer* wall = objects[0]->AddLayer();
    wall->AddQuad(Point3(0, 0, 0), Point3(3000, 0, 0), Point3(3000, 0, 2600), Point3(0, 0, 2600));
    wall->AddQuad(Point3(0, 2000, 0), Point3(0, 0, 0), Point3(0, 0, 2600), Point3(0, 2000, 2600));
    // The floor's dark copy of the view is no part of the photo.
    TObject3DLayer* shadow = objects[0]->AddLayer();
    shadow->SetName("PODLOGA_TEMP");
    AddSquare(*shadow, -10);
    PhotoLighting lighting;
    const PhotoScene scene = SceneFromObjects(objects, {}, lighting);
    // The walls' four, the ceiling's two and the lamp's two.
    ASSERT_EQ(scene.triangles.size(), 8u);
    EXPECT_TRUE(scene.triangles[0].frontOnlyForCamera);
    EXPECT_TRUE(scene.triangles[3].frontOnlyForCamera);
    int lamps = 0;
    for (std::size_t i = 4; i < scene.triangles.size(); ++i) {
        const Triangle& t = scene.triangles[i];
        EXPECT_TRUE(t.hiddenFromCamera);
        EXPECT_NEAR(t.p[0].z, 2.6f, 0.05f);
        // Facing down, into the room.
        EXPECT_LT(Cross(t.p[1] - t.p[0], t.p[2] - t.p[0]).z, 0);
        if (Luminance(scene.materials[t.material].emission) > 1) ++lamps;
    }
    EXPECT_EQ(lamps, 2);
    lighting.lamp = 0;
    EXPECT_EQ(SceneFromObjects(objects, {}, lighting).triangles.size(), 6u);
}

// A pane between a lamp and the floor: the floor is lit all the same, and the camera looking
// through the pane sees the floor behind it, dimmed by what the pane reflects and absorbs.
TEST(PathTracer, GlassCastsNoShadowAndIsSeenThrough) {
    auto render = [](bool withPane) {
        PhotoScene scene;
        const int floor = AddMaterialTo(scene, SurfaceKind::Diffuse, {0.5f, 0.5f, 0.5f});
        const int lamp = AddMaterialTo(scene, SurfaceKind::Diffuse, {}, {100, 100, 100});
        const int glass = AddMaterialTo(scene, SurfaceKind::Glass, {0.9f, 0.9f, 0.9f});
        AddQuadTo(scene, {-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}, floor);
        // Off to the side, so that the pane's reflection does not show it.
        AddQuadTo(scene, {2.5f, -0.5f, 3}, {2.5f, 0.5f, 3}, {3.5f, 0.5f, 3}, {3.5f, -0.5f, 3}, lamp, true);
        if (withPane) AddQuadTo(scene, {-3, -3, 1}, {3, -3, 1}, {3, 3, 1}, {-3, 3, 1}, glass);
        scene.camera = LookingAt({0, 0, 2}, {0, 0.01f, 0});
        PathTracer tracer(scene, 8, 8);
        const std::atomic<bool> goOn{false};
        for (int i = 0; i < 64; ++i)
            tracer.AddSample(goOn);
        float sum = 0;
        for (const Vec3& c : tracer.Buffers().colour)
            sum += Luminance(c);
        return sum / 64;
    };
    const float open = render(false), behindGlass = render(true);
    EXPECT_GT(open, 0.1f);
    EXPECT_GT(behindGlass, 0.75f * open);
    EXPECT_LT(behindGlass, 1.0f * open);
}

}  // namespace
}  // namespace ardelio::photo::testing
