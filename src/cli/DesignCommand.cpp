// ardelio-cli design: a whole design built from a JSON script through the scene's own operations
// (room editor shape, placement and collision rules, tile drops and tile settings), then saved as
// a project with its thumbnail. Any entry that cannot be done is an error and nothing is saved.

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
#include "room/RoomShapes.h"
#include "scene/ProjectFile.h"
#include "scene/TilingController.h"

namespace ardelio::cli {

namespace {

using nlohmann::json;

constexpr const char* kUsage = "Usage: ardelio-cli design SCRIPT.json --out FILE.npf [--data DIR]\n";

// An entry that cannot be done; its text names the entry.
struct ScriptError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& entry, const std::string& what) {
    throw ScriptError{entry + ": " + what};
}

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

int Whole(const json& object, const std::string& entry, const char* key, std::optional<int> fallback = {}) {
    const double value =
        Number(object, entry, key, fallback ? std::optional<double>(*fallback) : std::nullopt);
    if (value != std::floor(value) || std::abs(value) > 1e9)
        Fail(entry, std::string("\"") + key + "\" must be a whole number");
    return static_cast<int>(value);
}

std::string Text(const json& object, const std::string& entry, const char* key,
                 std::optional<std::string> fallback = {}) {
    if (!object.is_object() || !object.contains(key)) {
        if (fallback) return *fallback;
        Fail(entry, std::string("missing \"") + key + "\"");
    }
    if (!object.at(key).is_string()) Fail(entry, std::string("\"") + key + "\" must be a text");
    return object.at(key).get<std::string>();
}

const json& List(const json& script, const char* key) {
    static const json empty = json::array();
    if (!script.contains(key)) return empty;
    if (!script.at(key).is_array()) Fail(key, "must be a list");
    return script.at(key);
}

std::string Entry(const char* list, std::size_t index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

// The grout colours of the band dialog by name, or #RRGGBB.
std::optional<Colour> GroutColour(const std::string& name) {
    static const Colour kList[] = {
        RgbColour(255, 255, 255), RgbColour(0, 0, 0),       RgbColour(128, 128, 128),
        RgbColour(160, 160, 164), RgbColour(192, 192, 192), RgbColour(226, 183, 148),
        RgbColour(0, 0, 255),     RgbColour(0, 128, 0),     RgbColour(255, 0, 0),
        RgbColour(255, 255, 0),   RgbColour(133, 49, 33)};
    for (int i = 0; i < 11; ++i)
        if (name == ardelio::Text(98 + i)) return kList[i];
    if (name.size() == 7 && name[0] == '#') {
        unsigned value = 0;
        std::istringstream in(name.substr(1));
        if ((in >> std::hex >> value) && in.eof())
            return RgbColour(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value));
    }
    return std::nullopt;
}

class Designer {
public:
    Designer(SceneSession& session, const json& script)
        : session_(session), scene_(*session.scene), script_(script) {}

    void Build() {
        if (!script_.is_object()) Fail("script", "must be a JSON object");
        force_ =
            script_.contains("force") && script_.at("force").is_boolean() && script_.at("force").get<bool>();
        Room();
        Walls();
        Elements();
        CentreCamera(scene_);
        scene_.BuildScene();
        Tiles();
        SingleTiles();
        const double reflection = Number(script_, "reflection", "reflection", 0.94);
        if (reflection < 0 || reflection > 1) Fail("reflection", "must lie from 0 to 1");
        SetReflectionFactor(static_cast<float>(reflection));
    }

    bool Save(const std::string& path, std::string& error) {
        scene_.DeselectAll();
        scene_.RedrawPlan();
        if (!scene_.sceneBuilt) scene_.BuildScene();
        JpegImage thumbnail;
        if (MakeProjectThumbnail(scene_.Plan()->BackBuffer(), thumbnail)) scene_.thumbnail = &thumbnail;
        const bool saved = SaveProjectFile(scene_, path, &error);
        scene_.thumbnail = nullptr;
        return saved;
    }

private:
    void Room() {
        if (!script_.contains("room")) Fail("room", "missing");
        const json& room = script_.at("room");
        const int shape = Whole(room, "room", "shape");
        if (shape < 0 || shape >= kRoomShapeCount) Fail("room", "no shape " + std::to_string(shape));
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
        // A new room, as the main window makes one from the editor.
        TTilingController(scene_).ClearTiling();
        scene_.Clear();
        auto walls = std::make_unique<TWalls>();
        BuildRoomShape(*walls, shape, dims);
        if (walls->Count() < 3) Fail("room", "has no walls");
        scene_.SetWalls(std::move(walls));
        scene_.RedrawPlan();
    }

    TWallSegment* WallAt(const json& object, const std::string& entry) {
        const int index = Whole(object, entry, "wall");
        TWallSegment* wall = index >= 0 ? scene_.Walls()->SegmentAt(static_cast<unsigned>(index)) : nullptr;
        if (!wall) Fail(entry, "no wall " + std::to_string(index));
        return wall;
    }

