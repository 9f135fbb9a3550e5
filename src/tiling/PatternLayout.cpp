/*
 * Lays a tile pattern over a surface given as polygons, counts its whole and cut tiles and can
 * return each piece's outline; it also turns layout names and tile origins into text and back.
 * LayOutSurface first refuses a pattern the tile's size cannot make, or a surface that would need
 * too many tile positions. It then joins the faces into one Region in whole micrometres, builds
 * the layout's Motif, and picks the start point with ResolveOrigin. Lay walks each position
 * ForEachTile yields, counting tiles wholly inside without clipping and intersecting the rest with
 * the region.
 */
#include "tiling/PatternLayout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include <clipper.hpp>

namespace ardelio {

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Geometry is clipped in whole micrometres: exact, so counts never turn on rounding.
constexpr double kMicrometres = 1000.0;
// A cell missing less than a strip this wide (mm) along its longer side is whole; one covering
// less than that holds no piece.
constexpr double kStrip = 1.0;
// More tile positions than this over one surface are not laid (a tile of a few millimetres over a
// hall): the pattern's picture would tell nothing and the count would take too long.
constexpr double kMaxPositions = 2'000'000;

// An upright rectangle in the pattern's own coordinates, from corner (x0, y0) to corner (x1, y1).
struct Rect {
    double x0, y0, x1, y1;
};

// One repeat of a pattern: its tiles, and the two steps that repeat it, in the pattern's own
// coordinates; turned by angle about the start point onto the surface.
struct Motif {
    std::vector<Rect> tiles;
    TPoint2 a, b;
    double angle = 0;
    // The repeat along x and y for the balanced start of an unturned pattern.
    double periodX = 0, periodY = 0;
};

// Builds one repeat of the layout for a w by h tile. For example, Offset2 with a 300 by 600 tile
// steps a = (300, 0) along a row and b = (150, 600) to the next row, so each row sits half a tile
// over from the one below it.
Motif MotifOf(TileLayout layout, double w, double h) {
    Motif m;
    const double longer = std::max(w, h), shorter = std::min(w, h);
    switch (layout) {
        case TileLayout::Straight:
        case TileLayout::Offset2:
        case TileLayout::Offset3:
        case TileLayout::Diagonal: {
            m.tiles = {{0, 0, w, h}};
            m.a = {w, 0};
            const double shift = layout == TileLayout::Offset2   ? w / 2
                                 : layout == TileLayout::Offset3 ? w / 3
                                                                 : 0;
            m.b = {shift, h};
            // Diagonal is the straight motif turned by 45 degrees. Its periods are still set, but
            // ResolveOrigin reads them only when the angle is 0.
            m.angle = layout == TileLayout::Diagonal ? std::numbers::pi / 4 : 0;
            m.periodX = w;
            m.periodY = h;
            break;
        }
        // The periods stay 0 here. That is harmless because the angle is never 0, so BalancedStart
        // never gets this motif's period.
        case TileLayout::Herringbone:
            // One tile along, one across above its start; the pair repeats up the diagonal and
            // across it. Turned so that the zigzag runs along x.
            m.tiles = {{0, 0, longer, shorter}, {0, shorter, shorter, shorter + longer}};
            m.a = {shorter, shorter};
            m.b = {longer, -longer};
            m.angle = -std::numbers::pi / 4;
            break;
        case TileLayout::Basketweave: {
            // n is the tile's length in widths; PatternRefusal only lets 2 or 3 through. Take a
            // 200 by 100 tile: two tiles lie stacked in one 200 by 200 square and two stand in the
            // next. The step a jumps that pair of squares, and b moves the next row one square
            // over, so flat and standing squares alternate.
            const int n = static_cast<int>(std::lround(longer / shorter));
            for (int k = 0; k < n; ++k)
                m.tiles.push_back({0, k * shorter, longer, (k + 1) * shorter});
            for (int k = 0; k < n; ++k)
                m.tiles.push_back({longer + k * shorter, 0, longer + (k + 1) * shorter, longer});
            m.a = {2 * longer, 0};
            m.b = {longer, longer};
            m.periodX = m.periodY = longer;
            break;
        }
    }
    return m;
}

// Turns the point counter-clockwise about (0, 0) by angle, in radians.
TPoint2 Turn(TPoint2 p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Rounds to the nearest micrometre; for example, 12.3456 mm becomes 12346.
cInt ToMicrometres(double mm) {
    return static_cast<cInt>(std::llround(mm * kMicrometres));
}

IntPoint ToInt(TPoint2 p) {
    return {ToMicrometres(p.x), ToMicrometres(p.y)};
}

TPolygon2 ToMillimetres(const Path& path) {
    TPolygon2 out;
    out.reserve(path.size());
    for (const IntPoint& p : path)
        out.push_back({static_cast<double>(p.X) / kMicrometres, static_cast<double>(p.Y) / kMicrometres});
    return out;
}

// The pattern's tiles on the surface, each as four corners, for every repeat that may reach the box.
template <typename Visit>
void ForEachTile(const Motif& motif, TPoint2 origin, TPoint2 boxMin, TPoint2 boxMax, Visit visit) {
    // The box's corners in repeat steps: solve q = s·a + t·b.
    const double det = motif.a.x * motif.b.y - motif.a.y * motif.b.x;
    // A zero determinant means the two steps are parallel and cannot tile the plane, so no tile is
    // visited. The negated test also catches a NaN.
    if (!(std::fabs(det) > 0)) return;
    double sMin = std::numeric_limits<double>::max(), sMax = -sMin, tMin = sMin, tMax = -sMin;
    // Each box corner is turned back into the pattern's frame and solved for (s, t). The map is
    // linear, so the four corners bound every repeat index the box can need.
    for (const TPoint2 corner : {boxMin, TPoint2{boxMax.x, boxMin.y}, boxMax, TPoint2{boxMin.x, boxMax.y}}) {
        const TPoint2 q = Turn({corner.x - origin.x, corner.y - origin.y}, -motif.angle);
        const double s = (q.x * motif.b.y - q.y * motif.b.x) / det;
        const double t = (motif.a.x * q.y - motif.a.y * q.x) / det;
        sMin = std::min(sMin, s), sMax = std::max(sMax, s);
        tMin = std::min(tMin, t), tMax = std::max(tMax, t);
    }
    // A repeat's tiles reach up to two steps from its start.
    const long long s0 = static_cast<long long>(std::floor(sMin)) - 2,
                    s1 = static_cast<long long>(std::ceil(sMax)) + 2;
    const long long t0 = static_cast<long long>(std::floor(tMin)) - 2,
                    t1 = static_cast<long long>(std::ceil(tMax)) + 2;
    for (long long t = t0; t <= t1; ++t)
        for (long long s = s0; s <= s1; ++s)
            for (const Rect& r : motif.tiles) {
                // The shift of repeat (s, t) in the pattern's frame; the corners are turned onto
                // the surface only after it is added.
                const double dx = s * motif.a.x + t * motif.b.x, dy = s * motif.a.y + t * motif.b.y;
                std::array<TPoint2, 4> corners{TPoint2{r.x0 + dx, r.y0 + dy}, TPoint2{r.x1 + dx, r.y0 + dy},
                                               TPoint2{r.x1 + dx, r.y1 + dy}, TPoint2{r.x0 + dx, r.y1 + dy}};
                double x0 = std::numeric_limits<double>::max(), x1 = -x0, y0 = x0, y1 = -x0;
                for (TPoint2& p : corners) {
                    const TPoint2 turned = Turn(p, motif.angle);
                    p = {turned.x + origin.x, turned.y + origin.y};
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                }
                // A tile whose turned bounding box misses the box, or only touches its edge, is
                // skipped before any clipping.
                if (x1 <= boxMin.x || x0 >= boxMax.x || y1 <= boxMin.y || y0 >= boxMax.y) continue;
                visit(corners);
            }
}

// The surface as one region: outlines and holes, from its parts.
struct Region {
    Paths paths;  // outlines counter-clockwise, holes clockwise
    std::vector<TPolygon2> outlines, holes;
    // Read by WhollyInside to find a region corner that lies inside a tile.
    std::vector<IntPoint> corners;  // every corner of every path
    TPoint2 boxMin{0, 0}, boxMax{0, 0};
    double area = 0;
};

// Faces with fewer than 3 points are skipped. A face is dropped whole if any of its points is not
// finite or lies more than 1e9 mm out, so the micrometre values stay far inside cInt's range.
Region RegionOf(const std::vector<TPolygon2>& faces) {
    Region region;
    ClipperLib::Clipper clipper;
    for (const TPolygon2& face : faces) {
        if (face.size() < 3) continue;
        Path path;
        path.reserve(face.size());
        for (const TPoint2& p : face) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1e9 || std::fabs(p.y) > 1e9) {
                path.clear();
                break;
            }
            path.push_back(ToInt(p));
        }
        if (path.size() < 3) continue;
        // Every face is given the same orientation. Under the non-zero rule, overlapping faces
        // then add up instead of cancelling into a hole.
        if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
        clipper.AddPath(path, ClipperLib::ptSubject, true);
    }
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // GetNext walks every node of the tree, including holes and islands inside holes. Clipper's
    // holes have negative area, so the sum gives the net area.
    for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->Contour.size() < 3) continue;
        region.paths.push_back(node->Contour);
        (node->IsHole() ? region.holes : region.outlines).push_back(ToMillimetres(node->Contour));
        region.area += ClipperLib::Area(node->Contour);
    }
    // Area is in square micrometres; this turns it into square millimetres.
    region.area /= kMicrometres * kMicrometres;
    bool first = true;
    for (const Path& path : region.paths)
        for (const IntPoint& p : path) {
            region.corners.push_back(p);
            const TPoint2 mm{p.X / kMicrometres, p.Y / kMicrometres};
            // The first corner seeds both box corners, so an empty region keeps its box at (0, 0).
            if (first) region.boxMin = region.boxMax = mm, first = false;
            region.boxMin = {std::min(region.boxMin.x, mm.x), std::min(region.boxMin.y, mm.y)};
            region.boxMax = {std::max(region.boxMax.x, mm.x), std::max(region.boxMax.y, mm.y)};
        }
    return region;
}

