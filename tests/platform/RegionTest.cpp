/*
 * Tests a region type built from rectangles. It covers null and empty regions, half-open
 * rectangles, set combinations, polygon fill rules with coordinate clamping, offsets, intersection
 * and containment, and building a union from many rectangles in blocks. Expected results are built
 * by other means and compared with ==, so equality must depend only on the pixels covered, not on
 * how a region was put together. Most tests are tables checked in a loop, with each case's name in
 * the failure message.
 */
#include "platform/Region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ardelio {
namespace {

Region Rect(int l, int t, int r, int b) {
    return Region::Rectangle(l, t, r, b);
}

TEST(Region, MissingRegionBehavesAsEmpty) {
    // A default-constructed region is null and must act as empty in every query and combination
    // below.
    const Region missing;
    EXPECT_TRUE(missing.IsNull());
    EXPECT_TRUE(missing.IsEmpty());
    EXPECT_FALSE(missing.Contains(0, 0));
    EXPECT_EQ(missing.BoundingBox(), PlanRect{});
    EXPECT_EQ(missing, Region::Empty());
    EXPECT_TRUE(missing.Rectangles().empty());
    const Region box = Rect(0, 0, 10, 10);
    EXPECT_FALSE(missing.Intersects(box));
    EXPECT_FALSE(box.Intersects(missing));
    // An empty region counts as inside nothing, not even a box; the "empty inner" case later
    // agrees.
    EXPECT_FALSE(missing.LiesEntirelyInside(box));
    EXPECT_FALSE(box.LiesEntirelyInside(missing));
    // A null operand acts as the empty region: union and difference return box unchanged.
    EXPECT_EQ(Region::Combine(box, missing, RegionCombine::Union), box);
    EXPECT_TRUE(Region::Combine(box, missing, RegionCombine::Intersection).IsEmpty());
    EXPECT_EQ(Region::Combine(box, missing, RegionCombine::Difference), box);
    EXPECT_TRUE(Region::Combine(missing, box, RegionCombine::Difference).IsEmpty());
    Region moved = missing;
    moved.Offset(5, 5);
    // Offsetting keeps a null region null rather than turning it empty.
    EXPECT_TRUE(moved.IsNull());
}

TEST(Region, RectangleIsHalfOpen) {
    const Region r = Rect(2, 3, 5, 7);
    // Left and top are included and right and bottom excluded, so (5, 3) and (2, 7) lie outside.
    EXPECT_TRUE(r.Contains(2, 3));
    EXPECT_TRUE(r.Contains(4, 6));
    EXPECT_FALSE(r.Contains(5, 3));
    EXPECT_FALSE(r.Contains(2, 7));
    EXPECT_EQ(r.BoundingBox(), (PlanRect{2, 3, 5, 7}));
    // Zero or reversed width gives an empty region.
    EXPECT_TRUE(Rect(5, 5, 5, 9).IsEmpty());
    EXPECT_TRUE(Rect(5, 5, 2, 9).IsEmpty());
}

struct CombineCase {
    std::string name;
    Region a, b;
    RegionCombine mode;
    Region expected;
};

TEST(Region, CombineTable) {
    // The overlapping union is given as three bands: rows 0–5 over x 0–10, rows 5–10 over x 0–15,
    // and rows 10–15 over x 5–15. The difference keeps rows 0–5 whole and rows 5–10 only up to x =
    // 5.
    const std::vector<CombineCase> cases = {
        {"union of overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), RegionCombine::Union,
         Region::UnionOfRectangles(std::vector<PlanRect>{{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}})},
        {"intersection of overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), RegionCombine::Intersection,
         Rect(5, 5, 10, 10)},
        {"difference of overlapping", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), RegionCombine::Difference,
         Region::UnionOfRectangles(std::vector<PlanRect>{{0, 0, 10, 5}, {0, 5, 5, 10}})},
        {"intersection of disjoint", Rect(0, 0, 4, 4), Rect(4, 0, 8, 4), RegionCombine::Intersection,
         Region::Empty()},
        {"union of touching", Rect(0, 0, 4, 4), Rect(4, 0, 8, 4), RegionCombine::Union, Rect(0, 0, 8, 4)},
        {"difference leaves a frame", Rect(0, 0, 10, 10), Rect(1, 1, 9, 9), RegionCombine::Difference,
         Region::UnionOfRectangles(
             std::vector<PlanRect>{{0, 0, 10, 1}, {0, 1, 1, 9}, {9, 1, 10, 9}, {0, 9, 10, 10}})},
        {"difference by a superset", Rect(2, 2, 4, 4), Rect(0, 0, 10, 10), RegionCombine::Difference,
         Region::Empty()},
        {"screen minus polygon", Rect(0, 0, 20, 20),
         Region::Polygon(std::vector<PlanPoint>{{5, 5}, {15, 5}, {15, 15}, {5, 15}}),
         RegionCombine::Difference, Rect(0, 0, 20, 20).Subtracted(Rect(5, 5, 15, 15))},
    };
    for (const auto& c : cases) {
        const Region r = Region::Combine(c.a, c.b, c.mode);
        // Every combination gives a non-null result, even when it is empty.
        EXPECT_FALSE(r.IsNull()) << c.name;
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(Region, PolygonFillRules) {
    // A square polygon covers the same pixels as the rectangle (right and bottom edges excluded).
    const std::vector<PlanPoint> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Vertices at 10 exclude column 10 and row 10, just as the rectangle does.
    EXPECT_EQ(Region::Polygon(square), Rect(0, 0, 10, 10));
    // A square walked around twice as a ring: the overlap is a hole with alternate fill and filled
    // with winding fill.
    const std::vector<PlanPoint> twice = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0},
                                          {5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}};
    // Both loops run the same way round. At (10, 10) alternate fill crosses two edges and leaves a
    // hole, while winding fill counts 2 and fills it.
    const Region alternate = Region::Polygon(twice, PolygonFill::Alternate);
    const Region winding = Region::Polygon(twice, PolygonFill::Winding);
    EXPECT_TRUE(alternate.Contains(2, 2));
    EXPECT_FALSE(alternate.Contains(10, 10));
    EXPECT_TRUE(winding.Contains(2, 2));
    EXPECT_TRUE(winding.Contains(10, 10));
    // Damaged input with absurd coordinates still gives a region, held to ±2^18.
    const std::vector<PlanPoint> huge = {
        {0, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}};
    // Coordinates of ±2·10^9 are clamped, so the bottom stays at or below 2^18 + 1.
    const Region clamped = Region::Polygon(huge, PolygonFill::Winding);
    EXPECT_TRUE(clamped.Contains(0, 0));
    EXPECT_LE(clamped.BoundingBox().bottom, (1 << 18) + 1);
    // Too few points.
    EXPECT_TRUE(Region::Polygon(std::vector<PlanPoint>{{0, 0}, {5, 5}}).IsEmpty());
    EXPECT_FALSE(Region::Polygon(std::vector<PlanPoint>{{0, 0}, {5, 5}}).IsNull());
}

