// Speed of the scene with 200 placed elements of the sample catalogue in a 10 × 8 m room: the plan
// drawn on a 1920×1080 surface, one collision-controlled move step against all of them, and
// building the 3D scene from nothing (headless, and on an offscreen OpenGL view with textures).
// Prints each figure against its goal.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "room/RoomShapes.h"
#include "scene/ObjectsManager.h"
#include "scene/SceneSetup.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

// Populate lays them out in 20 columns, so 200 gives 10 rows.
constexpr int kElements = 200;

struct Fixture {
    // A folder under the system temp folder, named with a random number so runs do not share it;
    // the destructor removes it.
    std::filesystem::path root;
    TListaBaz databases;
    std::unique_ptr<TObjectsManager> scene;
    // Below zero until BM_BuildSceneHeadless times its first build; main prints it only when it is
    // zero or more.
    double coldBuildMs = -1;

    bool Make() {
        root = std::filesystem::temp_directory_path() /
               ("ardelio-bench-scene-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root / "data");
        // Data root and config folder point into the temp folder before the sample catalogue is
        // installed there.
        SetDataRoot((root / "data").string());
        SetConfigDir((root / "config").string());
        InstallUiHooks(std::make_unique<ScriptedUiHooks>());
        // On failure the scene stays null, which every benchmark checks before it runs.
        if (!InstallSampleCatalogueIfMissing((root / "data").string())) return false;
        scene = std::make_unique<TObjectsManager>();
        scene->SetTileCatalogue(&TTilesDBLoader::Instance());
        scene->LoadElementsDatabase(AddDefaultDatabaseEntry(databases));
        UseOffscreenPlan(*scene, 1920, 1080);
        BuildRoomShape(*scene->Walls(), 0, {1000, 800, 0, 0, 0});
        // Populate reads planScale and the plan offsets after this first redraw.
        scene->RedrawPlan();
        Populate();
        scene->RedrawPlan();
        return true;
    }

    // Ordinary elements of every sample model on a grid over the room, each where it may stand.
    void Populate() {
        // Only models not placed in walls and with a plan picture are used.
        std::vector<TElement*> ordinary;
        for (TElement* element : scene->ElementsDatabase()->Elements())
            if (element->BaseData()->placementKind != kPlacementInWall && element->PlanPicture())
                ordinary.push_back(element);
        const float s = scene->planScale;
        const int left = static_cast<int>(scene->planOffsetX), top = static_cast<int>(scene->planOffsetY);
        const int columns = 20, rows = kElements / columns;
        // A grid cell in plan pixels: with s = 0.1, 10000 × 0.1 / 20 gives 50 across and 8000 ×
        // 0.1 / 10 gives 80 down.
        const float cellX = 10000 * s / columns, cellY = 8000 * s / rows;
        for (int i = 0; i < kElements; ++i) {
            // The models repeat in turn; element 25 stands in column 5, row 1, at left + 275 and
            // top + 120 with those cells.
            TElementEx* element = scene->AddElement(ordinary[i % ordinary.size()], false);
            element->x = left + (i % columns + 0.5f) * cellX;
            element->y = top + (i / columns + 0.5f) * cellY;
            // Angles cycle 0, 90, 180, 270.
            element->SetAngle(static_cast<float>(90 * (i % 4)));
        }
    }

    // Everything the 3D scene holds goes, as before the first switch to the 3D view.
    void DropScene() {
        if (TMyOpenGL* view = scene->View()) view->ClearObjects();
        // Every pointer into the old scene objects is cleared and sceneBuilt reset, so BuildScene
        // makes everything anew.
        scene->floorObject = scene->floorShadowObject = nullptr;
        for (const auto& element : scene->PlacedElements()) {
            element->sceneObject = nullptr;
            element->texturesApplied = false;
        }
        for (const auto& wall : scene->Walls()->segments)
            wall->sceneObject = nullptr;
        scene->sceneBuilt = false;
    }

    ~Fixture() {
        // The scene goes before its data folder is removed; the error_code form keeps a failed
        // removal from throwing in the destructor.
        scene.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Fixture& TheFixture() {
    static Fixture fixture;
    // A static const initialised by Make runs it once, on the first call only.
    static const bool made = fixture.Make();
    (void)made;
    return fixture;
}

void BM_RedrawPlan(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.scene) return state.SkipWithError("no sample catalogue");
    // Element 17 is selected for the timed redraws and deselected after them.
    f.scene->Select(f.scene->PlacedElements()[17].get());
    for (auto _ : state)
        f.scene->RedrawPlan();
    f.scene->DeselectAll();
    state.counters["elements"] = static_cast<double>(f.scene->PlacedElements().size());
}
BENCHMARK(BM_RedrawPlan)->Unit(benchmark::kMillisecond);

void BM_MoveElementStep(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.scene) return state.SkipWithError("no sample catalogue");
    // Element 105 is column 5, row 5, with elements all round it.
    TElementEx* element = f.scene->PlacedElements()[105].get();
    int step = 1;
    for (auto _ : state) {
        // One unit down and right, then back, so it stays in place across iterations.
        benchmark::DoNotOptimize(f.scene->MoveElement(element, step, step));
        step = -step;
    }
}
BENCHMARK(BM_MoveElementStep)->Unit(benchmark::kMicrosecond);

void BuildFromNothing(benchmark::State& state, Fixture& f) {
    for (auto _ : state) {
        // The scene is dropped with timing paused, so only BuildScene is timed.
        state.PauseTiming();
        f.DropScene();
        state.ResumeTiming();
        f.scene->BuildScene();
    }
    // The object count of the last build.
    state.counters["objects"] = static_cast<double>(f.scene->View()->objects.size());
}

void BM_BuildSceneHeadless(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.scene) return state.SkipWithError("no sample catalogue");
    UseHeadlessView(*f.scene, 1280, 720);
    // Only on the first run: the models are read from their files, so this build is timed apart
    // and left out of the loop.
    if (f.coldBuildMs < 0) {
        // Once: the models read from their files on the first build.
        const auto start = std::chrono::steady_clock::now();
        f.scene->BuildScene();
        f.coldBuildMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    BuildFromNothing(state, f);
}
BENCHMARK(BM_BuildSceneHeadless)->Unit(benchmark::kMillisecond);

void BM_BuildSceneOffscreenView(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.scene) return state.SkipWithError("no sample catalogue");
    std::string whyNot;
    if (!UseOffscreenView(*f.scene, 1280, 720, &whyNot)) return state.SkipWithError(whyNot.c_str());
    BuildFromNothing(state, f);
    // Back to a headless view, so the benchmarks after this one do not draw on the offscreen view.
    UseHeadlessView(*f.scene);
}
BENCHMARK(BM_BuildSceneOffscreenView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same with the frame left to the window (a redraw request, as the widget's update does).
void BM_BuildSceneOffscreenViewNoFrame(benchmark::State& state) {
    Fixture& f = TheFixture();
    if (!f.scene) return state.SkipWithError("no sample catalogue");
    std::string whyNot;
    if (!UseOffscreenView(*f.scene, 1280, 720, &whyNot)) return state.SkipWithError(whyNot.c_str());
    f.scene->View()->redrawRequest = [] {};
    BuildFromNothing(state, f);
    UseHeadlessView(*f.scene);
}
BENCHMARK(BM_BuildSceneOffscreenViewNoFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void Line(const TimesReporter& r, const std::string& prefix, const char* what, double goal) {
    for (const auto& [name, ms] : r.cpu) {
        // A name matches when it starts with the prefix; the larger of CPU and wall time is set
        // against the goal: 4 ms CPU, 6 ms wall and a goal of 10 give 0.60, ok.
        if (name.rfind(prefix, 0) != 0) continue;
        const double wall = r.real.at(name);
        std::printf("%-52s %8.3f ms CPU %8.3f ms wall  goal <= %5.1f ms  %.2f of the goal %s\n", what, ms,
                    wall, goal, std::max(ms, wall) / goal, std::max(ms, wall) <= goal ? "ok" : "MISSED");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSummary (%d placed elements, 10 x 8 m room)\n", kElements);
    Line(reporter, "BM_RedrawPlan", "RedrawPlan on 1920x1080", 10);
    Line(reporter, "BM_MoveElementStep", "MoveElement step, collision checks against all", 2);
    Line(reporter, "BM_BuildSceneHeadless", "BuildScene from nothing, no OpenGL", 300);
    // The trailing slash keeps this prefix from matching BM_BuildSceneOffscreenViewNoFrame, whose
    // name goes on without one.
    Line(reporter, "BM_BuildSceneOffscreenView/", "BuildScene from nothing, offscreen view, first frame",
         300);
    Line(reporter, "BM_BuildSceneOffscreenViewNoFrame",
         "BuildScene from nothing, offscreen view, frame asked", 300);
    // Printed only when BM_BuildSceneHeadless ran and timed the first build.
    if (TheFixture().coldBuildMs >= 0)
        std::printf("%-52s %8.3f ms wall (models read from their files)\n", "first BuildScene of the run",
                    TheFixture().coldBuildMs);
    return 0;
}
