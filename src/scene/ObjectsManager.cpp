/*
 * Owns a scene's room walls, placed elements and element catalogues, and turns them into the 2D
 * plan and the 3D view's objects. RedrawPlan draws the plan, takes the plan scale and offsets from
 * the walls, and moves elements so they keep their room positions. BuildScene uses those values to
 * build the floor, element and wall objects and hands each one to the view through Register.
 * Textures come from tiles loaded through tileHooks, then project lists used once, then the
 * catalogue's sets. Scene objects are borrowed pointers into the view.
 */
#include "scene/ObjectsManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/TiledSurfaces.h"
#include "scene/TilingController.h"
#include "view3d/Object3DLayer.h"

namespace ardelio {

namespace {

constexpr Colour kGuideLineColour = RgbColour(160, 160, 164);

// The index of the entry with that name (ignoring case), or -1.
int FindNumberedName(const std::vector<std::string>& list, std::string_view name) {
    // Compares only the name before the tab, so an entry Front with number 600 matches front; the
    // first match wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (EqualsIgnoringCase(SplitNumberedName(list[i]).first, name)) return static_cast<int>(i);
    return -1;
}

// A layer's chosen texture from a project list; none when the list does not name it.
TDaneTeksturyObiektu* ChosenTexture(const std::vector<std::string>& chosen, std::string_view layerName,
                                    const TTeksturyObiektu& set) {
    const int at = FindNumberedName(chosen, layerName);
    // The list holds pairs: the layer's entry carries the texture width, and the next entry holds
    // the file name and height. Front 600 followed by oak.jpg 300 looks the texture up by name at
    // 600 by 300. A number below 1 falls back to the name alone, and a layer entry that ends the
    // list yields none.
    if (at < 0 || at + 1 >= static_cast<int>(chosen.size())) return nullptr;
    const int width = SplitNumberedName(chosen[at]).second;
    const auto [texture, height] = SplitNumberedName(chosen[at + 1]);
    if (width >= 1 && height >= 1) return set.FindByFileNameAndSize(texture, width, height);
    return set.FindByFileName(texture);
}

}  // namespace

std::string NumberedName(std::string_view name, int number) {
    // Joins with a tab, so Front and 600 give Front, a tab, then 600; SplitNumberedName reverses
    // it.
    return std::string(name) + '\t' + std::to_string(number);
}

std::pair<std::string, int> SplitNumberedName(std::string_view entry) {
    const auto tab = entry.find('\t');
    // Without a tab the whole entry is the name and the number is 0.
    if (tab == std::string_view::npos) return {std::string(entry), 0};
    int number = 0;
    const std::string_view digits = entry.substr(tab + 1);
    // from_chars reads leading digits only: 12x gives 12, while abc or an empty tail gives 0.
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc()) number = 0;
    return {std::string(entry.substr(0, tab)), number};
}

int PlacementKind(TElementEx& element) {
    const TElementDaneBazowe* data = element.BaseData();
    // Elements without base data count as placement kind 0.
    return data ? data->placementKind : 0;
}

TObjectsManager::TObjectsManager() {
    // Single tiles are laid again whenever the walls are rebuilt, and a project's put back.
    TTilingController::InstallSceneHooks(*this);
}

// Cache for DrawFloorTiles: the laid pieces stay valid while the wall starts and the floor tiling
// equal the stored ones.
struct TObjectsManager::FloorPlanTiles {
    std::vector<double> corners;  // the walls' starts, x and y
    TSurfaceTiling tiling;
    TSurfaceLayout laid;
};

TObjectsManager::~TObjectsManager() {
    // The process-wide tile lists must not keep what lies on this scene's surfaces.
    TTilingController(*this).ForgetSceneTiles();
    // The view gives back its objects while its context lives; placed elements go before the
    // catalogue whose elements they point at.
    ownedView_.reset();
    // view_ may point at a view this manager does not own; only the pointer is dropped.
    view_ = nullptr;
    dragElement_.reset();
    walls_.reset();
    placedElements_.clear();
    if (!keepRetiredCatalogues) retiredDatabases_.clear();
    // The current catalogue goes last, after everything that refers to its elements.
    elementsDatabase_.reset();
}

// ---- Room, catalogue, read access ----

TWalls* TObjectsManager::Walls() {
    // Created empty on first use, so callers never get a null room.
    if (!walls_) walls_ = std::make_unique<TWalls>();
    return walls_.get();
}

void TObjectsManager::SetWalls(std::unique_ptr<TWalls> room) {
    // Tiles laid on the old room's surfaces are forgotten only when an existing room is replaced.
    if (walls_ && walls_ != room) TTilingController(*this).ForgetSceneTiles(true);
    walls_ = std::move(room);
}

void TObjectsManager::LoadElementsDatabase(TParametryBaz* entry, bool keepOld, std::optional<bool> fetched) {
    // The drag preview and the placed elements point at the old catalogue's elements.
    EndDrag();
    // The old catalogue is kept alive in retiredDatabases_ when asked or when placed elements
    // still point into it; otherwise the reset destroys it.
    if (elementsDatabase_ && (keepOld || !placedElements_.empty()))
        retiredDatabases_.push_back(std::move(elementsDatabase_));
    elementsDatabase_.reset();
    elementsDatabase_ = std::make_unique<TElemBase>(entry, fetched);
}

const std::vector<TGroupItem>* TObjectsManager::GroupNames() const {
    // Null when no catalogue is loaded.
    return elementsDatabase_ ? &elementsDatabase_->Groups() : nullptr;
}