// Strictly inside the region (not on its edge).
bool Inside(const Region& region, const IntPoint& p) {
    // PointInPolygon gives -1 on an edge, 1 inside and 0 outside. An odd count of enclosing paths
    // means inside: a point in an outline and one of its holes counts 2 (outside), and a point on
    // an island within that hole counts 3 (inside).
    int crossings = 0;
    for (const Path& path : region.paths) {
        const int at = ClipperLib::PointInPolygon(p, path);
        if (at < 0) return false;
        crossings += at;
    }
    return crossings % 2 == 1;
}

// A tile whose corners lie inside the region and that holds no corner of the region lies wholly
// inside: an edge crossing a convex tile without a corner in it would leave a corner outside.
bool WhollyInside(const Region& region, const Path& tile) {
    for (const IntPoint& p : tile)
        if (!Inside(region, p)) return false;
    // A cheap bounding-box test runs before PointInPolygon. A region corner lying on the tile's
    // edge (a result other than 0) also sends the tile to clipping.
    cInt x0 = tile[0].X, x1 = x0, y0 = tile[0].Y, y1 = y0;
    for (const IntPoint& p : tile)
        x0 = std::min(x0, p.X), x1 = std::max(x1, p.X), y0 = std::min(y0, p.Y), y1 = std::max(y1, p.Y);
    for (const IntPoint& p : region.corners)
        if (p.X >= x0 && p.X <= x1 && p.Y >= y0 && p.Y <= y1 && ClipperLib::PointInPolygon(p, tile) != 0)
            return false;
    return true;
}

