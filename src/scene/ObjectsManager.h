#pragma once
// The scene: the one object that holds the current design. It owns the room, the elements
// catalogue in use, the placed elements, the floor objects, the plan surface and the 3D view;
// builds the 3D objects of walls, floor and elements with their textures; draws the plan; and
// places, moves, turns, attaches and selects elements under collision control (Placement.cpp).
//
// Plan positions are pixels of the plan surface: plan pixel = (mm − wall thickness) × planScale
// + planOffset. The scene works without a window: give it an offscreen plan surface and, when
// 3D is wanted, an offscreen view (SceneSetup.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "plan2d/DDX.h"
#include "platform/Jpeg.h"
#include "room/VirtualGrid.h"
#include "room/Walls.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"
#include "tiling/TilingRecord.h"
#include "view3d/GLContext.h"
#include "view3d/MyOpenGL.h"
#include "view3d/Object3D.h"

namespace ardelio {

class TObjectsManager;
class TTilesDBLoader;

// Object and layer names of the floor and its dark copy.
inline constexpr std::string_view kFloorName = "PODLOGA";
inline constexpr std::string_view kFloorShadowLayer = "PODLOGA_TEMP";
// A wall element only turns to a wall that no other wall comes within this many pixels of.
inline constexpr int kSnapMargin = 30;

// A name with the number a project stores beside it (texture width or height). Chosen textures
// and pending floor textures are string lists of such entries, layer name then texture name:
// "NAME" or "NAME\tNUMBER" (a name never holds a tab).
std::string NumberedName(std::string_view name, int number);
std::pair<std::string, int> SplitNumberedName(std::string_view entry);  // number 0 when none

// A tile read from a project, waiting to be laid when the scene is built.
struct TLoadedTileTextureListItem {
    int kind = 0;   // 1 floor tile, 2 wall tile, 3 single tile
    int index = 0;  // wall index; 0 for the floor
    std::string name;
    std::string tileName;
    std::string collectionName;
    void* tile = nullptr;  // the catalogue tile (TTile), found on first use
    int rotation = 0;
    int groutWidth = 0;
    int groutColour = 0;
    int row = 0;
    int column = 0;
};
using TLoadedTileTextureListManager = std::vector<std::unique_ptr<TLoadedTileTextureListItem>>;

// Where tiling and the project reader plug into the scene. Every hook may stay empty: the scene
// then builds without tiles.
struct TSceneTileHooks {
    // After the walls were rebuilt: lay the single tiles of every wall again on the new geometry.
    std::function<void(TObjectsManager&)> relaySingleTiles;
    // While a wall takes its project textures: put back the single tiles the project stored for it.
    std::function<void(TObjectsManager&, TWallSegment&)> restoreSingleTiles;
    // The texture record of a tile read from a project (kind 1 floor with index 0, kind 2 wall with
    // its index and band name), registering the tile on its surface and configuring a wall band's
    // grid with it; none when the project has none or no texture can be made.
    std::function<TDaneTeksturyObiektu*(TObjectsManager&, int kind, int index, std::string_view name)>
        findLoadedTile;
};

class TObjectsManager {
public:
    TObjectsManager();
    ~TObjectsManager();
    TObjectsManager(const TObjectsManager&) = delete;
    TObjectsManager& operator=(const TObjectsManager&) = delete;

    // ---- Room, catalogue, read access ----

    // The room, created empty when there is none.
    TWalls* Walls();
    // The old room is destroyed and the given one taken (none leaves no room).
    void SetWalls(std::unique_ptr<TWalls> room);
    bool HasWalls() const { return walls_ != nullptr; }
    // Destroys the current catalogue and makes one for the entry (null: an empty catalogue). While
    // placed elements still use the old one it is kept until the next Clear.
    // With keepOld the old catalogue is kept until the next Clear whatever uses it (elements an
    // undo history holds).
    // fetched: the entry's database was fetched already (true: it arrived), see TElemBase::Fetch.
    void LoadElementsDatabase(TParametryBaz* entry, bool keepOld = false, std::optional<bool> fetched = {});
    TElemBase* ElementsDatabase() const { return elementsDatabase_.get(); }
    // For the catalogue panels: none without a catalogue.
    const std::vector<TGroupItem>* GroupNames() const;
    std::unique_ptr<TElementLista> ElementsOfGroup(std::string_view producer, std::string_view group) const;
    const std::vector<std::unique_ptr<TElementEx>>& PlacedElements() const { return placedElements_; }

    // ---- Tiles ----

    // Which tile lies where: what the project file, the bill and the undo history read.
    TTilingRecord& Tiling() { return tiling_; }
    const TTilingRecord& Tiling() const { return tiling_; }
    // After a change of the record: a pending list of a project's tiles follows it, so that the
    // next build lays what the record holds.
    void PendingTilesFollowRecord();
    // The view's tiles of one wall (its bands and single tiles) or of the floor laid again from
    // the record; the record alone changes while the view does not show the tiles.
    void RelayWallTiling(int wall);
    void RelayFloorTiling();
    // The record as the pending list a build lays tiles from.
    static std::unique_ptr<TLoadedTileTextureListManager> LoadItemsOf(const TTilingRecord& record);

