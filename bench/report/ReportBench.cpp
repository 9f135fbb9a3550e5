// Counting the tiles of a large design: 50 walls with a tile on every band and reveal, a tiled
// floor and 2,000 single tiles. Goal: at most 20 ms. The baseline walks the same layers and sums
// their face areas without looking anything up.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"
#include "report/CutTiles.h"
#include "report/OrderLines.h"
#include "report/Report.h"
#include "report/TileReportItem.h"
#include "room/Walls.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"
#include "view3d/Object3D.h"

namespace ardelio {
namespace {

constexpr int kWalls = 50;
constexpr int kSingles = 2000;
constexpr const char* kBandNames[] = {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR"};

// Builds the design once: a tile collection, the walls and their scene objects, the floor layer,
// the tile assignments in registry, and the single tiles. ShownTiledSurfaces and the area baseline
// both read these members.
struct Design {
    TTileTree tree;
    TWalls room;
    std::vector<std::unique_ptr<TObject3D>> wallObjects;
    std::unique_ptr<TObject3D> floor;
    TTileObject3DLayerManager registry;
    TTileLayer3DList singles;
    std::vector<TTile*> tiles;
    int singleCount = 0;

    Design() {
        TTileTreeNode* collection = tree.Root()->AddChild();
        collection->Data().producer = "Zet";
        for (int i = 0; i < 12; ++i) {
            TTile* tile = collection->AddTile();
            tile->name = "Tile " + std::to_string(i);
            tile->width = 200 + 10 * i;
            tile->height = 200;
            tile->price = 10.0f + static_cast<float>(i);
            // Tiles 0, 3, 6 and 9 are counted in pieces, and the other eight use method 0.
            tile->countingMethod = i % 3 == 0 ? kCountedInPieces : 0;
            tiles.push_back(tile);
        }
        // A regular polygon of 50 walls, about 1.26 m each.
        constexpr double radius = 10000;
        for (int i = 0; i < kWalls; ++i) {
            // The walls form a regular polygon of radius 10000 centred at (10000, 10000), so each
            // side is 2 × 10000 × sin(π/50) ≈ 1256.
            const double a0 = 2 * std::numbers::pi * i / kWalls, a1 = 2 * std::numbers::pi * (i + 1) / kWalls;
            room.AddSegment(Point3(static_cast<float>(radius + radius * std::cos(a0)),
                                   static_cast<float>(radius + radius * std::sin(a0)), 0),
                            Point3(static_cast<float>(radius + radius * std::cos(a1)),
                                   static_cast<float>(radius + radius * std::sin(a1)), 0));
        }
        // Rebuild runs once, after every segment has been added and before any wall object is
        // built.
        room.Rebuild();
        int next = 0;
        for (const auto& segment : room.segments) {
            wallObjects.push_back(segment->BuildObject(0, 0, 1, segment->tiledHeight, segment->decorHeight));
            segment->sceneObject = wallObjects.back().get();
            for (const char* band : kBandNames) {
                // Each wall takes four consecutive tiles: three for the bands and one for the
                // extra band set below. With 12 tiles, walls 0, 1 and 2 use tiles 0–3, 4–7 and
                // 8–11, and wall 3 starts the cycle again.
                TTile* tile = tiles[next++ % tiles.size()];
                segment->ConfigureBand(band, static_cast<float>(tile->width),
                                       static_cast<float>(tile->height));
                registry.SetSurfaceTile(segment.get(), tile, nullptr, band);
            }
            registry.SetSurfaceTile(segment.get(), tiles[next++ % tiles.size()], nullptr, "SCIANA_FRAMUGA");
        }
        floor = std::make_unique<TObject3D>();
        TObject3DLayer* layer = floor->AddLayer();
        layer->SetName("PODLOGA");
        // One hundred strips of 20000 by 100 make a 20000 by 10000 floor in one layer, tiled with
        // tile 0.
        for (int i = 0; i < 100; ++i)
            layer->AddFace(TFace3D(Point3(0, i * 100.0f, 0), Point3(20000, i * 100.0f, 0),
                                   Point3(20000, i * 100.0f + 100, 0), Point3(0, i * 100.0f + 100, 0)));
        registry.SetSurfaceTile(layer, tiles[0], nullptr, "PODLOGA");

        // Single tiles spread over every band of every wall.
        for (int round = 0; singleCount < kSingles && round < 100; ++round)
            for (const auto& segment : room.segments)
                for (const char* band : kBandNames) {
                    // This break leaves only the band loop. The round condition ends the rest once
                    // 2000 singles exist, or after 100 rounds, which leaves singleCount below 2000
                    // if the grids run out first.
                    if (singleCount >= kSingles) break;
                    TVirtualGridCreator* creator = segment->GridCreator(band);
                    const int columns = creator->ColumnCount(), rows = creator->RowCount();
                    // Round r takes cell r of each band grid, at row r / columns and column r %
                    // columns. A grid with no more than r cells is skipped, and so is a null from
                    // FindOrCreate, without counting.
                    if (columns * rows <= round) continue;
                    // Because 7 is coprime with 12, this steps through all twelve tiles: singles
                    // 0, 1, 2 and 3 get tiles 0, 7, 2 and 9.
                    TTile* tile = tiles[(singleCount * 7) % tiles.size()];
                    TTileObject3DLayer* single =
                        singles.FindOrCreate(creator, round / columns, round % columns, tile->width,
                                             tile->height, true, segment.get(), band);
                    if (!single) continue;
                    single->tile = tile;
                    ++singleCount;
                }
    }
    // Members are destroyed after this body in reverse order, wallObjects before room. Clearing
    // the pointers first means the segments never point at destroyed objects.
    ~Design() {
        for (const auto& segment : room.segments)
            segment->sceneObject = nullptr;
    }
};

Design& TheDesign() {
    // Built on the first call. Each benchmark calls this before its timed loop, so building the
    // design is never timed.
    static Design design;
    return design;
}

void BM_CountTiles(benchmark::State& state) {
    Design& design = TheDesign();
    TTileReportItemManager items;
    for (auto _ : state) {
        // The shown surfaces are collected in every iteration, so collecting them is part of the
        // timed cost.
        items.CountTiles(
            ShownTiledSurfaces(&design.room, design.floor.get(), design.registry, design.singles));
        benchmark::DoNotOptimize(items.Count());
    }
    state.counters["singles"] = design.singleCount;
    state.counters["items"] = items.Count();
}
BENCHMARK(BM_CountTiles)->Unit(benchmark::kMillisecond);

void BM_CountAndFillLines(benchmark::State& state) {
    Design& design = TheDesign();
    TTileReportItemManager items;
    for (auto _ : state) {
        items.CountTiles(
            ShownTiledSurfaces(&design.room, design.floor.get(), design.registry, design.singles));
        TReport report;
        FillTileLines(report, items);
        benchmark::DoNotOptimize(report.tilesTotal);
    }
}
BENCHMARK(BM_CountAndFillLines)->Unit(benchmark::kMillisecond);

// The order part on top of the bill: whole and cut pieces of every grid, and the order lines.
void BM_CountWithOrder(benchmark::State& state) {
    Design& design = TheDesign();
    TTileReportItemManager items;
    for (auto _ : state) {
        items.CountTiles(
            ShownTiledSurfaces(&design.room, design.floor.get(), design.registry, design.singles));
        TReport report;
        FillTileLines(report, items);
        // The surfaces are collected a second time for the cut count, so each iteration collects
        // them twice.
        FillCutCounts(report, CountCutTiles(ShownTiledSurfaces(&design.room, design.floor.get(),
                                                               design.registry, design.singles)));
        const TOrder order = BuildOrder(report, 10);
        benchmark::DoNotOptimize(order.total);
    }
}
BENCHMARK(BM_CountWithOrder)->Unit(benchmark::kMillisecond);

// The baseline: the same layers' face areas, summed.
void BM_SumLayerAreas(benchmark::State& state) {
    Design& design = TheDesign();
    for (auto _ : state) {
        // layers[0] is the floor's only layer, the one added and tiled in the constructor.
        double area = design.floor->layers[0]->Area();
        for (const auto& object : design.wallObjects)
            for (const auto& layer : object->layers)
                area += layer->Area();
        for (const auto& single : design.singles.Entries())
            area += single.layer->Area();
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(BM_SumLayerAreas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ardelio

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ardelio::bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& ms = reporter.cpu;
    const auto count = ms.find("BM_CountTiles");
    // Nothing is printed without a BM_CountTiles result, for example when a filter flag excludes
    // it.
    if (count == ms.end()) return 0;
    constexpr double goal = 20;
    std::printf("\nSummary\n");
    // 18 ms against the 20 ms goal prints 0.900 and ok. The singles figure is the number actually
    // placed.
    std::printf(
        "count tiles of 50 walls, a floor and %d single tiles: %7.3f ms CPU  goal <= %.0f ms  %.3f of the "
        "goal %s\n",
        ardelio::TheDesign().singleCount, count->second, goal, count->second / goal,
        count->second <= goal ? "ok" : "MISSED");
    // The ratio is printed only when the baseline ran and took more than zero time. For example,
    // 12 ms over 0.5 ms prints 24.00 times.
    if (const auto base = ms.find("BM_SumLayerAreas"); base != ms.end() && base->second > 0)
        std::printf("against summing the same layers' areas:               %7.2f times\n",
                    count->second / base->second);
    if (const auto lines = ms.find("BM_CountAndFillLines"); lines != ms.end())
        std::printf("with the tile lines filled:                            %7.3f ms CPU\n", lines->second);
    if (const auto order = ms.find("BM_CountWithOrder"); order != ms.end())
        std::printf("with whole and cut pieces and the order part:          %7.3f ms CPU  %.3f of the goal\n",
                    order->second, order->second / goal);
    return 0;
}
