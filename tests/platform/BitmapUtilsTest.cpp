#include "platform/BitmapUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ardelio {
namespace {

Bitmap Graded(int w, int h) {
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RgbColour(x * 10, y * 10, 7));
    return b;
}

TEST(RotateBitmap, ZeroIsAnIdenticalCopy) {
    const Bitmap src = Graded(17, 9);
    Bitmap dst(3, 3);
    ASSERT_TRUE(RotateBitmap(src, dst, 0));
    EXPECT_EQ(dst, src);
}

TEST(RotateBitmap, QuarterTurnsAndDiagonals) {
    const Bitmap src = Graded(6, 4);
    Bitmap dst;
    // 90 degrees turns counter-clockwise on the plan (y down). The float angle leaves a sliver
    // of a pixel, so the box may be one pixel larger; that pixel stays white.
    ASSERT_TRUE(RotateBitmap(src, dst, 90));
    ASSERT_GE(dst.Width(), 4);
    ASSERT_LE(dst.Width(), 5);
    ASSERT_GE(dst.Height(), 6);
    ASSERT_LE(dst.Height(), 7);
    const Bitmap ccw = Rotated90CounterClockwise(src);
    int matches = 0;
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            const Colour p = dst.Pixel(x, y);
            if (p == colours::White) continue;
            // Each turned pixel sits at most one pixel from its place in the exact turn.
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near = near || (ccw.Contains(x + dx, y + dy) && ccw.Pixel(x + dx, y + dy) == p);
            EXPECT_TRUE(near) << x << "," << y;
            ++matches;
        }
    // Truncation toward zero repeats the edge row into the extra sliver.
    EXPECT_GE(matches, 24);

    // 45 degrees: a 10×10 square needs a box of ceil(10·√2) = 15, white in the corners.
    ASSERT_TRUE(RotateBitmap(Bitmap(10, 10, colours::Red), dst, 45));
    EXPECT_EQ(dst.Width(), 15);
    EXPECT_EQ(dst.Height(), 15);
    EXPECT_EQ(dst.Pixel(0, 0), colours::White);
    EXPECT_EQ(dst.Pixel(14, 14), colours::White);
    EXPECT_EQ(dst.Pixel(7, 7), colours::Red);

    // An empty source gives an empty destination.
    ASSERT_TRUE(RotateBitmap(Bitmap(), dst, 30));
    EXPECT_TRUE(dst.IsEmpty());
}

TEST(ThresholdChannel, OnlyTheChosenByteChanges) {
    struct Case {
        int value, low, high, channel;
        Colour expected;
    };
    const std::vector<Case> cases = {
        {255, 0, 255, 0, RgbColour(255, 255, 0)},    // white: blue at the bound → 0, yellow
        {255, 0, 255, 2, RgbColour(0, 255, 255)},    // red channel → aqua
        {100, 0, 255, 1, RgbColour(100, 255, 100)},  // inside the range → 255
        {0, 0, 255, 1, RgbColour(0, 0, 0)},          // at the low bound → 0
        {100, 100, 200, 0, RgbColour(100, 100, 0)}, {101, 100, 200, 0, RgbColour(101, 101, 255)},
        {100, 0, 255, 7, RgbColour(100, 100, 100)},  // no such channel: nothing changes
    };
    for (const auto& c : cases) {
        const auto v = static_cast<std::uint8_t>(c.value);
        Bitmap b(2, 2, RgbColour(v, v, v));
        ThresholdChannel(b, c.low, c.high, c.channel);
        EXPECT_EQ(b.Pixel(1, 1), c.expected) << c.value << " " << c.low << " " << c.high << " " << c.channel;
    }
}

TEST(RecolourNearWhite, SumsAboveSevenFourteenBelowPureWhite) {
    struct Case {
        Colour in;
        bool recoloured;
    };
    const std::vector<Case> cases = {
        {RgbColour(250, 250, 250), true},  {RgbColour(255, 255, 255), false},  // 765
        {RgbColour(238, 238, 238), false},                                     // 714
        {RgbColour(239, 238, 238), true},                                      // 715
        {RgbColour(255, 255, 254), true},                                      // 764
        {RgbColour(255, 255, 0), false},
    };
    for (const auto& c : cases) {
        Bitmap b(1, 1, c.in);
        RecolourNearWhite(b, colours::White);
        EXPECT_EQ(b.Pixel(0, 0), c.recoloured ? colours::White : c.in) << std::hex << c.in;
        Bitmap navy(1, 1, c.in);
        RecolourNearWhite(navy, colours::Navy);
        EXPECT_EQ(navy.Pixel(0, 0) == colours::Navy, c.recoloured) << std::hex << c.in;
    }
}

