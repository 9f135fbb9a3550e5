/*
 * Checks the geometry and plan drawing of TWalls and TWallSegment. Defaults come first.
 * MakeRectangle is expected to move a room so that its outer corner sits at the origin, with the
 * inner faces 150 further in. Then come outward offsets, angles, how neighbouring walls join at
 * corners, what a rebuild clears, walking the segments, floor triangulation, plan scale and
 * ranges, a segment's plan polygon, and the pixels and hit regions of a drawn plan and preview.
 * The plan-space expectations are worked out again here with one rule: 0.9 times the surface's
 * smaller side divided by the room's larger outer extent, with the drawing centred.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RoomTestSupport.h"
#include "plan2d/DDX.h"
#include "platform/Canvas.h"
#include "room/RoomShapes.h"
#include "room/Walls.h"

namespace ardelio {
namespace {

using test::MakeRectangle;

// Only x and y are compared; z is ignored.
void ExpectPoint(const Point3& p, double x, double y) {
    EXPECT_DOUBLE_EQ(p.x, x);
    EXPECT_DOUBLE_EQ(p.y, y);
}

TEST(Walls, NewRoomIsEmpty) {
    TWalls room;
    EXPECT_EQ(room.Count(), 0);
    // A thickness of 150 is the offset that every normalised rectangle below shows between its
    // inner and outer corners.
    EXPECT_FLOAT_EQ(room.thickness, 150);
    EXPECT_TRUE(room.regionsDirty);
    // The three hit regions stay null until a plan has been drawn.
    EXPECT_EQ(room.FloorRegion(), nullptr);
    EXPECT_EQ(room.OutsideInnerRegion(), nullptr);
    EXPECT_EQ(room.OutsideOuterRegion(), nullptr);
    ASSERT_NE(room.roomTextures, nullptr);
    EXPECT_EQ(room.MaxX(), 0);
    // NextSegment(nullptr) is the way to get the first wall, and on an empty room it gives null.
    EXPECT_EQ(room.NextSegment(nullptr), nullptr);
    EXPECT_TRUE(room.FloorPolygon().empty());
}

TEST(Walls, NewSegmentDefaults) {
    TWallSegment wall;
    EXPECT_EQ(wall.angle, 0);
    EXPECT_EQ(wall.thickness, 0);
    EXPECT_EQ(wall.planScale, 1);
    // A new segment starts out dirty, so the first plan draw builds its polygon.
    EXPECT_TRUE(wall.planDirty);
    EXPECT_EQ(wall.tiledHeight, 1200);
    EXPECT_EQ(wall.decorHeight, 100);
    EXPECT_EQ(wall.wallHeight, 2600);
    EXPECT_EQ(wall.elements.Count(), 0);
    EXPECT_FALSE(wall.pendingTextures);
    // A lone segment has no grid creators; a segment added to a room gets them.
    for (const auto& creator : wall.gridCreators)
        EXPECT_EQ(creator, nullptr);
}

TEST(Walls, SquareRoomNormalised) {
    TWalls room;
    MakeRectangle(room, 4500, 4500);
    ASSERT_EQ(room.Count(), 4);
    // Each inner corner is its outer corner plus the thickness, so a 4500 inner side gives an
    // outer side of 4800.
    const double inner[4][4] = {
        {150, 150, 4650, 150}, {4650, 150, 4650, 4650}, {4650, 4650, 150, 4650}, {150, 4650, 150, 150}};
    const double outer[4][4] = {
        {0, 0, 4800, 0}, {4800, 0, 4800, 4800}, {4800, 4800, 0, 4800}, {0, 4800, 0, 0}};
    // Angles are measured from +x towards +y: the wall running from (4650,150) to (4650,4650)
    // points along +y and reads 90.
    const float angles[4] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TWallSegment& s = *room.segments[i];
        ExpectPoint(s.start, inner[i][0], inner[i][1]);
        ExpectPoint(s.end, inner[i][2], inner[i][3]);
        ExpectPoint(s.outerStart, outer[i][0], outer[i][1]);
        ExpectPoint(s.outerEnd, outer[i][2], outer[i][3]);
        EXPECT_EQ(s.angle, angles[i]);
        // Length is measured on the inner face, not the outer one.
        EXPECT_EQ(s.Length(), 4500);
        EXPECT_EQ(s.thickness, 150);
        EXPECT_TRUE(s.outerStartSet && s.outerEndSet);
    }
    // MaxX and MaxY give the outer extent, which is inner size plus two thicknesses.
    EXPECT_EQ(room.MaxX(), 4800);
    EXPECT_EQ(room.MaxY(), 4800);
}

TEST(Walls, RectangleNormalisedToTheOrigin) {
    TWalls room;
    MakeRectangle(room, 4500, 3000);
    ExpectPoint(room.segments[0]->start, 150, 150);
    ExpectPoint(room.segments[1]->end, 4650, 3150);
    ExpectPoint(room.segments[0]->outerStart, 0, 0);
    ExpectPoint(room.segments[1]->outerEnd, 4800, 3300);
    EXPECT_EQ(room.MaxX(), 4800);
    EXPECT_EQ(room.MaxY(), 3300);
}

TEST(Walls, OutwardOffsets) {
    const struct {
        IntPoint start, end;
        IntPoint offset;
    } cases[] = {
        {{0, 0}, {4500, 0}, {0, -150}},      {{4500, 0}, {4500, 4500}, {150, 0}},
        {{4500, 4500}, {0, 4500}, {0, 150}}, {{0, 4500}, {0, 0}, {-150, 0}},
        {{0, 0}, {1000, 1000}, {106, -106}}, {{7, 7}, {7, 7}, {150, 0}},  // no length: along x
    };
    // The offset turns the direction (dx,dy) into (dy,−dx), scaled to the thickness. For
    // (1000,1000) that gives 150/√2 ≈ 106.07 in each axis, so (106,−106).
    for (const auto& c : cases) {
        const IntPoint f = OutwardOffset(c.start, c.end, 150);
        EXPECT_EQ(f, c.offset) << c.start.x << "," << c.start.y << " -> " << c.end.x << "," << c.end.y;
    }
}

TEST(Walls, AnglesOfSegments) {
    const struct {
        Point3 start, end;
        float angle;
    } cases[] = {
        {Point3(0, 0, 0), Point3(1000, 1000, 0), 45},   {Point3(0, 0, 0), Point3(-1000, 1000, 0), 135},
        {Point3(0, 0, 0), Point3(1000, -1000, 0), 315}, {Point3(0, 0, 0), Point3(0, 0, 0), 90},
        {Point3(0.9, 0, 0), Point3(0.2, 5, 0), 90},     {Point3(0, 0, 0), Point3(-1000, 0, 0), 180},
        {Point3(0, 0, 0), Point3(1000, 10, 0), 1},
    };
    for (const auto& c : cases) {
        TWallSegment wall;
        wall.start = c.start;
        wall.end = c.end;
        // Reset works out the angle again from start and end.
        wall.Reset();
        EXPECT_EQ(wall.angle, c.angle) << c.end.x << "," << c.end.y;
    }
}

TEST(Walls, DiagonalWallOffset) {
    TWalls room;
    TWallSegment* wall = room.AddSegment(Point3(0, 0, 0), Point3(1000, 1000, 0));
    EXPECT_EQ(wall->angle, 45);
    // A lone open wall meets itself end to start only when closed; here both ends are square.
    ExpectPoint(wall->outerStart, 106, -106);
    ExpectPoint(wall->outerEnd, 1106, 894);
}

TEST(Walls, GapsKeepSquareEnds) {
    TWalls room;
    room.AddSegment(Point3(0, 0, 0), Point3(1000, 0, 0));
    room.AddSegment(Point3(1000, 10, 0), Point3(1000, 1000, 0));  // does not start where the first ends
    const TWallSegment& first = *room.segments[0];
    const TWallSegment& second = *room.segments[1];
    // Because the ends do not touch, each keeps the plain perpendicular offset instead of a mitred
    // corner.
    ExpectPoint(first.outerEnd, 1000, -150);
    ExpectPoint(second.outerStart, 1150, 10);
    // The second does not end at the first's start either.
    ExpectPoint(second.outerEnd, 1150, 1000);
    ExpectPoint(first.outerStart, 0, -150);
}

TEST(Walls, CornersOfAbsurdlyFarWallsStayDefined) {
    // A damaged file may put walls where whole numbers end: offsets there saturate.
    TWalls room;
    // 3e9 is beyond the range of a 32-bit int, so the integer offsets cannot hold the exact
    // corners.
    const double far = 3e9;
    room.AddSegment(Point3(-far, -far, 0), Point3(far, -far, 0));
    room.AddSegment(Point3(far, -far, 0), Point3(far, far, 0));
    room.AddSegment(Point3(far, far, 0), Point3(-far, -far, 0));
    for (const auto& segment : room.segments) {
        EXPECT_TRUE(segment->outerStartSet);
        EXPECT_TRUE(segment->outerEndSet);
    }
}

TEST(Walls, ZeroHeightDifferenceBreaksTheCorner) {
    TWalls room;
    room.AddSegment(Point3(0, 0, 0), Point3(1000, 0, 0));
    // The second wall starts 1 higher in z, so the points differ in 3D and the first wall keeps a
    // square end.
    room.AddSegment(Point3(1000, 0, 1), Point3(1000, 1000, 0));  // meets in x and y only
    ExpectPoint(room.segments[0]->outerEnd, 1000, -150);
}

TEST(Walls, CollinearNeighboursMeetAtTheOffsetEnd) {
    TWalls room;
    room.AddSegment(Point3(0, 0, 0), Point3(1000, 0, 0));
    room.AddSegment(Point3(1000, 0, 0), Point3(2500, 0, 0));
    // Parallel neighbours have no intersection to mitre to, so both share the plain offset point.
    ExpectPoint(room.segments[0]->outerEnd, 1000, -150);
    ExpectPoint(room.segments[1]->outerStart, 1000, -150);
}

TEST(Walls, CornerOfADiagonalIsRounded) {
    TWalls room;
    // Shape 0 with these parameters gives five walls, one of them cutting a corner.
    BuildRoomShape(room, 0, {450, 450, 50, 0, 0});
    ASSERT_EQ(room.Count(), 5);
    // The cut corner's walls run at 45 degrees: corners are whole millimetres.
    for (const auto& s : room.segments) {
        // Comparing with std::trunc shows that the outer corners of the diagonal walls are whole
        // numbers.
        EXPECT_EQ(s->outerStart.x, std::trunc(s->outerStart.x));
        EXPECT_EQ(s->outerEnd.y, std::trunc(s->outerEnd.y));
    }
    EXPECT_EQ(room.segments[4]->angle, 315);
}

TEST(Walls, EveryRebuildDetachesElementsAndRenewsGrids) {
    TWalls room;
    TWallSegment* first = room.AddSegment(Point3(0, 0, 0), Point3(1000, 0, 0));
    test::Openings openings;
    // The opening puts one element on the first wall before the room is rebuilt.
    openings.Add(*first, 500, 900, 800, 1200);
    TObject3D sceneObject;
    first->sceneObject = &sceneObject;
    first->textures.push_back(nullptr);
    const TVirtualGridCreator* oldCreator = first->gridCreators[0].get();
    ASSERT_NE(oldCreator, nullptr);
    EXPECT_EQ(first->elements.Count(), 1);

    // Adding a second wall rebuilds the room. The first wall then loses its elements, scene object
    // and textures, and gets a full set of grid creators.
    room.AddSegment(Point3(1000, 0, 0), Point3(1000, 1000, 0));
    EXPECT_EQ(first->elements.Count(), 0);
    EXPECT_EQ(first->sceneObject, nullptr);
    EXPECT_TRUE(first->textures.empty());
    for (const auto& creator : first->gridCreators)
        EXPECT_NE(creator, nullptr);
}

TEST(Walls, WalkingTheSegments) {
    TWalls room;
    MakeRectangle(room, 3000, 2000);
    std::vector<const TWallSegment*> walked;
    // Walking with NextSegment visits the walls in index order, which SegmentAt and IndexOf
    // confirm below.
    for (TWallSegment* s = room.NextSegment(nullptr); s; s = room.NextSegment(s))
        walked.push_back(s);
    ASSERT_EQ(walked.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(walked[i], room.SegmentAt(i));
        EXPECT_EQ(room.IndexOf(walked[i]), i);
    }
    EXPECT_EQ(room.SegmentAt(4), nullptr);
    TWallSegment stranger;
    EXPECT_EQ(room.IndexOf(&stranger), -1);
    // A segment from another room gives -1 and null rather than falling back to the first wall.
    EXPECT_EQ(room.NextSegment(&stranger), nullptr);
    room.Clear();
    EXPECT_EQ(room.Count(), 0);
    // Clear marks the regions dirty so that the next draw rebuilds them.
    EXPECT_TRUE(room.regionsDirty);
}

TEST(Walls, FloorPolygonMarksEveryOutlineEdge) {
    TWalls room;
    MakeRectangle(room, 3000, 2000);
    // The rectangle becomes two triangles, and each vertex's edge flag marks whether the edge
    // starting at it lies on the outline.
    const std::vector<TFace3D> square = room.FloorPolygon();
    ASSERT_EQ(square.size(), 2u);
    double area = 0;
    int boundaryEdges = 0;
    for (const TFace3D& face : square) {
        area += face.Area();
        for (int i = 0; i < 3; ++i)
            boundaryEdges += face.vertices[i].edge;
    }
    EXPECT_NEAR(area, 3000.0 * 2000.0, 10);  // Heron on floats
    EXPECT_EQ(boundaryEdges, 4);             // the diagonal is the only inner edge

    BuildRoomShape(room, 1, {450, 450, 250, 250, 0});
    // The triangle counts are the corner count minus two: six corners give 4 triangles, and eight
    // corners give 6.
    EXPECT_EQ(room.FloorPolygon().size(), 4u);
    BuildRoomShape(room, 2, {500, 300, 100, 200, 150});
    EXPECT_EQ(room.FloorPolygon().size(), 6u);
}

TEST(Walls, PlanScaleAndRanges) {
    TWalls room;
    EXPECT_EQ(room.PlanScale(nullptr), 1);
    DDXDraw surface(960, 540, [](const CanvasPixels&) { return ddresult::Ok; });
    ASSERT_TRUE(surface.ready);
    // A room of no size keeps a scale of 1 instead of dividing by zero.
    EXPECT_EQ(room.PlanScale(&surface), 1);  // a room of no size
    MakeRectangle(room, 4500, 3000);
    // s = 0.9 × 540 / 4800 = 0.10125, because the surface's smaller side is 540 and the room's
    // larger extent is 4800.
    const float s = 0.9f * 540 / 4800;
    EXPECT_FLOAT_EQ(room.PlanScale(&surface), s);
    const PlanRange x = room.PlanRangeX(&surface);
    // ox = (960 − 486) / 2 = 237 centres the drawn room horizontally.
    const float ox = (960 - s * 4800) / 2;
    // The range runs over the inner faces. Here from = 15.19 + 237 = 252.19, and to = ceil(486 +
    // 237 − 15.19) = 708, rounded up.
    EXPECT_FLOAT_EQ(x.from, s * 150 + ox);
    EXPECT_FLOAT_EQ(x.to, std::ceil(s * 4800 + ox - s * 150));
    const PlanRange y = room.PlanRangeY(&surface);
    const float oy = (540 - s * 3300) / 2;
    EXPECT_FLOAT_EQ(y.from, s * 150 + oy);
    EXPECT_FLOAT_EQ(y.to, std::ceil(s * 3300 + oy - s * 150));
    // Without a surface both ends of the range are 0.
    const PlanRange none = room.PlanRangeX(nullptr);
    EXPECT_EQ(none.from, 0);
    EXPECT_EQ(none.to, 0);
}

TEST(Walls, PlanPolygonOfASegment) {
    TWalls room;
    MakeRectangle(room, 4000, 3000);
    TWallSegment& top = *room.segments[0];
    // With scale 0.1 and offset (10,20), inner (150,150) becomes (25,35) and (4150,150) becomes
    // (425,35), while outer (4300,0) becomes (440,20) and (0,0) becomes (10,20). The polygon is
    // closed by repeating the first point.
    top.MakePlanPolygon(0.1f, 10, 20);
    ASSERT_EQ(top.planPoints.size(), 5u);
    EXPECT_EQ(top.planPoints[0], (PlanPoint{25, 35}));
    EXPECT_EQ(top.planPoints[1], (PlanPoint{425, 35}));
    EXPECT_EQ(top.planPoints[2], (PlanPoint{440, 20}));
    EXPECT_EQ(top.planPoints[3], (PlanPoint{10, 20}));
    EXPECT_EQ(top.planPoints[4], top.planPoints[0]);
    EXPECT_FALSE(top.planDirty);
    // The label sits in the middle of the inner face, one pixel into the room.
    EXPECT_EQ(top.LabelPoint(), (PlanPoint{225, 36}));
    // y 30 lies between the outer face at 20 and the inner face at 35; y 40 is already inside the
    // room.
    EXPECT_TRUE(top.PlanRegion().Contains(200, 30));
    EXPECT_FALSE(top.PlanRegion().Contains(200, 40));
    // The inner edge region is exactly the one-pixel row of the inner face.
    EXPECT_TRUE(top.InnerEdgeRegion().Contains(200, 35));
    EXPECT_FALSE(top.InnerEdgeRegion().Contains(200, 34));
    EXPECT_FALSE(top.InnerEdgeRegion().Contains(200, 37));
}

// The pixels of a drawn plan, and the three regions, tested at the same places.
TEST(Walls, PlanDrawingAndRegionsByPixels) {
    TWalls room;
    MakeRectangle(room, 4500, 3000);  // outer 4800 x 3300
    // The screen is larger than the surface, which lets the outside regions reach past the drawn
    // surface.
    room.screenWidth = 1000;
    room.screenHeight = 800;
    DDXDraw surface(600, 400, [](const CanvasPixels&) { return ddresult::Ok; });
    ASSERT_TRUE(surface.BeginFrame());
    room.DrawPlan(&surface);
    ASSERT_TRUE(surface.EndFrame());
    EXPECT_FALSE(room.regionsDirty);

    const float s = room.PlanScale(&surface);  // 0.075
    // s = 0.9 × 400 / 4800 = 0.075, ox = (600 − 360) / 2 = 120 and oy = (400 − 247.5) / 2
    // truncates to 76, so the top wall's point (2400,75) maps to (300,81).
    const int ox = static_cast<int>((600 - 4800 * s) / 2), oy = static_cast<int>((400 - 3300 * s) / 2);
    const auto plan = [&](double x, double y) {
        return PlanPoint{static_cast<int>(x * s + ox), static_cast<int>(y * s + oy)};
    };
    const Canvas& pixels = surface.BackBuffer();
    const Colour wallColour = RgbColour(160, 160, 164);
    // Outside-inner covers the walls and everything beyond them, while outside-outer starts past
    // the walls' outer faces.
    const struct {
        double x, y;
        bool wall, floor, outsideInner, outsideOuter;
    } places[] = {
        {2400, 75, true, false, true, false},     // in the top wall
        {75, 1600, true, false, true, false},     // in the left wall
        {2400, 1650, false, true, false, false},  // the middle of the floor
        {600, 600, false, true, false, false},    // near a corner, inside
        {4750, 3250, true, false, true, false},   // the outer corner's wall
        {-500, 1600, false, false, true, true},   // left of the room
        {2400, 3800, false, false, true, true},   // below it
    };
    for (const auto& p : places) {
        const PlanPoint at = plan(p.x, p.y);
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y << " -> " << at.x << "," << at.y);
        EXPECT_EQ(pixels.Pixel(at.x, at.y) == wallColour, p.wall);
        // Every pixel that is not a wall is still white, so nothing else is painted on the floor
        // or outside.
        if (!p.wall) {
            EXPECT_EQ(pixels.Pixel(at.x, at.y), colours::White);
        }
        EXPECT_EQ(room.FloorRegion()->Contains(at.x, at.y), p.floor);
        EXPECT_EQ(room.OutsideInnerRegion()->Contains(at.x, at.y), p.outsideInner);
        EXPECT_EQ(room.OutsideOuterRegion()->Contains(at.x, at.y), p.outsideOuter);
    }
    // The outside regions end at the screen.
    EXPECT_TRUE(room.OutsideOuterRegion()->Contains(999, 799));
    // x 1000 equals screenWidth, the first column past the screen.
    EXPECT_FALSE(room.OutsideOuterRegion()->Contains(1000, 10));
    for (const auto& segment : room.segments)
        EXPECT_FALSE(segment->planDirty);
}

TEST(Walls, PlanFollowsANewSurfaceSize) {
    TWalls room;
    MakeRectangle(room, 4500, 3000);
    DDXDraw small(300, 200, [](const CanvasPixels&) { return ddresult::Ok; });
    small.BeginFrame();
    room.DrawPlan(&small);
    small.EndFrame();
    const PlanPoint before = room.segments[0]->planPoints[0];
    DDXDraw large(900, 600, [](const CanvasPixels&) { return ddresult::Ok; });
    large.BeginFrame();
    room.DrawPlan(&large);
    large.EndFrame();
    // Drawing on a surface of another size works out the scale again and moves the plan points,
    // without marking any wall dirty.
    EXPECT_NE(room.segments[0]->planPoints[0], before);
    const PlanPoint middle{450, 300};
    // The middle of the 900 × 600 surface is inside the centred floor.
    EXPECT_TRUE(room.FloorRegion()->Contains(middle.x, middle.y));
}

TEST(Walls, PreviewOnAnImageCanvas) {
    TWalls room;
    MakeRectangle(room, 4500, 4500);
    Canvas canvas(194, 194);
    canvas.Fill(colours::Black);
    // The canvas was filled black, so a white (0,0) shows that DrawPreview clears to white before
    // drawing the walls in silver. The null call draws nothing.
    room.DrawPreview(&canvas);
    room.DrawPreview(nullptr);
    const float s = 0.9f * 194 / 4800;
    // s = 0.9 × 194 / 4800 ≈ 0.0364 and o = (194 − 174.6) / 2 truncates to 9, so the middle of the
    // top wall is at row 9 + 2 = 11.
    const int o = static_cast<int>((194 - 4800 * s) / 2);
    const Colour silver = RgbColour(192, 192, 192);
    EXPECT_EQ(canvas.Pixel(0, 0), colours::White);
    EXPECT_EQ(canvas.Pixel(97, 97), colours::White);
    EXPECT_EQ(canvas.Pixel(97, o + static_cast<int>(75 * s)), silver);
    EXPECT_EQ(canvas.Pixel(o + static_cast<int>(75 * s), 97), silver);
    // Two pixels left of the outer face is already outside the walls.
    EXPECT_EQ(canvas.Pixel(o - 2, 97), colours::White);

    TWalls empty;
    empty.DrawPreview(&canvas);
    // An empty room still clears the canvas, which wipes the previous wall pixel.
    EXPECT_EQ(canvas.Pixel(97, o + static_cast<int>(75 * s)), colours::White);
}

TEST(Walls, NothingToDrawOn) {
    TWalls room;
    MakeRectangle(room, 4500, 4500);
    room.DrawPlan(nullptr);
    // Without a surface no regions are built, so they stay dirty.
    EXPECT_TRUE(room.regionsDirty);
    EXPECT_NE(room.NewGridCreator(), nullptr);
}

}  // namespace
}  // namespace ardelio
