#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelio {
namespace {

// A one-row grey bitmap from the given values.
Bitmap GreyRow(const std::vector<int>& values) {
    Bitmap b(static_cast<int>(values.size()), 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto v = static_cast<std::uint8_t>(values[i]);
        b.SetPixel(static_cast<int>(i), 0, RgbColour(v, v, v));
    }
    return b;
}

std::vector<int> GreyValues(const Bitmap& b) {
    std::vector<int> out;
    for (int x = 0; x < b.Width(); ++x)
        out.push_back(RedOf(b.Pixel(x, 0)));
    return out;
}

Bitmap Numbered(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RgbColour(x, y, x * 16 + y));
    return b;
}

TEST(Bitmap, LayoutIsBgrRowsPaddedToFourBytes) {
    Bitmap b(3, 2);
    EXPECT_EQ(b.Stride(), 12u);
    b.SetPixel(1, 1, RgbColour(10, 20, 30));
    const std::uint8_t* p = b.ScanLine(1) + 3;
    EXPECT_EQ(p[0], 30);  // blue
    EXPECT_EQ(p[1], 20);
    EXPECT_EQ(p[2], 10);  // red
    EXPECT_EQ(b.Pixel(1, 1), RgbColour(10, 20, 30));
    EXPECT_EQ(b.Pixel(-1, 0), colours::Black);
    b.SetPixel(5, 5, colours::White);  // ignored
    EXPECT_EQ(Bitmap(5, 1).Stride(), 16u);
    EXPECT_TRUE(Bitmap(-3, 4).IsEmpty());
}

TEST(Bitmap, SetSizeKeepsTheOverlap) {
    Bitmap b = Numbered(4, 4);
    b.SetSize(6, 2);
    EXPECT_EQ(b.Pixel(3, 1), RgbColour(3, 1, 49));
    EXPECT_EQ(b.Pixel(5, 1), colours::Black);
}

TEST(Bitmap, FillDrawAndStretch) {
    Bitmap b(4, 3, colours::White);
    b.FillRect({-5, 1, 2, 9}, colours::Red);
    EXPECT_EQ(b.Pixel(0, 0), colours::White);
    EXPECT_EQ(b.Pixel(1, 2), colours::Red);
    EXPECT_EQ(b.Pixel(2, 2), colours::White);

    Bitmap canvas(5, 5, colours::White);
    canvas.Draw(3, -1, Numbered(3, 3));  // clipped on two sides
    EXPECT_EQ(canvas.Pixel(3, 0), RgbColour(0, 1, 1));
    EXPECT_EQ(canvas.Pixel(4, 1), RgbColour(1, 2, 18));
    EXPECT_EQ(canvas.Pixel(2, 0), colours::White);

    // 2x2 stretched to 4x4: every source pixel becomes a 2x2 block.
    const Bitmap small = Numbered(2, 2);
    Bitmap big(4, 4);
    StretchCopy(small, big);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.Pixel(x, y), small.Pixel(x / 2, y / 2));
    // And back down by taking every other pixel.
    Bitmap back(2, 2);
    StretchCopy(big, back);
    EXPECT_EQ(back, small);
}

TEST(Bitmap, TurnsAndMirrors) {
    const Bitmap src = Numbered(3, 2);  // 3 wide, 2 high
    const Bitmap cw = Rotated90Clockwise(src);
    ASSERT_EQ(cw.Width(), 2);
    ASSERT_EQ(cw.Height(), 3);
    EXPECT_EQ(cw.Pixel(1, 0), src.Pixel(0, 0));  // top-left goes to top-right
    EXPECT_EQ(cw.Pixel(0, 0), src.Pixel(0, 1));
    EXPECT_EQ(cw.Pixel(0, 2), src.Pixel(2, 1));
    const Bitmap ccw = Rotated90CounterClockwise(src);
    EXPECT_EQ(ccw.Pixel(0, 2), src.Pixel(0, 0));  // top-left goes to bottom-left
    EXPECT_EQ(ccw.Pixel(1, 0), src.Pixel(2, 1));
    EXPECT_EQ(Rotated90Clockwise(cw), Rotated180(src));
    EXPECT_EQ(Rotated90CounterClockwise(cw), src);

    Bitmap h = src;
    MirrorHorizontally(h);
    EXPECT_EQ(h.Pixel(0, 0), src.Pixel(2, 0));
    EXPECT_EQ(h.Pixel(1, 1), src.Pixel(1, 1));
    Bitmap v = src;
    MirrorVertically(v);
    EXPECT_EQ(v.Pixel(2, 0), src.Pixel(2, 1));
    MirrorHorizontally(v);
    EXPECT_EQ(v, Rotated180(src));

    Bitmap t = src;
    t.transparent = true;
    t.transparentColour = colours::Aqua;
    EXPECT_TRUE(Rotated90Clockwise(t).transparent);
    EXPECT_EQ(Rotated90Clockwise(t).transparentColour, colours::Aqua);
}