std::unique_ptr<TElementLista> TObjectsManager::ElementsOfGroup(std::string_view producer,
                                                                std::string_view group) const {
    return elementsDatabase_ ? elementsDatabase_->GetElements(producer, group) : nullptr;
}

bool TObjectsManager::HasTileCatalogue() const {
    // A catalogue object alone is not enough: it must also have its manager.
    return tileCatalogue_ && tileCatalogue_->Manager();
}

// ---- Plan surface and 3D view ----

void TObjectsManager::SetPlan(std::unique_ptr<DDXDraw> surface) {
    plan_ = std::move(surface);
}

void TObjectsManager::ForgetSceneObjects() {
    // Only the pointers are dropped, not removed from the view, since the objects belong to the
    // view being replaced. Elements get new objects on the next BuildScene because their
    // sceneObject is null; walls do too, since RebuildWalls needs a shown object to skip one.
    floorObject = floorShadowObject = nullptr;
    if (walls_)
        for (auto& segment : walls_->segments)
            segment->sceneObject = nullptr;
    for (auto& element : placedElements_) {
        element->sceneObject = nullptr;
        // Their textures were loaded by the old view's texture manager.
        element->texturesApplied = false;
    }
    floorTexturesApplied = false;
    sceneBuilt = false;
}

void TObjectsManager::SetView(std::unique_ptr<TMyOpenGL> view, std::unique_ptr<GLContextProvider> context) {
    ForgetSceneObjects();
    // The old view is destroyed before its context is replaced, so it can give back its objects
    // while that context still lives.
    ownedView_.reset();
    view_ = nullptr;
    ownedContext_ = std::move(context);
    ownedView_ = std::move(view);
    view_ = ownedView_.get();
    // A new view takes the manager's reflection factor.
    if (view_) view_->reflectionFactor = reflectionFactor_;
}

void TObjectsManager::AttachView(TMyOpenGL* view) {
    ForgetSceneObjects();
    ownedView_.reset();
    // The attached view is not owned, so neither an owned view nor a context is kept.
    ownedContext_.reset();
    view_ = view;
    if (view_) view_->reflectionFactor = reflectionFactor_;
}

void TObjectsManager::SetReflectionFactor(float factor) {
    reflectionFactor_ = factor;
    // Display lists are invalidated only on a real change.
    if (view_ && view_->reflectionFactor != factor) {
        view_->reflectionFactor = factor;
        view_->InvalidateLists();
    }
}

// ---- Lifecycle ----

void TObjectsManager::RemoveFromView(TObject3D*& object) {
    // The caller's pointer is nulled through the reference even when there is no view.
    if (!object) return;
    if (view_) view_->RemoveObject(object);
    object = nullptr;
}

TObject3D* TObjectsManager::Register(std::unique_ptr<TObject3D> object) {
    // Without a view the object is destroyed on return and nullptr comes back; otherwise the view
    // owns it and the raw pointer refers to the view's object.
    if (!object || !view_) return nullptr;
    TObject3D* raw = object.get();
    view_->AddObject(std::move(object));
    return raw;
}

void TObjectsManager::Clear() {
    // Tiles are forgotten and wall objects removed one by one before the view drops all its
    // objects; then every borrowed pointer, the room, the tiling and the elements are reset.
    TTilingController(*this).ForgetSceneTiles();
    if (walls_)
        for (auto& segment : walls_->segments)
            RemoveFromView(segment->sceneObject);
    if (view_) view_->ClearObjects();
    floorObject = floorShadowObject = nullptr;
    walls_.reset();
    wallShapes_.clear();
    loadedTiles.reset();
    tiling_.Clear();
    tilingShown_ = false;
    selectedElement = nullptr;
    placedElements_.clear();
    if (!keepRetiredCatalogues) retiredDatabases_.clear();
    floorTextures.ClearTextures();
    floorTexturesApplied = false;
    sceneBuilt = false;
}

void TObjectsManager::SortPlaced() {
    // SortForDrawing reorders raw pointers; SetPlacedOrder then moves ownership into that order.
    std::vector<TElementEx*> order;
    order.reserve(placedElements_.size());
    for (const auto& element : placedElements_)
        order.push_back(element.get());
    SortForDrawing(order);
    SetPlacedOrder(order);
}

bool TObjectsManager::SetPlacedOrder(const std::vector<TElementEx*>& order) {
    // An order of another length is refused and the present order kept.
    if (order.size() != placedElements_.size()) return false;
    // Maps each raw pointer to its owning slot so ownership can be moved in the requested order.
    std::unordered_map<const TElementEx*, std::unique_ptr<TElementEx>*> owners;
    owners.reserve(placedElements_.size());
    for (auto& owned : placedElements_)
        owners.emplace(owned.get(), &owned);
    // Only a permutation of the same elements is taken.
    for (TElementEx* element : order)
        if (!owners.contains(element)) return false;
    // All checks run before any move, so a refused order leaves placedElements_ untouched.
    std::vector<std::unique_ptr<TElementEx>> sorted;
    sorted.reserve(order.size());
    for (TElementEx* element : order)
        sorted.push_back(std::move(*owners[element]));
    placedElements_ = std::move(sorted);
    return true;
}

