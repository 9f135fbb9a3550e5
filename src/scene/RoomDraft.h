#pragma once
// The room the room editor is drawing, for widgets that must not reach the room model: the shape's
// fields and defaults, the outline built from the five entries with what each field shows
// afterwards, and the small preview picture.

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "GlobalClasses/PlanPoint.h"

namespace ardelio {

class Canvas;
class TWalls;

inline constexpr int kRoomDraftShapes = 4;
inline constexpr int kRoomDraftFields = 5;

// How a field looks after a rebuild.
enum class DraftFieldMark {
    Unchanged,  // left as it was (a rectangle's corrected C)
    Normal,     // navy
    Zero,       // red, and the field asks for the focus
};

struct RoomDraftOutcome {
    std::array<DraftFieldMark, kRoomDraftFields> marks{};
    // The text field C must show instead of what was typed, or -1 when it stays.
    int correctedC = -1;
    // The last field that asked for the focus (0..4), or -1.
    int focusField = -1;
};

// One wall of the built room: its inner line in millimetres, after normalising.
struct DraftWall {
    DoublePoint start, end;
};

class RoomDraft {
public:
    RoomDraft();
    ~RoomDraft();
    RoomDraft(const RoomDraft&) = delete;
    RoomDraft& operator=(const RoomDraft&) = delete;

    // How many of the fields A to E the shape uses; its default entries in centimetres.
    static int FieldCount(int shape);
    static std::array<int, kRoomDraftFields> Defaults(int shape);
    // A field's text as a whole number; 0 when it is not one (also when empty).
    static int EntryValue(std::string_view text);

    // Builds the shape afresh from the five entries in centimetres (all five are read whatever
    // the shape) and draws nothing yet.
    RoomDraftOutcome Rebuild(int shape, const std::array<int, kRoomDraftFields>& centimetres);

    int Shape() const { return shape_; }
    // The corner points the outline was built from, millimetres before normalising.
    const std::vector<IntPoint>& Corners() const { return corners_; }
    std::vector<DraftWall> Walls() const;
    // The room's outline on a white canvas, scaled to fit.
    void DrawPreview(Canvas& canvas) const;

private:
    std::unique_ptr<TWalls> room_;
    int shape_ = 0;
    std::vector<IntPoint> corners_;
};

}  // namespace ardelio
