/*
 * Tests the room-shape draft: each shape's entry count and default entries, the parsing of text
 * entries into whole numbers, the rebuild of a rectangle with a corner cut, and the preview
 * drawing. The rebuild reports a corrected cut and a field to focus, and the tests compare its
 * corner list in tenths of the entries, since 450 gives 4500.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/Canvas.h"
#include "scene/RoomDraft.h"

namespace ardelio {
namespace {

using Entries = std::array<int, kRoomDraftFields>;

TEST(RoomDraft, ShapesHaveTheirFieldsAndDefaults) {
    const struct {
        int shape, fields;
        Entries defaults;
    } cases[] = {{0, 3, {450, 450, 0, 0, 0}},
                 {1, 4, {450, 450, 250, 250, 0}},
                 {2, 5, {500, 300, 100, 200, 150}},
                 {3, 5, {500, 500, 100, 100, 200}}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoomDraft::FieldCount(c.shape), c.fields) << c.shape;
        EXPECT_EQ(RoomDraft::Defaults(c.shape), c.defaults) << c.shape;
    }
}

TEST(RoomDraft, EntriesThatAreNoWholeNumberCountAsZero) {
    for (const char* text : {"", "a", "12a", " 1", "-"})
        EXPECT_EQ(RoomDraft::EntryValue(text), 0) << text;
    EXPECT_EQ(RoomDraft::EntryValue("450"), 450);
}

TEST(RoomDraft, ARectanglesCutIsCorrectedAndZeroFieldsAskForTheFocus) {
    const struct {
        Entries entries;
        int correctedC, focus;
        std::vector<IntPoint> corners;
    } cases[] = {
        {{450, 300, 300, 0, 0}, 285, 4, {{2850, 0}, {4500, 0}, {4500, 3000}, {0, 3000}, {0, 2850}}},
        {{450, 450, 50, 7, 7}, -1, -1, {{500, 0}, {4500, 0}, {4500, 4500}, {0, 4500}, {0, 500}}},
        {{0, 450, 10, 7, 7}, 0, 0, {{0, 0}, {0, 0}, {0, 4500}, {0, 4500}}},
    };
    for (const auto& c : cases) {
        RoomDraft draft;
        const RoomDraftOutcome outcome = draft.Rebuild(0, c.entries);
        EXPECT_EQ(outcome.correctedC, c.correctedC) << c.entries[2];
        EXPECT_EQ(outcome.focusField, c.focus) << c.entries[2];
        EXPECT_EQ(draft.Corners(), c.corners) << c.entries[2];
        EXPECT_EQ(draft.Walls().size(), c.corners.size()) << c.entries[2];
    }
}

TEST(RoomDraft, ThePreviewShowsTheWallsOnWhite) {
    RoomDraft draft;
    draft.Rebuild(0, {450, 450, 0, 0, 0});
    Canvas canvas(194, 194);
    draft.DrawPreview(canvas);
    EXPECT_EQ(canvas.Pixel(97, 97), canvas.Pixel(0, 0));  // the floor is white like the margin
    int wallPixels = 0;
    // Counts pixels on the middle row that differ from the corner's colour.
    for (int x = 0; x < 194; ++x)
        wallPixels += canvas.Pixel(x, 97) != canvas.Pixel(0, 0);
    EXPECT_GT(wallPixels, 4);  // the left and the right wall
}

}  // namespace
}  // namespace ardelio
