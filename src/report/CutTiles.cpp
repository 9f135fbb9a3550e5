#include "report/CutTiles.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Tile.h"
#include "report/CuttingPlan.h"
#include "report/Report.h"
#include "room/VirtualGrid.h"

namespace ardelio {

namespace {

// A strip this wide (mm) decides between whole and cut, and between cut and no piece at all.
constexpr double kStrip = 1.0;

double SignedArea(const std::vector<TPoint2>& polygon) {
    double twice = 0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const TPoint2& a = polygon[i];
        const TPoint2& b = polygon[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

double Area(const std::vector<TPoint2>& polygon) {
    return std::fabs(SignedArea(polygon));
}

// Inside a convex polygon or on its edge.
bool Contains(const std::vector<TPoint2>& polygon, bool counterClockwise, TPoint2 p) {
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const TPoint2& a = polygon[i];
        const TPoint2& b = polygon[(i + 1) % n];
        const double side = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (counterClockwise ? side < 0 : side > 0) return false;
    }
    return true;
}

// The part of a convex polygon on the side of one line where inside() holds, into out.
template <typename Inside, typename Cross>
void ClipBy(const std::vector<TPoint2>& polygon, std::vector<TPoint2>& out, Inside inside, Cross cross) {
    out.clear();
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const TPoint2& a = polygon[i];
        const TPoint2& b = polygon[(i + 1) % n];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) out.push_back(cross(a, b));
    }
}

// The area of a convex polygon inside a rectangle; the two buffers are reused from call to call.
double AreaInRectangle(const std::vector<TPoint2>& polygon, double x0, double y0, double x1, double y1,
                       std::vector<TPoint2>& a, std::vector<TPoint2>& b) {
    const auto atX = [](double x) {
        return [x](const TPoint2& p, const TPoint2& q) {
            return TPoint2{x, p.y + (x - p.x) / (q.x - p.x) * (q.y - p.y)};
        };
    };
    const auto atY = [](double y) {
        return [y](const TPoint2& p, const TPoint2& q) {
            return TPoint2{p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x), y};
        };
    };
    ClipBy(
        polygon, a, [&](const TPoint2& p) { return p.x >= x0; }, atX(x0));
    ClipBy(
        a, b, [&](const TPoint2& p) { return p.x <= x1; }, atX(x1));
    ClipBy(
        b, a, [&](const TPoint2& p) { return p.y >= y0; }, atY(y0));
    ClipBy(
        a, b, [&](const TPoint2& p) { return p.y <= y1; }, atY(y1));
    return Area(b);
}

void Add(TCutCounts& counts, const TTile* tile, const TCutCount& more) {
    TCutCount& count = counts[tile];
    count.whole += more.whole;
    count.cut += more.cut;
    count.offGrid = count.offGrid || more.offGrid;
}

// A single tile of its full area, laid over that much: whole, cut, or (a strip at most) none.
TCutCount PieceOf(double full, double laid, double strip) {
    if (full <= 0 || laid <= strip) return {};
    return laid >= full - strip ? TCutCount{1, 0, false} : TCutCount{0, 1, false};
}

}  // namespace

TCutCount CoverGrid(const std::vector<std::vector<TPoint2>>& faces, const TCellGrid& grid) {
    const double w = grid.cellWidth, h = grid.cellHeight;
    const long long cells = static_cast<long long>(grid.columns) * grid.rows;
    if (!(w >= kStrip && h >= kStrip) || grid.columns <= 0 || grid.rows <= 0 ||
        cells > TVirtualGridCustom1::kMaxCells)
        return {0, 0, true};
    std::vector<double> covered(static_cast<std::size_t>(cells), 0.0);
    std::vector<TPoint2> scratchA, scratchB;
    for (const auto& face : faces) {
        const bool finite = std::all_of(face.begin(), face.end(), [](const TPoint2& p) {
            return std::isfinite(p.x) && std::isfinite(p.y);
        });
        if (face.size() < 3 || !finite) continue;
        double minX = face[0].x, maxX = minX, minY = face[0].y, maxY = minY;
        for (const TPoint2& p : face) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const auto index = [](double at, double size, int count) {
            return static_cast<int>(std::clamp(std::floor(at / size), 0.0, count - 1.0));
        };
        const int c0 = index(minX - grid.originX, w, grid.columns),
                  c1 = index(maxX - grid.originX, w, grid.columns);
        const int r0 = index(minY - grid.originY, h, grid.rows),
                  r1 = index(maxY - grid.originY, h, grid.rows);
        // Most cells lie wholly inside a large face, or a small face wholly inside one cell: no
        // clipping needed for those.
        const double faceArea = Area(face);
        const bool ccw = SignedArea(face) > 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const double x = grid.originX + c * w, y = grid.originY + r * h;
                double area = 0;
                if (minX >= x && maxX <= x + w && minY >= y && maxY <= y + h)
                    area = faceArea;
                else if (Contains(face, ccw, {x, y}) && Contains(face, ccw, {x + w, y}) &&
                         Contains(face, ccw, {x + w, y + h}) && Contains(face, ccw, {x, y + h}))
                    area = w * h;
                else
                    area = AreaInRectangle(face, x, y, x + w, y + h, scratchA, scratchB);
                covered[static_cast<std::size_t>(r) * grid.columns + c] += area;
            }
    }
    const double full = w * h, strip = kStrip * std::max(w, h);
    TCutCount count;
    for (const double area : covered) {
        if (area <= strip) continue;
        if (area >= full - strip)
            ++count.whole;
        else
            ++count.cut;
    }
    return count;
}

