// ardelio-cli room and wall: the room editor's outlines and what one wall of them cuts, without
// a window.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Element.h"
#include "cli/CliCommands.h"
#include "room/RoomShapes.h"
#include "room/Walls.h"

namespace ardelio::cli {

namespace {

// Builds a room from a shape number and up to five dimensions with BuildRoomShape. The room
// command then prints its wall segments. The wall command instead takes one wall, places openings
// on it, and prints how it splits into tiled, decor and painted pieces and the area of each layer
// of its 3D object. Both commands share ParseRoomArgs, which removes --shape and --dims and leaves
// the rest to the command; ParseNumber and ParseList demand that the whole text parses, and Mm,
// Pair and Ranges format lengths for output.
constexpr std::string_view kRoomUsage = "usage: ardelio-cli room --shape N [--dims A,B,C,D,E]\n";
constexpr std::string_view kWallUsage =
    "usage: ardelio-cli wall --shape N [--dims A,B,C,D,E] --wall I [--opening X,ELEVATION,WIDTH,HEIGHT ...]"
    " [--tiled H] [--decor H]\n";

template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    // The whole text must be the number, so "12a" and "" fail. For floating types from_chars also
    // takes "inf" and "nan", which the isfinite test refuses.
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

template <typename T>
std::optional<std::vector<T>> ParseList(std::string_view text) {
    // Splits at each comma: "10,20,30" gives {10, 20, 30}. An empty item, as in "1,,2" or a
    // trailing comma, fails the whole list.
    std::vector<T> values;
    while (true) {
        const auto comma = text.find(',');
        const auto value = ParseNumber<T>(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) return values;
        text.remove_prefix(comma + 1);
    }
}

// Whole millimetres when whole, else one decimal.
std::string Mm(double value) {
    // For example, 1200.0 prints "1200" and 12.34 prints "12.3".
    if (value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The z coordinate is left out.
std::string Pair(const Point3& p) {
    return Mm(p.x) + "," + Mm(p.y);
}

struct RoomArgs {
    // -1 marks a shape not given; dims start at zero, and dimsGiven tells given values apart from
    // the shape's defaults.
    int shape = -1;
    std::array<int, 5> dims{};
    bool dimsGiven = false;
};

// Takes --shape and --dims out of args; the rest is left for the caller. Empty on success, else
// the message of the error.
std::string ParseRoomArgs(std::vector<std::string>& args, RoomArgs& room) {
    std::vector<std::string> rest;
    // Options may come in any order and a later one wins. Every other argument, flags and their
    // values alike, is copied to rest in order.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--shape") {
            if (!hasValue) return "--shape wants a number";
            const auto shape = ParseNumber<int>(args[++i]);
            if (!shape || *shape < 0 || *shape >= kRoomShapeCount) return "--shape wants 0, 1, 2 or 3";
            room.shape = *shape;
        } else if (arg == "--dims") {
            if (!hasValue) return "--dims wants A,B,C,D,E";
            const auto dims = ParseList<int>(args[++i]);
            // Fewer than five values fill only the leading fields and leave the rest as they were,
            // zero by default: "--dims 300,400" gives {300, 400, 0, 0, 0}. The shape defaults are
            // used only when --dims is absent.
            if (!dims || dims->size() > 5) return "--dims wants up to five whole centimetres, A,B,C,D,E";
            for (std::size_t k = 0; k < dims->size(); ++k) {
                // The editor's fields take three digits.
                if ((*dims)[k] < 0 || (*dims)[k] > 999) return "--dims values run from 0 to 999";
                room.dims[k] = (*dims)[k];
            }
            room.dimsGiven = true;
        } else {
            rest.push_back(arg);
        }
    }
    if (room.shape < 0) return "--shape is required";
    if (!room.dimsGiven) room.dims = RoomShape(room.shape).defaults;
    // args is replaced only on success; on any error the caller's list is left as given.
    args = std::move(rest);
    return {};
}

// Reads four floats and prints them as two ranges, "a-b,c-d".
std::string Ranges(const float* r) {
    return Mm(r[0]) + "-" + Mm(r[1]) + "," + Mm(r[2]) + "-" + Mm(r[3]);
}

// The area of a flat quad (or of the triangle a repeated corner leaves).
double QuadArea(const TFace3D& face) {
    const Point3* v = face.vertices;
    // Half the length of the cross product of the two diagonals is the area of a planar quad. For
    // the unit square (0,0),(1,0),(1,1),(0,1), the diagonals are (1,1,0) and (-1,1,0), their cross
    // product is (0,0,2), and the area is 1.
    const double ax = v[2].x - v[0].x, ay = v[2].y - v[0].y, az = v[2].z - v[0].z;
    const double bx = v[3].x - v[1].x, by = v[3].y - v[1].y, bz = v[3].z - v[1].z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::sqrt(cx * cx + cy * cy + cz * cz) / 2;
}

struct Opening {
    // All in millimetres; x is measured along the wall from the segment's start.
    double x, elevation, width, height;
};

}  // namespace

int RunRoom(const Args& arguments) {
    // Copied, since ParseRoomArgs rewrites the list it gets.
    Args args = arguments;
    RoomArgs parsed;
    if (const std::string error = ParseRoomArgs(args, parsed); !error.empty())
        return UsageError("room", error, kRoomUsage);
    if (!args.empty()) return UsageError("room", "unexpected argument '" + args.front() + "'", kRoomUsage);

    TWalls room;
    const RoomShapeOutcome outcome = BuildRoomShape(room, parsed.shape, parsed.dims);
    std::cout << "shape: " << parsed.shape << '\n';
    std::cout << "corrected-C: " << outcome.shownC << '\n';
    std::cout << "segments: " << room.Count() << '\n';
    for (int i = 0; i < room.Count(); ++i) {
        const TWallSegment& s = *room.segments[i];
        char length[64];
        // The length always shows one decimal, unlike the Mm values.
        std::snprintf(length, sizeof length, "%.1f", s.Length());
        std::cout << "segment " << i << ": start=" << Pair(s.start) << " end=" << Pair(s.end)
                  << " outer-start=" << Pair(s.outerStart) << " outer-end=" << Pair(s.outerEnd)
                  << " angle=" << static_cast<int>(s.angle) << " length=" << length << '\n';
    }
    std::cout << "max: " << Mm(room.MaxX()) << ' ' << Mm(room.MaxY()) << '\n';
    std::cout << "floor-triangles: " << room.FloorPolygon().size() << '\n';
    return 0;
}

int RunWall(const Args& arguments) {
    Args args = arguments;
    RoomArgs parsed;
    if (const std::string error = ParseRoomArgs(args, parsed); !error.empty())
        return UsageError("wall", error, kWallUsage);
    std::optional<int> wallIndex;
    std::vector<Opening> openings;
    float tiled = 1200, decor = 100;
    // Every option here takes a value, so a lone trailing argument is reported as wanting a value
    // even when it is unknown.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (i + 1 >= args.size()) return UsageError("wall", "'" + arg + "' wants a value", kWallUsage);
        const std::string& value = args[++i];
        if (arg == "--wall") {
            wallIndex = ParseNumber<int>(value);
            if (!wallIndex) return UsageError("wall", "--wall wants a segment number", kWallUsage);
        } else if (arg == "--opening") {
            const auto numbers = ParseList<double>(value);
            if (!numbers || numbers->size() != 4)
                return UsageError("wall", "--opening wants X,ELEVATION,WIDTH,HEIGHT in millimetres",
                                  kWallUsage);
            openings.push_back({(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]});
        } else if (arg == "--tiled" || arg == "--decor") {
            const auto height = ParseNumber<float>(value);
            if (!height) return UsageError("wall", arg + " wants a height in millimetres", kWallUsage);
            (arg == "--tiled" ? tiled : decor) = *height;
        } else {
            return UsageError("wall", "unexpected argument '" + arg + "'", kWallUsage);
        }
    }
    if (!wallIndex) return UsageError("wall", "--wall is required", kWallUsage);

