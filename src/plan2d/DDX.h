#pragma once
// The plan's drawing surface: every frame is drawn into an off-screen back buffer, which the
// plan panel then shows, so the plan never flickers. DDX owns the back buffer and presents it;
// DDXDraw adds the drawing calls with the plan's logical pen and brush.
//
// Result codes keep the values of the Windows platform the plan was first drawn on, so that
// lastError reads the same; DDErrorText holds the whole table.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Region.h"

namespace ardelio {

namespace ddresult {
inline constexpr std::uint32_t Ok = 0;
inline constexpr std::uint32_t Unsupported = 0x80004001;
inline constexpr std::uint32_t Fail = 0x80004005;
inline constexpr std::uint32_t OutOfMemory = 0x8007000E;
inline constexpr std::uint32_t InvalidArgument = 0x80070057;
// The surface's own codes: 0x88760000 + the error's number.
constexpr std::uint32_t Surface(std::uint32_t number) {
    return 0x88760000u + number;
}
inline constexpr std::uint32_t AlreadyInitialized = Surface(5);
inline constexpr std::uint32_t SurfaceLost = Surface(450);
inline constexpr std::uint32_t NoHwnd = Surface(569);
inline constexpr std::uint32_t CantCreateDC = Surface(585);
inline constexpr std::uint32_t NoDC = Surface(586);
inline constexpr std::uint32_t UnsupportedMode = Surface(590);
}  // namespace ddresult

// The text of a result code; "Unknown" for codes not in the table.
std::string DDErrorText(std::uint32_t code);

// Shows a finished frame on the plan panel (stretched to the panel's current size) and returns
// a result code: ddresult::Ok, ddresult::SurfaceLost to be asked once more, or any other failure.
using PresentCallback = std::function<std::uint32_t(const CanvasPixels&)>;

class DDX {
public:
    // A back buffer of the panel's size at this moment; ready tells whether it could be made.
    DDX(int width, int height, PresentCallback present);
    virtual ~DDX();
    DDX(const DDX&) = delete;
    DDX& operator=(const DDX&) = delete;

    bool ready = false;
    std::string lastError;                // text of the last failure, empty when none
    std::uint32_t result = ddresult::Ok;  // code of the last operation

    // The last finished (or the current) frame, for saving the plan and for tests.
    const Canvas& BackBuffer() const { return backBuffer_; }

protected:
    // Copies the back buffer to the panel; false (lastError set) when that fails.
    bool Present();
    void StoreFailure(std::uint32_t code);

    Canvas backBuffer_;
    PresentCallback present_;
};

class DDXDraw : public DDX {
public:
    DDXDraw(int width, int height, PresentCallback present);

    // Opens a frame on a white back buffer; false when the surface is not ready. The pen and
    // brush made in earlier frames are taken up again; before the first ones, a black pen of
    // width 1 and a white brush apply.
    bool BeginFrame();
    // Closes and presents the frame; true when no frame was open.
    bool EndFrame();
    // The open frame's surface, or none between frames (text and other drawing of later plan code).
    Canvas* dc() { return frameOpen_ ? &backBuffer_ : nullptr; }
    bool FrameOpen() const { return frameOpen_; }

    // Drawing calls outside an open frame do nothing.
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // At least 2 points: filled with the brush and outlined with the pen, then the outline drawn
    // again from the first point through all points back to the first.
    void Polygon(std::span<const PlanPoint> points);
    void Polygon(const PlanPoint* points, int count);
    // The outline alone, at least 2 points.
    void Outline(std::span<const PlanPoint> points);
    void Outline(const PlanPoint* points, int count);
    void FillRegion(const Region& region);
    void FrameRegion(const Region& region, int width);
    // The bitmap at (x, y) stretched to (right − x) × (bottom − y), its transparent colour left
    // out; −1 for right or bottom keeps the bitmap's own width or height.
    void DrawBitmap(int x, int y, int right, int bottom, const Bitmap& bitmap);

    // Stores the logical pen; inside a frame it also becomes the frame's pen (and the pen of
    // later frames).
    void SetPen(Colour colour, PenStyle style, int width);
    // Kind 0 solid, 1 hollow, 2 horizontal hatching, 3 vertical hatching, any other solid.
    void SetBrush(Colour colour, int kind);

    const Pen& penStyle() const { return penStyle_; }
    const Brush& brushStyle() const { return brushStyle_; }

private:
    void ClosedOutline(std::span<const PlanPoint> points);

    std::vector<PlanPoint> outline_;  // reused by ClosedOutline
    bool frameOpen_ = false;
    std::optional<Pen> pen_;      // last pen made inside a frame
    std::optional<Brush> brush_;  // last brush made inside a frame
    Pen penStyle_;
    Brush brushStyle_;
};

}  // namespace ardelio
