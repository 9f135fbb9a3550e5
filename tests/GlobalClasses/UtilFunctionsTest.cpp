/*
 * Tests the geometry and text helpers with case tables checked in loops. It covers rounding with
 * clamping, distances and vector products at a vertex, angles, projections, rotation in the plane
 * and about a 3-D axis, perpendicular offsets of segments, line intersection, and Polish
 * upper-casing of characters and UTF-8 texts. Each loop streams its case's inputs into the failure
 * message through the IntPoint printer defined first, so a failing row can be found.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

// Prints an IntPoint as (x, y), so every test below can stream points into its failure messages.
std::ostream& operator<<(std::ostream& out, const IntPoint& p) {
    return out << '(' << p.x << ", " << p.y << ')';
}

namespace {

// π to double precision, against which AngleOf is checked within 1e-12.
constexpr double kPi = 3.141592653589793;

TEST(UtilFunctions, AbsValue) {
    EXPECT_EQ(AbsValue(-3), 3);
    EXPECT_EQ(AbsValue(3), 3);
    EXPECT_EQ(AbsValue(-2.5), 2.5);
    EXPECT_EQ(AbsValue(0.0f), 0.0f);
}

// RoundHalfAway sends halves away from zero (2.5 to 3, −2.5 to −3), while TruncateToInt drops the
// fraction toward zero (−7.9 to −7). Both clamp ±1e20 to INT_MAX and INT_MIN and give 0 for NaN.
TEST(UtilFunctions, RoundHalfAwayAndTruncate) {
    const struct {
        double x;
        int rounded;
        int truncated;
    } cases[] = {
        {0.5, 1, 0},
        {-0.5, -1, 0},
        {2.5, 3, 2},
        {-2.5, -3, -2},
        {1.4999, 1, 1},
        {-1.4999, -1, -1},
        {0, 0, 0},
        {2.4, 2, 2},
        {7.9, 8, 7},
        {-7.9, -8, -7},
        {1e20, INT_MAX, INT_MAX},
        {-1e20, INT_MIN, INT_MIN},
        {std::nan(""), 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfAway(c.x), c.rounded) << c.x;
        EXPECT_EQ(TruncateToInt(c.x), c.truncated) << c.x;
    }
}

// IntegerDistance is the Euclidean distance: (−1, −1) to (2, 3) has differences 3 and 4, giving 5.
// The 30000 case needs 60000² · 2 = 7.2e9, far beyond the 2.1e9 a 32-bit int holds.
TEST(UtilFunctions, IntegerDistance) {
    const struct {
        IntPoint p, q;
        double distance;
    } cases[] = {
        {{7, -3}, {7, -3}, 0},
        {{0, 0}, {3, 4}, 5},
        {{-1, -1}, {2, 3}, 5},
        {{0, 0}, {0, -9}, 9},
        // Far beyond what 32-bit arithmetic holds: still the true distance.
        {{-30000, -30000}, {30000, 30000}, 60000 * std::sqrt(2.0)},
        // The farthest points there are: differences of 33 bits, squares beyond 64.
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, 4294967295.0 * std::sqrt(2.0)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(IntegerDistance(c.p, c.q), c.distance) << c.p << c.q;
}

// Both take the middle point as the vertex and work on a − v and b − v. For a (3, 4), v (1, 1) and
// b (4, 1) these are (2, 3) and (3, 0), so the dot product is 6 and the cross product is 2·0 − 3·3
// = −9.
TEST(UtilFunctions, DotAndCrossAtVertex) {
    EXPECT_EQ(DotAt({1, 0}, {0, 0}, {0, 1}), 0);
    EXPECT_EQ(CrossAt({1, 0}, {0, 0}, {0, 1}), 1);
    EXPECT_EQ(DotAt({3, 4}, {1, 1}, {4, 1}), 6);
    EXPECT_EQ(CrossAt({3, 4}, {1, 1}, {4, 1}), -9);
    // Products beyond the int range stay exact in doubles.
    EXPECT_EQ(DotAt({100000, 0}, {0, 0}, {100000, 0}), 1e10);
}

// AngleOf takes y before x and answers in radians from −π to π like atan2, with two exceptions:
// (0, 0) gives π/2, and an x of 0.00005 counts as zero. atan2 would give about 5e-5 below π/2,
// well outside the 1e-12 tolerance.
TEST(UtilFunctions, AngleOf) {
    const struct {
        double y, x, radians;
    } cases[] = {
        {1, 0, kPi / 2},        {0, 1, 0},       {0, -1, kPi},
        {-1, 0, -kPi / 2},      {1, 1, kPi / 4}, {1, -1, 3 * kPi / 4},
        {-1, -1, -3 * kPi / 4}, {0, 0, kPi / 2}, {1, 0.00005, kPi / 2},
        {-1, 1, -kPi / 4},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AngleOf(c.y, c.x), c.radians, 1e-12) << c.y << ' ' << c.x;
}

// The angle turns counterclockwise from ray v→a to ray v→b, so swapping a and b turns 90 into 270,
// and b at (1, −1) gives 315 rather than −45.
TEST(UtilFunctions, AngleAtGivesWholeDegreesFrom0To360) {
    const struct {
        IntPoint a, v, b;
        int degrees;
    } cases[] = {
        {{1, 0}, {0, 0}, {0, 1}, 90},       {{0, 1}, {0, 0}, {1, 0}, 270},  {{1, 0}, {0, 0}, {5, 0}, 0},
        {{1, 0}, {0, 0}, {-1, 0}, 180},     {{1, 0}, {0, 0}, {1, 1}, 45},   {{1, 0}, {0, 0}, {1, -1}, 315},
        {{11, 10}, {10, 10}, {10, 11}, 90}, {{10, 0}, {0, 0}, {10, 6}, 31},  // 30.96 rounds to 31
    };
    for (const auto& c : cases)
        EXPECT_EQ(AngleAt(c.a, c.v, c.b), c.degrees) << c.a << c.v << c.b;
}

// The factor places the foot of b on the line from v through a, as a share of v→a. For a (10, 0)
// and b (5, 7) it is (5·10 + 7·0) / 10² = 0.5; points behind v give negative factors and points
// beyond a give factors above 1.
TEST(UtilFunctions, ProjectionFactor) {
    const struct {
        IntPoint a, v, b;
        double factor;
    } cases[] = {
        {{10, 0}, {0, 0}, {5, 7}, 0.5}, {{10, 0}, {0, 0}, {20, 3}, 2.0}, {{10, 0}, {0, 0}, {-5, 1}, -0.5},
        {{3, 4}, {0, 0}, {3, 4}, 1.0},  {{2, 2}, {2, 2}, {9, 9}, 0.0},  // no segment: the foot is at v
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ProjectionFactor(c.a, c.v, c.b), c.factor, 1e-12) << c.a << c.v << c.b;
}

// The angle is in degrees, counterclockwise about c. At 45° the exact ±7.07 becomes ±7 on both
// sides, which is truncation toward zero rather than flooring. A point on the centre stays put for
// any angle.
TEST(UtilFunctions, RotatePointTruncatesTowardZero) {
    const struct {
        IntPoint p, c;
        double angle;
        IntPoint expected;
    } cases[] = {
        {{10, 0}, {0, 0}, 90, {0, 10}}, {{10, 0}, {0, 0}, 180, {-10, 0}}, {{10, 0}, {0, 0}, 270, {0, -10}},
        {{15, 5}, {5, 5}, 90, {5, 15}}, {{10, 0}, {0, 0}, 45, {7, 7}},    {{-10, 0}, {0, 0}, 45, {-7, -7}},
        {{10, 0}, {0, 0}, 0, {10, 0}},  {{3, 4}, {3, 4}, 123, {3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RotatePoint(c.p, c.c, c.angle), c.expected) << c.p << c.angle;
}

// Angles are in degrees, and e need not be a unit vector: (0, 0, 5) and (2, 0, 0) act as the z and
// x axes. A turn of 120° about (1, 1, 1) carries x onto y.
TEST(UtilFunctions, RotatePointAboutAxis) {
    const struct {
        Point3 p;
        double angle;
        Point3 o, e, expected;
    } cases[] = {
        {{1, 0, 0, true}, 90, {0, 0, 0}, {0, 0, 5}, {0, 1, 0}},
        {{0, 1, 0}, 90, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}},
        {{2, 1, 7}, 180, {1, 1, 0}, {1, 1, 1}, {0, 1, 7}},
        {{1, 0, 0}, 120, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}},
        // A zero axis is used as it is: o + (p − o)·cos.
        {{3, 1, 1}, 60, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}},
    };
    // The first case marks its input edge true, yet every result must come back with edge false.
    // In the zero-axis row, (1, 1, 1) + (2, 0, 0)·0.5 gives (2, 1, 1).
    for (const auto& c : cases) {
        const Point3 r = RotatePointAboutAxis(c.p, c.angle, c.o, c.e);
        EXPECT_NEAR(r.x, c.expected.x, 1e-12);
        EXPECT_NEAR(r.y, c.expected.y, 1e-12);
        EXPECT_NEAR(r.z, c.expected.z, 1e-12);
        EXPECT_FALSE(r.edge);
    }
}

// The result holds the absolute x and y parts of an offset d long at right angles to a→b,
// truncated toward zero and carrying d's sign. Along (1000, 1000), 150/√2 = 106.07 gives 106 each.
// Along (10, 20), 100·20/√500 = 89.4 and 100·10/√500 = 44.7 give (89, 44), the same for the
// reversed direction. A zero-length segment puts all of d on x.
TEST(UtilFunctions, PerpendicularMagnitudes) {
    const struct {
        IntPoint a, b;
        double d;
        IntPoint expected;
    } cases[] = {
        {{0, 0}, {0, 10}, 5.7, {5, 0}},
        {{0, 0}, {10, 0}, 5.7, {0, 5}},
        {{4, 4}, {4, 4}, 5.7, {5, 0}},
        {{0, 0}, {1000, 1000}, 150, {106, 106}},
        {{0, 0}, {10, 20}, 100, {89, 44}},
        {{0, 0}, {-10, -20}, 100, {89, 44}},
        {{0, 0}, {1000, 1000}, -150, {-106, -106}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PerpendicularMagnitudes(c.a, c.b, c.d), c.expected) << c.b << c.d;
}

// From a = (0, 0) towards b, the magnitudes (3, 4) get these signs.
TEST(UtilFunctions, SignsForBothSides) {
    const struct {
        IntPoint b, positive, negative;
    } cases[] = {
        {{10, 0}, {3, 4}, {3, -4}},    {{10, 10}, {-3, 4}, {3, -4}},  {{0, 10}, {-3, 4}, {3, 4}},
        {{-10, 10}, {-3, -4}, {3, 4}}, {{-10, 0}, {3, -4}, {3, 4}},   {{-10, -10}, {3, -4}, {-3, 4}},
        {{0, -10}, {3, 4}, {-3, 4}},   {{10, -10}, {3, 4}, {-3, -4}}, {{0, 0}, {3, 4}, {3, 4}},
    };
    // Both functions change v in place, so each side starts again from (3, 4); when b equals a,
    // neither changes it.
    for (const auto& c : cases) {
        IntPoint v{3, 4};
        SignsForPositiveSide({0, 0}, c.b, v);
        EXPECT_EQ(v, c.positive) << c.b;
        v = {3, 4};
        SignsForNegativeSide({0, 0}, c.b, v);
        EXPECT_EQ(v, c.negative) << c.b;
    }
}

// With y pointing up, a positive d moves both ends to the left of a→b and a negative d moves them
// to the right, by the truncated perpendicular. For (50, 80)→(50, 0), 7.9 becomes a move of (7,
// 0).
TEST(UtilFunctions, OffsetSegmentMovesBothEndsToTheSideOfTheSign) {
    const struct {
        IntPoint a, b;
        float d;
        IntPoint move;
    } cases[] = {
        {{0, 0}, {100, 0}, 5, {0, 5}},
        {{0, 0}, {100, 0}, -5, {0, -5}},
        {{0, 0}, {100, 0}, 0, {0, 0}},
        {{0, 0}, {1000, 1000}, 150, {-106, 106}},
        {{0, 0}, {1000, 1000}, -150, {106, -106}},
        {{50, 80}, {50, 0}, 7.9f, {7, 0}},
        {{50, 80}, {50, 0}, -7.9f, {-7, 0}},
    };
    for (const auto& c : cases) {
        IntPoint a = c.a, b = c.b;
        OffsetSegment(a, b, c.d);
        EXPECT_EQ(a, (IntPoint{c.a.x + c.move.x, c.a.y + c.move.y})) << c.b << ' ' << c.d;
        EXPECT_EQ(b, (IntPoint{c.b.x + c.move.x, c.b.y + c.move.y})) << c.b << ' ' << c.d;
    }
    // In every direction the two signs give opposite sides.
    for (const IntPoint b :
         {IntPoint{10, 0}, {10, 7}, {0, 10}, {-7, 10}, {-10, 0}, {-10, -7}, {0, -10}, {7, -10}}) {
        // Both copies start at the origin, so mirrored first ends show that the two moves are
        // exact opposites. A move of zero would also pass the mirror check, hence the last
        // expectation.
        IntPoint a1{0, 0}, b1 = b, a2{0, 0}, b2 = b;
        OffsetSegment(a1, b1, 20);
        OffsetSegment(a2, b2, -20);
        EXPECT_EQ(a1.x, -a2.x) << b;
        EXPECT_EQ(a1.y, -a2.y) << b;
        EXPECT_NE(a1, (IntPoint{0, 0})) << b;
    }
}

TEST(UtilFunctions, PointAlongRoundsHalvesTowardZero) {
    const struct {
        IntPoint a, b;
        double t;
        IntPoint expected;
    } cases[] = {
        {{0, 0}, {5, 0}, 0.5, {2, 0}},      {{0, 0}, {-5, 0}, 0.5, {-2, 0}}, {{0, 0}, {7, 0}, 0.5, {3, 0}},
        {{0, 0}, {0, 9}, 0.5, {0, 4}},      {{0, 0}, {5, 0}, 0.6, {3, 0}},   {{0, 0}, {3, 0}, 0.9, {3, 0}},
        {{10, 10}, {0, 20}, 0.25, {8, 12}}, {{10, 10}, {0, 20}, 1, {0, 20}}, {{10, 10}, {0, 20}, 0, {10, 10}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointAlong(c.a, c.b, c.t), c.expected) << c.a << c.b << c.t;
}

// Parallel lines give (0, 0), while collinear lines that touch give the shared point. y = x meets
// x + y = 5 at 2.5, which rounds to 3.
TEST(UtilFunctions, IntersectLines) {
    const struct {
        IntPoint a1, a2, b1, b2;
        IntPoint expected;
        bool parallel;
    } cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, {5, 5}, false},
        {{5, 0}, {5, 10}, {0, 3}, {10, 3}, {5, 3}, false},  // vertical meets horizontal
        {{0, 3}, {10, 3}, {5, 0}, {5, 10}, {5, 3}, false},  // and the other way round
        {{0, 0}, {1, 1}, {0, 5}, {5, 0}, {3, 3}, false},    // 2.5 rounds away from zero
        {{0, 0}, {-1, -1}, {0, -5}, {-5, 0}, {-3, -3}, false},
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {0, 0}, true},        // parallel
        {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {10, 0}, true},      // collinear, joined at a2
        {{0, 0}, {0, 10}, {0, 10}, {0, 20}, {0, 10}, true},      // both vertical, joined
        {{0, 0}, {1000000, 1}, {0, 5}, {10, 5}, {0, 0}, false},  // slopes 1e-6 apart
    };
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected value, so each case proves the function
        // writes it.
        bool parallel = !c.parallel;
        EXPECT_EQ(IntersectLines(c.a1, c.a2, c.b1, c.b2, parallel), c.expected)
            << c.a1 << c.a2 << c.b1 << c.b2;
        EXPECT_EQ(parallel, c.parallel) << c.a1 << c.a2 << c.b1 << c.b2;
    }
}

// Coordinates stay unrounded: the vertical x = 0.5 meets the line from (0, 3) to (10, 4) at 3 +
// 0.1·0.5 = 3.05. Here plain parallel lines leave the flag false, and of these cases only the
// touching collinear pair sets it.
TEST(UtilFunctions, IntersectLinesF) {
    const struct {
        DoublePoint a1, a2, b1, b2, expected;
        bool flag;
    } cases[] = {
        {{0, 0}, {1, 1}, {0, 5}, {5, 0}, {2.5, 2.5}, false},
        {{0.5, 0}, {0.5, 10}, {0, 3}, {10, 4}, {0.5, 3.05}, false},
        {{0, 0}, {10, 0}, {0, 5}, {10, 5}, {0, 0}, false},
        {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {10, 0}, true},
    };
    for (const auto& c : cases) {
        // Starting from the opposite value proves the flag is written in every case.
        bool flag = !c.flag;
        const DoublePoint p = IntersectLinesF(c.a1, c.a2, c.b1, c.b2, flag);
        EXPECT_NEAR(p.x, c.expected.x, 1e-12);
        EXPECT_NEAR(p.y, c.expected.y, 1e-12);
        EXPECT_EQ(flag, c.flag);
    }
}

// Only the Polish letters and ASCII a to z change; capitals, digits, other Latin letters, Cyrillic
// and 0 come back as they are.
TEST(UtilFunctions, UpperCasePolishCharacters) {
    const struct {
        char32_t in, out;
    } cases[] = {
        {U'ą', U'Ą'}, {U'ć', U'Ć'}, {U'ę', U'Ę'}, {U'ł', U'Ł'}, {U'ń', U'Ń'}, {U'ó', U'Ó'}, {U'ś', U'Ś'},
        {U'ź', U'Ź'}, {U'ż', U'Ż'}, {U'Ą', U'Ą'}, {U'Ż', U'Ż'}, {U'a', U'A'}, {U'z', U'Z'}, {U'Q', U'Q'},
        {U'1', U'1'}, {U'ß', U'ß'}, {U'µ', U'µ'}, {U'ÿ', U'ÿ'}, {U'я', U'я'}, {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpperCasePolish(c.in), c.out) << static_cast<unsigned>(c.in);
}

// Bytes that do not decode as UTF-8 are copied through, while the letters around them are still
// upper-cased.
TEST(UtilFunctions, UpperCasePolishTexts) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"żółć gęślą jaźń", "ŻÓŁĆ GĘŚLĄ JAŹŃ"},
        {"Szafka ścienna 60", "SZAFKA ŚCIENNA 60"},
        {"", ""},
        {"a\xFF"
         "b",
         "A\xFF"
         "B"},                       // not UTF-8: kept as it is
        {"\xC0\x80x", "\xC0\x80X"},  // overlong form
        {"ł\xC4", "Ł\xC4"},          // cut sequence at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpperCasePolish(c.in), c.out) << c.in;
}

// Every letter of Windows-1250 with a capital in it maps to that capital, nothing else changes.
TEST(UtilFunctions, UpperCasePolishFollowsWindows1250) {
    // Gives the expected capital from the byte alone. Five bytes sit 0x10 above their capitals, a
    // few are paired one by one, the run from 0xE0 to 0xFE apart from 0xF7 lies 0x20 above its
    // capitals, and every other byte maps to itself.
    auto capitalByte = [](unsigned b) -> unsigned {
        switch (b) {
            case 0x9A:
            case 0x9C:
            case 0x9D:
            case 0x9E:
            case 0x9F:
                return b - 0x10;
            case 0xB3:
                return 0xA3;
            case 0xB9:
                return 0xA5;
            case 0xBA:
                return 0xAA;
            case 0xBE:
                return 0xBC;
            case 0xBF:
                return 0xAF;
            default:
                return (b >= 0xE0 && b <= 0xFE && b != 0xF7) ? b - 0x20 : b;
        }
    };
    // Each byte is turned into UTF-8, upper-cased and turned back. The result must still be one
    // byte, and ASSERT stops at the first that is not, before upper[0] is compared.
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const std::string utf8 = Cp1250ToUtf8(std::string(1, static_cast<char>(b)));
        if (utf8 == "\xEF\xBF\xBD") continue;  // no character at this byte
        const std::string upper = Utf8ToCp1250(UpperCasePolish(utf8));
        ASSERT_EQ(upper.size(), 1u) << std::hex << b;
        EXPECT_EQ(static_cast<unsigned char>(upper[0]), capitalByte(b)) << std::hex << b;
    }
}

}  // namespace
}  // namespace ardelio
