// Saving and loading a large project with the catalogues already loaded: 100 walls, 1,000 placed
// elements and 2,000 single tiles. Goal: each within 100 ms. The baseline is copying the same
// bytes once, so the ratios show the cost of the format's work over plain memory traffic.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "BigProject.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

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
    scene.SetTileCatalogue(&TTilesDBLoader::Instance());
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
