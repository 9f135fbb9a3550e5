// The tile items of the bill: adding, merging, walking, rounding once, and counting a design.

#include <gtest/gtest.h>

#include <cmath>

#include "report/ReportTestSupport.h"
#include "report/TileReportItem.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio {
namespace {

using testing::MakeFloor;
using testing::MakeTile;
using testing::TestRoom;

// Each test gets a fresh catalogue with one collection of three tiles. The first is 300×300 at 50,
// the second 200×250 at 12, and the third 300×240 at 4 and counted in pieces. Each test also gets
// an empty item manager, an empty surface-tile registry and an empty list of single tiles.
class TileItems : public ::testing::Test {
protected:
    TTileTree tree;
    TTileTreeNode* collection = tree.Root()->AddChild();
    TTile* floorTile = MakeTile(collection, "Gres 30x30", 300, 300, 50);
    TTile* decor = MakeTile(collection, "Listwa", 200, 250, 12);
    TTile* pieces = MakeTile(collection, "Mozaika", 300, 240, 4, kCountedInPieces);
    TTileReportItemManager items;
    TTileObject3DLayerManager registry;
    TTileLayer3DList singles;
};

TEST_F(TileItems, AddMergeNextAndClear) {
    EXPECT_TRUE(items.IsEmpty());
    EXPECT_EQ(items.Next(nullptr), nullptr);
    items.Add(nullptr, 5, 5);  // no tile: nothing
    EXPECT_TRUE(items.IsEmpty());

    // Add appends without merging, so the three decor entries stay separate and Count is 5 until
    // MergeByTile runs.
    items.Add(decor, 0.05, 1);
    items.Add(floorTile, 2.5, 28);
    items.Add(decor, 0.05, 1);
    items.Add(decor, 0.05, 1);
    items.Add(pieces, 1.2, 60);
    ASSERT_EQ(items.Count(), 5);
    // Exact while adding.
    EXPECT_DOUBLE_EQ(items.Next(nullptr)->area, 0.05);

    // Merging sums area and count per tile. Decor becomes 3 × 0.05 = 0.15 m² with count 3, and
    // each tile keeps the position of its first Add.
    items.MergeByTile();
    ASSERT_EQ(items.Count(), 3);
    const TTileReportItem* first = items.Next(nullptr);
    const TTileReportItem* second = items.Next(first);
    const TTileReportItem* third = items.Next(second);
    EXPECT_EQ(items.Next(third), nullptr);
    EXPECT_EQ(first->tile, decor);  // first occurrences keep their order
    EXPECT_EQ(second->tile, floorTile);
    EXPECT_EQ(third->tile, pieces);
    EXPECT_NEAR(first->area, 0.15, 1e-12);
    EXPECT_EQ(first->count, 3);

    // Three single decor tiles (0.15 m² in all) are one square metre, not three.
    items.RoundItemsUp();
    // Rounding changes only the areas: ⌈0.15⌉ = 1 and ⌈2.5⌉ = 3. The piece counts 3 and 60 stay as
    // they were.
    EXPECT_EQ(first->area, 1);
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(second->area, 3);
    EXPECT_EQ(third->count, 60);

    // Next on an item the manager does not hold returns nullptr rather than walking on.
    TTileReportItem stranger;
    EXPECT_EQ(items.Next(&stranger), nullptr);
    items.Clear();
    EXPECT_TRUE(items.IsEmpty());
}

// A manager built with false turns RoundItemsUp into a no-op for areas.
TEST_F(TileItems, ManagerWithoutRoundingKeepsValues) {
    TTileReportItemManager exact(false);
    exact.Add(decor, 0.15, 1);
    exact.RoundItemsUp();
    EXPECT_DOUBLE_EQ(exact.Next(nullptr)->area, 0.15);
}

// These expectations put RoundUpWhole's tolerance above 1e-7 and below 0.001. So 100.0000001 stays
// 100, but 12.001 becomes 13.
TEST(RoundUpWhole, FloatNoiseIsNotAnotherPiece) {
    EXPECT_EQ(RoundUpWhole(137.11), 138);
    EXPECT_EQ(RoundUpWhole(100.0000001), 100);
    EXPECT_EQ(RoundUpWhole(99.9999999), 100);
    EXPECT_EQ(RoundUpWhole(0.15), 1);
    EXPECT_EQ(RoundUpWhole(0), 0);
    EXPECT_EQ(RoundUpWhole(12.001), 13);
}

// 3085 × 4000 mm is 12.34 m². At 0.09 m² a tile, 12.34 / 0.09 = 137.11 gives 138 pieces, and the
// area rounds up to 13.
TEST_F(TileItems, FloorOfTwelvePointThreeFourSquareMetres) {
    const auto floor = MakeFloor(3085, 4000);  // 12.34 m²
    registry.SetSurfaceTile(floor->layers[0].get(), floorTile, nullptr, "PODLOGA");
    items.CountTiles(ShownTiledSurfaces(nullptr, floor.get(), registry, singles));
    ASSERT_EQ(items.Count(), 1);
    const TTileReportItem* item = items.Next(nullptr);
    EXPECT_EQ(item->tile, floorTile);
    EXPECT_EQ(item->count, 138);
    EXPECT_EQ(item->area, 13);
}

TEST_F(TileItems, NothingLaidGivesNoItems) {
    const auto floor = MakeFloor(3000, 3000);
    TestRoom room(360, 300);
    room.BuildWalls();
    // CountTiles starts from an empty list, so this leftover item disappears when no surface has a
    // tile.
    items.Add(decor, 1, 1);  // left from an earlier count
    items.CountTiles(ShownTiledSurfaces(&room.room, floor.get(), registry, singles));
    EXPECT_TRUE(items.IsEmpty());
}

TEST_F(TileItems, SameTileOnFloorAndWallIsOneLine) {
    const auto floor = MakeFloor(3000, 3000);  // 9 m²: 100 tiles exactly
    TestRoom room(360, 300);
    room.BuildWalls();
    TWallSegment* wall = room.WallOfLength(3600);
    ASSERT_NE(wall, nullptr);
    registry.SetSurfaceTile(floor->layers[0].get(), floorTile, nullptr, "PODLOGA");
    registry.SetSurfaceTile(wall, floorTile, nullptr, "SCIANA_PLYTKI");  // 3.6 × 1.2 = 4.32 m²
    // Floor and wall items merge into one line. The 9 m² floor needs 100 tiles and the 3.6 × 1.2 m
    // band needs 4.32 / 0.09 = 48.
    items.CountTiles(ShownTiledSurfaces(&room.room, floor.get(), registry, singles));
    ASSERT_EQ(items.Count(), 1);
    const TTileReportItem* item = items.Next(nullptr);
    EXPECT_EQ(item->count, 100 + 48);
    EXPECT_EQ(item->area, 14);  // ⌈9 + 4.32⌉
}

// The window is added before BuildWalls so the wall object is built with the hole. It sits 1200 mm
// along the 3600 mm wall, 800 mm up, 1000 wide and 1200 tall. With a 1200 mm tiled band, only its
// 800–1200 part, 1.0 × 0.4 m, falls inside the band.
TEST_F(TileItems, PiecesByTheBandGridWithAWindow) {
    TestRoom room(360, 300);
    TWallSegment* wall = room.WallOfLength(3600);
    ASSERT_NE(wall, nullptr);
    room.AddOpening(wall, 1200, 800, 1000, 1200);  // reaches into the tiled band
    room.BuildWalls();
    ASSERT_TRUE(wall->ConfigureBand("SCIANA_PLYTKI", 300, 240));
    // The band grid has 3600 / 300 = 12 columns and 1200 / 240 = 5 rows, which is 60 cells.
    ASSERT_EQ(wall->GridCreator("SCIANA_PLYTKI")->ColumnCount(), 12);
    ASSERT_EQ(wall->GridCreator("SCIANA_PLYTKI")->RowCount(), 5);
    registry.SetSurfaceTile(wall, pieces, nullptr, "SCIANA_PLYTKI");
    items.CountTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles));
    ASSERT_EQ(items.Count(), 1);
    const TTileReportItem* item = items.Next(nullptr);
    EXPECT_EQ(item->count, 60);  // every cell, the window's too
    // The area leaves the window out: 4.32 m² less 1.0 × 0.4 m².
    const double laid = wall->sceneObject->Layer(wall->sceneObject->FindLayer("SCIANA_PLYTKI"))->Area() / 1e6;
    EXPECT_NEAR(laid, 3.92, 0.01);
    EXPECT_EQ(item->area, 4);

    // Counted by area instead, the band needs ⌈3.92 / 0.072⌉ tiles.
    pieces->countingMethod = 0;
    // With countingMethod 0 the count comes from the laid area. One tile is 0.3 × 0.24 = 0.072 m²,
    // so about 3.92 / 0.072 ≈ 54.4 gives 55 pieces.
    items.CountTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles));
    EXPECT_EQ(items.Next(nullptr)->count, std::ceil(laid / 0.072));
}

