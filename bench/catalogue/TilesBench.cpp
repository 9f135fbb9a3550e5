// Speed of the tile catalogue: loading a large tile database into the tree against the bare
// flat-text Load of the same file, and making the bitmaps of a tile with a 1024 × 1024 picture.
// Prints the best runs and their ratios to the goals.
//
// Usage: bench_tiles [google benchmark flags]; ARDELIO_BENCH_KEEP=1 keeps the generated files.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/JPEGImageCustomSaver.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesManager.h"
#include "platform/Jpeg.h"

namespace {

using namespace ardelio;
using namespace ardelio::bench;

// Sizes of the generated data: collection ids run from 1 to kCollections, tile ids start at
// 100000, and the picture is kPictureSide pixels on each side.
constexpr int kCollections = 2'000;
constexpr int kTiles = 100'000;
constexpr int kPictureSide = 1024;

// Set once by main before any benchmark runs. The database lies in the tiles folder, and the
// pictures folder lies inside it.
std::string g_tilesFolder;
std::string g_databasePath;
std::string g_picturesFolder;

// Windows-1250 words, as the catalogues have them.
const char* const kWords[] = {"Bianco",
                              "Marmo",
                              "Legno",
                              "Kamie\xF1",
                              "Mozaika",
                              "\xA3"
                              "azienka",
                              "Grafit",
                              "Kremowa",
                              "Szara",
                              "Dekor",
                              "Listwa",
                              "Stopnica"};

// Appends one cell as <TD "name">value</TD> with a CRLF line end, the row format every table below
// is built from. The value is written as it is, with no escaping.
void Field(std::string& out, const char* name, const std::string& value) {
    out += "<TD \"";
    out += name;
    out += "\">";
    out += value;
    out += "</TD>\r\n";
}

// 2,000 collections three levels deep (200 producers' collections, 800 below them, 1,000 below
// those) and 100,000 tiles spread over them, rows in no particular order; gzip on disk.
std::size_t WriteDatabase(const std::string& path) {
    Random random(11);
    std::string text = "<DATABASE>\r\n<DATE>2026-12-12</DATE>\r\n<TABLE \"base_info\">\r\n<TR>\r\n";
    Field(text, "BASE_NAME", "Benchmark");
    Field(text, "LAST_CHANGES", "2026-12-12");
    text += "</TR>\r\n</TABLE>\r\n<TABLE \"t_collections\">\r\n";
    std::vector<std::pair<int, int>> collections;  // id, parent
    // Ids 1 to 200 get parent 0, so they form the top level.
    for (int id = 1; id <= 200; ++id)
        collections.push_back({id, 0});
    // Ids 201 to 1000 hang four to a top collection: 1 + (id - 201) / 4 maps 201–204 to 1 and
    // 997–1000 to 200.
    for (int id = 201; id <= 1000; ++id)
        collections.push_back({id, 1 + (id - 201) / 4});
    // The remaining ids take as parent 201 plus a draw from Below(800).
    for (int id = 1001; id <= kCollections; ++id)
        collections.push_back({id, 201 + random.Below(800)});
    // From the end down, swaps position i - 1 with one picked by Below(i). A collection's row can
    // therefore come before its parent's, so the loader has to cope with any row order.
    for (std::size_t i = collections.size(); i > 1; --i)
        std::swap(collections[i - 1],
                  collections[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
    for (const auto& [id, parent] : collections) {
        text += "<TR>\r\n";
        Field(text, "ID", std::to_string(id));
        Field(text, "PARENTID", std::to_string(parent));
        Field(text, "NAME", std::string(kWords[random.Below(12)]) + " " + std::to_string(id));
        Field(text, "PRODUCER", "Producent " + std::to_string(1 + random.Below(40)));
        text += "</TR>\r\n";
    }
    text += "</TABLE>\r\n<TABLE \"tiles\">\r\n";
    for (int i = 0; i < kTiles; ++i) {
        // Example price: cents 12345 gives "123" and a fraction of 10 + 12345 % 90 = 25. Odd rows
        // join the two with a comma ("123,25") and even rows with a dot, so both separators are in
        // the file.
        const int cents = random.Below(30000);
        text += "<TR>\r\n";
        Field(text, "ID", std::to_string(100000 + i));
        Field(text, "COLLECTION", std::to_string(1 + random.Below(kCollections)));
        Field(
            text, "NAME",
            std::string(kWords[random.Below(12)]) + " " + kWords[random.Below(12)] + " " + std::to_string(i));
        Field(text, "PICTURE", "t" + std::to_string(i) + ".jpg");
        // Both sizes are multiples of 100.
        Field(text, "X", std::to_string(100 * (1 + random.Below(6))));
        Field(text, "Y", std::to_string(100 * (1 + random.Below(12))));
        Field(text, "PRICE",
              std::to_string(cents / 100) + (i % 2 ? "," : ".") + std::to_string(10 + cents % 90));
        Field(text, "TYPE", std::to_string(random.Below(4)));
        Field(text, "COUNTING_METHOD", std::to_string(random.Below(2)));
        text += "</TR>\r\n";
    }
    text += "</TABLE>\r\n</DATABASE>\r\n";
    // The "wb6" mode opens the file for writing at zlib compression level 6.
    gzFile file = gzopen(path.c_str(), "wb6");
    if (!file) return 0;
    // gzwrite returns the count of uncompressed bytes it took, so the whole text must be accepted.
    // The function returns the text size, not the file size, and 0 tells main that writing failed.
    const bool ok =
        gzwrite(file, text.data(), static_cast<unsigned>(text.size())) == static_cast<int>(text.size());
    gzclose(file);
    return ok ? text.size() : 0;
}

// A marble-like 1024 × 1024 picture, stored scrambled.
bool WritePicture(const std::string& path) {
    Bitmap picture(kPictureSide, kPictureSide);
    for (int y = 0; y < kPictureSide; ++y)
        for (int x = 0; x < kPictureSide; ++x) {
            // Each channel is v = 200 + 40·((7x + 3y) mod 97)/97 − ((x xor y) & 15), which stays
            // between 185 and 239, so v − 10 still fits a byte. At x = 1, y = 2 this is 200 + 5 −
            // 3 = 202, giving (202, 198, 192).
            const int v = 200 + static_cast<int>(40 * ((x * 7 + y * 3) % 97) / 97) - ((x ^ y) & 15);
            picture.SetPixel(x, y,
                             RgbColour(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v - 4),
                                       static_cast<std::uint8_t>(v - 10)));
        }
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture, 90);
    // The plain JPEG is written first. The saver then reads it back and writes it scrambled under
    // kTilePictureKey to the final path, and the ".plain" copy stays beside it.
    if (!WriteFileAtomically(path + ".plain", jpeg.data(), jpeg.size())) return false;
    TJPEGImageCustomSaver saver(kTilePictureKey.data(), kTilePictureKeyLength);
    saver.LoadFromFile(path + ".plain");
    return saver.SaveToFile(path);
}

void BM_FlatTextLoad(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh parser each iteration, so every Load starts from nothing. TableCount keeps the
        // result in use.
        FlatTextParserCustom1 parser;
        if (!parser.Load(g_databasePath)) state.SkipWithError("Load failed");
        benchmark::DoNotOptimize(parser.TableCount());
    }
}

