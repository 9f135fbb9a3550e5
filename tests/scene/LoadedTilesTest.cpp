// Tiles of a loaded project: the user's later edits stand through wall rebuilds and the next
// save; without OpenGL the band grids, the single tiles and the bill are as with it; and a save
// right after the load keeps everything the project holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "RequireGl.h"
#include "SceneTestSupport.h"
#include "catalogue/Tile.h"
#include "catalogue/TilesDBLoader.h"
#include "report/CutTiles.h"
#include "report/TileReportItem.h"
#include "scene/ProjectFile.h"
#include "scene/TiledSurfaces.h"
#include "scene/TilingController.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio::testing {
namespace {

constexpr const char* kPlain = "Bianco Classic Biała 250x400";
constexpr const char* kCream = "Bianco Classic Kremowa 250x400";
constexpr const char* kBorder = "Bianco Classic Listwa Fala 250x100";  // counted in pieces
constexpr const char* kDecor = "Bianco Classic Dekor Kwiat 250x400";   // counted in pieces
constexpr const char* kFloor = "Bianco Classic Podłoga Szara 330x330";
constexpr const char* kOtherFloor = "Bianco Classic Podłoga Biała 330x330";

using Bill = std::vector<std::tuple<std::string, double, double>>;  // tile, m², pieces

// Counts with a fresh report manager on each call, so no earlier count leaks in, and keeps the
// order Entries() gives: a Bill comparison checks that order as well as the figures, unlike
// CutsOf, which sorts.
Bill BillOf(TObjectsManager& scene) {
    TTileReportItemManager items;
    items.CountTiles(scene);
    Bill bill;
    for (const auto& [tile, item] : items.Entries())
        bill.emplace_back(tile->name, item->area, item->count);
    return bill;
}

// Finishes the load even when the code is not zero, so the scene is completed either way; every
// test asserts the returned code is 0.
int Load(TObjectsManager& scene, const std::vector<std::uint8_t>& bytes) {
    MemoryStream stream(bytes);
    const int code = LoadProjectFromStream(scene, &stream);
    FinishProjectLoad(scene, code);
    return code;
}

// Gives nullptr when the scene holds no loaded list at all, which is what a load without a tile
// catalogue leaves; otherwise the first entry matching kind, index and name.
const TLoadedTileTextureListItem* LoadedItem(const TObjectsManager& scene, int kind, int index,
                                             std::string_view name) {
    if (!scene.loadedTiles) return nullptr;
    for (const auto& item : *scene.loadedTiles)
        if (item->kind == kind && item->index == index && item->name == name) return item.get();
    return nullptr;
}

// Counts the object's layers whose names IsSingleTileName accepts, so a test can check that the 3D
// object carries as many single-tile layers as the single-tile list has entries.
int SingleTileLayers(const TObject3D& object) {
    int n = 0;
    for (const auto& layer : object.layers)
        n += IsSingleTileName(layer->Name()) ? 1 : 0;
    return n;
}

// Each test starts and ends with a freshly loaded catalogue and an empty single-tile list and
// registry, and keeps at most one extra scene in other.
class LoadedTiles : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // Fresh catalogue tiles: a tile keeps the textures of the view that made them.
        ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
        // Emptied so that counts such as List().Count() == 2 come only from what this test lays.
        List().Clear();
        Registry().ClearAll();
    }
    void TearDown() override {
        // List and registry are emptied and the extra scene dropped before the base teardown runs;
        // the catalogue reload comes last.
        List().Clear();
        Registry().ClearAll();
        other.reset();
        SceneFixture::TearDown();
        // No tile may keep textures of the views just gone.
        TTilesDBLoader::Instance().LoadTiles();
    }
    // With no scene given it uses the fixture's own scene; tests pass other.get() to look at the
    // second scene's list.
    TTileLayer3DList& List(TObjectsManager* in = nullptr) { return (in ? *in : *scene).SingleTiles(); }
    TTileObject3DLayerManager& Registry() { return scene->TileRegistry(); }
    // Uses EXPECT, not ASSERT, so a missing name fails the test with that name but returns nullptr
    // and lets the test go on.
    static TTile* Tile(const char* name) {
        TTile* tile = TTilesDBLoader::Instance().FindTile(name, "", "");
        EXPECT_NE(tile, nullptr) << name;
        return tile;
    }
    // A second scene on the same catalogue files, with its plan.
    std::unique_ptr<TObjectsManager> OtherScene() {
        auto made = std::make_unique<TObjectsManager>();
        made->SetTileCatalogue(&TTilesDBLoader::Instance());
        made->LoadElementsDatabase(AddDefaultDatabaseEntry(otherDatabases));
        // The second scene gets only an offscreen plan, with no 3D view, unless a test adds one
        // with UseHeadlessView.
        UseOffscreenPlan(*made, 1000, 800);
        return made;
    }
    // Segment 1 is the wall every test tiles, which is why the band entries in a loaded list carry
    // index 1.
    TWallSegment* Wall(TObjectsManager& in) const { return in.Walls()->segments[1].get(); }
    // Linear scan of the single-tile list for the entry on this wall at this cell; nullptr when
    // the cell has none, as after a delete.
    TTileObject3DLayer* SingleAt(const TWallSegment* wall, int row, int column) {
        for (const auto& entry : List().Entries())
            if (entry.data->segment == wall && entry.data->row == row && entry.data->column == column)
                return entry.layer.get();
        return nullptr;
    }

    // Wall 1 (4.5 m) with plain tiles on its tiled band, a border counted in pieces on its decor
    // band turned by 90° with a grout, two decor tiles on cells of the tiled band, and a tile on
    // the floor; saved from the scene's OpenGL view.
    std::vector<std::uint8_t> SavedDesign() {
        // Built first so the wall and the floor have scene objects whose layers the controller can
        // tile.
        scene->BuildScene();
        TTilingController controller(*scene);
        TWallSegment* wall = Wall(*scene);
        TObject3D* object = wall->sceneObject;
        EXPECT_NE(object, nullptr);
        // An empty result makes the caller's Load fail its ASSERT_EQ(..., 0) rather than crash
        // here.
        if (!object) return {};
        controller.ApplyTileToLayer(object, Tile(kPlain), object->FindLayer(kBandTiled));
        TTile* border = Tile(kBorder);
        // The turned texture comes from the controller's texture manager and is passed as the
        // fourth argument, so the decor band gets it rather than the tile's default texture; the
        // save keeps its rotation, which a later test reads back as 90.
        TTileTexture* turned =
            border->Texture(controller.TextureManager(), 90, 2, RgbColour(160, 160, 164), true, false, false);
        EXPECT_NE(turned, nullptr);
        controller.ApplyTileToLayer(object, border, object->FindLayer(kBandDecor), turned);
        controller.ApplyTileToLayer(scene->floorObject, Tile(kFloor), 0);
        // Laid as a project's single tiles are.
        scene->loadedTiles = std::make_unique<TLoadedTileTextureListManager>();
        for (const auto& [row, column] : {std::pair{1, 2}, std::pair{2, 5}}) {
            auto item = std::make_unique<TLoadedTileTextureListItem>();
            item->kind = 3;
            item->index = 1;
            item->name = kBandTiled;
            item->tileName = kDecor;
            item->tile = Tile(kDecor);
            item->row = row;
            item->column = column;
            scene->loadedTiles->push_back(std::move(item));
        }
        controller.RestoreSingleTiles(*wall);
        // Dropped once the tiles are laid, so nothing pending is left in the scene when it is
        // saved.
        scene->loadedTiles.reset();
        EXPECT_EQ(List().Count(), 2);
        return Saved(*scene);
    }

    TListaBaz otherDatabases;
    std::unique_ptr<TObjectsManager> other;
};