TElementEx* TObjectsManager::AddElement(TElement* catalogueElement, bool takePreview, bool sortForDrawing) {
    if (!catalogueElement) return nullptr;
    // The new element goes last; with sortForDrawing it is put in drawing order afterwards.
    placedElements_.push_back(std::make_unique<TElementEx>(catalogueElement));
    TElementEx* element = placedElements_.back().get();
    // Dropping a dragged preview places the element where the preview stood and at its angle; an
    // in-wall element is then attached to the walls.
    if (takePreview && dragElement_) {
        element->x = dragElement_->x;
        element->y = dragElement_->y;
        element->SetAngle(dragElement_->angle);
        if (PlacementKind(*element) == kPlacementInWall) AttachToWalls(element);
    }
    if (sortForDrawing) SortPlaced();
    return element;
}

std::unique_ptr<TElementEx> TObjectsManager::TakeElement(TElementEx* element) {
    // Ownership goes back to the caller: the element leaves the selection, the view and every
    // wall's list. modelDirty makes BuildScene build a new object if it is put back.
    if (!element) return nullptr;
    if (selectedElement == element) selectedElement = nullptr;
    RemoveFromView(element->sceneObject);
    element->modelDirty = true;
    if (walls_)
        for (auto& segment : walls_->segments)
            segment->elements.Remove(element);
    const auto it = std::find_if(placedElements_.begin(), placedElements_.end(),
                                 [element](const auto& owned) { return owned.get() == element; });
    // An element not among the placed ones yields null, though it has already left the view and
    // the walls.
    if (it == placedElements_.end()) return nullptr;
    std::unique_ptr<TElementEx> taken = std::move(*it);
    placedElements_.erase(it);
    return taken;
}

void TObjectsManager::InsertElement(std::unique_ptr<TElementEx> element,
                                    const std::vector<TElementEx*>& order) {
    if (!element) return;
    TElementEx* inserted = element.get();
    // Appended first so SetPlacedOrder sees the same count as the saved order.
    placedElements_.push_back(std::move(element));
    if (PlacementKind(*inserted) == kPlacementInWall) AttachToWalls(inserted);
    // The order it was taken out of, unless the others were made anew since.
    if (!SetPlacedOrder(order)) SortPlaced();
}

void TObjectsManager::DeleteElement(TElementEx* element) {
    // The same removal as TakeElement, but the element is destroyed with its slot.
    if (!element) return;
    if (selectedElement == element) selectedElement = nullptr;
    RemoveFromView(element->sceneObject);
    if (walls_)
        for (auto& segment : walls_->segments)
            segment->elements.Remove(element);
    const auto it = std::find_if(placedElements_.begin(), placedElements_.end(),
                                 [element](const auto& owned) { return owned.get() == element; });
    if (it != placedElements_.end()) placedElements_.erase(it);
}

TElementEx* TObjectsManager::ElementOfObject(const TObject3D* object) const {
    // Linear search by the borrowed scene object; walls and the floor give null.
    if (!object) return nullptr;
    for (const auto& element : placedElements_)
        if (element->sceneObject == object) return element.get();
    return nullptr;
}

TWallSegment* TObjectsManager::WallOfObject(const TObject3D* object) const {
    if (!object || !walls_) return nullptr;
    for (const auto& segment : walls_->segments)
        if (segment->sceneObject == object) return segment.get();
    return nullptr;
}

TWallSegment* TObjectsManager::WallOfElement(const TElementEx* element) const {
    if (!element || !walls_) return nullptr;
    for (const auto& segment : walls_->segments)
        if (segment->elements.IndexOf(element) >= 0) return segment.get();
    return nullptr;
}

// ---- 3D ----

TTextureManager* TObjectsManager::CurrentTextureManager() {
    // Loading a texture needs the view's context; without one layers keep their colours.
    if (!view_ || !view_->textureManager || !view_->MakeCurrent()) return nullptr;
    return view_->textureManager.get();
}

void TObjectsManager::ApplyRecord(TObject3D& object, int layerIndex, const TDaneTeksturyObiektu* record,
                                  TTextureManager* manager) {
    // A missing record, texture or texture manager leaves the layer's present look.
    if (!record || !record->texture || !manager) return;
    const TTeksturaElementu& texture = *record->texture;
    const int width = TruncateToInt(texture.width), height = TruncateToInt(texture.height);
    // Colour records set a plain colour and others load the picture file; sizes are truncated to
    // whole numbers.
    if (record->isColour)
        object.SetLayerTexture(manager, layerIndex, texture.colour, width, height);
    else
        object.SetLayerTextureByName(manager, layerIndex, texture.picturePath, width, height);
}

TTeksturyObiektu& TObjectsManager::ElementTextures(TElementEx& element) {
    // The element's own texture set wins once it holds any; otherwise the catalogue element's set
    // is used.
    if (element.ObjectTextures().TextureCount() > 0 || !element.CatalogueElement())
        return element.ObjectTextures();
    return element.CatalogueElement()->ObjectTextures();
}

void TObjectsManager::ApplyTexturesToElement(TElementEx* element) {
    // texturesApplied stops repeated work; ForgetSceneObjects clears it when a new view needs the
    // textures loaded again.
    if (!element || element->texturesApplied) return;
    TObject3D* model = element->Model();
    if (!model) return;
    TTextureManager* manager = CurrentTextureManager();
    const TTeksturyObiektu& set = ElementTextures(*element);
    for (int i = 0; i < static_cast<int>(model->layers.size()); ++i) {
        const std::string& layerName = model->layers[i]->Name();
        TDaneTeksturyObiektu* record = nullptr;
        // A layer the project names no texture for takes its own: the model is the catalogue
        // element's, so leaving the layer alone would keep another placed element's texture.
        if (element->chosenTextures) record = ChosenTexture(*element->chosenTextures, layerName, set);
        if (!record) record = set.TextureForLayer(layerName);
        ApplyRecord(*model, i, record, manager);
    }
    element->texturesApplied = true;
    // The project's list is dropped after its first use, so later applications look textures up by
    // layer name only.
    element->chosenTextures.reset();
}

