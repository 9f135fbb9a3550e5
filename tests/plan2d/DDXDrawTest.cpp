/*
 * Tests DDXDraw, which draws onto a Canvas back buffer between BeginFrame and EndFrame and hands
 * the finished pixels to a present callback. Drawing outside a frame changes nothing, and
 * BeginFrame clears the buffer to white. EndFrame presents once and tries again only after a lost
 * surface. A pen or brush made inside a frame carries over to later frames, while one set between
 * frames changes only the logical style. The Surface fixture counts presents and feeds them
 * scripted results.
 */
#include "plan2d/DDX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelio {
namespace {

using P = PlanPoint;

// Counts the pixels of one colour inside rect.
int Count(const Canvas& c, const PlanRect& rect, Colour colour) {
    // The rectangle is half-open: right and bottom are excluded, so {5, 5, 26, 6} covers row 5
    // from x 5 to 25.
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            n += c.Pixel(x, y) == colour;
    return n;
}

int CountAll(const Canvas& c, Colour colour) {
    return Count(c, {0, 0, c.Width(), c.Height()}, colour);
}

struct Surface {
    int presented = 0;
    std::vector<std::uint32_t> answers;  // results of the next presents, then Ok
    DDXDraw draw;
    // draw is declared after presented and answers, so both are built before the lambda can run.
    // The lambda captures this, so a Surface must not be copied or moved.
    explicit Surface(int w = 64, int h = 48)
        : draw(w, h, [this](const CanvasPixels& px) {
              ++presented;
              EXPECT_NE(px.bits, nullptr);
              // Once the scripted answers run out, every present succeeds.
              if (answers.empty()) return ddresult::Ok;
              const auto r = answers.front();
              answers.erase(answers.begin());
              return r;
          }) {}
};

TEST(DDXErrorText, TableRows) {
    // Each listed code maps to its text. Zero and codes not in the table give "Unknown".
    const std::vector<std::pair<std::uint32_t, std::string>> rows = {
        {0x80004001, "Unsupported"},
        {0x80004005, "E_FAIL"},
        {0x8007000E, "Out of memory"},
        {0x80070057, "E_INVALIDARG"},
        {0x88760005, "Already initialized"},
        {0x887601C2, "Surface lost"},
        {0x88760239, "No HWND"},
        {0x8876024E, "Unsupported mode"},
        {0x887600B4, "No alpha HW"},
        {0x8876017E, "Overlay can'\t clip"},
        {0x8876023A, "HWND subclassed"},
        {0x88760249, "Can't create DC"},
        {0, "Unknown"},
        {0x88760006, "Unknown"},
        {0x88760250, "Unknown"},
        {0xFFFFFFFF, "Unknown"},
    };
    for (const auto& [code, text] : rows)
        EXPECT_EQ(DDErrorText(code), text) << std::hex << code;
}

TEST(DDXDraw, SetUpAndFailures) {
    // A zero width leaves the object not ready with E_INVALIDARG. BeginFrame then fails with
    // "Can't create DC", and EndFrame with no open frame returns true.
    DDXDraw none(0, 10, nullptr);
    EXPECT_FALSE(none.ready);
    EXPECT_EQ(none.lastError, "E_INVALIDARG");
    EXPECT_FALSE(none.BeginFrame());
    EXPECT_EQ(none.lastError, "Can't create DC");
    EXPECT_EQ(none.dc(), nullptr);
    EXPECT_TRUE(none.EndFrame());

    Surface s;
    EXPECT_TRUE(s.draw.ready);
    EXPECT_TRUE(s.draw.lastError.empty());
    EXPECT_EQ(s.draw.BackBuffer().Width(), 64);
    EXPECT_EQ(s.draw.BackBuffer().Height(), 48);
}

// Running count of presents: the first frame makes 1. SurfaceLost then Ok adds 2, making 3. Two
// SurfaceLost results add 2 more, making 5, and EndFrame fails. Any other failure presents once,
// making 6.
TEST(DDXDraw, FramesPresentAndRetryALostSurfaceOnce) {
    Surface s;
    EXPECT_TRUE(s.draw.EndFrame());  // no frame open: nothing presented
    EXPECT_EQ(s.presented, 0);
    ASSERT_TRUE(s.draw.BeginFrame());
    EXPECT_NE(s.draw.dc(), nullptr);
    EXPECT_TRUE(s.draw.EndFrame());
    EXPECT_EQ(s.presented, 1);
    EXPECT_EQ(s.draw.dc(), nullptr);

    s.answers = {ddresult::SurfaceLost};
    s.draw.BeginFrame();
    EXPECT_TRUE(s.draw.EndFrame());
    EXPECT_EQ(s.presented, 3);
    EXPECT_TRUE(s.draw.lastError.empty());

    s.answers = {ddresult::SurfaceLost, ddresult::SurfaceLost};
    s.draw.BeginFrame();
    EXPECT_FALSE(s.draw.EndFrame());
    EXPECT_EQ(s.draw.lastError, "Surface lost");

    s.answers = {ddresult::Surface(440)};
    s.draw.BeginFrame();
    EXPECT_FALSE(s.draw.EndFrame());
    EXPECT_EQ(s.presented, 6);  // no second try for other failures
    EXPECT_EQ(s.draw.lastError, "Surface is obscured");
}

TEST(DDXDraw, BeginFrameFillsWhiteAndDrawingOutsideAFrameDoesNothing) {
    Surface s;
    const std::vector<P> square = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    s.draw.Polygon(square);  // no frame yet
    s.draw.MoveTo(0, 0);
    s.draw.LineTo(60, 40);
    // 64 × 48 = 3072, so every pixel is still white.
    EXPECT_EQ(CountAll(s.draw.BackBuffer(), colours::White), 64 * 48);

    s.draw.BeginFrame();
    s.draw.SetBrush(colours::Red, 0);
    s.draw.Polygon(square);
    s.draw.EndFrame();
    const int red = CountAll(s.draw.BackBuffer(), colours::Red);
    EXPECT_GT(red, 300);
    // The finished frame stays; calls between frames leave it alone.
    s.draw.FillRegion(Region::Rectangle(0, 0, 64, 48));
    s.draw.DrawBitmap(0, 0, -1, -1, Bitmap(5, 5, colours::Blue));
    EXPECT_EQ(CountAll(s.draw.BackBuffer(), colours::Red), red);
    s.draw.BeginFrame();
    EXPECT_EQ(CountAll(s.draw.BackBuffer(), colours::White), 64 * 48);
}

TEST(DDXDraw, PolygonEdgeCases) {
    Surface s;
    s.draw.BeginFrame();
    s.draw.SetPen(colours::Blue, PenStyle::Solid, 1);
    s.draw.SetBrush(colours::Red, 0);
    const P one[] = {{20, 20}};
    s.draw.Polygon(one, 1);
    s.draw.Outline(one, 1);
    EXPECT_EQ(CountAll(s.draw.BackBuffer(), colours::White), 64 * 48);

    // Two points: a segment, no fill.
    const P two[] = {{5, 5}, {25, 5}};
    s.draw.Polygon(two, 2);
    // Row 5 from x 5 to 25 is 21 pixels, so at least 20 must be pen-coloured.
    EXPECT_GE(Count(s.draw.BackBuffer(), {5, 5, 26, 6}, colours::Blue), 20);
    EXPECT_EQ(CountAll(s.draw.BackBuffer(), colours::Red), 0);
    // A one-pixel pen stays on its own row and marks nothing above it.
    EXPECT_EQ(Count(s.draw.BackBuffer(), {0, 0, 64, 5}, colours::Blue), 0);

    // A filled square: brush inside, pen on the edge.
    const std::vector<P> square = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    s.draw.Polygon(square);
    const Canvas& c = s.draw.BackBuffer();
    // Both edge columns, 10 and 40, get the pen, and column 41 does not; the far corner is
    // inclusive.
    EXPECT_EQ(c.Pixel(25, 25), colours::Red);
    EXPECT_EQ(c.Pixel(10, 25), colours::Blue);
    EXPECT_EQ(c.Pixel(40, 25), colours::Blue);
    EXPECT_EQ(c.Pixel(25, 40), colours::Blue);
    EXPECT_EQ(c.Pixel(41, 25), colours::White);

    // Outline alone over a fresh frame.
    s.draw.EndFrame();
    s.draw.BeginFrame();
    s.draw.Outline(square);
    EXPECT_EQ(c.Pixel(25, 25), colours::White);
    EXPECT_EQ(c.Pixel(10, 25), colours::Blue);
}

TEST(DDXDraw, BrushKinds) {
    Surface s;
    s.draw.BeginFrame();
    s.draw.SetPen(colours::Black, PenStyle::Solid, 1);
    const std::vector<P> square = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    // Three full lines across 24 pixels means one hatch line every 8 pixels.
    const PlanRect inside{8, 8, 32, 32};  // 24×24, three hatch periods each way
    const Canvas& c = s.draw.BackBuffer();

    s.draw.SetBrush(colours::Red, 1);  // hollow
    s.draw.Polygon(square);
    EXPECT_EQ(Count(c, inside, colours::White), 24 * 24);

    s.draw.SetBrush(colours::Red, 3);  // vertical hatching
    s.draw.Polygon(square);
    int fullColumns = 0;
    for (int x = inside.left; x < inside.right; ++x) {
        const int n = Count(c, {x, inside.top, x + 1, inside.bottom}, colours::Red);
        EXPECT_TRUE(n == 0 || n == 24) << x;
        fullColumns += n == 24;
    }
    EXPECT_EQ(fullColumns, 3);
    EXPECT_EQ(Count(c, inside, colours::Red) + Count(c, inside, colours::White), 24 * 24);

    // Hatch gaps are painted white rather than left transparent, so the earlier red lines
    // disappear, as checked below.
    s.draw.SetBrush(colours::Blue, 2);  // horizontal hatching over the old drawing: gaps white
    s.draw.Polygon(square);
    int fullRows = 0;
    for (int y = inside.top; y < inside.bottom; ++y) {
        const int n = Count(c, {inside.left, y, inside.right, y + 1}, colours::Blue);
        EXPECT_TRUE(n == 0 || n == 24) << y;
        fullRows += n == 24;
    }
    EXPECT_EQ(fullRows, 3);
    EXPECT_EQ(Count(c, inside, colours::Red), 0);

    s.draw.SetBrush(colours::Lime, 42);  // unknown kinds are solid
    s.draw.Polygon(square);
    EXPECT_EQ(Count(c, inside, colours::Lime), 24 * 24);
    // The stored brush style also records Solid for an unknown kind.
    EXPECT_EQ(s.draw.brushStyle().style, BrushStyle::Solid);
}

TEST(DDXDraw, Pens) {
    Surface s(100, 40);
    const Canvas& c = s.draw.BackBuffer();
    s.draw.BeginFrame();
    s.draw.SetPen(colours::Red, PenStyle::Dot, 1);
    s.draw.MoveTo(0, 5);
    s.draw.LineTo(99, 5);
    // A dotted pen covers only part of the 100-pixel row, between 20 and 80 pixels.
    const int dotted = Count(c, {0, 5, 100, 6}, colours::Red);
    EXPECT_GT(dotted, 20);
    EXPECT_LT(dotted, 80);
    EXPECT_EQ(Count(c, {0, 4, 100, 5}, colours::Red), 0);

    s.draw.SetPen(colours::Blue, PenStyle::Solid, 5);
    s.draw.MoveTo(10, 20);
    s.draw.LineTo(90, 20);
    // A width-5 pen centred on y = 20 covers rows 18 to 22; rows 16 and 24 stay white.
    for (int y = 18; y <= 22; ++y)
        EXPECT_EQ(c.Pixel(50, y), colours::Blue) << y;
    EXPECT_EQ(c.Pixel(50, 16), colours::White);
    EXPECT_EQ(c.Pixel(50, 24), colours::White);
}

TEST(DDXDraw, PenAndBrushMadeInAFrameServeTheNextFrames) {
    Surface s;
    const Canvas& c = s.draw.BackBuffer();
    const std::vector<P> square = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};

