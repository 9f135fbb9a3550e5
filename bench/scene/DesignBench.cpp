// The design controller on the large project (100 walls, 1,000 placed elements, 2,000 single
// tiles) against the bare MoveElement of the scene: a move with its undo record and its undo
// (goal 10 ms each), the undo of a tile laid on a wall band and of a single tile in the 3D view
// (goal 2 ms each), the bill without any 3D build (goal 20 ms), and 1,000 elements placed one by
// one in a new room (goal 2 s in all).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "BenchReporter.h"
#include "BigProject.h"
#include "report/Report.h"
#include "scene/DesignController.h"
#include "scene/ObjectsManager.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

// The project loaded into a design, as the window loads it.
struct LoadedDesign {
    // Declared first, so it is destroyed last: the design gets a pointer to it through
    // DesignServices and is destroyed before it.
    TListaBaz databases;
    std::unique_ptr<Design> design;
    // Declared after the design it is made from, so it is destroyed before that design.
    std::unique_ptr<DesignController> controller;
    // Stays false unless every step of the constructor succeeds and the load reports kElements.
    bool ready = false;

    LoadedDesign() {
        BigProject& project = Project();
        // With no built project the constructor stops here, leaving ready false and design and
        // controller null.
        if (!project.ready) return;
        const auto path = std::filesystem::temp_directory_path() / "ardelio-bench-design.npf";
        {
            // The inner block closes and flushes the stream before LoadProject opens the same file
            // by its path.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(project.bytes.data()),
                      static_cast<std::streamsize>(project.bytes.size()));
        }
        design = std::make_unique<Design>(DesignServices{&databases, &TTilesDBLoader::Instance()});
        controller = std::make_unique<DesignController>(*design);
        // The elements catalogue goes to the controller before the load, so the placed elements of
        // the project can be matched against it.
        controller->UseElementsCatalogue(AddDefaultDatabaseEntry(databases));
        UseOffscreenPlan(design->Scene(), 1000, 700);
        // LoadProject's value is compared with kElements: the design counts as ready only when the
        // load reports every placed element.
        ready = controller->LoadProject(path.string()).value == kElements;
        // The file goes whether or not the load succeeded.
        std::filesystem::remove(path);
    }
    // An element in the middle of the others, and where it stands.
    int Number() const { return kElements / 2; }
};

// A function-local static is built on the first call only, so every benchmark using Loaded()
// shares one design and sees the moves and history the others leave.
LoadedDesign& Loaded() {
    static LoadedDesign loaded;
    return loaded;
}

// The same project shown in an offscreen 3D view, built, with a tile on a band of wall 20 to lay
// single tiles on.
struct ViewedDesign : LoadedDesign {
    // Two tiles found by name in the tile catalogue; if either is missing, ready stays false.
    TTile* plain = nullptr;
    TTile* other = nullptr;
    // Filled by UseOffscreenView with the reason when no offscreen view can be made; the tile
    // benchmarks put it in their skip message.
    std::string whyNot;

    ViewedDesign() {
        if (!ready) return;
        // The base constructor has already run; ready is cleared so that only a view, both tiles
        // and a successful laying set it again.
        ready = false;
        if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot)) return;
        // As in the window, a change asks for a frame; the frame is drawn later.
        design->View()->redrawRequest = [] {};
        controller->Build3D(true);
        plain = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
        other = TTilesDBLoader::Instance().FindTile("Bianco Classic Kremowa 250x400", "", "");
        if (!plain || !other) return;
        TileLaying laying;
        // Wall 20's tiled band gets a tile here because BM_UndoSingleTile lays its single tiles on
        // a cell of this band.
        laying.surface = {SurfaceKind::WallBand, -1, 20, std::string(kBandTiled)};
        laying.tile = plain;
        ready = controller->LayTile(laying).Succeeded();
        // The laying is dropped from the history, so no Undo in a benchmark can reach back and
        // take it off.
        controller->ForgetHistory();
    }
};

// A static of its own: its LoadedDesign base loads the project a second time, apart from Loaded().
ViewedDesign& Viewed() {
    static ViewedDesign viewed;
    return viewed;
}

void BM_BareMoveElement(benchmark::State& state) {
    LoadedDesign& loaded = Loaded();
    if (!loaded.ready) return state.SkipWithError("the project did not load");
    TObjectsManager& scene = loaded.design->Scene();
    TElementEx* element = loaded.design->Element(loaded.Number());
    // The step flips between 1 and -1, so the element goes right and back by one unit and never
    // drifts from where it stood.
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
    // One plan pixel in room units, the reciprocal of the scale: a scale of 0.1 gives 10 units.
    const double pixel = 1 / loaded.design->Plan().scale;
    int step = 1;
    for (auto _ : state) {
        // With the step flipping, at.x is start plus one pixel, then start again, and so on.
        at.x += step * pixel;
        benchmark::DoNotOptimize(loaded.controller->MoveElement(loaded.Number(), at));
        step = -step;
    }
    // Each move left an undo record; the history is cleared so later benchmarks start without
    // them.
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
        // The move that makes the undo record is done with timing paused, so only Undo is measured
        // and each Undo has a fresh record to take.
        state.PauseTiming();
        at.x += step * pixel;
        loaded.controller->MoveElement(loaded.Number(), at);
        step = -step;
        state.ResumeTiming();
        benchmark::DoNotOptimize(loaded.controller->Undo());
    }
    loaded.controller->ForgetHistory();
}

