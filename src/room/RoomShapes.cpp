/*
 * Turns the room editor's entries into a closed outline of wall segments. BuildRoomShape converts
 * the centimetre entries to millimetres, marks each field, and corrects or clamps C. It then adds
 * one segment per side of the loop that RoomShapeCorners returns and normalises the room.
 * RoomShape and RoomEntryValue serve the editor's default entries and its typed text.
 */
#include "room/RoomShapes.h"

#include <algorithm>
#include <charconv>

#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

namespace {

constexpr std::array<RoomShapeInfo, kRoomShapeCount> kShapes = {{
    {3, {450, 450, 0, 0, 0}},
    {4, {450, 450, 250, 250, 0}},
    {5, {500, 300, 100, 200, 150}},
    {5, {500, 500, 100, 100, 200}},
}};

}  // namespace

const RoomShapeInfo& RoomShape(int shape) {
    // A shape outside 0 to 3 is clamped: −2 reads as shape 0 and 7 reads as shape 3.
    return kShapes[static_cast<std::size_t>(std::clamp(shape, 0, kRoomShapeCount - 1))];
}

int RoomEntryValue(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything after the digits, as in "12cm", gives 0, as does a number too large for int; a
    // leading minus sign is read.
    if (ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

std::vector<IntPoint> RoomShapeCorners(int shape, int a, int b, int c, int d, int e) {
    switch (shape) {
        case 0:
            if (c == 0) return {{0, 0}, {a, 0}, {a, b}, {0, b}};
            return {{c, 0}, {a, 0}, {a, b}, {0, b}, {0, c}};
        case 1:
            return {{0, 0}, {d, 0}, {d, b - c}, {a, b - c}, {a, b}, {0, b}};
        case 2:
            return {{0, 0},         {a, 0}, {a, b}, {a - e, b}, {a - e, b + c}, {a - d - e, b + c},
                    {a - d - e, b}, {0, b}};
        case 3:
            return {{0, 0},         {a, 0}, {a, b}, {a - c, b}, {a - c, b - d}, {a - c - e, b - d},
                    {a - c - e, b}, {0, b}};
        default:
            return {};
    }
}

RoomShapeOutcome BuildRoomShape(TWalls& room, int shape, const std::array<int, 5>& centimetres) {
    RoomShapeOutcome outcome;
    room.Clear();
    std::array<int, 5> mm{};
    for (int i = 0; i < 5; ++i)
        mm[i] = centimetres[i] * 10;
    // Fields are marked in order, so the focus ends on the last zero field.
    const auto mark = [&](int field) {
        const bool zero = mm[field] == 0;
        outcome.marks[field] = zero ? EntryMark::Zero : EntryMark::Normal;
        if (zero) outcome.focusField = field;
    };
    mark(0);
    mark(1);

    const int a = mm[0], b = mm[1];
    int& c = mm[2];
    outcome.shownC = centimetres[2];
    if (shape == 0) {
        if (c < a && c < b) {
            outcome.marks[2] = EntryMark::Normal;
        } else {
            // A cut corner must leave some of both walls it cuts into.
            outcome.marks[2] = EntryMark::Unchanged;
            // Example: A 300, B 200 and C 250 cm with a 100 mm wall: the field shows 190 and C
            // becomes 1900 mm.
            outcome.shownC = std::min(a, b) / 10 - TruncateToInt(room.thickness * 0.1);
            outcome.correctedC = outcome.shownC;
            c = TruncateToInt(std::min(a, b) - room.thickness);
        }
    } else {
        mark(2);
    }
    // A negative C is held at 0; for shape 0 that gives the plain rectangle.
    if (c < 0) {
        outcome.shownC = 0;
        outcome.correctedC = 0;
        c = 0;
    }
    mark(3);
    mark(4);

    const std::vector<IntPoint> corners = RoomShapeCorners(shape, a, b, c, mm[3], mm[4]);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The last corner joins back to the first, closing the outline; an unknown shape adds no
        // segments.
        const IntPoint p = corners[i], q = corners[(i + 1) % corners.size()];
        room.AddSegment(Point3(p.x, p.y, 0), Point3(q.x, q.y, 0));
    }
    room.Normalize();
    return outcome;
}

}  // namespace ardelio