    // Before any pen was made in a frame the defaults apply: black pen, white brush, even
    // when a brush was made in a frame.
    s.draw.SetPen(colours::Red, PenStyle::Solid, 1);  // outside a frame: logical only
    EXPECT_EQ(s.draw.penStyle().colour, colours::Red);
    s.draw.BeginFrame();
    s.draw.Polygon(square);
    // The first frame draws with the default black pen and white brush even though red was set
    // earlier.
    EXPECT_EQ(c.Pixel(10, 20), colours::Black);
    EXPECT_EQ(c.Pixel(20, 20), colours::White);
    s.draw.SetBrush(colours::Lime, 0);
    s.draw.EndFrame();
    s.draw.BeginFrame();
    s.draw.Polygon(square);
    // The Lime brush made in the previous frame is still not used, because no pen had been made in
    // a frame yet.
    EXPECT_EQ(c.Pixel(20, 20), colours::White);
    EXPECT_EQ(c.Pixel(10, 20), colours::Black);

    // Made in a frame, the pen and then the brush are taken up by the next frame.
    s.draw.SetPen(colours::Blue, PenStyle::Solid, 1);
    s.draw.SetBrush(colours::Red, 0);
    s.draw.EndFrame();
    s.draw.SetPen(colours::Lime, PenStyle::Solid, 3);  // between frames: logical only
    EXPECT_EQ(s.draw.penStyle(), (Pen{PenStyle::Solid, 3, colours::Lime}));
    s.draw.BeginFrame();
    s.draw.Polygon(square);
    // Blue and Red, made in the previous frame, are now in effect; the Lime pen set between frames
    // draws nothing.
    EXPECT_EQ(c.Pixel(10, 20), colours::Blue);
    EXPECT_EQ(c.Pixel(20, 20), colours::Red);
}