void TObjectsManager::ApplyTexturesToFloor() {
    if (!floorObject) return;
    // When a pattern is shown, the floor layer first gets its plain polygon faces back.
    if (floorPatternShown_) RestoreFloorFaces();
    TTextureManager* manager = CurrentTextureManager();
    for (int i = 0; i < static_cast<int>(floorObject->layers.size()); ++i) {
        const std::string& layerName = floorObject->layers[i]->Name();
        TDaneTeksturyObiektu* record = nullptr;
        // Sources in order: a loaded floor tile (kind 1, index 0), then the project's list, then
        // the floor texture set by layer name.
        if (loadedTiles) record = FindLoadedTile(1, 0, layerName);
        if (!record && pendingFloorTextures)
            record = ChosenTexture(*pendingFloorTextures, layerName, floorTextures);
        if (!record) record = floorTextures.TextureForLayer(layerName);
        ApplyRecord(*floorObject, i, record, manager);
    }
    floorTexturesApplied = true;
    pendingFloorTextures.reset();
    // Records whether a pattern now covers the floor, so the next application restores the faces
    // first.
    floorPatternShown_ = ShowPatternOnFloor(*this, *floorObject);
}

void TObjectsManager::RestoreFloorFaces() {
    // Cleared before the checks, so a floor without its layer or room is no longer marked as
    // patterned.
    floorPatternShown_ = false;
    const int index = floorObject->FindLayer(kFloorName);
    if (index < 0 || !walls_) return;
    // Built in a scratch object so the faces get the same MirrorX that BuildFloor gives them.
    TObject3D plain;
    plain.Reset();
    TObject3DLayer* faces = plain.AddLayer();
    for (const TFace3D& face : walls_->FloorPolygon())
        faces->AddFace(face);
    plain.MirrorX(0);
    floorObject->Layer(index)->faces = std::move(faces->faces);
    // Normals are recomputed for the new faces.
    floorObject->SetNormals(false);
}

void TObjectsManager::ApplyTexturesToWall(TWallSegment* segment, TTeksturyObiektu* set) {
    if (!segment || !segment->sceneObject) return;
    auto forName = [set](std::string_view name) { return set ? set->TextureForLayer(name) : nullptr; };
    auto& textures = segment->textures;
    // The band list is built once, in kWallLayerNames order; later calls keep it, and only tiles
    // replace entries.
    if (textures.empty()) {
        if (!segment->pendingTextures) {
            for (std::string_view name : kWallLayerNames)
                textures.push_back(forName(name));
        } else {
            auto& pending = *segment->pendingTextures;
            for (std::string_view name : kWallLayerNames) {
                TDaneTeksturyObiektu* record = nullptr;
                // The project's (layer, id) pairs match band names ignoring case; a match is
                // erased so the leftovers can be appended after the bands.
                const auto it = std::find_if(pending.begin(), pending.end(), [name](const auto& entry) {
                    return EqualsIgnoringCase(entry.first, name);
                });
                if (it != pending.end()) {
                    if (set) record = set->FindByLayerAndId(it->first, it->second);
                    pending.erase(it);
                }
                textures.push_back(record ? record : forName(name));
            }
            // Recorded layers beyond the named bands are appended when the set has them.
            for (const auto& [name, id] : pending)
                if (TDaneTeksturyObiektu* record = set ? set->FindByLayerAndId(name, id) : nullptr)
                    textures.push_back(record);
        }
    }
    if (loadedTiles) {
        // -1 when there are no walls.
        const int wallIndex = walls_ ? walls_->IndexOf(segment) : -1;
        for (std::size_t band = 0; band < kWallLayerNames.size(); ++band) {
            // Pads the list with nulls so every band has a slot.
            if (textures.size() <= band) textures.resize(band + 1, nullptr);
            // Finding the tile also configures its band's grid, from the tile's own size: the
            // texture's size follows the variant's rotation, and without OpenGL there is none.
            TDaneTeksturyObiektu* tile = FindLoadedTile(2, wallIndex, kWallLayerNames[band]);
            // A tile replaces the band's texture; a band without one keeps what it had, or takes
            // the set's texture by name.
            if (tile) {
                textures[band] = tile;
            } else if (!textures[band]) {
                textures[band] = forName(kWallLayerNames[band]);
            }
        }
        // Single tiles on this wall are restored through the hook when it is installed.
        if (tileHooks.restoreSingleTiles) tileHooks.restoreSingleTiles(*this, *segment);
    }
    // The project's list is used only once.
    segment->pendingTextures.reset();
    TTextureManager* manager = CurrentTextureManager();
    TObject3D& object = *segment->sceneObject;
    for (int i = 0; i < static_cast<int>(object.layers.size()); ++i) {
        // Each object layer finds its band by name; layers that are not bands, or lie beyond the
        // list, are left as they are.
        const int position = WallLayerPosition(object.layers[i]->Name());
        if (position < 0 || position >= static_cast<int>(textures.size())) continue;
        ApplyRecord(object, i, textures[position], manager);
    }
}

