#pragma once
// A progressive path tracer on Embree: every pass adds one sample to every pixel, on all cores.
// Next-event estimation towards the emitting triangles and the sun, weighted against the surfaces'
// own sampling by multiple importance sampling (power heuristic); Russian roulette ends long paths.
// Besides the colour it keeps what the denoiser is guided by: albedo, normal and depth of the
// first surface that is not a mirror or glass, and the luminance variance per pixel.

#include <atomic>
#include <memory>
#include <vector>

#include "photo/PhotoScene.h"

namespace ardelio::photo {

struct TraceSettings {
    int maxDepth = 12;
    // Bounces before Russian roulette may end a path.
    int rouletteDepth = 3;
    // A sample's light after its first bounce is kept below this luminance: rare bright paths
    // (the sun seen in a glazed tile from a wall) would else speckle the picture for minutes.
    float indirectClamp = 30;
    // Threads of a pass; 0: one per core.
    int threads = 0;
};

// Per-pixel means of everything sampled so far, rows from the top.
struct FrameBuffers {
    int width = 0, height = 0;
    int samples = 0;
    std::vector<Vec3> colour;           // linear radiance
    std::vector<float> varianceOfMean;  // of the colour's luminance
    std::vector<Vec3> albedo;
    std::vector<Vec3> normal;  // unit, or zero where nothing was met
    std::vector<float> depth;  // metres along the path, 0 where nothing was met
};

class PathTracer {
public:
    // Builds the acceleration structures; throws std::runtime_error when Embree fails.
    PathTracer(PhotoScene scene, int width, int height, TraceSettings settings = {});
    ~PathTracer();
    PathTracer(const PathTracer&) = delete;
    PathTracer& operator=(const PathTracer&) = delete;

    // One more sample per pixel. When cancel is raised the pass stops and is left out: false.
    bool AddSample(const std::atomic<bool>& cancel);
    int Samples() const { return samples_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    FrameBuffers Buffers() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int width_, height_;
    int samples_ = 0;
};

}  // namespace ardelio::photo
