// Speed of the plan's picture work: the region of an element's plan picture (1000×1000),
// Lanczos-3 from 1024×1024 to 256×256, and one plan frame of 200 filled polygons and 100
// transparent 150×150 element pictures on a 1920×1080 surface. Each is printed against its goal
// and against a baseline from the same run (copying the same pixels), since machines here are noisy.
//
// Usage: bench_plan [google benchmark flags]

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "plan2d/DDX.h"
#include "platform/Bitmap.h"
#include "platform/BitmapUtils.h"
#include "platform/Canvas.h"

namespace {

using namespace ardelio;

// Deterministic numbers.
class Random {
public:
    // Advances a 64-bit linear congruential state, which wraps modulo 2^64 through unsigned
    // overflow, then reduces the upper 31 bits (the shift by 33) modulo n. n must be positive,
    // since zero would divide by zero.
    int Below(int n) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state_ >> 33) % static_cast<unsigned>(n));
    }

private:
    // Every instance starts from the same seed, so each new Random repeats one sequence, and Noise
    // and MakeFrame get the same numbers on every run.
    unsigned long long state_ = 7;
};

// A corner kitchen unit seen from above, as the catalogue draws its plan pictures: grey worktop
// with a dark outline, a double sink with rounded bowls, a hob with four rings, all turned by 30
// degrees and resampled, so the edges carry the near-white fringe of real pictures.
Bitmap ElementPicture(int size) {
    // For size 1000 the worktop below is an L with corners (50,50), (950,50), (950,400),
    // (400,400), (400,950) and (50,950).
    Canvas c(size, size);
    c.SetPen({PenStyle::Solid, 3, RgbColour(40, 40, 40)});
    c.SetBrush({BrushStyle::Solid, RgbColour(200, 200, 200)});
    const int s = size;
    const std::vector<PlanPoint> worktop = {{s / 20, s / 20},         {s * 19 / 20, s / 20},
                                            {s * 19 / 20, s * 2 / 5}, {s * 2 / 5, s * 2 / 5},
                                            {s * 2 / 5, s * 19 / 20}, {s / 20, s * 19 / 20}};
    c.Polygon(worktop);
    c.SetBrush({BrushStyle::Solid, RgbColour(120, 140, 160)});
    for (int bowl = 0; bowl < 2; ++bowl) {
        std::vector<PlanPoint> circle;
        // For size 150 the bowls are centred at (75,30) and (105,30) with radius 12. Each bowl is
        // a 48-corner polygon with corners 7.5 degrees apart.
        const int cx = s / 2 + bowl * s / 5, cy = s / 5, r = s / 12;
        for (int a = 0; a < 48; ++a)
            circle.push_back({cx + static_cast<int>(r * std::cos(a * M_PI / 24)),
                              cy + static_cast<int>(r * std::sin(a * M_PI / 24))});
        c.Polygon(circle);
    }
    // The hollow brush leaves the rings as outlines. For size 1000 they are centred at (125,500),
    // (250,500), (125,666) and (250,666), each with radius 50 and 36 corners.
    c.SetBrush({BrushStyle::Hollow, 0});
    c.SetPen({PenStyle::Solid, 2, RgbColour(20, 20, 20)});
    for (int ring = 0; ring < 4; ++ring) {
        std::vector<PlanPoint> circle;
        const int cx = s / 8 + (ring % 2) * s / 8, cy = s / 2 + (ring / 2) * s / 6, r = s / 20;
        for (int a = 0; a < 36; ++a)
            circle.push_back({cx + static_cast<int>(r * std::cos(a * M_PI / 18)),
                              cy + static_cast<int>(r * std::sin(a * M_PI / 18))});
        c.Polygon(circle);
    }
    Bitmap turned;
    RotateBitmap(c.ToBitmap(), turned, 30);
    return ResampledLanczos3(turned, size, size);
}

Bitmap Noise(int w, int h) {
    Random random;
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, RgbColour(random.Below(256), (x + y) & 255, static_cast<std::uint8_t>(x * y)));
    return b;
}

struct Frame {
    std::vector<std::vector<PlanPoint>> polygons;
    std::vector<PlanPoint> places;
    std::vector<Bitmap> pictures;
};

Frame MakeFrame() {
    Frame f;
    Random random;
    for (int i = 0; i < 200; ++i) {
        // Centres can lie anywhere on the 1920×1080 surface, with radius 10 to 79 and 3 to 8
        // corners, so some polygons reach past the surface edges.
        const int cx = random.Below(1920), cy = random.Below(1080), r = 10 + random.Below(70);
        const int corners = 3 + random.Below(6);
        std::vector<PlanPoint> p;
        for (int k = 0; k < corners; ++k) {
            const double a = k * 2 * M_PI / corners;
            p.push_back({cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * std::sin(a))});
        }
        f.polygons.push_back(p);
    }
    for (int i = 0; i < 10; ++i) {
        Bitmap b = ElementPicture(150);
        b.transparent = true;
        b.transparentColour = colours::White;
        f.pictures.push_back(std::move(b));
    }
    for (int i = 0; i < 100; ++i)
        f.places.push_back({random.Below(1920 - 150), random.Below(1080 - 150)});
    return f;
}

void DrawFrame(DDXDraw& draw, const Frame& f) {
    draw.BeginFrame();
    draw.SetPen(RgbColour(160, 160, 164), PenStyle::Solid, 1);
    draw.SetBrush(RgbColour(160, 160, 164), 0);
    for (const auto& p : f.polygons)
        draw.Polygon(p);
    for (std::size_t i = 0; i < f.places.size(); ++i)
        draw.DrawBitmap(f.places[i].x, f.places[i].y, -1, -1, f.pictures[i % f.pictures.size()]);
    draw.EndFrame();
}

