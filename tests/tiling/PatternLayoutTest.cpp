// Laying patterns over surfaces: hand counts of small cases, and for every shape, pattern and start
// point the pieces lie inside the surface, never overlap, cover it but for the slivers left out,
// and whole pieces are whole tiles.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <clipper.hpp>

#include "tiling/PatternLayout.h"

namespace ardelio {
namespace {

TPolygon2 Rectangle(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TLayoutRequest Request(std::vector<TPolygon2> faces, double w, double h, TileLayout layout,
                       TTileOrigin origin = {}, bool wall = false) {
    TLayoutRequest request;
    request.faces = std::move(faces);
    request.tileWidth = w;
    request.tileHeight = h;
    request.layout = layout;
    request.origin = origin;
    request.keepBottomRow = wall;
    return request;
}

constexpr TTileOrigin kCentre{TTileOrigin::Kind::Centre};
constexpr TTileOrigin kBalanced{TTileOrigin::Kind::Balanced};

TEST(PatternLayout, SmallCasesCountedByHand) {
    // A 2000 × 1200 band with a window from 500 to 1500 along, 600 to 1000 up, as four parts.
    const std::vector<TPolygon2> windowed = {Rectangle(0, 0, 2000, 600), Rectangle(0, 1000, 2000, 1200),
                                             Rectangle(0, 600, 500, 1000), Rectangle(1500, 600, 2000, 1000)};
    // A 3000 × 1200 band with a door from 1000 to 1800 through its whole height.
    const std::vector<TPolygon2> doored = {Rectangle(0, 0, 1000, 1200), Rectangle(1800, 0, 3000, 1200)};
    const struct Case {
        const char* what;
        TLayoutRequest request;
        int whole, cut, outlines, holes;
        TPoint2 origin;
    } cases[] = {
        // Columns 0-2 whole in row 0, the fourth cut to 100; row 1 cut to 200 high.
        {"grid from the corner",
         Request({Rectangle(0, 0, 1000, 500)}, 300, 300, TileLayout::Straight),
         3,
         5,
         1,
         0,
         {0, 0}},
        // Joints on both centre lines leave cuts of 200 and 250 (a tile there would leave 50 and
        // 100): four columns, two rows, every tile cut.
        {"balanced floor",
         Request({Rectangle(0, 0, 1000, 500)}, 300, 300, TileLayout::Straight, kBalanced),
         0,
         8,
         1,
         0,
         {500, 250}},
        // A wall keeps its bottom row whole.
        {"balanced wall",
         Request({Rectangle(0, 0, 1000, 500)}, 300, 300, TileLayout::Straight, kBalanced, true),
         2,
         6,
         1,
         0,
         {500, 0}},
        // A tile on the centre (350-650, 100-400): three whole in the middle row, the rest cut.
        {"centred",
         Request({Rectangle(0, 0, 1000, 500)}, 300, 300, TileLayout::Straight, kCentre),
         3,
         12,
         1,
         0,
         {350, 100}},
        // Row 1 shifted by half a tile: four whole and a cut at each end.
        {"half bond",
         Request({Rectangle(0, 0, 1000, 600)}, 200, 300, TileLayout::Offset2),
         9,
         2,
         1,
         0,
         {0, 0}},
        // Rows shifted by 0, 100, 200 of 300: row 0 whole, rows 1 and 2 cut at both ends.
        {"third bond",
         Request({Rectangle(0, 0, 900, 300 * 3)}, 300, 300, TileLayout::Offset3),
         3 + 2 + 2,
         4,
         1,
         0,
         {0, 0}},
        // Four blocks of 200 × 200, two tiles each.
        {"basketweave",
         Request({Rectangle(0, 0, 400, 400)}, 100, 200, TileLayout::Basketweave),
         8,
         0,
         1,
         0,
         {0, 0}},
        // Rows 1 and 2 meet the window in columns 2-5.
        {"window", Request(windowed, 250, 400, TileLayout::Straight), 16, 8, 1, 1, {0, 0}},
        // Columns 4-6 lie in the door; column 7 (1750-2000) is cut to 200 in all three rows.
        {"door", Request(doored, 250, 400, TileLayout::Straight), 24, 3, 2, 0, {0, 0}},
        // Less than a millimetre missing is still whole; a sliver under a millimetre is no piece.
        {"strips under a millimetre",
         Request({Rectangle(0, 0, 599.5, 300.5)}, 300, 300, TileLayout::Straight),
         2,
         0,
         1,
         0,
         {0, 0}},
        {"given start",
         Request({Rectangle(0, 0, 600, 300)}, 300, 300, TileLayout::Straight,
                 {TTileOrigin::Kind::Point, 150, 0}),
         1,
         2,
         1,
         0,
         {150, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSurfaceLayout laid = LayOutSurface(c.request);
        EXPECT_EQ(laid.refusal, "");
        EXPECT_EQ(laid.whole, c.whole);
        EXPECT_EQ(laid.cut, c.cut);
        EXPECT_EQ(laid.outlines.size(), static_cast<std::size_t>(c.outlines));
        EXPECT_EQ(laid.holes.size(), static_cast<std::size_t>(c.holes));
        EXPECT_NEAR(laid.origin.x, c.origin.x, 1e-9);
        EXPECT_NEAR(laid.origin.y, c.origin.y, 1e-9);
    }
}

TEST(PatternLayout, PatternsTheTileCannotTakeAreRefusedWithAReason) {
    const struct {
        TileLayout layout;
        double w, h;
        bool refused;
    } cases[] = {
        {TileLayout::Herringbone, 100, 300, false}, {TileLayout::Herringbone, 600, 100, false},
        {TileLayout::Herringbone, 100, 250, true},  {TileLayout::Herringbone, 300, 300, true},
        {TileLayout::Basketweave, 100, 200, false}, {TileLayout::Basketweave, 300, 100, false},
        {TileLayout::Basketweave, 100, 400, true},  {TileLayout::Straight, 0, 300, true},
        {TileLayout::Diagonal, 333, 250, false},
    };
    for (const auto& c : cases) {
        const std::string why = PatternRefusal(c.layout, c.w, c.h);
        EXPECT_EQ(!why.empty(), c.refused) << LayoutName(c.layout) << " " << c.w << "x" << c.h << ": " << why;
        const TSurfaceLayout laid = LayOutSurface(Request({Rectangle(0, 0, 1000, 1000)}, c.w, c.h, c.layout));
        EXPECT_EQ(laid.refusal, why);
        if (c.refused) {
            EXPECT_TRUE(laid.pieces.empty());
        }
    }
    // Degenerate faces and ones not finite lay nothing.
    const TSurfaceLayout nothing = LayOutSurface(
        Request({{{0, 0}, {1, 1}}, {{0, 0}, {std::nan(""), 0}, {0, 9}}}, 300, 300, TileLayout::Straight));
    EXPECT_EQ(nothing.whole + nothing.cut, 0);
    // A tile of a millimetre over a hall would be millions of tiles.
    EXPECT_NE(LayOutSurface(Request({Rectangle(0, 0, 20000, 20000)}, 2, 2, TileLayout::Straight)).refusal,
              "");
}

TEST(PatternLayout, NamesAndStartsReadBackAsWritten) {
    for (const TileLayout layout : kAllLayouts)
        EXPECT_EQ(LayoutNamed(LayoutName(layout)), layout);
    EXPECT_FALSE(LayoutNamed("zigzag"));
    for (const TTileOrigin& origin :
         {TTileOrigin{}, kCentre, kBalanced, TTileOrigin{TTileOrigin::Kind::Point, -12.5, 300}})
        EXPECT_EQ(OriginFromText(OriginText(origin)), origin) << OriginText(origin);
    for (const char* bad : {"", "middle", "1,", ",2", "1;2", "nan,1", "1e30,0"})
        EXPECT_FALSE(OriginFromText(bad)) << bad;
}

// ---- Invariants ----

using ClipperLib::Paths;

ClipperLib::Path ToPath(const TPolygon2& polygon) {
    ClipperLib::Path path;
    for (const TPoint2& p : polygon)
        path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.x * 1000)),
                        static_cast<ClipperLib::cInt>(std::llround(p.y * 1000))});
    if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
    return path;
}

// mm² of the paths' union, or of a boolean between two sets.
double AreaOf(const Paths& subject, const Paths& clip = {}, ClipperLib::ClipType type = ClipperLib::ctUnion) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    if (!clip.empty()) clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Paths out;
    clipper.Execute(type, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const auto& path : out)
        area += ClipperLib::Area(path);
    return area / 1e6;
}

