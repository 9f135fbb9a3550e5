#pragma once
// Tiles laid over whole surfaces: the tile layer, and the registry of which catalogue tile (in
// which texture variant) lies on which surface layer. A surface is keyed by its wall segment, its
// placed element, or the layer itself (the floor).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Element.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TilesDBLoader.h"
#include "view3d/Object3D.h"
#include "view3d/Object3DLayer.h"

namespace ardelio {

class TTile;
class TTextureManager;
class TWallSegment;

// Single tiles are layers whose names begin with this.
inline constexpr std::string_view kSingleTilePrefix = "TILE_INSERT";
// The floor object and its one surface layer.
inline constexpr std::string_view kFloorSurfaceName = "PODLOGA";

// A layer showing one catalogue tile. It is shared: objects never delete it.
class TTileObject3DLayer : public TObject3DLayer {
public:
    TTileObject3DLayer();
    ~TTileObject3DLayer() override;

    TTile* tile = nullptr;  // borrowed
};

// What lies on one surface layer. The variant is held as a copy: a tile's texture (and with it its
// variant records) is made anew when another surface asks for other base flags.
struct TTileAndTextureParameters {
    TTile* tile = nullptr;
    TTileTextureParameters textureParams;  // rotation, grout width and colour shown
    std::string layerName;
};

// Turn by 90° for every layer but the floor, which is mirrored horizontally instead.
struct TileBaseFlags {
    bool turn90 = true;
    bool mirrorHorizontally = false;
};
TileBaseFlags BaseFlagsFor(std::string_view layerName);

class TTileObject3DLayerManager : public TTileLayerManagerBase {
public:
    struct Entry {
        const void* key = nullptr;
        std::unique_ptr<TTileAndTextureParameters> parameters;
    };

    TTileObject3DLayerManager();
    ~TTileObject3DLayerManager() override;

    // No key: nothing. An entry of (key, name) (an empty name matches any) takes the tile and
    // variant, or is removed without a tile; a new entry is appended for a tile.
    void SetSurfaceTile(const void* key, TTile* tile, const TTileTextureParameters* variant,
                        std::string_view name);
    // (key, name or any when empty), or without a key the first entry of that name.
    TTileAndTextureParameters* FindSurfaceTile(const void* key, std::string_view name) const;
    // The texture record handed to wall segments and elements for a layer name and a tile texture;
    // none without a texture. Records stay valid until ClearAll.
    TDaneTeksturyObiektu* FindOrAddTextureData(std::string_view layerName, const TTileTexture* texture);
    void ClearAll();
    // Whether the record is one of this registry's tile texture records.
    bool OwnsTextureData(const TDaneTeksturyObiektu* record) const;

    const std::vector<Entry>& Entries() const { return entries_; }
    bool HasKey(const void* key) const;

private:
    // A record with its own copy of the texture's id, size and name: the tile's texture object
    // may be replaced while segments still hold the record.
    struct TextureData {
        TDaneTeksturyObiektu record;
        TTeksturaElementu texture;
    };
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<TextureData>> textureData_;
};

// The surface key: the wall segment of a wall ("SCIANA") object, otherwise the placed element,
// otherwise the layer.
const void* SurfaceKey(const TObject3D* object, const TWallSegment* segment, const TElementEx* element,
                       const TObject3DLayer* layer);

// The tile registered for (key, layer's name), or for (key, name) without a layer; without an
// entry, the layer's own tile when it is a tile layer.
TTile* TileOfLayer(const TTileObject3DLayerManager& registry, const void* key, const TObject3DLayer* layer,
                   std::string_view name);

struct SurfaceTile {
    TTileAndTextureParameters* entry = nullptr;
    TTileTexture* texture = nullptr;
};
// The registry entry of (key, layer's name) and, when wanted and a tile is given, that tile's
// texture in the entry's variant with the layer's base flags. Needs a current OpenGL context for
// the texture.
SurfaceTile GetSurfaceTile(const TTileObject3DLayerManager& registry, const void* key,
                           const TObject3DLayer* layer, bool wantTexture, TTile* tile,
                           TTextureManager* manager);

// Whether the name begins with the single-tile prefix (case-sensitive).
bool IsSingleTileName(std::string_view layerName);

}  // namespace ardelio
