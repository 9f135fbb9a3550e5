#include "report/TileReportItem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "catalogue/Tile.h"
#include "room/Walls.h"
#include "scene/ObjectsManager.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"
#include "view3d/Object3D.h"

namespace ardelio {

namespace {

double TileArea(const TTile& tile) {
    return static_cast<double>(tile.width) * static_cast<double>(tile.height) * 1e-6;
}

// Pieces to cover the area, 0 for a tile without a size.
double PiecesFor(double area, const TTile& tile) {
    const double tileArea = TileArea(tile);
    return tileArea > 0 ? RoundUpWhole(area / tileArea) : 0;
}

double SquareMetres(const TObject3DLayer& layer) {
    return layer.Area() / 1'000'000.0;
}

}  // namespace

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

void TTileReportItemManager::RoundItemsUp() {
    if (!roundUp_) return;
    for (Entry& entry : entries_) {
        entry.second->area = RoundUpWhole(entry.second->area);
        entry.second->count = RoundUpWhole(entry.second->count);
    }
}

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
                Add(&tile, TileArea(tile), 1);
                break;
            case TTiledSurface::Kind::Band:
                Add(&tile, surface.area,
                    tile.CountedInPieces() ? std::max(0.0, surface.gridCells)
                                           : PiecesFor(surface.area, tile));
                break;
            case TTiledSurface::Kind::Floor:
            case TTiledSurface::Kind::Reveal:
                Add(&tile, surface.area, PiecesFor(surface.area, tile));
                break;
        }
    }
    MergeByTile();
    RoundItemsUp();
}

void TTileReportItemManager::CountTiles(const TWalls* walls, const TObject3D* floor,
                                        const TTileObject3DLayerManager& registry,
                                        const TTileLayer3DList& singleTiles) {
    Clear();

    if (floor) {
        for (const auto& layer : floor->layers) {
            if (!layer) continue;
            const TTileAndTextureParameters* entry = registry.FindSurfaceTile(layer.get(), layer->Name());
            if (!entry || !entry->tile) continue;
            const double area = SquareMetres(*layer);
            Add(entry->tile, area, PiecesFor(area, *entry->tile));
        }
    }

    if (walls) {
        // The single tiles of each band, in list order, gathered in one pass.
        std::unordered_map<const TVirtualGridCreator*, std::vector<TTile*>> singlesOf;
        for (const auto& single : singleTiles.Entries())
            if (single.data && single.layer && single.layer->tile)
                singlesOf[single.data->creator].push_back(single.layer->tile);

        for (const auto& segment : walls->segments) {
            const TObject3D* object = segment ? segment->sceneObject : nullptr;
            if (!object) continue;
            // Single tiles are counted even where the band lost its registered tile to a plain
            // texture: they still lie there.
            for (std::string_view band : kGridBandNames) {
                const TVirtualGridCreator* creator = segment->GridCreator(band);
                if (!creator) continue;
                const auto found = singlesOf.find(creator);
                if (found == singlesOf.end()) continue;
                for (TTile* tile : found->second)
                    Add(tile, TileArea(*tile), 1);
            }
            if (!registry.HasKey(segment.get())) continue;
            for (std::string_view name : kWallLayerNames) {
                const int index = object->FindLayer(name);
                if (index < 0) continue;
                const TTileAndTextureParameters* entry = registry.FindSurfaceTile(segment.get(), name);
                if (!entry || !entry->tile) continue;
                const TObject3DLayer* layer = object->Layer(index);
                if (!layer) continue;
                const double area = SquareMetres(*layer);
                double count = PiecesFor(area, *entry->tile);
                if (name != kBandReveals && entry->tile->CountedInPieces()) {
                    const TVirtualGridCreator* creator = segment->GridCreator(name);
                    count = creator ? static_cast<double>(creator->RowCount()) * creator->ColumnCount() : 0;
                }
                Add(entry->tile, area, count);
            }
        }
    }

    MergeByTile();
    RoundItemsUp();
}

}  // namespace ardelio
