/*
 * Removes Monte Carlo noise from a rendered frame by filtering lighting rather than colour.
 * Denoise divides colour by a floored albedo and rescales the per-pixel variance to match. When
 * fewer than four samples were taken, it raises that variance to a neighbourhood estimate from
 * SpatialVariance. It then runs a number of à-trous passes whose tap spacing doubles each time;
 * every pass reads lighting, variance and luminance and writes nextLighting and nextVariance row
 * by row in parallel before the buffers swap. The filtered lighting is finally multiplied back by
 * the same floored albedo.
 */
#include "photo/Denoiser.h"

#include <algorithm>
#include <cmath>

#include "photo/ParallelRows.h"

namespace ardelio::photo {

namespace {

// Bounds the division by albedo: a black texel counts as 0.02, so its lighting is at most 50 times
// its colour instead of infinite.
constexpr float kAlbedoFloor = 0.02f;
// The à-trous kernel: a 3×3 hat whose taps spread by the step (1, 2, 4, … pixels).
constexpr float kKernel[3] = {0.25f, 0.5f, 0.25f};

// Used both to divide and to multiply back, so the two cancel wherever the filter leaves a pixel's
// lighting unchanged.
Vec3 SafeAlbedo(const Vec3& albedo) {
    return {std::max(albedo.x, kAlbedoFloor), std::max(albedo.y, kAlbedoFloor),
            std::max(albedo.z, kAlbedoFloor)};
}

// The luminance variance where the pixels' own estimate is missing or thin (few samples): that of
// the neighbourhood, which overestimates at edges but never leaves noise unfiltered.
std::vector<float> SpatialVariance(const std::vector<Vec3>& lighting, int width, int height) {
    // Luminance is computed once per pixel because each pixel below reads up to 25 neighbours.
    std::vector<float> luminance(lighting.size()), variance(lighting.size());
    for (std::size_t i = 0; i < lighting.size(); ++i)
        luminance[i] = Luminance(lighting[i]);
    // Rows are independent: each writes only its own row of variance and only reads the shared
    // luminance.
    ParallelRows(height, 0, [&](int y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0, squares = 0;
            int count = 0;
            // A 5×5 window clipped at the border: a corner pixel sees 3×3 = 9 values, so count is
            // never zero for a picture of at least one pixel.
            for (int qy = std::max(y - 2, 0); qy <= std::min(y + 2, height - 1); ++qy)
                for (int qx = std::max(x - 2, 0); qx <= std::min(x + 2, width - 1); ++qx) {
                    const float l = luminance[static_cast<std::size_t>(qy) * width + qx];
                    sum += l;
                    squares += l * l;
                    ++count;
                }
            const float mean = sum / static_cast<float>(count);
            // E[l²] − mean², floored at zero because float rounding can leave a slightly negative
            // difference when all values are nearly equal.
            variance[static_cast<std::size_t>(y) * width + x] =
                std::max(0.0f, squares / static_cast<float>(count) - mean * mean);
        }
    });
    return variance;
}

// x^(2^squarings), cheaper than std::pow in the filter's inner loop.
float PowerOfTwoPower(float x, int squarings) {
    // Each squaring doubles the exponent: 6 squarings give x^64; inputs in [0, 1] stay in [0, 1].
    for (int i = 0; i < squarings; ++i)
        x *= x;
    return x;
}

// Near exp(−x) where it matters and zero from x = 4 on; the exact exponential costs as much as the
// rest of the filter.
float Falloff(float x) {
    // (1 − x/4)^4 clamped at zero: x = 0 gives 1, x = 2 gives 0.0625, and x ≥ 4 gives exactly 0,
    // so far neighbours drop out.
    const float t = std::max(0.0f, 1 - 0.25f * x);
    const float t2 = t * t;
    return t2 * t2;
}

}  // namespace

