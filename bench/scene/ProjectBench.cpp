// Saving and loading a large project with the catalogues already loaded: 100 walls, 1,000 placed
// elements and 2,000 single tiles. Goal: each within 100 ms. The baseline is copying the same
// bytes once, so the ratios show the cost of the format's work over plain memory traffic.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <numbers>

#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "scene/ProjectFile.h"
#include "scene/SceneSetup.h"
#include "tiling/TileLayer3DList.h"

namespace {

using namespace ardelio;

constexpr int kWalls = 100;
constexpr int kElements = 1000;
constexpr int kSingleTiles = 2000;

struct BigProject {
    TListaBaz databases;
    std::unique_ptr<TObjectsManager> scene;
    std::vector<std::uint8_t> bytes;
    int singleTiles = 0;
    bool ready = false;

    BigProject() {
        const auto root = std::filesystem::temp_directory_path() / "ardelio-bench-project";
        std::filesystem::create_directories(root / "data");
        SetDataRoot((root / "data").string());
        SetConfigDir((root / "config").string());
        InstallUiHooks(std::make_unique<ScriptedUiHooks>());
        if (!InstallSampleCatalogueIfMissing((root / "data").string()) ||
            !TTilesDBLoader::Instance().LoadTiles())
            return;
        scene = std::make_unique<TObjectsManager>();
        scene->LoadElementsDatabase(AddDefaultDatabaseEntry(databases));
        UseOffscreenPlan(*scene, 1000, 700);
        TWalls& room = *scene->Walls();
        // A round room of 100 walls, each about 1.25 m long (clockwise on the plan).
        const double radius = 20000;
        for (int i = 0; i < kWalls; ++i) {
            const double a0 = 2 * std::numbers::pi * i / kWalls, a1 = 2 * std::numbers::pi * (i + 1) / kWalls;
            room.AddSegment(Point3(radius + radius * std::cos(a0), radius + radius * std::sin(a0), 0),
                            Point3(radius + radius * std::cos(a1), radius + radius * std::sin(a1), 0));
        }
        room.Normalize();
        scene->RedrawPlan();

        std::vector<TElement*> rugs;
        for (TElement* element : scene->ElementsDatabase()->Elements())
            if (element->BaseData()->placementKind == kPlacementNoCollision) rugs.push_back(element);
        if (rugs.empty()) return;
        for (int i = 0; i < kElements; ++i) {
            TElementEx* element = scene->AddElement(rugs[i % rugs.size()], false);
            element->x = scene->planOffsetX + 50 + (i % 40) * 10;
            element->y = scene->planOffsetY + 100 + (i / 40) * 10;
            element->SetAngle(static_cast<float>((i * 90) % 360));
            element->SetAngle(element->angle);
        }

        // Single tiles on the tiled and decor bands of every wall until there are 2,000.
        TTileLayer3DList& singles = TTileLayer3DList::Instance();
        singles.Clear();
        TTile* tile = TTilesDBLoader::Instance().FindTile("Bianco Classic Narożnik 100x100", "", "");
        if (!tile) return;
        for (auto& wall : room.segments) {
            wall->ConfigureBand(kBandTiled, 250, 400);
            wall->ConfigureBand(kBandDecor, 250, 100);
        }
        for (int band = 0; band < 2 && singles.Count() < kSingleTiles; ++band)
            for (auto& wall : room.segments) {
                const std::string_view name = band == 0 ? kBandTiled : kBandDecor;
                TVirtualGridCreator* creator = wall->GridCreator(name);
                for (int r = 0; r < 3 && singles.Count() < kSingleTiles; ++r)
                    for (int c = 0; c < 6 && singles.Count() < kSingleTiles; ++c)
                        if (TTileObject3DLayer* layer =
                                singles.FindOrCreate(creator, r, c, 100, 100, true, wall.get(), name))
                            layer->tile = tile;
            }
        singleTiles = singles.Count();
        MemoryStream out;
        ready = SaveProjectToStream(*scene, &out);
        bytes = out.Data();
    }
};

BigProject& Project() {
    static BigProject project;
    return project;
}

void Report(benchmark::State& state, const BigProject& project) {
    state.counters["walls"] = kWalls;
    state.counters["elements"] = kElements;
    state.counters["single_tiles"] = project.singleTiles;
    state.counters["bytes"] = static_cast<double>(project.bytes.size());
}

void BM_CopyBytes(benchmark::State& state) {
    BigProject& project = Project();
    if (!project.ready) return state.SkipWithError("the sample catalogues are missing");
    for (auto _ : state) {
        std::vector<std::uint8_t> copy(project.bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    Report(state, project);
}

void BM_SaveProject(benchmark::State& state) {
    BigProject& project = Project();
    if (!project.ready) return state.SkipWithError("the sample catalogues are missing");
    for (auto _ : state) {
        MemoryStream out;
        SaveProjectToStream(*project.scene, &out);
        benchmark::DoNotOptimize(out.Data().data());
    }
    Report(state, project);
}

void BM_LoadProject(benchmark::State& state) {
    BigProject& project = Project();
    if (!project.ready) return state.SkipWithError("the sample catalogues are missing");
    TObjectsManager scene;
    scene.LoadElementsDatabase(AddDefaultDatabaseEntry(project.databases));
    UseOffscreenPlan(scene, 1000, 700);
    int code = 0;
    for (auto _ : state) {
        MemoryStream in(project.bytes);
        code = LoadProjectFromStream(scene, &in);
        benchmark::DoNotOptimize(code);
    }
    if (code != kElements || static_cast<int>(scene.PlacedElements().size()) != kElements ||
        !scene.loadedTiles || static_cast<int>(scene.loadedTiles->size()) != project.singleTiles)
        state.SkipWithError("the project did not load whole");
    Report(state, project);
}

BENCHMARK(BM_CopyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
