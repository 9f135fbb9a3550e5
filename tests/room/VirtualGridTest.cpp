/*
 * Tests TVirtualGridCustom1, which splits a width by height plane into row-major cells of a tile
 * size and cuts the last column and top row short. TVirtualGridCreator gathers plane and tile
 * sizes through setters and rebuilds its grid once all four are set. It places the cells on the
 * plane given by SetPlane. A TWallSegment keeps one creator per band after Reset and sizes each
 * from its band heights.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "room/VirtualGrid.h"
#include "room/Walls.h"

namespace ardelio {
namespace {

// Counts round up, except that a leftover under 1 mm is dropped. 100/30 gives 4 columns with the
// last 10 wide; 90.5 and 90.9 give 3; 91 gives 4 with a 1 mm last column.
TEST(VirtualGrid, CellCountsAndCutEdges) {
    const struct {
        float width, height, cellWidth, cellHeight;
        int columns, rows;
        float lastWidth, lastHeight;
    } cases[] = {
        {100, 50, 30, 20, 4, 3, 10, 10},                                   // last column and top row cut
        {90.5f, 20, 30, 20, 3, 1, 30, 20},                                 // a 0.5 sliver is not laid
        {90.9f, 20, 30, 20, 3, 1, 30, 20}, {91, 20, 30, 20, 4, 1, 1, 20},  // 1 mm is
        {90, 20, 30, 20, 3, 1, 30, 20},                                    // exact fit, nothing cut
        {10, 10, 30, 20, 1, 1, 10, 10},                                    // one cell larger than the plane
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        TVirtualGridCustom1 grid;
        grid.Build(c.width, c.height, c.cellWidth, c.cellHeight);
        EXPECT_EQ(grid.Columns(), c.columns);
        EXPECT_EQ(grid.Rows(), c.rows);
        EXPECT_EQ(grid.count, c.columns * c.rows);
        const TVirtualGridCell* last = grid.CellAt(c.rows - 1, c.columns - 1);
        ASSERT_NE(last, nullptr);
        EXPECT_FLOAT_EQ(last->width, c.lastWidth);
        EXPECT_FLOAT_EQ(last->height, c.lastHeight);
        EXPECT_FLOAT_EQ(last->second.x, last->first.x + last->width);
        EXPECT_FLOAT_EQ(last->second.y, last->first.y + last->height);
    }
}

TEST(VirtualGrid, CellsAreRowMajorWithTheirCorners) {
    TVirtualGridCustom1 grid;
    grid.Build(100, 50, 30, 20);
    // Index 11 in 4 columns is row 2, column 3 (2·4 + 3), whose corner lies at 3·30 = 90 and 2·20
    // = 40.
    const TVirtualGridCell* cell = grid.CellAtIndex(11);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell, grid.CellAt(2, 3));
    EXPECT_EQ(cell->row, 2);
    EXPECT_EQ(cell->column, 3);
    EXPECT_FLOAT_EQ(cell->first.x, 90);
    EXPECT_FLOAT_EQ(cell->first.y, 40);
    EXPECT_FLOAT_EQ(grid.CellAt(0, 3)->width, 10);
    for (int column = 0; column < 4; ++column)
        EXPECT_FLOAT_EQ(grid.CellAt(2, column)->height, 10);
    // Rows past the end, negative rows and indices at or past count give nullptr.
    EXPECT_EQ(grid.CellAt(3, 0), nullptr);
    EXPECT_EQ(grid.CellAt(-1, 0), nullptr);
    EXPECT_EQ(grid.CellAtIndex(12), nullptr);
    grid.Clear();
    EXPECT_EQ(grid.count, 0);
    EXPECT_EQ(grid.Columns(), 4);  // the sizes stay
}

TEST(VirtualGrid, CellSizesNeverGoNegative) {
    TVirtualGridCell cell;
    // New cells start at row and column −1, and negative sizes are clamped to 0.
    EXPECT_EQ(cell.row, -1);
    EXPECT_EQ(cell.column, -1);
    cell.SetWidth(-5);
    cell.SetHeight(-0.5f);
    EXPECT_EQ(cell.width, 0);
    EXPECT_EQ(cell.height, 0);
}

TEST(VirtualGridCreator, BuildsOnlyWithAllFourSizes) {
    TVirtualGridCreator creator;
    EXPECT_EQ(creator.SetTileWidth(30), 0);
    EXPECT_EQ(creator.SetTileHeight(20), 0);
    EXPECT_EQ(creator.SetPlaneWidth(100), 0);
    EXPECT_EQ(creator.RowCount(), 0);
    EXPECT_EQ(creator.ColumnCount(), 0);
    // The setters return 0 until all four sizes are known. The fourth one builds the 4 by 3 grid
    // and returns 1.
    EXPECT_EQ(creator.SetPlaneHeight(50), 1);
    EXPECT_EQ(creator.RowCount(), 3);
    EXPECT_EQ(creator.ColumnCount(), 4);

    // A band whose height drops to 0 keeps answering with its last cells.
    EXPECT_EQ(creator.SetPlaneHeight(-10), 0);
    // A later height of 20 rebuilds the grid as 20/20 = 1 row.
    EXPECT_EQ(creator.planeHeight, 0);
    EXPECT_EQ(creator.RowCount(), 3);
    EXPECT_EQ(creator.SetPlaneHeight(20), 1);
    EXPECT_EQ(creator.RowCount(), 1);

    creator.DeleteGrid();
    EXPECT_EQ(creator.ColumnCount(), 0);
    EXPECT_EQ(creator.GetCell(0, 0), nullptr);
}

TEST(VirtualGridCreator, NonsenseSizesBuildNoCells) {
    TVirtualGridCreator creator;
    creator.SetPlaneWidth(1e9f);
    creator.SetPlaneHeight(1e9f);
    creator.SetTileWidth(0.001f);
    // 1e9/0.001 is 10^12 cells per side. The setter still returns 1, but no cells are made, and a
    // NaN tile width is stored as 0.
    EXPECT_EQ(creator.SetTileHeight(0.001f), 1);
    EXPECT_EQ(creator.grid->count, 0);
    EXPECT_EQ(creator.GetCell(0, 0), nullptr);
    creator.SetTileWidth(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(creator.tileWidth, 0);
}

TEST(VirtualGridCreator, CellsInTheRoomLieTwoMillimetresOffTheWall) {
    TVirtualGridCreator creator;
    // The three points span the x–z plane, so the normal is (0,1,0) and the plane's b term is 1.
    EXPECT_TRUE(creator.SetPlane(Point3(0, 0, 1200), Point3(0, 0, 0), Point3(3000, 0, 0)));
    EXPECT_DOUBLE_EQ(creator.normal.x, 0);
    EXPECT_DOUBLE_EQ(creator.normal.y, 1);
    EXPECT_DOUBLE_EQ(creator.normal.z, 0);
    ASSERT_NE(creator.plane, nullptr);
    EXPECT_DOUBLE_EQ(creator.plane->b, 1);
    EXPECT_EQ(creator.GetCell(0, 0), nullptr);  // no plane width yet
    creator.SetPlaneWidth(3000);
    creator.SetPlaneHeight(1200);
    creator.SetTileWidth(250);
    creator.SetTileHeight(200);

    // With a 3000 by 1200 plane and 250 by 200 tiles the grid is 12 by 6. Cell (0,0) runs x 0–250
    // and z 0–200, set 2 mm along the normal at y = 2.
    const auto cell = creator.GetCell(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->first.x, 0);
    EXPECT_FLOAT_EQ(cell->first.y, 2);
    EXPECT_FLOAT_EQ(cell->first.z, 0);
    EXPECT_FLOAT_EQ(cell->second.x, 250);
    EXPECT_FLOAT_EQ(cell->second.y, 2);
    EXPECT_FLOAT_EQ(cell->second.z, 200);

    const auto byIndex = creator.GetCellByIndex(13);  // row 1, column 1 of 12 columns
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(byIndex->row, 1);
    EXPECT_EQ(byIndex->column, 1);
    EXPECT_FLOAT_EQ(byIndex->first.x, 250);
    EXPECT_FLOAT_EQ(byIndex->first.z, 200);
    // A negative index, or a row equal to RowCount, gives nullptr.
    EXPECT_EQ(creator.GetCellByIndex(-1), nullptr);
    EXPECT_EQ(creator.GetCell(creator.RowCount(), 0), nullptr);
}

TEST(VirtualGridCreator, DegenerateBandHasAZeroNormal) {
    TVirtualGridCreator creator;
    // Three equal points span no plane, so the normal stays the zero vector.
    creator.SetPlane(Point3(5, 5, 0), Point3(5, 5, 0), Point3(5, 5, 0));
    EXPECT_EQ(creator.normal.x, 0);
    EXPECT_EQ(creator.normal.y, 0);
    EXPECT_EQ(creator.normal.z, 0);
}

TEST(WallBands, RangesAndCreatorsByBandName) {
    TWallSegment wall;
    wall.start = Point3(0, 0, 0);
    wall.end = Point3(3000, 0, 0);
    EXPECT_EQ(wall.GridCreator("SCIANA_PLYTKI"), nullptr);  // none before the first reset
    wall.Reset();

    // Each height is truncated before the bands are stacked. So 1200.9 and 99.9 give 1200 and 1200
    // + 99 = 1299, not 1300. Negative heights count as 0, and the painted band always ends at
    // 2600.
    const struct {
        float tiled, decor;
        int tiledTop, decorBottom, decorTop, paintedBottom;
    } cases[] = {
        {1200, 100, 1200, 1200, 1300, 1300},
        {0, 0, 0, 0, 0, 0},
        {-50, 100, 0, 0, 100, 100},
        {1200, -100, 1200, 1200, 1200, 1200},
        {2500, 300, 2500, 2500, 2800, 2800},
        {1200.9f, 99.9f, 1200, 1200, 1299, 1299},
        // A damaged file's heights at the end of int: the decor's top saturates.
        {3e9f, 5000, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tiled << " / " << c.decor);
        wall.tiledHeight = c.tiled;
        wall.decorHeight = c.decor;
        int bottom = -1, top = -1;
        ASSERT_TRUE(wall.BandRange("SCIANA_PLYTKI", bottom, top));
        EXPECT_EQ(bottom, 0);
        EXPECT_EQ(top, c.tiledTop);
        // Band names match regardless of letter case.
        ASSERT_TRUE(wall.BandRange("sciana_decor", bottom, top));
        EXPECT_EQ(bottom, c.decorBottom);
        EXPECT_EQ(top, c.decorTop);
        ASSERT_TRUE(wall.BandRange("SCIANA_KOLOR", bottom, top));
        EXPECT_EQ(bottom, c.paintedBottom);
        EXPECT_EQ(top, 2600);
    }
    int bottom = 7, top = 7;
    // A name that is not a band returns false and leaves both outputs as they were.
    EXPECT_FALSE(wall.BandRange("SCIANA_FRAMUGA", bottom, top));
    EXPECT_EQ(bottom, 7);
    EXPECT_EQ(wall.GridCreator("SCIANA_FRAMUGA"), nullptr);
    // gridCreators holds the tiled band at 0 and the painted band at 2.
    EXPECT_EQ(wall.GridCreator("SCIANA_PLYTKI"), wall.gridCreators[0].get());
    EXPECT_EQ(wall.GridCreator("Sciana_Kolor"), wall.gridCreators[2].get());
}

TEST(WallBands, ConfiguringABandSizesItsGrid) {
    TWallSegment wall;
    wall.start = Point3(0, 0, 0);
    wall.end = Point3(3000, 0, 0);
    wall.Reset();
    // The decor band takes the wall's 3000 length and the 100 height set by Reset. So 250 by 50
    // tiles give 12 columns and 2 rows, and row 1 lies at 1200 + 50 = 1250 to 1300.
    ASSERT_TRUE(wall.ConfigureBand("SCIANA_DECOR", 250, 50));
    TVirtualGridCreator* decor = wall.GridCreator("SCIANA_DECOR");
    EXPECT_FLOAT_EQ(decor->planeWidth, 3000);
    EXPECT_FLOAT_EQ(decor->planeHeight, 100);
    EXPECT_EQ(decor->ColumnCount(), 12);
    EXPECT_EQ(decor->RowCount(), 2);
    const auto cell = decor->GetCell(1, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_FLOAT_EQ(cell->first.z, 1250);
    EXPECT_FLOAT_EQ(cell->second.z, 1300);

    // New heights keep the tile's cell size.
    wall.SetBandHeights(1000, 300);
    // Without tile sizes, ConfigureBand keeps the 250 tile. 300/50 gives 6 rows, and the band now
    // starts at the new 1000 tiled top.
    ASSERT_TRUE(wall.ConfigureBand("SCIANA_DECOR"));
    EXPECT_FLOAT_EQ(decor->tileWidth, 250);
    EXPECT_EQ(decor->RowCount(), 6);
    EXPECT_FLOAT_EQ(decor->origin.z, 1000);

    wall.SetBandHeights(-5, -7);
    EXPECT_EQ(wall.tiledHeight, 0);
    EXPECT_EQ(wall.decorHeight, 0);
    // Negative heights become 0, and a name outside the three bands is refused.
    EXPECT_FALSE(wall.ConfigureBand("PODLOGA", 100, 100));
}

}  // namespace
}  // namespace ardelio
