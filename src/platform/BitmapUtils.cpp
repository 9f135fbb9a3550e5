/*
 * Reworks the bytes of 24-bit bitmaps in place, except turning, which builds a new bitmap and
 * hands it back through the destination argument. Turning maps each destination pixel back into
 * the source; the region builder scans rows into runs of opaque pixels that
 * Region::UnionOfRectangles merges.
 */
#include "platform/BitmapUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace ardelio {

bool RotateBitmap(const Bitmap& source, Bitmap& destination, int angle) {
    // The angle goes through a 32-bit float, as the plan pictures have always been turned.
    const float theta = static_cast<float>(-angle * 2 * std::numbers::pi / 360);
    const double c = std::cos(static_cast<double>(theta)), s = std::sin(static_cast<double>(theta));
    const double w = source.Width(), h = source.Height();
    // The four source corners turned by theta; their spread, rounded up, is the destination size.
    const double xs[] = {0, c * w, -s * h, c * w - s * h};
    const double ys[] = {0, s * w, c * h, s * w + c * h};
    const double x0 = *std::min_element(std::begin(xs), std::end(xs));
    const double y0 = *std::min_element(std::begin(ys), std::end(ys));
    const int dw = static_cast<int>(std::ceil(*std::max_element(std::begin(xs), std::end(xs)) - x0));
    const int dh = static_cast<int>(std::ceil(*std::max_element(std::begin(ys), std::end(ys)) - y0));
    try {
        // Pixels that no source pixel lands on keep this white.
        Bitmap result(dw, dh, colours::White);
        result.transparent = source.transparent;
        result.transparentColour = source.transparentColour;
        const int sw = source.Width(), sh = source.Height();
        for (int j = 0; j < result.Height(); ++j) {
            std::uint8_t* row = result.ScanLine(j);
            const double y = y0 + j;
            for (int i = 0; i < result.Width(); ++i) {
                const double x = x0 + i;
                // The destination point turned back into the source and truncated toward zero to a
                // pixel index; points outside the source are skipped.
                const int sx = static_cast<int>(c * x + s * y);
                const int sy = static_cast<int>(c * y - s * x);
                if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
                const std::uint8_t* p = source.ScanLine(sy) + sx * 3;
                std::copy(p, p + 3, row + i * 3);
            }
        }
        destination = std::move(result);
        return true;
    } catch (const std::bad_alloc&) {
        destination = Bitmap();
        return false;
    }
}

void ThresholdChannel(Bitmap& bitmap, int low, int high, int channel) {
    if (channel < 0 || channel > 2) return;
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y) + channel;
        for (int x = 0; x < bitmap.Width(); ++x) {
            std::uint8_t& v = row[x * 3];
            // Both bounds are exclusive: with low 100 and high 200, a value of 100 becomes 0 and
            // 101 becomes 255.
            v = (low < v && v < high) ? 255 : 0;
        }
    }
}

void RecolourNearWhite(Bitmap& bitmap, Colour colour) {
    const std::uint8_t bgr[3] = {BlueOf(colour), GreenOf(colour), RedOf(colour)};
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3) {
            // Pure white sums to 765 and is left unchanged; 250, 250, 250 sums to 750 and is
            // recoloured.
            const int sum = p[0] + p[1] + p[2];
            if (sum > 714 && sum <= 764) std::copy(bgr, bgr + 3, p);
        }
    }
}

Region RegionFromBitmap(const Bitmap& bitmap, Colour transparent, Colour tolerance) {
    // One table per byte of a pixel (blue, green, red): bit set when the value is in range.
    std::array<std::array<std::uint8_t, 256>, 3> inRange{};
    const int lo[3] = {BlueOf(transparent), GreenOf(transparent), RedOf(transparent)};
    const int tol[3] = {BlueOf(tolerance), GreenOf(tolerance), RedOf(tolerance)};
    for (int ch = 0; ch < 3; ++ch) {
        // Transparent 240 with tolerance 16 marks 240 to 255 in that channel.
        const int hi = std::min(255, lo[ch] + tol[ch]);
        for (int v = lo[ch]; v <= hi; ++v)
            inRange[ch][v] = 1;
    }
    std::vector<PlanRect> rects;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* p = bitmap.ScanLine(y);
        const int w = bitmap.Width();
        int x = 0;
        while (x < w) {
            // A pixel is transparent only when all three bytes are in range; this loop skips such
            // pixels and the next collects the opaque run after them.
            while (x < w && (inRange[0][p[x * 3]] & inRange[1][p[x * 3 + 1]] & inRange[2][p[x * 3 + 2]]))
                ++x;
            const int start = x;
            while (x < w && !(inRange[0][p[x * 3]] & inRange[1][p[x * 3 + 1]] & inRange[2][p[x * 3 + 2]]))
                ++x;
            // Runs shorter than three pixels are dropped; each kept run becomes a rectangle one
            // pixel high.
            if (x - start >= 3) rects.push_back({start, y, x, y + 1});
        }
    }
    return Region::UnionOfRectangles(rects, 2000);
}

}  // namespace ardelio
