/*
 * Checks BuildRoomShape, which fills a TWalls with the segments of one of four shapes from five
 * entries A to E given in centimetres. It reports in a RoomShapeOutcome the C it shows, any
 * correction, a mark per entry and which field takes the focus. Corners come out in millimetres.
 * The 150 mm walls put the first inner corner at 150,150, so that the outer outline starts at the
 * origin. RoomShapeCorners and RoomEntryValue are checked alongside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "room/RoomShapes.h"

namespace ardelio {
namespace {

// The inner corners of the room, moved back so that the first corner lies where the shape's
// first point lies.
std::vector<IntPoint> InnerCorners(const TWalls& room, IntPoint first) {
    // Subtracts the first segment's offset from every start, so with {0,0} the 150 mm shift is
    // removed and the defaults compare as plain millimetre corners.
    std::vector<IntPoint> corners;
    const double dx = room.segments.front()->start.x - first.x, dy = room.segments.front()->start.y - first.y;
    for (const auto& s : room.segments)
        corners.push_back({static_cast<int>(s->start.x - dx), static_cast<int>(s->start.y - dy)});
    return corners;
}

TEST(RoomShapes, DefaultsOfEveryShape) {
    const struct {
        int shape;
        std::vector<IntPoint> corners;
    } cases[] = {
        {0, {{0, 0}, {4500, 0}, {4500, 4500}, {0, 4500}}},
        {1, {{0, 0}, {2500, 0}, {2500, 2000}, {4500, 2000}, {4500, 4500}, {0, 4500}}},
        {2,
         {{0, 0},
          {5000, 0},
          {5000, 3000},
          {3500, 3000},
          {3500, 4000},
          {1500, 4000},
          {1500, 3000},
          {0, 3000}}},
        {3,
         {{0, 0},
          {5000, 0},
          {5000, 5000},
          {4000, 5000},
          {4000, 4000},
          {2000, 4000},
          {2000, 5000},
          {0, 5000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        TWalls room;
        const RoomShapeOutcome outcome = BuildRoomShape(room, c.shape, RoomShape(c.shape).defaults);
        EXPECT_EQ(InnerCorners(room, {0, 0}), c.corners);
        // Default entries never need correcting, which is reported as −1.
        EXPECT_EQ(outcome.correctedC, -1);
        EXPECT_EQ(room.segments.back()->end.x, room.segments.front()->start.x);
        // Normalised: the outer outline starts at the origin.
        double minX = 1e9, minY = 1e9;
        for (const auto& s : room.segments) {
            minX = std::min({minX, s->outerStart.x, s->outerEnd.x});
            minY = std::min({minY, s->outerStart.y, s->outerEnd.y});
        }
        EXPECT_EQ(minX, 0);
        EXPECT_EQ(minY, 0);
    }
}

TEST(RoomShapes, FirstRoomOfTheEditor) {
    TWalls room;
    // 450,450 with no cut gives 4500 mm sides inside 150 mm walls, so the inner corners sit at 150
    // and 150 + 4500 = 4650.
    BuildRoomShape(room, 0, {450, 450, 0, 0, 0});
    ASSERT_EQ(room.Count(), 4);
    EXPECT_EQ(room.segments[0]->start.x, 150);
    EXPECT_EQ(room.segments[0]->start.y, 150);
    EXPECT_EQ(room.segments[2]->start.x, 4650);
    EXPECT_EQ(room.segments[2]->start.y, 4650);
}

// C cuts the corner before the closing wall. A C of 50 gives a 500 mm cut, so the first wall is
// 4500 − 500 = 4000 and the closing wall is (500,−500). A C that is too large is held 15 below the
// smaller of A and B (300 → 285, 999 → 435) and marked Unchanged. A C of 0 leaves four walls. With
// A at 0 the correction would fall below 0, so it stays 0.
TEST(RoomShapes, CutCornerOfTheRectangle) {
    const struct {
        std::array<int, 5> entries;
        int segments;
        int shownC;
        int correctedC;
        EntryMark markC;
        IntPoint firstRun;  // end − start of the first wall
        IntPoint lastRun;   // of the closing wall
    } cases[] = {
        {{450, 450, 50, 0, 0}, 5, 50, -1, EntryMark::Normal, {4000, 0}, {500, -500}},
        {{450, 300, 300, 0, 0}, 5, 285, 285, EntryMark::Unchanged, {1650, 0}, {2850, -2850}},
        {{450, 450, 999, 0, 0}, 5, 435, 435, EntryMark::Unchanged, {150, 0}, {4350, -4350}},
        {{450, 450, 0, 0, 0}, 4, 0, -1, EntryMark::Normal, {4500, 0}, {0, -4500}},
        {{0, 450, 0, 0, 0}, 4, 0, 0, EntryMark::Unchanged, {0, 0}, {0, -4500}},  // corrected below 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.entries[0] << "," << c.entries[1] << "," << c.entries[2]);
        TWalls room;
        const RoomShapeOutcome outcome = BuildRoomShape(room, 0, c.entries);
        ASSERT_EQ(room.Count(), c.segments);
        EXPECT_EQ(outcome.shownC, c.shownC);
        EXPECT_EQ(outcome.correctedC, c.correctedC);
        // marks[2] belongs to entry C.
        EXPECT_EQ(outcome.marks[2], c.markC);
        const TWallSegment& first = *room.segments.front();
        const TWallSegment& last = *room.segments.back();
        EXPECT_EQ(first.end.x - first.start.x, c.firstRun.x);
        EXPECT_EQ(first.end.y - first.start.y, c.firstRun.y);
        EXPECT_EQ(last.end.x - last.start.x, c.lastRun.x);
        EXPECT_EQ(last.end.y - last.start.y, c.lastRun.y);
    }
}

TEST(RoomShapes, ZeroEntriesAreMarkedButBuilt) {
    TWalls room;
    // All-zero entries still build shape 1's six walls, each zero long, and every entry is marked
    // Zero.
    const RoomShapeOutcome outcome = BuildRoomShape(room, 1, {0, 0, 0, 0, 0});
    EXPECT_EQ(room.Count(), 6);
    for (const EntryMark mark : outcome.marks)
        EXPECT_EQ(mark, EntryMark::Zero);
    EXPECT_EQ(outcome.focusField, 4);  // the last zero field keeps the focus
    for (const auto& s : room.segments) {
        EXPECT_EQ(s->Length(), 0);
        // Zero-length segments are expected to report angle 90.
        EXPECT_EQ(s->angle, 90);
    }

    const RoomShapeOutcome fine = BuildRoomShape(room, 3, {500, 500, 100, 100, 200});
    // With no zero entry, no field takes the focus.
    EXPECT_EQ(fine.focusField, -1);
    for (const EntryMark mark : fine.marks)
        EXPECT_EQ(mark, EntryMark::Normal);

    // Shape 0 reads and marks D and E too, whatever it shows.
    const RoomShapeOutcome hidden = BuildRoomShape(room, 0, {450, 450, 0, 0, 7});
    EXPECT_EQ(hidden.marks[3], EntryMark::Zero);
    EXPECT_EQ(hidden.marks[4], EntryMark::Normal);
    // D is the only zero field, so the focus goes to index 3.
    EXPECT_EQ(hidden.focusField, 3);
}

// Crossing outlines are not refused; only the segment count is checked.
TEST(RoomShapes, CrossingWallsAreBuiltAsTheyAre) {
    TWalls room;
    BuildRoomShape(room, 1, {450, 450, 250, 600, 0});  // D wider than A
    EXPECT_EQ(room.Count(), 6);
    BuildRoomShape(room, 2, {300, 300, 100, 500, 150});  // a bay wider than the room
    EXPECT_EQ(room.Count(), 8);
}

TEST(RoomShapes, UnknownShapeLeavesTheRoomEmpty) {
    TWalls room;
    BuildRoomShape(room, 0, {450, 450, 0, 0, 0});
    // An unknown shape clears the four segments left by the first call.
    BuildRoomShape(room, 7, {450, 450, 0, 0, 0});
    EXPECT_EQ(room.Count(), 0);
    // A negative shape gives no corners at all.
    EXPECT_TRUE(RoomShapeCorners(-1, 1, 1, 1, 1, 1).empty());
}

// Only text made of digits alone counts. Empty text, letters, trailing letters and a leading space
// all read 0, while leading zeros are accepted.
TEST(RoomShapes, EntryTexts) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"", 0}, {"450", 450}, {"abc", 0}, {"4a", 0}, {"007", 7}, {" 5", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoomEntryValue(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace ardelio
