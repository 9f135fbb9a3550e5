// Loading an elements catalogue: 20,000 elements, 5,000 textures and 60,000 texture links from a
// gzip database on disk (no network), against the bare flat-text Load of the same file, measured
// in one run. Goal: the catalogue loads in at most 1.4 × the bare Load; the ratio is printed.
//
// Usage: bench_elements [google benchmark flags]

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GlobalClasses/Encoding.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/FlatTextParser.h"
#include "platform/Paths.h"
#include "view3d/DwxWriter.h"

namespace {

using namespace ardelio;

// Row counts of the generated tables: groups, elements, textures and texture links.
constexpr int kGroups = 200;
constexpr int kElements = 20'000;
constexpr int kTextures = 5'000;
constexpr int kLinks = 60'000;

std::string g_root;
// Path of the gzip database written by Prepare. FlatTextParser loads it directly, and TElemBase
// finds it through the entry BENCH/bench.db.
std::string g_database;

// Linear congruential generator with a fixed start, so the database is the same on every run.
// Below takes the high bits (shift by 33) modulo n. Every call moves the state on, so adding,
// removing or reordering a call changes all the data after it.
std::uint64_t g_state = 7;
int Below(int n) {
    g_state = g_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((g_state >> 33) % static_cast<std::uint64_t>(n));
}

void Cell(std::string& out, const char* field, const std::string& value) {
    out += "<TD \"";
    out += field;
    out += "\">";
    out += value;
    out += "</TD>\n";
}

std::string Database() {
    const char* const words[] = {"Szafka", "Komoda", "Regał", "Półka", "Stół", "Krzesło", "Lustro", "Wanna"};
    std::string text = "<DATABASE>\n<DATE>2026-12-01</DATE>\n<TABLE \"GRUPY\">\n";
    for (int g = 1; g <= kGroups; ++g) {
        text += "<TR>\n";
        Cell(text, "ID", std::to_string(g));
        // Groups 1 to 20 are top level (PARENTID 0). Each later group hangs under 1 + g % 20,
        // which is always in 1 to 20; for example, group 47 goes under 8.
        Cell(text, "PARENTID", std::to_string(g <= 20 ? 0 : 1 + g % 20));
        Cell(text, "NAME", std::string(words[g % 8]) + " grupa " + std::to_string(g));
        text += "</TR>\n";
    }
    text += "</TABLE>\n<TABLE \"ELEMENTY\">\n";
    for (int e = 0; e < kElements; ++e) {
        text += "<TR>\n";
        Cell(text, "ID", std::to_string(e));
        // Parents are 1 to 200, so every element falls into one of the generated groups.
        Cell(text, "PARENTID", std::to_string(1 + Below(kGroups)));
        Cell(
            text, "NAME",
            std::string(words[Below(8)]) + " " + std::to_string(Below(1000)) + " model " + std::to_string(e));
        Cell(text, "PRODUCENT", "Producent " + std::to_string(Below(40)));
        Cell(text, "S", std::to_string(300 + Below(1500)));
        Cell(text, "G", std::to_string(200 + Below(600)));
        Cell(text, "W", std::to_string(100 + Below(2000)));
        // The condition is drawn first. About one in ten records gets -1; the rest get 0, 400 or
        // 800 from a second draw.
        Cell(text, "WWSTAW", Below(10) == 0 ? "-1" : std::to_string(Below(3) * 400));
        Cell(text, "ORDER", std::to_string(Below(4) - 1));
        Cell(text, "PATH", "el_" + std::to_string(e));
        Cell(text, "OPIS", "Opis elementu numer " + std::to_string(e) + " z kolekcji łazienkowej");
        Cell(text, "WYMIARY", Below(2) ? "60x56x85" : "");
        // About half the prices carry the decimal and currency suffix, so CENA is not always a
        // plain number.
        Cell(text, "CENA", std::to_string(Below(3000)) + (Below(2) ? ".99 zł" : ""));
        // About one element in 50 is written FALSE, so main's count of active elements can fall
        // below 20,000.
        Cell(text, "AKTYWNY", Below(50) ? "TRUE" : "FALSE");
        text += "</TR>\n";
    }
    text += "</TABLE>\n<TABLE \"TEKSTURY\">\n";
    for (int t = 0; t < kTextures; ++t) {
        text += "<TR>\n";
        Cell(text, "ID", std::to_string(t));
        Cell(text, "PATH", "tex_" + std::to_string(t));
        Cell(text, "NAME", std::string(Below(3) ? "Płytki_" : "Ściana_") + std::to_string(t));
        Cell(text, "W", std::to_string(100 + Below(500)));
        Cell(text, "H", std::to_string(100 + Below(500)));
        Cell(text, "GROUPT", Below(2) ? "Drewno" : "");
        text += "</TR>\n";
    }
    text += "</TABLE>\n<TABLE \"WARSTWY_N\">\n";
    for (int l = 0; l < kLinks; ++l) {
        text += "<TR>\n";
        // A few links name no element: the room's floor and walls.
        Cell(text, "ObjectID", std::to_string(l % 100 == 0 ? -5 : Below(kElements)));
        // Two texture ids, each followed by a semicolon, for example "812;33;".
        Cell(text, "TextureID",
             std::to_string(Below(kTextures)) + ";" + std::to_string(Below(kTextures)) + ";");
        Cell(text, "LayerName", l % 100 == 0 ? "FLOOR" : (Below(2) ? "FRONT" : "KORPUS"));
        text += "</TR>\n";
    }
    text += "</TABLE>\n</DATABASE>\n";
    return Utf8ToCp1250(text);
}

void Prepare() {
    g_root =
        (std::filesystem::temp_directory_path() / ("ardelio-bench-elements-" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(g_root + "/BENCH");
    g_database = g_root + "/BENCH/bench.db";
    const std::string text = Database();
    // The whole text is compressed in memory, then written in one fwrite.
    const auto packed = GzipBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    std::FILE* file = std::fopen(g_database.c_str(), "wb");
    std::fwrite(packed.data(), 1, packed.size(), file);
    std::fclose(file);
    SetDataRoot(g_root);
    // Prints the raw and compressed sizes so the compression ratio of the input can be seen.
    std::printf("database: %zu bytes of text, %zu bytes on disk\n", text.size(), packed.size());
}

// Parser only. TableCount is returned so the load's result is used.
int BareLoad() {
    FlatTextParser parser;
    parser.Load(g_database);
    return parser.TableCount();
}

// What one load leaves behind, destroyed outside the measured time.
struct Loaded {
    std::unique_ptr<FlatTextParser> parser;
    std::unique_ptr<TListaBaz> list;
    std::unique_ptr<TElemBase> catalogue;
};

// Fills only the parser, so the destructor of the returned Loaded frees it outside the measured
// time.
Loaded BareLoadKept() {
    Loaded kept;
    kept.parser = std::make_unique<FlatTextParser>();
    kept.parser->Load(g_database);
    return kept;
}

// The entry points at BENCH/bench.db under the data root, with localOnly set. Building TElemBase
// from it is the whole catalogue load that is measured.
Loaded CatalogueLoadKept() {
    Loaded kept;
    kept.list = std::make_unique<TListaBaz>();
    TParametryBaz* entry = kept.list->AddEntry();
    entry->databaseName = "BENCH";
    entry->fileName = "bench.db";
    entry->localOnly = true;
    kept.catalogue = std::make_unique<TElemBase>(entry);
    return kept;
}

int CatalogueLoad() {
    return CatalogueLoadKept().catalogue->Elements().Count();
}

// Processor time of this process: the machine is shared, wall time is not.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// The second clock reading is taken before kept leaves scope, so freeing the loaded data is not
// counted.
double Seconds(Loaded (*run)()) {
    const double start = CpuSeconds();
    Loaded kept = run();
    const double seconds = CpuSeconds() - start;
    benchmark::DoNotOptimize(kept);
    return seconds;
}

void BM_BareLoad(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(BareLoad());
}
BENCHMARK(BM_BareLoad)->Unit(benchmark::kMillisecond);

void BM_CatalogueLoad(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CatalogueLoad());
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Prepare();
    // This first load also brings the file into the cache, so the first round is not the only one
    // that reads from disk.
    std::printf("elements: %d of %d active\n", CatalogueLoad(), kElements);
    // Interleaved rounds, so that both see the same machine; the medians are compared.
    std::vector<double> bare, catalogue;
    // Bare and catalogue loads alternate in each of the 9 rounds, so a slow spell on the machine
    // hits both.
    for (int round = 0; round < 9; ++round) {
        bare.push_back(Seconds(BareLoadKept));
        catalogue.push_back(Seconds(CatalogueLoadKept));
    }
    std::sort(bare.begin(), bare.end());
    std::sort(catalogue.begin(), catalogue.end());
    // With 9 sorted samples, index 4 is the median; a single outlier in either direction does not
    // move it.
    const double b = bare[bare.size() / 2], c = catalogue[catalogue.size() / 2];
    std::printf("bare flat-text Load: %.1f ms (median of 9, processor time)\n", b * 1000);
    std::printf("catalogue load:      %.1f ms (median of 9, processor time)\n", c * 1000);
    std::printf("ratio catalogue/bare: %.2f (goal <= 1.40: %s)\n", c / b, c / b <= 1.4 ? "met" : "missed");
    // The google benchmark runs come after the ratio and only print wall-clock figures; they do
    // not enter the goal check.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(g_root);
    return 0;
}
