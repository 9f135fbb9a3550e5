// Tiles dropped at pixels of an offscreen 3D view of a room: whole bands and the floor, single
// tiles on band cells, replacing and removing them.

#include <gtest/gtest.h>

#include <cmath>

#include "RequireGl.h"
#include "TilingTestSupport.h"

namespace ardelio {
namespace {

// A room of 3100 × 2800 (inner corners (150, 150) to (3250, 2950)) looked at from inside.
class TileDrops : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!UseOffscreenView(scene, 800, 600, &why))
            ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL context (EGL): " << why;
        view = scene.View();
        scene.SetTileCatalogue(&TTilesDBLoader::Instance());
        TTilingController::InstallSceneHooks(scene);
        test::MakeRectangle(*scene.Walls(), 3100, 2800);
        wall = scene.Walls()->segments[0].get();
        // A window in the first wall (from (150, 150) to (3250, 150)): 1000 wide from 550 to 1550,
        // 900 to 2100 high.
        openings.Add(*wall, 900, 900, 1000, 1200);
        scene.BuildScene();
        view->SetTarget(-1700, 1550, 900);
        view->parameters->distance = 30;
    }
    void TearDown() override { controller.ClearTiling(); }

    // The pixel showing a point of the room (millimetres, the view mirrors x).
    bool Pixel(double x, double y, double z, int& px, int& py) {
        double sx = 0, sy = 0;
        if (!view->ScreenPointOf(Vector3f{float(-x), float(y), float(z - 3)}, sx, sy)) return false;
        px = static_cast<int>(std::lround(sx));
        py = static_cast<int>(std::lround(sy));
        return px >= 0 && py >= 0 && px < view->width && py < view->height;
    }

    // The centre of a cell of the tiled band of 250 × 400 tiles on the first wall.
    static Point3 CellCentre(int row, int column) {
        return Point3(150 + 250 * column + 125, 150, 400 * row + 200);
    }
    // Drops at the pixel of the room point; false when the point is not in the picture.
    bool Drop(TTile* tile, const Point3& at, bool shift) { return Drop(controller, tile, at, shift); }
    bool Drop(TTilingController& by, TTile* tile, const Point3& at, bool shift) {
        int px = 0, py = 0;
        if (!Pixel(at.x, at.y, at.z, px, py)) return false;
        by.TileDragDrop(tile, px, py, shift);
        return true;
    }
    TObject3D* WallObject() const { return wall->sceneObject; }
    int BandIndex() const { return WallObject()->FindLayer("SCIANA_PLYTKI"); }
    TObject3DLayer& Band() const { return *WallObject()->Layer(BandIndex()); }

    TObjectsManager scene;
    TWallSegment* wall = nullptr;
    TMyOpenGL* view = nullptr;
    TTileObject3DLayerManager registry;
    TTileLayer3DList list;
    TTilingController controller{scene, registry, list};
    test::Openings openings;
    testing::TestTiles tiles;
};

struct Box {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9, z0 = 1e9, z1 = -1e9;
};
Box BoxOf(const TObject3DLayer& layer) {
    Box b;
    for (const auto& face : layer.faces)
        for (const Point3& v : face->vertices) {
            b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x);
            b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
            b.z0 = std::min(b.z0, v.z), b.z1 = std::max(b.z1, v.z);
        }
    return b;
}

int SingleTileLayers(const TObject3D& object) {
    int n = 0;
    for (const auto& layer : object.layers)
        n += IsSingleTileName(layer->Name()) ? 1 : 0;
    return n;
}

