/*
 * Decodes 8-bit sRGB texels to linear colour through a table built once. Textures are sampled
 * bilinearly and wrap around at their edges, and the sky colour is blended by a direction's
 * height.
 */
#include "photo/PhotoScene.h"

#include <array>
#include <cmath>

namespace ardelio::photo {

namespace {

const std::array<float, 256>& SrgbToLinear() {
    // The table is built on the first call; a function-local static is initialised only once, even
    // when several threads call at the same time.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 255.0f;
            t[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table;
}

// The texel index of a repeated coordinate.
int Wrap(int i, int size) {
    // The % operator keeps the sign of i, so −1 % 4 gives −1, and the correction turns it into 3.
    const int r = i % size;
    return r < 0 ? r + size : r;
}

}  // namespace

Texture Texture::FromSrgb(int width, int height, const std::uint8_t* rgb) {
    Texture texture;
    // A non-positive size or a null pointer gives an empty texture, which samples and averages as
    // white. Otherwise rgb must hold 3·width·height bytes.
    if (width <= 0 || height <= 0 || !rgb) return texture;
    texture.width = width;
    texture.height = height;
    const auto& linear = SrgbToLinear();
    texture.texels.resize(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < texture.texels.size(); ++i)
        texture.texels[i] = {linear[rgb[3 * i]], linear[rgb[3 * i + 1]], linear[rgb[3 * i + 2]]};
    return texture;
}

Vec3 Texture::Sample(float s, float t) const {
    if (texels.empty()) return {1, 1, 1};
    // The half-texel shift puts texel centres at (i + 0.5) / width. With width 4, s = 0 gives x =
    // −0.5, so columns 3 and 0 are blended half and half.
    const float x = s * static_cast<float>(width) - 0.5f, y = t * static_cast<float>(height) - 0.5f;
    const float fx = std::floor(x), fy = std::floor(y);
    const float ax = x - fx, ay = y - fy;
    const int x0 = Wrap(static_cast<int>(fx), width), x1 = Wrap(x0 + 1, width);
    const int y0 = Wrap(static_cast<int>(fy), height), y1 = Wrap(y0 + 1, height);
    auto at = [this](int i, int j) { return texels[static_cast<std::size_t>(j) * width + i]; };
    return (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) +
           (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
}

Vec3 Texture::Average() const {
    Vec3 sum;
    for (const Vec3& texel : texels)
        sum += texel;
    return texels.empty() ? Vec3{1, 1, 1} : sum / static_cast<float>(texels.size());
}

Vec3 Daylight::Sky(const Vec3& direction) const {
    // Directions below the horizon get the horizon colour, and z = 0.5 gives an even mix.
    const float up = std::clamp(direction.z, 0.0f, 1.0f);
    return skyHorizon * (1 - up) + skyZenith * up;
}

}  // namespace ardelio::photo