TEST(DDXDraw, RegionsFilledAndFramed) {
    Surface s;
    const Canvas& c = s.draw.BackBuffer();
    s.draw.BeginFrame();
    s.draw.SetPen(colours::Black, PenStyle::Solid, 1);
    s.draw.SetBrush(colours::Blue, 0);
    const Region room = Region::Rectangle(10, 10, 30, 20).United(Region::Rectangle(10, 20, 20, 30));
    s.draw.FillRegion(room);
    // The L-shaped region is 20 × 10 plus 10 × 10, which is 300 pixels.
    EXPECT_EQ(CountAll(c, colours::Blue), 20 * 10 + 10 * 10);
    EXPECT_EQ(c.Pixel(25, 25), colours::White);

    s.draw.EndFrame();
    s.draw.BeginFrame();
    s.draw.SetBrush(colours::Black, 0);
    s.draw.FrameRegion(Region::Rectangle(10, 10, 20, 20), 2);
    // A 2-pixel frame on a 10 × 10 square leaves a 6 × 6 hole: 100 − 36 = 64 black pixels.
    EXPECT_EQ(CountAll(c, colours::Black), 100 - 36);
    EXPECT_EQ(c.Pixel(11, 11), colours::Black);
    EXPECT_EQ(c.Pixel(12, 12), colours::White);
    EXPECT_EQ(c.Pixel(9, 9), colours::White);
    // A missing region draws nothing.
    s.draw.FillRegion(Region());
    s.draw.FrameRegion(Region(), 1);
    EXPECT_EQ(CountAll(c, colours::Black), 100 - 36);
}