TEST_F(TileDrops, ABandTileOfAnotherSizeRemovesTheSingleTilesAndKeepsRotationAndGrout) {
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* a2 = tiles.Make("A2", 250, 400, RgbColour(40, 200, 40));
    TTile* b = tiles.Make("B", 300, 300, RgbColour(40, 40, 200));
    TTile* d = tiles.Make("D", 200, 200, RgbColour(200, 200, 40));
    ASSERT_TRUE(Drop(a, CellCentre(0, 1), false));
    const TTileAndTextureParameters* entry = registry.FindSurfaceTile(wall, "SCIANA_PLYTKI");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->tile, a);
    EXPECT_GT(Band().parameters.textureId, 0);
    EXPECT_EQ(wall->GridCreator("SCIANA_PLYTKI")->ColumnCount(), 13);
    EXPECT_EQ(wall->GridCreator("SCIANA_PLYTKI")->RowCount(), 3);

    // The band turned by 90° with a 3-pixel red grout, as the settings would make it.
    TTileTexture* turned = a->Texture(controller.TextureManager(), 90, 3, colours::Red, true, false, false);
    ASSERT_NE(turned, nullptr);
    controller.ApplyTileToLayer(WallObject(), a, BandIndex(), turned);
    ASSERT_TRUE(Drop(d, CellCentre(0, 2), true));
    ASSERT_TRUE(Drop(d, CellCentre(1, 4), true));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 2);

    // Another tile of the same size keeps the single tiles, the rotation and the grout.
    ASSERT_TRUE(Drop(a2, CellCentre(2, 6), false));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(entry->tile, a2);
    EXPECT_EQ(entry->textureParams.rotation, 90);
    EXPECT_EQ(entry->textureParams.borderWidth, 3);

    ASSERT_TRUE(Drop(b, CellCentre(2, 8), false));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 0);
    entry = registry.FindSurfaceTile(wall, "SCIANA_PLYTKI");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->tile, b);
    EXPECT_EQ(entry->textureParams.rotation, 90);
    EXPECT_EQ(entry->textureParams.borderWidth, 3);
    EXPECT_EQ(entry->textureParams.borderColour, colours::Red);
    const TTileTextureParameters* shown = b->CurrentTexture()->ParametersOf(Band().parameters.textureId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rotation, 90);
    EXPECT_EQ(shown->borderWidth, 3);
    EXPECT_FLOAT_EQ(wall->GridCreator("SCIANA_PLYTKI")->tileWidth, 300);
    // The wall keeps the band's record for its next build.
    ASSERT_GE(wall->textures.size(), 1u);
    ASSERT_NE(wall->textures[0], nullptr);
    EXPECT_EQ(wall->textures[0]->texture->colour, Band().parameters.textureId);
}

TEST_F(TileDrops, TheFloorTakesWholeTilesOnlyAndShiftThereDoesNothing) {
    TTile* f = tiles.Make("F", 250, 400, RgbColour(90, 90, 90));
    const Point3 centre(1700, 1550, 0);
    ASSERT_TRUE(Drop(f, centre, true));
    EXPECT_TRUE(registry.Entries().empty());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(scene.floorObject->layers[0]->parameters.textureId, 0);
    EXPECT_FALSE(controller.TileSettingsVisible());

    // The single-tile image on makes every drop a single one: on the floor nothing again.
    controller.SingleTileCheck1Click();
    EXPECT_EQ(controller.singleTileTag, 1);
    EXPECT_EQ(controller.allTilesTag, 0);
    ASSERT_TRUE(Drop(f, centre, false));
    EXPECT_TRUE(registry.Entries().empty());
    controller.AllTilesCheck1Click();
    EXPECT_EQ(controller.singleTileTag, 0);
    EXPECT_EQ(controller.allTilesTag, 1);

    ASSERT_TRUE(Drop(f, centre, false));
    {
        TObject3DLayer* floor = scene.floorObject->layers[0].get();
        const TTileAndTextureParameters* entry = registry.FindSurfaceTile(floor, "podloga");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->tile, f);
        EXPECT_GT(floor->parameters.textureId, 0);
        ASSERT_NE(scene.floorGridCreator, nullptr);
        EXPECT_FLOAT_EQ(scene.floorGridCreator->tileWidth, 250);
        EXPECT_FLOAT_EQ(scene.floorGridCreator->tileHeight, 400);
        EXPECT_EQ(scene.floorGridCreator->RowCount(), 0);  // no plane, no grid
    }
}

