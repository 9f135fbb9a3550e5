#pragma once
// 24-bit bitmaps as the plan, the catalogues and the 3D textures use them: rows top to bottom,
// three bytes per pixel in the order blue, green, red, each row padded to a multiple of 4 bytes.
// Also the colour values of the class library (0x00BBGGRR) and the picture operations the
// catalogues need: stretch copy, Lanczos-3 resampling, quarter turns and mirroring.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Region.h"

namespace ardelio {

// A colour value of the class library: red in the low byte, then green, then blue.
using Colour = std::uint32_t;

constexpr Colour RgbColour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Colour(r) | (Colour(g) << 8) | (Colour(b) << 16);
}
constexpr std::uint8_t RedOf(Colour c) {
    return static_cast<std::uint8_t>(c & 0xFF);
}
constexpr std::uint8_t GreenOf(Colour c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(Colour c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFF);
}

namespace colours {
inline constexpr Colour Black = RgbColour(0, 0, 0);
inline constexpr Colour White = RgbColour(255, 255, 255);
inline constexpr Colour Red = RgbColour(255, 0, 0);
inline constexpr Colour Lime = RgbColour(0, 255, 0);
inline constexpr Colour Blue = RgbColour(0, 0, 255);
inline constexpr Colour Yellow = RgbColour(255, 255, 0);
inline constexpr Colour Aqua = RgbColour(0, 255, 255);
inline constexpr Colour Navy = RgbColour(0, 0, 128);
}  // namespace colours

class Bitmap {
public:
    Bitmap() = default;
    // A width × height bitmap filled black; negative sizes count as 0.
    Bitmap(int width, int height);
    Bitmap(int width, int height, Colour fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    // Bytes from one row to the next (width × 3 rounded up to a multiple of 4).
    std::size_t Stride() const { return stride_; }
    std::uint8_t* ScanLine(int y) { return data_.data() + static_cast<std::size_t>(y) * stride_; }
    const std::uint8_t* ScanLine(int y) const { return data_.data() + static_cast<std::size_t>(y) * stride_; }
    std::uint8_t* Bits() { return data_.data(); }
    const std::uint8_t* Bits() const { return data_.data(); }

    // New size; the overlapping top-left part is kept, new pixels are black.
    void SetSize(int width, int height);

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Pixel colour; black outside the bitmap.
    Colour Pixel(int x, int y) const;
    // Ignored outside the bitmap.
    void SetPixel(int x, int y, Colour colour);

    void Fill(Colour colour);
    // Fills the part of rect that lies on the bitmap.
    void FillRect(const PlanRect& rect, Colour colour);
    // Copies src with its top-left corner at (x, y), clipped to this bitmap.
    void Draw(int x, int y, const Bitmap& src);
    // Copies src stretched onto rect (nearest pixel), clipped to this bitmap.
    void StretchDraw(const PlanRect& rect, const Bitmap& src);

    // The colour that drawing masks out when transparent is set.
    bool transparent = false;
    Colour transparentColour = colours::White;

    friend bool operator==(const Bitmap& a, const Bitmap& b);  // same size and pixels

private:
    int width_ = 0, height_ = 0;
    std::size_t stride_ = 0;
    std::vector<std::uint8_t> data_;
};

// dst keeps its size and receives src stretched over it (nearest pixel). An empty src leaves
// dst unchanged.
void StretchCopy(const Bitmap& src, Bitmap& dst);

// dst keeps its size and receives src resampled with the Lanczos filter of radius 3: separable
// (columns then rows), samples beyond the edges repeat the edge pixel, the filter widened by the
// reduction factor when shrinking. An empty src leaves dst unchanged.
void ResampleLanczos3(const Bitmap& src, Bitmap& dst);
Bitmap ResampledLanczos3(const Bitmap& src, int width, int height);

// Quarter turns (the size swaps) and mirrors; the transparency settings are kept.
Bitmap Rotated90Clockwise(const Bitmap& src);
Bitmap Rotated90CounterClockwise(const Bitmap& src);
Bitmap Rotated180(const Bitmap& src);
// Left becomes right.
void MirrorHorizontally(Bitmap& bitmap);
// Top becomes bottom.
void MirrorVertically(Bitmap& bitmap);

}  // namespace ardelio