TEST(DDXDraw, DrawBitmapMasksTheTransparentColour) {
    Surface s;
    const Canvas& c = s.draw.BackBuffer();
    Bitmap picture(6, 4, colours::White);
    picture.FillRect({1, 1, 5, 3}, colours::Blue);
    picture.transparent = true;
    picture.transparentColour = colours::White;

    s.draw.BeginFrame();
    s.draw.SetBrush(colours::Red, 0);
    s.draw.FillRegion(Region::Rectangle(0, 0, 64, 48));
    s.draw.DrawBitmap(10, 10, -1, -1, picture);  // own size
    // The 6 × 4 picture has a 4 × 2 blue centre, which gives 8 pixels; its white border is the
    // transparent colour and is skipped.
    EXPECT_EQ(Count(c, {0, 0, 64, 48}, colours::Blue), 8);
    EXPECT_EQ(c.Pixel(11, 11), colours::Blue);
    EXPECT_EQ(c.Pixel(10, 10), colours::Red);  // the white border is left out
    EXPECT_EQ(c.Pixel(15, 13), colours::Red);

    // Stretched to twice the size.
    s.draw.DrawBitmap(30, 20, 42, 28, picture);
    // Stretched to 12 × 8, the blue centre becomes 8 × 4 = 32 pixels.
    EXPECT_EQ(Count(c, {30, 20, 42, 28}, colours::Blue), 32);
    EXPECT_EQ(c.Pixel(32, 22), colours::Blue);
    EXPECT_EQ(c.Pixel(31, 21), colours::Red);

    // Only right given: the bitmap's own height, squeezed to 3 columns (source columns 0, 2, 4).
    s.draw.DrawBitmap(50, 0, 53, -1, picture);
    // Source columns 2 and 4 are blue over 2 rows, which gives 4 blue pixels. The strip from x 50
    // to 63 is 14 columns by 48 rows.
    EXPECT_EQ(Count(c, {50, 0, 64, 48}, colours::Blue), 2 * 2);
    EXPECT_EQ(Count(c, {50, 0, 64, 48}, colours::Red), 14 * 48 - 2 * 2);

    // Partly outside the surface.
    s.draw.DrawBitmap(-2, 45, -1, -1, picture);
    // The picture is clipped at the surface edge. Pixel (0, 46) comes from source (2, 1), which is
    // blue.
    EXPECT_EQ(c.Pixel(0, 46), colours::Blue);
}

}  // namespace
}  // namespace ardelio

