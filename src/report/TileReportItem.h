#pragma once
// The tile half of the bill: one item per catalogue tile with the square metres it covers and its
// number of pieces, counted from the floor, the wall bands, their reveals and the single tiles.
//
// Areas and counts stay exact while surfaces are added and merged; each item is rounded up to whole
// numbers once, after merging, so small surfaces do not each add a square metre never laid.

#include <memory>
#include <utility>
#include <vector>

#include "scene/TiledSurfaces.h"

namespace ardelio {

class TTile;
class TObjectsManager;

class TTileReportItem {
public:
    TTile* tile = nullptr;  // borrowed
    double area = 0;        // m²
    double count = 0;       // pieces
    // The sums before rounding: the order's waste is added to these.
    double exactArea = 0;
    double exactCount = 0;
};

class TTileReportItemManager {
public:
    using Entry = std::pair<TTile*, std::unique_ptr<TTileReportItem>>;

    explicit TTileReportItemManager(bool roundUp = true);
    ~TTileReportItemManager();
    TTileReportItemManager(const TTileReportItemManager&) = delete;
    TTileReportItemManager& operator=(const TTileReportItemManager&) = delete;

    void Clear();
    // No tile: nothing. Otherwise appends an item with the values as given.
    void Add(TTile* tile, double area, double count);
    // Later items of a tile are added into its first one and removed; first occurrences keep
    // their order.
    void MergeByTile();
    // Area and count of every item up to whole numbers (when the manager rounds at all).
    void RoundItemsUp();
    bool IsEmpty() const { return entries_.empty(); }
    // The first item for none, else the one after previous; none after the last.
    TTileReportItem* Next(const TTileReportItem* previous) const;
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::vector<Entry>& Entries() const { return entries_; }

    // Counts the tiles of the scene's tiling record on its room (nothing built needed).
    void CountTiles(TObjectsManager& scene);
    // Clears, adds the surfaces in their order (single tiles at their full size, a band of a tile
    // sold by the piece by its grid's cells), merges and rounds.
    void CountTiles(const std::vector<TTiledSurface>& surfaces);

private:
    std::vector<Entry> entries_;
    bool roundUp_;
};

// Up to the next whole number; values within a millionth of one (float noise in face areas) are
// that number.
double RoundUpWhole(double value);

}  // namespace ardelio
