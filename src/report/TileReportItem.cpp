/*
 * Collects per-tile areas and piece counts for the bill. CountTiles clears the entries and adds
 * one item per tiled surface, with the count chosen by the surface's kind. It then merges items
 * that share a tile pointer, keeping the first one's position. When built with roundUp it rounds
 * area and count up, while exactArea and exactCount keep the unrounded sums. Next walks the
 * entries in order, starting from a given item.
 */
#include "report/TileReportItem.h"

#include <algorithm>
#include <cmath>

#include "catalogue/Tile.h"

namespace ardelio {

namespace {

// Width and height are in millimetres; 1e-6 gives m².
double TileArea(const TTile& tile) {
    return static_cast<double>(tile.width) * static_cast<double>(tile.height) * 1e-6;
}

// Pieces to cover the area, 0 for a tile without a size.
double PiecesFor(double area, const TTile& tile) {
    const double tileArea = TileArea(tile);
    return tileArea > 0 ? RoundUpWhole(area / tileArea) : 0;
}

}  // namespace

// Values within 1e-6 of a whole number, relative above 1 and absolute below it, count as that
// number: 3.0000000001 gives 3 and 3.01 gives 4. Non-finite values come back unchanged.
double RoundUpWhole(double value) {
    if (!std::isfinite(value)) return value;
    const double nearest = std::round(value);
    if (std::fabs(value - nearest) <= 1e-6 * std::max(1.0, std::fabs(value))) return nearest;
    return std::ceil(value);
}

TTileReportItemManager::TTileReportItemManager(bool roundUp) : roundUp_(roundUp) {}

TTileReportItemManager::~TTileReportItemManager() = default;

void TTileReportItemManager::Clear() {
    entries_.clear();
}

// A null tile is ignored; the exact fields start equal to the given values.
void TTileReportItemManager::Add(TTile* tile, double area, double count) {
    if (!tile) return;
    auto item = std::make_unique<TTileReportItem>();
    item->tile = tile;
    item->area = area;
    item->count = count;
    item->exactArea = area;
    item->exactCount = count;
    entries_.emplace_back(tile, std::move(item));
}

// Merges by pointer, so two TTile objects with the same name stay separate lines.
void TTileReportItemManager::MergeByTile() {
    std::unordered_map<const TTile*, TTileReportItem*> first;
    first.reserve(entries_.size());
    std::vector<Entry> kept;
    kept.reserve(entries_.size());
    for (Entry& entry : entries_) {
        const auto [at, inserted] = first.emplace(entry.first, entry.second.get());
        if (inserted) {
            kept.push_back(std::move(entry));
        } else {
            at->second->area += entry.second->area;
            at->second->count += entry.second->count;
            at->second->exactArea += entry.second->exactArea;
            at->second->exactCount += entry.second->exactCount;
        }
    }
    entries_ = std::move(kept);
}

// Rounding after merging rounds each sum once: two bands of 1.2 m² give 2.4, then 3, rather than 2
// + 2.
void TTileReportItemManager::RoundItemsUp() {
    if (!roundUp_) return;
    for (Entry& entry : entries_) {
        entry.second->area = RoundUpWhole(entry.second->area);
        entry.second->count = RoundUpWhole(entry.second->count);
    }
}

// Linear search. Null gives the first entry; the last entry, or an item not found, gives null.
TTileReportItem* TTileReportItemManager::Next(const TTileReportItem* previous) const {
    if (!previous) return entries_.empty() ? nullptr : entries_.front().second.get();
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry& e) { return e.second.get() == previous; });
    if (at == entries_.end() || std::next(at) == entries_.end()) return nullptr;
    return std::next(at)->second.get();
}

void TTileReportItemManager::CountTiles(TObjectsManager& scene) {
    CountTiles(TiledSurfacesOf(scene));
}

void TTileReportItemManager::CountTiles(const std::vector<TTiledSurface>& surfaces) {
    Clear();
    for (const TTiledSurface& surface : surfaces) {
        TTile& tile = *surface.tile;
        switch (surface.kind) {
            case TTiledSurface::Kind::Single:
                // A single-tile surface counts one piece with the tile's own area.
                Add(&tile, TileArea(tile), 1);
                break;
            case TTiledSurface::Kind::Band:
                // A piece-counted tile on a band takes the band's grid cells, with negatives
                // clamped to 0; other tiles take pieces from the area.
                Add(&tile, surface.area,
                    tile.CountedInPieces() ? std::max(0.0, surface.gridCells)
                                           : PiecesFor(surface.area, tile));
                break;
            case TTiledSurface::Kind::Floor:
            case TTiledSurface::Kind::Reveal:
                // Pieces from the area: 2 m² of 0.18 m² tiles is 11.1, so 12 pieces.
                Add(&tile, surface.area, PiecesFor(surface.area, tile));
                break;
        }
    }
    MergeByTile();
    RoundItemsUp();
}

}  // namespace ardelio
