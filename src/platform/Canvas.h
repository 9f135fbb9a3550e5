#pragma once
// An image to draw on with the plan's pens and brushes, the way a Windows device context drew:
// 32-bit pixels (0xFFRRGGBB words), pens with a style and width, solid, hollow and hatched
// brushes (hatch gaps in the white background), polygons filled with alternate fill and then
// outlined, regions filled and framed, bitmaps with a transparent colour, and text (also turned,
// for the rulers). Saved as PNG or JPEG and read back pixel by pixel for tests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/Bitmap.h"
#include "platform/Region.h"

namespace ardelio {

// The values of the Windows pen styles.
enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };
enum class BrushStyle { Solid, Hollow, HorizontalHatch, VerticalHatch };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;  // 0 draws as 1; styled pens wider than 1 draw solid
    Colour colour = colours::Black;
    friend bool operator==(const Pen&, const Pen&) = default;
};

struct Brush {
    BrushStyle style = BrushStyle::Solid;
    Colour colour = colours::White;
    friend bool operator==(const Brush&, const Brush&) = default;
};

struct Font {
    std::string family = "Arial";  // any sans-serif face stands in when missing
    int pixelHeight = 12;
    bool bold = false;
    Colour colour = colours::Black;
};

// Read-only view of the pixels, for presenting them.
struct CanvasPixels {
    const std::uint8_t* bits = nullptr;  // rows of 0xFFRRGGBB words
    int width = 0, height = 0;
    std::size_t bytesPerLine = 0;
};

class Canvas {
public:
    Canvas();
    // White; an empty canvas when a side is not positive or memory cannot be had.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(Canvas&&) noexcept;
    Canvas& operator=(Canvas&&) noexcept;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool IsNull() const;
    int Width() const;
    int Height() const;

    // The pen and brush in use; a new canvas has a black solid pen of width 1 and a white brush.
    void SetPen(const Pen& pen);
    void SetBrush(const Brush& brush);
    const Pen& CurrentPen() const;
    const Brush& CurrentBrush() const;
    void SetFont(const Font& font);

    void Fill(Colour colour);
    void MoveTo(int x, int y);
    // Line from the current position (which then moves to x, y) with the pen.
    void LineTo(int x, int y);
    // Filled with the brush (alternate fill), outlined with the pen; fewer than 2 points draw nothing.
    void Polygon(std::span<const PlanPoint> points);
    // The inside alone, with the brush (alternate fill).
    void FillPolygon(std::span<const PlanPoint> points);
    // Connected lines with the pen.
    void Polyline(std::span<const PlanPoint> points);
    void FillRect(const PlanRect& rect, const Brush& brush);
    // Fills the region with the current brush.
    void FillRegion(const Region& region);
    // The region's inner border, width pixels across and height pixels high, in the current brush.
    void FrameRegion(const Region& region, int width, int height);
    // Draws bitmap stretched onto dest (nearest pixel); with maskTransparent its transparent
    // colour is left out.
    void DrawBitmap(const PlanRect& dest, const Bitmap& bitmap, bool maskTransparent);
    // Text with its top-left corner at (x, y), turned counter-clockwise by angle degrees about
    // that corner; the background shows through.
    void DrawText(int x, int y, std::string_view utf8, int angle = 0);
    int TextWidth(std::string_view utf8) const;
    int TextHeight(std::string_view utf8) const;

    // Black outside the canvas.
    Colour Pixel(int x, int y) const;
    CanvasPixels Pixels() const;
    Bitmap ToBitmap() const;
    // PNG or JPEG by the file's extension (.png, .jpg, .jpeg); written through a temporary file.
    bool SaveToFile(const std::string& path, int jpegQuality = 90) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ardelio