struct LanczosCase {
    std::string name;
    std::vector<int> src;
    int width;
    std::vector<int> expected;
};

// L(x) = 3 sin(pi x) sin(pi x / 3) / (pi x)^2:
// L(0.25) = 0.89007, L(0.75) = 0.27019, L(1.25) = -0.13287, L(1.75) = -0.06779, L(2.25) = 0.03002,
// L(2.75) = 0.00736.
TEST(Lanczos3, HandWorkedRows) {
    const std::vector<LanczosCase> cases = {
        // Output 0 centred at 0.25: source 0 (clamped left) weighs L(2.75)+L(1.75)+L(0.75)+L(0.25)
        // = 1.09983, source 1 weighs L(1.25)+L(2.25) = -0.10285; 255·-0.10285/0.99698 < 0 → 0.
        // Output 1 centred at 0.75: source 1 weighs L(0.75)+L(1.75)+L(2.75) = 0.20976;
        // 255·0.20976/0.99698 = 53.65 → 54. The other half mirrors it.
        {"2 to 4", {0, 255}, 4, {0, 54, 201, 255}},
        // Halving widens the filter to 6 source pixels: output 0 centred at 1.0 takes the distances
        // (j − 0.5)/2; sources 2 and 3 (clamped right) weigh L(0.75)+L(1.25)+L(1.75)+L(2.25)+L(2.75)
        // = 0.10691 of 1.99396 → 255·0.05361 = 13.67 → 14; output 1 mirrors it: 241.
        {"4 to 2 step", {0, 0, 255, 255}, 2, {14, 241}},
        // Same weights: a 0.99698 (six clamped taps), b L(0.25) = 0.89007, c L(0.75) = 0.27019,
        // d -0.16328; (100·0.89007 + 200·0.27019 − 50·0.16328)/1.99396 = 67.65 → 68.
        {"4 to 2 mixed", {0, 100, 200, 50}, 2, {68, 128}},
        {"3 to 5", {10, 200, 30}, 5, {0, 98, 200, 113, 9}},
        {"same size is a copy", {3, 250, 7, 128}, 4, {3, 250, 7, 128}},
        {"constant stays constant", {77, 77, 77, 77, 77, 77, 77}, 3, {77, 77, 77}},
    };
    for (const auto& c : cases) {
        const Bitmap out = ResampledLanczos3(GreyRow(c.src), c.width, 1);
        EXPECT_EQ(GreyValues(out), c.expected) << c.name;
    }
}

TEST(Lanczos3, SeparableInTwoDimensions) {
    // A column resampled alone equals the row case turned.
    Bitmap column = Rotated90Clockwise(GreyRow({0, 0, 255, 255}));
    const Bitmap out = ResampledLanczos3(column, 1, 2);
    EXPECT_EQ(RedOf(out.Pixel(0, 0)), 14);
    EXPECT_EQ(RedOf(out.Pixel(0, 1)), 241);
    // Channels are independent.
    Bitmap colour(4, 4, RgbColour(10, 120, 240));
    const Bitmap shrunk = ResampledLanczos3(colour, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(shrunk.Pixel(x, y), RgbColour(10, 120, 240));
    // An empty source leaves the destination alone.
    Bitmap dst(2, 2, colours::Red);
    ResampleLanczos3(Bitmap(), dst);
    EXPECT_EQ(dst.Pixel(1, 1), colours::Red);
}

}  // namespace
}  // namespace ardelio

namespace ardelio {
namespace {

TEST(Bitmap, AbsurdPlacesAreHarmless) {
    Bitmap canvas(8, 8, colours::White);
    const Bitmap red(4, 4, colours::Red);
    canvas.Draw(2147483647, 2147483647, red);
    canvas.Draw(-2147483647 - 1, 0, red);
    EXPECT_EQ(canvas, Bitmap(8, 8, colours::White));
    canvas.StretchDraw({-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, red);
    EXPECT_EQ(canvas, Bitmap(8, 8, colours::Red));
    canvas.FillRect({-2147483647 - 1, 0, 2147483647, 1}, colours::Blue);
    EXPECT_EQ(canvas.Pixel(7, 0), colours::Blue);
}

}  // namespace
}  // namespace ardelio
