// Canvas on a QImage (RGB32) with one QPainter kept open for the canvas' life. Bitmaps are
// copied into the image's pixels directly, which the raster painter tolerates between calls.

#include "platform/Canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRegion>

#include "GlobalClasses/ByteStream.h"
#include "platform/GuiApplication.h"
#include "platform/Jpeg.h"

namespace ardelio {

const QRegion& ToQRegion(const Region& region);  // Region.cpp

namespace {

QColor ToQColor(Colour c) {
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

// Null gives no pen at all; widths below 1 count as 1.
QPen ToQPen(const Pen& pen) {
    if (pen.style == PenStyle::Null) return QPen(Qt::NoPen);
    const int width = std::max(pen.width, 1);
    Qt::PenStyle style = Qt::SolidLine;
    // Dash and dot styles apply only to one-pixel pens; wider pens are always solid.
    if (width == 1) {
        switch (pen.style) {
            case PenStyle::Dash:
                style = Qt::DashLine;
                break;
            case PenStyle::Dot:
                style = Qt::DotLine;
                break;
            case PenStyle::DashDot:
                style = Qt::DashDotLine;
                break;
            case PenStyle::DashDotDot:
                style = Qt::DashDotDotLine;
                break;
            default:
                break;
        }
    }
    QPen q(ToQColor(pen.colour), width, style, Qt::RoundCap, Qt::RoundJoin);
    // Cosmetic keeps the line one pixel wide whatever transform the painter has.
    if (width == 1) q.setCosmetic(true);
    return q;
}

QBrush ToQBrush(const Brush& brush) {
    switch (brush.style) {
        case BrushStyle::Hollow:
            return QBrush(Qt::NoBrush);
        case BrushStyle::HorizontalHatch:
            return QBrush(ToQColor(brush.colour), Qt::HorPattern);
        case BrushStyle::VerticalHatch:
            return QBrush(ToQColor(brush.colour), Qt::VerPattern);
        case BrushStyle::Solid:
            break;
    }
    // Solid falls through to a plain brush of the colour.
    return QBrush(ToQColor(brush.colour));
}

// Hatched brushes get a white fill beneath them in FillRect and FillRegion, so the gaps between
// hatch lines come out white over anything drawn earlier.
bool IsHatched(const Brush& b) {
    return b.style == BrushStyle::HorizontalHatch || b.style == BrushStyle::VerticalHatch;
}

}  // namespace

struct Canvas::Impl {
    QImage image;
    std::optional<QPainter> painter;  // destroyed before the image
    Pen pen;
    Brush brush;
    Font font;
    QPoint position;

    explicit Impl(QImage img) : image(std::move(img)) {
        // The canvas starts white, the same colour the painter's opaque background mode paints
        // into gaps.
        image.fill(Qt::white);
        painter.emplace(&image);
        // Windows device contexts paint the gaps of styled lines and hatches in the background.
        painter->setBackgroundMode(Qt::OpaqueMode);
        painter->setBackground(QBrush(Qt::white));
        // Without antialiasing, edges take only the pen or brush colour, with no blended shades.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(ToQPen(pen));
        painter->setBrush(ToQBrush(brush));
    }
    ~Impl() {
        // Painting is ended before the image goes; declared after the image, the painter is also
        // destroyed first.
        if (painter) painter->end();
    }

