/*
 * Keeps the plan's frames off screen and hands each finished one to a callback. The DDX
 * constructor makes the back buffer or records why it could not, and Present passes its pixels to
 * the callback, asking once more on a lost surface. DDXDraw brackets drawing between BeginFrame,
 * which clears the buffer and sets the pen and brush, and EndFrame, which presents it; drawing
 * calls between frames do nothing. SetPen and SetBrush always store the logical style, but only
 * calls inside a frame carry it into later frames. DDErrorText turns a result code into text by
 * binary search over a table sorted by code.
 */
#include "plan2d/DDX.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ardelio {

namespace {

// One row of the error table, pairing a result code with its text.
struct ErrorRow {
    std::uint32_t code;
    const char* text;
};

using ddresult::Surface;

// Ascending by code.
constexpr ErrorRow kErrorTexts[] = {
    {0x80004001, "Unsupported"},
    {0x80004005, "E_FAIL"},
    {0x8007000E, "Out of memory"},
    {0x80070057, "E_INVALIDARG"},
    {Surface(5), "Already initialized"},
    {Surface(10), "Can't attach surface"},
    {Surface(20), "Cannot detach surface"},
    {Surface(40), "Currently not available"},
    {Surface(55), "Exception"},
    {Surface(90), "Height align"},
    {Surface(95), "Incompatible primary"},
    {Surface(100), "Invalid caps"},
    {Surface(110), "Invalid clip list"},
    {Surface(120), "Invalid mode"},
    {Surface(130), "Invalid object"},
    {Surface(145), "Invalid pixel format"},
    {Surface(150), "Invalid rectangle"},
    {Surface(160), "Locked surfaces"},
    {Surface(170), "No 3D"},
    {Surface(180), "No alpha HW"},
    {Surface(205), "No clip list"},
    {Surface(210), "No color conv HW"},
    {Surface(212), "No cooperative level set"},
    {Surface(215), "No color key"},
    {Surface(220), "No color key HW"},
    {Surface(222), "No direct draw support"},
    {Surface(225), "No exclusive mode"},
    {Surface(230), "No flip HW"},
    {Surface(240), "No GDI"},
    {Surface(250), "No mirror HW"},
    {Surface(255), "Not found"},
    {Surface(260), "No overlay HW"},
    {Surface(280), "No rasterop HW"},
    {Surface(290), "No rotation HW"},
    {Surface(310), "No stretch HW"},
    {Surface(316), "Not 4-bit color"},
    {Surface(317), "Not 4-bit color index"},
    {Surface(320), "Not 8-bit color"},
    {Surface(330), "No texture HW"},
    {Surface(335), "No V sync HW"},
    {Surface(340), "No Z buffer HW"},
    {Surface(350), "No Z overlay HW"},
    {Surface(360), "Out of caps"},
    {Surface(380), "Out of video memory"},
    {Surface(382), "Overlay can'\t clip"},
    {Surface(384), "Overlay color key only one active"},
    {Surface(387), "Palette busy"},
    {Surface(400), "Color key not set"},
    {Surface(410), "Surface already attached"},
    {Surface(420), "Surface already dependent"},
    {Surface(430), "Surface busy"},
    {Surface(440), "Surface is obscured"},
    {Surface(450), "Surface lost"},
    {Surface(460), "Surface not attached"},
    {Surface(470), "Too big height"},
    {Surface(480), "Too big size"},
    {Surface(490), "Too big width"},
    {Surface(510), "Unsupported format"},
    {Surface(520), "Unsupported mask"},
    {Surface(537), "Vertical blank in progress"},
    {Surface(540), "Was still drawing"},
    {Surface(560), "X align"},
    {Surface(561), "Invalid DirectDraw GUID"},
    {Surface(562), "DirectDraw already created"},
    {Surface(563), "No DirectDraw HW"},
    {Surface(564), "Primary surface already exists"},
    {Surface(565), "No emulation"},
    {Surface(566), "Region too small"},
    {Surface(567), "Clipper is using HWND"},
    {Surface(568), "No clipper attached"},
    {Surface(569), "No HWND"},
    {Surface(570), "HWND subclassed"},
    {Surface(571), "HWND already set"},
    {Surface(572), "No palette attached"},
    {Surface(573), "No palette HW"},
    {Surface(574), "BltFast can't clip"},
    {Surface(575), "No blt HW"},
    {Surface(576), "No ddrops HW"},
    {Surface(577), "Overlay not visible"},
    {Surface(578), "No overlay dest"},
    {Surface(579), "Invalid position"},
    {Surface(580), "Not an overlay surface"},
    {Surface(581), "Exclusive mode already set"},
    {Surface(582), "Not flippable"},
    {Surface(583), "Can't duplicate"},
    {Surface(584), "Not locked"},
    {Surface(585), "Can't create DC"},
    {Surface(586), "No DC"},
    {Surface(587), "Wrong mode"},
    {Surface(588), "Implicitly created"},
    {Surface(589), "Not palettized"},
    {Surface(590), "Unsupported mode"},
};

// Checked at compile time: DDErrorText's binary search needs codes strictly ascending, which also
// rules out duplicate codes.
constexpr bool Ascending() {
    for (std::size_t i = 1; i < std::size(kErrorTexts); ++i)
        if (kErrorTexts[i - 1].code >= kErrorTexts[i].code) return false;
    return true;
}
static_assert(Ascending());
// Four general codes followed by 88 of the surface's own codes, so a dropped or doubled row fails
// the build.
static_assert(std::size(kErrorTexts) == 4 + 88);

// A device context's defaults.
constexpr Pen kDefaultPen{PenStyle::Solid, 1, colours::Black};
// Together with kDefaultPen, this applies at the start of every frame until a pen has been set
// inside a frame.
constexpr Brush kDefaultBrush{BrushStyle::Solid, colours::White};

}  // namespace