// The counts of one laying. smallestCut is the area, in mm², of the smallest cut tile, taken over
// all of that tile's parts together.
struct Laid {
    int whole = 0, cut = 0;
    double smallestCut = 0;
    std::vector<TLayoutPiece> pieces;
};

Laid Lay(const Region& region, const Motif& motif, TPoint2 origin, double w, double h, bool wantPieces) {
    Laid laid;
    // The strip area, in square micrometres, along the tile's longer side. For a 600 by 300 tile
    // it is 1 mm x 600 mm = 600 mm², which is 6e8 µm².
    const double strip = kStrip * kMicrometres * std::max(w, h) * kMicrometres;
    // Numbers only the tiles that are kept, so all the pieces of one cut tile share a number.
    int number = 0;
    ClipperLib::Clipper clipper;
    Paths solution;
    ForEachTile(motif, origin, region.boxMin, region.boxMax, [&](const std::array<TPoint2, 4>& corners) {
        Path tile;
        for (const TPoint2& p : corners)
            tile.push_back(ToInt(p));
        const double full = std::fabs(ClipperLib::Area(tile));
        double area = 0;
        bool whole = false;
        solution.clear();
        if (WhollyInside(region, tile)) {
            area = full;
            whole = true;
            if (wantPieces) solution.push_back(tile);
        } else {
            clipper.Clear();
            clipper.AddPath(tile, ClipperLib::ptSubject, true);
            clipper.AddPaths(region.paths, ClipperLib::ptClip, true);
            clipper.Execute(ClipperLib::ctIntersection, solution, ClipperLib::pftNonZero,
                            ClipperLib::pftNonZero);
            for (const Path& part : solution)
                area += ClipperLib::Area(part);
            // Returning from the lambda drops this tile without counting or numbering it.
            if (area <= strip) return;
            // A tile missing less than a strip still counts as whole. For example, a 600 by 300
            // tile that loses a 0.5 mm sliver along its long side misses 300 mm², which is under
            // 600, so it is whole.
            whole = area >= full - strip;
        }
        if (whole) {
            ++laid.whole;
        } else {
            ++laid.cut;
            const double mm2 = area / (kMicrometres * kMicrometres);
            // The first cut tile seeds the minimum, so smallestCut stays 0 when no tile is cut.
            laid.smallestCut = laid.cut == 1 ? mm2 : std::min(laid.smallestCut, mm2);
        }
        if (wantPieces)
            for (const Path& part : solution)
                if (ClipperLib::Area(part) > strip || (whole && solution.size() == 1))
                    laid.pieces.push_back({number, whole, ToMillimetres(part), corners});
        ++number;
    });
    return laid;
}

