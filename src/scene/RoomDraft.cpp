/*
 * Wraps a room model so that the room editor can rebuild a shape from five entries in centimetres
 * and read back its walls, corners and preview without handling the model's types. Rebuild drives
 * everything: it rebuilds the owned walls object, records the shape, turns the builder's field
 * marks into draft marks and works out the corner list in millimetres. Walls and DrawPreview read
 * that same walls object, so they always reflect the last Rebuild.
 */
#include "scene/RoomDraft.h"

#include <algorithm>

#include "GlobalClasses/UtilFunctions.h"
#include "platform/Canvas.h"
#include "room/RoomShapes.h"
#include "room/Walls.h"

namespace ardelio {

namespace {

// Maps the builder's marks one to one; Unchanged falls out of the switch, so any value outside the
// three cases also reads as Unchanged.
DraftFieldMark ToDraftMark(EntryMark mark) {
    switch (mark) {
        case EntryMark::Normal:
            return DraftFieldMark::Normal;
        case EntryMark::Zero:
            return DraftFieldMark::Zero;
        case EntryMark::Unchanged:
            break;
    }
    return DraftFieldMark::Unchanged;
}

}  // namespace

// The walls object is made at construction, so room_ is never null and Walls and DrawPreview can
// be called before any Rebuild.
RoomDraft::RoomDraft() : room_(std::make_unique<TWalls>()) {}
RoomDraft::~RoomDraft() = default;

int RoomDraft::FieldCount(int shape) {
    return RoomShape(shape).fieldCount;
}

std::array<int, kRoomDraftFields> RoomDraft::Defaults(int shape) {
    return RoomShape(shape).defaults;
}

int RoomDraft::EntryValue(std::string_view text) {
    return RoomEntryValue(text);
}

RoomDraftOutcome RoomDraft::Rebuild(int shape, const std::array<int, kRoomDraftFields>& centimetres) {
    const RoomShapeOutcome built = BuildRoomShape(*room_, shape, centimetres);
    shape_ = shape;
    RoomDraftOutcome outcome;
    for (int i = 0; i < kRoomDraftFields; ++i)
        outcome.marks[i] = ToDraftMark(built.marks[i]);
    outcome.correctedC = built.correctedC;
    outcome.focusField = built.focusField;
    // The sides in millimetres the room was built from, C corrected as the builder corrects it.
    const int a = centimetres[0] * 10, b = centimetres[1] * 10;
    int c = centimetres[2] * 10;
    if (shape == 0 && !(c < a && c < b)) c = TruncateToInt(std::min(a, b) - room_->thickness);
    // A wall thicker than the shorter side would make c negative, so it is held at zero.
    if (c < 0) c = 0;
    corners_ = RoomShapeCorners(shape, a, b, c, centimetres[3] * 10, centimetres[4] * 10);
    return outcome;
}

std::vector<DraftWall> RoomDraft::Walls() const {
    std::vector<DraftWall> walls;
    for (const auto& segment : room_->segments)
        walls.push_back({{segment->start.x, segment->start.y}, {segment->end.x, segment->end.y}});
    return walls;
}

void RoomDraft::DrawPreview(Canvas& canvas) const {
    room_->DrawPreview(&canvas);
}

}  // namespace ardelio