// A zero width or height yields a count of 0, but the area is still billed. The 2000 × 2000 floor
// gives 4 m².
TEST_F(TileItems, TileWithoutSizeCountsNoPieces) {
    TTile* flat = MakeTile(collection, "Bez wymiaru", 0, 300, 10);
    TTile* thin = MakeTile(collection, "Bez wysokości", 300, 0, 10);
    TestRoom room(360, 300);
    room.BuildWalls();
    TWallSegment* wall = room.WallOfLength(3600);
    const auto floor = MakeFloor(2000, 2000);
    registry.SetSurfaceTile(floor->layers[0].get(), flat, nullptr, "PODLOGA");
    registry.SetSurfaceTile(wall, thin, nullptr, "SCIANA_DECOR");
    items.CountTiles(ShownTiledSurfaces(&room.room, floor.get(), registry, singles));
    ASSERT_EQ(items.Count(), 2);
    // Next(nullptr) always returns the first item, so these lines read items one and two.
    EXPECT_EQ(items.Next(nullptr)->count, 0);
    EXPECT_EQ(items.Next(nullptr)->area, 4);
    EXPECT_EQ(items.Next(items.Next(nullptr))->count, 0);
}

// Three single decor tiles are placed in row 1, columns 0–2, of the wall band's 300 × 300 grid. No
// band tile is registered for the wall yet.
TEST_F(TileItems, SingleTilesAreCountedWithTheirBand) {
    TestRoom room(360, 300);
    room.BuildWalls();
    TWallSegment* wall = room.WallOfLength(3600);
    ASSERT_TRUE(wall->ConfigureBand("SCIANA_PLYTKI", 300, 300));
    TVirtualGridCreator* creator = wall->GridCreator("SCIANA_PLYTKI");
    for (int column = 0; column < 3; ++column) {
        TTileObject3DLayer* layer = singles.FindOrCreate(creator, 1, column, decor->width, decor->height,
                                                         true, wall, "SCIANA_PLYTKI");
        ASSERT_NE(layer, nullptr);
        layer->tile = decor;
    }
    // Only single tiles on the wall, no registered band tile: still on the bill.
    items.CountTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles));
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Next(nullptr)->tile, decor);
    EXPECT_EQ(items.Next(nullptr)->count, 3);
    // Three singles of 0.05 m² make 0.15 m², which rounds up to 1.
    EXPECT_EQ(items.Next(nullptr)->area, 1);

    // With the band tiled too: the singles come first, the band after them.
    registry.SetSurfaceTile(wall, floorTile, nullptr, "SCIANA_PLYTKI");
    items.CountTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles));
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items.Next(nullptr)->tile, decor);
    EXPECT_EQ(items.Next(items.Next(nullptr))->tile, floorTile);
    // The band's count of 48 is the whole 12 × 4 grid; the cells under the three singles are not
    // taken off.
    EXPECT_EQ(items.Next(items.Next(nullptr))->count, 48);

    // A wall without its 3D object is not counted.
    wall->sceneObject = nullptr;
    // Without a scene object the wall contributes nothing, neither its singles nor its band.
    items.CountTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles));
    EXPECT_TRUE(items.IsEmpty());
    // The singles list is emptied here, while the room's wall, which its layers were created for,
    // still exists.
    singles.Clear();
}

}  // namespace
}  // namespace ardelio