    TWalls room;
    BuildRoomShape(room, parsed.shape, parsed.dims);
    // A negative index is refused before the cast, which would otherwise turn it into a huge
    // unsigned number.
    TWallSegment* segment = *wallIndex >= 0 ? room.SegmentAt(static_cast<unsigned>(*wallIndex)) : nullptr;
    if (!segment)
        return UsageError("wall", "the room has " + std::to_string(room.Count()) + " walls, numbered from 0",
                          kWallUsage);
    // Set before BuildHeights and BuildObject, which read tiledHeight and decorHeight back from
    // the segment.
    segment->SetBandHeights(tiled, decor);

    // Each opening is a wall element placed on the plan at scale 1 with no offset, so that its
    // plan position is its room position less the wall thickness.
    std::vector<std::unique_ptr<TElement>> catalogue;
    std::vector<std::unique_ptr<TElementEx>> placed;
    const double length = segment->Length();
    // Unit direction of the wall; a zero-length wall gives (0,0), which puts every opening at its
    // start.
    const double ux = length > 0 ? (segment->end.x - segment->start.x) / length : 0;
    const double uy = length > 0 ? (segment->end.y - segment->start.y) / length : 0;
    for (const Opening& opening : openings) {
        auto element = std::make_unique<TElement>();
        TElementDaneBazowe* base = element->BaseData();
        base->width = static_cast<float>(opening.width);
        base->height = static_cast<float>(opening.height);
        base->mountingHeight = static_cast<float>(opening.elevation);
        base->placementKind = kPlacementInWall;
        auto wallElement = std::make_unique<TElementEx>(element.get());
        wallElement->width = base->width;
        wallElement->height = base->height;
        wallElement->elevation = base->mountingHeight;
        // For example, a wall from (100,0) to (3100,0) with a thickness of 100 puts an opening at
        // x = 500 on the plan at (500,-100).
        wallElement->x = static_cast<float>(segment->start.x + opening.x * ux - room.thickness);
        wallElement->y = static_cast<float>(segment->start.y + opening.x * uy - room.thickness);
        // The segment keeps only raw pointers: placed owns the TElementEx objects, and catalogue
        // keeps alive the TElement each one was made from.
        segment->elements.Add(wallElement.get());
        catalogue.push_back(std::move(element));
        placed.push_back(std::move(wallElement));
    }