namespace ardelio {
namespace {

TEST(DDXDraw, AbsurdCoordinatesAreHarmless) {
    // Damaged project data can put anything into the plan; drawing must stay defined.
    DDXDraw draw(80, 60, nullptr);
    draw.BeginFrame();
    draw.SetPen(colours::Red, PenStyle::Dot, 1);
    draw.SetBrush(colours::Blue, 3);
    const std::vector<PlanPoint> wild = {{-2000000000, -2000000000}, {2000000000, 5}, {7, 2000000000}};
    // A polygon, a line, a very wide frame and stretched bitmaps with coordinates near the int
    // limits must draw without failing.
    draw.Polygon(wild);
    draw.MoveTo(-2147483647, 3);
    draw.LineTo(2147483647, 40);
    draw.FrameRegion(Region::Rectangle(-2000000000, -2000000000, 2000000000, 2000000000), 1000000);
    Bitmap red(10, 10, colours::Red);
    draw.DrawBitmap(-2000000000, -2000000000, 2000000000, 2000000000, red);
    draw.DrawBitmap(5, 5, 2147483647, -1, red);
    // With no present callback, EndFrame still reports success.
    EXPECT_TRUE(draw.EndFrame());
    EXPECT_EQ(draw.BackBuffer().Pixel(40, 30), colours::Red);  // the stretched bitmap covers the surface
    // Coordinates are clamped to ±kPlanCoordinateLimit, so this rectangle's bounding box spans
    // exactly twice the limit.
    EXPECT_EQ(Region::Rectangle(-2000000000, 0, 2000000000, 1).BoundingBox().Width(),
              2 * kPlanCoordinateLimit);
}

}  // namespace
}  // namespace ardelio
