/*
 * Keeps each bitmap as one byte vector of padded blue-green-red rows whose layout only SetSize
 * decides, and reaches every pixel as ScanLine(y) + x * 3. Drawing methods first pass their
 * rectangle through Clip so each row copy stays inside both bitmaps. Lanczos resampling builds
 * per-axis tap tables with MakeTaps and sums in two passes through a float buffer; the quarter
 * turns share Remapped, and the mirrors swap bytes in place.
 */
#include "platform/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace ardelio {

namespace {

// Rounds width × 3 up to a multiple of 4: a width of 5 gives 15 + 3 = 18, masked down to 16.
std::size_t StrideFor(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

// Bytes go blue, green, red, the order Pixel reads them back in.
void PutPixel(std::uint8_t* p, Colour c) {
    p[0] = BlueOf(c);
    p[1] = GreenOf(c);
    p[2] = RedOf(c);
}

// Clips rect to 0..width × 0..height.
// Clips left..right × top..bottom (wide, so callers may add without overflow) to the bitmap.
PlanRect Clip(long long left, long long top, long long right, long long bottom, int width, int height) {
    // Left and top are only raised to 0, never capped at the size, so a rectangle past the right
    // or bottom edge comes back with left ≥ right or top ≥ bottom, and the callers' row and column
    // loops then run no times.
    return {static_cast<int>(std::max(left, 0LL)), static_cast<int>(std::max(top, 0LL)),
            static_cast<int>(std::clamp(right, 0LL, static_cast<long long>(width))),
            static_cast<int>(std::clamp(bottom, 0LL, static_cast<long long>(height)))};
}
PlanRect Clip(const PlanRect& r, int width, int height) {
    return Clip(r.left, r.top, r.right, r.bottom, width, height);
}

}  // namespace

Bitmap::Bitmap(int width, int height) {
    SetSize(width, height);
}

Bitmap::Bitmap(int width, int height, Colour fill) : Bitmap(width, height) {
    Fill(fill);
}

void Bitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A zero in either dimension makes both zero, so an empty bitmap is always 0 × 0.
    if (width == 0 || height == 0) width = height = 0;
    if (width == width_ && height == height_) return;
    const std::size_t stride = StrideFor(width);
    // The new buffer starts zeroed, which is black, so only the overlap needs copying.
    std::vector<std::uint8_t> data(stride * static_cast<std::size_t>(height), 0);
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    // ScanLine still reads the old buffer with the old stride here, so data_ and stride_ must not
    // be replaced before this loop; only keepW × 3 bytes per row are copied, leaving the padding
    // zero.
    for (int y = 0; y < keepH; ++y)
        std::memcpy(data.data() + y * stride, ScanLine(y), keepW * 3u);
    data_ = std::move(data);
    width_ = width;
    height_ = height;
    stride_ = stride;
}