const Colour kTolerance = RgbColour(16, 16, 16);

TEST(RegionFromBitmap, EdgeCases) {
    // Entirely transparent → empty.
    EXPECT_TRUE(RegionFromBitmap(Bitmap(40, 30, colours::White), colours::White, kTolerance).IsEmpty());
    EXPECT_TRUE(RegionFromBitmap(Bitmap(), colours::White, kTolerance).IsEmpty());

    Bitmap b(20, 10, colours::White);
    for (int y = 0; y < 10; ++y)
        b.SetPixel(2, y, colours::Black);        // 1 pixel wide vertical line
    b.FillRect({5, 1, 7, 3}, colours::Black);    // 2 wide: dropped
    b.FillRect({10, 4, 13, 6}, colours::Black);  // 3 wide: kept
    b.FillRect({15, 8, 20, 9}, colours::Black);  // run to the right edge
    const Region r = RegionFromBitmap(b, colours::White, kTolerance);
    EXPECT_EQ(r, Region::Rectangle(10, 4, 13, 6).United(Region::Rectangle(15, 8, 20, 9)));
    EXPECT_FALSE(r.Contains(2, 5));
}

TEST(RegionFromBitmap, ToleranceRangePerChannel) {
    struct Case {
        std::string name;
        Colour transparent, tolerance, pixel;
        bool opaque;
    };
    const std::vector<Case> cases = {
        {"white with 16: only pure white is transparent", colours::White, kTolerance,
         RgbColour(254, 255, 255), true},
        {"black with 16: 16 is still transparent", colours::Black, kTolerance, RgbColour(16, 0, 16), false},
        {"black with 16: 17 is not", colours::Black, kTolerance, RgbColour(0, 17, 0), true},
        {"below the transparent value", RgbColour(100, 100, 100), kTolerance, RgbColour(99, 100, 100), true},
        {"per channel tolerance", RgbColour(100, 100, 100), RgbColour(0, 50, 0), RgbColour(100, 150, 100),
         false},
        {"per channel tolerance, other channel", RgbColour(100, 100, 100), RgbColour(0, 50, 0),
         RgbColour(101, 100, 100), true},
    };
    for (const auto& c : cases) {
        Bitmap b(5, 1, c.pixel);
        EXPECT_EQ(!RegionFromBitmap(b, c.transparent, c.tolerance).IsEmpty(), c.opaque) << c.name;
    }
}

TEST(RegionFromBitmap, ManyRowsAcrossBlocks) {
    // A disc of radius 600 has more than 2000 row runs when every row is split in two.
    const int size = 1200;
    Bitmap b(size, size, colours::White);
    std::vector<PlanRect> expected;
    for (int y = 0; y < size; ++y) {
        const int dy = y - size / 2;
        const int half = static_cast<int>(std::sqrt(double(size / 2) * (size / 2) - double(dy) * dy));
        const PlanRect left{size / 2 - half, y, size / 2 - 1, y + 1},
            right{size / 2 + 1, y, size / 2 + half, y + 1};
        for (const auto& r : {left, right}) {
            if (r.Width() <= 0) continue;
            b.FillRect(r, colours::Navy);
            if (r.Width() >= 3) expected.push_back(r);
        }
    }
    ASSERT_GT(expected.size(), 2000u);
    const Region r = RegionFromBitmap(b, colours::White, kTolerance);
    Region built = Region::Empty();
    for (const auto& rect : expected)
        built = built.United(Region::Rectangle(rect));
    EXPECT_EQ(r, built);
    EXPECT_FALSE(r.Contains(size / 2, size / 2));
    EXPECT_TRUE(r.Contains(size / 2 - 10, size / 2));
}

}  // namespace
}  // namespace ardelio