    const auto [low, high] = segment->BuildHeights(segment->tiledHeight, segment->decorHeight);
    int revealCount = 0;
    // revealCount is filled in by the call but not printed.
    const std::vector<TPoints3DSet> pieces = segment->SplitAtOpenings(0, 0, 1, low, high, revealCount);
    std::cout << "pieces: " << pieces.size() << '\n';
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        std::cout << "piece " << k << ": tiled=" << Ranges(pieces[k].tiledRanges)
                  << " decor=" << Ranges(pieces[k].decorRanges)
                  << " painted=" << Ranges(pieces[k].paintedRanges) << '\n';
    }
    const std::unique_ptr<TObject3D> object =
        segment->BuildObject(0, 0, 1, segment->tiledHeight, segment->decorHeight);
    if (!object) {
        std::cerr << "ardelio-cli wall: the wall could not be built\n";
        return 1;
    }
    for (const auto& layer : object->layers) {
        double area = 0;
        for (const auto& face : layer->faces)
            area += QuadArea(*face);
        std::cout << "layer " << layer->Name() << ": faces=" << layer->faces.size()
                  << " area=" << static_cast<long long>(std::llround(area)) << '\n';
    }
    // Takes the raw pointers off the segment before placed and catalogue destroy what they point
    // to at return.
    segment->elements.Clear();
    return 0;
}

}  // namespace ardelio::cli
