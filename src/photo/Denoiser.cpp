#include "photo/Denoiser.h"

#include <algorithm>
#include <cmath>

#include "photo/ParallelRows.h"

namespace ardelio::photo {

namespace {

constexpr float kAlbedoFloor = 0.02f;
constexpr float kKernel[5] = {1.0f / 16, 1.0f / 4, 3.0f / 8, 1.0f / 4, 1.0f / 16};

Vec3 SafeAlbedo(const Vec3& albedo) {
    return {std::max(albedo.x, kAlbedoFloor), std::max(albedo.y, kAlbedoFloor),
            std::max(albedo.z, kAlbedoFloor)};
}

// The luminance variance where the pixels' own estimate is missing or thin (few samples): that of
// the neighbourhood, which overestimates at edges but never leaves noise unfiltered.
std::vector<float> SpatialVariance(const std::vector<Vec3>& lighting, int width, int height) {
    std::vector<float> variance(lighting.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float sum = 0, squares = 0;
            int count = 0;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= width || qy >= height) continue;
                    const float l = Luminance(lighting[static_cast<std::size_t>(qy) * width + qx]);
                    sum += l;
                    squares += l * l;
                    ++count;
                }
            const float mean = sum / static_cast<float>(count);
            variance[static_cast<std::size_t>(y) * width + x] =
                std::max(0.0f, squares / static_cast<float>(count) - mean * mean);
        }
    return variance;
}

// x^(2^squarings), cheaper than std::pow in the filter's inner loop.
float PowerOfTwoPower(float x, int squarings) {
    for (int i = 0; i < squarings; ++i)
        x *= x;
    return x;
}

}  // namespace

std::vector<Vec3> Denoise(const FrameBuffers& buffers, const DenoiseSettings& settings) {
    const int width = buffers.width, height = buffers.height;
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    if (pixels == 0 || buffers.colour.size() != pixels) return buffers.colour;

    std::vector<Vec3> lighting(pixels);
    std::vector<float> variance(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const Vec3 albedo = SafeAlbedo(buffers.albedo[i]);
        lighting[i] = {buffers.colour[i].x / albedo.x, buffers.colour[i].y / albedo.y,
                       buffers.colour[i].z / albedo.z};
        const float scale = std::max(Luminance(albedo), kAlbedoFloor);
        variance[i] = buffers.varianceOfMean[i] / (scale * scale);
    }
    if (buffers.samples < 4) {
        const std::vector<float> spatial = SpatialVariance(lighting, width, height);
        // One sample's spread stands for the mean's spread divided by the samples taken.
        const float n = static_cast<float>(std::max(buffers.samples, 1));
        for (std::size_t i = 0; i < pixels; ++i)
            variance[i] = std::max(variance[i], spatial[i] / n);
    }

    std::vector<Vec3> nextLighting(pixels);
    std::vector<float> nextVariance(pixels);
    for (int iteration = 0; iteration < settings.iterations; ++iteration) {
        const int step = 1 << iteration;
        ParallelRows(height, 0, [&](int y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t p = static_cast<std::size_t>(y) * width + x;
                const Vec3& normal = buffers.normal[p];
                const float depth = buffers.depth[p];
                const float luminance = Luminance(lighting[p]);
                // The noise of the centre, blurred a little so that a lucky pixel does not stop the filter.
                float blurred = 0, blurWeight = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = std::clamp(x + dx, 0, width - 1),
                                  qy = std::clamp(y + dy, 0, height - 1);
                        const float k = (dx == 0 ? 0.5f : 0.25f) * (dy == 0 ? 0.5f : 0.25f);
                        blurred += k * variance[static_cast<std::size_t>(qy) * width + qx];
                        blurWeight += k;
                    }
                const float sigmaL =
                    settings.luminanceSigma * std::sqrt(std::max(blurred / blurWeight, 0.0f)) + 1e-6f;
                const float sigmaZ = settings.depthSigma * static_cast<float>(step) * std::max(depth, 1e-3f);

                Vec3 sum;
                float weightSum = 0, varianceSum = 0;
                for (int j = -2; j <= 2; ++j) {
                    const int qy = y + j * step;
                    if (qy < 0 || qy >= height) continue;
                    for (int i = -2; i <= 2; ++i) {
                        const int qx = x + i * step;
                        if (qx < 0 || qx >= width) continue;
                        const std::size_t q = static_cast<std::size_t>(qy) * width + qx;
                        float weight = kKernel[i + 2] * kKernel[j + 2];
                        if (q != p) {
                            const float bend = std::max(0.0f, Dot(normal, buffers.normal[q]));
                            const bool bothEmpty =
                                Dot(normal, normal) == 0 && Dot(buffers.normal[q], buffers.normal[q]) == 0;
                            const float wn = bothEmpty ? 1 : PowerOfTwoPower(bend, settings.normalSquarings);
                            const float wz = std::exp(-std::abs(depth - buffers.depth[q]) / sigmaZ);
                            const float wl = std::exp(-std::abs(luminance - Luminance(lighting[q])) / sigmaL);
                            weight *= wn * wz * wl;
                        }
                        sum += lighting[q] * weight;
                        weightSum += weight;
                        varianceSum += weight * weight * variance[q];
                    }
                }
                nextLighting[p] = sum / weightSum;
                nextVariance[p] = varianceSum / (weightSum * weightSum);
            }
        });
        lighting.swap(nextLighting);
        variance.swap(nextVariance);
    }

    std::vector<Vec3> out(pixels);
    for (std::size_t i = 0; i < pixels; ++i)
        out[i] = lighting[i] * SafeAlbedo(buffers.albedo[i]);
    return out;
}

}  // namespace ardelio::photo