TEST_F(LoadedTiles, TheUsersEditsAfterALoadStandThroughRebuildsAndTheNextSave) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    const std::vector<std::uint8_t> design = SavedDesign();
    // Loaded back into the same scene, so the OpenGL view that made the textures is still there.
    ASSERT_EQ(Load(*scene, design), 0);
    scene->BuildScene();
    TWallSegment* wall = Wall(*scene);
    ASSERT_NE(wall->sceneObject, nullptr);
    ASSERT_EQ(List().Count(), 2);
    ASSERT_NE(Registry().FindSurfaceTile(wall, kBandTiled), nullptr);
    EXPECT_EQ(Registry().FindSurfaceTile(wall, kBandTiled)->tile, Tile(kPlain));

    // Another tile dropped on the band, one single tile deleted, the other replaced, and another
    // tile on the floor.
    TTilingController controller(*scene);
    TTile* cream = Tile(kCream);
    controller.ApplyTileToLayer(wall->sceneObject, cream, wall->sceneObject->FindLayer(kBandTiled));
    const int creamTexture =
        wall->sceneObject->Layer(wall->sceneObject->FindLayer(kBandTiled))->parameters.textureId;
    TTileObject3DLayer* deleted = SingleAt(wall, 1, 2);
    TTileObject3DLayer* replaced = SingleAt(wall, 2, 5);
    ASSERT_NE(deleted, nullptr);
    ASSERT_NE(replaced, nullptr);
    TMyOpenGL* view = scene->View();
    // SelectedTile3DLayerDelete1Execute acts on the view's selection, so the pick name and the
    // layer position must be set before it runs.
    view->selectedBase = wall->sceneObject->firstPickName;
    view->selectedLayer = LayerPosition(*wall->sceneObject, deleted);
    ASSERT_TRUE(controller.SelectedTile3DLayerDelete1Execute());
    controller.ReplaceOrRemoveSingleTile(wall->sceneObject, replaced, Tile(kPlain));
    ASSERT_NE(scene->floorObject, nullptr);
    controller.ApplyTileToLayer(scene->floorObject, Tile(kOtherFloor), 0);

    // The same checks run after the edits, after a wall rebuild and after a full build, so a
    // rebuild that re-laid the project's tiles from the loaded list would fail here.
    auto userStateStands = [&](const char* when) {
        SCOPED_TRACE(when);
        const TTileAndTextureParameters* band = Registry().FindSurfaceTile(wall, kBandTiled);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->tile, cream);
        TObject3D* object = wall->sceneObject;
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Layer(object->FindLayer(kBandTiled))->parameters.textureId, creamTexture);
        // The project's own tile on the other band stays.
        ASSERT_NE(Registry().FindSurfaceTile(wall, kBandDecor), nullptr);
        EXPECT_EQ(Registry().FindSurfaceTile(wall, kBandDecor)->tile, Tile(kBorder));
        // One single tile is left because (1, 2) was deleted and (2, 5) replaced.
        EXPECT_EQ(List().Count(), 1);
        EXPECT_EQ(SingleAt(wall, 1, 2), nullptr);
        ASSERT_NE(SingleAt(wall, 2, 5), nullptr);
        EXPECT_EQ(SingleAt(wall, 2, 5)->tile, Tile(kPlain));
        EXPECT_EQ(SingleTileLayers(*object), 1);
        const TObject3DLayer* floor = scene->floorObject->layers[0].get();
        ASSERT_NE(Registry().FindSurfaceTile(floor, floor->Name()), nullptr);
        EXPECT_EQ(Registry().FindSurfaceTile(floor, floor->Name())->tile, Tile(kOtherFloor));
    };
    userStateStands("after the edits");
    scene->RebuildWalls();
    userStateStands("after the walls were rebuilt");
    scene->BuildScene();
    userStateStands("after the scene was built again");
    // What waits to be laid by the next build is the user's, never the project's again.
    ASSERT_NE(LoadedItem(*scene, 1, 0, "PODLOGA"), nullptr);
    EXPECT_EQ(LoadedItem(*scene, 1, 0, "PODLOGA")->tileName, kOtherFloor);
    ASSERT_NE(LoadedItem(*scene, 2, 1, kBandTiled), nullptr);
    EXPECT_EQ(LoadedItem(*scene, 2, 1, kBandTiled)->tileName, kCream);
    for (const auto& pending : *scene->loadedTiles)
        if (pending->kind == 3) {
            EXPECT_EQ(pending->row, 2);
            EXPECT_EQ(pending->column, 5);
            EXPECT_EQ(pending->tileName, kPlain);
        }
    // The decor band was not edited, but its entry must still be there to be laid and saved.
    EXPECT_NE(LoadedItem(*scene, 2, 1, kBandDecor), nullptr);

    // The file holds the user's state.
    const std::vector<std::uint8_t> again = Saved(*scene);
    // A fresh scene loads the new save without building, so its loaded list shows exactly what the
    // file holds.
    other = OtherScene();
    ASSERT_EQ(Load(*other, again), 0);
    ASSERT_NE(other->loadedTiles, nullptr);
    const TLoadedTileTextureListItem* item = LoadedItem(*other, 2, 1, kBandTiled);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tileName, kCream);
    item = LoadedItem(*other, 2, 1, kBandDecor);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tileName, kBorder);
    EXPECT_EQ(item->rotation, 90);
    item = LoadedItem(*other, 1, 0, "PODLOGA");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tileName, kOtherFloor);
    int singles = 0;
    for (const auto& loaded : *other->loadedTiles) {
        if (loaded->kind != 3) continue;
        ++singles;
        EXPECT_EQ(loaded->row, 2);
        EXPECT_EQ(loaded->column, 5);
        EXPECT_EQ(loaded->tileName, kPlain);
    }
    // Exactly one: the deleted single tile must not come back from the file.
    EXPECT_EQ(singles, 1);
}

