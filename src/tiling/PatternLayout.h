#pragma once
// How a surface's tiles are set out: the laying pattern, its start point, and every tile position
// clipped exactly against the surface (its outline minus openings) into whole and cut pieces. Plain
// geometry in the surface's own millimetres, free of 3D; the bill, the cutting plan, the CLI and
// the 3D view's tile-by-tile surfaces all read the same pieces.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

struct TPoint2 {
    double x = 0;
    double y = 0;
    bool operator==(const TPoint2&) const = default;
};

using TPolygon2 = std::vector<TPoint2>;

// How the tiles of a surface are set out.
enum class TileLayout {
    Straight,     // a grid of the tile's size (rows and columns)
    Offset2,      // running bond, each row shifted by half a tile
    Offset3,      // running bond, rows shifted by a third
    Diagonal,     // the grid turned 45°
    Herringbone,  // oblong tiles at right angles in a zigzag, its axis along the surface
    Basketweave,  // square blocks of two or three tiles, alternating direction
};

// "straight", "offset-1/2", "offset-1/3", "diagonal", "herringbone", "basketweave".
std::string_view LayoutName(TileLayout layout);
std::optional<TileLayout> LayoutNamed(std::string_view name);
inline constexpr TileLayout kAllLayouts[] = {TileLayout::Straight,    TileLayout::Offset2,
                                             TileLayout::Offset3,     TileLayout::Diagonal,
                                             TileLayout::Herringbone, TileLayout::Basketweave};

// Where the pattern starts: the lower-left corner of the tile at row 0, column 0 (before the
// pattern's turn) is put by one of these rules.
struct TTileOrigin {
    enum class Kind {
        Corner,    // the surface's own corner (a wall's start at the band's bottom, the floor's box)
        Centre,    // a tile's centre on the centre of the surface's bounds
        Balanced,  // equal cuts at both ends of each direction, the larger of two choices
        Point,     // x, y in surface millimetres
    };
    Kind kind = Kind::Corner;
    double x = 0;
    double y = 0;
    bool operator==(const TTileOrigin&) const = default;
};

// "corner", "centre", "balanced", or "X,Y".
std::string OriginText(const TTileOrigin& origin);
std::optional<TTileOrigin> OriginFromText(std::string_view text);

// Why the pattern cannot be laid with tiles of that size (empty when it can). Sizes in mm.
std::string PatternRefusal(TileLayout layout, double tileWidth, double tileHeight);

struct TLayoutRequest {
    // The surface as convex parts that do not overlap (holes are where no part lies).
    std::vector<TPolygon2> faces;
    // The tile's span along x and y of the surface: the cell one tile (with its joint) takes.
    double tileWidth = 0;
    double tileHeight = 0;
    TileLayout layout = TileLayout::Straight;
    TTileOrigin origin;
    TPoint2 corner;              // where Corner puts the start
    bool keepBottomRow = false;  // a wall band: Balanced keeps a whole row at the bottom
    bool wantPieces = true;      // false: counts only
    bool operator==(const TLayoutRequest&) const = default;
};

struct TLayoutPiece {
    int tile = 0;  // the tile's number on the surface; a tile cut into parts gives several pieces
    bool whole = false;
    TPolygon2 outline;
    std::array<TPoint2, 4> corners;  // the whole tile's corners, its sides from corner 0 to 1 and 0 to 3
};

struct TSurfaceLayout {
    std::string refusal;  // not empty: nothing was laid, for this reason
    std::vector<TPolygon2> outlines;
    std::vector<TPolygon2> holes;
    TPoint2 origin;  // the resolved start point
    std::vector<TLayoutPiece> pieces;
    int whole = 0;
    int cut = 0;
    double smallestCut = 0;  // the area (mm²) of the smallest cut tile, 0 without cuts
};

// Lays the pattern over the surface. A tile missing less than a 1 mm strip of its area counts
// whole; one covering less than that is not laid (the joint takes it), as on the plain grid.
TSurfaceLayout LayOutSurface(const TLayoutRequest& request);

}  // namespace ardelio
