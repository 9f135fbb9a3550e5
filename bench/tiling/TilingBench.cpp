// Speed of tiling: laying 500 single tiles on one wall and laying them again after its bands
// change (the wall rebuilt with them), laying a tile over a floor of 100 m², and setting out a
// 60 m² floor in herringbone with every cut exact. Prints the
// figures against their goals and against the same work without tiles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "GlobalClasses/ByteStream.h"
#include "catalogue/Tile.h"
#include "platform/Jpeg.h"
#include "scene/ObjectsManager.h"
#include "scene/SceneSetup.h"
#include "scene/TilingController.h"
#include "tiling/PatternLayout.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

constexpr int kSingleTiles = 500;
bool gDrawing = false;

// Tiles whose pictures lie in a folder of their own.
class BenchTiles {
public:
    BenchTiles()
        : folder_(std::filesystem::temp_directory_path() /
                  ("ardelio-tiling-bench-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(folder_);
    }
    ~BenchTiles() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TTile* Make(const std::string& name, int width, int height) {
        auto tile = std::make_unique<TTile>(nullptr);
        tile->name = name;
        tile->width = width;
        tile->height = height;
        const std::vector<std::uint8_t> jpeg =
            EncodeJpeg(Bitmap(width / 5, height / 5, RgbColour(180, 60, 60)), 90);
        WriteFileAtomically((folder_ / (name + ".jpg")).string(), jpeg.data(), jpeg.size());
        tile->SetPicture(folder_.string() + "/", name + ".jpg");
        tiles_.push_back(std::move(tile));
        return tiles_.back().get();
    }

private:
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<TTile>> tiles_;
};

// A rectangular room with an offscreen view (a headless one when OpenGL cannot be had).
struct Room {
    TObjectsManager scene;
    TTileObject3DLayerManager registry;
    TTileLayer3DList list;
    TTilingController controller{scene, registry, list};
    BenchTiles tiles;
    long frameRequests = 0;

    Room(double width, double depth) {
        gDrawing = UseOffscreenView(scene, 320, 240);
        // As in the window: a redraw is a request for the next frame, drawn by the widget later.
        scene.View()->redrawRequest = [this] { ++frameRequests; };
        TWalls& room = *scene.Walls();
        room.AddSegment(Point3(0, 0, 0), Point3(width, 0, 0));
        room.AddSegment(Point3(width, 0, 0), Point3(width, depth, 0));
        room.AddSegment(Point3(width, depth, 0), Point3(0, depth, 0));
        room.AddSegment(Point3(0, depth, 0), Point3(0, 0, 0));
        room.Normalize();
        scene.BuildScene();
    }
    ~Room() { controller.ClearTiling(); }
};

// The first wall, 10 m long, laid with 100 × 100 tiles: 100 columns by 12 rows on its tiled band.
struct TiledWall : Room {
    TWallSegment* wall = nullptr;
    TTile* band = nullptr;
    TTile* decor = nullptr;