TEST_F(LoadedTiles, WithoutOpenGLTheBandsSingleTilesAndBillAreAsWithIt) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    const std::vector<std::uint8_t> design = SavedDesign();
    const Bill designed = BillOf(*scene);
    // The border is counted by the band's grid (18 columns, 1 row), the decors one piece each.
    ASSERT_EQ(designed.size(), 4u);
    // The 4.5 m wall takes 4500 / 250 = 18 border pieces in its single row; the decor's 2 pieces
    // are the two single tiles.
    EXPECT_EQ(designed, (Bill{{kFloor, 21, 186}, {kDecor, 1, 2}, {kPlain, 6, 54}, {kBorder, 1, 18}}));

    ASSERT_EQ(Load(*scene, design), 0);
    scene->BuildScene();
    EXPECT_EQ(BillOf(*scene), designed) << "loaded with OpenGL";

    other = OtherScene();
    // Headless view: the scene is built with no OpenGL textures, yet the grids, the single tiles
    // and the bill must match the OpenGL run.
    UseHeadlessView(*other);
    ASSERT_EQ(Load(*other, design), 0);
    other->BuildScene();
    TWallSegment* wall = Wall(*other);
    ASSERT_NE(wall->sceneObject, nullptr);
    // Both bands split into 18 columns, the same 4500 / 250 as the border count.
    EXPECT_EQ(wall->GridCreator(kBandTiled)->ColumnCount(), 18);
    EXPECT_EQ(wall->GridCreator(kBandDecor)->ColumnCount(), 18);
    EXPECT_EQ(wall->GridCreator(kBandDecor)->RowCount(), 1);
    EXPECT_EQ(List(other.get()).Count(), 2);
    EXPECT_EQ(SingleTileLayers(*wall->sceneObject), 2);
    EXPECT_EQ(BillOf(*other), designed) << "loaded without OpenGL";

    // Saved without OpenGL, the single tiles are kept.
    const std::vector<std::uint8_t> again = Saved(*other);
    auto third = OtherScene();
    ASSERT_EQ(Load(*third, again), 0);
    ASSERT_NE(third->loadedTiles, nullptr);
    int singles = 0;
    // Only the two decor single tiles are counted, to show that a save without OpenGL keeps them.
    for (const auto& loaded : *third->loadedTiles)
        singles += loaded->kind == 3 && loaded->tileName == kDecor ? 1 : 0;
    EXPECT_EQ(singles, 2);
}