// The start point that puts the centre of the pattern's first tile on the point.
TPoint2 TileCentredAt(const Motif& motif, TPoint2 centre) {
    const Rect& r = motif.tiles.front();
    // The first tile's middle, turned the same way the pattern is turned onto the surface.
    const TPoint2 middle = Turn({(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, motif.angle);
    return {centre.x - middle.x, centre.y - middle.y};
}

// Along one direction of an unturned pattern: a joint or a tile's middle on the centre line,
// whichever leaves the larger cut at the ends (a whole tile at the end counts as the largest).
double BalancedStart(double from, double to, double period) {
    // endCut is the width of the piece left at the lower end. Because the start sits on the centre
    // line, the upper end is its mirror image. Example: from 0 to 1000 with a period of 300, a
    // joint at 500 leaves 500 mod 300 = 200, and a tile's middle there (start 350) leaves 50, so
    // the joint wins.
    const double centre = (from + to) / 2;
    const auto endCut = [&](double start) {
        const double cut = std::fmod(std::fmod(start - from, period) + period, period);
        return cut < 1e-9 ? period : cut;
    };
    const double joint = centre, middle = centre - period / 2;
    return endCut(middle) > endCut(joint) ? middle : joint;
}

TPoint2 ResolveOrigin(const TLayoutRequest& request, const Region& region, const Motif& motif, double w,
                      double h) {
    // The centre of the region's bounding box, not of its area.
    const TPoint2 centre{(region.boxMin.x + region.boxMax.x) / 2, (region.boxMin.y + region.boxMax.y) / 2};
    switch (request.origin.kind) {
        case TTileOrigin::Kind::Corner:
            return request.corner;
        case TTileOrigin::Kind::Point:
            return {request.origin.x, request.origin.y};
        case TTileOrigin::Kind::Centre:
            return TileCentredAt(motif, centre);
        case TTileOrigin::Kind::Balanced:
            break;
    }
    // Unturned patterns are balanced one axis at a time. With keepBottomRow the rows start at the
    // corner's y instead.
    if (motif.angle == 0) {
        const double x = BalancedStart(region.boxMin.x, region.boxMax.x, motif.periodX);
        const double y = request.keepBottomRow
                             ? request.corner.y
                             : BalancedStart(region.boxMin.y, region.boxMax.y, motif.periodY);
        return {x, y};
    }
    // A turned pattern is symmetric about its centre either way: a joint or a tile there, whichever
    // leaves no smaller cut.
    const TPoint2 candidates[] = {centre, TileCentredAt(motif, centre)};
    TPoint2 best = candidates[0];
    double bestCut = -1;
    for (const TPoint2 candidate : candidates) {
        const Laid laid = Lay(region, motif, candidate, w, h, false);
        const double smallest = laid.cut > 0 ? laid.smallestCut : std::numeric_limits<double>::max();
        if (smallest > bestCut) best = candidate, bestCut = smallest;
    }
    return best;
}

}  // namespace

// A value outside the listed layouts gets the name "straight".
std::string_view LayoutName(TileLayout layout) {
    switch (layout) {
        case TileLayout::Straight:
            return "straight";
        case TileLayout::Offset2:
            return "offset-1/2";
        case TileLayout::Offset3:
            return "offset-1/3";
        case TileLayout::Diagonal:
            return "diagonal";
        case TileLayout::Herringbone:
            return "herringbone";
        case TileLayout::Basketweave:
            return "basketweave";
    }
    return "straight";
}

// Matches the names from LayoutName exactly, with case significant.
std::optional<TileLayout> LayoutNamed(std::string_view name) {
    for (const TileLayout layout : kAllLayouts)
        if (LayoutName(layout) == name) return layout;
    return std::nullopt;
}

namespace {

// to_chars writes the shortest text that reads back to the same double; if it fails, the result is
// "0".
std::string Number(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : "0";
}

// Trims spaces, but not tabs. It rejects trailing text, values that are not finite and magnitudes
// over 1e7; from_chars also takes no leading plus sign.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        std::fabs(value) > 1e7)
        return std::nullopt;
    return value;
}

}  // namespace

