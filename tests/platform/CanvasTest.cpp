/*
 * Tests a drawing surface. A new canvas starts white with the default pen and brush, and a
 * zero-sized one ignores drawing and refuses to save. Text lands where expected whether drawn
 * level or turned, and a drawing can be copied to a bitmap and saved as JPEG or PNG but not GIF.
 * Ink measures where drawing landed by scanning for non-white pixels, so each check draws on a
 * canvas that is white beforehand.
 */
#include "platform/Canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/Picture.h"

namespace ardelio {
namespace {

// Bounding box of the pixels that are not white.
PlanRect Ink(const Canvas& c) {
    // The box starts inverted, with left and top at the far edges and right and bottom at zero, so
    // the first non-white pixel sets all four sides; with no ink at all it stays inverted.
    PlanRect box{c.Width(), c.Height(), 0, 0};
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Pixel(x, y) != colours::White) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive, hence the +1: a single ink pixel at (3, 4) gives
                // the box {3, 4, 4, 5}.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST(Canvas, NewCanvasIsWhiteAndEmptyOnesAreHarmless) {
    Canvas c(20, 10);
    ASSERT_FALSE(c.IsNull());
    EXPECT_EQ(c.Pixel(19, 9), colours::White);
    // A read outside the canvas returns black rather than failing; (20, 9) is one column past the
    // last.
    EXPECT_EQ(c.Pixel(20, 9), colours::Black);  // outside
    EXPECT_EQ(c.CurrentPen(), Pen{});
    EXPECT_EQ(c.CurrentBrush(), Brush{});
    // A zero width makes a null canvas, and every call below must then do nothing harmful.
    Canvas none(0, 5);
    EXPECT_TRUE(none.IsNull());
    none.Fill(colours::Red);
    none.LineTo(3, 3);
    none.DrawText(0, 0, "x");
    EXPECT_FALSE(none.SaveToFile("/nonexistent/never.png"));
    EXPECT_EQ(none.Pixels().bits, nullptr);
}

TEST(Canvas, TextLevelAndTurned) {
    Canvas c(200, 200);
    Font font;
    font.pixelHeight = 16;
    c.SetFont(font);
    const int w = c.TextWidth("1000");
    const int h = c.TextHeight("1000");
    ASSERT_GT(w, 10) << "no font could be loaded";
    EXPECT_GT(h, 8);
    c.DrawText(20, 30, "1000");
    const PlanRect level = Ink(c);
    EXPECT_GE(level.left, 20);
    EXPECT_GE(level.top, 30);
    EXPECT_GT(level.Width(), level.Height());

    // Turned by 90 degrees counter-clockwise about its corner: it rises from (100, 150).
    c.Fill(colours::White);
    c.DrawText(100, 150, "1000", 90);
    const PlanRect turned = Ink(c);
    EXPECT_GT(turned.Height(), turned.Width());
    // The text rises from row 150, so its ink ends on or above that row; the box's bottom is
    // exclusive, hence 151.
    EXPECT_LE(turned.bottom, 151);
    EXPECT_GE(turned.left, 100);
}

TEST(Canvas, SavedPicturesReadBack) {
    Canvas c(40, 30);
    c.SetBrush({BrushStyle::Solid, colours::Blue});
    c.FillRect({0, 0, 20, 30}, c.CurrentBrush());
    const Bitmap b = c.ToBitmap();
    EXPECT_EQ(b.Pixel(5, 5), colours::Blue);
    EXPECT_EQ(b.Pixel(30, 5), colours::White);

    const auto dir =
        std::filesystem::temp_directory_path() / ("ardelio_canvas_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // An upper-case extension still selects JPEG; 95 is the quality.
    ASSERT_TRUE(c.SaveToFile((dir / "plan.JPG").string(), 95));
    Bitmap read;
    ASSERT_TRUE(ReadPictureFile((dir / "plan.JPG").string(), read));
    EXPECT_EQ(read.Width(), 40);
    // JPEG is lossy, so the blue channel only has to come within 8 of full.
    EXPECT_LT(std::abs(BlueOf(read.Pixel(5, 5)) - 255), 8);
    ASSERT_TRUE(c.SaveToFile((dir / "plan.png").string()));
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(ReadFileBytes((dir / "plan.png").string(), png));
    ASSERT_GT(png.size(), 8u);
    // Byte 1 of the PNG signature is 'P'.
    EXPECT_EQ(png[1], 'P');
    // Writing GIF is not supported, so the save reports failure.
    EXPECT_FALSE(c.SaveToFile((dir / "plan.gif").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardelio
