/*
 * Keeps a registry that says which catalogue tile and texture parameters cover a surface, keyed by
 * an opaque pointer together with a layer name. SetSurfaceTile adds, replaces or removes an entry.
 * FindSurfaceTile, TileOfLayer and GetSurfaceTile read entries back, and SurfaceKey chooses the
 * key a surface uses. The manager also owns cached texture records handed out by
 * FindOrAddTextureData. ClearAll drops both collections at once.
 */
#include "tiling/TileObject3DLayer.h"

#include <algorithm>

#include "catalogue/Tile.h"
#include "room/Walls.h"
#include "view3d/TextCase.h"

namespace ardelio {

TTileObject3DLayer::TTileObject3DLayer() {
    Reset(false);
    shared = true;
}

TTileObject3DLayer::~TTileObject3DLayer() = default;

TileBaseFlags BaseFlagsFor(std::string_view layerName) {
    // The floor surface, matched ignoring case, gets the two flags the other way round from every
    // other layer name.
    if (EqualsIgnoringCase(layerName, kFloorSurfaceName)) return {false, true};
    return {true, false};
}

bool IsSingleTileName(std::string_view layerName) {
    return layerName.starts_with(kSingleTilePrefix);
}

TTileObject3DLayerManager::TTileObject3DLayerManager() = default;
TTileObject3DLayerManager::~TTileObject3DLayerManager() = default;

void TTileObject3DLayerManager::SetSurfaceTile(const void* key, TTile* tile,
                                               const TTileTextureParameters* variant, std::string_view name) {
    if (!key) return;
    // With no name the first entry of the key matches; otherwise only the entry with that layer
    // name, compared ignoring case.
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.key == key && (name.empty() || EqualsIgnoringCase(e.parameters->layerName, name));
    });
    if (found != entries_.end()) {
        // A tile replaces the entry's tile and its texture parameters, which fall back to defaults
        // when no variant is given; no tile removes the entry.
        if (tile) {
            found->parameters->tile = tile;
            found->parameters->textureParams = variant ? *variant : TTileTextureParameters{};
        } else {
            entries_.erase(found);
        }
        return;
    }
    // A missing entry with no tile is left missing.
    if (!tile) return;
    auto parameters = std::make_unique<TTileAndTextureParameters>();
    parameters->tile = tile;
    if (variant) parameters->textureParams = *variant;
    parameters->layerName = name;
    entries_.push_back({key, std::move(parameters)});
}

TTileAndTextureParameters* TTileObject3DLayerManager::FindSurfaceTile(const void* key,
                                                                      std::string_view name) const {
    for (const Entry& e : entries_) {
        const bool sameName = EqualsIgnoringCase(e.parameters->layerName, name);
        // There are two ways to match: a non-null key together with the name (or any name when the
        // name is empty), or a null key with a non-empty name, which matches that name under any
        // key. A null key with an empty name finds nothing.
        if ((e.key == key && key && (name.empty() || sameName)) || (!key && !name.empty() && sameName))
            return e.parameters.get();
    }
    return nullptr;
}

TDaneTeksturyObiektu* TTileObject3DLayerManager::FindOrAddTextureData(std::string_view layerName,
                                                                      const TTileTexture* texture) {
    if (!texture) return nullptr;
    // Records are shared by texture name, size, colour and layer name; ID is not compared, so a
    // reused record keeps the first texture's ID.
    for (const auto& data : textureData_) {
        const TTeksturaElementu& t = data->texture;
        if (t.colour == texture->colour && t.width == texture->width && t.height == texture->height &&
            t.name == texture->name && EqualsIgnoringCase(data->record.layerName, layerName))
            return &data->record;
    }
    auto data = std::make_unique<TextureData>();
    data->texture.ID = texture->ID;
    data->texture.name = texture->name;
    data->texture.width = texture->width;
    data->texture.height = texture->height;
    data->texture.colour = texture->colour;
    data->record.layerName = layerName;
    // The record points at the texture in its own heap block, so both stay at fixed addresses
    // while textureData_ grows.
    data->record.texture = &data->texture;
    data->record.isColour = true;
    data->record.isDefault = true;
    textureData_.push_back(std::move(data));
    return &textureData_.back()->record;
}

void TTileObject3DLayerManager::ClearAll() {
    // Every parameters block and record is deleted here, so pointers from FindSurfaceTile and
    // FindOrAddTextureData dangle afterwards.
    entries_.clear();
    textureData_.clear();
}

bool TTileObject3DLayerManager::OwnsTextureData(const TDaneTeksturyObiektu* record) const {
    return record && std::any_of(textureData_.begin(), textureData_.end(),
                                 [&](const auto& data) { return &data->record == record; });
}

bool TTileObject3DLayerManager::HasKey(const void* key) const {
    return key && std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

const void* SurfaceKey(const TObject3D* object, const TWallSegment* segment, const TElementEx* element,
                       const TObject3DLayer* layer) {
    // All layers of a wall object share its segment as key and are told apart by layer name; other
    // surfaces use their element, or failing that the layer itself.
    if (object && segment && EqualsIgnoringCase(object->name, kWallObjectName)) return segment;
    if (element) return element;
    return layer;
}

TTile* TileOfLayer(const TTileObject3DLayerManager& registry, const void* key, const TObject3DLayer* layer,
                   std::string_view name) {
    const TTileAndTextureParameters* entry = nullptr;
    if (layer)
        entry = registry.FindSurfaceTile(key, layer->Name());
    else if (!name.empty())
        entry = registry.FindSurfaceTile(key, name);
    // The registry's tile wins; the layer's own tile applies only when nothing is registered and
    // the layer is a TTileObject3DLayer.
    if (entry) return entry->tile;
    const auto* tileLayer = dynamic_cast<const TTileObject3DLayer*>(layer);
    return tileLayer ? tileLayer->tile : nullptr;
}

SurfaceTile GetSurfaceTile(const TTileObject3DLayerManager& registry, const void* key,
                           const TObject3DLayer* layer, bool wantTexture, TTile* tile,
                           TTextureManager* manager) {
    SurfaceTile result;
    if (!layer) return result;
    result.entry = registry.FindSurfaceTile(key, layer->Name());
    // The texture is asked of the passed tile, not the entry's, and only when wanted. It uses the
    // entry's rotation and border and the base flags of the layer's name.
    if (result.entry && wantTexture && tile) {
        const TileBaseFlags flags = BaseFlagsFor(layer->Name());
        const TTileTextureParameters& v = result.entry->textureParams;
        result.texture = tile->Texture(manager, v.rotation, v.borderWidth, v.borderColour, flags.turn90,
                                       flags.mirrorHorizontally, false);
    }
    return result;
}

}  // namespace ardelio