TDaneTeksturyObiektu* TObjectsManager::FindLoadedTile(int kind, int index, std::string_view name) {
    // With no hook installed there are no loaded tiles.
    return tileHooks.findLoadedTile ? tileHooks.findLoadedTile(*this, kind, index, name) : nullptr;
}

void TObjectsManager::BuildFloor() {
    // Without a view nobody would own the floor, and the project's floor textures must wait.
    if (!walls_ || !view_) return;
    std::vector<TFace3D> faces = walls_->FloorPolygon();
    // A room without a floor polygon builds no floor.
    if (faces.empty()) return;
    auto makeFloor = [&](std::string_view objectName, std::string_view layerName, float grey, float z) {
        auto object = std::make_unique<TObject3D>();
        object->Reset();
        object->name = objectName;
        TObject3DLayer* layer = object->AddLayer();
        layer->SetName(layerName);
        // The grey level is scaled by 255: 200 gives about 0.78.
        layer->parameters.colour = {grey / 255, grey / 255, grey / 255};
        for (const TFace3D& face : faces)
            layer->AddFace(face);
        object->MirrorX(0);
        object->position = {0, 0, z};
        object->SetNormals(false);
        object->castsShadow = false;
        return object;
    };
    // The floor is built only while no floor object exists; ForgetSceneObjects and Clear null it
    // to force a new one.
    if (!floorObject) {
        auto floor = makeFloor(kFloorName, kFloorName, 200, -3);
        // floorObject points at the unregistered object first, because ApplyTexturesToFloor does
        // nothing without it.
        floorObject = floor.get();
        floorTexturesApplied = false;
        ApplyTexturesToFloor();
        // Register returns the same pointer, since the view exists here.
        floorObject = Register(std::move(floor));
    }
    // The shadow object takes the wall object's name and grey 25, and sits at z -10, under the
    // floor at -3.
    if (!floorShadowObject)
        floorShadowObject = Register(makeFloor(kWallObjectName, kFloorShadowLayer, 25, -10));
}

void TObjectsManager::BuildElementObject(TElementEx& element, int ox, int oy, float s) {
    if (!view_) return;
    // The old object is removed before a new one is made from the model.
    RemoveFromView(element.sceneObject);
    TObject3D* model = element.Model();
    if (!model) return;
    const int kind = PlacementKind(element);
    // In-wall and no-collision elements cast no shadow.
    model->castsShadow = !(kind == kPlacementInWall || kind == kPlacementNoCollision);
    model->restsOnOthers = element.RestsOnOthers();
    ApplyTexturesToElement(&element);
    auto object = std::make_unique<TObject3D>();
    // A copy is placed, so the shared model is not rotated for other elements.
    object->CopyFrom(model);
    // The plan angle turns the other way in the view: angle 90 gives 360 - 90 = 270.
    object->SetRotation(0, 0, 360 - element.angle);
    object->BakeRotation();
    object->MirrorX(0);
    const float thickness = walls_ ? walls_->thickness : 0;
    // Plan pixels become view units as (x - ox) / s, negated for the mirrored x axis and shifted
    // by the wall thickness. For x 250, ox 50, s 0.5 and thickness 100 this gives -(200 / 0.5) -
    // 100 = -500.
    object->position = {-((element.x - ox) / s) - thickness, (element.y - oy) / s + thickness,
                        element.elevation};
    object->StyleGlassAndMirrors();
    object->SetNormals(true);
    element.sceneObject = Register(std::move(object));
    // Cleared so BuildScene skips the element until something marks it dirty.
    element.modelDirty = false;
}

void TObjectsManager::PendingTilesFollowRecord() {
    // Refreshed only when loaded tiles are already in use.
    if (loadedTiles) loadedTiles = LoadItemsOf(tiling_);
}

void TObjectsManager::RelayWallTiling(int wall) {
    // The loaded list follows the record at once, even when nothing can be relaid yet.
    loadedTiles = LoadItemsOf(tiling_);
    if (!walls_ || wall < 0 || wall >= walls_->Count() || !view_ || !sceneBuilt) return;
    TWallSegment* segment = walls_->SegmentAt(static_cast<unsigned>(wall));
    TTilingController tiling(*this);
    tiling.ForgetWallTiles(*segment);
    // A band that lost its tile shows the room's texture again.
    const TWallTiling& record = tiling_.Wall(wall);
    // Only textures the tile registry owns are cleared; a null slot then takes the room texture in
    // ApplyTexturesToWall.
    for (std::size_t band = 0; band < record.bands.size() && band < segment->textures.size(); ++band)
        if (!record.bands[band] && tileRegistry_.OwnsTextureData(segment->textures[band]))
            segment->textures[band] = nullptr;
    BuildWall(segment);
    tiling.RelaySingleTiles(true, segment, "");
    // Lists are invalidated before the redraw so the new wall object is drawn.
    view_->InvalidateLists();
    view_->Redraw();
}

void TObjectsManager::RelayFloorTiling() {
    loadedTiles = LoadItemsOf(tiling_);
    if (!floorObject || !view_ || !sceneBuilt) return;
    // Every surface tile registered on a floor layer is removed until none is found; then textures
    // are applied again from the refreshed list.
    for (const auto& layer : floorObject->layers)
        while (tileRegistry_.FindSurfaceTile(layer.get(), ""))
            tileRegistry_.SetSurfaceTile(layer.get(), nullptr, nullptr, "");
    ApplyTexturesToFloor();
    view_->InvalidateLists();
    view_->Redraw();
}