// lower_bound finds the first row whose code is not below the one asked for. For example,
// SurfaceLost lands on its own row and gives "Surface lost". A code of 1 lands on the first row,
// whose code differs, so it gives "Unknown", as does any code past the last row.
std::string DDErrorText(std::uint32_t code) {
    const auto it = std::lower_bound(std::begin(kErrorTexts), std::end(kErrorTexts), code,
                                     [](const ErrorRow& row, std::uint32_t c) { return row.code < c; });
    return it != std::end(kErrorTexts) && it->code == code ? it->text : "Unknown";
}

DDX::DDX(int width, int height, PresentCallback present) : present_(std::move(present)) {
    // With a non-positive size no buffer is made and ready stays false, so every BeginFrame fails.
    if (width <= 0 || height <= 0) {
        StoreFailure(ddresult::InvalidArgument);
        return;
    }
    backBuffer_ = Canvas(width, height);
    // A canvas that could not be allocated counts as out of memory.
    if (backBuffer_.IsNull()) {
        StoreFailure(ddresult::OutOfMemory);
        return;
    }
    // Set only after both checks pass; BeginFrame depends on it.
    ready = true;
}

DDX::~DDX() = default;

// Keeps the code and its text together so lastError always matches result.
void DDX::StoreFailure(std::uint32_t code) {
    result = code;
    lastError = DDErrorText(code);
}

bool DDX::Present() {
    // Without a callback nothing is shown, and result keeps its earlier value.
    if (!present_) return true;
    result = present_(backBuffer_.Pixels());
    // A lost surface gets exactly one more attempt; a second loss is stored as a failure like any
    // other code.
    if (result == ddresult::SurfaceLost) result = present_(backBuffer_.Pixels());
    if (result != ddresult::Ok) {
        StoreFailure(result);
        return false;
    }
    return true;
}

DDXDraw::DDXDraw(int width, int height, PresentCallback present) : DDX(width, height, std::move(present)) {}

bool DDXDraw::BeginFrame() {
    // A DDX that could not make its buffer reports this code on each attempt to open a frame.
    if (!ready) {
        StoreFailure(ddresult::CantCreateDC);
        return false;
    }
    // The defaults are set first, so a frame opened before any pen was made inside a frame draws
    // with a black pen of width 1 and a white brush.
    backBuffer_.Fill(colours::White);
    backBuffer_.SetPen(kDefaultPen);
    backBuffer_.SetBrush(kDefaultBrush);
    // Without a pen from an earlier frame the brush is not taken up either.
    if (pen_) {
        backBuffer_.SetPen(*pen_);
        if (brush_) backBuffer_.SetBrush(*brush_);
    }
    // Every drawing call below checks this flag before it touches the buffer.
    frameOpen_ = true;
    return true;
}