Colour Bitmap::Pixel(int x, int y) const {
    if (!Contains(x, y)) return colours::Black;
    const std::uint8_t* p = ScanLine(y) + x * 3;
    return RgbColour(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int x, int y, Colour colour) {
    if (Contains(x, y)) PutPixel(ScanLine(y) + x * 3, colour);
}

void Bitmap::Fill(Colour colour) {
    FillRect({0, 0, width_, height_}, colour);
}

void Bitmap::FillRect(const PlanRect& rect, Colour colour) {
    const PlanRect r = Clip(rect, width_, height_);
    if (r.IsEmpty()) return;
    // One row is built, the others copied from it.
    std::uint8_t* first = ScanLine(r.top) + r.left * 3;
    for (int x = 0; x < r.Width(); ++x)
        PutPixel(first + x * 3, colour);
    for (int y = r.top + 1; y < r.bottom; ++y)
        std::memcpy(ScanLine(y) + r.left * 3, first, r.Width() * 3u);
}

void Bitmap::Draw(int x, int y, const Bitmap& src) {
    // A bitmap drawn onto itself is skipped, as its source and destination rows would overlap in
    // one memcpy.
    if (&src == this) return;
    // The far corner is summed in long long so that x plus the source width cannot overflow int
    // before clipping.
    const PlanRect r = Clip(x, y, static_cast<long long>(x) + src.width_,
                            static_cast<long long>(y) + src.height_, width_, height_);
    if (r.IsEmpty()) return;
    for (int row = r.top; row < r.bottom; ++row) {
        // Source row and column are the destination's minus the offset: with x = -2 the clipped
        // left is 0 and copying starts at source column 2.
        std::memcpy(ScanLine(row) + r.left * 3, src.ScanLine(row - y) + (r.left - x) * 3, r.Width() * 3u);
    }
}

void Bitmap::StretchDraw(const PlanRect& rect, const Bitmap& src) {
    if (src.IsEmpty() || rect.IsEmpty() || &src == this) return;
    const PlanRect r = Clip(rect, width_, height_);
    // The scale comes from the unclipped rect, so a partly visible rect shows the same part of src
    // it would show whole.
    const long long w = static_cast<long long>(rect.right) - rect.left;
    const long long h = static_cast<long long>(rect.bottom) - rect.top;
    for (int y = r.top; y < r.bottom; ++y) {
        // Nearest source row by truncation: a rect 10 high over a source 4 high maps y - top = 9
        // to 9 × 4 / 10 = 3, the last row.
        const int sy = static_cast<int>((y - static_cast<long long>(rect.top)) * src.height_ / h);
        const std::uint8_t* srow = src.ScanLine(sy);
        std::uint8_t* drow = ScanLine(y);
        for (int x = r.left; x < r.right; ++x) {
            const int sx = static_cast<int>((x - static_cast<long long>(rect.left)) * src.width_ / w);
            std::memcpy(drow + x * 3, srow + sx * 3, 3);
        }
    }
}

bool operator==(const Bitmap& a, const Bitmap& b) {
    // Transparency settings and row padding take no part in the comparison.
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    for (int y = 0; y < a.height_; ++y) {
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.width_ * 3u) != 0) return false;
    }
    return true;
}

void StretchCopy(const Bitmap& src, Bitmap& dst) {
    dst.StretchDraw({0, 0, dst.Width(), dst.Height()}, src);
}

namespace {

double Lanczos3(double x) {
    // The kernel sinc(x)·sinc(x/3), written as one fraction; x = 0 is answered first to avoid
    // dividing by zero.
    if (x == 0) return 1;
    if (x <= -3 || x >= 3) return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// The taps of one axis: for output i, count[i] source indices (clamped) and weights from offset[i].
struct Taps {
    std::vector<int> offset, count, index;
    std::vector<float> weight;
};

Taps MakeTaps(int srcSize, int dstSize) {
    Taps t;
    t.offset.resize(dstSize);
    t.count.resize(dstSize);
    // When shrinking, filterScale widens the kernel over more source pixels: 300 to 100 gives
    // scale 1/3 and a support of 9 source pixels either side of the centre.
    const double scale = static_cast<double>(dstSize) / srcSize;
    const double filterScale = std::min(scale, 1.0);
    const double support = 3 / filterScale;
    std::vector<double> w;
    for (int i = 0; i < dstSize; ++i) {
        const double centre = (i + 0.5) / scale;  // in source pixels, pixel centres at j + 0.5
        const int lo = static_cast<int>(std::floor(centre - support));
        const int hi = static_cast<int>(std::ceil(centre + support));
        w.clear();
        double sum = 0;
        t.offset[i] = static_cast<int>(t.index.size());
        for (int j = lo; j <= hi; ++j) {
            // Zero weights are dropped; the rest are divided by their sum, so each output keeps
            // the overall brightness.
            const double v = Lanczos3((j + 0.5 - centre) * filterScale);
            if (v == 0) continue;
            w.push_back(v);
            sum += v;
            // Indices past either edge are clamped, so the edge pixel repeats and gathers the
            // weight of the missing ones.
            t.index.push_back(std::clamp(j, 0, srcSize - 1));
        }
        for (double v : w)
            t.weight.push_back(static_cast<float>(sum != 0 ? v / sum : 0));
        t.count[i] = static_cast<int>(w.size());
    }
    return t;
}

std::uint8_t ToByte(float v) {
    // Rounds to nearest and clamps, since the kernel's negative lobes can push sums below 0 or
    // above 255 at sharp edges.
    return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5f), 0.0f, 255.0f));
}

}  // namespace

