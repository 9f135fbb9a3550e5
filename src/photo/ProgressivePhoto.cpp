/*
 * Runs the render from a worker thread. A half-size tracer first yields one denoised, enlarged
 * preview; a full-size tracer then takes passes until the budget or a cancel stops it. Denoised
 * frames are shown on the ShowAfter schedule, followed by one last frame marked finished. A single
 * exposure value is carried through Run, so it can be fixed once the picture has settled.
 */
#include "photo/ProgressivePhoto.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "photo/Denoiser.h"
#include "photo/PhotoPicture.h"

namespace ardelio::photo {

namespace {

using Clock = std::chrono::steady_clock;

// Denoising costs about a pass: a frame is shown after 1, 2, 4, 8… passes, and at least every 16.
bool ShowAfter(int samples) {
    // A power of two has one bit set, so samples & (samples − 1) is 0. Frames therefore follow
    // passes 1, 2, 4, 8, 16, 32, 48, 64, 80 and so on.
    return (samples & (samples - 1)) == 0 || samples % 16 == 0;
}

Bitmap Developed(const PathTracer& tracer, float& exposure, bool keepExposure) {
    const FrameBuffers buffers = tracer.Buffers();
    const std::vector<Vec3> denoised = Denoise(buffers);
    // The exposure settles with the first full-size frames and is then kept, so the picture does
    // not breathe while it refines.
    if (!keepExposure) exposure = AutoExposure(denoised);
    return ToPicture(denoised, buffers.width, buffers.height, exposure);
}

}  // namespace

ProgressivePhoto::ProgressivePhoto(PhotoScene scene, int width, int height)
    : scene_(std::move(scene)), width_(std::max(width, 1)), height_(std::max(height, 1)) {}

ProgressivePhoto::~ProgressivePhoto() = default;

void ProgressivePhoto::Run(const PhotoBudget& budget, const std::atomic<bool>& cancel,
                           const std::function<void(const PhotoFrame&)>& show) {
    const Clock::time_point start = Clock::now();
    auto elapsed = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    float exposure = 1;
    PhotoFrame frame;
    {
        // Half size is rounded up, so 101 × 75 gives 51 × 38. The preview takes a copy of the
        // scene, and the block ends it before the full-size tracer is built from the moved scene.
        PathTracer preview(scene_, (width_ + 1) / 2, (height_ + 1) / 2);
        if (preview.AddSample(cancel)) {
            frame.picture = Enlarged(Developed(preview, exposure, false), width_, height_);
            frame.preview = true;
            frame.seconds = elapsed();
            show(frame);
        }
    }
    PathTracer tracer(std::move(scene_), width_, height_);
    double passSeconds = 0;
    while (!cancel) {
        const double before = elapsed();
        if (!tracer.AddSample(cancel)) break;
        // The last pass's duration is the estimate for the next pass, both in the time check and
        // in secondsLeft.
        passSeconds = elapsed() - before;
        const int samples = tracer.Samples();
        const bool enoughSamples = budget.samples > 0 && samples >= budget.samples;
        // The render stops when one more pass would end past the time budget, not only once the
        // budget is spent.
        const bool outOfTime = budget.seconds > 0 && elapsed() + passSeconds > budget.seconds;
        // The loop leaves before showing the frame that reached the budget; the frame after the
        // loop shows it, with finished set.
        if (enoughSamples || outOfTime) break;
        if (!ShowAfter(samples)) continue;
        // Shown frames at 1, 2 and 4 samples recompute the exposure; from 8 samples on it is kept.
        frame.picture = Developed(tracer, exposure, samples > 4);
        frame.preview = false;
        frame.samples = samples;
        frame.seconds = elapsed();
        // 1e9 stands in for an unlimited budget, so min picks the other estimate. With 256 samples
        // asked, 64 done and 0.5 s per pass, 96 s are left.
        const double bySamples = budget.samples > 0 ? (budget.samples - samples) * passSeconds : 1e9;
        const double byTime = budget.seconds > 0 ? budget.seconds - frame.seconds : 1e9;
        frame.secondsLeft = std::max(0.0, std::min(bySamples, byTime));
        show(frame);
    }
    // Cancelled, the last frame shown stands: the caller is not kept waiting for another.
    if (cancel) {
        // frame.samples still holds the count of the last frame shown.
        frame.picture = Bitmap();
    } else if (tracer.Samples() > 0) {
        frame.picture = Developed(tracer, exposure, tracer.Samples() > 4);
        frame.preview = false;
        frame.samples = tracer.Samples();
    }
    frame.seconds = elapsed();
    frame.secondsLeft = 0;
    frame.finished = true;
    show(frame);
}

Bitmap Enlarged(const Bitmap& picture, int width, int height) {
    Bitmap out(width, height);
    if (picture.IsEmpty()) return out;
    // Output pixel x reads source position (x + 0.5)·sx − 0.5, clamped to the edge pixels. Going
    // from 50 to 100 wide, sx = 0.5: x = 0 is clamped to pixel 0, and x = 1 lands on 0.25, taking
    // three quarters of pixel 0 and a quarter of pixel 1.
    const float sx = static_cast<float>(picture.Width()) / static_cast<float>(width);
    const float sy = static_cast<float>(picture.Height()) / static_cast<float>(height);
    for (int y = 0; y < height; ++y) {
        const float fy = std::clamp((static_cast<float>(y) + 0.5f) * sy - 0.5f, 0.0f,
                                    static_cast<float>(picture.Height() - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, picture.Height() - 1);
        const float ay = fy - static_cast<float>(y0);
        std::uint8_t* row = out.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const float fx = std::clamp((static_cast<float>(x) + 0.5f) * sx - 0.5f, 0.0f,
                                        static_cast<float>(picture.Width() - 1));
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, picture.Width() - 1);
            const float ax = fx - static_cast<float>(x0);
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) {
                    return static_cast<float>(picture.ScanLine(py)[3 * px + c]);
                };
                const float top = at(x0, y0) * (1 - ax) + at(x1, y0) * ax;
                const float bottom = at(x0, y1) * (1 - ax) + at(x1, y1) * ax;
                row[3 * x + c] = static_cast<std::uint8_t>(std::lround(top * (1 - ay) + bottom * ay));
            }
        }
    }
    return out;
}

}  // namespace ardelio::photo