    // The tiles laid on this scene's surfaces and its single tiles belong to the design: two
    // scenes in one process never see each other's.
    TTileObject3DLayerManager& TileRegistry() { return tileRegistry_; }
    TTileLayer3DList& SingleTiles() { return singleTiles_; }
    // The tile catalogue the scene's tiles come from (application-wide, handed in); none: tiles
    // are neither laid nor restored.
    void SetTileCatalogue(TTilesDBLoader* catalogue) { tileCatalogue_ = catalogue; }
    TTilesDBLoader* TileCatalogue() const { return tileCatalogue_; }
    // Whether a tile catalogue is loaded.
    bool HasTileCatalogue() const;

    // ---- Plan surface and 3D view ----

    // The plan surface (owned); none removes it.
    void SetPlan(std::unique_ptr<DDXDraw> surface);
    DDXDraw* Plan() const { return plan_.get(); }
    // The scene's 3D objects belong to its view: a new view (or none) drops them, and the next
    // BuildScene makes them again.
    // A view the scene owns, with the context it draws with when the scene owns that too.
    void SetView(std::unique_ptr<TMyOpenGL> view, std::unique_ptr<GLContextProvider> context = nullptr);
    // A view owned by someone else (the app's OpenGL window); it must outlive its use here.
    void AttachView(TMyOpenGL* view);
    TMyOpenGL* View() const { return view_; }

    // The floor mirror's factor from 0 to 1: saved with the design, shown by its view.
    float ReflectionFactor() const { return reflectionFactor_; }
    void SetReflectionFactor(float factor);

    // ---- Lifecycle ----

    // Walls' and floor objects out of the view, room, loaded tiles and placed elements destroyed.
    // The catalogue, the drag preview, the plan surface and the view stay.
    void Clear();
    // Catalogues replaced while elements still came from them go with Clear, unless kept: an undo
    // history may hold such elements across a Clear, until it is reset and they are released.
    bool keepRetiredCatalogues = false;
    void ReleaseRetiredCatalogues() { retiredDatabases_.clear(); }

    // A placed element from the catalogue element; with takePreview it takes the preview's place
    // and angle (and a wall element is attached to its walls). A project load adds many without
    // sorting each and sorts once at the end (SortForDrawingOrder).
    TElementEx* AddElement(TElement* catalogueElement, bool takePreview, bool sortForDrawing = true);
    void SortForDrawingOrder() { SortPlaced(); }
    // The placed elements in that order (the same elements, as PlacedElements held them).
    // False, and nothing changes, for an order that is not of the same elements.
    bool SetPlacedOrder(const std::vector<TElementEx*>& order);
    void DeleteElement(TElementEx* element);
    // The element out of the scene (plan, walls, view) but kept whole, to be put back by
    // InsertElement in its place of the drawing order (undo of a placement or deletion).
    std::unique_ptr<TElementEx> TakeElement(TElementEx* element);
    void InsertElement(std::unique_ptr<TElementEx> element, const std::vector<TElementEx*>& order);
    TElementEx* ElementOfObject(const TObject3D* object) const;
    TWallSegment* WallOfObject(const TObject3D* object) const;
    TWallSegment* WallOfElement(const TElementEx* element) const;

    // ---- 3D ----

    void BuildScene();
    // Every wall's object built again with its tiles; with changedOnly only the walls whose shape
    // changed since they were last built (or that have none).
    void RebuildWalls(bool changedOnly = false);
    TObject3D* BuildWall(TWallSegment* segment);
    void ApplyTexturesToElement(TElementEx* element);
    void ApplyTexturesToFloor();
    void ApplyTexturesToWall(TWallSegment* segment, TTeksturyObiektu* set);
    // Through the hook; none when it is empty.
    TDaneTeksturyObiektu* FindLoadedTile(int kind, int index, std::string_view name);

    // The view's texture manager with its context current; none without a usable view.
    TTextureManager* CurrentTextureManager();
    // Centres the view's camera on the room, as for a new room or a load.
    void CentreCamera();

    // ---- Drawing ----

    void RedrawPlan();
    void RedrawView();

    // ---- Project file (ProjectFile.h) ----

    // False without a stream or when a write failed.
    bool SaveToStream(ByteStream* stream);
    // -1 no stream, -2 not a project, -3 newer program, -4 other catalogue, -5 damaged; n >= 0
    // loaded with n element records. The scene changes only when the file is accepted.
    int LoadFromStream(ByteStream* stream);

    // ---- Placement and collision (Placement.cpp) ----