std::vector<Vec3> Denoise(const FrameBuffers& buffers, const DenoiseSettings& settings) {
    const int width = buffers.width, height = buffers.height;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    // An empty frame or a colour buffer of the wrong size is handed back unfiltered.
    if (pixels == 0 || buffers.colour.size() != pixels) return buffers.colour;

    std::vector<Vec3> lighting(pixels);
    std::vector<float> variance(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const Vec3 albedo = SafeAlbedo(buffers.albedo[i]);
        lighting[i] = {buffers.colour[i].x / albedo.x, buffers.colour[i].y / albedo.y,
                       buffers.colour[i].z / albedo.z};
        // Lighting is colour divided by albedo, so its variance is divided by the albedo's scale
        // squared: an albedo luminance of 0.5 multiplies the variance by 4.
        const float scale = std::max(Luminance(albedo), kAlbedoFloor);
        variance[i] = buffers.varianceOfMean[i] / (scale * scale);
    }
    // With one sample the tracer reports zero variance, which would stop all smoothing; the
    // neighbourhood estimate keeps the filter working.
    if (buffers.samples < 4) {
        const std::vector<float> spatial = SpatialVariance(lighting, width, height);
        // One sample's spread stands for the mean's spread divided by the samples taken.
        const float n = static_cast<float>(std::max(buffers.samples, 1));
        for (std::size_t i = 0; i < pixels; ++i)
            variance[i] = std::max(variance[i], spatial[i] / n);
    }

    std::vector<Vec3> nextLighting(pixels);
    std::vector<float> nextVariance(pixels), luminance(pixels);
    for (int iteration = 0; iteration < settings.iterations; ++iteration) {
        // Iteration k spaces the taps 2^k pixels apart: 1, 2, 4, … so five passes reach 16 pixels
        // without a larger kernel.
        const int step = 1 << iteration;
        for (std::size_t i = 0; i < pixels; ++i)
            luminance[i] = Luminance(lighting[i]);
        ParallelRows(height, 0, [&](int y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t p = static_cast<std::size_t>(y) * width + x;
                const Vec3& normal = buffers.normal[p];
                // Two pixels that both have a zero normal count as fully alike in the normal test.
                const bool noNormal = Dot(normal, normal) == 0;
                const float depth = buffers.depth[p];
                // The noise of the centre, blurred a little so that a lucky pixel does not stop the filter.
                float blurred = 0;
                // The 3×3 weights are products of kKernel and sum to 1; border taps are clamped to
                // the edge pixel.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = std::clamp(x + dx, 0, width - 1),
                                  qy = std::clamp(y + dy, 0, height - 1);
                        blurred += kKernel[dx + 1] * kKernel[dy + 1] *
                                   variance[static_cast<std::size_t>(qy) * width + qx];
                    }
                // The luminance tolerance is luminanceSigma standard deviations; the 1e-6 keeps a
                // zero variance from dividing by zero, and then any luminance difference drives
                // the weight to zero.
                const float inverseSigmaL =
                    1 / (settings.luminanceSigma * std::sqrt(std::max(blurred, 0.0f)) + 1e-6f);
                // The depth tolerance grows with the step and with depth: depthSigma 0.03, step 4,
                // depth 10 gives 1.2, so a depth gap of 1.2 adds 1 to the falloff argument.
                const float inverseSigmaZ =
                    1 / (settings.depthSigma * static_cast<float>(step) * std::max(depth, 1e-3f));

                Vec3 sum;
                float weightSum = 0, varianceSum = 0;
                for (int j = -1; j <= 1; ++j) {
                    const int qy = y + j * step;
                    // Taps outside the picture are skipped, not clamped; dividing by weightSum
                    // renormalises what remains.
                    if (qy < 0 || qy >= height) continue;
                    for (int i = -1; i <= 1; ++i) {
                        const int qx = x + i * step;
                        if (qx < 0 || qx >= width) continue;
                        const std::size_t q = static_cast<std::size_t>(qy) * width + qx;
                        float weight = kKernel[i + 1] * kKernel[j + 1];
                        // The centre tap always keeps its weight 0.5 × 0.5 = 0.25, so weightSum is
                        // at least 0.25 and the divisions below are defined.
                        if (q != p) {
                            const Vec3& other = buffers.normal[q];
                            const bool bothEmpty = noNormal && Dot(other, other) == 0;
                            const float wn = bothEmpty ? 1
                                                       : PowerOfTwoPower(std::max(0.0f, Dot(normal, other)),
                                                                         settings.normalSquarings);
                            weight *= wn * Falloff(std::abs(depth - buffers.depth[q]) * inverseSigmaZ +
                                                   std::abs(luminance[p] - luminance[q]) * inverseSigmaL);
                        }
                        sum += lighting[q] * weight;
                        weightSum += weight;
                        // A weighted mean's variance sums weight² × variance, then divides by
                        // weightSum²; this tells the next pass how much noise is left.
                        varianceSum += weight * weight * variance[q];
                    }
                }
                nextLighting[p] = sum / weightSum;
                nextVariance[p] = varianceSum / (weightSum * weightSum);
            }
        });
        // The swap makes the next pass read this pass's output; every element of the next buffers
        // is overwritten before it is read again.
        lighting.swap(nextLighting);
        variance.swap(nextVariance);
    }

    // Remodulates with the albedo, putting texture detail back on the smoothed lighting.
    std::vector<Vec3> out(pixels);
    for (std::size_t i = 0; i < pixels; ++i)
        out[i] = lighting[i] * SafeAlbedo(buffers.albedo[i]);
    return out;
}

}  // namespace ardelio::photo
