#pragma once
// The main window's tile operations as model operations: laying a tile over a whole wall band or
// the floor, single tiles on band cells, replacing and removing them, re-laying them when walls
// change, and the tile settings of a wall or floor. Tiles are dropped at pixels of the scene's 3D
// view, so the window, the command-line tool and the tests drop them the same way.

#include <string>
#include <string_view>

#include "catalogue/Tile.h"
#include "platform/Bitmap.h"
#include "scene/Design.h"
#include "scene/ObjectsManager.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio {

class TTilingController {
public:
    // Works on the scene's room and view, the registry of the tile loader and the list of single
    // tiles of the process unless others are given.
    explicit TTilingController(TObjectsManager& scene);
    TTilingController(TObjectsManager& scene, TTileObject3DLayerManager& registry, TTileLayer3DList& list);

    // Lets the scene re-lay single tiles after its walls are rebuilt and restore a project's.
    static void InstallSceneHooks(TObjectsManager& scene);

    // ---- The two images of the tile panel (exactly one is on) ----
    int allTilesTag = 1;    // "Płytki na całej płaszczyźnie"
    int singleTileTag = 0;  // "Nakładanie płytek pojedynczych (tylko sciany)"
    // Each toggles its tag; clicked by the user it also toggles the other image.
    void AllTilesCheck1Click(bool byUser = true);
    void SingleTileCheck1Click(bool byUser = true);

    // ---- Drops ----

    // Whether a tile dragged over the pixel may be dropped there (a wall or the floor).
    bool TileDragOver(int x, int y);
    // The drop of the tile at the pixel: single tile with shift or the single-tile image on,
    // otherwise over the whole surface. Nothing for no tile or one without a picture.
    void TileDragDrop(TTile* tile, int x, int y, bool shift);
    // The cell of a wall band's grid under the pixel; false elsewhere (the floor, an element, a
    // single tile, a band without a grid).
    bool BandCellAt(int x, int y, TWallSegment*& segment, std::string& band, int& row, int& column);
    // True when handled (also when nothing was done); false over a single tile.
    bool DropSingleTile(TTile* tile, int x, int y);
    void WholeSurfaceDrop(TTile* tile, int x, int y);
    // The drop on a single tile: the band's own tile removes it, another replaces it.
    void ReplaceOrRemoveSingleTile(TObject3D* object, TTileObject3DLayer* layer, TTile* tile);
    // The tile on the object's layer (a negative index: the view's selected layer), keeping the
    // surface's rotation and grout unless a texture (variant) is given.
    void ApplyTileToLayer(TObject3D* object, TTile* tile, int layerIndex, TTileTexture* texture = nullptr);

    // ---- Single tiles ----

    // Removes the object's single tiles (only the given layer, only of that band when named).
    bool RemoveSingleTiles(TObject3D* object, TObject3DLayer* layer, std::string_view bandName);
    // The delete command on the view's selected layer; true when a tile went.
    bool SelectedTile3DLayerDelete1Execute();
    // Lays the single tiles of every wall (or one, or one band) again; with rebuild their cells are
    // worked out anew. True when any tile stayed.
    bool RelaySingleTiles(bool rebuild, TWallSegment* segment, std::string_view bandName);
    // The single tiles a project stored for this wall.
    void RestoreSingleTiles(TWallSegment& segment);
    // New room or project: single tiles out of their walls and the list, registry emptied.
    void ClearTiling();
    // Only what lies on this scene's walls, floor and elements goes from the list and the
    // registry (the scene is cleared or destroyed; another scene's tiles stay).
    // With wallsOnly just the walls' (the room is replaced).
    void ForgetSceneTiles(bool wallsOnly = false);
    // The wall's band tiles and single tiles out of the registry, the list and its object.
    void ForgetWallTiles(TWallSegment& segment);

    // ---- Settings ----

    // The dialog's values for the selected surface; false without a selected object and layer.
    bool TileSettingsOfSelection(TTileSettings& settings);
    // After OK: band heights (walls), grout of the registered tile, single tiles re-laid.
    bool ApplyTileSettings(const TTileSettings& settings);
    // The tile settings command is shown for a selected wall, or the floor with a tile.
    bool TileSettingsVisible();

    // ---- Look-ups ----
    const void* KeyOf(const TObject3D* object, const TObject3DLayer* layer) const;
    TTile* TileOfLayer(const TObject3D* object, const TObject3DLayer* layer, std::string_view name) const;
    SurfaceTile GetSurfaceTile(const TObject3D* object, const TObject3DLayer* layer, bool wantTexture,
                               TTile* tile);
    // The view's texture manager with its context current; none without a usable view.
    TTextureManager* TextureManager() const;
    TObject3D* SelectedObject() const;

    TObjectsManager& scene;
    TTileObject3DLayerManager& registry;
    TTileLayer3DList& list;
    bool tileSettingsVisible = false;  // updated after every drop

private:
    // Adds a single tile to its wall object, mirrored into the object's coordinates.
    void AddMirrored(TObject3D& object, TTileObject3DLayer& layer);
    // The record follows what these operations lay: a wall band (segment) or floor layer (none),
    // and a single tile (none removes it).
    void RecordSurfaceTile(const TWallSegment* segment, std::string_view layerName, TTile* tile,
                           const TTileTextureParameters* variant);
    void RecordSingleTile(const TObject3D& object, const TTileLayer3DListIdData& place, TTile* tile);
    int WallIndexOf(const TObject3D& object, const TTileLayer3DListIdData& place) const;
    void RemoveFromObjectAndList(TObject3D& object, TObject3DLayer* layer);
    bool RelayBand(TWallSegment& segment, std::string_view bandName, bool rebuild);
    // Turns the texture to the variant the layer shows of its previous tile (or the surface's).
    void CarryVariantOver(TTileTexture* texture, TTile* previous, int shownTextureId,
                          const TTileAndTextureParameters* entry);
    void Refresh();
};

// Position of a layer in its object, -1 when it is not there.
int LayerPosition(const TObject3D& object, const TObject3DLayer* layer);

}  // namespace ardelio
