// The list of single tiles: finding and making tiles on band cells, centring, trimming to the
// wall and its openings, and walking, removing and clearing the list.

#include <gtest/gtest.h>

#include <memory>

#include "room/RoomTestSupport.h"
#include "room/Walls.h"
#include "tiling/TileLayer3DList.h"

namespace ardelio {
namespace {

struct Quad {
    double x0, x1, y, z0, z1;
};

Quad QuadOf(const TObject3DLayer& layer) {
    const TFace3D& f = *layer.faces.at(0);
    return {f.vertices[0].x, f.vertices[1].x, f.vertices[0].y, f.vertices[0].z, f.vertices[2].z};
}

// The room 3100 × 4000: its first wall runs from (150, 150) to (3250, 150), facing +y.
class SingleTiles : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeRectangle(room, 3100, 4000);
        wall = room.segments[0].get();
        ASSERT_TRUE(wall->ConfigureBand("SCIANA_PLYTKI", 250, 400));
        creator = wall->GridCreator("SCIANA_PLYTKI");
        ASSERT_EQ(creator->ColumnCount(), 13);
        ASSERT_EQ(creator->RowCount(), 3);
    }
    TTileObject3DLayer* Lay(int row, int column, int w, int h) {
        return list.FindOrCreate(creator, row, column, w, h, true, wall, "SCIANA_PLYTKI");
    }

    TWalls room;
    TWallSegment* wall = nullptr;
    TVirtualGridCreator* creator = nullptr;
    TTileLayer3DList list;
    test::Openings openings;
};

TEST_F(SingleTiles, CentredInItsCellTwoMillimetresInFront) {
    struct Case {
        int row, column, w, h;
        Quad expected;
    } cases[] = {
        // A 200 × 200 decor on a 250 × 400 cell: 25 mm at the sides, 100 mm above and below.
        {0, 0, 200, 200, {175, 375, 152, 100, 300}},
        {1, 2, 200, 200, {675, 875, 152, 500, 700}},
        // The cell's own size (and within a millimetre of it) fills the cell.
        {0, 1, 250, 400, {400, 650, 152, 0, 400}},
        {0, 3, 250, 400, {900, 1150, 152, 0, 400}},
        // Wider than the cell: the corners move outward.
        {2, 4, 300, 300, {1125, 1425, 152, 850, 1150}},
    };
    for (const Case& c : cases) {
        TTileObject3DLayer* layer = Lay(c.row, c.column, c.w, c.h);
        ASSERT_NE(layer, nullptr) << c.row << "," << c.column;
        ASSERT_EQ(layer->faces.size(), 1u);
        const Quad q = QuadOf(*layer);
        EXPECT_DOUBLE_EQ(q.x0, c.expected.x0);
        EXPECT_DOUBLE_EQ(q.x1, c.expected.x1);
        EXPECT_NEAR(q.y, c.expected.y, 1e-4);
        EXPECT_NEAR(q.z0, c.expected.z0, 1e-4);
        EXPECT_NEAR(q.z1, c.expected.z1, 1e-4);
        // Room coordinates: it faces the room once mirrored into the wall object.
        EXPECT_NEAR(layer->faces[0]->normal.y, -1, 1e-9);
        EXPECT_TRUE(IsSingleTileName(layer->Name())) << layer->Name();
        const TTileLayer3DListIdData* data = list.FindIdData(layer);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->layer, layer);
        EXPECT_EQ(data->row, c.row);
        EXPECT_EQ(data->column, c.column);
        EXPECT_EQ(data->tileWidth, c.w);
        EXPECT_EQ(data->tileHeight, c.h);
        EXPECT_EQ(data->segment, wall);
        EXPECT_EQ(data->bandName, "SCIANA_PLYTKI");
    }
    EXPECT_EQ(list.Count(), 5);
}

TEST_F(SingleTiles, OneTilePerCellAndSize) {
    TTileObject3DLayer* first = Lay(0, 0, 200, 200);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lay(0, 0, 200, 200), first);
    EXPECT_EQ(list.Count(), 1);
    // Another size on the same cell is another tile.
    TTileObject3DLayer* other = Lay(0, 0, 250, 400);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    // Without the create flag or a creator nothing is made.
    EXPECT_EQ(list.FindOrCreate(creator, 0, 5, 200, 200, false, wall, "SCIANA_PLYTKI"), nullptr);
    EXPECT_EQ(list.FindOrCreate(nullptr, 0, 5, 200, 200, true, wall, "SCIANA_PLYTKI"), nullptr);
    // A cell the grid does not have makes nothing either.
    EXPECT_EQ(Lay(3, 0, 200, 200), nullptr);
    EXPECT_EQ(Lay(0, 13, 200, 200), nullptr);
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(SingleTiles, CutBackToTheWallsEndAndTheBandsTop) {
    // The last column starts 100 mm before the wall's end.
    TTileObject3DLayer* end = Lay(0, 12, 250, 400);
    ASSERT_NE(end, nullptr);
    EXPECT_DOUBLE_EQ(QuadOf(*end).x0, 3150);
    EXPECT_NEAR(QuadOf(*end).x1, 3250, 1e-6);

    wall->SetBandHeights(1100, 100);
    ASSERT_TRUE(wall->ConfigureBand("SCIANA_PLYTKI"));
    TTileObject3DLayer* top = Lay(2, 0, 250, 400);
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(QuadOf(*top).z0, 800, 1e-6);
    EXPECT_NEAR(QuadOf(*top).z1, 1100, 1e-6);
}

