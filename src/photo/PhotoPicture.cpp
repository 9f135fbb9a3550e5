/*
 * Turns the tracer's linear radiance into an 8-bit picture. AutoExposure finds one scale from the
 * log-average luminance of the lit pixels. ToPicture multiplies by that scale, then compresses and
 * sRGB-encodes each channel. SavePicture hands a picture to the platform canvas, and Ssim scores
 * two pictures by the luminance of overlapping 8×8 windows.
 */
#include "photo/PhotoPicture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/Canvas.h"
#include "platform/Jpeg.h"

namespace ardelio::photo {

namespace {

constexpr float kMidGrey = 0.22f;
// Shoulder maps exactly this exposed value to 1: 6 · (1 + 6/36) / 7 = 1. Brighter values come out
// above 1 and are clipped by Encode.
constexpr float kWhite = 6;
// AutoExposure leaves out any pixel whose luminance is at or below this value.
constexpr float kBlack =
    1e-6f;  // radiance that counts as nothing met  // radiance after exposure that maps to white

// Clamps to 0..1, applies the sRGB transfer curve and rounds to a byte, so 0.5 becomes 0.735 and
// then 188.
std::uint8_t Encode(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float srgb = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(srgb * 255));
}

// Extended Reinhard on each channel: linear in the shadows, white at kWhite.
float Shoulder(float x) {
    return x * (1 + x / (kWhite * kWhite)) / (1 + x);
}

std::string Extension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // Lower-cases the extension so that ".JPG" also matches, and the cast to unsigned char keeps
    // tolower defined for bytes above 127.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Stores the Rec. 601 luma of each pixel, row by row, scaled to 0..1, which is the range Ssim's
// constants assume.
std::vector<double> LuminanceOf(const Bitmap& picture) {
    std::vector<double> out(static_cast<std::size_t>(picture.Width()) * picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Colour c = picture.Pixel(x, y);
            out[static_cast<std::size_t>(y) * picture.Width() + x] =
                (0.299 * RedOf(c) + 0.587 * GreenOf(c) + 0.114 * BlueOf(c)) / 255.0;
        }
    return out;
}

}  // namespace

float AutoExposure(const std::vector<Vec3>& radiance) {
    // The black around a room seen from outside is no part of its brightness.
    double logSum = 0;
    std::size_t counted = 0;
    for (const Vec3& c : radiance) {
        const float luminance = Luminance(c);
        // The negated test also skips NaN luminances.
        if (!(luminance > kBlack)) continue;
        // The offset bounds each term at about −9.2, so a few near-black pixels cannot drag the
        // average far down.
        logSum += std::log(1e-4 + luminance);
        ++counted;
    }
    if (counted == 0) return 1;
    const double average = std::exp(logSum / static_cast<double>(counted));
    // If every lit pixel has luminance 0.022, the average is about 0.022 and the exposure about
    // 10. The result is kept within 0.001..1000.
    return static_cast<float>(std::clamp(kMidGrey / average, 1e-3, 1e3));
}

Bitmap ToPicture(const std::vector<Vec3>& radiance, int width, int height, float exposure) {
    Bitmap picture(width, height);
    // A buffer of the wrong size returns the bitmap just as it was made, unfilled.
    if (radiance.size() != static_cast<std::size_t>(width) * height) return picture;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const Vec3 c = radiance[static_cast<std::size_t>(y) * width + x] * exposure;
            // Each pixel's three bytes take the radiance's z, y and x channels, in that order.
            row[3 * x] = Encode(Shoulder(c.z));
            row[3 * x + 1] = Encode(Shoulder(c.y));
            row[3 * x + 2] = Encode(Shoulder(c.x));
        }
    }
    return picture;
}

bool IsPictureFileName(const std::string& path) {
    const std::string extension = Extension(path);
    return extension == ".jpg" || extension == ".jpeg" || extension == ".png";
}

bool SavePicture(const Bitmap& picture, const std::string& path) {
    if (picture.IsEmpty() || !IsPictureFileName(path)) return false;
    Canvas canvas(picture.Width(), picture.Height());
    canvas.DrawBitmap(PlanRect{0, 0, picture.Width(), picture.Height()}, picture, false);
    return canvas.SaveToFile(path, 92);
}

double Ssim(const Bitmap& a, const Bitmap& b) {
    // An empty picture also scores 0.
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.IsEmpty()) return 0;
    const std::vector<double> la = LuminanceOf(a), lb = LuminanceOf(b);
    // Windows are placed every 4 pixels, so neighbours overlap by half, and only windows wholly
    // inside the picture count. A 64-pixel square has 15 × 15 = 225 windows; a picture narrower or
    // lower than 8 pixels has none and scores 0.
    constexpr int kWindow = 8, kStride = 4;
    // These are the SSIM stabilisers (0.01·L)² and (0.03·L)² with a range L of 1.
    constexpr double c1 = 0.01 * 0.01, c2 = 0.03 * 0.03;
    const int width = a.Width(), height = a.Height();
    double total = 0;
    int windows = 0;
    for (int y0 = 0; y0 + kWindow <= height; y0 += kStride)
        for (int x0 = 0; x0 + kWindow <= width; x0 += kStride) {
            double ma = 0, mb = 0, va = 0, vb = 0, cov = 0;
            for (int y = y0; y < y0 + kWindow; ++y)
                for (int x = x0; x < x0 + kWindow; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * width + x;
                    ma += la[i];
                    mb += lb[i];
                }
            constexpr double n = kWindow * kWindow;
            ma /= n;
            mb /= n;
            for (int y = y0; y < y0 + kWindow; ++y)
                for (int x = x0; x < x0 + kWindow; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * width + x;
                    va += (la[i] - ma) * (la[i] - ma);
                    vb += (lb[i] - mb) * (lb[i] - mb);
                    cov += (la[i] - ma) * (lb[i] - mb);
                }
            va /= n - 1;
            vb /= n - 1;
            cov /= n - 1;
            // Identical windows score exactly 1.
            total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    return windows > 0 ? total / windows : 0;
}

}  // namespace ardelio::photo
