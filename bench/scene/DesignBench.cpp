// The design controller on the large project (100 walls, 1,000 placed elements, 2,000 single
// tiles): one move with its undo record, and one undo, against the bare MoveElement of the scene.
// Goal: each within 10 ms of processor time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "BenchReporter.h"
#include "BigProject.h"
#include "scene/DesignController.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

// The project loaded into a design, as the window loads it.
struct LoadedDesign {
    TListaBaz databases;
    std::unique_ptr<Design> design;
    std::unique_ptr<DesignController> controller;
    bool ready = false;

    LoadedDesign() {
        BigProject& project = Project();
        if (!project.ready) return;
        const auto path = std::filesystem::temp_directory_path() / "ardelio-bench-design.npf";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(project.bytes.data()),
                      static_cast<std::streamsize>(project.bytes.size()));
        }
        design = std::make_unique<Design>(DesignServices{&databases, &TTilesDBLoader::Instance()});
        controller = std::make_unique<DesignController>(*design);
        controller->UseElementsCatalogue(AddDefaultDatabaseEntry(databases));
        UseOffscreenPlan(design->Scene(), 1000, 700);
        ready = controller->LoadProject(path.string()).value == kElements;
        std::filesystem::remove(path);
    }
    // An element in the middle of the others, and where it stands.
    int Number() const { return kElements / 2; }
};

LoadedDesign& Loaded() {
    static LoadedDesign loaded;
    return loaded;
}

void BM_BareMoveElement(benchmark::State& state) {
    LoadedDesign& loaded = Loaded();
    if (!loaded.ready) return state.SkipWithError("the project did not load");
    TObjectsManager& scene = loaded.design->Scene();
    TElementEx* element = loaded.design->Element(loaded.Number());
    int step = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.MoveElement(element, step, 0));
        step = -step;
    }
}

void BM_ControllerMove(benchmark::State& state) {
    LoadedDesign& loaded = Loaded();
    if (!loaded.ready) return state.SkipWithError("the project did not load");
    RoomPoint at;
    loaded.design->ElementPosition(loaded.Number(), at);
    const double pixel = 1 / loaded.design->Plan().scale;
    int step = 1;
    for (auto _ : state) {
        at.x += step * pixel;
        benchmark::DoNotOptimize(loaded.controller->MoveElement(loaded.Number(), at));
        step = -step;
    }
    loaded.controller->ForgetHistory();
}

void BM_ControllerUndo(benchmark::State& state) {
    LoadedDesign& loaded = Loaded();
    if (!loaded.ready) return state.SkipWithError("the project did not load");
    RoomPoint at;
    loaded.design->ElementPosition(loaded.Number(), at);
    const double pixel = 1 / loaded.design->Plan().scale;
    int step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        at.x += step * pixel;
        loaded.controller->MoveElement(loaded.Number(), at);
        step = -step;
        state.ResumeTiming();
        benchmark::DoNotOptimize(loaded.controller->Undo());
    }
    loaded.controller->ForgetHistory();
}

BENCHMARK(BM_BareMoveElement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerUndo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const Times bare = reporter.Best("BM_BareMoveElement");
    std::printf("\nSummary (%d placed elements, %d walls; processor time, goal 10 ms each)\n", kElements,
                kWalls);
    for (const auto& [name, label] : {std::pair{"BM_ControllerMove", "move with its undo record"},
                                      std::pair{"BM_ControllerUndo", "undo of a move"}}) {
        const Times t = reporter.Best(name);
        std::printf("%-28s %8.3f ms cpu  %6.2f x bare MoveElement (%.3f ms)  %s\n", label, t.cpu,
                    bare.cpu > 0 ? t.cpu / bare.cpu : 0.0, bare.cpu,
                    t.cpu <= 10 ? "meets the goal" : "MISSES the goal");
    }
    return 0;
}
