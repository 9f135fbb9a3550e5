// Orbiting the example designs in the 3D view, offscreen at 1280×720: each example script is built
// into a project by ardelio-cli design, loaded as the main window loads it, and the camera turned
// once round the room in 21 steps, one frame each (the display lists stay built, as while the
// mouse drags). Medians, fastest and slowest of the 21 frames against the goal of 16 ms, wall
// clock and the processor time of all threads (the software rasteriser draws on threads of its own).
// ARDELIO_BENCH_PICTURES=DIR writes every third frame of the turn there (PPM).

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchPictures.h"
#include "ExampleDesigns.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "scene/ObjectsManager.h"
#include "scene/ProjectFile.h"
#include "scene/SceneSetup.h"
#include "view3d/OffscreenContext.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

constexpr int kFrames = 21;
constexpr double kGoalMs = 16;

// One step of a whole turn in kFrames steps (the azimuth counts 0.02 radian).
void OrbitFrame(TMyOpenGL& view) {
    view.parameters->azimuth += 2 * 3.14159265358979 / 0.02 / kFrames;
    view.RenderFrame();
    glFinish();
}

void BM_OrbitFrame(benchmark::State& state) {
    Fixture& f = TheFixture();
    LoadedExample* design = f.Use(kExamples[state.range(0)]);
    if (!design) return state.SkipWithError(f.failure.c_str());
    state.SetLabel(design->name);
    for (auto _ : state)
        OrbitFrame(*design->scene->View());
    state.counters["faces"] = static_cast<double>(design->faces);
}
BENCHMARK(BM_OrbitFrame)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

double ProcessMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Spread {
    double median = 0, fastest = 0, slowest = 0;
};

Spread SpreadOf(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return Spread{ms[ms.size() / 2], ms.front(), ms.back()};
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Fixture& f = TheFixture();
    double load = 0;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1) load = 0;
        std::fclose(file);
    }
    std::printf("\nSummary (%dx%d, one turn in %d frames; load average %.1f):\n", kWidth, kHeight, kFrames,
                load);
    std::printf("  design     faces   wall median (fastest-slowest)   processor median   goal %.0f ms\n",
                kGoalMs);
    const std::string folder = bench::PictureFolder();
    for (const char* name : kExamples) {
        LoadedExample* design = f.Use(name);
        if (!design) {
            std::fprintf(stderr, "%s\n", f.failure.c_str());
            return 1;
        }
        TMyOpenGL& view = *design->scene->View();
        view.parameters->azimuth = design->azimuth;
        std::vector<double> wall, process;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = ProcessMs();
            OrbitFrame(view);
            process.push_back(ProcessMs() - cpu);
            wall.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        const Spread w = SpreadOf(wall), p = SpreadOf(process);
        std::printf("  %-9s %6zu   %7.2f ms (%6.2f-%6.2f)         %7.2f ms         %s\n", name, design->faces,
                    w.median, w.fastest, w.slowest, p.median, w.median <= kGoalMs ? "ok" : "MISSED");
        if (!folder.empty())
            for (int i = 0; i < kFrames; ++i) {
                view.parameters->azimuth += 2 * 3.14159265358979 / 0.02 / kFrames;
                if (i % 3 == 0)
                    bench::WritePpm(view.CaptureBitmap(),
                                    folder + "/" + name + "-" + std::to_string(i) + ".ppm");
            }
    }
    // Before the process-wide registers go, the last loaded first.
    while (!f.designs.empty())
        f.designs.pop_back();
    benchmark::Shutdown();
    return 0;
}