    void StartDrag(TElement* catalogueElement);
    void EndDrag();
    bool PlaceFree(int x, int y);
    bool PlaceInWall(int x, int y);
    bool MovePreview(int x, int y);
    bool SnapPreviewToWall();
    bool SnapToWall(TElementEx* element);
    bool MoveElement(TElementEx* element, int dx, int dy);
    bool CollidesWithElements(TElementEx* element);
    bool IsMisplaced(TElementEx* element);
    void AttachToWalls(TElementEx* element);
    void AttachAllWallElements();
    TElementEx* ElementAt(int x, int y) const;
    void DeselectAll();
    void Select(TElementEx* element);
    TElementEx* Selected() const { return selectedElement; }
    TElementEx* DragElement() const { return dragElement_.get(); }

    // Whether s conflicts with p when their plan regions meet (only heights count).
    static bool HeightConflict(const TElementEx& s, const TElementEx& p);

    // ---- State (read and set by the main window, the project file and tiling) ----

    TElementEx* selectedElement = nullptr;
    bool dragNotPlaced = true;
    TObject3D* floorObject = nullptr;        // the view's
    TObject3D* floorShadowObject = nullptr;  // the view's
    bool floorTexturesApplied = false;
    float planOffsetX = 0;
    float planOffsetY = 0;
    float planScale = 1;
    std::unique_ptr<TVirtualGridCreator> floorGridCreator;
    bool sceneBuilt = false;
    bool collisionChecksActive = true;
    bool collisionControl = true;
    bool trackLines = true;
    bool ignoreDatabaseVersion = false;
    TTeksturyObiektu floorTextures;
    // Numbered names (see NumberedName): layer, texture, layer, texture…
    std::unique_ptr<std::vector<std::string>> pendingFloorTextures;
    std::unique_ptr<TLoadedTileTextureListManager> loadedTiles;
    const JpegImage* thumbnail = nullptr;
    TSceneTileHooks tileHooks;

private:
    // The record applied to the object's layer: colour by number, texture by file.
    void ApplyRecord(TObject3D& object, int layerIndex, const TDaneTeksturyObiektu* record,
                     TTextureManager* manager);
    // The texture set an element wears: its own, or its catalogue element's.
    TTeksturyObiektu& ElementTextures(TElementEx& element);
    void RemoveFromView(TObject3D*& object);
    void ForgetSceneObjects();
    TObject3D* Register(std::unique_ptr<TObject3D> object);
    void BuildFloor();
    // The floor layer's faces as the room's polygon again, after a pattern replaced them.
    void RestoreFloorFaces();
    // The floor's tile joints on the plan, under the walls and elements.
    void DrawFloorTiles();
    void BuildElementObject(TElementEx& element, int ox, int oy, float s);
    void DrawGuideLines(TElementEx& element);
    void DrawDirectionLine(TElementEx& element, float s);
    float PreviewScale() const;
    // The first positioning of the preview; true when this call did it.
    bool PositionPreviewFirst(int x, int y);
    void MoveBy(TElementEx& element, int dx, int dy);
    bool TurnToNearestWall(TElementEx& element);
    const Region& Outside(const TElementEx& element) const;
    void SortPlaced();
    // What a wall's object is built from: its lines, band heights, the plan transform, the
    // catalogue and the openings its elements cut.
    std::vector<double> WallShape(const TWallSegment& segment) const;

    // Moves every positioned element (and the drag preview) with a change of the plan transform,
    // so that it keeps its place in the room.
    void KeepPositionsInRoom(float oldScale, float oldOffsetX, float oldOffsetY);

    TTilesDBLoader* tileCatalogue_ = nullptr;
    // The shape each wall's object was last built with (by wall index).
    std::vector<std::vector<double>> wallShapes_;
    TTilingRecord tiling_;
    // A build with the view and the tile catalogue has laid the record's tiles.
    bool tilingShown_ = false;
    float reflectionFactor_ = kDefaultReflectionFactor;
    // Destroyed in reverse: the view goes before the context it draws with; single tiles after
    // the walls they lie on are gone from the view.
    TTileObject3DLayerManager tileRegistry_;
    TTileLayer3DList singleTiles_;
    std::unique_ptr<GLContextProvider> ownedContext_;
    std::unique_ptr<TWalls> walls_;
    std::vector<std::unique_ptr<TElementEx>> placedElements_;
    std::unique_ptr<TElemBase> elementsDatabase_;
    // Catalogues replaced while placed elements still pointed into them; they go with Clear.
    std::vector<std::unique_ptr<TElemBase>> retiredDatabases_;
    std::unique_ptr<TElementEx> dragElement_;
    std::unique_ptr<DDXDraw> plan_;
    std::unique_ptr<TMyOpenGL> ownedView_;
    TMyOpenGL* view_ = nullptr;
    bool floorPatternShown_ = false;  // the floor layer shows a pattern's pieces
    struct FloorPlanTiles;            // the floor's pieces the plan last drew, and what they came from
    std::unique_ptr<FloorPlanTiles> floorPlanTiles_;
};

// The placement kind of an element (0 without base data).
int PlacementKind(TElementEx& element);

}  // namespace ardelio