bool DDXDraw::EndFrame() {
    // EndFrame without an open frame presents nothing and leaves result alone.
    if (!frameOpen_) return true;
    frameOpen_ = false;
    return Present();
}

void DDXDraw::MoveTo(int x, int y) {
    if (frameOpen_) backBuffer_.MoveTo(x, y);
}

void DDXDraw::LineTo(int x, int y) {
    if (frameOpen_) backBuffer_.LineTo(x, y);
}

// Needs at least one point, since points[0] is read; Polygon and Outline only call it with two or
// more. For A, B, C it draws A to B, B to C and C back to A.
void DDXDraw::ClosedOutline(std::span<const PlanPoint> points) {
    backBuffer_.MoveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        backBuffer_.LineTo(points[i].x, points[i].y);
    backBuffer_.LineTo(points[0].x, points[0].y);
}

void DDXDraw::Polygon(std::span<const PlanPoint> points) {
    if (!frameOpen_ || points.size() < 2) return;
    // The outline drawn after the fill covers every pixel the polygon's own outline would.
    backBuffer_.FillPolygon(points);
    ClosedOutline(points);
}

// A null pointer or a count of zero or less draws nothing; a count of 1 gets through here and is
// dropped by the span overload's size check.
void DDXDraw::Polygon(const PlanPoint* points, int count) {
    if (points && count > 0) Polygon(std::span<const PlanPoint>(points, static_cast<std::size_t>(count)));
}

void DDXDraw::Outline(std::span<const PlanPoint> points) {
    if (!frameOpen_ || points.size() < 2) return;
    ClosedOutline(points);
}

void DDXDraw::Outline(const PlanPoint* points, int count) {
    if (points && count > 0) Outline(std::span<const PlanPoint>(points, static_cast<std::size_t>(count)));
}

void DDXDraw::FillRegion(const Region& region) {
    if (frameOpen_) backBuffer_.FillRegion(region);
}

void DDXDraw::FrameRegion(const Region& region, int width) {
    if (frameOpen_) backBuffer_.FrameRegion(region, width, width);
}

void DDXDraw::DrawBitmap(int x, int y, int right, int bottom, const Bitmap& bitmap) {
    if (!frameOpen_ || bitmap.IsEmpty()) return;
    // Wide arithmetic: the canvas holds the corners to its coordinate range.
    const long long r = right == -1 ? static_cast<long long>(x) + bitmap.Width() : right;
    const long long b = bottom == -1 ? static_cast<long long>(y) + bitmap.Height() : bottom;
    // The true asks the canvas to leave out the bitmap's transparent colour.
    backBuffer_.DrawBitmap({x, y, ClampPlanCoordinate(r), ClampPlanCoordinate(b)}, bitmap, true);
}

void DDXDraw::SetPen(Colour colour, PenStyle style, int width) {
    // The mask clears the colour's top byte, so only the low 24 bits reach the pen.
    penStyle_ = Pen{style, width, colour & 0x00FFFFFFu};
    if (!frameOpen_) return;
    // Remembering the pen here is what lets BeginFrame take it up again in later frames; a pen set
    // between frames stays only in penStyle_.
    pen_ = penStyle_;
    backBuffer_.SetPen(penStyle_);
}

void DDXDraw::SetBrush(Colour colour, int kind) {
    // Kinds other than 1, 2 and 3 fall through to solid.
    BrushStyle style = BrushStyle::Solid;
    if (kind == 1) style = BrushStyle::Hollow;
    if (kind == 2) style = BrushStyle::HorizontalHatch;
    if (kind == 3) style = BrushStyle::VerticalHatch;
    brushStyle_ = Brush{style, colour & 0x00FFFFFFu};
    if (!frameOpen_) return;
    // As with the pen, only a brush set inside a frame is taken up by later frames, and only when
    // a pen was set inside a frame too.
    brush_ = brushStyle_;
    backBuffer_.SetBrush(brushStyle_);
}

}  // namespace ardelio