TEST_F(LoadedTiles, ASaveBeforeTheSceneIsBuiltKeepsEverythingTheProjectHolds) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    std::vector<std::uint8_t> design = SavedDesign();
    ASSERT_EQ(Load(*scene, design), 0);
    std::vector<std::uint8_t> again = Saved(*scene);
    // Sizes are asserted equal first, so the byte comparison and the reported offset mean
    // something.
    ASSERT_EQ(again.size(), design.size());
    // The 8 bytes at kDateAt are zeroed in both copies so that only the project content is
    // compared.
    std::memset(design.data() + kDateAt, 0, 8);
    std::memset(again.data() + kDateAt, 0, 8);
    const auto differ = std::mismatch(design.begin(), design.end(), again.begin(), again.end());
    EXPECT_EQ(differ.first, design.end()) << "first difference at byte " << (differ.first - design.begin());
}

using Cuts = std::vector<std::tuple<std::string, int, int, bool>>;  // tile, whole, cut, off grid

// Sorted so the comparison does not depend on the order CountCutTiles returns.
Cuts CutsOf(TObjectsManager& scene) {
    Cuts cuts;
    for (const auto& [tile, count] : CountCutTiles(TiledSurfacesOf(scene)))
        cuts.emplace_back(tile->name, count.whole, count.cut, count.offGrid);
    std::sort(cuts.begin(), cuts.end());
    return cuts;
}