    TiledWall() : Room(10000, 4000) {
        wall = scene.Walls()->segments[0].get();
        band = tiles.Make("band", 100, 100);
        decor = tiles.Make("decor", 80, 80);
        controller.ApplyTileToLayer(wall->sceneObject, band, wall->sceneObject->FindLayer(kBandTiled));
        LoadSingleTiles();
    }
    // The stored tiles of a project are what RestoreSingleTiles lays: 500 of them. Removing the
    // tiles drops them from the list, as a user's removal does.
    void LoadSingleTiles() {
        scene.loadedTiles = std::make_unique<TLoadedTileTextureListManager>();
        for (int i = 0; i < kSingleTiles; ++i) {
            auto item = std::make_unique<TLoadedTileTextureListItem>();
            item->kind = 3;
            item->index = 0;
            item->name = kBandTiled;
            item->row = i / 50;
            item->column = 2 * (i % 50);
            item->tile = decor;
            scene.loadedTiles->push_back(std::move(item));
        }
    }
    void Select() {
        TMyOpenGL* view = scene.View();
        view->selectedBase = wall->sceneObject->firstPickName;
        view->selectedLayer = wall->sceneObject->FindLayer(kBandTiled);
    }
};

void BM_LayAndRelay500SingleTiles(benchmark::State& state) {
    TiledWall room;
    TTileSettings settings;
    int round = 0;
    for (auto _ : state) {
        room.controller.RemoveSingleTiles(room.wall->sceneObject, nullptr, "");
        room.LoadSingleTiles();
        room.controller.RestoreSingleTiles(*room.wall);
        room.Select();
        room.controller.TileSettingsOfSelection(settings);
        settings.tiledBand = (++round % 2) ? 1100 : 1200;
        room.controller.ApplyTileSettings(settings);
        benchmark::DoNotOptimize(room.list.Count());
    }
    state.counters["tiles"] = room.list.Count();
}
BENCHMARK(BM_LayAndRelay500SingleTiles)->Unit(benchmark::kMillisecond);

// The baseline: the same band change of the same wall without single tiles.
void BM_BandChangeWithoutSingleTiles(benchmark::State& state) {
    TiledWall room;
    room.scene.loadedTiles.reset();
    TTileSettings settings;
    int round = 0;
    for (auto _ : state) {
        room.Select();
        room.controller.TileSettingsOfSelection(settings);
        settings.tiledBand = (++round % 2) ? 1100 : 1200;
        room.controller.ApplyTileSettings(settings);
    }
}
BENCHMARK(BM_BandChangeWithoutSingleTiles)->Unit(benchmark::kMillisecond);

void BM_ApplyTileToFloor100m2(benchmark::State& state) {
    Room room(10000, 10000);
    TTile* a = room.tiles.Make("floorA", 300, 300);
    TTile* b = room.tiles.Make("floorB", 600, 300);
    TObject3D* floor = room.scene.floorObject;
    int round = 0;
    for (auto _ : state) {
        room.controller.ApplyTileToLayer(floor, (++round % 2) ? a : b, 0);
        benchmark::DoNotOptimize(floor->layers[0]->parameters.textureId);
    }
}
BENCHMARK(BM_ApplyTileToFloor100m2)->Unit(benchmark::kMicrosecond);

// The baseline: setting a texture number on the same floor layer.
void BM_SetFloorTextureOnly(benchmark::State& state) {
    Room room(10000, 10000);
    TObject3D* floor = room.scene.floorObject;
    TTextureManager* manager = room.scene.View()->textureManager.get();
    int round = 0;
    for (auto _ : state) {
        floor->SetLayerTexture(manager, 0, 1 + (++round % 2), 300, 300);
        benchmark::DoNotOptimize(floor->layers[0]->parameters.textureId);
    }
}
BENCHMARK(BM_SetFloorTextureOnly)->Unit(benchmark::kMicrosecond);

// Every tile of a 60 m² floor (8 × 7.5 m with a 1 × 1 m pillar) laid, clipped and counted.
TLayoutRequest Floor60m2(TileLayout layout) {
    TLayoutRequest request;
    request.faces = {{{0, 0}, {8000, 0}, {8000, 3000}, {0, 3000}},
                     {{0, 3000}, {3000, 3000}, {3000, 4000}, {0, 4000}},
                     {{4000, 3000}, {8000, 3000}, {8000, 4000}, {4000, 4000}},
                     {{0, 4000}, {8000, 4000}, {8000, 7625}, {0, 7625}}};
    request.tileWidth = 100;
    request.tileHeight = 600;
    request.layout = layout;
    return request;
}

void BM_LayoutHerringbone60m2(benchmark::State& state) {
    const TLayoutRequest request = Floor60m2(TileLayout::Herringbone);
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutSurface(request).pieces.size());
}
BENCHMARK(BM_LayoutHerringbone60m2)->Unit(benchmark::kMillisecond);

// The baseline: the straight grid of the same tiles.
void BM_LayoutStraight60m2(benchmark::State& state) {
    const TLayoutRequest request = Floor60m2(TileLayout::Straight);
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutSurface(request).pieces.size());
}
BENCHMARK(BM_LayoutStraight60m2)->Unit(benchmark::kMillisecond);

void Line(const std::map<std::string, double>& ms, const char* name, const char* what, double goal,
          const char* baseline) {
    const auto found = ms.find(name);
    if (found == ms.end()) return;
    std::printf("%s: %8.3f ms  goal <= %.1f ms  %.2f of the goal %s\n", what, found->second, goal,
                found->second / goal, found->second <= goal ? "ok" : "MISSED");
    if (const auto base = ms.find(baseline); base != ms.end() && base->second > 0)
        std::printf("    against %s: %.2f times\n", baseline, found->second / base->second);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSummary (wall-clock; %s)\n",
                gDrawing ? "offscreen OpenGL view, redraws requested as the window does"
                         : "no OpenGL: tiles laid without textures");
    Line(reporter.real, "BM_LayAndRelay500SingleTiles",
         "lay 500 single tiles on one wall, change its bands, re-lay", 50, "BM_BandChangeWithoutSingleTiles");
    Line(reporter.real, "BM_ApplyTileToFloor100m2", "ApplyTileToLayer on a floor of 100 m2         ", 5,
         "BM_SetFloorTextureOnly");
    Line(reporter.real, "BM_LayoutHerringbone60m2", "layout of a 60 m2 floor in herringbone 100x600", 50,
         "BM_LayoutStraight60m2");
    return 0;
}
