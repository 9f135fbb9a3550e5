// Speed of the mesh model: loading a 30,000-face model file, smooth normals as the face count
// grows, and box mapping. Prints each figure against its goal and the growth of smooth normals.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "BenchReporter.h"
#include "view3d/DwxWriter.h"
#include "view3d/Object3D.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

// A wavy grid of quads sharing their corners, like a moulded surface of a model.
void AddGrid(TObject3DLayer& layer, int columns, int rows, double offsetY) {
    auto corner = [&](int i, int j) {
        const double x = i * 10.0, y = offsetY + j * 10.0;
        return Point3(x, y, std::round(40 * std::sin(i * 0.05) * std::cos(j * 0.07)), true);
    };
    layer.faces.reserve(layer.faces.size() + static_cast<std::size_t>(columns) * rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
            layer.AddQuad(corner(i, j), corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1));
}

std::string ModelFile() {
    static const std::string path = [] {
        TObject3D model;
        // Three layers of 10,000 faces: 30,000 faces.
        for (int l = 0; l < 3; ++l) {
            auto* layer = model.AddLayer();
            layer->SetName("warstwa " + std::to_string(l));
            AddGrid(*layer, 100, 100, l * 1200.0);
        }
        const auto file = std::filesystem::temp_directory_path() / "ardelio-bench-30k.dwx";
        if (!SaveDwxFile(model, file.string(), false))
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return file.string();
    }();
    return path;
}

void BM_LoadModel30k(benchmark::State& state) {
    const std::string path = ModelFile();
    std::size_t faces = 0;
    for (auto _ : state) {
        TObject3D model;
        if (!model.LoadFromFile(path)) state.SkipWithError("model did not load");
        faces = 0;
        for (const auto& layer : model.layers)
            faces += layer->faces.size();
        benchmark::DoNotOptimize(model.modelSize);
    }
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_LoadModel30k)->Unit(benchmark::kMillisecond);

void BM_SmoothNormals(benchmark::State& state) {
    const int faces = static_cast<int>(state.range(0));
    TObject3DLayer layer;
    AddGrid(layer, 250, faces / 250, 0);
    for (auto _ : state) {
        layer.SetSmoothNormals();
        benchmark::DoNotOptimize(layer.faces[0]->vertexNormals[2]);
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_SmoothNormals)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BoxMapping100k(benchmark::State& state) {
    TObject3DLayer layer;
    layer.SetName("SCIANA");
    AddGrid(layer, 250, 400, 0);
    for (auto _ : state) {
        layer.BoxMapping(300, 300);
        benchmark::DoNotOptimize(layer.faces[0]->texCoords[2]);
    }
}
BENCHMARK(BM_BoxMapping100k)->Unit(benchmark::kMillisecond);

// Collects the CPU time of every run for the summary: on a shared, loaded machine the wall
// clock says more about the neighbours than about the code.
void PrintGoal(const TimesReporter& r, const std::string& name, const char* what, double goal) {
    const auto found = r.cpu.find(name);
    if (found == r.cpu.end()) return;
    std::printf("%-32s %7.2f ms CPU (%7.2f ms wall)  goal <= %5.1f ms  %.2f of the goal %s\n", what,
                found->second, r.real.at(name), goal, found->second / goal,
                found->second <= goal ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSummary\n");
    PrintGoal(reporter, "BM_LoadModel30k", "load 30,000 faces (plain file)", 20);
    PrintGoal(reporter, "BM_SmoothNormals/100000", "smooth normals, 100,000 faces", 150);
    PrintGoal(reporter, "BM_BoxMapping100k", "box mapping, 100,000 faces", 20);
    const auto& ms = reporter.cpu;
    const auto a = ms.find("BM_SmoothNormals/25000"), b = ms.find("BM_SmoothNormals/50000"),
               c = ms.find("BM_SmoothNormals/100000");
    if (a != ms.end() && b != ms.end() && c != ms.end()) {
        // n log n doubles to 2·log(2n)/log(n) for n corners (4 per face).
        auto predicted = [](double n) { return 2 * std::log(8.0 * n) / std::log(4.0 * n); };
        std::printf("smooth normals 25k -> 50k: x%.2f (n log n: x%.2f)\n", b->second / a->second,
                    predicted(25000));
        std::printf("smooth normals 50k -> 100k: x%.2f (n log n: x%.2f)\n", c->second / b->second,
                    predicted(50000));
    }
    benchmark::Shutdown();
    return 0;
}