std::unique_ptr<TLoadedTileTextureListManager> TObjectsManager::LoadItemsOf(const TTilingRecord& record) {
    auto items = std::make_unique<TLoadedTileTextureListManager>();
    // Kind 1 is the floor with index 0; kind 2 is a wall band with the wall's index and the band's
    // layer name.
    const auto add = [&](int kind, int index, std::string_view name, const TSurfaceTiling& tiling) {
        auto item = std::make_unique<TLoadedTileTextureListItem>();
        item->kind = kind;
        item->index = index;
        item->name = std::string(name);
        item->tileName = tiling.tileName;
        item->tile = tiling.tile;
        item->rotation = tiling.rotation;
        item->groutWidth = tiling.groutWidth;
        item->groutColour = static_cast<int>(tiling.groutColour);
        items->push_back(std::move(item));
    };
    for (const TFloorTiling& floor : record.Floor())
        add(1, 0, floor.layer, floor.tiling);
    for (int wall = 0; wall < record.WallCount(); ++wall) {
        const TWallTiling& tiling = record.Wall(wall);
        // Bands without a tiling are left out.
        for (std::size_t band = 0; band < tiling.bands.size(); ++band)
            if (tiling.bands[band]) add(2, wall, kWallLayerNames[band], *tiling.bands[band]);
    }
    // Single tiles come in a second pass, so all kind 3 items follow the surfaces; they carry a
    // row and column instead of grout.
    for (int wall = 0; wall < record.WallCount(); ++wall)
        for (const TSingleTilePlace& place : record.Wall(wall).singles) {
            auto item = std::make_unique<TLoadedTileTextureListItem>();
            item->kind = 3;
            item->index = wall;
            item->name = place.band;
            item->tileName = place.tileName;
            item->tile = place.tile;
            item->row = place.row;
            item->column = place.column;
            items->push_back(std::move(item));
        }
    return items;
}

void TObjectsManager::BuildScene() {
    // A record the view has not shown yet (its tiles read while no tile catalogue was loaded) is
    // laid by this build.
    const bool showsTiling = view_ && HasTileCatalogue();
    // The record is laid only on the first build that can show tiles, and only when a hook can
    // find loaded tiles.
    const bool layRecord = showsTiling && !tilingShown_ && !tiling_.Empty() && tileHooks.findLoadedTile;
    if (layRecord && !loadedTiles) loadedTiles = LoadItemsOf(tiling_);
    // Set once tiles can show, so later builds keep wall objects whose shape did not change.
    if (showsTiling) tilingShown_ = true;
    // Scale and offsets come from the last RedrawPlan.
    const float s = planScale;
    const int ox = TruncateToInt(planOffsetX), oy = TruncateToInt(planOffsetY);
    // The catalogue's floor textures go into floorTextures before the floor's textures are
    // applied.
    if (elementsDatabase_) elementsDatabase_->ApplyFloorTextures(&floorTextures);
    BuildFloor();
    // Positions divide by the scale, so a zero or non-finite scale leaves elements unbuilt until a
    // valid one exists.
    if (s != 0 && std::isfinite(s))
        for (const auto& element : placedElements_)
            if (element->modelDirty || !element->sceneObject) BuildElementObject(*element, ox, oy, s);
    // Walls keep their objects unless their shape changed, or a record is laid for the first time.
    RebuildWalls(!layRecord);
    if (view_) {
        // Elements that rest on others (a basin on a cabinet) stand on what lies under them.
        view_->StackObjects();
        view_->InvalidateLists();
        view_->Redraw();
    }
    sceneBuilt = true;
}

std::vector<double> TObjectsManager::WallShape(const TWallSegment& segment) const {
    // Offsets are truncated as in BuildWall, so the same plan yields the same shape.
    const float ox = static_cast<float>(TruncateToInt(planOffsetX)),
                oy = static_cast<float>(TruncateToInt(planOffsetY));
    // Every value that changes the wall's object; RebuildWalls compares it with the shape stored
    // when the wall was last built.
    std::vector<double> shape = {segment.start.x,
                                 segment.start.y,
                                 segment.end.x,
                                 segment.end.y,
                                 segment.outerStart.x,
                                 segment.outerStart.y,
                                 segment.outerEnd.x,
                                 segment.outerEnd.y,
                                 segment.thickness,
                                 segment.tiledHeight,
                                 segment.decorHeight,
                                 ox,
                                 oy,
                                 planScale};
    // The catalogue whose wall textures the object wears.
    shape.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(elementsDatabase_.get())));
    // Each element cutting the wall adds its opening's six corner points and its bottom and top.
    for (const TElement* cutting : segment.elements) {
        const auto* element = dynamic_cast<const TElementEx*>(cutting);
        if (!element) continue;
        const TOpeningEdges e = segment.OpeningEdges(*element, ox, oy, planScale);
        for (const DoublePoint& p : {e.left, e.right, e.innerL, e.innerR, e.outerL, e.outerR})
            shape.insert(shape.end(), {p.x, p.y});
        shape.insert(shape.end(), {e.bottom, e.top});
    }
    return shape;
}

