#pragma once
// The four room outlines of the room editor, built from the editor's five entries. The editor
// dialog shows the outcome (field colours, the corrected C); the room itself is filled here.

#include <array>
#include <string_view>
#include <vector>

#include "GlobalClasses/PlanPoint.h"
#include "room/Walls.h"

namespace ardelio {

inline constexpr int kRoomShapeCount = 4;

// The letters a shape uses (A to E) and its default entries in centimetres.
struct RoomShapeInfo {
    int fieldCount;
    std::array<int, 5> defaults;
};
const RoomShapeInfo& RoomShape(int shape);

// How a field looks after a rebuild.
enum class EntryMark {
    Unchanged,  // left as it was (a corrected C)
    Normal,     // navy
    Zero,       // red, and the field asks for the focus
};

struct RoomShapeOutcome {
    std::array<EntryMark, 5> marks{};
    // The text field C must show instead of what was typed, or -1 when it stays.
    int correctedC = -1;
    // The last field that asked for the focus (0..4), or -1.
    int focusField = -1;
    // C in centimetres as the field shows it afterwards.
    int shownC = 0;
};

// An entry's text as a whole number; 0 when it is not one (also when empty).
int RoomEntryValue(std::string_view text);

// The corner points of a shape for entries already in millimetres; empty for an unknown shape.
std::vector<IntPoint> RoomShapeCorners(int shape, int a, int b, int c, int d, int e);

// Clears the room and builds the shape from the five entries in centimetres (all five are read
// whatever the shape): a rectangle's C that does not fit is corrected to min(A, B) less the wall
// thickness, zero entries are accepted, and the room is normalised at the end. An unknown shape
// leaves the room empty.
RoomShapeOutcome BuildRoomShape(TWalls& room, int shape, const std::array<int, 5>& centimetres);

}  // namespace ardelio
