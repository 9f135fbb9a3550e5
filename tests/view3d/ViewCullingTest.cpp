// What the frame may leave out: the reverse sides of closed opaque solids seen from outside.
// Which objects count as closed, and that a solid seen from inside still shows its walls.

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "view3d/ClosedSurface.h"
#include "view3d/SceneSamples.h"

namespace ardelio {
namespace {

// A 600×500×400 grey box called "szafka"; divisions sets how many faces each side is split into.
std::unique_ptr<TObject3D> Box(int divisions = 3) {
    return MakeBoxObject("szafka", Vector3f{600, 500, 400}, Vector3f{0.5f, 0.5f, 0.5f}, divisions);
}

// Each case changes a fresh box and states whether it must still count as a closed surface with
// its faces pointing outward.
TEST(ViewCulling, ClosedSolidsAreToldFromOpenAndInsideOutSurfaces) {
    struct Case {
        const char* what;
        std::function<void(TObject3D&)> change;
        bool closed;
    };
    const std::vector<Case> cases = {
        {"a box of single faces", [](TObject3D&) {}, true},
        {"a box of 3x3 faces a side", nullptr, true},
        {"a box without one face", [](TObject3D& box) { box.layers[0]->faces.pop_back(); }, false},
        {"a box turned inside out",
         [](TObject3D& box) {
             // Swapping the second and fourth corners of each quad reverses its winding, so every
             // face points into the box.
             for (auto& face : box.layers[0]->faces)
                 std::swap(face->vertices[1], face->vertices[3]);
         },
         false},
        {"a box whose only layer is hidden",
         [](TObject3D& box) { box.layers[0]->parameters.visible = false; }, false},
        {"a box split over two layers",
         [](TObject3D& box) {
             // Moves three faces to a new layer; the box still counts as closed, so faces are
             // matched across all layers of the object.
             TObject3DLayer* second = box.AddLayer();
             auto& faces = box.layers[0]->faces;
             for (std::size_t i = 0; i < 3; ++i) {
                 second->faces.push_back(std::move(faces.back()));
                 faces.pop_back();
             }
         },
         true},
        {"a box with one face moved a millimetre",
         [](TObject3D& box) {
             // Shifting one face by 1 mm leaves its edges unmatched by the neighbouring faces,
             // which is enough to make the box open.
             for (auto& v : box.layers[0]->faces[0]->vertices)
                 v.z -= 1;
         },
         false},
        {"no faces", [](TObject3D& box) { box.layers[0]->faces.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases with a change use a box of one face a side, and the unchanged case uses three
        // faces a side.
        auto box = Box(c.change ? 1 : 3);
        if (c.change) c.change(*box);
        EXPECT_EQ(IsClosedOutwardSurface(*box), c.closed);
    }
    auto box = Box();
    EXPECT_TRUE(IsOpaque(*box));
    // Any opacity below full counts as not opaque; 70 is enough.
    box->layers[0]->parameters.opacity = 70;
    EXPECT_FALSE(IsOpaque(*box));
}

// The camera in the middle of a closed room-sized solid, looking along its floor.
Bitmap InsideView(OffscreenGLContext& gl, bool mirror) {
    TMyOpenGL view(&gl, kWidth, kHeight);
    view.logoTexture = -1;
    view.mirrorFloor = mirror;
    // A 4 m × 4 m × 3 m closed box with two faces a side; the assertion below confirms it is
    // closed, so culling could drop its walls if the inside were not handled.
    auto shell = MakeBoxObject("szafa", Vector3f{4000, 4000, 3000}, Vector3f{0.9f, 0.6f, 0.3f}, 2);
    shell->position = Vector3f{-4000, 0, 0};
    EXPECT_TRUE(IsClosedOutwardSurface(*shell));
    view.AddObject(std::move(shell));
    view.SetTarget(-2000, 2000, 1500);
    // A distance of 5 is the nearest the camera may zoom, so the eye stays inside the box.
    view.parameters->distance = 5;
    view.parameters->eye.z = 1.5f;
    view.SetupLights();
    return view.CaptureBitmap();
}

TEST(ViewCulling, AClosedSolidSeenFromInsideShowsItsWalls) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    for (const bool mirror : {false, true}) {
        SCOPED_TRACE(mirror ? "mirroring floor" : "plain floor");
        const Bitmap picture = InsideView(*gl, mirror);
        // Counts pixels that are not black, which is what the walls and floor leave when they are
        // drawn.
        int lit = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (picture.Pixel(x, y) != colours::Black) ++lit;
        // More than nine tenths of the picture must be lit, with and without the mirroring floor,
        // so the walls seen from inside are drawn.
        EXPECT_GT(lit, picture.Width() * picture.Height() * 9 / 10);
    }
}

}  // namespace
}  // namespace ardelio