void BM_LoadIntoTree(benchmark::State& state) {
    int tiles = 0, collections = 0;
    // The previous catalogue is taken down outside the timing: a load is what is measured.
    std::unique_ptr<TTilesManagerCustom2> previous;
    for (auto _ : state) {
        state.PauseTiming();
        previous.reset();
        state.ResumeTiming();
        auto manager = std::make_unique<TTilesManagerCustom2>();
        manager->tilesFolder = g_tilesFolder;
        manager->picturesFolder = g_picturesFolder;
        if (!manager->Load()) state.SkipWithError("tile load failed");
        // The manager is kept until the next iteration's paused reset. The last one survives the
        // loop so that its tree can be counted.
        previous = std::move(manager);
    }
    // Counts come only from the last loaded manager, and are 0 when no iteration ran.
    tiles = previous ? previous->Tree()->TileCount() : 0;
    collections = previous ? previous->Tree()->CollectionCount() : 0;
    state.counters["tiles"] = tiles;
    state.counters["collections"] = collections;
}

void BM_MakeBitmaps(benchmark::State& state) {
    TTileTreeNode collection;
    for (auto _ : state) {
        // A new tile each iteration, so no bitmap carries over from the run before. The collection
        // node outlives all of them.
        TTile tile(&collection);
        // Points at the scrambled picture that WritePicture left in the pictures folder.
        tile.SetPicture(g_picturesFolder, "big.jpg");
        if (!tile.MakeBitmaps(TTile::kBothBitmaps)) state.SkipWithError("no picture");
        benchmark::DoNotOptimize(tile.PreviewBitmap());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // mkdtemp rewrites the trailing XXXXXX in place, hence a writable array rather than a pointer
    // to a literal.
    char folder[] = "/tmp/ardelio-bench-tiles-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    g_tilesFolder = std::string(folder) + "/TILES/";
    g_picturesFolder = g_tilesFolder + "TILESPICT/";
    // Creates TILES/ and TILESPICT/ below it in one call.
    std::filesystem::create_directories(g_picturesFolder);
    g_databasePath = g_tilesFolder + "tilesorv.db";
    const std::size_t textSize = WriteDatabase(g_databasePath);
    if (textSize == 0 || !WritePicture(g_picturesFolder + "big.jpg")) {
        std::fprintf(stderr, "bench_tiles: cannot write the test files below %s\n", folder);
        return 1;
    }
    // The gzip size is read here, before the folder may be removed after the runs.
    std::printf("database: %d collections (3 levels), %d tiles, %.1f MB text, %.1f MB gzip on disk\n",
                kCollections, kTiles, static_cast<double>(textSize) / 1e6,
                static_cast<double>(std::filesystem::file_size(g_databasePath)) / 1e6);

    benchmark::RegisterBenchmark("FlatTextLoad", BM_FlatTextLoad)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("LoadIntoTree", BM_LoadIntoTree)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("MakeBitmaps1024", BM_MakeBitmaps)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Removal waits until all benchmarks are done, since each of them reads these files.
    if (!std::getenv("ARDELIO_BENCH_KEEP"))
        std::filesystem::remove_all(folder);
    else
        std::printf("kept %s\n", folder);

    const auto best = [&](const char* name) { return reporter.Best(name); };
    const Times load = best("FlatTextLoad"), tree = best("LoadIntoTree"), bitmaps = best("MakeBitmaps1024");
    // A denominator that is not positive prints 0 instead of dividing. Example: a tree time of 300
    // ms over a load time of 200 ms prints 1.50 against the goal of 2.00.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nbest of the runs (wall clock | processor time):\n");
    std::printf("  flat-text Load         %7.1f | %7.1f ms\n", load.real, load.cpu);
    std::printf("  load into the tree     %7.1f | %7.1f ms   / Load = %.2f | %.2f (goal <= 2.00)\n",
                tree.real, tree.cpu, ratio(tree.real, load.real), ratio(tree.cpu, load.cpu));
    // The bitmap time is measured against a fixed 40 ms, so 30 ms prints 0.75.
    std::printf("  MakeBitmaps 1024x1024  %7.1f | %7.1f ms   / 40 ms = %.2f | %.2f (goal <= 1.00)\n",
                bitmaps.real, bitmaps.cpu, bitmaps.real / 40, bitmaps.cpu / 40);
    return 0;
}
