#pragma once
// What the bill counts: every tiled surface of a design with its tile, its area and the faces and
// grid its pieces are counted on, worked out from the design's tiling record and its room alone
// (no 3D view, nothing built). Kept free of 3D types so that the bill reads it as plain data.

#include <string>
#include <string_view>
#include <vector>

#include "tiling/PatternLayout.h"

namespace ardelio {

class TObject3D;
class TObject3DLayer;
struct Point3;
class TObjectsManager;
class TTile;
class TTileLayer3DList;
class TTileObject3DLayerManager;
class TWalls;
class TWallSegment;

// A grid of cells of one size from an origin, in the coordinates of the faces it covers.
struct TCellGrid {
    double originX = 0;
    double originY = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    int columns = 0;
    int rows = 0;
};

struct TTiledSurface {
    enum class Kind {
        Floor,   // a floor layer: faces in room millimetres, the grid from the corner of their box
        Band,    // a wall band: faces along the wall and up, the band's grid
        Reveal,  // the reveals of a wall's openings: no grid
        Single,  // a single tile on a band's cell
    };
    Kind kind = Kind::Floor;
    TTile* tile = nullptr;  // borrowed, never none
    int wall = -1;
    std::string layer;  // the floor layer's or band's name
    double area = 0;    // m² laid
    // A band's grid cells, what a tile sold by the piece is counted by; −1 elsewhere.
    double gridCells = -1;
    std::vector<std::vector<TPoint2>> faces;  // convex, not overlapping
    TCellGrid grid;
    // Single: the tile's own size in millimetres.
    int tileWidth = 0;
    int tileHeight = 0;
    // Band and Floor: how the tiles are set out on the grid's cell size, and the tile's turn.
    TileLayout layout = TileLayout::Straight;
    TTileOrigin origin;
    int rotation = 0;
};

// What the pattern of a band or floor surface is laid from: its faces in the surface's own
// millimetres (a band's y up from its bottom, its corner at the wall's start), the grid's cell as
// the tile's span, its pattern and start. False for a surface without a grid.
bool LayoutRequestOf(const TTiledSurface& surface, TLayoutRequest& request);

// Where a point of a built band's (or floor layer's) face lies in the surface's own millimetres,
// as LayoutRequestOf has them; the point in the object's own coordinates.
bool SurfacePointOf(const TWallSegment* segment, std::string_view layerName, const TObject3DLayer& layer,
                    const Point3& point, TPoint2& at);

// What the floor's tiles are laid from, in room millimetres (the walls' own coordinates); false
// without a floor tile.
bool FloorLayoutRequest(TObjectsManager& scene, TLayoutRequest& request);

// The 3D view's picture of a pattern other than the straight grid from the corner: the built
// band's (or floor layer's) faces become the pattern's pieces, each tile's picture on its tile.
// True when some layer was laid so.
bool ShowPatternsOnWall(TObjectsManager& scene, TWallSegment& segment, int wall);
bool ShowPatternOnFloor(TObjectsManager& scene, TObject3D& floor);

// The tiled surfaces in the order the bill lists them: the floor's layers; then wall by wall its
// single tiles (band by band, in the order laid) and its tiled layers (tiled, decor, painted band,
// reveals). Tiles the catalogue does not hold are left out.
std::vector<TTiledSurface> TiledSurfacesOf(TObjectsManager& scene);

// The tiled surfaces 3D objects show, in the same order: the floor object's registered layers, and
// for every built wall its single tiles and registered layers (a band's grid as its wall keeps it).
std::vector<TTiledSurface> ShownTiledSurfaces(const TWalls* walls, const TObject3D* floor,
                                              const TTileObject3DLayerManager& registry,
                                              const TTileLayer3DList& singleTiles);

}  // namespace ardelio