TEST_F(TileDrops, ADecorTileIsCentredInItsCellInFrontOfTheWall) {
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* d = tiles.Make("D", 200, 200, RgbColour(200, 200, 40));
    // A band without a tile has no grid: nothing.
    ASSERT_TRUE(Drop(d, CellCentre(1, 2), true));
    EXPECT_EQ(list.Count(), 0);

    ASSERT_TRUE(Drop(a, CellCentre(0, 0), false));
    // The band's own tile is not laid singly on it.
    ASSERT_TRUE(Drop(a, CellCentre(1, 2), true));
    EXPECT_EQ(list.Count(), 0);

    ASSERT_TRUE(Drop(d, CellCentre(1, 2), true));
    ASSERT_EQ(list.Count(), 1);
    TTileObject3DLayer* single = list.Entries()[0].layer.get();
    EXPECT_EQ(single->tile, d);
    EXPECT_GE(LayerPosition(*WallObject(), single), 0);
    EXPECT_GT(single->parameters.textureId, 0);
    const TTileLayer3DListIdData* record = list.FindIdData(single);
    EXPECT_EQ(record->row, 1);
    EXPECT_EQ(record->column, 2);
    EXPECT_EQ(record->bandName, "SCIANA_PLYTKI");
    // The cell runs from 650 to 900 along x and 400 to 800 high; the view shows x as -x.
    const Box box = BoxOf(*single);
    EXPECT_NEAR(box.x0, -875, 1e-3);
    EXPECT_NEAR(box.x1, -675, 1e-3);
    EXPECT_NEAR(box.y0, 152, 1e-3);
    EXPECT_NEAR(box.y1, 152, 1e-3);
    EXPECT_NEAR(box.z0, 500, 1e-3);
    EXPECT_NEAR(box.z1, 700, 1e-3);
    EXPECT_NEAR(single->faces[0]->normal.y, 1, 1e-9);  // facing the room
    // Laid in the band's variant.
    const TTileTextureParameters* shown = d->CurrentTexture()->ParametersOf(single->parameters.textureId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rotation, 0);
}

TEST_F(TileDrops, NoSingleTileOverAWindowAndCutBackAtTheWallsEnd) {
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* a2 = tiles.Make("A2", 250, 400, RgbColour(40, 200, 40));
    ASSERT_TRUE(Drop(a, CellCentre(0, 0), false));
    // Cell (2, 2) runs from 650 to 900 and 800 to 1200: the window begins at 550 and 900.
    ASSERT_TRUE(Drop(a2, Point3(775, 150, 850), true));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 0);
    ASSERT_TRUE(Drop(a2, CellCentre(2, 8), true));
    EXPECT_EQ(list.Count(), 1);

    // The last column starts 100 mm before the wall's end at 3250.
    ASSERT_TRUE(Drop(a2, Point3(3200, 150, 200), true));
    ASSERT_EQ(list.Count(), 2);
    const Box box = BoxOf(*list.Entries()[1].layer);
    EXPECT_NEAR(box.x0, -3250, 1e-3);
    EXPECT_NEAR(box.x1, -3150, 1e-3);
    EXPECT_NEAR(box.z0, 0, 1e-3);
    EXPECT_NEAR(box.z1, 400, 1e-3);
}

TEST_F(TileDrops, DroppingOnASingleTileRemovesOrReplacesIt) {
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* d = tiles.Make("D", 200, 200, RgbColour(200, 200, 40));
    TTile* e = tiles.Make("E", 150, 150, RgbColour(40, 200, 200));
    TTile* e2 = tiles.Make("E2", 150, 150, RgbColour(40, 40, 40));
    ASSERT_TRUE(Drop(a, CellCentre(0, 0), false));
    ASSERT_TRUE(Drop(d, CellCentre(1, 2), true));
    ASSERT_EQ(list.Count(), 1);
    TTileObject3DLayer* single = list.Entries()[0].layer.get();

    // Selected, and replaced by a tile of another size: the selection follows.
    view->selectedBase = WallObject()->firstPickName;
    view->selectedLayer = LayerPosition(*WallObject(), single);
    ASSERT_TRUE(Drop(e, CellCentre(1, 2), false));
    ASSERT_EQ(list.Count(), 1);
    TTileObject3DLayer* replacement = list.Entries()[0].layer.get();
    EXPECT_EQ(replacement->tile, e);
    EXPECT_EQ(list.FindIdData(replacement)->tileWidth, 150);
    EXPECT_EQ(view->selectedLayer, LayerPosition(*WallObject(), replacement));
    EXPECT_EQ(SingleTileLayers(*WallObject()), 1);
    const Box box = BoxOf(*replacement);
    EXPECT_NEAR(box.x1 - box.x0, 150, 1e-3);

    // A tile of the same size only changes the picture.
    ASSERT_TRUE(Drop(e, CellCentre(1, 2), false));
    TTile* before = replacement->tile;
    EXPECT_EQ(before, e);
    ASSERT_TRUE(Drop(e2, CellCentre(1, 2), false));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Entries()[0].layer.get(), replacement);
    EXPECT_EQ(replacement->tile, e2);
    EXPECT_EQ(list.FindIdData(replacement)->tileWidth, 150);

    // The band's own tile removes it.
    ASSERT_TRUE(Drop(a, CellCentre(1, 2), false));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 0);
    EXPECT_EQ(view->selectedLayer, -1);
}