void TObjectsManager::RebuildWalls(bool changedOnly) {
    if (!walls_) return;
    if (elementsDatabase_) {
        // The room's texture set is made on first use and filled from the current catalogue before
        // any wall is built.
        if (!walls_->roomTextures) walls_->roomTextures = std::make_unique<TTeksturyObiektu>();
        elementsDatabase_->ApplyWallTextures(walls_->roomTextures.get());
    }
    for (std::size_t i = 0; i < walls_->segments.size(); ++i) {
        TWallSegment* segment = walls_->segments[i].get();
        // A wall counts as shown when the view still finds this same object by its pick name.
        const bool shown = segment->sceneObject && view_ &&
                           view_->FindObject(segment->sceneObject->firstPickName) == segment->sceneObject;
        // A wall is skipped only when changes alone are asked for, it is still shown, and its
        // shape equals the stored one. A wall past the stored shapes is always built.
        if (changedOnly && shown && i < wallShapes_.size() && wallShapes_[i] == WallShape(*segment)) continue;
        BuildWall(segment);
        // Single tiles are laid again on each rebuilt wall when the hook exists.
        if (tileHooks.relaySingleTiles) TTilingController(*this).RelaySingleTiles(true, segment, "");
    }
}

TObject3D* TObjectsManager::BuildWall(TWallSegment* segment) {
    if (!segment) return nullptr;
    const int ox = TruncateToInt(planOffsetX), oy = TruncateToInt(planOffsetY);
    RemoveFromView(segment->sceneObject);
    std::unique_ptr<TObject3D> object =
        segment->BuildObject(static_cast<float>(ox), static_cast<float>(oy), planScale, segment->tiledHeight,
                             segment->decorHeight);
    segment->builtObject = nullptr;
    if (!object) return nullptr;
    // Layers with a texture size get box mapping at that size.
    for (const auto& layer : object->layers)
        if (layer->textureWidth > 0 && layer->textureHeight > 0)
            layer->BoxMapping(layer->textureWidth, layer->textureHeight);
    // Into the view's coordinates, like the floor and the elements (x becomes -x); the inner faces
    // then face the room.
    object->MirrorX(0);
    object->position = {0, 0, -3};
    object->SetNormals(false);
    object->castsShadow = false;
    object->SetColour(200, 200, 200);
    // Without a view there is nobody to own the object: the wall keeps none.
    if (!view_) return nullptr;
    // Set before Register, because ApplyTexturesToWall does nothing without it.
    segment->sceneObject = object.get();
    ApplyTexturesToWall(segment, walls_ ? walls_->roomTextures.get() : nullptr);
    ShowPatternsOnWall(*this, *segment, walls_ ? walls_->IndexOf(segment) : -1);
    if (walls_) {
        const auto index = static_cast<std::size_t>(walls_->IndexOf(segment));
        if (wallShapes_.size() <= index) wallShapes_.resize(index + 1);
        // Stored for the next comparison in RebuildWalls.
        wallShapes_[index] = WallShape(*segment);
    }
    return Register(std::move(object));
}

// ---- Drawing ----

void TObjectsManager::DrawGuideLines(TElementEx& element) {
    // No region, or an empty one, draws nothing.
    const Region* region = element.PlacedRegion();
    if (!region || region->IsEmpty()) return;
    const PlanRect box = region->BoundingBox();
    // Dotted lines run across the whole back buffer at the box's edges.
    const int width = plan_->BackBuffer().Width(), height = plan_->BackBuffer().Height();
    plan_->SetPen(kGuideLineColour, PenStyle::Dot, 1);
    for (int x : {box.left, box.right}) {
        plan_->MoveTo(x, 0);
        plan_->LineTo(x, height);
    }
    for (int y : {box.top, box.bottom}) {
        plan_->MoveTo(0, y);
        plan_->LineTo(width, y);
    }
}

void TObjectsManager::DrawDirectionLine(TElementEx& element, float s) {
    const IntPoint centre{TruncateToInt(element.x), TruncateToInt(element.y)};
    // The tip lies half the element's depth below the centre in plan pixels: depth 600 at scale
    // 0.5 gives 150.
    const IntPoint tip{centre.x, TruncateToInt(element.y + std::floor(element.depth * s / 2))};
    const IntPoint turned = RotatePoint(tip, centre, -element.angle);
    plan_->SetPen(colours::Red, PenStyle::Solid, 1);
    plan_->MoveTo(centre.x, centre.y);
    plan_->LineTo(turned.x, turned.y);
}

void TObjectsManager::RedrawPlan() {
    // Nothing is drawn when the frame cannot begin.
    if (!plan_ || !plan_->BeginFrame()) return;
    float s = 1;
    if (walls_) {
        // Floor joints go first so the walls' outline is drawn over them.
        DrawFloorTiles();
        walls_->DrawPlan(plan_.get());
        s = walls_->PlanScale(plan_.get());
        const float oldScale = planScale, oldX = planOffsetX, oldY = planOffsetY;
        planScale = s;
        planOffsetX = walls_->PlanRangeX(plan_.get()).from;
        planOffsetY = walls_->PlanRangeY(plan_.get()).from;
        // Elements keep their room positions when the plan scale or offsets change.
        KeepPositionsInRoom(oldScale, oldX, oldY);
    }
    for (const auto& owned : placedElements_) {
        TElementEx& element = *owned;
        // Elements with a negative or NaN position are skipped; the negated test also catches NaN.
        if (!(element.x >= 0 && element.y >= 0)) continue;
        const Bitmap* bitmap = element.PlanBitmap(s);
        if (!bitmap) continue;
        plan_->DrawBitmap(TruncateToInt(element.x - bitmap->Width() / 2),
                          TruncateToInt(element.y - bitmap->Height() / 2), -1, -1, *bitmap);
        if (element.selected) {
            // Guide lines for the selection are hidden during a drag, which draws its own.
            if (trackLines && !dragElement_) DrawGuideLines(element);
            DrawDirectionLine(element, s);
        }
    }
    if (dragElement_ && dragElement_->x >= 0 && dragElement_->y >= 0 && dragElement_->PlanBitmap(s)) {
        TElementEx& preview = *dragElement_;
        if (const Region* region = preview.PlacedRegion()) {
            // The preview region is red while colliding and blue otherwise, then framed in black.
            plan_->SetBrush(preview.colliding ? colours::Red : colours::Blue, 0);
            plan_->FillRegion(*region);
            plan_->SetBrush(colours::Black, 0);
            plan_->FrameRegion(*region, 1);
        }
        if (trackLines) DrawGuideLines(preview);
        DrawDirectionLine(preview, s);
    }
    plan_->EndFrame();
}