    void Walls() {
        const json& walls = List(script_, "walls");
        for (std::size_t i = 0; i < walls.size(); ++i) {
            const std::string entry = Entry("walls", i);
            TWallSegment* wall = WallAt(walls[i], entry);
            const int tiled = Whole(walls[i], entry, "tiled", static_cast<int>(wall->tiledHeight));
            const int decor = Whole(walls[i], entry, "decor", static_cast<int>(wall->decorHeight));
            if (tiled < 0 || decor < 0 || tiled + decor > kPaintedBandTop)
                Fail(entry, "bands must be at least 0 and together at most 2600");
            wall->SetBandHeights(static_cast<float>(tiled), static_cast<float>(decor));
        }
    }

    float PlanX(double mm) const {
        return static_cast<float>((mm - scene_.Walls()->thickness) * scene_.planScale + scene_.planOffsetX);
    }
    float PlanY(double mm) const {
        return static_cast<float>((mm - scene_.Walls()->thickness) * scene_.planScale + scene_.planOffsetY);
    }

    void Elements() {
        const json& elements = List(script_, "elements");
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const std::string entry = Entry("elements", i);
            const json& e = elements[i];
            const int id = Whole(e, entry, "id");
            TElement* catalogueElement = scene_.ElementsDatabase()->FindElement(id);
            if (!catalogueElement) Fail(entry, "no element " + std::to_string(id) + " in the catalogue");
            const TElementDaneBazowe& data = *catalogueElement->BaseData();
            const float elevation = static_cast<float>(Number(e, entry, "elevation", data.mountingHeight));
            TElementEx* placed = scene_.AddElement(catalogueElement, false);
            if (data.placementKind == kPlacementInWall) {
                TWallSegment* wall = WallAt(e, entry);
                const double at = Number(e, entry, "at");
                const double length = std::hypot(wall->end.x - wall->start.x, wall->end.y - wall->start.y);
                if (at < 0 || at > length) Fail(entry, "\"at\" lies outside the wall");
                // Across the wall: on the middle line of its thickness, turned to it.
                const IntPoint out = OutwardOffset(
                    {TruncateToInt(wall->start.x), TruncateToInt(wall->start.y)},
                    {TruncateToInt(wall->end.x), TruncateToInt(wall->end.y)}, scene_.Walls()->thickness);
                const double x = wall->start.x + (wall->end.x - wall->start.x) * at / length + out.x / 2.0;
                const double y = wall->start.y + (wall->end.y - wall->start.y) * at / length + out.y / 2.0;
                placed->x = PlanX(x);
                placed->y = PlanY(y);
                int angle = TruncateToInt(360 - wall->angle);
                placed->SetAngle(static_cast<float>(angle == 360 ? 0 : angle));
            } else {
                if (e.contains("wall")) Fail(entry, "only wall elements (placement kind 3) stand in a wall");
                placed->x = PlanX(Number(e, entry, "x"));
                placed->y = PlanY(Number(e, entry, "y"));
                placed->SetAngle(
                    static_cast<float>(std::fmod(std::fmod(Number(e, entry, "angle", 0.0), 360) + 360, 360)));
            }
            placed->elevation = elevation;
            scene_.RedrawPlan();
            if (!placed->PlanBitmap(scene_.planScale)) Fail(entry, "the element has no plan picture");
            if (data.placementKind == kPlacementInWall) scene_.AttachToWalls(placed);
            const bool misplaced = scene_.IsMisplaced(placed);
            const bool collides =
                data.placementKind != kPlacementNoCollision && scene_.CollidesWithElements(placed);
            placed->colliding = misplaced;
            if (!force_ && misplaced) Fail(entry, "misplaced");
            if (!force_ && collides) Fail(entry, "collides");
        }
        scene_.RedrawPlan();
    }

    // The 3D object and layer of a surface entry.
    std::pair<TObject3D*, int> Surface(const json& t, const std::string& entry, std::string& band) {
        const std::string surface = Text(t, entry, "surface");
        if (surface == "floor") {
            band = std::string(kFloorName);
            TObject3D* floor = scene_.floorObject;
            if (!floor || floor->FindLayer(band) < 0) Fail(entry, "the room has no floor");
            return {floor, floor->FindLayer(band)};
        }
        if (surface != "wall") Fail(entry, "\"surface\" must be \"floor\" or \"wall\"");
        TWallSegment* wall = WallAt(t, entry);
        band = Text(t, entry, "band");
        if (TWallSegment::BandIndex(band) < 0) Fail(entry, "no band " + band);
        band = std::string(TWallSegment::BandIndex(band) == 0   ? kBandTiled
                           : TWallSegment::BandIndex(band) == 1 ? kBandDecor
                                                                : kBandPainted);
        if (!wall->sceneObject || wall->sceneObject->FindLayer(band) < 0)
            Fail(entry, "the wall has no band " + band);
        return {wall->sceneObject, wall->sceneObject->FindLayer(band)};
    }