void BM_UndoBandTile(benchmark::State& state) {
    ViewedDesign& viewed = Viewed();
    if (!viewed.ready) return state.SkipWithError(("no 3D view: " + viewed.whyNot).c_str());
    TileLaying laying;
    // Wall 40, not wall 20, so these layings and undos leave ViewedDesign's tiled band alone.
    laying.surface = {SurfaceKind::WallBand, -1, 40, std::string(kBandTiled)};
    laying.tile = viewed.plain;
    for (auto _ : state) {
        state.PauseTiming();
        // The tile flips before each laying: other on the first round, plain on the second, so
        // each laying changes the band's tile.
        laying.tile = laying.tile == viewed.plain ? viewed.other : viewed.plain;
        viewed.controller->LayTile(laying);
        state.ResumeTiming();
        benchmark::DoNotOptimize(viewed.controller->Undo());
    }
    viewed.controller->ForgetHistory();
}

void BM_UndoSingleTile(benchmark::State& state) {
    ViewedDesign& viewed = Viewed();
    if (!viewed.ready) return state.SkipWithError(("no 3D view: " + viewed.whyNot).c_str());
    // A cell of wall 20's tiled band, which ViewedDesign tiled with plain; other is laid on it,
    // then undone.
    const CellRef cell{20, std::string(kBandTiled), 1, 2};
    for (auto _ : state) {
        state.PauseTiming();
        viewed.controller->LaySingleTile(cell, viewed.other);
        state.ResumeTiming();
        benchmark::DoNotOptimize(viewed.controller->Undo());
    }
    viewed.controller->ForgetHistory();
}

// Runs on Loaded(), which never builds 3D, so the bill is measured without any 3D build.
void BM_Bill(benchmark::State& state) {
    LoadedDesign& loaded = Loaded();
    if (!loaded.ready) return state.SkipWithError("the project did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildReport(*loaded.design));
}

// 1,000 rugs (they collide with nothing) in rows over a new 10 m by 10 m room.
void BM_Place1000(benchmark::State& state) {
    LoadedDesign& loaded = Loaded();
    if (!loaded.ready) return state.SkipWithError("the project did not load");
    TElemBase* catalogue = loaded.design->ElementsCatalogue();
    int rug = 0;
    // The last catalogue element whose placement kind is kPlacementNoCollision is taken; with
    // none, rug stays 0.
    for (TElement* element : catalogue->Elements())
        if (element->BaseData()->placementKind == kPlacementNoCollision) rug = element->BaseData()->ID;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh design and room for each iteration, made with timing paused, so the timed part
        // starts from an empty room each time.
        Design design(DesignServices{&loaded.databases, &TTilesDBLoader::Instance()});
        DesignController controller(design);
        controller.UseElementsCatalogue(AddDefaultDatabaseEntry(loaded.databases));
        UseOffscreenPlan(design.Scene(), 1000, 700);
        controller.NewRoom(0, {1000, 1000, 0, 0, 0});
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) {
            // Forty to a row, 240 apart, rows 380 apart: i = 41 is column 1, row 1, at (540, 680);
            // i = 999 is column 39, row 24, at (9660, 9420).
            FreePlacement placement{rug, {300.0 + (i % 40) * 240, 300.0 + (i / 40) * 380}, 0.0f, {}, true};
            // The first failed placement ends the whole benchmark with an error.
            if (!controller.PlaceElement(placement).Succeeded())
                return state.SkipWithError("a placement failed");
        }
    }
}

// Benchmarks run in the order registered, so the bare move and the tile undos run before the
// controller move and undo.
BENCHMARK(BM_BareMoveElement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoBandTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSingleTile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bill)->Unit(benchmark::kMillisecond);
// Two fixed iterations, each placing all 1,000 elements.
BENCHMARK(BM_Place1000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerUndo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The baseline every line below is divided by.
    const Times bare = reporter.Best("BM_BareMoveElement");
    std::printf("\nSummary (%d placed elements, %d walls; processor time)\n", kElements, kWalls);
    const struct {
        const char* name;
        const char* label;
        double goal;  // ms
    } lines[] = {
        {"BM_ControllerMove", "move with its undo record", 10},
        {"BM_ControllerUndo", "undo of a move", 10},
        {"BM_UndoBandTile", "undo of a tile laid on a wall band", 2},
        {"BM_UndoSingleTile", "undo of a single tile", 2},
        {"BM_Bill", "bill of the project", 20},
        {"BM_Place1000", "place 1000 elements one by one", 2000},
    };
    for (const auto& line : lines) {
        // A benchmark left out by the command-line filter prints as not measured, not as a miss.
        if (!reporter.byFunction.contains(line.name)) {
            std::printf("%-36s not measured\n", line.label);
            continue;
        }
        const Times t = reporter.Best(line.name);
        // With no baseline time the ratio prints as 0.
        std::printf("%-36s %9.3f ms cpu  %9.2f x bare MoveElement (%.3f ms)  goal %g ms: %s\n", line.label,
                    t.cpu, bare.cpu > 0 ? t.cpu / bare.cpu : 0.0, bare.cpu, line.goal,
                    t.cpu <= line.goal ? "meets it" : "MISSES it");
    }
    // Exits with 0 whether or not the goals are met.
    return 0;
}