void TObjectsManager::DrawFloorTiles() {
    // Drawn only when the floor has a tile and a tile catalogue is set.
    if (!tiling_.FloorTile(kFloorName) || !tileCatalogue_) return;
    tiling_.Resolve(tileCatalogue_);
    // The plan is drawn on every step of a drag: the pieces are laid again only when the walls or
    // the floor's tiling changed.
    std::vector<double> corners;
    corners.reserve(2 * walls_->segments.size());
    for (const auto& segment : walls_->segments)
        corners.insert(corners.end(), {segment->start.x, segment->start.y});
    const TSurfaceTiling& tiling = *tiling_.FloorTile(kFloorName);
    if (!floorPlanTiles_ || floorPlanTiles_->corners != corners || floorPlanTiles_->tiling != tiling) {
        TLayoutRequest request;
        TSurfaceLayout laid;
        // This default refusal stands when no layout request can be made, so nothing is drawn.
        laid.refusal = "no floor";
        if (FloorLayoutRequest(*this, request)) laid = LayOutSurface(request);
        floorPlanTiles_ =
            std::make_unique<FloorPlanTiles>(FloorPlanTiles{std::move(corners), tiling, std::move(laid)});
    }
    const TSurfaceLayout& laid = floorPlanTiles_->laid;
    if (!laid.refusal.empty()) return;
    // The joints under the walls, as the walls' outline is drawn: the same scale and offsets.
    const DDXDraw* plan = plan_.get();
    const float scale = walls_->PlanScale(plan);
    // Centres the room: width 800, MaxX 4000 and scale 0.15 give (800 - 600) / 2 = 100.
    const float ox =
        static_cast<float>(TruncateToInt((plan->BackBuffer().Width() - walls_->MaxX() * scale) / 2));
    const float oy =
        static_cast<float>(TruncateToInt((plan->BackBuffer().Height() - walls_->MaxY() * scale) / 2));
    plan_->SetPen(RgbColour(196, 196, 196), PenStyle::Solid, 1);
    for (const TLayoutPiece& piece : laid.pieces) {
        // A piece needs at least two points to draw a line.
        if (piece.outline.size() < 2) continue;
        const auto at = [&](const TPoint2& p) {
            return std::pair{TruncateToInt(static_cast<float>(p.x) * scale + ox),
                             TruncateToInt(static_cast<float>(p.y) * scale + oy)};
        };
        // Starting at the last point closes each outline.
        const auto [x0, y0] = at(piece.outline.back());
        plan_->MoveTo(x0, y0);
        for (const TPoint2& p : piece.outline) {
            const auto [x, y] = at(p);
            plan_->LineTo(x, y);
        }
    }
}

void TObjectsManager::KeepPositionsInRoom(float oldScale, float oldX, float oldY) {
    // When nothing changed, nothing moves.
    if (oldScale == planScale && oldX == planOffsetX && oldY == planOffsetY) return;
    // Non-positive or non-finite scales would give infinite millimetres.
    if (!(oldScale > 0) || !std::isfinite(oldScale) || !(planScale > 0) || !std::isfinite(planScale)) return;
    // The same room point under the new transform: (p − old offset) ÷ old scale is millimetres.
    auto move = [&](TElementEx& element) {
        if (!element.PositionSet() || !std::isfinite(element.x) || !std::isfinite(element.y)) return;
        // For x 150, old offset 50 and old scale 0.1 this gives 1000 mm; a new scale of 0.2 and
        // offset of 40 then place it at 240.
        const double mmX = (double{element.x} - oldX) / oldScale, mmY = (double{element.y} - oldY) / oldScale;
        element.SetPlanPosition(static_cast<float>(mmX * planScale + planOffsetX),
                                static_cast<float>(mmY * planScale + planOffsetY));
    };
    for (const auto& element : placedElements_)
        move(*element);
    // The drag preview moves too, unless dragNotPlaced is set.
    if (dragElement_ && !dragNotPlaced) move(*dragElement_);
}

void TObjectsManager::CentreCamera() {
    if (!view_ || !walls_) return;
    // Aims at the room's centre, with x negated as in the view's mirrored coordinates.
    view_->SetTarget(-walls_->MaxX() / 2, walls_->MaxY() / 2, 0);
}

void TObjectsManager::RedrawView() {
    if (view_) view_->Redraw();
}

}  // namespace ardelio
