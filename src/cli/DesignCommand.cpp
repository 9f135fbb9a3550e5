// ardelio-cli design: a whole design built from a JSON script through the design controller the
// window uses, then saved as a project with its thumbnail. Any entry that cannot be done is an
// error and nothing is saved.

#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "GlobalClasses/TextTable.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TilesDBLoader.h"
#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "platform/Paths.h"
#include "scene/DesignController.h"

namespace ardelio::cli {

namespace {

using nlohmann::json;

// RunDesign reads its arguments and the JSON script, opens a scene session, and hands both to
// Designer. Designer::Build runs fixed sections: room, wall bands, elements, the 3D build, tiles,
// single tiles and reflection. It then clears the controller's history and runs the "steps" list.
// Each entry becomes one DesignController call whose result goes through Check. Every bad value or
// refusal throws ScriptError through Fail; RunDesign catches it, prints it and exits with 1 before
// Save. Exit code 2 is kept for bad command-line arguments.
constexpr const char* kUsage = "Usage: ardelio-cli design SCRIPT.json --out FILE.npf [--data DIR]\n";

// An entry that cannot be done; its text names the entry.
struct ScriptError {
    // The full text, "ENTRY: WHAT", for example "elements[1]: no element 7 in the catalogue".
    std::string message;
};

// Fail never returns, so the readers below can use their result right after the call. The throw
// unwinds out of Build to the catch in RunDesign.
[[noreturn]] void Fail(const std::string& entry, const std::string& what) {
    throw ScriptError{entry + ": " + what};
}

// A key is missing both when it is absent and when the holder is not an object. In that case the
// fallback is returned if given; otherwise the key is reported missing. Numbers of any JSON kind
// are read as double, and a string such as "3" is refused.
double Number(const json& object, const std::string& entry, const char* key,
              std::optional<double> fallback = {}) {
    if (!object.is_object() || !object.contains(key)) {
        if (fallback) return *fallback;
        Fail(entry, std::string("missing \"") + key + "\"");
    }
    const json& value = object.at(key);
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        Fail(entry, std::string("\"") + key + "\" must be a number");
    return value.get<double>();
}

// Accepts values in ±2147483647 with no fraction. For example 2000000005 passes, while 2.5 and
// -2147483648 are both refused. The fallback goes through Number as a double.
int Whole(const json& object, const std::string& entry, const char* key, std::optional<int> fallback = {}) {
    const double value =
        Number(object, entry, key, fallback ? std::optional<double>(*fallback) : std::nullopt);
    // Identifiers of imported elements lie just below the end of the 32-bit range.
    if (value != std::floor(value) || std::abs(value) > 2147483647.0)
        Fail(entry, std::string("\"") + key + "\" must be a whole number");
    return static_cast<int>(value);
}

// Same missing-key and fallback rule as Number; only JSON strings are accepted.
std::string Text(const json& object, const std::string& entry, const char* key,
                 std::optional<std::string> fallback = {}) {
    if (!object.is_object() || !object.contains(key)) {
        if (fallback) return *fallback;
        Fail(entry, std::string("missing \"") + key + "\"");
    }
    if (!object.at(key).is_string()) Fail(entry, std::string("\"") + key + "\" must be a text");
    return object.at(key).get<std::string>();
}

// An absent list yields a shared empty array, so its loop runs zero times. A present value that is
// not an array is an error named after the key.
const json& List(const json& script, const char* key) {
    static const json empty = json::array();
    if (!script.contains(key)) return empty;
    if (!script.at(key).is_array()) Fail(key, "must be a list");
    return script.at(key);
}

// For example Entry("walls", 2) gives "walls[2]", the prefix of every error about that entry.
std::string Entry(const char* list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// The script, done through the design controller: each entry is one operation, and what the
// controller refuses is an error naming the entry.
class Designer {
public:
    // The controller is built on the session's design. The session and the script are held by
    // reference, so both must outlive the Designer, as they do in RunDesign.
    Designer(SceneSession& session, const json& script)
        : session_(session), controller_(*session.design), script_(script) {}

    void Build() {
        if (!script_.is_object()) Fail("script", "must be a JSON object");
        // Only a JSON true turns force on; a missing key or any other type, even "true" as text,
        // leaves it false.
        force_ =
            script_.contains("force") && script_.at("force").is_boolean() && script_.at("force").get<bool>();
        Room();
        const json& walls = List(script_, "walls");
        for (std::size_t i = 0; i < walls.size(); ++i)
            Bands(walls[i], Entry("walls", i));
        const json& elements = List(script_, "elements");
        for (std::size_t i = 0; i < elements.size(); ++i)
            Place(elements[i], Entry("elements", i));
        // Elements are placed before the 3D build, and tiles and single tiles are laid after it.
        controller_.Build3D(true);
        const json& tiles = List(script_, "tiles");
        for (std::size_t i = 0; i < tiles.size(); ++i)
            LayTile(tiles[i], Entry("tiles", i));
        const json& singles = List(script_, "single-tiles");
        for (std::size_t i = 0; i < singles.size(); ++i)
            LaySingleTile(singles[i], Entry("single-tiles", i));
        // Reflection defaults to 0.94 when absent, and its errors are named "reflection".
        const double reflection = Number(script_, "reflection", "reflection", 0.94);
        Check("reflection", controller_.SetReflectionFactor(static_cast<float>(reflection)));
        // The sections make the design the steps start from.
        controller_.ForgetHistory();
        Steps();
    }

    // error is written only on failure; the result's reason is not passed on.
    bool Save(const std::string& path, std::string& error) {
        const OperationResult saved = controller_.SaveProject(path);
        if (!saved.Succeeded()) error = "cannot save " + path;
        return saved.Succeeded();
    }

private:
    // A refused operation becomes a ScriptError carrying the controller's own reason.
    static void Check(const std::string& entry, const OperationResult& result) {
        if (!result.Succeeded()) Fail(entry, result.reason);
    }

    // "room" and its "shape" are required. Missing dims stay 0, so "dims": [300, 250] gives {300,
    // 250, 0, 0, 0}. is_number_integer refuses 300.0 even though it is whole.
    void Room() {
        if (!script_.contains("room")) Fail("room", "missing");
        const json& room = script_.at("room");
        const int shape = Whole(room, "room", "shape");
        std::array<int, 5> dims{};
        if (room.contains("dims")) {
            const json& list = room.at("dims");
            if (!list.is_array() || list.size() > 5)
                Fail("room", "\"dims\" must be a list of up to five numbers");
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!list[i].is_number_integer() || list[i].get<int>() < 0 || list[i].get<int>() > 999)
                    Fail("room", "\"dims\" are whole centimetres from 0 to 999");
                dims[i] = list[i].get<int>();
            }
        }
        Check("room", controller_.NewRoom(shape, dims));
    }