    QFont MakeFont() const {
        QFont f(QString::fromStdString(font.family));
        // Heights below 1 count as 1; the sans-serif hint guides Qt's choice when the family is
        // not found.
        f.setPixelSize(std::max(font.pixelHeight, 1));
        f.setBold(font.bold);
        f.setStyleHint(QFont::SansSerif);
        return f;
    }
};

Canvas::Canvas() = default;
Canvas::~Canvas() = default;
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;

Canvas::Canvas(int width, int height) {
    // A non-positive size leaves impl_ empty; every method then draws nothing and the queries give
    // 0, black or empty results.
    if (width <= 0 || height <= 0) return;
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return;  // no memory
    impl_ = std::make_unique<Impl>(std::move(image));
}

bool Canvas::IsNull() const {
    return !impl_;
}
int Canvas::Width() const {
    return impl_ ? impl_->image.width() : 0;
}
int Canvas::Height() const {
    return impl_ ? impl_->image.height() : 0;
}

void Canvas::SetPen(const Pen& pen) {
    if (!impl_) return;
    impl_->pen = pen;
    impl_->painter->setPen(ToQPen(pen));
}

void Canvas::SetBrush(const Brush& brush) {
    if (!impl_) return;
    impl_->brush = brush;
    impl_->painter->setBrush(ToQBrush(brush));
}

const Pen& Canvas::CurrentPen() const {
    // A static default lets a reference be returned when the canvas is null.
    static const Pen none;
    return impl_ ? impl_->pen : none;
}

const Brush& Canvas::CurrentBrush() const {
    static const Brush none;
    return impl_ ? impl_->brush : none;
}

void Canvas::SetFont(const Font& font) {
    // Only stored; MakeFont reads it each time text is drawn or measured.
    if (impl_) impl_->font = font;
}

void Canvas::Fill(Colour colour) {
    if (!impl_) return;
    // Straight into the pixels: the fastest way to clear a whole frame.
    const std::uint32_t word =
        0xFF000000u | (Colour(RedOf(colour)) << 16) | (Colour(GreenOf(colour)) << 8) | BlueOf(colour);
    const int w = impl_->image.width();
    // RGB32 words are 0xFFRRGGBB; the painter's pen, brush and position play no part.
    for (int y = 0; y < impl_->image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(impl_->image.scanLine(y));
        std::fill(row, row + w, word);
    }
}

void Canvas::MoveTo(int x, int y) {
    if (impl_) impl_->position = QPoint(x, y);
}

void Canvas::LineTo(int x, int y) {
    if (!impl_) return;
    const QPoint to(x, y);
    // The position moves to the end, so successive LineTo calls draw a connected path from the
    // last MoveTo.
    impl_->painter->drawLine(impl_->position, to);
    impl_->position = to;
}

void Canvas::Polygon(std::span<const PlanPoint> points) {
    if (!impl_ || points.size() < 2) return;
    QPolygon polygon(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    // Outline with the current pen, interior with the current brush by the even-odd rule, so areas
    // a self-crossing polygon covers twice stay unfilled.
    impl_->painter->drawPolygon(polygon, Qt::OddEvenFill);
}

void Canvas::FillPolygon(std::span<const PlanPoint> points) {
    if (!impl_ || points.size() < 3 || impl_->brush.style == BrushStyle::Hollow) return;
    QPainter& p = *impl_->painter;
    // The pen is dropped for Polygon and put back afterwards, so only the interior is painted and
    // the caller's pen survives.
    const QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    Polygon(points);
    p.setPen(pen);
}

void Canvas::Polyline(std::span<const PlanPoint> points) {
    if (!impl_ || points.size() < 2) return;
    QPolygon line(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        line.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    impl_->painter->drawPolyline(line);
}

void Canvas::FillRect(const PlanRect& rect, const Brush& brush) {
    if (!impl_ || rect.IsEmpty() || brush.style == BrushStyle::Hollow) return;
    QPainter& p = *impl_->painter;
    const PlanRect c{ClampPlanCoordinate(rect.left), ClampPlanCoordinate(rect.top),
                     ClampPlanCoordinate(rect.right), ClampPlanCoordinate(rect.bottom)};
    const QRect r(c.left, c.top, c.Width(), c.Height());
    // Uses the brush argument rather than the current brush, and draws no outline.
    if (IsHatched(brush)) p.fillRect(r, Qt::white);
    p.fillRect(r, ToQBrush(brush));
}

void Canvas::FillRegion(const Region& region) {
    if (!impl_ || region.IsEmpty() || impl_->brush.style == BrushStyle::Hollow) return;
    QPainter& p = *impl_->painter;
    const QBrush brush = ToQBrush(impl_->brush);
    const bool hatched = IsHatched(impl_->brush);
    // Every rectangle of the region is filled with the current brush.
    for (const QRect& r : ToQRegion(region)) {
        if (hatched) p.fillRect(r, Qt::white);
        p.fillRect(r, brush);
    }
}

void Canvas::FrameRegion(const Region& region, int width, int height) {
    if (!impl_ || region.IsEmpty() || width <= 0 || height <= 0) return;
    // The inner border: what is left of the region when it no longer covers itself moved by
    // the frame's width or height in any of the four directions.
    Region inner = region.Translated(-width, 0).Intersected(region);
    inner = inner.Intersected(region.Translated(width, 0));
    inner = inner.Intersected(region.Translated(0, -height));
    inner = inner.Intersected(region.Translated(0, height));
    FillRegion(region.Subtracted(inner));
}

void Canvas::DrawBitmap(const PlanRect& rect, const Bitmap& bitmap, bool maskTransparent) {
    const PlanRect dest{ClampPlanCoordinate(rect.left), ClampPlanCoordinate(rect.top),
                        ClampPlanCoordinate(rect.right), ClampPlanCoordinate(rect.bottom)};
    // The destination is clamped before the tests and then cut to the image; the bitmap's scale
    // still comes from the whole destination, not its visible part.
    if (!impl_ || bitmap.IsEmpty() || dest.IsEmpty()) return;
    QImage& image = impl_->image;
    const int left = std::max(dest.left, 0), right = std::min(dest.right, image.width());
    const int top = std::max(dest.top, 0), bottom = std::min(dest.bottom, image.height());
    if (left >= right || top >= bottom) return;
    // Pixels compared and written as 0x00RRGGBB words.
    const std::uint32_t key = (std::uint32_t(RedOf(bitmap.transparentColour)) << 16) |
                              (std::uint32_t(GreenOf(bitmap.transparentColour)) << 8) |
                              BlueOf(bitmap.transparentColour);
    const long long dw = static_cast<long long>(dest.right) - dest.left,
                    dh = static_cast<long long>(dest.bottom) - dest.top;
    // Sizes equal to the unclipped destination copy pixels one to one without division.
    const bool sameSize = dw == bitmap.Width() && dh == bitmap.Height();
    // Source byte offset of every destination column, worked out once.
    std::vector<int> columns(right - left);
    // Nearest column: a destination 200 wide over a bitmap 100 wide maps offset 199 to 199 × 100 /
    // 200 = 99, stored as byte offset 297.
    for (int x = left; x < right; ++x) {
        const int sx = sameSize
                           ? x - dest.left
                           : static_cast<int>((static_cast<long long>(x) - dest.left) * bitmap.Width() / dw);
        columns[x - left] = sx * 3;
    }
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int n = right - left;
    for (int y = top; y < bottom; ++y) {
        const int sy = sameSize
                           ? y - dest.top
                           : static_cast<int>((static_cast<long long>(y) - dest.top) * bitmap.Height() / dh);
        const std::uint8_t* src = bitmap.ScanLine(sy);
        // Four bytes per canvas pixel, starting at the first visible column.
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * bytesPerLine) + left;
        if (sameSize) {
            // Without branches, so the compiler can do several pixels at once.
            const std::uint8_t* p = src + (left - dest.left) * 3;
            for (int i = 0; i < n; ++i, p += 3) {
                const std::uint32_t word = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
                // Masking follows maskTransparent alone; the bitmap's transparent flag is not read
                // here, and a masked pixel keeps the canvas pixel beneath.
                const bool keep = maskTransparent && word == key;
                row[i] = keep ? row[i] : 0xFF000000u | word;
            }
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* p = src + columns[i];
            const std::uint32_t word = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            if (maskTransparent && word == key) continue;
            // Written with full alpha, the RGB32 layout Fill also uses.
            row[i] = 0xFF000000u | word;
        }
    }
}

void Canvas::DrawText(int x, int y, std::string_view utf8, int angle) {
    // With no GUI application nothing is drawn; TextWidth and TextHeight give 0 in the same case.
    if (!impl_ || utf8.empty() || !EnsureGuiApplication()) return;
    QPainter& p = *impl_->painter;
    // Saving and restoring keeps the font, text pen, transparent background and transform from
    // leaking into later drawing.
    p.save();
    const QFont font = impl_->MakeFont();
    p.setFont(font);
    p.setPen(ToQColor(impl_->font.colour));
    p.setBackgroundMode(Qt::TransparentMode);
    p.translate(x, y);
    // Positive degrees turn clockwise in Qt's y-down space, so the angle is negated to turn text
    // counter-clockwise.
    p.rotate(-angle);
    // Drawing the baseline at the ascent puts the top of the text, not its baseline, at (x, y).
    p.drawText(0, QFontMetrics(font).ascent(),
               QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    p.restore();
}

int Canvas::TextWidth(std::string_view utf8) const {
    if (!impl_ || !EnsureGuiApplication()) return 0;
    return QFontMetrics(impl_->MakeFont())
        .horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

int Canvas::TextHeight(std::string_view) const {
    if (!impl_ || !EnsureGuiApplication()) return 0;
    // The text is ignored: the height is the font's line height.
    return QFontMetrics(impl_->MakeFont()).height();
}

Colour Canvas::Pixel(int x, int y) const {
    if (!impl_ || x < 0 || y < 0 || x >= impl_->image.width() || y >= impl_->image.height())
        return colours::Black;
    const auto word = reinterpret_cast<const std::uint32_t*>(impl_->image.constScanLine(y))[x];
    // The RGB32 word back into the library's colour, red in the low byte.
    return RgbColour((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF);
}

CanvasPixels Canvas::Pixels() const {
    if (!impl_) return {};
    // A view of the canvas's own pixels, rows bytesPerLine apart, four bytes each as 0xFFRRGGBB
    // words.
    return {impl_->image.constBits(), impl_->image.width(), impl_->image.height(),
            static_cast<std::size_t>(impl_->image.bytesPerLine())};
}

Bitmap Canvas::ToBitmap() const {
    if (!impl_) return {};
    Bitmap out(Width(), Height());
    for (int y = 0; y < out.Height(); ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(impl_->image.constScanLine(y));
        std::uint8_t* dst = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x) {
            // The word's low byte is blue, so bytes land in Bitmap's blue, green, red order and
            // the alpha is dropped.
            dst[x * 3] = src[x] & 0xFF;
            dst[x * 3 + 1] = (src[x] >> 8) & 0xFF;
            dst[x * 3 + 2] = (src[x] >> 16) & 0xFF;
        }
    }
    return out;
}

bool Canvas::SaveToFile(const std::string& path, int jpegQuality) const {
    if (!impl_) return false;
    // Extension from the last dot, lower-cased, so "A.PNG" saves as PNG; a path without a dot
    // yields an empty extension and false.
    std::string ext =
        path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.'));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    // JPEG goes through a Bitmap copy of the canvas, with the quality passed on unchanged.
    if (ext == ".jpg" || ext == ".jpeg") return WriteJpegFile(path, ToBitmap(), jpegQuality);
    if (ext != ".png") return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // PNG is encoded in memory first, so the file is written in one atomic step; a failed encoding
    // returns false without touching the file.
    if (!impl_->image.save(&buffer, "PNG")) return false;
    return WriteFileAtomically(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace ardelio