TEST_F(TileDrops, ABandWithAGridButNoRegisteredTileLaysThePlainVariant) {
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* d = tiles.Make("D", 200, 200, RgbColour(200, 200, 40));
    ASSERT_TRUE(Drop(a, CellCentre(0, 0), false));
    TTileTexture* turned = a->Texture(controller.TextureManager(), 180, 2, colours::Red, true, false, false);
    controller.ApplyTileToLayer(WallObject(), a, BandIndex(), turned);
    // A plain texture put over the band ends its registration; the grid stays.
    registry.SetSurfaceTile(wall, nullptr, nullptr, "SCIANA_PLYTKI");
    ASSERT_TRUE(Drop(d, CellCentre(0, 3), true));
    ASSERT_EQ(list.Count(), 1);
    const TTileObject3DLayer& single = *list.Entries()[0].layer;
    const TTileTextureParameters* shown = d->CurrentTexture()->ParametersOf(single.parameters.textureId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rotation, 0);
    EXPECT_EQ(shown->borderWidth, 0);
    EXPECT_EQ(shown->borderColour, colours::White);
}

TEST_F(TileDrops, SingleTilesFollowTheWallsBandsAndTheDeleteCommand) {
    testing::LoadedTileCatalogue catalogue;
    ASSERT_TRUE(catalogue.Loaded());
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* d = tiles.Make("D", 200, 200, RgbColour(200, 200, 40));
    ASSERT_TRUE(Drop(a, CellCentre(0, 0), false));
    ASSERT_TRUE(Drop(d, CellCentre(0, 3), true));
    ASSERT_TRUE(Drop(d, CellCentre(2, 9), true));
    ASSERT_EQ(list.Count(), 2);

    // The band lowered to 1000 mm: the tile of the top row is cut back to it.
    view->selectedBase = WallObject()->firstPickName;
    view->selectedLayer = BandIndex();
    TTileSettings settings;
    ASSERT_TRUE(controller.TileSettingsOfSelection(settings));
    EXPECT_TRUE(settings.wall);
    EXPECT_EQ(settings.tiledBand, 1200);
    EXPECT_EQ(settings.decorBand, 100);
    EXPECT_EQ(settings.paintedBand, 1300);
    settings.tiledBand = 1000;
    settings.groutWidth = 4;
    ASSERT_TRUE(controller.ApplyTileSettings(settings));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 2);
    EXPECT_NEAR(BoxOf(*list.Entries()[1].layer).z1, 1000, 1e-3);
    EXPECT_NEAR(BoxOf(*list.Entries()[0].layer).z0, 100, 1e-3);
    ASSERT_NE(registry.FindSurfaceTile(wall, "SCIANA_PLYTKI"), nullptr);
    EXPECT_EQ(registry.FindSurfaceTile(wall, "SCIANA_PLYTKI")->textureParams.borderWidth, 4);
    const int bandTexture = Band().parameters.textureId;

    // The band gone: its tiles go too, and its tile is laid on no other band.
    settings.tiledBand = 0;
    ASSERT_TRUE(controller.ApplyTileSettings(settings));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 0);
    EXPECT_EQ(BandIndex(), -1);
    EXPECT_EQ(view->selectedLayer, -1);
    for (const auto& entry : registry.Entries()) {
        if (entry.key != wall) continue;
        EXPECT_EQ(entry.parameters->layerName, "SCIANA_PLYTKI");
    }
    for (const auto& layer : WallObject()->layers)
        EXPECT_NE(layer->parameters.textureId, bandTexture) << layer->Name();
    ASSERT_NE(registry.FindSurfaceTile(wall, "SCIANA_PLYTKI"), nullptr);
    EXPECT_EQ(registry.FindSurfaceTile(wall, "SCIANA_PLYTKI")->tile, a);

    // The band back in front of the painted band: the selection stays on the painted band.
    settings.tiledBand = 1200;
    view->selectedLayer = WallObject()->FindLayer("SCIANA_KOLOR");
    ASSERT_TRUE(controller.ApplyTileSettings(settings));
    ASSERT_NE(WallObject()->Layer(view->selectedLayer), nullptr);
    EXPECT_EQ(WallObject()->Layer(view->selectedLayer)->Name(), "SCIANA_KOLOR");

    // The delete command removes a selected single tile only.
    ASSERT_TRUE(Drop(a, CellCentre(0, 0), false));
    ASSERT_TRUE(Drop(d, CellCentre(1, 1), true));
    ASSERT_EQ(list.Count(), 1);
    view->selectedBase = WallObject()->firstPickName;
    view->selectedLayer = BandIndex();
    EXPECT_FALSE(controller.SelectedTile3DLayerDelete1Execute());
    view->selectedLayer = LayerPosition(*WallObject(), list.Entries()[0].layer.get());
    EXPECT_TRUE(controller.SelectedTile3DLayerDelete1Execute());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(view->selectedLayer, -1);
}