void ResampleLanczos3(const Bitmap& src, Bitmap& dst) {
    if (src.IsEmpty() || dst.IsEmpty()) return;
    const int sw = src.Width(), sh = src.Height(), dw = dst.Width(), dh = dst.Height();
    // cols holds the vertical taps (source rows for each output row), rows the horizontal ones.
    const Taps cols = MakeTaps(sh, dh);
    const Taps rows = MakeTaps(sw, dw);
    // Columns first: whole rows are weighted and summed, which the compiler vectorises.
    const std::size_t rowLen = static_cast<std::size_t>(sw) * 3;
    // dh rows of sw pixels × 3 channels in float, so the first pass loses nothing before the final
    // rounding.
    std::vector<float> mid(rowLen * dh, 0.0f);
    for (int y = 0; y < dh; ++y) {
        float* acc = mid.data() + y * rowLen;
        for (int k = 0; k < cols.count[y]; ++k) {
            const float w = cols.weight[cols.offset[y] + k];
            const std::uint8_t* s = src.ScanLine(cols.index[cols.offset[y] + k]);
            for (std::size_t i = 0; i < rowLen; ++i)
                acc[i] += w * static_cast<float>(s[i]);
        }
    }
    for (int y = 0; y < dh; ++y) {
        const float* m = mid.data() + y * rowLen;
        std::uint8_t* d = dst.ScanLine(y);
        for (int x = 0; x < dw; ++x) {
            float b = 0, g = 0, r = 0;
            const int off = rows.offset[x];
            for (int k = 0; k < rows.count[x]; ++k) {
                const float w = rows.weight[off + k];
                const float* p = m + rows.index[off + k] * 3;
                b += w * p[0];
                g += w * p[1];
                r += w * p[2];
            }
            d[x * 3] = ToByte(b);
            d[x * 3 + 1] = ToByte(g);
            d[x * 3 + 2] = ToByte(r);
        }
    }
}

Bitmap ResampledLanczos3(const Bitmap& src, int width, int height) {
    Bitmap dst(width, height);
    ResampleLanczos3(src, dst);
    // ResampleLanczos3 writes only pixels, so the transparency settings are copied here.
    dst.transparent = src.transparent;
    dst.transparentColour = src.transparentColour;
    return dst;
}

namespace {

// dst(x, y) = src(map(x, y)) over dst's size.
template <typename Map>
Bitmap Remapped(const Bitmap& src, int width, int height, Map map) {
    Bitmap dst(width, height);
    dst.transparent = src.transparent;
    dst.transparentColour = src.transparentColour;
    for (int y = 0; y < dst.Height(); ++y) {
        std::uint8_t* d = dst.ScanLine(y);
        for (int x = 0; x < dst.Width(); ++x) {
            // map has to return a point inside src, since the pixel is copied without a check.
            const auto [sx, sy] = map(x, y);
            std::memcpy(d + x * 3, src.ScanLine(sy) + sx * 3, 3);
        }
    }
    return dst;
}

}  // namespace

Bitmap Rotated90Clockwise(const Bitmap& src) {
    const int h = src.Height();
    // dst is h wide and w tall; dst(x, y) takes src(y, h - 1 - x), so dst's top-left pixel comes
    // from src's bottom-left one.
    return Remapped(src, src.Height(), src.Width(), [h](int x, int y) { return std::pair{y, h - 1 - x}; });
}

Bitmap Rotated90CounterClockwise(const Bitmap& src) {
    const int w = src.Width();
    // dst(x, y) takes src(w - 1 - y, x): dst's top-left pixel comes from src's top-right one.
    return Remapped(src, src.Height(), src.Width(), [w](int x, int y) { return std::pair{w - 1 - y, x}; });
}

Bitmap Rotated180(const Bitmap& src) {
    const int w = src.Width(), h = src.Height();
    return Remapped(src, w, h, [w, h](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
}

void MirrorHorizontally(Bitmap& bitmap) {
    const int w = bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        // Each pixel of the left half swaps with its mirror; an odd width leaves the middle column
        // in place.
        for (int x = 0; x < w / 2; ++x)
            std::swap_ranges(row + x * 3, row + x * 3 + 3, row + (w - 1 - x) * 3);
    }
}

void MirrorVertically(Bitmap& bitmap) {
    const int h = bitmap.Height();
    // Only width × 3 bytes per row are swapped, leaving padding alone; an odd height leaves the
    // middle row in place.
    const std::size_t n = bitmap.Width() * 3u;
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(bitmap.ScanLine(y), bitmap.ScanLine(y) + n, bitmap.ScanLine(h - 1 - y));
}

}  // namespace ardelio