    TTile* FindTile(const json& t, const std::string& entry) {
        if (!TTilesDBLoader::Instance().Manager()) Fail(entry, "the tile catalogue is not loaded");
        const std::string name = Text(t, entry, "tile");
        TTile* tile = TTilesDBLoader::Instance().FindTile(name, Text(t, entry, "collection", ""),
                                                          Text(t, entry, "producer", ""));
        if (!tile) Fail(entry, "no tile \"" + name + "\"");
        return tile;
    }

    void Tiles() {
        const json& tiles = List(script_, "tiles");
        TTilingController controller(scene_);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const std::string entry = Entry("tiles", i);
            const json& t = tiles[i];
            TTile* tile = FindTile(t, entry);
            std::string band;
            const auto [object, layerIndex] = Surface(t, entry, band);
            const int rotation = Whole(t, entry, "rotation", 0);
            if (rotation % 90 != 0 || rotation < 0 || rotation > 270)
                Fail(entry, "rotation must be 0, 90, 180 or 270");
            const int grout = Whole(t, entry, "grout", 0);
            if (grout < 0 || grout > 6 || grout % 2 != 0) Fail(entry, "grout must be 0, 2, 4 or 6");
            const std::string colourName = Text(t, entry, "grout-colour", ardelio::Text(98));
            const auto colour = GroutColour(colourName);
            if (!colour) Fail(entry, "no grout colour \"" + colourName + "\"");
            TTextureManager* manager = controller.TextureManager();
            if (!manager) Fail(entry, "tiles need OpenGL: " + session_.whyNo3D);
            const TileBaseFlags flags = BaseFlagsFor(band);
            TTileTexture* texture = tile->Texture(manager, rotation, grout, *colour, flags.turn90,
                                                  flags.mirrorHorizontally, false);
            if (!texture) Fail(entry, "the tile's picture cannot be had");
            controller.ApplyTileToLayer(object, tile, layerIndex, texture);
            if (!controller.registry.FindSurfaceTile(
                    controller.KeyOf(object, object->layers[layerIndex].get()), band))
                Fail(entry, "the tile was not laid");
        }
    }

    void SingleTiles() {
        const json& singles = List(script_, "single-tiles");
        TTilingController controller(scene_);
        for (std::size_t i = 0; i < singles.size(); ++i) {
            const std::string entry = Entry("single-tiles", i);
            const json& s = singles[i];
            TTile* tile = FindTile(s, entry);
            TWallSegment* wall = WallAt(s, entry);
            const std::string bandName = Text(s, entry, "band");
            const int bandIndex = TWallSegment::BandIndex(bandName);
            if (bandIndex < 0) Fail(entry, "no band " + bandName);
            const std::string_view band = bandIndex == 0   ? kBandTiled
                                          : bandIndex == 1 ? kBandDecor
                                                           : kBandPainted;
            if (!controller.registry.FindSurfaceTile(wall, band)) Fail(entry, "the band has no tile laid");
            TVirtualGridCreator* creator = wall->GridCreator(band);
            const int row = Whole(s, entry, "row"), column = Whole(s, entry, "column");
            if (!creator || row < 0 || column < 0 || row >= creator->RowCount() ||
                column >= creator->ColumnCount())
                Fail(entry, "no such cell in the band");
            // Laid as the project's single tiles are: on its cell, in the band's variant.
            auto item = std::make_unique<TLoadedTileTextureListItem>();
            item->kind = 3;
            item->index = scene_.Walls()->IndexOf(wall);
            item->name = std::string(band);
            item->tileName = tile->name;
            item->tile = tile;
            item->row = row;
            item->column = column;
            const int before = controller.list.Count();
            scene_.loadedTiles = std::make_unique<TLoadedTileTextureListManager>();
            scene_.loadedTiles->push_back(std::move(item));
            controller.RestoreSingleTiles(*wall);
            scene_.loadedTiles.reset();
            if (controller.list.Count() == before)
                Fail(entry, "cannot be laid there (an opening or outside the wall)");
        }
    }

    SceneSession& session_;
    TObjectsManager& scene_;
    const json& script_;
    bool force_ = false;
};

}  // namespace

int RunDesign(const Args& args) {
    std::string scriptPath, out;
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
    const json script = json::parse(in, nullptr, false);
    if (script.is_discarded()) {
        std::cerr << "ardelio-cli design: " << scriptPath << " is not valid JSON\n";
        return 1;
    }
    std::string error;
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, 800, 600, error);
    if (!session) {
        std::cerr << "ardelio-cli design: " << error << '\n';
        return 1;
    }
    Designer designer(*session, script);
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
