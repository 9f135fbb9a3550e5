/*
 * Counts whole and cut tiles per catalogue tile across the tiled surfaces and, on request, how
 * many cut tiles the offcuts of others could replace. Floor and band surfaces are laid out on
 * their grid and counted from that layout. Reveals are marked off-grid, and single-piece surfaces
 * compare their laid area with one tile's area. For offcut reuse each tile's cut pieces are
 * gathered in the tile's own frame and fed to a greedy smallest-fitting-offcut search.
 * FillCutCounts copies the result into the report, with -1 wherever a count is unknown.
 */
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

// operator[] adds a default entry (saved -1) for a tile seen first; whole and cut add up, while
// one off-grid surface leaves the tile off-grid for good.
void Add(TCutCounts& counts, const TTile* tile, const TCutCount& more) {
    TCutCount& count = counts[tile];
    count.whole += more.whole;
    count.cut += more.cut;
    count.offGrid = count.offGrid || more.offGrid;
}

// A single tile of its full area, laid over that much: whole, cut, or (a strip at most) none.
TCutCount PieceOf(double full, double laid, double strip) {
    // Example: a 300×200 tile (full 60000) with strip 300: laid 59800 counts whole (≥ 59700),
    // 30000 counts cut, 250 gives no piece; a non-positive tile area gives nothing.
    if (full <= 0 || laid <= strip) return {};
    return laid >= full - strip ? TCutCount{1, 0, false} : TCutCount{0, 1, false};
}

}  // namespace

TCutCount CountLaidTiles(const TTiledSurface& surface) {
    TLayoutRequest request;
    // The cell product is taken in long long so a huge grid cannot overflow before the limit
    // check; too many cells counts as off-grid, like a missing request or a refused layout.
    if (!LayoutRequestOf(surface, request) ||
        static_cast<long long>(surface.grid.columns) * surface.grid.rows > TVirtualGridCustom1::kMaxCells)
        return {0, 0, true};
    request.wantPieces = false;
    const TSurfaceLayout laid = LayOutSurface(request);
    if (!laid.refusal.empty()) return {0, 0, true};
    return {laid.whole, laid.cut, false};
}

// Example: a 600×300 tile; a 200×300 piece opens a new tile and leaves a 400×300 offcut; a 400×100
// piece then fits that offcut and leaves 400×200, so two pieces from one tile give 1 saved.
int TilesSavedByOffcuts(std::vector<std::pair<double, double>> pieces, double longer, double shorter) {
    // Narrower offcuts are left: nothing worth cutting comes from them.
    constexpr double kUsable = 5;
    // Largest pieces are placed first; stable_sort keeps pieces of equal area in their input
    // order.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const auto& a, const auto& b) { return a.first * a.second > b.first * b.second; });
    std::vector<std::pair<double, double>> offcuts;
    const auto keep = [&](double along, double across) {
        if (along >= kUsable && across >= kUsable) offcuts.emplace_back(along, across);
    };
    int tiles = 0;
    for (auto [along, across] : pieces) {
        // A piece larger than the tile is capped to the tile's own sides.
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
    // Each piece that did not open a new tile came from an offcut.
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
        // The skip above relies on the parts of one tile being consecutive in laid.pieces.
        last = piece.tile;
        const double a =
            std::hypot(piece.corners[1].x - piece.corners[0].x, piece.corners[1].y - piece.corners[0].y);
        const double b =
            std::hypot(piece.corners[3].x - piece.corners[0].x, piece.corners[3].y - piece.corners[0].y);
        const auto [alongA, alongB] = PieceSize(piece);
        // a and b are the tile's two edge lengths, and PieceSize measures along those same two
        // edges, so the pair comes out longer side first whatever the rotation.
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
                // surface.area is scaled by 1,000,000 to compare with width×height; the strip is a
                // band kStrip wide along the tile's longer side.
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
            // Without reuseOffcuts saved stays -1; a counted tile with no cut pieces gathered
            // saves 0.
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
        // A tile missing from counts, or off-grid, gets -1 in all three fields.
        const bool known = found != counts.end() && !found->second.offGrid;
        line.whole = known ? found->second.whole : -1;
        line.cut = known ? found->second.cut : -1;
        line.offcutsSave = known ? found->second.saved : -1;
    }
}

}  // namespace ardelio