    int WallIndex(const json& object, const std::string& entry) {
        const int index = Whole(object, entry, "wall");
        // Valid walls are 0 to WallCount()-1 of the design as it stands when the entry is read.
        if (index < 0 || index >= controller_.design().WallCount())
            Fail(entry, "no wall " + std::to_string(index));
        return index;
    }

    // Omitted heights default to the segment's current ones. For example {"wall": 0, "tiled":
    // 1200} changes the tiled height and keeps the decor height.
    void Bands(const json& w, const std::string& entry) {
        const int wall = WallIndex(w, entry);
        TWallSegment* segment = session_.Scene().Walls()->SegmentAt(static_cast<unsigned>(wall));
        const int tiled = Whole(w, entry, "tiled", static_cast<int>(segment->tiledHeight));
        const int decor = Whole(w, entry, "decor", static_cast<int>(segment->decorHeight));
        Check(entry, controller_.SetBands(wall, tiled, decor));
    }

    // The id must name a catalogue element that has base data. An in-wall element needs "wall" and
    // "at". Any other kind needs "x" and "y", has "angle" default to 0, and may not carry "wall".
    // "elevation" is passed on only when present; otherwise it is left empty for the controller.
    void Place(const json& e, const std::string& entry) {
        const int id = Whole(e, entry, "id");
        TElemBase* catalogue = session_.Scene().ElementsDatabase();
        TElement* catalogueElement = catalogue ? catalogue->FindElement(id) : nullptr;
        if (!catalogueElement || !catalogueElement->BaseData())
            Fail(entry, "no element " + std::to_string(id) + " in the catalogue");
        std::optional<float> elevation;
        if (e.contains("elevation")) elevation = static_cast<float>(Number(e, entry, "elevation"));
        if (catalogueElement->BaseData()->placementKind == kPlacementInWall) {
            WallPlacement placement{id, WallIndex(e, entry), Number(e, entry, "at"), elevation, force_};
            Check(entry, controller_.PlaceInWall(placement));
            return;
        }
        if (e.contains("wall")) Fail(entry, "only wall elements (placement kind 3) stand in a wall");
        FreePlacement placement{id,
                                {Number(e, entry, "x"), Number(e, entry, "y")},
                                static_cast<float>(Number(e, entry, "angle", 0.0)),
                                elevation,
                                force_};
        Check(entry, controller_.PlaceElement(placement));
    }

