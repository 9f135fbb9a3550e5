/*
 * Exercises TObject3D and TObject3DLayer through their public calls, building geometry with the
 * AddBox and P helpers and checking the numbers each call leaves behind. Sizes are read only after
 * ComputeBoundingBox or MoveToOrigin, because those calls fill modelSize, and targetSize follows
 * on the first computation. Layers are either owned by the object or marked shared, and the tests
 * pin which of the two the object frees. The model transform is checked through Placed, which
 * feeds millimetre points in as metres and reads the result back in millimetres.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MeshTestSupport.h"

namespace ardelio {
namespace {

using testing::AddBox;
using testing::P;

// Reset undoes both the field changes and AddLayer: name and layers end empty, visible is true
// again and the position returns to zero.
TEST(MeshObject, ResetAndDefaults) {
    TObject3D model;
    EXPECT_TRUE(model.visible);
    EXPECT_TRUE(model.castsShadow);
    EXPECT_FALSE(model.restsOnOthers);
    model.name = "SCIANA";
    model.visible = false;
    model.position = Vector3f{1, 2, 3};
    model.AddLayer();
    model.Reset();
    EXPECT_TRUE(model.name.empty());
    EXPECT_TRUE(model.layers.empty());
    EXPECT_TRUE(model.visible);
    EXPECT_EQ(model.position.x, 0);
}

// The y case pins the upper bound: 359 is kept as given, while 360 and 720 are both stored as 0.
TEST(MeshObject, SetRotationStoresAnglesAbove359AsZero) {
    TObject3D model;
    model.SetRotation(360, 359, 720);
    EXPECT_EQ(model.rotation.x, 0);
    EXPECT_EQ(model.rotation.y, 359);
    EXPECT_EQ(model.rotation.z, 0);
}

TEST(MeshObject, LayerListOperations) {
    TObject3D model;
    auto* first = model.AddLayer();
    first->SetName("Drzwi");
    auto* second = model.AddLayer();
    second->SetName("Łączenie");
    // AddLayer numbers each new layer by its place in the list, so the second one gets index 1.
    EXPECT_EQ(second->parameters.index, 1);
    // FindLayer matches names without regard to case, Polish capitals included, and returns the
    // layer's place in the list, or -1 when no name matches.
    EXPECT_EQ(model.FindLayer("DRZWI"), 0);
    EXPECT_EQ(model.FindLayer("łączenie"), 1);
    EXPECT_EQ(model.FindLayer("ŁĄCZENIE"), 1);
    EXPECT_EQ(model.FindLayer("blat"), -1);

    // Adding a layer that is already in the list returns that layer and leaves the list at two
    // entries, not three.
    EXPECT_EQ(model.AddExistingLayer(first), first);
    EXPECT_EQ(model.layers.size(), 2u);

    // A shared layer belongs to someone else and survives its removal from the object.
    TObject3DLayer sharedLayer;
    sharedLayer.shared = true;
    model.AddExistingLayer(&sharedLayer);
    // AddExistingLayer renumbers the layer to its new place, here the third slot.
    EXPECT_EQ(sharedLayer.parameters.index, 2);
    // RemoveLayer reports whether the pointer was in the list, so removing the same layer a second
    // time returns false.
    EXPECT_TRUE(model.RemoveLayer(&sharedLayer));
    EXPECT_FALSE(model.RemoveLayer(&sharedLayer));
    model.AddExistingLayer(&sharedLayer);
    model.Reset();
    EXPECT_TRUE(sharedLayer.shared);  // still alive: the object did not delete it

    // A layer not marked shared is owned by the object once added, so the test has no delete of
    // its own.
    auto* owned = new TObject3DLayer;
    model.AddExistingLayer(owned);
    EXPECT_TRUE(model.RemoveLayer(owned));  // deleted (the sanitizer run would see a leak otherwise)
}

TEST(MeshObject, ColourMirrorBoundingBoxAndOrigin) {
    TObject3D model;
    AddBox(*model.AddLayer(), 100, 200, 50, 700, 700, 900);
    // SetColour takes 0–255 components and stores them divided by 255: 255 gives 1.0 and 51 gives
    // 0.2.
    model.SetColour(255, 0, 51);
    EXPECT_FLOAT_EQ(model.layers[0]->parameters.colour.x, 1.0f);
    EXPECT_FLOAT_EQ(model.layers[0]->parameters.colour.z, 0.2f);

    // ComputeBoundingBox returns the minimum corner and stores the extent, 700−100 = 600 by
    // 700−200 = 500; targetSize starts at the same extent, giving z as 900−50 = 850.
    const Vector3f minimum = model.ComputeBoundingBox();
    EXPECT_EQ(minimum.x, 100);
    EXPECT_EQ(minimum.z, 50);
    EXPECT_EQ(model.modelSize.x, 600);
    EXPECT_EQ(model.modelSize.y, 500);
    EXPECT_EQ(model.targetSize.z, 850);

    // faces[2] is the side at y = y0, whose normal points along y.
    const double normalBefore = model.layers[0]->faces[2]->normal.y;
    // MirrorX(400) sends each x to 800 − x, so the box from 100..700 maps back onto 700..100, and
    // the first bottom corner moves from x 100 to 700.
    model.MirrorX(400);
    EXPECT_EQ(model.ComputeBoundingBox().x, 100);  // 2·400 − 700
    EXPECT_EQ(model.layers[0]->faces[0]->vertices[0].x, 700);
    // Mirroring turns the winding, and the recomputed normal with it.
    EXPECT_EQ(model.layers[0]->faces[2]->normal.y, -normalBefore);

    // MoveToOrigin shifts the geometry so that the minimum corner lies at 0 on every axis.
    model.MoveToOrigin();
    EXPECT_EQ(model.ComputeBoundingBox().x, 0);
    EXPECT_EQ(model.ComputeBoundingBox().y, 0);
}

// ScaleToTarget stretches each axis by targetSize/modelSize: x by 1200/600 = 2 and y by 200/400 =
// 0.5, while the flat z stays at 0.
TEST(MeshObject, ScaleToTargetAndBakeRotation) {
    TObject3D model;
    AddBox(*model.AddLayer(), 0, 0, 0, 600, 400, 0);
    model.ComputeBoundingBox();
    model.targetSize = Vector3f{1200, 200, 500};
    model.ScaleToTarget();  // modelSize.z = 0 keeps z
    model.ComputeBoundingBox();
    EXPECT_EQ(model.modelSize.x, 1200);
    EXPECT_EQ(model.modelSize.y, 200);
    EXPECT_EQ(model.modelSize.z, 0);

    model.SetRotation(0, 0, 180);
    // BakeRotation turns the vertices by the stored angles and then zeroes the rotation, so the
    // turn moves out of the transform and into the geometry.
    model.BakeRotation();
    EXPECT_EQ(model.rotation.z, 0);
    const Vector3f minimum = model.ComputeBoundingBox();
    // Turned half way about the centre (600, 100): the box stays where it was.
    EXPECT_NEAR(minimum.x, 0, 1e-3);
    EXPECT_NEAR(minimum.y, 0, 1e-3);
    // faces[1] is the top quad, whose first corner sat at (0, 0); the half turn about (600, 100)
    // sends it to (1200, 200).
    EXPECT_NEAR(model.layers[0]->faces[1]->vertices[0].x, 1200, 1e-3);
}

// CopyFrom drops the target's own layers and puts in deep copies whose faces are new objects. It
// renumbers them from 0 whatever index the source held, and it copies the object fields and the
// bounding-box size.
TEST(MeshObject, CopyFromCopiesGeometryAndParametersAndRenumbers) {
    TObject3D source;
    auto* a = source.AddLayer();
    a->SetName("korpus");
    a->parameters.opacity = 40;
    a->parameters.index = 7;
    AddBox(*a, 0, 0, 0, 100, 200, 300);
    source.AddLayer()->SetName("blat");
    source.position = Vector3f{5, 6, 7};
    source.name = "model.dwx";
    source.castsShadow = false;
    source.mirrorY = 12;

    TObject3D copy;
    copy.AddLayer();
    copy.CopyFrom(&source);
    ASSERT_EQ(copy.layers.size(), 2u);
    EXPECT_EQ(copy.layers[0]->parameters.name, "korpus");
    EXPECT_EQ(copy.layers[0]->parameters.opacity, 40);
    EXPECT_EQ(copy.layers[0]->parameters.index, 0);
    EXPECT_EQ(copy.layers[1]->parameters.index, 1);
    ASSERT_EQ(copy.layers[0]->faces.size(), 6u);
    EXPECT_NE(copy.layers[0]->faces[0].get(), source.layers[0]->faces[0].get());
    EXPECT_EQ(copy.layers[0]->faces[1]->vertices[2].z, 300);
    EXPECT_EQ(copy.position.y, 6);
    EXPECT_EQ(copy.name, "model.dwx");
    EXPECT_FALSE(copy.castsShadow);
    EXPECT_EQ(copy.mirrorY, 12);
    EXPECT_EQ(copy.modelSize.z, 300);

    // A null source leaves the copy with no layers at all.
    copy.CopyFrom(nullptr);
    EXPECT_TRUE(copy.layers.empty());
}

TEST(MeshObject, GlassLayersGoLastAndAllGlassAndMirrorsAreStyled) {
    TObject3D model;
    for (const char* name : {"szyba", "korpus", "Lustro", "szkło-S", "blat", "PUSTAK", "drzwi-s"})
        model.AddLayer()->SetName(name);
    // The expected list pins the exact order StyleGlassAndMirrors leaves behind, and the glass
    // names are found among the last entries.
    model.StyleGlassAndMirrors();
    std::vector<std::string> order;
    for (const auto& layer : model.layers)
        order.push_back(layer->parameters.name);
    EXPECT_EQ(order, (std::vector<std::string>{"blat", "korpus", "Lustro", "szkło-S", "szyba", "PUSTAK",
                                               "drzwi-s"}));
    for (const auto& layer : model.layers) {
        const bool glass = IsGlassLayerName(layer->parameters.name);
        const bool mirror = IsMirrorLayerName(layer->parameters.name);
        // Glass layers get opacity 70 and every other layer 100; glass and mirror layers both get
        // 178.5/255 on x and 204/255 on z, while the rest keep a colour of 0.
        EXPECT_EQ(layer->parameters.opacity, glass ? 70 : 100) << layer->parameters.name;
        if (glass || mirror) {
            EXPECT_FLOAT_EQ(layer->parameters.colour.x, 178.5f / 255) << layer->parameters.name;
            EXPECT_FLOAT_EQ(layer->parameters.colour.z, 204.0f / 255) << layer->parameters.name;
        } else {
            EXPECT_EQ(layer->parameters.colour.x, 0) << layer->parameters.name;
        }
    }
}

// Each row holds a name and the expected answers of both predicates; the name is streamed after
// each check, so a failing row shows which one it is.
TEST(MeshObject, GlassAndMirrorNames) {
    const struct {
        const char* name;
        bool glass, mirror;
    } cases[] = {{"szyba", true, false},  {"SZKLO", true, false},    {"szkŁo", true, false},
                 {"SZKło", true, false},  {"drzwi-S", true, false},  {"drzwi-s", true, false},
                 {"pustak", true, false}, {"lustro-S", false, true}, {"korpus", false, false},
                 {"szkło", true, false},  // ASCII upper-casing leaves ł: "SZKł"
                 {"skło", false, false},  {"S", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsGlassLayerName(c.name), c.glass) << c.name;
        EXPECT_EQ(IsMirrorLayerName(c.name), c.mirror) << c.name;
    }
}

// At 90° the crease is too sharp to be averaged, so every corner keeps its face normal.
TEST(MeshObject, SmoothNormalsAverageShallowCreasesOnly) {
    // Two faces meeting at a right angle along x = 100.
    TObject3DLayer rightAngle;
    rightAngle.AddQuad(P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0));
    rightAngle.AddQuad(P(100, 0, 0), P(100, 0, 100), P(100, 100, 100), P(100, 100, 0));
    rightAngle.SetSmoothNormals();
    for (const auto& face : rightAngle.faces)
        for (const auto& n : face->vertexNormals) {
            EXPECT_EQ(n.x, face->normal.x);
            EXPECT_EQ(n.z, face->normal.z);
        }

    // Two faces at 10°: the shared corners get one averaged normal, the others stay flat.
    const double a = 10 * 3.141592653589793 / 180;
    TObject3DLayer shallow;
    shallow.AddQuad(P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0));
    shallow.AddQuad(P(100, 0, 0), P(100 + 100 * std::cos(a), 0, 100 * std::sin(a)),
                    P(100 + 100 * std::cos(a), 100, 100 * std::sin(a)), P(100, 100, 0));
    shallow.SetSmoothNormals();
    const TFace3D& f0 = *shallow.faces[0];
    const TFace3D& f1 = *shallow.faces[1];
    // The first corner of the walk counts twice (its own normal starts the sum), then both share it.
    const double length = std::hypot(std::sin(a), 2 + std::cos(a));
    const double expected = -std::sin(a) / length;
    EXPECT_NEAR(f0.vertexNormals[1].x, expected, 1e-6);
    EXPECT_NEAR(f0.vertexNormals[2].x, expected, 1e-6);
    EXPECT_NEAR(f1.vertexNormals[0].x, expected, 1e-6);
    EXPECT_NEAR(f1.vertexNormals[3].x, expected, 1e-6);
    EXPECT_NEAR(f0.vertexNormals[1].z, (2 + std::cos(a)) / length, 1e-6);
    // Corner 0 of the first face is shared with no other face, so it keeps the flat normal, whose
    // x is 0.
    EXPECT_EQ(f0.vertexNormals[0].x, 0);
    EXPECT_NEAR(f1.vertexNormals[1].x, f1.normal.x, 1e-12);

    TObject3D model;
    model.AddExistingLayer(new TObject3DLayer)->AddQuad(P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0));
    // SetNormals records the chosen mode in smoothNormals, in both directions.
    model.SetNormals(true);
    EXPECT_TRUE(model.smoothNormals);
    model.SetNormals(false);
    EXPECT_FALSE(model.smoothNormals);
}

// The all-zero quad has no normal. Its corners stay zero and do not pull on the flat quad it
// touches at the origin, whose corner normal stays exactly (0, 0, 1).
TEST(MeshObject, SmoothNormalsLeaveDegenerateFacesAlone) {
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0));
    layer.AddQuad(P(0, 0, 0), P(0, 0, 0), P(0, 0, 0), P(0, 0, 0));
    layer.SetSmoothNormals();
    for (const auto& n : layer.faces[1]->vertexNormals)
        EXPECT_EQ(n.x * n.x + n.y * n.y + n.z * n.z, 0);
    EXPECT_EQ(layer.faces[0]->vertexNormals[0].z, 1);
}

// Where the model transform puts a model point, in millimetres.
Vector3f Placed(const TObject3D& model, double x, double y, double z) {
    // ModelTransform works in metres, so the point is scaled by 0.001 on the way in and by 1000 on
    // the way out.
    const Macierz4x4 m = model.ModelTransform();
    Vector3f v{static_cast<float>(x * 0.001), static_cast<float>(y * 0.001), static_cast<float>(z * 0.001)};
    MatrixTransformPoint(m, v);
    return Vector3f{v.x * 1000, v.y * 1000, v.z * 1000};
}

// Each row gives position.x and the places where model x 0 and model x 600 must land; z always
// lands at position.z, 250.
TEST(MeshObject, ModelTransformCentresOnNonZeroPositions) {
    TObject3D model;
    AddBox(*model.AddLayer(), 0, 0, 0, 600, 400, 800);
    model.MoveToOrigin();
    const struct {
        float px;
        float from, to;
    } cases[] = {{0, 0, 600}, {1000, 700, 1300}, {-1000, -700, -100}};
    for (const auto& c : cases) {
        model.position = Vector3f{c.px, 0, 250};
        EXPECT_NEAR(Placed(model, 0, 0, 0).x, c.from, 1e-3) << c.px;
        EXPECT_NEAR(Placed(model, 600, 0, 0).x, c.to, 1e-3) << c.px;
        EXPECT_NEAR(Placed(model, 0, 0, 0).z, 250, 1e-3);
    }
    // modelSize.z = 0 draws z unscaled; other axes scale by target/model.
    model.modelSize.z = 0;
    model.targetSize = Vector3f{1200, 400, 5};
    model.position = Vector3f{};
    // x scales by 1200/600 = 2, so 600 lands at 1200; z stays at 800 despite targetSize.z = 5,
    // because modelSize.z is 0.
    EXPECT_NEAR(Placed(model, 600, 0, 800).x, 1200, 1e-3);
    EXPECT_NEAR(Placed(model, 600, 0, 800).z, 800, 1e-3);
}

TEST(MeshObject, ModelTransformTurnsAboutTheCentreAndMirrors) {
    TObject3D model;
    AddBox(*model.AddLayer(), 0, 0, 0, 600, 400, 800);
    model.MoveToOrigin();
    model.SetRotation(0, 0, 90);
    // About the centre (300, 200): (600, 200) goes to (300, 500).
    const Vector3f turned = Placed(model, 600, 200, 0);
    EXPECT_NEAR(turned.x, 300, 1e-3);
    EXPECT_NEAR(turned.y, 500, 1e-3);

    model.SetRotation(0, 0, 0);
    model.position = Vector3f{0, 1000, 0};
    model.mirrorY = 3000;
    // py = 1000 − 200 = 800, mirrored: 800 + (3000 − 800)·2 − 400 = 4800; then turned 180° about the centre.
    EXPECT_NEAR(Placed(model, 0, 0, 0).y, 4800 + 400, 1e-2);
    // Model y 0 lands at 5200 and y 400 lands at 4800, so with mirrorY set, a larger model y ends
    // lower.
    EXPECT_NEAR(Placed(model, 0, 400, 0).y, 4800, 1e-2);
}

TEST(MeshObject, FootprintIsTheBottomAndTopOverFindsTheHighestFaceAbove) {
    TObject3D cabinet;
    AddBox(*cabinet.AddLayer(), 0, 0, 0, 600, 500, 850);
    cabinet.MoveToOrigin();
    cabinet.position = Vector3f{1000, 2000, 0};
    const Region footprint = cabinet.FootprintRegion();
    // X = x + 1000 + 300, Y = y + 2000 − 250.
    const PlanRect box = footprint.BoundingBox();
    EXPECT_EQ(box.left, 1300);
    EXPECT_EQ(box.top, 1750);
    EXPECT_EQ(box.right, 1900);
    EXPECT_EQ(box.bottom, 2250);

    float height = 0;
    // The test rectangle lies inside the footprint, so the call returns true and sets height to
    // the top of the model, 850.
    EXPECT_TRUE(cabinet.TopOverRegion(Region::Rectangle(1400, 1800, 1500, 1900), height));
    EXPECT_EQ(height, 850);
    // Away from the model the call returns false and still overwrites height, with −100000.
    EXPECT_FALSE(cabinet.TopOverRegion(Region::Rectangle(3000, 3000, 3100, 3100), height));
    EXPECT_EQ(height, -100000);
    cabinet.position.z = 100;
    // Raising the model by 100 raises the top it reports to 950, so position.z is added to the
    // geometry's top.
    EXPECT_TRUE(cabinet.TopOverRegion(footprint, height));
    EXPECT_EQ(height, 950);

    TObject3D empty;
    // A model with no layers has an empty footprint.
    EXPECT_TRUE(empty.FootprintRegion().IsEmpty());
}

// Only faces at the lowest height go into the footprint: the leg's 50 by 50 bottom at z 0 is kept,
// and the table top's 1000 by 600 bottom at z 700 is left out.
TEST(MeshObject, FootprintKeepsOnlyFacesAtTheLowestHeight) {
    TObject3D table;
    auto* layer = table.AddLayer();
    AddBox(*layer, 0, 0, 700, 1000, 600, 750);  // top
    AddBox(*layer, 0, 0, 0, 50, 50, 700);       // one leg
    table.ComputeBoundingBox();
    const PlanRect box = table.FootprintRegion().BoundingBox();
    EXPECT_EQ(box.Width(), 50);
    EXPECT_EQ(box.Height(), 50);
}

TEST(MeshObject, PreparingAnElementModel) {
    TObject3D model;
    auto* body = model.AddLayer();
    body->SetName("korpus");
    body->parameters.colour = Vector3f{0.1f, 0.2f, 0.3f};
    AddBox(*body, 0, 0, 0, 300, 200, 400);
    model.AddLayer()->SetName("szyba");
    model.AddLayer()->SetName("front");
    AddBox(*model.layers[2], 0, 0, 400, 10, 200, 410);  // a marker at the low-x end
    model.MoveToOrigin();

    // Afterwards glass comes last, the body's colour x has gone from 0.1 to 1.0, no turn is left
    // in rotation, and the 300×200×400 box measures 600×400×820.
    PrepareElementModel(model, Vector3f{600, 400, 820});
    EXPECT_EQ(model.layers.back()->parameters.name, "szyba");
    EXPECT_FLOAT_EQ(model.layers[0]->parameters.colour.x, 1.0f);
    EXPECT_EQ(model.rotation.z, 0);
    const Vector3f minimum = model.ComputeBoundingBox();
    EXPECT_NEAR(minimum.x, 0, 1e-3);
    EXPECT_NEAR(model.modelSize.x, 600, 1e-2);
    EXPECT_NEAR(model.modelSize.y, 400, 1e-2);
    EXPECT_NEAR(model.modelSize.z, 820, 1e-2);
    // Mirrored in x, then turned by 180°: the marker is back at the low-x end, y turned over.
    const int front = model.FindLayer("front");
    ASSERT_GE(front, 0);
    // The marker was 10 wide at the low-x end; doubling x makes it 20 wide, so every vertex stays
    // at x ≤ 20.
    for (const auto& face : model.layers[front]->faces)
        for (const auto& v : face->vertices)
            EXPECT_LE(v.x, 20.0 + 1e-3);
}

}  // namespace
}  // namespace ardelio
