/*
 * Keeps which tile lies where as plain data: floor tilings in a list matched by layer name with
 * letter case ignored, and per-wall band tilings and single tiles in a vector indexed by wall.
 * Every write to a wall goes through WallToChange, which grows the vector on demand. Each
 * operation that can leave a wall empty then calls TrimWalls, so the vector never ends with an
 * empty wall and the defaulted comparison sees no difference from trailing blanks. Reads of a
 * missing wall get one shared empty wall. Resolve fills in tile pointers from catalogue names
 * after loading.
 */
#include "tiling/TilingRecord.h"

#include <algorithm>

#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/Tile.h"
#include "catalogue/TilesDBLoader.h"
#include "room/Walls.h"

namespace ardelio {

int TiledLayerPosition(std::string_view layer) {
    return WallLayerPosition(layer);
}

// Wraps into 0..359 and then rounds down to a quarter turn: -90 gives (-90 + 360) % 360 = 270, and
// 100 gives 100 / 90 * 90 = 90.
int NormalisedRotation(int rotation) {
    return ((rotation % 360 + 360) % 360) / 90 * 90;
}

// The name is taken from the tile so the record can be written out without it; layout and origin
// keep their defaults, the straight grid from the corner.
TSurfaceTiling SurfaceTiling(TTile* tile, int rotation, int groutWidth, Colour groutColour) {
    TSurfaceTiling tiling;
    tiling.tileName = tile ? tile->name : std::string();
    tiling.tile = tile;
    tiling.rotation = rotation;
    tiling.groutWidth = groutWidth;
    tiling.groutColour = groutColour;
    return tiling;
}

// Clamps to 0..64, so 80 becomes 64 and -3 becomes 0.
int NormalisedGrout(int grout) {
    return std::clamp(grout, 0, 64);
}

bool TWallTiling::HasSurfaceTile() const {
    return std::any_of(bands.begin(), bands.end(), [](const auto& band) { return band.has_value(); });
}

void TTilingRecord::Clear() {
    floor_.clear();
    walls_.clear();
}

// Given the trimming, walls_ is empty whenever this is true, but each wall is checked regardless.
bool TTilingRecord::Empty() const {
    return floor_.empty() &&
           std::all_of(walls_.begin(), walls_.end(), [](const auto& w) { return w.Empty(); });
}

// The returned pointer points into floor_ and no longer holds once a later SetFloorTile or
// SetFloor changes the list.
const TSurfaceTiling* TTilingRecord::FloorTile(std::string_view layer) const {
    const auto it = std::find_if(floor_.begin(), floor_.end(),
                                 [&](const TFloorTiling& f) { return EqualsIgnoringCase(f.layer, layer); });
    return it == floor_.end() ? nullptr : &it->tiling;
}

// Three cases: no tiling removes a matching layer (nothing if absent), a tiling replaces a match
// in place, otherwise one is appended under the given name.
void TTilingRecord::SetFloorTile(std::string_view layer, const std::optional<TSurfaceTiling>& tiling) {
    const auto it = std::find_if(floor_.begin(), floor_.end(),
                                 [&](const TFloorTiling& f) { return EqualsIgnoringCase(f.layer, layer); });
    if (!tiling) {
        if (it != floor_.end()) floor_.erase(it);
    } else if (it != floor_.end()) {
        it->tiling = *tiling;
    } else {
        floor_.push_back({std::string(layer), *tiling});
    }
}

// A negative or past-the-end index returns a function-local static empty wall, so readers never
// grow the vector.
const TWallTiling& TTilingRecord::Wall(int wall) const {
    static const TWallTiling kNothing;
    return wall >= 0 && wall < WallCount() ? walls_[static_cast<std::size_t>(wall)] : kNothing;
}

// Callers must pass a non-negative wall. Growing appends empty walls that callers fill or
// TrimWalls drops, and it invalidates references taken earlier into walls_.
TWallTiling& TTilingRecord::WallToChange(int wall) {
    if (wall >= WallCount()) walls_.resize(static_cast<std::size_t>(wall) + 1);
    return walls_[static_cast<std::size_t>(wall)];
}

void TTilingRecord::TrimWalls() {
    while (!walls_.empty() && walls_.back().Empty())
        walls_.pop_back();
}

// TiledLayerPosition returns -1 for a name that is not a wall layer; any other result is taken as
// an index into the four bands.
const TSurfaceTiling* TTilingRecord::BandTile(int wall, std::string_view layer) const {
    const int position = TiledLayerPosition(layer);
    if (position < 0) return nullptr;
    const auto& band = Wall(wall).bands[static_cast<std::size_t>(position)];
    return band ? &*band : nullptr;
}

bool TTilingRecord::SetBandTile(int wall, std::string_view layer,
                                const std::optional<TSurfaceTiling>& tiling) {
    const int position = TiledLayerPosition(layer);
    if (position < 0 || wall < 0) return false;
    // Removing a tile from a wall that does not exist succeeds without creating empty walls.
    if (!tiling && wall >= WallCount()) return true;
    WallToChange(wall).bands[static_cast<std::size_t>(position)] = tiling;
    TrimWalls();
    return true;
}

void TTilingRecord::SetWall(int wall, TWallTiling tiling) {
    if (wall < 0) return;
    // For the same reason, an empty wall past the end is not stored.
    if (tiling.Empty() && wall >= WallCount()) return;
    WallToChange(wall) = std::move(tiling);
    TrimWalls();
}

// Returns the first cell with equal row and column whose band name matches with letter case
// ignored.
const TSingleTilePlace* TTilingRecord::SingleTile(int wall, std::string_view band, int row,
                                                  int column) const {
    for (const TSingleTilePlace& place : Wall(wall).singles)
        if (place.row == row && place.column == column && EqualsIgnoringCase(place.band, band)) return &place;
    return nullptr;
}

// No trimming is needed here, since the wall always ends up holding at least this tile.
void TTilingRecord::SetSingleTile(int wall, const TSingleTilePlace& place) {
    if (wall < 0) return;
    auto& singles = WallToChange(wall).singles;
    const auto it = std::find_if(singles.begin(), singles.end(), [&](const TSingleTilePlace& p) {
        return p.row == place.row && p.column == place.column && EqualsIgnoringCase(p.band, place.band);
    });
    if (it != singles.end())
        *it = place;
    else
        singles.push_back(place);
}

// Every matching entry is erased; the result tells whether any was.
bool TTilingRecord::RemoveSingleTile(int wall, std::string_view band, int row, int column) {
    if (wall < 0 || wall >= WallCount()) return false;
    auto& singles = walls_[static_cast<std::size_t>(wall)].singles;
    const auto gone = std::erase_if(singles, [&](const TSingleTilePlace& p) {
        return p.row == row && p.column == column && EqualsIgnoringCase(p.band, band);
    });
    TrimWalls();
    return gone > 0;
}

// An empty band name matches every single tile of the wall.
void TTilingRecord::RemoveSingleTiles(int wall, std::string_view band) {
    if (wall < 0 || wall >= WallCount()) return;
    std::erase_if(walls_[static_cast<std::size_t>(wall)].singles, [&](const TSingleTilePlace& p) {
        return band.empty() || EqualsIgnoringCase(p.band, band);
    });
    TrimWalls();
}

int TTilingRecord::SingleTileCount() const {
    int count = 0;
    for (const TWallTiling& wall : walls_)
        count += static_cast<int>(wall.singles.size());
    return count;
}

// Only entries without a tile pointer and with a name are looked up, so tiles already found are
// kept. A failed lookup leaves whatever FindTile returns.
void TTilingRecord::Resolve(TTilesDBLoader* catalogue) {
    if (!catalogue) return;
    const auto find = [catalogue](TTile*& tile, const std::string& name) {
        if (!tile && !name.empty()) tile = catalogue->FindTile(name, "", "");
    };
    for (TFloorTiling& floor : floor_)
        find(floor.tiling.tile, floor.tiling.tileName);
    for (TWallTiling& wall : walls_) {
        for (auto& band : wall.bands)
            if (band) find(band->tile, band->tileName);
        for (TSingleTilePlace& place : wall.singles)
            find(place.tile, place.tileName);
    }
}

}  // namespace ardelio
