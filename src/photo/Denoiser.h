#pragma once
// Takes the noise out of a path-traced picture: an edge-avoiding à-trous wavelet filter guided by
// variance. The colour is divided by the albedo first, so that texture and tile joints stay sharp
// while the lighting is smoothed; the smoothing stops at changes of normal and depth and where the
// lighting differs by more than its own noise. With more samples the noise estimate shrinks and so
// does the smoothing: a long render passes nearly unchanged.

#include <vector>

#include "photo/PathTracer.h"

namespace ardelio::photo {

struct DenoiseSettings {
    int iterations = 5;        // kernel steps 1, 2, 4, 8, 16 pixels
    int normalSquarings = 6;   // the normals' cosine to the 2^6 = 64th power: stops at a bend
    float depthSigma = 0.03f;  // relative depth change tolerated per pixel of step
    float luminanceSigma = 4;  // in standard deviations of the noise
};

// The denoised linear colour, rows from the top.
std::vector<Vec3> Denoise(const FrameBuffers& buffers, const DenoiseSettings& settings = {});

}  // namespace ardelio::photo
