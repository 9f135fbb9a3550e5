/*
 * Builds a 4500 mm square room whose first wall runs on the inside from (150,150) to (4650,150),
 * 150 thick, and adds openings through Openings. SplitAtOpenings cuts a wall into pieces at its
 * openings, nearest first. Each piece carries each band's remaining heights, and the split
 * collects the reveal faces around each opening. BuildObject turns the pieces into a TObject3D
 * named SCIANA, with a back layer, one layer per band with height and one for reveals. TrimTile
 * cuts or drops a single tile against the wall's ends, heights, band and openings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

#include "RoomTestSupport.h"
#include "room/Walls.h"

namespace ardelio {
namespace {

using test::MakeRectangle;
using test::Openings;

// Each band's range is two bottom–top pairs. A plain piece repeats its band in both. A piece at an
// opening keeps the parts of the band the opening leaves, with equal values marking an empty part.
struct Ranges {
    float tiled[4], decor[4], painted[4];
};

void ExpectRanges(const TPoints3DSet& piece, const Ranges& want) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(piece.tiledRanges[i], want.tiled[i]) << "tiled " << i;
        EXPECT_FLOAT_EQ(piece.decorRanges[i], want.decor[i]) << "decor " << i;
        EXPECT_FLOAT_EQ(piece.paintedRanges[i], want.painted[i]) << "painted " << i;
    }
}

std::vector<std::string> LayerNames(const TObject3D& object) {
    std::vector<std::string> names;
    for (const auto& layer : object.layers)
        names.push_back(layer->Name());
    return names;
}

std::size_t FaceCount(const TObject3D& object) {
    std::size_t count = 0;
    for (const auto& layer : object.layers)
        count += layer->faces.size();
    return count;
}

const TObject3DLayer* LayerNamed(const TObject3D& object, std::string_view name) {
    return object.Layer(object.FindLayer(name));
}

// gtest builds a fresh fixture for each test, so openings added in one test never reach another.
class WallGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        MakeRectangle(room, 4500, 4500);
        wall = room.segments[0].get();  // (150,150) to (4650,150)
    }
    TWalls room;
    TWallSegment* wall = nullptr;
    Openings openings;
};

TEST_F(WallGeometry, PlainWall) {
    int reveals = -1;
    // The arguments are the plan offset and scale, then the tiled and decor tops (1200, 1300); the
    // reveal count comes back through the last argument.
    const auto pieces = wall->SplitAtOpenings(0, 0, 1, 1200, 1300, reveals);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(reveals, 0);
    ExpectRanges(pieces[0], {{0, 1200, 0, 1200}, {1200, 1300, 1200, 1300}, {1300, 2600, 1300, 2600}});
    EXPECT_DOUBLE_EQ(pieces[0].outerFrom.x, 0);
    EXPECT_DOUBLE_EQ(pieces[0].outerTo.x, 4800);

    // Unlike the split, BuildObject takes the decor height 100 rather than its top. It records the
    // object in builtObject.
    const auto object = wall->BuildObject(0, 0, 1, 1200, 100);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(wall->builtObject, object.get());
    EXPECT_EQ(object->name, "SCIANA");
    EXPECT_EQ(LayerNames(*object),
              (std::vector<std::string>{"_SCIANA_TYL", "SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"}));
    // Seven faces in all: the back's three band faces and its bottom, plus one face per band
    // layer.
    EXPECT_EQ(FaceCount(*object), 7u);
    EXPECT_EQ(LayerNamed(*object, "_SCIANA_TYL")->faces.size(), 4u);
    for (const auto& layer : object->layers) {
        EXPECT_FLOAT_EQ(layer->parameters.colour.x, 1);
        EXPECT_FLOAT_EQ(layer->parameters.colour.z, 1);
        // Band layers carry the 4500 inner length; the back layer carries none.
        EXPECT_FLOAT_EQ(layer->surfaceLength, layer->Name() == "_SCIANA_TYL" ? 0 : 4500);
    }
    EXPECT_NEAR(LayerNamed(*object, "SCIANA_PLYTKI")->Area(), 4500.0 * 1200, 5);
    EXPECT_TRUE(wall->revealFaces.empty());
}

// Band layers appear only for bands with height. A tiled 2600 reaches the ceiling and leaves no
// decor or paint, 2000 + 900 clips the decor at 2600, and −100 counts as 0. The back holds one
// face per band plus the bottom.
TEST_F(WallGeometry, BandLayersFollowTheHeights) {
    const struct {
        float tiled, decor;
        std::vector<std::string> layers;
        std::size_t backFaces;
    } cases[] = {
        {0, 0, {"_SCIANA_TYL", "SCIANA_KOLOR"}, 2},  // the painted band carries the bottom face
        {1200, 0, {"_SCIANA_TYL", "SCIANA_PLYTKI", "SCIANA_KOLOR"}, 3},
        {0, 300, {"_SCIANA_TYL", "SCIANA_DECOR", "SCIANA_KOLOR"}, 3},
        {2600, 100, {"_SCIANA_TYL", "SCIANA_PLYTKI"}, 2},
        {2000, 900, {"_SCIANA_TYL", "SCIANA_PLYTKI", "SCIANA_DECOR"}, 3},
        {-100, 200, {"_SCIANA_TYL", "SCIANA_DECOR", "SCIANA_KOLOR"}, 3},  // nothing below the floor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tiled << " / " << c.decor);
        const auto object = wall->BuildObject(0, 0, 1, c.tiled, c.decor);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(LayerNames(*object), c.layers);
        EXPECT_EQ(LayerNamed(*object, "_SCIANA_TYL")->faces.size(), c.backFaces);
        // The bottom face lies at the floor whichever band carries it.
        const TFace3D& bottom = *LayerNamed(*object, "_SCIANA_TYL")->faces[1];
        for (const Point3& v : bottom.vertices)
            EXPECT_EQ(v.z, 0);
    }
}

TEST_F(WallGeometry, WindowInTheMiddle) {
    // The centre is 150 + 2250 = 2400, so the 1000 wide window spans 1900–2900, and 900–2100 in
    // height.
    openings.Add(*wall, 2250, 900, 1000, 1200);
    int reveals = 0;
    const auto pieces = wall->SplitAtOpenings(0, 0, 1, 1200, 1300, reveals);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(reveals, 4);
    EXPECT_EQ(wall->revealFaces.size(), 4u);
    ExpectRanges(pieces[1], {{0, 900, 0, 0}, {0, 0, 0, 0}, {2100, 2600, 0, 0}});
    ExpectRanges(pieces[0], {{0, 1200, 0, 1200}, {1200, 1300, 1200, 1300}, {1300, 2600, 1300, 2600}});
    EXPECT_DOUBLE_EQ(pieces[0].innerTo.x, 1900);
    EXPECT_DOUBLE_EQ(pieces[1].innerFrom.x, 1900);
    EXPECT_DOUBLE_EQ(pieces[1].innerTo.x, 2900);
    // The cut runs straight across the wall: the outer side ends at the same x of 2900, on y 0.
    EXPECT_DOUBLE_EQ(pieces[1].outerTo.x, 2900);
    EXPECT_DOUBLE_EQ(pieces[1].outerTo.y, 0);
    EXPECT_DOUBLE_EQ(pieces[2].innerFrom.x, 2900);
    EXPECT_DOUBLE_EQ(pieces[2].innerTo.x, 4650);

    // The sill of the window: inner and outer corners at its bottom.
    const TFace3D& sill = wall->revealFaces[2];
    EXPECT_DOUBLE_EQ(sill.vertices[0].x, 1900);
    EXPECT_DOUBLE_EQ(sill.vertices[0].y, 150);
    EXPECT_DOUBLE_EQ(sill.vertices[2].y, 0);
    EXPECT_DOUBLE_EQ(sill.vertices[0].z, 900);

    const auto object = wall->BuildObject(0, 0, 1, 1200, 100);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(LayerNames(*object).back(), "SCIANA_FRAMUGA");
    EXPECT_EQ(LayerNamed(*object, "SCIANA_FRAMUGA")->faces.size(), 4u);
    EXPECT_EQ(LayerNamed(*object, "SCIANA_PLYTKI")->faces.size(), 3u);
    EXPECT_EQ(LayerNamed(*object, "SCIANA_DECOR")->faces.size(), 2u);
    EXPECT_EQ(LayerNamed(*object, "SCIANA_KOLOR")->faces.size(), 3u);
    // The tiles lose the window's 300 mm inside 0–1200. The reveals are two 1200 high and two 1000
    // wide faces, each 150 deep.
    EXPECT_NEAR(LayerNamed(*object, "SCIANA_PLYTKI")->Area(), 4500.0 * 1200 - 1000 * 300, 5);
    EXPECT_NEAR(LayerNamed(*object, "SCIANA_FRAMUGA")->Area(), 2 * 150 * 1200 + 2 * 150 * 1000, 5);
    // revealFaces is empty again after BuildObject.
    EXPECT_TRUE(wall->revealFaces.empty());
}

// For example, an opening at 300–800 leaves tiles at 0–300 and 800–1200. A door from the floor
// leaves paint only above 2000. An opening through every band leaves all zeros.
TEST_F(WallGeometry, RangesInFrontOfOpenings) {
    const struct {
        const char* what;
        float bottom, top;
        Ranges ranges;
    } cases[] = {
        {"door from the floor", 0, 2000, {{0, 0, 0, 0}, {0, 0, 0, 0}, {2000, 2600, 0, 0}}},
        {"bottom at the tiled top", 1200, 1500, {{0, 1200, 0, 0}, {0, 0, 0, 0}, {1500, 2600, 0, 0}}},
        {"bottom at the tiled top, top at the decor top",
         1200,
         1300,
         {{0, 1200, 0, 0}, {0, 0, 0, 0}, {1300, 2600, 2600, 2600}}},
        {"inside the tiled band",
         300,
         800,
         {{0, 300, 800, 1200}, {1200, 1300, 1200, 1300}, {1300, 2600, 2600, 2600}}},
        {"inside the decor band",
         1220,
         1280,
         {{0, 1200, 0, 0}, {1200, 1220, 1280, 1300}, {1300, 2600, 2600, 2600}}},
        {"inside the painted band",
         1500,
         2200,
         {{0, 1200, 0, 0}, {1200, 1300, 1200, 1200}, {1300, 1500, 2200, 2600}}},
        {"from tiled into decor",
         1000,
         1250,
         {{0, 1000, 0, 0}, {1250, 1300, 0, 0}, {1300, 2600, 2600, 2600}}},
        {"from decor into painted",
         1250,
         2000,
         {{0, 1200, 0, 0}, {1200, 1250, 1200, 1200}, {2000, 2600, 0, 0}}},
        {"through every band", 0, 3000, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"up to the ceiling",
         1500,
         2600,
         {{0, 1200, 0, 0}, {1200, 1300, 1200, 1200}, {1300, 1500, 1300, 1300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TWalls room2;
        MakeRectangle(room2, 4500, 4500);
        TWallSegment& w = *room2.segments[0];
        Openings local;
        // Each case needs its own room, because Openings adds to the wall's elements; the height
        // is top − bottom.
        local.Add(w, 2250, c.bottom, 1000, c.top - c.bottom);
        int reveals = 0;
        const auto pieces = w.SplitAtOpenings(0, 0, 1, 1200, 1300, reveals);
        ASSERT_EQ(pieces.size(), 3u);
        ExpectRanges(pieces[1], c.ranges);
    }
}

TEST_F(WallGeometry, OpeningThroughEveryBandLeavesOnlyTheBottom) {
    // The opening rises 3000, past the 2600 ceiling.
    openings.Add(*wall, 2250, 0, 1000, 3000);
    const auto object = wall->BuildObject(0, 0, 1, 1200, 100);
    ASSERT_NE(object, nullptr);
    // Two plain pieces of 3 faces each, the opening's piece only its bottom face.
    EXPECT_EQ(LayerNamed(*object, "_SCIANA_TYL")->faces.size(), 4u + 4u + 1u);
    EXPECT_EQ(LayerNamed(*object, "SCIANA_PLYTKI")->faces.size(), 2u);
    EXPECT_EQ(LayerNamed(*object, "SCIANA_FRAMUGA")->faces.size(), 4u);
}

// far is added first, but near is only 1000 along, so the split sorts the elements with near
// first. The door then starts at 150 + 1000 − 400 = 750 and the window at 150 + 3500 − 300 = 3350.
TEST_F(WallGeometry, OpeningsAreTakenNearestFirst) {
    TElementEx* far = openings.Add(*wall, 3500, 900, 600, 1200);
    TElementEx* near = openings.Add(*wall, 1000, 0, 800, 2000);
    int reveals = 0;
    const auto pieces = wall->SplitAtOpenings(0, 0, 1, 1200, 1300, reveals);
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(reveals, 8);
    EXPECT_EQ(wall->elements.Item(0), near);
    EXPECT_EQ(wall->elements.Item(1), far);
    EXPECT_DOUBLE_EQ(pieces[1].innerFrom.x, 150 + 600);   // the door first
    EXPECT_DOUBLE_EQ(pieces[3].innerFrom.x, 150 + 3200);  // then the window
    EXPECT_DOUBLE_EQ(pieces[2].innerFrom.x, pieces[1].innerTo.x);
    // The door stands on the floor, so nothing is tiled under it, while the window keeps tiles up
    // to 900.
    EXPECT_FLOAT_EQ(pieces[1].tiledRanges[1], 0);
    EXPECT_FLOAT_EQ(pieces[3].tiledRanges[1], 900);
}

TEST_F(WallGeometry, OpeningsBeyondTheWallAreHeldAtItsEnds) {
    // The centre 150 + 6000 lies past the 4650 inner end. The opening is held there as a zero-wide
    // piece that still has 4 reveal faces.
    openings.Add(*wall, 6000, 900, 1000, 1200);
    int reveals = 0;
    const auto pieces = wall->SplitAtOpenings(0, 0, 1, 1200, 1300, reveals);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(reveals, 4);
    EXPECT_DOUBLE_EQ(pieces[1].innerFrom.x, 4650);
    EXPECT_DOUBLE_EQ(pieces[1].innerTo.x, 4650);
    EXPECT_DOUBLE_EQ(pieces[1].outerTo.x, 4800);
    EXPECT_DOUBLE_EQ(pieces[2].innerFrom.x, 4650);
    const auto object = wall->BuildObject(0, 0, 1, 1200, 100);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(LayerNamed(*object, "SCIANA_FRAMUGA")->faces.size(), 4u);
}

TEST_F(WallGeometry, PlanOffsetAndScaleOfThePlacement) {
    // The same window placed on a plan of scale 0.5 with an offset.
    TElementEx* window = openings.Add(*wall, 2250, 900, 1000, 1200);
    // The placement is (2400 − 150)·0.5 + 40 = 1165. The split reverses it: (1165 − 40)/0.5 + 150
    // = 2400 as the centre, so the window again starts at 1900.
    window->x = (2400 - 150) * 0.5f + 40;
    window->y = 0 * 0.5f + 30;
    int reveals = 0;
    const auto pieces = wall->SplitAtOpenings(40, 30, 0.5f, 1200, 1300, reveals);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_DOUBLE_EQ(pieces[1].innerFrom.x, 1900);
    // The split also stores the scale and offset on the wall.
    EXPECT_FLOAT_EQ(wall->planScale, 0.5f);
    EXPECT_FLOAT_EQ(wall->planOffsetX, 40);
}

TEST_F(WallGeometry, SlantedWallWithAnOpening) {
    TWalls slanted;
    slanted.AddSegment(Point3(0, 0, 0), Point3(3000, 3000, 0));
    TWallSegment& w = *slanted.segments[0];
    openings.Add(w, 2000, 900, 1000, 1200);
    const auto object = w.BuildObject(0, 0, 1, 1200, 100);
    ASSERT_NE(object, nullptr);
    const TObject3DLayer* reveals = LayerNamed(*object, "SCIANA_FRAMUGA");
    ASSERT_NE(reveals, nullptr);
    // The jambs run across the wall, one wall thickness long.
    const TFace3D& jamb = *reveals->faces[0];
    const double dx = jamb.vertices[1].x - jamb.vertices[0].x, dy = jamb.vertices[1].y - jamb.vertices[0].y;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 150, 2);
    // The third reveal face is about 1000 by 150; the wide tolerance allows for the slant.
    EXPECT_NEAR(reveals->faces[2]->Area(), 1000.0 * 150, 1000);
}

// Single tiles on the wall (150,150)-(4650,150), the room inside at y > 150.
class TileTrimming : public WallGeometry {
protected:
    // The tile lies at y = 152, 2 mm into the room like the grid's cells. Its corners run (x0,z0),
    // (x1,z0), (x1,z1), (x0,z1).
    std::unique_ptr<TFace3D> Tile(double x0, double x1, double z0, double z1) {
        auto quad = std::make_unique<TFace3D>(Point3(x0, 152, z0, true), Point3(x1, 152, z0, true),
                                              Point3(x1, 152, z1, true), Point3(x0, 152, z1, true));
        quad->ComputeNormal();
        return quad;
    }
    void Trim(std::unique_ptr<TFace3D>& quad, std::string_view band = "") {
        int count = -1;
        // TrimTile sets quad to nullptr when it drops the tile, and is expected to set count to 0
        // in every case here.
        wall->TrimTile(quad, count, band);
        EXPECT_EQ(count, 0);
    }
};

TEST_F(TileTrimming, CutBackToTheWallsEnds) {
    auto atStart = Tile(50, 300, 0, 200);  // 100 mm before the start
    Trim(atStart);
    ASSERT_NE(atStart, nullptr);
    EXPECT_DOUBLE_EQ(atStart->vertices[0].x, 150);
    EXPECT_DOUBLE_EQ(atStart->vertices[3].x, 150);
    EXPECT_DOUBLE_EQ(atStart->vertices[1].x, 300);

    auto atEnd = Tile(4500, 4750, 0, 200);
    Trim(atEnd);
    ASSERT_NE(atEnd, nullptr);
    EXPECT_DOUBLE_EQ(atEnd->vertices[1].x, 4650);
    EXPECT_DOUBLE_EQ(atEnd->vertices[2].x, 4650);
    EXPECT_DOUBLE_EQ(atEnd->vertices[0].x, 4500);

    // Given the other way round, the tile is cut at whichever corners lie before the wall's start.
    auto reversed = Tile(300, 50, 0, 200);  // corners given the other way round
    Trim(reversed);
    ASSERT_NE(reversed, nullptr);
    EXPECT_DOUBLE_EQ(reversed->vertices[1].x, 150);
    EXPECT_DOUBLE_EQ(reversed->vertices[0].x, 300);

    auto inside = Tile(1000, 1250, 0, 200);
    Trim(inside);
    ASSERT_NE(inside, nullptr);
    EXPECT_DOUBLE_EQ(inside->vertices[0].x, 1000);
    EXPECT_DOUBLE_EQ(inside->vertices[1].x, 1250);
}

TEST_F(TileTrimming, CutToTheHeightsAndTheBand) {
    // A tile past 2600 is cut at the ceiling, one below 0 at the floor, and one given a band is
    // cut to that band's 1200–1300.
    auto high = Tile(1000, 1250, 2500, 2700);
    Trim(high);
    ASSERT_NE(high, nullptr);
    EXPECT_DOUBLE_EQ(high->vertices[2].z, 2600);
    EXPECT_DOUBLE_EQ(high->vertices[3].z, 2600);

    auto low = Tile(1000, 1250, -50, 150);
    Trim(low);
    EXPECT_DOUBLE_EQ(low->vertices[0].z, 0);
    EXPECT_DOUBLE_EQ(low->vertices[1].z, 0);

    auto decor = Tile(1000, 1250, 1150, 1350);
    Trim(decor, "SCIANA_DECOR");
    EXPECT_DOUBLE_EQ(decor->vertices[0].z, 1200);
    EXPECT_DOUBLE_EQ(decor->vertices[2].z, 1300);

    // A null tile passes through unchanged.
    std::unique_ptr<TFace3D> none;
    Trim(none);
    EXPECT_EQ(none, nullptr);
}

// The door spans 1900–2900 from the floor up to 2000. A tile with 25 mm of door inside its end
// side is kept, but 30 mm drops it, and 20 mm inside the start side already drops it. Reaching 100
// mm down into the door from above drops a tile too.
TEST_F(TileTrimming, OpeningsDropTheTilesTheyCover) {
    openings.Add(*wall, 2250, 0, 1000, 2000);  // a door from x 1900 to 2900
    const struct {
        const char* what;
        double x0, x1, z0, z1;
        bool kept;
    } cases[] = {
        {"inside the door", 2000, 2250, 0, 200, false},
        {"the door enters the end side by a tenth", 1675, 1925, 0, 200, true},
        {"the door enters the end side by more", 1650, 1900 + 30, 0, 200, false},
        {"the door enters the start side a little", 2880, 3130, 0, 200, false},
        {"beside the door", 3000, 3250, 0, 200, true},
        {"above the door", 2000, 2250, 2100, 2300, true},
        {"reaching into the door from above", 2000, 2250, 1900, 2100, false},
        {"wider than the door", 1800, 3000, 1000, 1200, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto tile = Tile(c.x0, c.x1, c.z0, c.z1);
        Trim(tile);
        EXPECT_EQ(tile != nullptr, c.kept);
    }
}

TEST_F(TileTrimming, TheBandsTopDecidesTheOverlap) {
    // A window standing on the decor band: the tiled band's top row, cut at the band, stays.
    openings.Add(*wall, 2250, 1220, 1000, 800);
    auto tile = Tile(2000, 2250, 1000, 1250);
    // The tile is first cut to the tiled band's 1200 top, so it no longer reaches the window's
    // 1220 sill.
    Trim(tile, "SCIANA_PLYTKI");
    ASSERT_NE(tile, nullptr);
    EXPECT_DOUBLE_EQ(tile->vertices[2].z, 1200);
}

}  // namespace
}  // namespace ardelio
