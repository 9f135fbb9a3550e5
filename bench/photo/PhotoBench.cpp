// The photo of the bathroom example at 1280×720, from the camera of a load: how soon the first
// picture of the progressive photo shows (the window's preview), and how soon the progressive picture
// (denoised) reaches SSIM 0.95 against a 4,096-samples render of the same view, each also as a ratio to one
// rasterised frame of the 3D view. ARDELIO_PHOTO_REFERENCE_SAMPLES=N takes a shorter reference (for a quick
// look; the goal is stated against 4,096). ARDELIO_BENCH_PICTURES=DIR writes the pictures there (PPM).

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "ExampleDesigns.h"
#include "photo/Denoiser.h"
#include "photo/PathTracer.h"
#include "photo/PhotoPicture.h"
#include "photo/ProgressivePhoto.h"
#include "photo/SceneFromView.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;
using Clock = std::chrono::steady_clock;

constexpr double kTargetSsim = 0.95;
constexpr double kGoalSeconds = 30, kGoalPreviewMs = 1000;
constexpr int kDefaultReferenceSamples = 4096;
const std::atomic<bool> kGoOn{false};

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One pass of the bathroom at a quarter of the size, as the benchmark library times it.
void BM_PhotoPass(benchmark::State& state) {
    LoadedExample* design = TheFixture().Use("bathroom");
    if (!design) return state.SkipWithError(TheFixture().failure.c_str());
    photo::PathTracer tracer(photo::SceneFromView(*design->scene->View(), {}), kWidth / 4, kHeight / 4);
    for (auto _ : state)
        tracer.AddSample(kGoOn);
}
BENCHMARK(BM_PhotoPass)->Unit(benchmark::kMillisecond)->UseRealTime();

double RasterisedFrameMs(TMyOpenGL& view) {
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        const Clock::time_point start = Clock::now();
        view.RenderFrame();
        glFinish();
        ms.push_back(MsSince(start));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Reached {
    double seconds = -1;
    int samples = 0;
};

// The smallest rectangle holding every pixel that is not black.
PlanRect LitPart(const Bitmap& picture) {
    PlanRect box{picture.Width(), picture.Height(), 0, 0};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) != colours::Black) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.IsEmpty() ? PlanRect{0, 0, picture.Width(), picture.Height()} : box;
}

Bitmap Crop(const Bitmap& picture, const PlanRect& box) {
    Bitmap part(box.Width(), box.Height());
    part.Draw(-box.left, -box.top, picture);
    return part;
}