TEST(Region, OffsetAndBoundingBox) {
    Region r = Rect(0, 0, 4, 4).United(Rect(10, 10, 12, 12));
    EXPECT_EQ(r.BoundingBox(), (PlanRect{0, 0, 12, 12}));
    // The box shifts from {0, 0, 12, 12} to {-3, 5, 9, 17}.
    r.Offset(-3, 5);
    EXPECT_EQ(r.BoundingBox(), (PlanRect{-3, 5, 9, 17}));
    EXPECT_TRUE(r.Contains(-3, 5));
    // (0, 9) came from (3, 4) before the move, which is just past the first square's exclusive
    // bottom edge.
    EXPECT_FALSE(r.Contains(0, 0 + 5 + 4));
    // Translated returns a moved copy, and moving it back by the opposite amounts restores the
    // original region.
    EXPECT_EQ(r.Translated(3, -5), Rect(0, 0, 4, 4).United(Rect(10, 10, 12, 12)));
}

struct RelationCase {
    std::string name;
    Region a, b;
    bool intersects;
    bool inside;  // a lies entirely inside b
};

TEST(Region, IntersectsAndInsideTable) {
    // A 30×30 square with a 10×10 hole from 10 to 20 on both axes.
    const Region ring = Rect(0, 0, 30, 30).Subtracted(Rect(10, 10, 20, 20));
    const std::vector<RelationCase> cases = {
        {"overlap", Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), true, false},
        {"inside", Rect(2, 2, 4, 4), Rect(0, 0, 10, 10), true, true},
        {"equal", Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), true, true},
        {"touching edges share no pixel", Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), false, false},
        {"in the hole of a ring", Rect(12, 12, 18, 18), ring, false, false},
        {"across the hole's edge", Rect(8, 12, 12, 14), ring, true, false},
        {"inside the ring's band", Rect(1, 1, 9, 9), ring, true, true},
        {"empty inner", Region::Empty(), Rect(0, 0, 10, 10), false, false},
        {"far apart", Rect(0, 0, 1, 1), Rect(100, 100, 101, 101), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Intersects(c.b), c.intersects) << c.name;
        // Intersection is checked both ways round; containment only one way.
        EXPECT_EQ(c.b.Intersects(c.a), c.intersects) << c.name << " (swapped)";
        EXPECT_EQ(c.a.LiesEntirelyInside(c.b), c.inside) << c.name;
    }
}