    // The floor takes no wall or band, and its index fields are -1. A wall surface needs "wall"
    // and a "band" name.
    SurfaceRef Surface(const json& t, const std::string& entry) {
        const std::string surface = Text(t, entry, "surface");
        if (surface == "floor") return {SurfaceKind::Floor, -1, -1, std::string(kFloorName)};
        if (surface != "wall") Fail(entry, "\"surface\" must be \"floor\" or \"wall\"");
        const int wall = WallIndex(t, entry);
        return {SurfaceKind::WallBand, -1, wall, Text(t, entry, "band")};
    }

    TTile* FindTile(const json& t, const std::string& entry) {
        TTilesDBLoader* tiles = controller_.design().Services().tiles;
        if (!tiles || !tiles->Manager()) Fail(entry, "the tile catalogue is not loaded");
        const std::string name = Text(t, entry, "tile");
        // "collection" and "producer" are optional and narrow the search by name.
        TTile* tile = tiles->FindTile(name, Text(t, entry, "collection", ""), Text(t, entry, "producer", ""));
        if (!tile) Fail(entry, "no tile \"" + name + "\"");
        return tile;
    }

    // "corner", "centre", "balanced" or [x, y] in the surface's millimetres.
    TTileOrigin Origin(const json& t, const std::string& entry) {
        // With no "origin" key, the default-constructed origin is used.
        if (!t.contains("origin")) return {};
        const json& origin = t.at("origin");
        if (origin.is_array()) {
            if (origin.size() != 2 || !origin[0].is_number() || !origin[1].is_number())
                Fail(entry, "\"origin\" as a point is [x, y] in millimetres");
            const double x = origin[0].get<double>(), y = origin[1].get<double>();
            if (!(std::fabs(x) <= 1e7 && std::fabs(y) <= 1e7)) Fail(entry, "\"origin\" lies beyond the room");
            return {TTileOrigin::Kind::Point, x, y};
        }
        if (!origin.is_string())
            Fail(entry, "\"origin\" must be \"corner\", \"centre\", \"balanced\" or [x, y]");
        const auto named = OriginFromText(origin.get<std::string>());
        // A name that OriginFromText reads as a point is refused, so points come only as [x, y]
        // arrays.
        if (!named || named->kind == TTileOrigin::Kind::Point)
            Fail(entry, "\"origin\" must be \"corner\", \"centre\", \"balanced\" or [x, y]");
        return *named;
    }

    // Rotation and grout default to 0 and the pattern to "straight". The default grout colour name
    // comes from the program's text table. Names are resolved before the controller is called, so
    // an unknown colour or pattern fails without touching the design.
    void LayTile(const json& t, const std::string& entry) {
        TileLaying laying;
        laying.tile = FindTile(t, entry);
        laying.surface = Surface(t, entry);
        laying.rotation = Whole(t, entry, "rotation", 0);
        laying.grout = Whole(t, entry, "grout", 0);
        const std::string colourName = Text(t, entry, "grout-colour", ardelio::Text(98));
        const auto colour = GroutColourNamed(colourName);
        if (!colour) Fail(entry, "no grout colour \"" + colourName + "\"");
        laying.groutColour = *colour;
        const std::string pattern = Text(t, entry, "pattern", "straight");
        const auto layout = LayoutNamed(pattern);
        if (!layout) Fail(entry, "no pattern \"" + pattern + "\"");
        laying.layout = *layout;
        laying.origin = Origin(t, entry);
        OperationResult result = controller_.LayTile(laying);
        // For this one refusal, the session's explanation of why 3D is unavailable is appended to
        // the reason.
        if (result.kind == OperationResult::Kind::Failed && result.reason == "tiles need OpenGL")
            result.reason += ": " + session_.whyNo3D;
        Check(entry, result);
    }

