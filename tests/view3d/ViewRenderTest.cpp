// Fixed scenes drawn offscreen and compared with reference pictures, and the effects of the
// floor pass and the shadow pass told apart pixel by pixel.

#include <gtest/gtest.h>

#include "ViewTestSupport.h"
#include "view3d/SceneSamples.h"

namespace ardelio {
namespace {

// A 4×4 checker of orange and blue, 64×64 pixels.
RgbImage Checker() {
    RgbImage image;
    image.width = image.height = 64;
    image.rgb.resize(64 * 64 * 3);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Cells are 16 pixels wide, and a cell is light when its column plus its row is even,
            // which makes a 4×4 board.
            const bool light = ((x / 16) + (y / 16)) % 2 == 0;
            // Pixels are stored row by row, three bytes each in red, green and blue order.
            std::uint8_t* p = image.rgb.data() + (y * 64 + x) * 3;
            p[0] = light ? 240 : 40;
            p[1] = light ? 150 : 90;
            p[2] = light ? 40 : 200;
        }
    return image;
}

// The camera 3.5 m from the point looked at, 1.6 m high.
void AimLit(TMyOpenGL& view, float x, float y, float z) {
    view.SetTarget(x, y, z);
    // A distance of 35 and an eye height of 1.6 give the 3.5 m and 1.6 m in the comment above; the
    // lights are set up after aiming.
    view.parameters->distance = 35;
    view.parameters->eye.z = 1.6f;
    view.SetupLights();
}

std::unique_ptr<TObject3D> Floor() {
    return MakeFloorObject(-1500, -1500, 1500, 1500, Vector3f{0.75f, 0.75f, 0.75f});
}

std::unique_ptr<TObject3D> Cube(float size = 600) {
    auto cube = MakeBoxObject("szafka", Vector3f{size, size, size}, Vector3f{1, 1, 1}, 1);
    return cube;
}

TEST(ViewRender, TexturedCubeCastsAShadowAndIsMirroredByTheFloor) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    TMyOpenGL view(gl.get(), kWidth, kHeight);
    view.AddObject(Floor());
    auto cube = Cube();
    cube->position = Vector3f{-600, 0, 250};  // lifted, so its shadow and reflection stand apart
    // The 64×64 checker is already a power of two on each side, so it is not scaled.
    const int texture = TTextureManager::CreateTexture(Checker());
    ASSERT_GT(texture, 0);
    cube->layers[0]->parameters.textureId = texture;
    // The layer gets both the texture id and the view's own texture manager.
    cube->layers[0]->parameters.textureManager = view.textureManager.get();
    cube->layers[0]->BoxMapping(300, 300);
    view.AddObject(std::move(cube));
    AimLit(view, 0, 300, 400);
    // The picture is compared with the stored reference of that name.
    testing::ExpectMatchesReference(view.CaptureBitmap(), "floor_cube_shadow_mirror");
}

TEST(ViewRender, GlassObjectIsDrawnLastSoTheBoxShowsThroughIt) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    TMyOpenGL view(gl.get(), kWidth, kHeight);
    view.AddObject(Floor());
    // The layer name "SZYBA" marks the screen as glass, so it goes behind the box in the object
    // list even though it is added first.
    auto glass = MakeBoxObject("parawan", Vector3f{1200, 40, 1000}, Vector3f{0.6f, 0.8f, 1}, 1, "SZYBA");
    glass->layers[0]->parameters.opacity = 50;
    glass->position = Vector3f{-1200, 1300, 0};  // between the camera and the box
    TObject3D* glassObject = glass.get();
    view.AddObject(std::move(glass));
    auto box = MakeBoxObject("szafka", Vector3f{500, 500, 800}, Vector3f{0.8f, 0.2f, 0.1f}, 1);
    box->position = Vector3f{-500, 300, 0};
    view.AddObject(std::move(box));
    ASSERT_EQ(view.objects.back().get(), glassObject);
    AimLit(view, 0, 400, 400);
    testing::ExpectMatchesReference(view.CaptureBitmap(), "glass_ordered_last");
}

