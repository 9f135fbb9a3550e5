// Whole and cut pieces on the grids of a band with an opening, an L-shaped floor, single tiles and
// tiles off the grids, counted by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "report/CutTiles.h"
#include "report/Report.h"
#include "report/ReportTestSupport.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio {
namespace {

using testing::MakeTile;
using testing::TestRoom;

class CutTiles : public ::testing::Test {
protected:
    // The second wall of that length (a rectangle has two).
    TWallSegment* OtherWall(TestRoom& room, TWallSegment* first) {
        for (const auto& s : room.room.segments)
            if (s.get() != first && std::abs(s->Length() - first->Length()) < 1) return s.get();
        return nullptr;
    }

    TTileTree tree;
    TTileTreeNode* collection = tree.Root()->AddChild();
    TTile* band = MakeTile(collection, "Mozaika", 300, 240, 4, kCountedInPieces);
    TTile* big = MakeTile(collection, "Gres", 500, 500, 40);
    TTileObject3DLayerManager registry;
    TTileLayer3DList singles;
};

TEST_F(CutTiles, BandWithAWindowAndABandCutAtItsEnds) {
    TestRoom room(360, 300);
    TWallSegment* wall = room.WallOfLength(3600);
    ASSERT_NE(wall, nullptr);
    TWallSegment* opposite = OtherWall(room, wall);
    ASSERT_NE(opposite, nullptr);
    // A window 1000 wide from 700 to 1700 along the wall, 800 to 2000 high: it takes the top 400
    // of the 1200 high tiled band.
    room.AddOpening(wall, 1200, 800, 1000, 1200);
    room.BuildWalls();
    ASSERT_TRUE(wall->ConfigureBand("SCIANA_PLYTKI", 300, 240));
    ASSERT_TRUE(opposite->ConfigureBand("SCIANA_PLYTKI", 500, 500));
    registry.SetSurfaceTile(wall, band, nullptr, "SCIANA_PLYTKI");
    registry.SetSurfaceTile(opposite, big, nullptr, "SCIANA_PLYTKI");

    // By hand. Cells of 300 × 240, 12 columns and 5 rows, none cut at the ends. Row 3 (720-960)
    // meets the window's sill at 800 in columns 2-5 (600-1800): 4 cut. Row 4 (960-1200): columns
    // 3 and 4 (900-1500) lie inside the window, no pieces; columns 2 and 5 are cut. 60 - 2 cells
    // hold pieces, 6 of them cut.
    // The opposite wall: cells of 500 × 500 over 3600 × 1200, 8 columns (the last 100 wide) and 3
    // rows (the top 200 high): 7 × 2 whole, 24 - 14 cut.
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "walls mirrored as the scene keeps them" : "walls as built");
        if (mirrored)
            for (const auto& object : room.objects)
                object->MirrorX(0);
        const TCutCounts counts = CountCutTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles));
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(counts.at(band).whole, 52);
        EXPECT_EQ(counts.at(band).cut, 6);
        EXPECT_FALSE(counts.at(band).offGrid);
        EXPECT_EQ(counts.at(big).whole, 14);
        EXPECT_EQ(counts.at(big).cut, 10);
        EXPECT_EQ(counts.at(big).saved, -1);
        // The big tile's cuts: seven 500 × 200 along the top, two 100 × 500 at the wall's end
        // and the 100 × 200 corner. Two top pieces come from one tile (7 → 4 tiles), the end
        // column's two from one (2 → 1), and the corner from a rest: 5 tiles saved.
        const TCutCounts reused =
            CountCutTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles), true);
        EXPECT_EQ(reused.at(big).cut, 10);
        EXPECT_EQ(reused.at(big).saved, 5);
    }
}

