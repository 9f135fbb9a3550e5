/*
 * Builds sample scene objects out of quads in millimetres: a floor, vertical walls and subdivided
 * boxes, each a TObject3D with one layer. AddSampleRoom adds a room furnished with such boxes to a
 * view. It then lets the view stack the objects, aim its target and set up lights once all of them
 * are in.
 */
#include "view3d/SceneSamples.h"

#include "view3d/MyOpenGL.h"

namespace ardelio {

namespace {

// Every corner built here is created with the flag set to true.
Point3 P(double x, double y, double z) {
    return Point3(x, y, z, true);
}

// One side of a box as n×n quads: corner + i·u/n + j·v/n, counter-clockwise seen from outside
// when u × v points outwards.
void AddGrid(TObject3DLayer& layer, const Point3& corner, const Point3& u, const Point3& v, int n) {
    // i and j are multiplied before the division by n: u.x 800, n 2 and i 1 give 400.
    auto at = [&](int i, int j) {
        return P(corner.x + u.x * i / n + v.x * j / n, corner.y + u.y * i / n + v.y * j / n,
                 corner.z + u.z * i / n + v.z * j / n);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            layer.AddQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

}  // namespace

std::unique_ptr<TObject3D> MakeFloorObject(double x0, double y0, double x1, double y1,
                                           const Vector3f& colour) {
    auto floor = std::make_unique<TObject3D>();
    floor->name = "PODLOGA";
    TObject3DLayer* layer = floor->AddLayer();
    layer->SetName("PODLOGA");
    layer->parameters.colour = colour;
    // The corners run counter-clockwise seen from above when x0 < x1 and y0 < y1.
    layer->AddQuad(P(x0, y0, 0), P(x1, y0, 0), P(x1, y1, 0), P(x0, y1, 0));
    floor->ComputeBoundingBox();
    floor->castsShadow = false;
    return floor;
}

std::unique_ptr<TObject3D> MakeWallObject(double x0, double y0, double x1, double y1, double height,
                                          const Vector3f& colour) {
    auto wall = std::make_unique<TObject3D>();
    wall->name = "SCIANA";
    TObject3DLayer* layer = wall->AddLayer();
    layer->SetName("SCIANA_KOLOR");
    layer->parameters.colour = colour;
    // The wall runs from (x0,y0) to (x1,y1), and that direction decides which side faces the
    // normal.
    layer->AddQuad(P(x0, y0, 0), P(x1, y1, 0), P(x1, y1, height), P(x0, y0, height));
    wall->ComputeBoundingBox();
    wall->castsShadow = false;
    return wall;
}

std::unique_ptr<TObject3D> MakeBoxObject(const std::string& name, const Vector3f& size,
                                         const Vector3f& colour, int divisions,
                                         const std::string& layerName) {
    auto box = std::make_unique<TObject3D>();
    box->name = name;
    TObject3DLayer* layer = box->AddLayer();
    layer->SetName(layerName);
    layer->parameters.colour = colour;
    // Divisions below 1 become 1, so each side has at least one quad.
    const int n = divisions < 1 ? 1 : divisions;
    const double w = size.x, d = size.y, h = size.z;
    // u × v = (0,d,0) × (w,0,0) = (0,0,−d·w), which points down and out of the box.
    AddGrid(*layer, P(0, 0, 0), P(0, d, 0), P(w, 0, 0), n);   // bottom
    AddGrid(*layer, P(0, 0, h), P(w, 0, 0), P(0, d, 0), n);   // top
    AddGrid(*layer, P(0, 0, 0), P(w, 0, 0), P(0, 0, h), n);   // front (y = 0)
    AddGrid(*layer, P(w, d, 0), P(-w, 0, 0), P(0, 0, h), n);  // back
    AddGrid(*layer, P(0, d, 0), P(0, -d, 0), P(0, 0, h), n);  // x = 0
    AddGrid(*layer, P(w, 0, 0), P(0, d, 0), P(0, 0, h), n);   // x = w
    box->ComputeBoundingBox();
    return box;
}

void AddSampleRoom(TMyOpenGL& view) {
    constexpr double kWidth = 5000, kDepth = 4000, kHeight = 2600;
    // The floor spans x from −5000 to 0 and y from 0 to 4000.
    view.AddObject(MakeFloorObject(-kWidth, 0, 0, kDepth, Vector3f{0.78f, 0.78f, 0.78f}));
    const Vector3f wall{0.93f, 0.9f, 0.82f};
    // Corners as the view shows them, walked so that the inner sides face the room.
    view.AddObject(MakeWallObject(0, 0, -kWidth, 0, kHeight, wall));
    view.AddObject(MakeWallObject(-kWidth, 0, -kWidth, kDepth, kHeight, wall));
    view.AddObject(MakeWallObject(-kWidth, kDepth, 0, kDepth, kHeight, wall));
    view.AddObject(MakeWallObject(0, kDepth, 0, 0, kHeight, wall));

    auto cabinet = MakeBoxObject("szafka", Vector3f{800, 600, 850}, Vector3f{0.55f, 0.35f, 0.2f}, 2);
    cabinet->position = Vector3f{-3600, 3200, 0};
    auto sink = MakeBoxObject("umywalka", Vector3f{600, 450, 160}, Vector3f{0.95f, 0.95f, 0.97f}, 2);
    // The sink takes the cabinet's position, and it alone is marked restsOnOthers before
    // StackObjects runs.
    sink->position = Vector3f{-3600, 3200, 0};
    sink->restsOnOthers = true;
    auto table = MakeBoxObject("stol", Vector3f{1200, 800, 750}, Vector3f{0.45f, 0.6f, 0.75f}, 2);
    table->position = Vector3f{-1800, 1600, 0};
    // The layer name contains "SZYB", so IsGlassLayerName accepts it. Opacity 70 then turns on
    // blending in Draw.
    auto screen = MakeBoxObject("parawan", Vector3f{900, 40, 1800}, Vector3f{0.7f, 0.7f, 0.8f}, 1, "SZYBA");
    screen->layers[0]->parameters.opacity = 70;
    screen->position = Vector3f{-1200, 3000, 0};
    view.AddObject(std::move(screen));
    view.AddObject(std::move(cabinet));
    view.AddObject(std::move(sink));
    view.AddObject(std::move(table));
    view.StackObjects();
    // The target is the room's centre in x and y, at (−2500, 2000).
    view.SetTarget(static_cast<float>(-kWidth / 2), static_cast<float>(kDepth / 2), -10);
    view.SetupLights();
}

}  // namespace ardelio