Bitmap Picture(const photo::PathTracer& tracer, float exposure) {
    const photo::FrameBuffers buffers = tracer.Buffers();
    return photo::ToPicture(photo::Denoise(buffers), buffers.width, buffers.height, exposure);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Fixture& f = TheFixture();
    LoadedExample* design = f.Use("bathroom");
    if (!design) {
        std::fprintf(stderr, "%s\n", f.failure.c_str());
        return 1;
    }
    TMyOpenGL& view = *design->scene->View();
    const double frameMs = RasterisedFrameMs(view);
    const char* wanted = std::getenv("ARDELIO_PHOTO_REFERENCE_SAMPLES");
    const int referenceSamples =
        wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : kDefaultReferenceSamples;
    const std::string folder = bench::PictureFolder();

    // The first picture as the window shows it: the scene taken from the view, then the progressive
    // photo's preview (half the size, one sample, denoised, enlarged).
    const Clock::time_point previewStart = Clock::now();
    photo::PhotoScene previewScene = photo::SceneFromView(view, {});
    const double sceneMs = MsSince(previewStart);
    double previewMs = 0;
    std::atomic<bool> stop{false};
    photo::ProgressivePhoto progressivePreview(std::move(previewScene), kWidth, kHeight);
    progressivePreview.Run({}, stop, [&](const photo::PhotoFrame& frame) {
        if (previewMs == 0) {
            previewMs = MsSince(previewStart);
            if (!folder.empty()) bench::WritePpm(frame.picture, folder + "/photo-preview.ppm");
        }
        stop = true;
    });

    std::printf("\nReference: %d samples at %dx%d...\n", referenceSamples, kWidth, kHeight);
    std::fflush(stdout);
    photo::PathTracer reference(photo::SceneFromView(view, {}), kWidth, kHeight);
    const Clock::time_point referenceStart = Clock::now();
    for (int i = 0; i < referenceSamples; ++i)
        reference.AddSample(kGoOn);
    const double referenceSeconds = MsSince(referenceStart) / 1000;
    const photo::FrameBuffers truthBuffers = reference.Buffers();
    const float exposure = photo::AutoExposure(truthBuffers.colour);
    const Bitmap truth = Picture(reference, exposure);
    if (!folder.empty()) bench::WritePpm(truth, folder + "/photo-reference.ppm");

    // The progressive picture, judged now and then; the judging is not counted. The black around
    // the room counts as alike from the first sample on, so the room's part is judged too.
    const PlanRect room = LitPart(truth);
    const Bitmap truthOfRoom = Crop(truth, room);
    photo::PathTracer progressive(photo::SceneFromView(view, {}), kWidth, kHeight);
    double renderMs = 0, ssim = 0, ssimOfRoom = 0;
    Reached whole, inRoom;
    int checkAt = 1;
    while (renderMs / 1000 < 4 * kGoalSeconds && !(whole.seconds >= 0 && inRoom.seconds >= 0)) {
        const Clock::time_point start = Clock::now();
        progressive.AddSample(kGoOn);
        renderMs += MsSince(start);
        if (progressive.Samples() < checkAt) continue;
        checkAt = std::max(checkAt + 1, checkAt * 5 / 4);
        const Clock::time_point denoiseStart = Clock::now();
        const Bitmap picture = Picture(progressive, exposure);
        const double seconds = (renderMs + MsSince(denoiseStart)) / 1000;
        ssim = photo::Ssim(picture, truth);
        ssimOfRoom = photo::Ssim(Crop(picture, room), truthOfRoom);
        if (ssim >= kTargetSsim && whole.seconds < 0) whole = {seconds, progressive.Samples()};
        if (ssimOfRoom >= kTargetSsim && inRoom.seconds < 0) {
            inRoom = {seconds, progressive.Samples()};
            if (!folder.empty()) bench::WritePpm(picture, folder + "/photo-ssim.ppm");
        }
    }

    std::printf("\nSummary (bathroom, %dx%d; rasterised 3D frame %.1f ms; reference %d samples in %.0f s):\n",
                kWidth, kHeight, frameMs, referenceSamples, referenceSeconds);
    auto report = [&](const char* what, const Reached& reached, double last) {
        if (reached.seconds >= 0)
            std::printf("%s: %.1f s (%d samples; %.0f× the rasterised frame; goal %.0f s: %s)\n", what,
                        reached.seconds, reached.samples, reached.seconds * 1000 / frameMs, kGoalSeconds,
                        reached.seconds <= kGoalSeconds ? "ok" : "MISSED");
        else
            std::printf("%s: not reached in %.0f s (SSIM %.3f after %d samples; goal %.0f s: MISSED)\n", what,
                        renderMs / 1000, last, progressive.Samples(), kGoalSeconds);
    };
    report("time to SSIM 0.95", whole, ssim);
    report("  the room's part alone, time to SSIM 0.95", inRoom, ssimOfRoom);
    std::printf("first preview: %.0f ms (%.1f× the rasterised frame; goal %.0f ms: %s)\n", previewMs,
                previewMs / frameMs, kGoalPreviewMs, previewMs <= kGoalPreviewMs ? "ok" : "MISSED");
    std::printf("  of which the scene taken from the view: %.0f ms\n", sceneMs);
    while (!f.designs.empty())
        f.designs.pop_back();
    benchmark::Shutdown();
    return 0;
}