// These function-local statics are built on their first call and then shared by the benchmarks and
// by Summary.
const Bitmap& Picture1000() {
    static const Bitmap b = ElementPicture(1000);
    return b;
}
const Bitmap& Source1024() {
    static const Bitmap b = Noise(1024, 1024);
    return b;
}
const Frame& PlanFrame() {
    static const Frame f = MakeFrame();
    return f;
}

void BM_RegionFromBitmap(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RegionFromBitmap(Picture1000(), colours::White, RgbColour(16, 16, 16)));
    // The rectangle count comes from one extra call after the timed loop, so it adds nothing to
    // the measured time.
    state.counters["rects"] = static_cast<double>(
        RegionFromBitmap(Picture1000(), colours::White, RgbColour(16, 16, 16)).RectangleCount());
}
BENCHMARK(BM_RegionFromBitmap)->Unit(benchmark::kMillisecond);

void BM_Lanczos3_1024_to_256(benchmark::State& state) {
    // The destination is allocated once, outside the loop. DoNotOptimize on its bits keeps the
    // resampled writes from being dropped.
    Bitmap dst(256, 256);
    for (auto _ : state) {
        ResampleLanczos3(Source1024(), dst);
        benchmark::DoNotOptimize(dst.Bits());
    }
}
BENCHMARK(BM_Lanczos3_1024_to_256)->Unit(benchmark::kMillisecond);

void BM_PlanFrame(benchmark::State& state) {
    // The callback ignores the pixels and reports success, so the timing leaves out showing the
    // frame. One draw object serves every iteration.
    DDXDraw draw(1920, 1080, [](const CanvasPixels&) { return ddresult::Ok; });
    for (auto _ : state)
        DrawFrame(draw, PlanFrame());
}
BENCHMARK(BM_PlanFrame)->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // tv_sec 2 with tv_nsec 500000 gives 2000.5 ms.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing {
    double median = 0, best = 0;
};

// CPU milliseconds of fn over runs: the thread's own time, which other work on a busy machine
// inflates less than wall time. The best run shows the cost with the least interference.
Timing Measure(const std::function<void()>& fn, int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = ThreadCpuMs();
        fn();
        times.push_back(ThreadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    // After sorting, index size / 2 is the middle run (index 15 for 31 runs) and the front is the
    // fastest. runs must be at least 1.
    return {times[times.size() / 2], times.front()};
}

void Report(const char* name, Timing t, double goal, Timing base, const char* baseName) {
    // A median of 4 ms against a goal of 5 prints 0.80 of goal and ok. Against a baseline median
    // of 0.5 ms it prints x8.0.
    std::printf(
        "%-32s median %7.3f ms, best %7.3f ms; goal %4.1f ms (median %.2f of goal) %s; %s %.3f ms (x%.1f)\n",
        name, t.median, t.best, goal, t.median / goal, t.median <= goal ? "ok" : "MISSED", baseName,
        base.median, t.median / base.median);
}

void Summary() {
    const Bitmap& picture = Picture1000();
    const Timing region = Measure(
        [&] { benchmark::DoNotOptimize(RegionFromBitmap(picture, colours::White, RgbColour(16, 16, 16))); },
        31);
    const Timing copy = Measure(
        [&] {
            Bitmap b = picture;
            benchmark::DoNotOptimize(b.Bits());
        },
        31);
    Report("RegionFromBitmap 1000x1000", region, 5, copy, "picture copy");

    Bitmap dst(256, 256);
    const Timing lanczos = Measure([&] { ResampleLanczos3(Source1024(), dst); }, 21);
    Bitmap big(1024, 1024);
    // The baseline copies the 1024×1024 source into a bitmap of the same size, so it passes over
    // as many pixels as the source holds.
    const Timing stretch = Measure([&] { StretchCopy(Source1024(), big); }, 21);
    Report("Lanczos-3 1024x1024 -> 256x256", lanczos, 15, stretch, "stretch copy 1024x1024");

    DDXDraw draw(1920, 1080, [](const CanvasPixels&) { return ddresult::Ok; });
    const Timing frame = Measure([&] { DrawFrame(draw, PlanFrame()); }, 31);
    const Timing empty = Measure(
        [&] {
            draw.BeginFrame();
            draw.EndFrame();
        },
        31);
    Report("plan frame 1920x1080", frame, 8, empty, "empty frame");
    const Frame& f = PlanFrame();
    // Polygons and pictures are timed apart, each inside its own BeginFrame/EndFrame pair.
    const Timing polygons = Measure(
        [&] {
            draw.BeginFrame();
            for (const auto& p : f.polygons)
                draw.Polygon(p);
            draw.EndFrame();
        },
        31);
    const Timing pictures = Measure(
        [&] {
            draw.BeginFrame();
            for (std::size_t i = 0; i < f.places.size(); ++i)
                draw.DrawBitmap(f.places[i].x, f.places[i].y, -1, -1, f.pictures[i % f.pictures.size()]);
            draw.EndFrame();
        },
        31);
    std::printf(
        "  of which (medians, each with the empty frame): empty %.3f ms, 200 polygons %.3f ms, 100 pictures "
        "%.3f ms\n",
        empty.median, polygons.median, pictures.median);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Any flag left over after Google Benchmark takes its own makes the program exit with 1 before
    // running anything.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double load = 0;
    // The first field of /proc/loadavg is the one-minute load average. When the file cannot be
    // opened or parsed, 0 is printed.
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    std::printf("\nSummary (thread CPU time; load average %.1f):\n", load);
    Summary();
    return 0;
}