TEST_F(SingleTiles, NeverOverAnOpening) {
    // A window 1000 wide from 400 to 1400 along the wall, 900 to 2100 high.
    openings.Add(*wall, 900, 900, 1000, 1200);
    EXPECT_EQ(Lay(2, 2, 250, 400), nullptr);  // fully over it
    EXPECT_EQ(Lay(2, 1, 250, 400), nullptr);  // 250 to 500 along: partly
    EXPECT_EQ(Lay(2, 5, 200, 200), nullptr);  // 1275 to 1475 along: partly
    EXPECT_EQ(list.Count(), 0);
    EXPECT_NE(Lay(1, 2, 200, 200), nullptr);  // 500 to 700 high: below the window
    EXPECT_NE(Lay(2, 8, 250, 400), nullptr);  // beside it
}

TEST_F(SingleTiles, BuildSingleCellWithoutRecordTakesTheCell) {
    TTileObject3DLayer layer;
    layer.AddQuad(Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0));
    const auto cell = creator->GetCell(1, 1);
    ASSERT_TRUE(TTileLayer3DList::BuildSingleCell(layer, *cell, nullptr));
    ASSERT_EQ(layer.faces.size(), 1u);
    const Quad q = QuadOf(layer);
    EXPECT_DOUBLE_EQ(q.x0, 400);
    EXPECT_DOUBLE_EQ(q.x1, 650);
    EXPECT_NEAR(q.z0, 400, 1e-6);
    EXPECT_NEAR(q.z1, 800, 1e-6);
}

TEST_F(SingleTiles, PickingLayerCoversTheGridWithFacePairs) {
    TTileObject3DLayer* picking = list.FindOrCreate(creator, -1, -1, 0, 0, true, nullptr, "");
    ASSERT_NE(picking, nullptr);
    ASSERT_EQ(picking->faces.size(), 2u * 13 * 3);
    // Pair n is cell n in row-major order, uncut; once mirrored into the wall object's
    // coordinates the second quad of each pair faces the room.
    const TFace3D& second = *picking->faces[2 * 14 + 1];
    EXPECT_DOUBLE_EQ(second.vertices[0].x, 400);
    EXPECT_NEAR(second.vertices[0].z, 400, 1e-6);
    EXPECT_DOUBLE_EQ(picking->faces.back()->vertices[1].x, 3400);  // the last cell is not cut
    picking->MirrorX(0);
    EXPECT_NEAR(picking->faces[2 * 14 + 1]->normal.y, 1, 1e-9);
    EXPECT_NEAR(picking->faces[2 * 14]->normal.y, -1, 1e-9);
    ASSERT_TRUE(list.Remove(picking));

    // A band never laid with a tile has no grid and so no picking layer.
    EXPECT_EQ(list.FindOrCreate(wall->GridCreator("SCIANA_DECOR"), -1, -1, 0, 0, true, nullptr, ""), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(SingleTiles, WalkRemoveAndClear) {
    TVirtualGridCreator* decor = wall->GridCreator("SCIANA_DECOR");
    ASSERT_TRUE(wall->ConfigureBand("SCIANA_DECOR", 200, 100));
    TTileObject3DLayer* a = Lay(0, 0, 200, 200);
    TTileObject3DLayer* d = list.FindOrCreate(decor, 0, 1, 200, 100, true, wall, "SCIANA_DECOR");
    TTileObject3DLayer* b = Lay(0, 1, 200, 200);
    TTileObject3DLayer* c = Lay(1, 1, 200, 200);
    ASSERT_TRUE(a && b && c && d);

    EXPECT_EQ(list.NextOfCreator(nullptr, creator), a);
    EXPECT_EQ(list.NextOfCreator(a, creator), b);
    EXPECT_EQ(list.NextOfCreator(b, creator), c);
    EXPECT_EQ(list.NextOfCreator(c, creator), nullptr);
    EXPECT_EQ(list.NextOfCreator(nullptr, decor), d);
    EXPECT_EQ(list.NextOfCreator(d, decor), nullptr);

    TObject3DLayer plain;
    EXPECT_FALSE(list.Remove(&plain));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_EQ(list.FindIdData(&plain), nullptr);
    EXPECT_TRUE(list.Remove(b));
    EXPECT_FALSE(list.Remove(b));
    EXPECT_EQ(list.NextOfCreator(a, creator), c);

    EXPECT_TRUE(list.RemoveByCreator(creator));
    EXPECT_FALSE(list.RemoveByCreator(creator));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.NextOfCreator(nullptr, decor), d);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(SingleTiles, DeletedTilesLeaveTheirWallsObjectFirst) {
    TObject3D object;
    wall->sceneObject = &object;
    TTileObject3DLayer* a = Lay(0, 0, 200, 200);
    TTileObject3DLayer* b = Lay(0, 1, 200, 200);
    TTileObject3DLayer* c = Lay(0, 2, 200, 200);
    for (TTileObject3DLayer* layer : {a, b, c})
        object.AddExistingLayer(layer);
    ASSERT_TRUE(list.Remove(b));
    EXPECT_EQ(object.layers.size(), 2u);
    list.Clear();
    EXPECT_TRUE(object.layers.empty());
    object.AddExistingLayer(Lay(1, 1, 200, 200));
    ASSERT_TRUE(list.RemoveByCreator(creator));
    EXPECT_TRUE(object.layers.empty());
    wall->sceneObject = nullptr;
}

TEST(RoundHalfTowardZero, Table) {
    const double cases[][2] = {{0.4, 0},   {0.5, 0},   {0.6, 1},   {-0.5, 0},
                               {-0.6, -1}, {24.5, 24}, {25.0, 25}, {-2.7, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfTowardZero(c[0]), c[1]) << c[0];
}

}  // namespace
}  // namespace ardelio