// A point is written as "x,y", which OriginFromText reads back.
std::string OriginText(const TTileOrigin& origin) {
    switch (origin.kind) {
        case TTileOrigin::Kind::Corner:
            return "corner";
        case TTileOrigin::Kind::Centre:
            return "centre";
        case TTileOrigin::Kind::Balanced:
            return "balanced";
        case TTileOrigin::Kind::Point:
            return Number(origin.x) + "," + Number(origin.y);
    }
    return "corner";
}

std::optional<TTileOrigin> OriginFromText(std::string_view text) {
    // "center" is taken as well as "centre". Any other text splits at its first comma, so "1,2,3"
    // fails because "2,3" is not a number.
    if (text == "corner") return TTileOrigin{};
    if (text == "centre" || text == "center") return TTileOrigin{TTileOrigin::Kind::Centre};
    if (text == "balanced") return TTileOrigin{TTileOrigin::Kind::Balanced};
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const auto x = ParseNumber(text.substr(0, comma)), y = ParseNumber(text.substr(comma + 1));
    if (!x || !y) return std::nullopt;
    return TTileOrigin{TTileOrigin::Kind::Point, *x, *y};
}

// An empty result means the pattern can be laid. A NaN size fails the first test. whole allows
// half a millimetre of error: 600 by 300.2 passes (off by 0.4 mm), while 600 by 295 fails (off by
// 10 mm).
std::string PatternRefusal(TileLayout layout, double tileWidth, double tileHeight) {
    if (!(tileWidth >= kStrip && tileHeight >= kStrip)) return "the tile has no size";
    const double longer = std::max(tileWidth, tileHeight), shorter = std::min(tileWidth, tileHeight);
    const double ratio = longer / shorter;
    const bool whole = std::fabs(ratio - std::round(ratio)) * shorter < 0.5;
    switch (layout) {
        case TileLayout::Herringbone:
            // A ratio under 1.5 shuts out square tiles.
            if (ratio < 1.5 || !whole)
                return "a herringbone needs oblong tiles whose length is a whole multiple of their width (" +
                       Number(longer) + " x " + Number(shorter) + " is not)";
            break;
        case TileLayout::Basketweave:
            if (!whole || (std::lround(ratio) != 2 && std::lround(ratio) != 3))
                return "a basketweave needs tiles two or three times as long as they are wide (" +
                       Number(longer) + " x " + Number(shorter) + " is not)";
            break;
        default:
            break;
    }
    return {};
}

TSurfaceLayout LayOutSurface(const TLayoutRequest& request) {
    TSurfaceLayout result;
    const double w = request.tileWidth, h = request.tileHeight;
    result.refusal = PatternRefusal(request.layout, w, h);
    if (!result.refusal.empty()) return result;
    const Region region = RegionOf(request.faces);
    result.outlines = region.outlines;
    result.holes = region.holes;
    // A region with no paths gets the corner as its origin and zero counts, but no refusal.
    if (region.paths.empty()) {
        result.origin = request.corner;
        return result;
    }
    // The box is grown by the longer tile side on each of its four edges to allow for edge tiles.
    // For example, a 4000 by 3000 mm surface with 2 mm square tiles gives 4004 x 3004 / 4, about
    // 3.0 million positions, so it is refused.
    const double boxArea = (region.boxMax.x - region.boxMin.x + 2 * std::max(w, h)) *
                           (region.boxMax.y - region.boxMin.y + 2 * std::max(w, h));
    if (boxArea / (w * h) > kMaxPositions) {
        result.refusal = "the tile is too small for the surface: over " + Number(kMaxPositions) + " tiles";
        return result;
    }
    const Motif motif = MotifOf(request.layout, w, h);
    result.origin = ResolveOrigin(request, region, motif, w, h);
    Laid laid = Lay(region, motif, result.origin, w, h, request.wantPieces);
    result.whole = laid.whole;
    result.cut = laid.cut;
    result.smallestCut = laid.smallestCut;
    result.pieces = std::move(laid.pieces);
    return result;
}

}  // namespace ardelio
