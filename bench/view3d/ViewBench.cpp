// Speed of the 3D view, offscreen at 1280×720: a room's four walls, its floor and 100 element
// models of about 1,000 faces each. A full frame (mirroring floor, scene list, shadows) against
// the scene list alone, both with their display lists built, and a selection pick.
// Wall-clock medians: the software rasteriser draws on threads of its own.
// ARDELIO_BENCH_RUNS=N takes medians of N frames instead of 21 (fewer under valgrind);
// ARDELIO_BENCH_PICTURES=DIR writes the frames of a few cameras there (PPM), so that the pictures
// of two builds can be compared.
// The example designs (examples/*.json, built by ardelio-cli design) as the window shows them: a
// frame of an orbit round the room with the mirror and shadows, and the first switch to 3D mode
// (building the scene and drawing its first frame), each against the scene list alone.

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "ExampleDesigns.h"
#include "view3d/MyOpenGL.h"
#include "view3d/OffscreenContext.h"
#include "view3d/SceneSamples.h"

namespace {

using namespace ardelio;
using bench::kHeight;
using bench::kWidth;

struct Bench {
    std::unique_ptr<OffscreenGLContext> context;
    std::unique_ptr<TMyOpenGL> view;
    std::size_t faces = 0;
};

Bench& Scene() {
    static Bench bench = [] {
        Bench b;
        std::string why;
        b.context = OffscreenGLContext::Create(kWidth, kHeight, &why);
        if (!b.context) {
            std::fprintf(stderr, "no offscreen OpenGL context: %s\n", why.c_str());
            return b;
        }
        b.view = std::make_unique<TMyOpenGL>(b.context.get(), kWidth, kHeight);
        TMyOpenGL& view = *b.view;
        constexpr double w = 8000, d = 6000, h = 2600;
        view.AddObject(MakeFloorObject(-w, 0, 0, d, Vector3f{0.78f, 0.78f, 0.78f}));
        const Vector3f wall{0.9f, 0.88f, 0.8f};
        view.AddObject(MakeWallObject(0, 0, -w, 0, h, wall));
        view.AddObject(MakeWallObject(-w, 0, -w, d, h, wall));
        view.AddObject(MakeWallObject(-w, d, 0, d, h, wall));
        view.AddObject(MakeWallObject(0, d, 0, 0, h, wall));
        for (int i = 0; i < 100; ++i) {
            const float height = 400.0f + 50.0f * static_cast<float>(i % 10);
            auto model = MakeBoxObject("element " + std::to_string(i), Vector3f{450, 400, height},
                                       Vector3f{0.3f + 0.07f * static_cast<float>(i % 10), 0.5f, 0.6f}, 13);
            model->position = Vector3f{-400.0f - 720.0f * static_cast<float>(i % 10),
                                       400.0f + 520.0f * static_cast<float>(i / 10), 0};
            view.AddObject(std::move(model));
        }
        for (const auto& object : view.objects)
            for (const auto& layer : object->layers)
                b.faces += layer->faces.size();
        view.SetTarget(static_cast<float>(-w / 2), static_cast<float>(d / 2), -10);
        view.parameters->distance = 100;
        view.parameters->eye.z = 6.5f;
        view.SetupLights();
        view.redrawRequest = [] {};  // as in the window: a redraw is only asked for
        return b;
    }();
    return bench;
}

void FullFrame(TMyOpenGL& view) {
    view.mirrorFloor = true;
    view.shadows = true;
    view.RenderFrame();
    glFinish();
}

// The same frame without the floor and shadow passes: the scene list (and one floor quad).
void SceneListOnly(TMyOpenGL& view) {
    view.mirrorFloor = false;
    view.shadows = false;
    view.RenderFrame();
    glFinish();
}

// Both kinds of frame once, so that the display lists are built and the rasteriser has compiled
// the shaders it needs before anything is timed.
void WarmUp(TMyOpenGL& view) {
    FullFrame(view);
    SceneListOnly(view);
    FullFrame(view);
}

void Pick(TMyOpenGL& view) {
    view.PickSelect(kWidth / 2, kHeight / 2);
}

template <typename F>
void Run(benchmark::State& state, F f) {
    Bench& b = Scene();
    if (!b.view) {
        state.SkipWithError("no offscreen OpenGL context");
        return;
    }
    WarmUp(*b.view);
    for (auto _ : state)
        f(*b.view);
    state.counters["faces"] = static_cast<double>(b.faces);
}

void BM_FullFrame(benchmark::State& state) {
    Run(state, FullFrame);
}
void BM_SceneListOnly(benchmark::State& state) {
    Run(state, SceneListOnly);
}
void BM_PickSelect(benchmark::State& state) {
    Run(state, Pick);
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SceneListOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PickSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Timing {
    double wall = 0;     // ms
    double process = 0;  // ms of processor time over all threads (the rasteriser's too)
};

double ProcessMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int Runs() {
    const char* text = std::getenv("ARDELIO_BENCH_RUNS");
    const int runs = text ? std::atoi(text) : 21;
    return runs >= 1 && runs <= 1000 ? runs : 21;
}

// The full frame and the scene list alone from the benchmark's camera and from a few others round
// the room, low and high.
void WritePictures(TMyOpenGL& view, const std::string& folder) {
    TMyOpenGLParameters& p = *view.parameters;
    const TMyOpenGLParameters saved = p;
    const double turns[] = {0, 40, 80, 120, 160, 200, 240, 280};
    for (std::size_t i = 0; i < std::size(turns); ++i) {
        p.azimuth = saved.azimuth + turns[i];
        p.eye.z = i % 2 ? 1.5f : saved.eye.z;
        p.distance = i % 4 == 3 ? 30 : saved.distance;
        for (const bool full : {true, false}) {
            view.mirrorFloor = view.shadows = full;
            bench::WritePpm(view.CaptureBitmap(),
                            folder + "/view-" + std::to_string(i) + (full ? "-full" : "-scene") + ".ppm");
        }
    }
    p = saved;
}

template <typename F>
Timing Median(TMyOpenGL& view, F f, int runs = Runs()) {
    std::vector<double> wall, process;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ProcessMs();
        f(view);
        process.push_back(ProcessMs() - cpu);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(wall.begin(), wall.begin() + runs / 2, wall.end());
    std::nth_element(process.begin(), process.begin() + runs / 2, process.end());
    return Timing{wall[runs / 2], process[runs / 2]};
}

// One of 21 steps of a turn round the room, as while the mouse drags.
void ExampleOrbitFrame(TMyOpenGL& view) {
    view.parameters->azimuth += 2 * 3.14159265358979 / 0.02 / 21;
    view.mirrorFloor = true;
    view.shadows = true;
    view.RenderFrame();
    glFinish();
}

// The design loaded again as the window loads it (not timed), then what the switch to 3D does: the
// scene built and its first frame drawn.
Timing SwitchTo3D(bench::LoadedExample& design, const std::string& project, int runs = Runs()) {
    std::vector<double> wall, process;
    TObjectsManager& scene = *design.scene;
    for (int i = 0; i < runs; ++i) {
        if (LoadProjectFile(scene, project) < 0) return {};
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ProcessMs();
        scene.CentreCamera();
        scene.BuildScene();
        scene.View()->RenderFrame();
        glFinish();
        process.push_back(ProcessMs() - cpu);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(wall.begin(), wall.begin() + runs / 2, wall.end());
    std::nth_element(process.begin(), process.begin() + runs / 2, process.end());
    return Timing{wall[runs / 2], process[runs / 2]};
}

void BM_ExampleOrbitFrame(benchmark::State& state) {
    bench::Fixture& f = bench::TheFixture();
    bench::LoadedExample* design = f.Use(bench::kExamples[state.range(0)]);
    if (!design) return state.SkipWithError(f.failure.c_str());
    state.SetLabel(design->name);
    for (auto _ : state)
        ExampleOrbitFrame(*design->scene->View());
}
BENCHMARK(BM_ExampleOrbitFrame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Bench& b = Scene();
    if (!b.view) return 1;
    WarmUp(*b.view);
    if (const std::string folder = bench::PictureFolder(); !folder.empty()) WritePictures(*b.view, folder);
    const Timing full = Median(*b.view, FullFrame);
    const Timing scene = Median(*b.view, SceneListOnly);
    const Timing pick = Median(*b.view, Pick);
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    std::printf("\nSummary (%dx%d, %zu faces, %s; medians of %d; load average %.1f):\n", kWidth, kHeight,
                b.faces, b.context->Renderer().c_str(), Runs(), load);
    std::printf("                   wall-clock   processor (all threads)\n");
    std::printf("  full frame       %7.2f ms   %7.2f ms   goal 50 ms: %s\n", full.wall, full.process,
                full.wall <= 50 ? "ok" : "MISSED");
    std::printf("  scene list alone %7.2f ms   %7.2f ms\n", scene.wall, scene.process);
    std::printf("  full / scene     %7.2f      %7.2f      goal 3.0: %s\n", full.wall / scene.wall,
                full.process / scene.process, full.wall / scene.wall <= 3.0 ? "ok" : "MISSED");
    std::printf("  PickSelect       %7.2f ms   %7.2f ms   goal 30 ms: %s\n", pick.wall, pick.process,
                pick.wall <= 30 ? "ok" : "MISSED");
    bench::Fixture& f = bench::TheFixture();
    for (const char* name : bench::kExamples) {
        bench::LoadedExample* design = f.Use(name);
        if (!design) {
            std::fprintf(stderr, "%s\n", f.failure.c_str());
            return 1;
        }
        TMyOpenGL& view = *design->scene->View();
        const Timing orbit = Median(view, ExampleOrbitFrame);
        const Timing switched = SwitchTo3D(*design, f.Project(name), std::min(Runs(), 7));
        std::printf("  %-9s orbit  %7.2f ms   %7.2f ms   goal 33 ms: %s   / scene list %5.2f\n", name,
                    orbit.wall, orbit.process, orbit.wall <= 33 ? "ok" : "MISSED", orbit.wall / scene.wall);
        std::printf("  %-9s to 3D  %7.2f ms   %7.2f ms   goal 300 ms: %s  / scene list %5.1f\n", name,
                    switched.wall, switched.process, switched.wall <= 300 ? "ok" : "MISSED",
                    switched.wall / scene.wall);
    }
    // Before the process-wide registers go, the last loaded first.
    while (!f.designs.empty())
        f.designs.pop_back();
    benchmark::Shutdown();
    return 0;
}