    // All four keys, wall, band, row and column, are required.
    CellRef Cell(const json& s, const std::string& entry) {
        return {WallIndex(s, entry), Text(s, entry, "band"), Whole(s, entry, "row"),
                Whole(s, entry, "column")};
    }

    void LaySingleTile(const json& s, const std::string& entry) {
        TTile* tile = FindTile(s, entry);
        Check(entry, controller_.LaySingleTile(Cell(s, entry), tile));
    }

    // Steps address elements by their number in the design, not by catalogue id, and the number is
    // checked before the operation runs.
    int ElementNumber(const json& step, const std::string& entry) {
        const int number = Whole(step, entry, "element");
        if (!controller_.design().Element(number)) Fail(entry, "no element " + std::to_string(number));
        return number;
    }

    // "place", "tile", "single-tile" and "bands" reuse the section readers, so they take the same
    // keys as the matching sections. Each step must carry an "op" text, and an unknown op stops
    // the script.
    void Steps() {
        const json& steps = List(script_, "steps");
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string entry = Entry("steps", i);
            const json& step = steps[i];
            const std::string op = Text(step, entry, "op");
            if (op == "place")
                Place(step, entry);
            else if (op == "move")
                Check(entry, controller_.MoveElement(ElementNumber(step, entry),
                                                     {Number(step, entry, "x"), Number(step, entry, "y")}));
            else if (op == "turn")
                Check(entry, controller_.TurnElement(ElementNumber(step, entry)));
            else if (op == "raise")
                Check(entry, controller_.RaiseElement(ElementNumber(step, entry)));
            else if (op == "lower")
                Check(entry, controller_.LowerElement(ElementNumber(step, entry)));
            else if (op == "delete")
                Check(entry, controller_.DeleteElement(ElementNumber(step, entry)));
            else if (op == "tile")
                LayTile(step, entry);
            else if (op == "single-tile")
                LaySingleTile(step, entry);
            else if (op == "remove-single-tile")
                Check(entry, controller_.RemoveSingleTile(Cell(step, entry)));
            else if (op == "bands")
                Bands(step, entry);
            else if (op == "undo")
                Check(entry, controller_.Undo());
            else if (op == "redo")
                Check(entry, controller_.Redo());
            else
                Fail(entry, "no operation \"" + op + "\"");
        }
    }

    SceneSession& session_;
    // Held by value, built from the session's design in the constructor.
    DesignController controller_;
    const json& script_;
    // Set once in Build and read by every placement, including placements made in steps.
    bool force_ = false;
};

}  // namespace

int RunDesign(const Args& args) {
    std::string scriptPath, out;
    // The first argument not starting with "--" is the script. An --out or --data with no value
    // after it falls to the error branch. --data is applied as soon as it is read.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--out" && hasValue)
            out = args[++i];
        else if (args[i] == "--data" && hasValue)
            SetDataRoot(args[++i]);
        else if (scriptPath.empty() && !args[i].starts_with("--"))
            scriptPath = args[i];
        else {
            std::cerr << "ardelio-cli design: unexpected argument " << args[i] << '\n' << kUsage;
            return 2;
        }
    }
    if (scriptPath.empty() || out.empty()) {
        std::cerr << "ardelio-cli design: wants SCRIPT.json and --out FILE.npf\n" << kUsage;
        return 2;
    }
    std::ifstream in(scriptPath);
    if (!in) {
        std::cerr << "ardelio-cli design: cannot read " << scriptPath << '\n';
        return 1;
    }
    // With exceptions off, bad JSON yields a discarded value instead of a throw.
    const json script = json::parse(in, nullptr, false);
    if (script.is_discarded()) {
        std::cerr << "ardelio-cli design: " << scriptPath << " is not valid JSON\n";
        return 1;
    }
    std::string error;
    // The session is opened before the script runs; on failure its reason is left in error.
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, 800, 600, error);
    if (!session) {
        std::cerr << "ardelio-cli design: " << error << '\n';
        return 1;
    }
    Designer designer(*session, script);
    // Only ScriptError is caught. Since Build throws before returning, nothing is saved after a
    // failed entry.
    try {
        designer.Build();
    } catch (const ScriptError& failure) {
        std::cerr << failure.message << '\n';
        return 1;
    }
    if (!designer.Save(out, error)) {
        std::cerr << "ardelio-cli design: " << error << '\n';
        return 1;
    }
    std::cout << "saved: " << out << '\n';
    return 0;
}

}  // namespace ardelio::cli