TEST(ViewRender, SelectedLayerGetsAGreenBox) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    TMyOpenGL view(gl.get(), kWidth, kHeight);
    view.AddObject(Floor());
    auto cube = Cube(500);
    cube->position = Vector3f{-500, 0, 0};
    cube->layers[0]->parameters.colour = Vector3f{0.3f, 0.3f, 0.8f};
    view.AddObject(std::move(cube));
    AimLit(view, 0, 250, 250);
    // The floor took base 250 and the cube 500, so this selects the cube's only layer.
    view.selectedBase = 500;
    view.selectedLayer = 0;
    const Bitmap picture = view.CaptureBitmap();
    testing::ExpectMatchesReference(picture, "selection_box");
    int green = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour c = picture.Pixel(x, y);
            // Only pure green, 0/255/0, counts, so shaded pixels of the scene are not mistaken for
            // the box.
            if (GreenOf(c) == 255 && RedOf(c) == 0 && BlueOf(c) == 0) ++green;
        }
    EXPECT_GT(green, 200);
}

// Pixels where two pictures differ by more than a few levels.
int Differing(const Bitmap& a, const Bitmap& b, const Bitmap* ignore = nullptr) {
    int count = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            // Pixels lit in the ignore mask are skipped; both pictures must have the size of the
            // first one.
            if (ignore && ignore->Pixel(x, y) != colours::Black) continue;
            const Colour p = a.Pixel(x, y), q = b.Pixel(x, y);
            const int off = std::max({std::abs(RedOf(p) - RedOf(q)), std::abs(GreenOf(p) - GreenOf(q)),
                                      std::abs(BlueOf(p) - BlueOf(q))});
            // A pixel counts when any one channel differs by more than 3 levels.
            if (off > 3) ++count;
        }
    return count;
}

// Grows the lit pixels by a few pixels: edges of the object itself are not reflections.
Bitmap Grown(const Bitmap& mask, int by) {
    Bitmap out(mask.Width(), mask.Height());
    for (int y = 0; y < mask.Height(); ++y)
        for (int x = 0; x < mask.Width(); ++x)
            if (mask.Pixel(x, y) != colours::Black)
                out.FillRect(PlanRect{x - by, y - by, x + by + 1, y + by + 1}, colours::White);
    return out;
}

// Defaults to the full scene: floor, box casting a shadow, mirroring floor, shadows on, and the
// default reflection factor.
struct Scene {
    bool floor = true;
    bool box = true;
    bool castsShadow = true;
    bool mirror = true;
    bool shadows = true;
    float reflection = kDefaultReflectionFactor;
};

// Each call builds a fresh view on the shared context, so the scenes do not affect one another.
Bitmap Render(OffscreenGLContext& gl, const Scene& scene) {
    TMyOpenGL view(&gl, kWidth, kHeight);
    view.logoTexture = -1;
    if (scene.floor) view.AddObject(Floor());
    if (scene.box) {
        auto cube = Cube(500);
        cube->position = Vector3f{-500, 0, 200};
        cube->castsShadow = scene.castsShadow;
        view.AddObject(std::move(cube));
    }
    view.mirrorFloor = scene.mirror;
    view.shadows = scene.shadows;
    view.reflectionFactor = scene.reflection;
    AimLit(view, 0, 250, 250);
    return view.CaptureBitmap();
}

TEST(ViewRender, WithoutAFloorThereIsNoReflectionAndNoShadowOverlay) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    // Fields left out of the designated initialisers keep their defaults from Scene.
    const Bitmap plain = Render(*gl, {.floor = false, .mirror = false, .shadows = false});
    const Bitmap effects = Render(*gl, {.floor = false, .mirror = true, .shadows = true});
    // With no floor, turning on the mirror and shadows changes nothing at all.
    EXPECT_EQ(Differing(plain, effects), 0);
    // With a floor the same effects change many pixels.
    const Bitmap floorPlain = Render(*gl, {.mirror = false, .shadows = false});
    const Bitmap floorEffects = Render(*gl, {.mirror = true, .shadows = true});
    EXPECT_GT(Differing(floorPlain, floorEffects), 500);
}