TCutCount CountLaidTiles(const TTiledSurface& surface) {
    TLayoutRequest request;
    if (!LayoutRequestOf(surface, request) ||
        static_cast<long long>(surface.grid.columns) * surface.grid.rows > TVirtualGridCustom1::kMaxCells)
        return {0, 0, true};
    request.wantPieces = false;
    const TSurfaceLayout laid = LayOutSurface(request);
    if (!laid.refusal.empty()) return {0, 0, true};
    return {laid.whole, laid.cut, false};
}

int TilesSavedByOffcuts(std::vector<std::pair<double, double>> pieces, double longer, double shorter) {
    // Narrower offcuts are left: nothing worth cutting comes from them.
    constexpr double kUsable = 5;
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const auto& a, const auto& b) { return a.first * a.second > b.first * b.second; });
    std::vector<std::pair<double, double>> offcuts;
    const auto keep = [&](double along, double across) {
        if (along >= kUsable && across >= kUsable) offcuts.emplace_back(along, across);
    };
    int tiles = 0;
    for (auto [along, across] : pieces) {
        along = std::min(along, longer);
        across = std::min(across, shorter);
        auto best = offcuts.end();
        for (auto it = offcuts.begin(); it != offcuts.end(); ++it)
            if (it->first >= along && it->second >= across &&
                (best == offcuts.end() || it->first * it->second < best->first * best->second))
                best = it;
        double fromAlong = longer, fromAcross = shorter;
        if (best != offcuts.end()) {
            std::tie(fromAlong, fromAcross) = *best;
            offcuts.erase(best);
        } else {
            ++tiles;
        }
        // One straight cut across the whole piece first: the larger offcut stays whole.
        if ((fromAlong - along) * fromAcross >= along * (fromAcross - across)) {
            keep(fromAlong - along, fromAcross);
            keep(along, fromAcross - across);
        } else {
            keep(fromAlong, fromAcross - across);
            keep(fromAlong - along, across);
        }
    }
    return static_cast<int>(pieces.size()) - tiles;
}

namespace {

struct CutPieces {
    double longer = 0, shorter = 0;
    std::vector<std::pair<double, double>> pieces;
};

// Every cut piece of the surface in its tile's own frame, for the offcut count.
void CollectCutPieces(const TTiledSurface& surface, std::unordered_map<const TTile*, CutPieces>& out) {
    TLayoutRequest request;
    if (!LayoutRequestOf(surface, request)) return;
    const TSurfaceLayout laid = LayOutSurface(request);
    if (!laid.refusal.empty()) return;
    CutPieces& tile = out[surface.tile];
    tile.longer = std::max(request.tileWidth, request.tileHeight);
    tile.shorter = std::min(request.tileWidth, request.tileHeight);
    int last = -1;
    for (const TLayoutPiece& piece : laid.pieces) {
        // A tile cut into several parts (round an opening) counts once, by its first part.
        if (piece.whole || piece.tile == last) continue;
        last = piece.tile;
        const double a =
            std::hypot(piece.corners[1].x - piece.corners[0].x, piece.corners[1].y - piece.corners[0].y);
        const double b =
            std::hypot(piece.corners[3].x - piece.corners[0].x, piece.corners[3].y - piece.corners[0].y);
        const auto [alongA, alongB] = PieceSize(piece);
        tile.pieces.emplace_back(a >= b ? alongA : alongB, a >= b ? alongB : alongA);
    }
}

}  // namespace

TCutCounts CountCutTiles(const std::vector<TTiledSurface>& surfaces, bool reuseOffcuts) {
    TCutCounts counts;
    std::unordered_map<const TTile*, CutPieces> cuts;
    for (const TTiledSurface& surface : surfaces) {
        switch (surface.kind) {
            case TTiledSurface::Kind::Floor:
            case TTiledSurface::Kind::Band:
                Add(counts, surface.tile, CountLaidTiles(surface));
                if (reuseOffcuts) CollectCutPieces(surface, cuts);
                break;
            case TTiledSurface::Kind::Reveal:
                Add(counts, surface.tile, {0, 0, true});
                break;
            case TTiledSurface::Kind::Single: {
                Add(counts, surface.tile,
                    PieceOf(static_cast<double>(surface.tileWidth) * surface.tileHeight,
                            surface.area * 1'000'000.0,
                            kStrip * std::max(surface.tileWidth, surface.tileHeight)));
                break;
            }
        }
    }
    if (reuseOffcuts)
        for (auto& [tile, count] : counts) {
            const auto found = cuts.find(tile);
            count.saved = found == cuts.end()
                              ? 0
                              : TilesSavedByOffcuts(std::move(found->second.pieces), found->second.longer,
                                                    found->second.shorter);
        }
    return counts;
}

void FillCutCounts(TReport& report, const TCutCounts& counts) {
    for (TReportTileLine& line : report.tiles) {
        const auto found = counts.find(line.tile);
        const bool known = found != counts.end() && !found->second.offGrid;
        line.whole = known ? found->second.whole : -1;
        line.cut = known ? found->second.cut : -1;
        line.offcutsSave = known ? found->second.saved : -1;
    }
}

}  // namespace ardelio
