#pragma once
// Which tile lies where in a design, in model terms and free of 3D: for the floor's layers and for
// every band of every wall the tile with its rotation, grout and layout, and the single tiles of the
// bands by row and column. The project file, the bill and the undo history read and write this
// record; the 3D tile layers are a picture of it.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "tiling/PatternLayout.h"

namespace ardelio {

class TTile;
class TTilesDBLoader;

// One tiled surface: a floor layer or a wall band (reveals included).
struct TSurfaceTiling {
    std::string tileName;   // the catalogue tile's name, as the project file keeps it
    TTile* tile = nullptr;  // the catalogue's tile once found (borrowed)
    int rotation = 0;       // 0, 90, 180, 270
    int groutWidth = 0;     // picture pixels
    Colour groutColour = colours::White;
    TileLayout layout = TileLayout::Straight;
    TTileOrigin origin = {};
    // The tile's span on the surface in millimetres once a texture showed it (0: not known).
    int spanWidth = 0;
    int spanHeight = 0;
    bool operator==(const TSurfaceTiling&) const = default;
    // Laid other than as the straight grid from the surface's corner.
    bool LaidInPattern() const { return layout != TileLayout::Straight || origin != TTileOrigin{}; }
};

// The tile (under its catalogue name) in that turn and grout, on the straight grid from the corner.
TSurfaceTiling SurfaceTiling(TTile* tile, int rotation = 0, int groutWidth = 0,
                             Colour groutColour = colours::White);

// A single tile on one cell of a band's grid.
struct TSingleTilePlace {
    std::string band;  // kBandTiled, kBandDecor or kBandPainted
    int row = 0;
    int column = 0;
    std::string tileName;
    TTile* tile = nullptr;
    bool operator==(const TSingleTilePlace&) const = default;
};

// Everything tiled on one wall: its four layers (tiled, decor, painted band, reveals) and its
// single tiles in the order they were laid.
struct TWallTiling {
    std::array<std::optional<TSurfaceTiling>, 4> bands;
    std::vector<TSingleTilePlace> singles;
    bool HasSurfaceTile() const;
    bool Empty() const { return !HasSurfaceTile() && singles.empty(); }
    bool operator==(const TWallTiling&) const = default;
};

struct TFloorTiling {
    std::string layer;  // the floor layer's name
    TSurfaceTiling tiling;
    bool operator==(const TFloorTiling&) const = default;
};

class TTilingRecord {
public:
    void Clear();
    bool Empty() const;

    // ---- Floor ----
    const std::vector<TFloorTiling>& Floor() const { return floor_; }
    const TSurfaceTiling* FloorTile(std::string_view layer) const;
    // None removes the layer's tile.
    void SetFloorTile(std::string_view layer, const std::optional<TSurfaceTiling>& tiling);
    void SetFloor(std::vector<TFloorTiling> floor) { floor_ = std::move(floor); }

    // ---- Walls ----
    // Walls by index; a wall past the end holds nothing.
    int WallCount() const { return static_cast<int>(walls_.size()); }
    const TWallTiling& Wall(int wall) const;
    // A layer of kWallLayerNames (letter case ignored); none for another name or wall.
    const TSurfaceTiling* BandTile(int wall, std::string_view layer) const;
    // False for a layer that is no wall layer or a negative wall.
    bool SetBandTile(int wall, std::string_view layer, const std::optional<TSurfaceTiling>& tiling);
    void SetWall(int wall, TWallTiling tiling);
    const TSingleTilePlace* SingleTile(int wall, std::string_view band, int row, int column) const;
    // Replaces a single tile on the same cell in its place, else appends.
    void SetSingleTile(int wall, const TSingleTilePlace& place);
    bool RemoveSingleTile(int wall, std::string_view band, int row, int column);
    // Every single tile of a band of a wall (all its bands for an empty name).
    void RemoveSingleTiles(int wall, std::string_view band);
    // Single tiles in all.
    int SingleTileCount() const;

    // Catalogue tiles for the names not yet found (a catalogue loaded after the project).
    void Resolve(TTilesDBLoader* catalogue);

    bool operator==(const TTilingRecord&) const = default;

private:
    TWallTiling& WallToChange(int wall);
    void TrimWalls();

    std::vector<TFloorTiling> floor_;
    std::vector<TWallTiling> walls_;
};

// The position of a wall layer name among tiled, decor, painted, reveals (letter case ignored),
// −1 for another name.
int TiledLayerPosition(std::string_view layer);
// The rotation and grout a project may hold, as the band dialog offers them: quarter turns, a
// narrow grout.
int NormalisedRotation(int rotation);
int NormalisedGrout(int grout);

}  // namespace ardelio