TEST(Region, UnionOfRectanglesInBlocks) {
    // A staircase of 1-pixel rows; the block size must not change the result.
    std::vector<PlanRect> rows;
    // The left edge cycles through 0–49 and each row is 20 wide, so the bounding box's right edge
    // is 49 + 20 = 69.
    for (int y = 0; y < 5000; ++y)
        rows.push_back({y % 50, y, y % 50 + 20, y + 1});
    // Block size 0 gives the reference result that every other size must match.
    const Region whole = Region::UnionOfRectangles(rows, 0);
    for (std::size_t block : {1u, 7u, 2000u, 100000u})
        EXPECT_EQ(Region::UnionOfRectangles(rows, block), whole);
    EXPECT_EQ(whole.BoundingBox(), (PlanRect{0, 0, 69, 5000}));
    EXPECT_TRUE(whole.Contains(0, 0));
    // At y = 0 the row covers x 0–19, so 20 is outside; at y = 49 it covers 49–68.
    EXPECT_FALSE(whole.Contains(20, 0));
    EXPECT_TRUE(whole.Contains(68, 49));
    // Overlapping and unordered rectangles are united too.
    const std::vector<PlanRect> messy = {{5, 5, 10, 10}, {0, 0, 6, 6}, {8, 0, 12, 3}, {0, 0, 0, 9}};
    Region expected = Rect(5, 5, 10, 10).United(Rect(0, 0, 6, 6)).United(Rect(8, 0, 12, 3));
    EXPECT_EQ(Region::UnionOfRectangles(messy, 2), expected);
    // Many unsorted, overlapping rectangles: a checkerboard of 2×2 squares given column by column
    // and then once more shifted by one pixel.
    std::vector<PlanRect> board;
    // Columns every 2 pixels, with the starting row alternating between 0 and 2 and a step of 4,
    // make a checkerboard of 2×2 squares.
    for (int x = 0; x < 80; x += 2)
        for (int y = (x / 2) % 2 * 2; y < 80; y += 4)
            board.push_back({x, y, x + 2, y + 2});
    const std::size_t squares = board.size();
    // Each square also gets a copy moved one pixel right and down, overlapping the originals.
    for (std::size_t i = 0; i < squares; ++i) {
        const PlanRect r = board[i];
        board.push_back({r.left + 1, r.top + 1, r.right + 1, r.bottom + 1});
    }
    // The slow reference is built by uniting one rectangle at a time.
    Region slow = Region::Empty();
    for (const auto& r : board)
        slow = slow.United(Region::Rectangle(r));
    EXPECT_EQ(Region::UnionOfRectangles(board), slow);
    EXPECT_EQ(Region::UnionOfRectangles(board, 7), slow);
}

TEST(Region, RectanglesAreDisjointAndCoverTheRegion) {
    const Region r = Rect(0, 0, 10, 10).United(Rect(5, 5, 15, 15));
    int area = 0;
    for (const auto& rect : r.Rectangles())
        area += rect.Width() * rect.Height();
    // Two 10×10 squares overlapping by 5×5 cover 175 pixels; because the rectangles are disjoint,
    // their areas add up to exactly that.
    EXPECT_EQ(area, 100 + 100 - 25);
    EXPECT_EQ(r.RectangleCount(), r.Rectangles().size());
}

}  // namespace
}  // namespace ardelio