TEST(ViewRender, AnObjectCastingNoShadowIsNeitherMirroredNorShadowed) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    const Bitmap floorOnly = Render(*gl, {.box = false});
    // The box drawn alone, grown by 2 pixels, marks the pixels that belong to the box itself.
    const Bitmap boxMask = Grown(Render(*gl, {.floor = false, .mirror = false, .shadows = false}), 2);
    const Bitmap noShadow = Render(*gl, {.castsShadow = false});
    const Bitmap withShadow = Render(*gl, {.castsShadow = true});
    // Outside the box itself the floor stays as it was...
    EXPECT_EQ(Differing(floorOnly, noShadow, &boxMask), 0);
    // ...while a casting box darkens and mirrors into it.
    EXPECT_GT(Differing(floorOnly, withShadow, &boxMask), 500);
}

// How far the floor around the box moved from the floor alone, summed over the channels.
long Change(const Bitmap& a, const Bitmap& b, const Bitmap& ignore) {
    long sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            // Pixels lit in the ignore mask are skipped, so only the floor around the box is
            // summed.
            if (ignore.Pixel(x, y) != colours::Black) continue;
            const Colour p = a.Pixel(x, y), q = b.Pixel(x, y);
            sum += std::abs(RedOf(p) - RedOf(q)) + std::abs(GreenOf(p) - GreenOf(q)) +
                   std::abs(BlueOf(p) - BlueOf(q));
        }
    return sum;
}

TEST(ViewRender, ReflectionIsStrongerWithALowerFactor) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    EXPECT_FLOAT_EQ(kDefaultReflectionFactor, 0.94f);
    const Bitmap boxMask = Grown(Render(*gl, {.floor = false, .mirror = false, .shadows = false}), 2);
    long change[2] = {};
    const float factors[2] = {0.84f, 0.99f};
    for (int i = 0; i < 2; ++i) {
        // Floor alone against floor with box, both with shadows off, so any change outside the box
        // is its reflection.
        change[i] = Change(Render(*gl, {.box = false, .shadows = false, .reflection = factors[i]}),
                           Render(*gl, {.shadows = false, .reflection = factors[i]}), boxMask);
    }
    EXPECT_GT(change[1], 0);
    EXPECT_GT(change[0], 5 * change[1]);  // 16% of the reflection against 1%
}

TEST(ViewRender, LogoSitsInTheBottomRightCorner) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    TMyOpenGL view(gl.get(), kWidth, kHeight);
    // A new view loads its logo texture by itself.
    EXPECT_GT(view.logoTexture, 0);
    const Bitmap picture = view.CaptureBitmap();
    int lit = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) != colours::Black) {
                // Any lit pixel must lie in a corner region 122 by 36, two pixels more each way
                // than the 120×34 logo.
                EXPECT_GE(x, kWidth - 122);
                EXPECT_GE(y, kHeight - 36);
                ++lit;
            }
    EXPECT_GT(lit, 100);
    const Bitmap logo = LogoPicture();
    EXPECT_EQ(logo.Width(), 120);
    EXPECT_EQ(logo.Height(), 34);
}

TEST(ViewRender, CaptureGivesAJpegOfTheViewSize) {
    ARDELIO_REQUIRE_VIEW_GL(gl, kWidth, kHeight);
    TMyOpenGL view(gl.get(), kWidth, kHeight);
    view.AddObject(Floor());
    view.SetTarget(0, 0, 0);
    const auto jpeg = view.Capture();
    ASSERT_TRUE(jpeg);
    // The capture is a JPEG at quality 90 with the same size as the view.
    EXPECT_EQ(jpeg->quality, 90);
    ASSERT_FALSE(jpeg->IsEmpty());
    EXPECT_EQ(jpeg->Width(), kWidth);
    EXPECT_EQ(jpeg->Height(), kHeight);
    Bitmap decoded;
    ASSERT_TRUE(jpeg->ToBitmap(decoded));
    const Colour centre = decoded.Pixel(kWidth / 2, kHeight / 2);
    // The middle of the picture shows the floor, so its red channel is well above black.
    EXPECT_GT(RedOf(centre), 60);  // the floor, not the black background
}

}  // namespace
}  // namespace ardelio
