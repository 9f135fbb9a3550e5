// The path tracer against scenes whose answer is known: a furnace, a mirror, a glossy highlight;
// and the denoiser against a long render.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "photo/Denoiser.h"
#include "photo/PathTracer.h"
#include "photo/PhotoPicture.h"
#include "photo/PhotoTestScenes.h"

namespace ardelio::photo::testing {
namespace {

const std::atomic<bool> kGoOn{false};

void Render(PathTracer& tracer, int samples) {
    for (int i = 0; i < samples; ++i)
        ASSERT_TRUE(tracer.AddSample(kGoOn));
}

float MeanLuminance(const std::vector<Vec3>& colour) {
    double sum = 0;
    for (const Vec3& c : colour)
        sum += Luminance(c);
    return static_cast<float>(sum / static_cast<double>(colour.size()));
}

// A closed diffuse box of albedo a that emits E everywhere shows E / (1 − a) wherever one looks:
// light sampling, surface sampling, their weights and Russian roulette must add up exactly.
TEST(PathTracer, AFurnaceShowsItsEmissionOverOneMinusTheAlbedo) {
    for (const float albedo : {0.0f, 0.5f, 0.8f}) {
        SCOPED_TRACE(albedo);
        PhotoScene scene;
        const Vec3 emission{0.5f, 0.5f, 0.5f};
        AddBoxFacingIn(scene, {-1, -1, -1}, {1, 1, 1},
                       AddMaterialTo(scene, SurfaceKind::Diffuse, Vec3{1, 1, 1} * albedo, emission));
        scene.camera = LookingAt({0, 0, 0}, {0.3f, 1, 0.2f});
        TraceSettings settings;
        settings.maxDepth = 100;
        settings.indirectClamp = 1e30f;
        PathTracer tracer(scene, 16, 16, settings);
        Render(tracer, 64);
        const float expected = 0.5f / (1 - albedo);
        EXPECT_NEAR(MeanLuminance(tracer.Buffers().colour), expected, 0.02f * expected);
    }
}

// A mirror before the camera shows what is behind the camera, left on the left.
TEST(PathTracer, AMirrorShowsTheReflectedObject) {
    PhotoScene scene;
    const int mirror = AddMaterialTo(scene, SurfaceKind::Mirror, {0.9f, 0.9f, 0.9f});
    // Black lamps: what the mirror shows is their light alone.
    const int red = AddMaterialTo(scene, SurfaceKind::Diffuse, {}, {1, 0, 0});
    const int blue = AddMaterialTo(scene, SurfaceKind::Diffuse, {}, {0, 0, 1});
    AddQuadTo(scene, {-5, 2, -5}, {-5, 2, 5}, {5, 2, 5}, {5, 2, -5}, mirror);
    // Behind the eye, facing the mirror: red on the left (x < 0), blue on the right.
    AddQuadTo(scene, {-5, -2, -5}, {-5, -2, 5}, {0, -2, 5}, {0, -2, -5}, red);
    AddQuadTo(scene, {0, -2, -5}, {0, -2, 5}, {5, -2, 5}, {5, -2, -5}, blue);
    scene.camera = LookingAt({0, 0, 0}, {0, 1, 0});
    PathTracer tracer(scene, 32, 16);
    Render(tracer, 4);
    const FrameBuffers buffers = tracer.Buffers();
    const Vec3 left = buffers.colour[8 * 32 + 8], right = buffers.colour[8 * 32 + 24];
    EXPECT_NEAR(left.x, 0.9f, 0.01f);
    EXPECT_EQ(left.z, 0.0f);
    EXPECT_NEAR(right.z, 0.9f, 0.01f);
    EXPECT_EQ(right.x, 0.0f);
}

// A glazed floor shows a small lamp's highlight where the law of reflection puts it: on the line
// from the eye to the lamp's image below the floor.
TEST(PathTracer, AGlazedTileShowsTheHighlightWhereTheLawOfReflectionPutsIt) {
    constexpr int kWidth = 64, kHeight = 48;
    for (const Vec3 lamp : {Vec3{0, 3, 1}, Vec3{1, 3, 1.5f}, Vec3{-1.5f, 2, 0.8f}}) {
        SCOPED_TRACE(lamp.x);
        PhotoScene scene;
        const int floor = AddMaterialTo(scene, SurfaceKind::Glazed, {0.1f, 0.1f, 0.1f});
        const int light = AddMaterialTo(scene, SurfaceKind::Diffuse, {0, 0, 0}, {2000, 2000, 2000});
        AddQuadTo(scene, {-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}, floor);
        const float h = 0.15f;
        // Facing down, and not seen directly.
        AddQuadTo(scene, lamp + Vec3{-h, -h, 0}, lamp + Vec3{-h, h, 0}, lamp + Vec3{h, h, 0},
                  lamp + Vec3{h, -h, 0}, light, true);
        scene.camera = LookingAt({0, -3, 1}, {0, 0, 0});
        PathTracer tracer(scene, kWidth, kHeight);
        Render(tracer, 32);
        const FrameBuffers buffers = tracer.Buffers();
        const auto brightest =
            std::max_element(buffers.colour.begin(), buffers.colour.end(),
                             [](const Vec3& a, const Vec3& b) { return Luminance(a) < Luminance(b); });
        const auto index = static_cast<int>(brightest - buffers.colour.begin());

        const Vec3 eye = scene.camera.eye, image{lamp.x, lamp.y, -lamp.z};
        const float t = eye.z / (eye.z - image.z);
        double x = 0, y = 0;
        Project(scene.camera, kWidth, kHeight, eye + (image - eye) * t, x, y);
        EXPECT_NEAR(index % kWidth + 0.5, x, 1.5);
        EXPECT_NEAR(index / kWidth + 0.5, y, 1.5);
    }
}

PhotoScene LitRoom() {
    PhotoScene scene;
    AddBoxFacingIn(scene, {-2, -2, 0}, {2, 2, 2.5f},
                   AddMaterialTo(scene, SurfaceKind::Diffuse, {0.7f, 0.7f, 0.7f}));
    const int red = AddMaterialTo(scene, SurfaceKind::Glazed, {0.6f, 0.1f, 0.1f});
    AddQuadTo(scene, {-2, 1.99f, 0}, {0, 1.99f, 0}, {0, 1.99f, 2.5f}, {-2, 1.99f, 2.5f}, red);
    const int lamp = AddMaterialTo(scene, SurfaceKind::Diffuse, {0.8f, 0.8f, 0.8f}, {10, 10, 10});
    AddQuadTo(scene, {-0.3f, -0.3f, 2.49f}, {-0.3f, 0.3f, 2.49f}, {0.3f, 0.3f, 2.49f}, {0.3f, -0.3f, 2.49f},
              lamp);
    scene.camera = LookingAt({1.5f, -1.8f, 1.6f}, {-0.5f, 1, 0.8f});
    return scene;
}

double RootMeanSquareError(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Vec3 d = a[i] - b[i];
        sum += Dot(d, d);
    }
    return std::sqrt(sum / static_cast<double>(a.size()));
}

// The denoised picture of a few samples is nearer the long render than the noisy one, and looks
// like it (SSIM); a long render passes the denoiser nearly unchanged.
TEST(Denoiser, BringsAShortRenderNearTheLongOne) {
    constexpr int kWidth = 48, kHeight = 36;
    PathTracer reference(LitRoom(), kWidth, kHeight);
    Render(reference, 512);
    PathTracer shortRender(LitRoom(), kWidth, kHeight);
    Render(shortRender, 4);
    const FrameBuffers longBuffers = reference.Buffers(), shortBuffers = shortRender.Buffers();
    const std::vector<Vec3> denoised = Denoise(shortBuffers);
    EXPECT_LT(RootMeanSquareError(denoised, longBuffers.colour),
              0.5 * RootMeanSquareError(shortBuffers.colour, longBuffers.colour));
    const float exposure = AutoExposure(longBuffers.colour);
    const Bitmap truth = ToPicture(longBuffers.colour, kWidth, kHeight, exposure);
    EXPECT_GT(Ssim(ToPicture(denoised, kWidth, kHeight, exposure), truth),
              Ssim(ToPicture(shortBuffers.colour, kWidth, kHeight, exposure), truth));
    EXPECT_LT(RootMeanSquareError(Denoise(longBuffers), longBuffers.colour),
              0.5 * RootMeanSquareError(shortBuffers.colour, longBuffers.colour));
}

TEST(PathTracer, ACancelledPassIsLeftOut) {
    PathTracer tracer(LitRoom(), 16, 16);
    const std::atomic<bool> cancel{true};
    EXPECT_FALSE(tracer.AddSample(cancel));
    EXPECT_EQ(tracer.Samples(), 0);
    EXPECT_TRUE(tracer.AddSample(kGoOn));
    EXPECT_EQ(tracer.Samples(), 1);
}

TEST(Ssim, IsOneForTheSamePictureAndLessForAnother) {
    Bitmap a(32, 32), b(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            a.SetPixel(x, y, RgbColour(static_cast<std::uint8_t>(x * 8), 100, 50));
            b.SetPixel(x, y, RgbColour(static_cast<std::uint8_t>(255 - y * 8), 100, 50));
        }
    EXPECT_DOUBLE_EQ(Ssim(a, a), 1.0);
    EXPECT_LT(Ssim(a, b), 0.5);
    EXPECT_EQ(Ssim(a, Bitmap(16, 16)), 0.0);
}

}  // namespace
}  // namespace ardelio::photo::testing
