#pragma once
// The tiler's cutting plan: for every tiled band and the floor the pattern laid over it, tile by
// tile, with the cut tiles' sizes; as the CLI's tab-separated lines and as an SVG drawing.

#include <string>
#include <vector>

#include "platform/PrintDocument.h"
#include "tiling/PatternLayout.h"

namespace ardelio {

class Design;
class TObjectsManager;
class TTile;

struct TSurfacePlan {
    std::string name;      // "floor" or "wall N BAND"
    std::string fileName;  // for its drawing: "floor", "wall-N-BAND"
    const TTile* tile = nullptr;
    TileLayout layout = TileLayout::Straight;
    int groutWidth = 0;
    int rotation = 0;
    TSurfaceLayout laid;
};

// The floor first, then wall by wall its bands (reveals have no pattern), as the bill lists them.
std::vector<TSurfacePlan> SurfacePlans(TObjectsManager& scene);
std::vector<TSurfacePlan> SurfacePlans(Design& design);

// surface, outline, hole, piece and count lines of one surface.
std::string LayoutLines(const TSurfacePlan& plan);

// A piece's size along its tile's two sides, in whole millimetres (rounded).
std::pair<int, int> PieceSize(const TLayoutPiece& piece);

// "NAME — PATTERN — TILE — whole N, cut M".
std::string PlanTitle(const TSurfacePlan& plan);

// The cutting plan as a drawing for the bill's pages.
TPrintDrawing CuttingPlanDrawing(const TSurfacePlan& plan);

// The surface's drawing: its outline and openings, every tile, the cut ones marked with their sizes,
// the start point, and a title with the pattern and the counts.
std::string CuttingPlanSvg(const TSurfacePlan& plan);

}  // namespace ardelio
