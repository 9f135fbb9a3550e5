/*
 * Applies catalogue tiles to the 3D scene's surfaces, either to a whole wall band, floor or
 * element layer, or as single tiles on one cell of a band's grid. Each change is written to three
 * places: the registry keyed by surface and layer name, the scene's tiling record (through
 * RecordSurfaceTile or RecordSingleTile, each followed by PendingTilesFollowRecord), and the
 * object's layer textures. A redraw through Refresh follows. Drops enter through TileDragDrop,
 * which picks the surface under the pointer; settings change a wall's band heights, rebuild it and
 * relay its single tiles on the new grids. The controller only refers to the scene, registry and
 * single-tile list it is given, so the scene hooks can build a short-lived one per call.
 */
#include "scene/TilingController.h"

#include <algorithm>
#include <array>
#include <optional>

#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/ProjectFile.h"
#include "view3d/TextCase.h"

namespace ardelio {

namespace {

// Compares the object's name ignoring case; a null object is never a wall.
bool IsWallObject(const TObject3D* object) {
    return object && EqualsIgnoringCase(object->name, kWallObjectName);
}
bool IsFloorObject(const TObject3D* object) {
    return object && EqualsIgnoringCase(object->name, kFloorSurfaceName);
}

// Truncates toward zero, so a texture 299.9 wide is passed on as 299.
int Whole(float value) {
    return TruncateToInt(value);
}

}  // namespace

// Finds the layer by pointer identity, not by name; −1 means the object does not hold it, which
// AddMirrored and RelayBand use to avoid adding a layer twice.
int LayerPosition(const TObject3D& object, const TObject3DLayer* layer) {
    for (std::size_t i = 0; i < object.layers.size(); ++i)
        if (object.layers[i].get() == layer) return static_cast<int>(i);
    return -1;
}

// Works on the scene's own registry and single-tile list.
TTilingController::TTilingController(TObjectsManager& scene_)
    : TTilingController(scene_, scene_.TileRegistry(), scene_.SingleTiles()) {}

TTilingController::TTilingController(TObjectsManager& scene_, TTileObject3DLayerManager& registry_,
                                     TTileLayer3DList& list_)
    : scene(scene_), registry(registry_), list(list_) {}

// Each hook builds a fresh controller on the scene it receives, so the hooks keep no controller
// alive between calls.
void TTilingController::InstallSceneHooks(TObjectsManager& scene) {
    scene.tileHooks.relaySingleTiles = [](TObjectsManager& s) {
        // A rebuild of every wall with no band name, that is every grid band of every built wall.
        TTilingController(s).RelaySingleTiles(true, nullptr, "");
    };
    scene.tileHooks.restoreSingleTiles = [](TObjectsManager& s, TWallSegment& segment) {
        TTilingController(s).RestoreSingleTiles(segment);
    };
    scene.tileHooks.findLoadedTile = [](TObjectsManager& s, int kind, int index, std::string_view name) {
        return FindLoadedTile(s, kind, index, name);
    };
}

// ---- The two images ----

void TTilingController::AllTilesCheck1Click(bool byUser) {
    // Any value other than 1, including a stray one, becomes 1, and 1 becomes 0.
    allTilesTag = allTilesTag == 1 ? 0 : 1;
    // A user's click flips the other image's tag too; passing false keeps that call from flipping
    // this tag back. TileDragDrop sends drops to single tiles while singleTileTag is nonzero.
    if (byUser) SingleTileCheck1Click(false);
}

void TTilingController::SingleTileCheck1Click(bool byUser) {
    singleTileTag = singleTileTag == 1 ? 0 : 1;
    if (byUser) AllTilesCheck1Click(false);
}

// ---- Look-ups ----

TTextureManager* TTilingController::TextureManager() const {
    return scene.CurrentTextureManager();
}

TObject3D* TTilingController::SelectedObject() const {
    TMyOpenGL* view = scene.View();
    // A negative selectedBase means nothing is selected.
    return view && view->selectedBase >= 0 ? view->FindObject(view->selectedBase) : nullptr;
}

const void* TTilingController::KeyOf(const TObject3D* object, const TObject3DLayer* layer) const {
    // A wall object is keyed with its segment; the element is looked up only for objects that are
    // not walls, so a surface never carries both.
    const TWallSegment* segment = IsWallObject(object) ? scene.WallOfObject(object) : nullptr;
    const TElementEx* element = segment ? nullptr : scene.ElementOfObject(object);
    return SurfaceKey(object, segment, element, layer);
}

TTile* TTilingController::TileOfLayer(const TObject3D* object, const TObject3DLayer* layer,
                                      std::string_view name) const {
    // Qualified call to the free function of the same name, with the key built as ApplyTileToLayer
    // builds it so that look-ups find what it stored.
    return ardelio::TileOfLayer(registry, KeyOf(object, layer), layer, name);
}

SurfaceTile TTilingController::GetSurfaceTile(const TObject3D* object, const TObject3DLayer* layer,
                                              bool wantTexture, TTile* tile) {
    return ardelio::GetSurfaceTile(registry, KeyOf(object, layer), layer, wantTexture, tile,
                                   TextureManager());
}

void TTilingController::Refresh() {
    if (TMyOpenGL* view = scene.View()) {
        // The display lists are dropped before the redraw so that changed textures are shown;
        // without a view nothing happens.
        view->InvalidateLists();
        view->Redraw();
    }
}

// ---- Whole surfaces ----

void TTilingController::CarryVariantOver(TTileTexture* texture, TTile* previous, int shownTextureId,
                                         const TTileAndTextureParameters* entry) {
    // Gives a new texture the rotation and grout of the texture the layer showed, so swapping a
    // tile keeps its look; the registry's entry serves when the previous tile no longer holds that
    // texture id.
    if (!texture) return;
    const TTileTextureParameters* shown = nullptr;
    if (previous && previous->CurrentTexture())
        shown = previous->CurrentTexture()->ParametersOf(shownTextureId);
    // The previous tile's texture may have been made anew since: the registry kept its variant.
    if (!shown && entry) shown = &entry->textureParams;
    if (shown) {
        const TTileTextureParameters variant = *shown;
        texture->Variant(variant.rotation, variant.borderWidth, variant.borderColour);
    }
}

// Lays a tile over a whole layer. A negative layerIndex means the view's selected layer. Without a
// texture one is made from the tile and the previous variant is carried over; a given texture, as
// from ApplyTileSettings, is laid as it is.
void TTilingController::ApplyTileToLayer(TObject3D* object, TTile* tile, int layerIndex,
                                         TTileTexture* texture) {
    TMyOpenGL* view = scene.View();
    // No view leaves −1, and the method returns below.
    if (layerIndex < 0) layerIndex = view ? view->selectedLayer : -1;
    if (!object || layerIndex < 0) return;
    TObject3DLayer* layer = object->Layer(layerIndex);
    if (!layer) return;
    const std::string layerName = layer->Name();
    const TileBaseFlags flags = BaseFlagsFor(layerName);
    TTextureManager* manager = TextureManager();

    // Only a texture made here inherits the previous variant; a texture passed in already carries
    // the variant its caller chose.
    const bool carryOver = !texture;
    if (!texture && tile)
        texture = tile->Texture(manager, 0, 0, colours::White, flags.turn90, flags.mirrorHorizontally, false);
    if (!texture) return;

    TWallSegment* segment = IsWallObject(object) ? scene.WallOfObject(object) : nullptr;
    TElementEx* element = segment ? nullptr : scene.ElementOfObject(object);
    const void* key = SurfaceKey(object, segment, element, layer);
    if (carryOver) {
        // Read before SetSurfaceTile below replaces the entry, so it still names the previous tile
        // and its variant.
        const TTileAndTextureParameters* entry = registry.FindSurfaceTile(key, layerName);
        CarryVariantOver(texture, entry ? entry->tile : nullptr, layer->parameters.textureId, entry);
    }
    // Taken after the carry-over so that the registry and the tiling record store the rotation and
    // grout the texture now has.
    const TTileTextureParameters* variant = texture->CurrentParameters();
    // Without a current texture manager, the layer's own one is used.
    if (!manager) manager = layer->parameters.textureManager;
    object->SetLayerTexture(manager, layerIndex, texture->colour, Whole(texture->width),
                            Whole(texture->height));

    registry.SetSurfaceTile(key, tile, variant, layerName);
    // Only walls and the floor reach the tiling record, with a null segment meaning the floor;
    // element layers live in the registry alone.
    if (segment || IsFloorObject(object)) RecordSurfaceTile(segment, layerName, tile, variant);
    TDaneTeksturyObiektu* record = registry.FindOrAddTextureData(layerName, texture);
    if (segment) {
        // The record goes where the wall's build looks for its band.
        const int position = WallLayerPosition(layerName);
        if (position >= 0) {
            if (static_cast<int>(segment->textures.size()) <= position)
                segment->textures.resize(position + 1, nullptr);
            segment->textures[position] = record;
        }
        // The wall's built object may differ from the picked one; its layer of the same name gets
        // the texture as well.
        if (segment->sceneObject && segment->sceneObject != object) {
            const int index = segment->sceneObject->FindLayer(layerName);
            if (index >= 0)
                segment->sceneObject->SetLayerTexture(manager, index, texture->colour, Whole(texture->width),
                                                      Whole(texture->height));
        }
        // The band's grid takes the tile's size, so single tiles dropped later land on cells of
        // one tile each.
        if (tile)
            segment->ConfigureBand(layerName, static_cast<float>(tile->width),
                                   static_cast<float>(tile->height));
    } else {
        // Without an element of its own, for example the floor, the texture goes to the same-named
        // layers of every placed element.
        std::vector<TElementEx*> targets;
        if (element)
            targets.push_back(element);
        else
            for (const auto& placed : scene.PlacedElements())
                targets.push_back(placed.get());
        const auto setOnLayersNamed = [&](TObject3D& target) {
            for (int i = 0; i < static_cast<int>(target.layers.size()); ++i)
                if (EqualsIgnoringCase(target.layers[i]->Name(), layerName))
                    target.SetLayerTexture(manager, i, texture->colour, Whole(texture->width),
                                           Whole(texture->height));
        };
        for (TElementEx* target : targets) {
            TObject3D* shown = target->sceneObject;
            if (!shown) continue;
            // The picked object already got its texture above.
            if (shown != object) setOnLayersNamed(*shown);
            // The element's object is built again from the catalogue model when it moves or
            // turns: the model keeps the tile too. Glass layers are ordered differently in the
            // two, so the model's layers are found by name.
            if (TObject3D* model = target->Model()) setOnLayersNamed(*model);
        }
        if (IsFloorObject(object) && tile) {
            // The floor's grid creator is made on first use and sized to each new floor tile.
            if (!scene.floorGridCreator) scene.floorGridCreator = std::make_unique<TVirtualGridCreator>();
            scene.floorGridCreator->SetTileWidth(static_cast<float>(tile->width));
            scene.floorGridCreator->SetTileHeight(static_cast<float>(tile->height));
        }
    }
    (void)record;
    Refresh();
}

bool TTilingController::TileDragOver(int x, int y) {
    TMyOpenGL* view = scene.View();
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    // Only whether a surface lies under the point; the picked object and layer are thrown away.
    return view && view->PickSurface(x, y, object, layer);
}

void TTilingController::TileDragDrop(TTile* tile, int x, int y, bool shift) {
    if (!tile) return;
    // A tile without a local picture is loaded first; a failed load drops nothing.
    if (tile->LocalPicturePath().empty() && !tile->LoadPicture()) return;
    if (shift || singleTileTag != 0) {
        // DropSingleTile returns false only when the pointer is on a single tile, and then the
        // whole-surface drop below replaces or removes that tile.
        if (DropSingleTile(tile, x, y)) {
            tileSettingsVisible = TileSettingsVisible();
            return;
        }
        // The failed single-tile attempt may have left the view needing a redraw before the
        // whole-surface path runs.
        if (TMyOpenGL* view = scene.View()) view->Redraw();
    }
    WholeSurfaceDrop(tile, x, y);
    // Kept up to date after every drop, since a floor's settings show only once it holds a
    // registered tile.
    tileSettingsVisible = TileSettingsVisible();
}

void TTilingController::WholeSurfaceDrop(TTile* tile, int x, int y) {
    TMyOpenGL* view = scene.View();
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    if (!tile || !view || !view->PickSurface(x, y, object, layer) || !layer) return;
    // A tile layer named with the single-tile prefix is a single tile, not a surface.
    if (auto* single = dynamic_cast<TTileObject3DLayer*>(layer);
        single && single->Name().find(kSingleTilePrefix) != std::string::npos) {
        ReplaceOrRemoveSingleTile(object, single, tile);
        return;
    }
    const TTileAndTextureParameters* entry = registry.FindSurfaceTile(KeyOf(object, layer), layer->Name());
    // A tile of another size reconfigures the band's grid in ApplyTileToLayer, so the band's
    // single tiles, laid on the old cells, are removed first.
    if (entry && entry->tile && (entry->tile->width != tile->width || entry->tile->height != tile->height))
        RemoveSingleTiles(object, nullptr, layer->Name());
    ApplyTileToLayer(object, tile, LayerPosition(*object, layer), nullptr);
}

// ---- Single tiles ----

void TTilingController::AddMirrored(TObject3D& object, TTileObject3DLayer& layer) {
    // Adds each layer only once, mirrored on X at 0 as RelayBand mirrors rebuilt cells.
    if (LayerPosition(object, &layer) >= 0) return;
    object.AddExistingLayer(&layer);
    layer.MirrorX(0);
}

int TTilingController::WallIndexOf(const TObject3D& object, const TTileLayer3DListIdData& place) const {
    // The segment kept with the cell wins over the one found from the object; without walls the
    // index is −1.
    const TWallSegment* segment = place.segment ? place.segment : scene.WallOfObject(&object);
    return segment && scene.HasWalls() ? scene.Walls()->IndexOf(segment) : -1;
}

void TTilingController::RecordSurfaceTile(const TWallSegment* segment, std::string_view layerName,
                                          TTile* tile, const TTileTextureParameters* variant) {
    // An empty optional, from a null tile, clears the band's or floor's tile in the record.
    std::optional<TSurfaceTiling> tiling;
    if (tile) {
        tiling.emplace();
        tiling->tile = tile;
        tiling->tileName = tile->name;
        if (variant) {
            tiling->rotation = variant->rotation;
            tiling->groutWidth = variant->borderWidth;
            tiling->groutColour = variant->borderColour;
            // The span is the variant's width and height, so it is only set when a variant is
            // given.
            tiling->spanWidth = variant->width;
            tiling->spanHeight = variant->height;
        }
    }
    TTilingRecord& record = scene.Tiling();
    if (segment)
        record.SetBandTile(scene.Walls()->IndexOf(segment), layerName, tiling);
    else
        record.SetFloorTile(layerName, tiling);
    // Called after each change so that pending tiles match the record.
    scene.PendingTilesFollowRecord();
}

void TTilingController::RecordSingleTile(const TObject3D& object, const TTileLayer3DListIdData& place,
                                         TTile* tile) {
    const int wall = WallIndexOf(object, place);
    // Cells without a wall or with a negative row or column are not recorded.
    if (wall < 0 || place.row < 0 || place.column < 0) return;
    if (tile)
        scene.Tiling().SetSingleTile(wall, {place.bandName, place.row, place.column, tile->name, tile});
    else
        scene.Tiling().RemoveSingleTile(wall, place.bandName, place.row, place.column);
    scene.PendingTilesFollowRecord();
}

void TTilingController::RemoveFromObjectAndList(TObject3D& object, TObject3DLayer* layer) {
    // The record is cleared first, while the list still holds the cell's data that list.Remove
    // below drops.
    if (const TTileLayer3DListIdData* record = list.FindIdData(layer))
        RecordSingleTile(object, *record, nullptr);
    const int index = LayerPosition(object, layer);
    if (TMyOpenGL* view = scene.View();
        view && index >= 0 && view->FindObject(view->selectedBase) == &object) {
        // Keeps the selection on the same layer: with layer 3 removed, a selected layer 5 becomes
        // 4, and selecting layer 3 itself clears the selection.
        if (view->selectedLayer == index)
            view->selectedLayer = -1;
        else if (view->selectedLayer > index)
            --view->selectedLayer;  // the layers after it move down
    }
    object.RemoveLayer(layer);
    // The object lets go of the layer before the list, whose entry holds it, removes it.
    list.Remove(layer);
}

// Finds the band cell under a screen point. A temporary tile layer is made on the band's grid with
// row and column −1, put on the object only while PickTileFace runs, and then taken off again. The
// face index it returns maps to a cell. On failure, segment may already be set while band, row and
// column are left unchanged.
bool TTilingController::BandCellAt(int x, int y, TWallSegment*& segment, std::string& band, int& row,
                                   int& column) {
    TMyOpenGL* view = scene.View();
    TObject3D* object = nullptr;
    TObject3DLayer* hit = nullptr;
    // Single tiles are not cells; the pick must hit a band.
    if (!view || !view->PickSurface(x, y, object, hit) || !hit || IsSingleTileName(hit->Name())) return false;
    segment = IsWallObject(object) ? scene.WallOfObject(object) : nullptr;
    TVirtualGridCreator* creator = segment ? segment->GridCreator(hit->Name()) : nullptr;
    // Only a wall segment with a grid for that band has cells.
    if (!creator) return false;
    TTileObject3DLayer* picking = list.FindOrCreate(creator, -1, -1, 0, 0, true, nullptr, "");
    if (!picking) return false;
    AddMirrored(*object, *picking);
    const int index = view->PickTileFace(x, y, object, picking);
    object->RemoveLayer(picking);
    list.Remove(picking);
    const auto cell = index < 0 ? nullptr : creator->GetCellByIndex(index);
    if (!cell) return false;
    band = hit->Name();
    row = cell->row;
    column = cell->column;
    return true;
}

// Returns false only for a pointer on an existing single tile, so TileDragDrop falls back to the
// whole-surface drop; every other outcome returns true, even when nothing was laid, which stops
// that fallback.
bool TTilingController::DropSingleTile(TTile* tile, int x, int y) {
    TMyOpenGL* view = scene.View();
    TObject3D* object = nullptr;
    TObject3DLayer* hit = nullptr;
    if (!tile || !view || !view->PickSurface(x, y, object, hit) || !hit) return true;
    if (IsSingleTileName(hit->Name())) return false;
    // The band's own tile dropped on its band lays nothing.
    if (TileOfLayer(object, hit, "") == tile) return true;
    TWallSegment* segment = nullptr;
    std::string band;
    int row = -1, column = -1;
    if (!BandCellAt(x, y, segment, band, row, column)) return true;
    // Not null: BandCellAt found a creator for the same band.
    TVirtualGridCreator* creator = segment->GridCreator(band);

    // The band's variant; a band whose registration went (a plain texture over it) lays the
    // tile plain.
    TTileTexture* texture = GetSurfaceTile(object, hit, true, tile).texture;
    if (!texture) {
        const TileBaseFlags flags = BaseFlagsFor(hit->Name());
        texture = tile->Texture(TextureManager(), 0, 0, colours::White, flags.turn90,
                                flags.mirrorHorizontally, false);
    }
    if (!texture) return true;

    // Null where the tile cannot lie, as over an opening.
    TTileObject3DLayer* layer =
        list.FindOrCreate(creator, row, column, tile->width, tile->height, true, segment, hit->Name());
    if (!layer) return true;
    layer->tile = tile;
    AddMirrored(*object, *layer);
    // The record is written only once the cell's layer exists in the list.
    if (const TTileLayer3DListIdData* record = list.FindIdData(layer))
        RecordSingleTile(*object, *record, tile);
    object->SetLayerTexture(TextureManager(), LayerPosition(*object, layer), texture->colour,
                            Whole(texture->width), Whole(texture->height));
    Refresh();
    return true;
}

// Dropping the band's own tile on a single tile removes it, so the band shows through. Any other
// tile replaces it; a tile of another size may need a different layer from the list, and then the
// old one goes and the selection follows the new one.
void TTilingController::ReplaceOrRemoveSingleTile(TObject3D* object, TTileObject3DLayer* layer, TTile* tile) {
    if (!object || !layer || !tile) return;
    TMyOpenGL* view = scene.View();
    const TTileLayer3DListIdData* record = list.FindIdData(layer);
    const std::string bandName = record ? record->bandName : std::string();
    TWallSegment* segment = IsWallObject(object) ? scene.WallOfObject(object) : nullptr;

    // The tile the band itself carries, found by the band's name with no layer.
    if (tile == TileOfLayer(object, nullptr, bandName)) {
        RemoveFromObjectAndList(*object, layer);
        Refresh();
        return;
    }
    TTextureManager* manager = TextureManager();
    // The band's own base flags, so that the tile looks as when it was dropped.
    const TileBaseFlags flags = BaseFlagsFor(bandName);
    TTileTexture* texture =
        tile->Texture(manager, 0, 0, colours::White, flags.turn90, flags.mirrorHorizontally, false);
    if (!texture) return;
    TTile* previous = layer->tile;
    const int shownTextureId = layer->parameters.textureId;
    if (record) {
        // A copy, since RemoveFromObjectAndList below drops the record this points into.
        const TTileLayer3DListIdData place = *record;
        TTileObject3DLayer* replacement = list.FindOrCreate(
            place.creator, place.row, place.column, tile->width, tile->height, true, segment, bandName);
        // A tile that cannot lie there (an opening) leaves the old one as it was.
        if (!replacement) return;
        if (replacement != layer) {
            const bool wasSelected = view && view->FindObject(view->selectedBase) == object &&
                                     view->selectedLayer == LayerPosition(*object, layer);
            RemoveFromObjectAndList(*object, layer);
            layer = replacement;
            AddMirrored(*object, *layer);
            // The view is not null here, as wasSelected is only true with a view.
            if (wasSelected) view->selectedLayer = LayerPosition(*object, layer);
        }
    }
    layer->tile = tile;
    if (const TTileLayer3DListIdData* place = list.FindIdData(layer)) RecordSingleTile(*object, *place, tile);
    // The texture and redraw change only when the tile did; the variant comes from the previous
    // tile or the band's registry entry.
    if (tile != previous) {
        const TTileAndTextureParameters* entry =
            segment ? registry.FindSurfaceTile(segment, bandName) : nullptr;
        CarryVariantOver(texture, previous, shownTextureId, entry);
        object->SetLayerTexture(manager, LayerPosition(*object, layer), texture->colour,
                                Whole(texture->width), Whole(texture->height));
        Refresh();
    }
}

// Removes single-tile layers from an object: only the given layer when there is one, and only a
// band's tiles when bandName is set, compared ignoring case. Layers without a list record pass the
// band filter. Returns whether any was removed.
bool TTilingController::RemoveSingleTiles(TObject3D* object, TObject3DLayer* layer,
                                          std::string_view bandName) {
    if (!object) return false;
    bool removed = false;
    // Walks backwards so that removing a layer does not shift the ones still to visit.
    for (int i = static_cast<int>(object->layers.size()) - 1; i >= 0; --i) {
        TObject3DLayer* candidate = object->layers[i].get();
        if ((layer && candidate != layer) || !IsSingleTileName(candidate->Name())) continue;
        if (!bandName.empty()) {
            const TTileLayer3DListIdData* record = list.FindIdData(candidate);
            if (record && !EqualsIgnoringCase(record->bandName, bandName)) continue;
        }
        RemoveFromObjectAndList(*object, candidate);
        removed = true;
        if (layer) break;
    }
    return removed;
}

bool TTilingController::SelectedTile3DLayerDelete1Execute() {
    TMyOpenGL* view = scene.View();
    TObject3D* object = SelectedObject();
    if (!view || !object || view->selectedLayer < 0) return false;
    // Only a selected single tile is removed; any other layer leaves the scene as it was.
    const bool removed = RemoveSingleTiles(object, object->Layer(view->selectedLayer), "");
    if (removed) Refresh();
    return removed;
}

// Lays again every single tile of one band. With rebuild, each layer is rebuilt on its cell of the
// band's current grid, and tiles whose cell is outside the grid or cannot be built are dropped.
// Every kept tile is put back on the object and given the band's variant. Returns true when some
// tile was kept.
bool TTilingController::RelayBand(TWallSegment& segment, std::string_view bandName, bool rebuild) {
    TVirtualGridCreator* creator = segment.GridCreator(bandName);
    TObject3D* object = segment.sceneObject;
    if (!creator || !object) return false;
    TTextureManager* manager = TextureManager();
    const TTileAndTextureParameters* entry = registry.FindSurfaceTile(&segment, bandName);
    const TTileTextureParameters variant = entry ? entry->textureParams : TTileTextureParameters{};
    bool kept = false;
    TTileObject3DLayer* layer = list.NextOfCreator(nullptr, creator);
    while (layer) {
        // The next layer is fetched first, as list.Remove below would otherwise cut the walk.
        TTileObject3DLayer* next = list.NextOfCreator(layer, creator);
        TTileLayer3DListIdData* record = list.FindIdData(layer);
        if (rebuild && record) {
            // A grid that shrank, for example from 10 rows to 8, drops the tiles in rows 8 and 9.
            const bool inGrid = record->row >= 0 && record->column >= 0 &&
                                record->row < creator->RowCount() && record->column < creator->ColumnCount();
            const auto cell = inGrid ? creator->GetCell(record->row, record->column) : nullptr;
            // The cell's data is tied to this segment again before the layer is rebuilt.
            record->segment = &segment;
            object->RemoveLayer(layer);
            if (!cell || !TTileLayer3DList::BuildSingleCell(*layer, *cell, record)) {
                list.Remove(layer);
                layer = next;
                continue;
            }
            layer->MirrorX(0);
        }
        kept = true;
        if (LayerPosition(*object, layer) < 0) object->AddExistingLayer(layer);
        const int index = LayerPosition(*object, layer);
        TTileTexture* texture = layer->tile
                                    ? layer->tile->Texture(manager, variant.rotation, variant.borderWidth,
                                                           variant.borderColour, true, false, false)
                                    : nullptr;
        const int w = layer->tile ? layer->tile->width : 0, h = layer->tile ? layer->tile->height : 0;
        // A texture the layer already shows needs only its box mapping set to the texture's size,
        // or to the tile's size when no texture was made.
        if (!texture || texture->colour == layer->parameters.textureId)
            layer->BoxMapping(texture ? Whole(texture->width) : w, texture ? Whole(texture->height) : h);
        else
            object->SetLayerTexture(manager, index, texture->colour, Whole(texture->width),
                                    Whole(texture->height));
        layer = next;
    }
    return kept;
}

// Relays single tiles on built walls, only on the given segment when there is one, and only on the
// named band when bandName is set. With no band name every grid band is visited, and a band
// missing from the wall loses its tiles. Returns true when some tile was kept.
bool TTilingController::RelaySingleTiles(bool rebuild, TWallSegment* only, std::string_view bandName) {
    if (!scene.HasWalls()) return false;
    bool kept = false;
    for (const auto& owned : scene.Walls()->segments) {
        TWallSegment& segment = *owned;
        if ((only && &segment != only) || !segment.sceneObject) continue;
        TObject3D& object = *segment.sceneObject;
        if (!bandName.empty()) {
            if (object.FindLayer(bandName) >= 0) kept = RelayBand(segment, bandName, rebuild) || kept;
            continue;
        }
        for (std::string_view band : kGridBandNames) {
            if (object.FindLayer(band) >= 0) {
                kept = RelayBand(segment, band, rebuild) || kept;
                continue;
            }
            // The band is gone from the wall: so are its tiles.
            TVirtualGridCreator* creator = segment.GridCreator(band);
            for (TTileObject3DLayer* layer = list.NextOfCreator(nullptr, creator); layer;
                 layer = list.NextOfCreator(layer, creator))
                object.RemoveLayer(layer);
            // The band's layers are taken off the object and then the list's entries for its grid
            // are dropped.
            list.RemoveByCreator(creator);
        }
    }
    return kept;
}

// Lays the single tiles loaded with a design onto a built wall. Entries are matched by their kind,
// this wall's index and the band's name. Each entry's tile is found in the catalogue once and kept
// on the entry. Cells outside the band's current grid are skipped, and every tile laid is written
// back to the tiling record.
void TTilingController::RestoreSingleTiles(TWallSegment& segment) {
    if (!scene.loadedTiles || !segment.sceneObject || !scene.HasWalls()) return;
    TObject3D& object = *segment.sceneObject;
    const int wallIndex = scene.Walls()->IndexOf(&segment);
    TTextureManager* manager = TextureManager();
    for (std::string_view band : kGridBandNames) {
        TVirtualGridCreator* creator = segment.GridCreator(band);
        if (!creator || object.FindLayer(band) < 0) continue;
        const TTileAndTextureParameters* entry = registry.FindSurfaceTile(&segment, band);
        // The band's registered variant, or default parameters when the band has no entry.
        const TTileTextureParameters variant = entry ? entry->textureParams : TTileTextureParameters{};
        for (const auto& item : *scene.loadedTiles) {
            if (item->kind != 3 || item->index != wallIndex || !EqualsIgnoringCase(item->name, band))
                continue;
            if (!item->tile)
                item->tile = scene.TileCatalogue()
                                 ? scene.TileCatalogue()->FindTile(item->tileName, item->collectionName, "")
                                 : nullptr;
            auto* tile = static_cast<TTile*>(item->tile);
            if (!tile) continue;
            if (item->row < 0 || item->column < 0 || item->row >= creator->RowCount() ||
                item->column >= creator->ColumnCount())
                continue;
            const auto cell = creator->GetCell(item->row, item->column);
            if (!cell) continue;
            TTileTexture* texture = tile->Texture(manager, variant.rotation, variant.borderWidth,
                                                  variant.borderColour, true, false, false);
            TTileObject3DLayer* layer = list.FindOrCreate(creator, cell->row, cell->column, tile->width,
                                                          tile->height, true, &segment, band);
            if (!layer) continue;
            layer->tile = tile;
            AddMirrored(object, *layer);
            // The record keeps the loaded entry's band and tile names with the cell the grid gave.
            scene.Tiling().SetSingleTile(wallIndex,
                                         {item->name, cell->row, cell->column, item->tileName, tile});
            // Without a texture the layer is still added and recorded, only left without a
            // picture.
            if (texture)
                object.SetLayerTexture(manager, LayerPosition(object, layer), texture->colour,
                                       Whole(texture->width), Whole(texture->height));
        }
    }
}

void TTilingController::ClearTiling() {
    // Each list layer is taken off every wall's object before the list is emptied.
    if (scene.HasWalls())
        for (const auto& segment : scene.Walls()->segments)
            if (TObject3D* object = segment->sceneObject)
                for (const auto& entry : list.Entries())
                    object->RemoveLayer(entry.layer.get());
    list.Clear();
    registry.ClearAll();
}

void TTilingController::ForgetWallTiles(TWallSegment& segment) {
    // Collected first and removed after, so the list is not changed while its entries are walked.
    std::vector<TTileObject3DLayer*> gone;
    for (const auto& entry : list.Entries()) {
        const TTileLayer3DListIdData& record = *entry.data;
        // A tile is this wall's when its data names the segment, or when it lies on one of the
        // segment's grids.
        const bool mine = record.segment == &segment ||
                          std::any_of(segment.gridCreators.begin(), segment.gridCreators.end(),
                                      [&](const auto& creator) { return creator.get() == record.creator; });
        if (mine) gone.push_back(entry.layer.get());
    }
    for (TTileObject3DLayer* layer : gone) {
        if (segment.sceneObject) segment.sceneObject->RemoveLayer(layer);
        list.Remove(layer);
    }
    // Looks up with an empty layer name and repeats while any entry is still found under the
    // segment's key.
    while (registry.FindSurfaceTile(&segment, ""))
        registry.SetSurfaceTile(&segment, nullptr, nullptr, "");
}

// Removes the registry entries of walls, and unless wallsOnly is set, of the floor's layers and of
// each placed element and its object's layers. Wall tiles also leave the single-tile list and
// their objects.
void TTilingController::ForgetSceneTiles(bool wallsOnly) {
    auto forgetKey = [&](const void* key) {
        while (registry.FindSurfaceTile(key, ""))
            registry.SetSurfaceTile(key, nullptr, nullptr, "");
    };
    if (scene.HasWalls())
        for (const auto& owned : scene.Walls()->segments)
            ForgetWallTiles(*owned);
    if (wallsOnly) return;
    if (scene.floorObject)
        for (const auto& layer : scene.floorObject->layers)
            forgetKey(layer.get());
    for (const auto& element : scene.PlacedElements()) {
        forgetKey(element.get());
        if (element->sceneObject)
            for (const auto& layer : element->sceneObject->layers)
                forgetKey(layer.get());
    }
}

// ---- Settings ----

bool TTilingController::TileSettingsOfSelection(TTileSettings& settings) {
    // Fills the settings for the selected layer: band heights for a wall, and grout only when the
    // layer has a registry entry. Returns false when no layer is selected.
    TMyOpenGL* view = scene.View();
    TObject3D* object = SelectedObject();
    TObject3DLayer* layer = object && view ? object->Layer(view->selectedLayer) : nullptr;
    if (!layer) return false;
    settings = {};
    const TTileAndTextureParameters* entry = nullptr;
    // Layers whose names contain these parts are never looked up, so they show no grout.
    if (scene.HasTileCatalogue() && layer->Name().find("FRAMUGA") == std::string::npos &&
        layer->Name().find("INSERT") == std::string::npos)
        entry = registry.FindSurfaceTile(KeyOf(object, layer), layer->Name());
    if (TWallSegment* segment = scene.WallOfObject(object)) {
        settings.wall = true;
        settings.tiledBand = std::max(0, TruncateToInt(segment->tiledHeight));
        settings.decorBand = std::max(0, TruncateToInt(segment->decorHeight));
        // Whatever of kPaintedBandTop the tiled and decor bands leave: tiled 1200 and decor 300
        // leave the top minus 1500, and never below 0.
        settings.paintedBand = std::max(0, kPaintedBandTop - settings.tiledBand - settings.decorBand);
    }
    if (entry) {
        settings.groutShown = true;
        settings.groutWidth = entry->textureParams.borderWidth;
        settings.groutColour = entry->textureParams.borderColour;
    }
    return true;
}

// Applies the settings to the selected layer. On a wall, the band heights change, the wall is
// rebuilt, the band's tile is laid again with the new grout, every band follows the new heights
// and the single tiles are relaid. The selection is then kept by name. Elsewhere only the tile is
// laid again with the new grout.
bool TTilingController::ApplyTileSettings(const TTileSettings& settings) {
    TMyOpenGL* view = scene.View();
    TObject3D* object = SelectedObject();
    TObject3DLayer* layer = object && view ? object->Layer(view->selectedLayer) : nullptr;
    if (!layer) return false;
    const std::string layerName = layer->Name();
    const TTileAndTextureParameters* found = nullptr;
    if (scene.HasTileCatalogue() && layerName.find("FRAMUGA") == std::string::npos &&
        layerName.find("INSERT") == std::string::npos)
        found = registry.FindSurfaceTile(KeyOf(object, layer), layerName);
    // A copy: applying the tile below replaces the entry's variant.
    const std::optional<TTileAndTextureParameters> entry =
        found ? std::optional<TTileAndTextureParameters>(*found) : std::nullopt;
    const TileBaseFlags flags = BaseFlagsFor(layerName);
    auto variantTexture = [&]() -> TTileTexture* {
        if (!entry || !entry->tile) return nullptr;
        // Keeps the registered tile's rotation and takes the new grout width and colour.
        return entry->tile->Texture(TextureManager(), entry->textureParams.rotation, settings.groutWidth,
                                    settings.groutColour, flags.turn90, flags.mirrorHorizontally, false);
    };

    if (TWallSegment* segment = scene.WallOfObject(object)) {
        segment->SetBandHeights(static_cast<float>(std::max(0, settings.tiledBand)),
                                static_cast<float>(std::max(0, settings.decorBand)));
        // The view is not null here: a layer is only found with a view.
        const int selectedLayer = view->selectedLayer;
        TObject3D* rebuilt = scene.BuildWall(segment);
        // The new heights may leave the band out: a negative index would lay the tile on the
        // view's selected layer, another band.
        const int index = rebuilt ? rebuilt->FindLayer(layerName) : -1;
        bool applied = false;
        if (index >= 0 && entry) {
            if (TTileTexture* texture = variantTexture()) {
                ApplyTileToLayer(rebuilt, entry->tile, index, texture);
                applied = true;
            }
        }
        // Every band follows the new heights, and its single tiles with it.
        for (std::string_view band : kGridBandNames)
            if (!(applied && EqualsIgnoringCase(band, layerName))) segment->ConfigureBand(band);
        // Single tiles move to their cells on the new grids, and those whose cell is gone are
        // dropped.
        RelaySingleTiles(true, segment, "");
        if (rebuilt) {
            // The selection stays on the rebuilt wall, and on a band by its name: bands come and
            // go with their heights, moving the others' indices (none when the band is gone).
            view->selectedBase = rebuilt->firstPickName;
            // A band is selected again by its index in the rebuilt wall, which is −1 when the new
            // heights left it out; other layers keep their index when it still exists.
            if (WallLayerPosition(layerName) >= 0)
                view->selectedLayer = index;
            else
                view->selectedLayer = rebuilt->Layer(selectedLayer) ? selectedLayer : -1;
        }
    } else if (entry) {
        if (TTileTexture* texture = variantTexture())
            ApplyTileToLayer(object, entry->tile, LayerPosition(*object, layer), texture);
    }
    Refresh();
    return true;
}

bool TTilingController::TileSettingsVisible() {
    TObject3D* object = SelectedObject();
    if (!object) return false;
    // A wall object with a segment always shows settings.
    if (IsWallObject(object) && scene.WallOfObject(object)) return true;
    if (!IsFloorObject(object)) return false;
    const int index = object->FindLayer(kFloorSurfaceName);
    // The floor shows them only once its surface layer has a registered tile.
    return index >= 0 && registry.FindSurfaceTile(KeyOf(object, object->Layer(index)), kFloorSurfaceName);
}

}  // namespace ardelio