double PolygonArea(const TPolygon2& p) {
    double twice = 0;
    for (std::size_t i = 0; i < p.size(); ++i)
        twice += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(twice) / 2;
}

TEST(PatternLayout, EveryPatternFromEveryStartTilesEveryShapeExactly) {
    // The editor's four shapes as floors made of convex parts, and a band with a door and a window.
    const struct {
        const char* name;
        std::vector<TPolygon2> faces;
    } shapes[] = {
        {"rectangle", {Rectangle(0, 0, 3000, 2500)}},
        {"L", {Rectangle(0, 0, 3000, 1200), Rectangle(0, 1200, 1400, 2600)}},
        {"trapezoid", {{{0, 0}, {3200, 0}, {2700, 2100}, {400, 2100}}}},
        {"bevelled", {Rectangle(0, 0, 2000, 2400), {{2000, 0}, {2800, 0}, {2800, 1600}, {2000, 2400}}}},
        {"band with door and window",
         {Rectangle(0, 0, 700, 2000), Rectangle(1500, 0, 3600, 900), Rectangle(1500, 1700, 3600, 2000),
          Rectangle(1500, 900, 2100, 1700), Rectangle(3000, 900, 3600, 1700)}},
    };
    const TTileOrigin origins[] = {TTileOrigin{}, kCentre, kBalanced,
                                   TTileOrigin{TTileOrigin::Kind::Point, 77, 41}};
    for (const auto& shape : shapes) {
        Paths region;
        for (const TPolygon2& face : shape.faces)
            region.push_back(ToPath(face));
        const double surface = AreaOf(region);
        for (const TileLayout layout : kAllLayouts)
            for (const TTileOrigin& origin : origins) {
                const double w = 200,
                             h = layout == TileLayout::Straight || layout == TileLayout::Diagonal ? 300 : 400;
                SCOPED_TRACE(std::string(shape.name) + " " + std::string(LayoutName(layout)) + " " +
                             OriginText(origin));
                const TSurfaceLayout laid = LayOutSurface(Request(shape.faces, w, h, layout, origin));
                ASSERT_EQ(laid.refusal, "");
                Paths pieces;
                double sum = 0, perimeters = 0;
                int whole = 0, cut = 0, last = -1;
                for (const TLayoutPiece& piece : laid.pieces) {
                    pieces.push_back(ToPath(piece.outline));
                    const double area = PolygonArea(piece.outline);
                    sum += area;
                    for (std::size_t i = 0; i < piece.outline.size(); ++i) {
                        const TPoint2 a = piece.outline[i], b = piece.outline[(i + 1) % piece.outline.size()];
                        perimeters += std::hypot(b.x - a.x, b.y - a.y);
                    }
                    if (piece.whole) {
                        EXPECT_NEAR(area, w * h, 1.0 * std::max(w, h));
                    }
                    if (piece.tile != last) (piece.whole ? whole : cut) += 1;
                    EXPECT_GE(piece.tile, last);
                    last = piece.tile;
                }
                EXPECT_EQ(whole, laid.whole);
                EXPECT_EQ(cut, laid.cut);
                // Corners where a tile's edge crosses a slanted one, or of a turned tile, are
                // rounded to the micrometre: along each edge at most that much.
                const double rounding = 0.01 + 0.001 * perimeters;
                // Inside: nothing of the pieces lies outside the surface.
                EXPECT_LT(AreaOf(pieces, region, ClipperLib::ctDifference), rounding);
                // No overlaps: the pieces' union is their sum.
                const double covered = AreaOf(pieces);
                EXPECT_NEAR(covered, sum, rounding);
                // Covered but for slivers under a millimetre's strip.
                EXPECT_LT(surface - covered, rounding + 2.0 * std::max(w, h) * 40);
                EXPECT_GE(surface - covered, -rounding);
            }
    }
}

TEST(PatternLayout, DiagonalAndHerringboneTurnTheirTiles) {
    // A diagonal tile's sides run at 45°; a herringbone's zigzag runs along x, its tiles at ±45°.
    for (const TileLayout layout : {TileLayout::Diagonal, TileLayout::Herringbone}) {
        const TSurfaceLayout laid = LayOutSurface(Request({Rectangle(0, 0, 2000, 2000)}, 100, 300, layout));
        ASSERT_FALSE(laid.pieces.empty());
        for (const TLayoutPiece& piece : laid.pieces) {
            if (!piece.whole) continue;
            const TPoint2 a = piece.corners[0], b = piece.corners[1];
            EXPECT_NEAR(std::fabs(b.x - a.x), std::fabs(b.y - a.y), 1e-6) << LayoutName(layout);
        }
    }
}

}  // namespace
}  // namespace ardelio