TEST_F(CutTiles, OffcutsOfCutTilesServeOtherCutsTheyFitUnturned) {
    const struct {
        const char* what;
        std::vector<std::pair<double, double>> pieces;
        int saved;
    } cases[] = {
        {"nothing cut", {}, 0},
        {"the rest of one cut takes the other", {{200, 300}, {350, 300}}, 1},
        {"two cuts too long for each other's rest", {{400, 300}, {400, 300}}, 0},
        // Turned it would fit the 250 × 300 left over; the pattern's direction forbids that.
        {"not turned", {{350, 300}, {300, 200}}, 0},
        {"small pieces from one tile's offcuts", {{100, 100}, {100, 100}, {100, 100}, {100, 100}}, 3},
        {"sizes beyond the tile are held to it", {{900, 400}, {100, 100}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TilesSavedByOffcuts(c.pieces, 600, 300), c.saved) << c.what;
}

TEST_F(CutTiles, LShapedFloorFromTheCornerOfItsBox) {
    // An L: 3000 × 1000 along the top, and 1000 × 1500 below its left end, in triangles as the
    // floor's outline is tessellated.
    auto floor = std::make_unique<TObject3D>();
    TObject3DLayer* layer = floor->AddLayer();
    layer->SetName("PODLOGA");
    const auto triangle = [&](Point3 a, Point3 b, Point3 c) { layer->AddFace(TFace3D(a, b, c, c)); };
    triangle({0, 0, 0}, {3000, 0, 0}, {3000, 1000, 0});
    triangle({0, 0, 0}, {3000, 1000, 0}, {1000, 1000, 0});
    triangle({0, 0, 0}, {1000, 1000, 0}, {1000, 2500, 0});
    triangle({0, 0, 0}, {1000, 2500, 0}, {0, 2500, 0});
    TTile* floorTile = MakeTile(collection, "Podłoga", 400, 400, 50);
    registry.SetSurfaceTile(layer, floorTile, nullptr, "PODLOGA");

    // By hand, cells of 400 × 400 from (0, 0), 8 columns (the last 200 wide) and 7 rows:
    // rows 0-1: columns 0-6 whole, 7 cut              14 whole,  2 cut
    // row 2 (800-1200): columns 0-1 whole (top arm and the leg), 2-7 cut    2 whole,  6 cut
    // rows 3-5: columns 0-1 whole, column 2 cut (800-1000 of it)             6 whole,  3 cut
    // row 6 (2400-2800): columns 0-2 cut to 100 high                         0 whole,  3 cut
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "as drawn");
        if (mirrored) floor->MirrorX(0);  // the grid starts at the box's corner either way
        const TCutCounts counts = CountCutTiles(ShownTiledSurfaces(nullptr, floor.get(), registry, singles));
        ASSERT_EQ(counts.size(), 1u);
        EXPECT_EQ(counts.at(floorTile).whole, 22);
        EXPECT_EQ(counts.at(floorTile).cut, 14);
    }
    // The picture's repeat, when the layer has one, is the cell.
    layer->textureWidth = 500;
    layer->textureHeight = 500;
    const TCutCount repeat =
        CountCutTiles(ShownTiledSurfaces(nullptr, floor.get(), registry, singles)).at(floorTile);
    // Cells of 500 from the corner (now at -3000): 6 columns, 5 rows. Rows 0-1 (0-1000): 6 whole
    // each. Rows 2-4 (1000-2500): the leg covers x -1000..0, columns 4-5: 6 whole.
    EXPECT_EQ(repeat.whole, 18);
    EXPECT_EQ(repeat.cut, 0);

    // A floor layer without faces lays nothing.
    TObject3DLayer* empty = floor->AddLayer();
    empty->SetName("PODLOGA2");
    registry.SetSurfaceTile(empty, big, nullptr, "PODLOGA2");
    const TCutCount none = CountCutTiles(ShownTiledSurfaces(nullptr, floor.get(), registry, singles)).at(big);
    EXPECT_EQ(none.whole + none.cut, 0);
}

TEST_F(CutTiles, SingleTilesRevealsAndTheReportLines) {
    TestRoom room(360, 300);
    TWallSegment* wall = room.WallOfLength(3600);
    room.AddOpening(wall, 1200, 800, 1000, 1200);
    room.BuildWalls();
    ASSERT_TRUE(wall->ConfigureBand("SCIANA_PLYTKI", 500, 500));
    TVirtualGridCreator* creator = wall->GridCreator("SCIANA_PLYTKI");
    TTile* decor = MakeTile(collection, "Dekor", 500, 500, 12, kCountedInPieces);
    // Column 0 is a whole cell, column 7 is 100 wide and row 2 200 high.
    for (const auto& [row, column] : std::initializer_list<std::pair<int, int>>{{0, 0}, {0, 7}, {2, 0}}) {
        TTileObject3DLayer* layer =
            singles.FindOrCreate(creator, row, column, 500, 500, true, wall, "SCIANA_PLYTKI");
        ASSERT_NE(layer, nullptr);
        layer->tile = decor;
    }
    // Tiles on the reveals lie off any grid.
    TTile* reveal = MakeTile(collection, "Framuga", 300, 300, 20);
    registry.SetSurfaceTile(wall, reveal, nullptr, "SCIANA_FRAMUGA");

    TCutCounts counts = CountCutTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles));
    EXPECT_EQ(counts.at(decor).whole, 1);
    EXPECT_EQ(counts.at(decor).cut, 2);
    EXPECT_TRUE(counts.at(reveal).offGrid);

    TReport report;
    TReportTileLine line;
    line.tile = decor;
    report.tiles.push_back(line);
    line.tile = reveal;
    report.tiles.push_back(line);
    line.tile = big;  // not laid
    report.tiles.push_back(line);
    FillCutCounts(report, counts);
    EXPECT_EQ(report.tiles[0].whole, 1);
    EXPECT_EQ(report.tiles[0].cut, 2);
    EXPECT_EQ(report.tiles[1].whole, -1);
    EXPECT_EQ(report.tiles[1].cut, -1);
    EXPECT_EQ(report.tiles[2].whole, -1);

    // A wall without its 3D object lays nothing.
    wall->sceneObject = nullptr;
    EXPECT_TRUE(CountCutTiles(ShownTiledSurfaces(&room.room, nullptr, registry, singles)).empty());
    singles.Clear();
}

}  // namespace
}  // namespace ardelio