TEST_F(LoadedTiles, TheBillOfALoadedProjectIsTheSameBeforeAnythingIsBuiltAndWithoutAView) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    const std::vector<std::uint8_t> design = SavedDesign();
    const Bill designed = BillOf(*scene);
    const Cuts cut = CutsOf(*scene);
    ASSERT_EQ(cut.size(), 4u);

    // Loaded into the same scene and not built: what the window has after opening a file.
    ASSERT_EQ(Load(*scene, design), 0);
    // Nothing is built yet, so the bill and the cuts must come from the loaded project alone.
    EXPECT_FALSE(scene->sceneBuilt);
    EXPECT_EQ(BillOf(*scene), designed) << "before the build";
    EXPECT_EQ(CutsOf(*scene), cut) << "before the build";
    // With no floor object the floor's tiles in the bill cannot come from a 3D layer.
    EXPECT_EQ(scene->floorObject, nullptr);
    scene->BuildScene();
    EXPECT_EQ(BillOf(*scene), designed) << "after the build";
    EXPECT_EQ(CutsOf(*scene), cut) << "after the build";

    // A scene with no view at all.
    other = OtherScene();
    // A scene with only a plan and no view must still give the same bill and cuts.
    ASSERT_EQ(Load(*other, design), 0);
    EXPECT_EQ(BillOf(*other), designed) << "without a view";
    EXPECT_EQ(CutsOf(*other), cut) << "without a view";
}

TEST_F(LoadedTiles, TilesReadWhileNoTileCatalogueIsLoadedAreSavedAgainAndLaterLaid) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    const std::vector<std::uint8_t> design = SavedDesign();
    const Bill designed = BillOf(*scene);

    // The window may open a project before the tile catalogue has loaded.
    other = OtherScene();
    // Without a catalogue no tile can be resolved, so no loaded list is made (checked next), yet
    // Tiling() still holds both single tiles.
    other->SetTileCatalogue(nullptr);
    ASSERT_EQ(Load(*other, design), 0);
    EXPECT_EQ(other->loadedTiles, nullptr);
    EXPECT_EQ(other->Tiling().SingleTileCount(), 2);
    const std::vector<std::uint8_t> again = Saved(*other);
    auto fromDesign = OtherScene(), fromAgain = OtherScene();
    ASSERT_EQ(Load(*fromDesign, design), 0);
    ASSERT_EQ(Load(*fromAgain, again), 0);
    EXPECT_FALSE(fromAgain->Tiling().Empty());
    // The save made without a catalogue must load into the same tiling as the original file.
    EXPECT_TRUE(fromAgain->Tiling() == fromDesign->Tiling()) << "the tiles went missing or changed";

    // Once the catalogue is there, the first build with a view lays them.
    other->SetTileCatalogue(&TTilesDBLoader::Instance());
    UseHeadlessView(*other);
    other->BuildScene();
    EXPECT_EQ(List(other.get()).Count(), 2);
    EXPECT_EQ(BillOf(*other), designed);
}

}  // namespace
}  // namespace ardelio::testing
