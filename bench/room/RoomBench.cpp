// Speed of the room: rebuilding the outline of a 64-wall room, and building the 3D objects of all
// its walls with 4 openings each, against building them without openings. Prints the figure
// against its goal.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "catalogue/Element.h"
#include "room/Walls.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

constexpr int kWalls = 64;
constexpr int kOpeningsPerWall = 4;

// A 64-sided room of about 40 m across, clockwise on the plan: every wall slants differently.
void MakeRoom(TWalls& room) {
    std::vector<Point3> corners;
    for (int i = 0; i < kWalls; ++i) {
        const double a = 2 * 3.141592653589793 * i / kWalls;
        // Corners lie on a circle of radius 20000 about the origin, rounded to whole units, so
        // each side is about 2 × 20000 × sin(π/64) ≈ 1963.
        corners.emplace_back(std::round(20000 * std::cos(a)), std::round(20000 * std::sin(a)), 0);
    }
    for (int i = 0; i < kWalls; ++i)
        room.AddSegment(corners[i], corners[(i + 1) % kWalls]);
    room.Normalize();
}

// Four windows and doors per wall, placed as the scene places them on a plan of scale 1.
struct Openings {
    // catalogue is declared before placed, so it is destroyed after placed, and the elements the
    // openings were made from outlive the openings.
    std::vector<std::unique_ptr<TElement>> catalogue;
    std::vector<std::unique_ptr<TElementEx>> placed;

    explicit Openings(const TWalls& room) {
        for (const auto& wall : room.segments) {
            const double length = wall->Length();
            for (int k = 0; k < kOpeningsPerWall; ++k) {
                auto element = std::make_unique<TElement>();
                auto opening = std::make_unique<TElementEx>(element.get());
                opening->width = 300;
                opening->height = k % 2 ? 2000 : 1200;
                opening->elevation = k % 2 ? 0 : 900;
                // Openings sit at 1/5, 2/5, 3/5 and 4/5 of the wall, about 393, 785, 1178 and 1570
                // on a 1963 wall. Odd k gives a 2000-high opening at elevation 0, even k a
                // 1200-high one at 900.
                const double along = length * (k + 1) / (kOpeningsPerWall + 1);
                // The point along the wall is shifted by the room thickness on both x and y.
                opening->x = static_cast<float>(
                    wall->start.x + along * (wall->end.x - wall->start.x) / length - room.thickness);
                opening->y = static_cast<float>(
                    wall->start.y + along * (wall->end.y - wall->start.y) / length - room.thickness);
                catalogue.push_back(std::move(element));
                placed.push_back(std::move(opening));
            }
        }
    }

    // Every rebuild detaches the elements: the scene attaches them again.
    void Attach(TWalls& room) const {
        for (std::size_t w = 0; w < room.segments.size(); ++w)
            for (int k = 0; k < kOpeningsPerWall; ++k)
                room.segments[w]->elements.Add(placed[w * kOpeningsPerWall + k].get());
    }
};

std::size_t BuildAll(TWalls& room) {
    std::size_t faces = 0;
    for (const auto& wall : room.segments) {
        // Each wall object is built and released inside the loop, so its teardown is timed too.
        // Only the face count over all its layers is kept.
        const auto object = wall->BuildObject(0, 0, 1, wall->tiledHeight, wall->decorHeight);
        for (const auto& layer : object->layers)
            faces += layer->faces.size();
    }
    return faces;
}

void BM_RebuildAndBuildWalls(benchmark::State& state) {
    TWalls room;
    MakeRoom(room);
    const Openings openings(room);
    std::size_t faces = 0;
    for (auto _ : state) {
        room.Rebuild();
        openings.Attach(room);
        faces = BuildAll(room);
        benchmark::DoNotOptimize(faces);
    }
    // The counter shows the face count from the last iteration.
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_RebuildAndBuildWalls)->Unit(benchmark::kMillisecond);

void BM_RebuildOnly(benchmark::State& state) {
    TWalls room;
    MakeRoom(room);
    for (auto _ : state) {
        room.Rebuild();
        benchmark::DoNotOptimize(room.segments[0]->outerEnd);
    }
}
BENCHMARK(BM_RebuildOnly)->Unit(benchmark::kMillisecond);

// The baseline: the same walls without openings.
void BM_RebuildAndBuildPlainWalls(benchmark::State& state) {
    TWalls room;
    MakeRoom(room);
    std::size_t faces = 0;
    for (auto _ : state) {
        room.Rebuild();
        faces = BuildAll(room);
        benchmark::DoNotOptimize(faces);
    }
    state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_RebuildAndBuildPlainWalls)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ms = reporter.cpu;
    const auto full = ms.find("BM_RebuildAndBuildWalls");
    // Without the main result nothing is summarised. The plain ratio also needs a baseline time
    // above zero.
    if (full == ms.end()) return 0;
    constexpr double goal = 5;
    std::printf("\nSummary\n");
    std::printf(
        "rebuild 64 walls, build them with 4 openings each: %6.3f ms CPU  goal <= %.1f ms  %.2f of the goal "
        "%s\n",
        full->second, goal, full->second / goal, full->second <= goal ? "ok" : "MISSED");
    if (const auto plain = ms.find("BM_RebuildAndBuildPlainWalls"); plain != ms.end() && plain->second > 0)
        std::printf("against the same walls without openings:          %6.2f times\n",
                    full->second / plain->second);
    if (const auto rebuild = ms.find("BM_RebuildOnly"); rebuild != ms.end())
        std::printf("of which the outline rebuild:                      %6.3f ms CPU (%.0f%%)\n",
                    rebuild->second, 100 * rebuild->second / full->second);
    return 0;
}