TEST_F(TileDrops, AProjectsSingleTilesArePutBackAndFollowWallRebuilds) {
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* d = tiles.Make("D", 200, 200, RgbColour(200, 200, 40));
    // The scene's hooks work on the registry and the list of the process.
    TTilingController global(scene);
    global.ApplyTileToLayer(WallObject(), a, BandIndex());
    scene.loadedTiles = std::make_unique<TLoadedTileTextureListManager>();
    const struct {
        int wall, row, column;
        const char* band;
    } stored[] = {{0, 1, 2, "SCIANA_PLYTKI"},
                  {0, 0, 20, "SCIANA_PLYTKI"},
                  {0, 2, 2, "SCIANA_PLYTKI"},
                  {0, 0, 0, "SCIANA_DECOR"},
                  {1, 0, 0, "SCIANA_PLYTKI"}};
    for (const auto& s : stored) {
        auto item = std::make_unique<TLoadedTileTextureListItem>();
        item->kind = 3;
        item->index = s.wall;
        item->name = s.band;
        item->row = s.row;
        item->column = s.column;
        item->tile = d;
        scene.loadedTiles->push_back(std::move(item));
    }
    scene.RebuildWalls();
    // Only the first: the second lies past the wall, the third over the window, the decor band
    // and the second wall have no grid.
    TTileLayer3DList& singles = scene.SingleTiles();
    ASSERT_EQ(singles.Count(), 1);
    const TTileObject3DLayer* single = singles.Entries()[0].layer.get();
    EXPECT_EQ(single->tile, d);
    EXPECT_GE(LayerPosition(*WallObject(), single), 0);
    EXPECT_GT(single->parameters.textureId, 0);
    Box box = BoxOf(*single);
    EXPECT_NEAR(box.x0, -875, 1e-3);
    EXPECT_NEAR(box.z0, 500, 1e-3);

    // Rebuilt walls take their single tiles along, where they were.
    scene.loadedTiles.reset();
    scene.RebuildWalls();
    ASSERT_EQ(singles.Count(), 1);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 1);
    box = BoxOf(*singles.Entries()[0].layer);
    EXPECT_NEAR(box.x0, -875, 1e-3);
    EXPECT_NEAR(box.x1, -675, 1e-3);
    EXPECT_NEAR(box.z1, 700, 1e-3);
    EXPECT_NEAR(singles.Entries()[0].layer->faces[0]->normal.y, 1, 1e-9);

    global.ClearTiling();
    EXPECT_EQ(singles.Count(), 0);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 0);
    EXPECT_TRUE(global.registry.Entries().empty());
}

TEST_F(TileDrops, ASingleTileTheUserLaysIsNotTakenBackByTheProjectsOnTheNextRebuild) {
    TTile* a = tiles.Make("A", 250, 400, RgbColour(200, 40, 40));
    TTile* d = tiles.Make("D", 200, 200, RgbColour(200, 200, 40));
    TTile* d2 = tiles.Make("D2", 200, 200, RgbColour(40, 40, 200));
    // The scene's hooks work on the registry and the list of the process.
    TTilingController global(scene);
    // A project's single tile stored for a cell of a band that got its grid only now.
    scene.loadedTiles = std::make_unique<TLoadedTileTextureListManager>();
    auto item = std::make_unique<TLoadedTileTextureListItem>();
    item->kind = 3;
    item->name = "SCIANA_PLYTKI";
    item->row = 1;
    item->column = 2;
    item->tile = d;
    scene.loadedTiles->push_back(std::move(item));
    global.ApplyTileToLayer(WallObject(), a, BandIndex());
    TTileLayer3DList& singles = scene.SingleTiles();
    ASSERT_EQ(singles.Count(), 0);

    ASSERT_TRUE(Drop(global, d2, CellCentre(1, 2), true));
    ASSERT_EQ(singles.Count(), 1);
    scene.RebuildWalls();
    ASSERT_EQ(singles.Count(), 1);
    EXPECT_EQ(singles.Entries()[0].layer->tile, d2);
    EXPECT_EQ(SingleTileLayers(*WallObject()), 1);
    global.ClearTiling();
}

}  // namespace
}  // namespace ardelio
