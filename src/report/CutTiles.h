#pragma once
// Whole and cut tiles: how many of the pieces laid on a grid (the floor's, each wall band's) are
// laid whole and how many are cut at an edge of the surface or at an opening. A piece is where a
// grid cell meets the laid faces; a cell the faces miss (inside a window) holds no piece.

#include <unordered_map>
#include <utility>
#include <vector>

#include "scene/TiledSurfaces.h"

namespace ardelio {

class TTile;
class TReport;

struct TCutCount {
    int whole = 0;
    int cut = 0;
    // The tile lies somewhere without a grid (a reveal, a band without one): its counts would
    // tell only part of the story.
    bool offGrid = false;
    // Cut tiles whose pieces come from the offcuts of other cut tiles; -1 when not worked out.
    int saved = -1;
};

using TCutCounts = std::unordered_map<const TTile*, TCutCount>;

// Whole and cut tiles of a band's or the floor's pattern, clipped exactly against its faces;
// offGrid for a surface without a grid or a pattern its tile cannot be laid in.
TCutCount CountLaidTiles(const TTiledSurface& surface);

// The counts of every tile on the design's tiled surfaces; with reuseOffcuts also the tiles that
// the offcuts of cut tiles save.
TCutCounts CountCutTiles(const std::vector<TTiledSurface>& surfaces, bool reuseOffcuts = false);

// Of the cut pieces (each its size along the tile's longer side, then along its shorter one), how
// many can be cut from what is left of other cut tiles of that size: each piece from the smallest
// offcut it fits unturned (the pattern's direction kept), else from a new tile; every cut leaves
// two straight offcuts.
int TilesSavedByOffcuts(std::vector<std::pair<double, double>> pieces, double longer, double shorter);

// Into the report's tile lines: -1 for tiles off the grids or not counted.
void FillCutCounts(TReport& report, const TCutCounts& counts);

}  // namespace ardelio
