// Speed and memory of the flat-text engine on a large generated database: 200,000 records in three
// tables, about 50 MB of text, gzip-compressed on disk. Prints the bare zlib decompression time,
// the time of Load, of SelectTable + SortBy (text and numeric) on the largest table, the peak
// memory of one load, and the ratios to their goals.
//
// Usage: bench_flattext [google benchmark flags]

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReporter.h"
#include "catalogue/FlatTextParser.h"

namespace {

using ardelio::FlatTextParser;
using ardelio::bench::Random;
using ardelio::bench::Times;
using ardelio::bench::TimesReporter;

// Record counts per table: 2,000 + 48,000 + 150,000 = 200,000. kLargest is the table that the sort
// benchmarks select.
constexpr int kGroups = 2'000;
constexpr int kTextures = 48'000;
constexpr int kElements = 150'000;
constexpr const char* kLargest = "ELEMENTY";

std::string g_path;
// Size of the uncompressed text, returned by WriteDatabase. BM_Decompress sizes its buffer from
// it, and main turns it into megabytes for the memory ratio.
std::size_t g_decompressedSize = 0;

// Windows-1250 words, as a real catalogue has them.
const char* const kWords[] = {"Szafka",
                              "Komoda",
                              "Regal",
                              "Biurko",
                              "Krzes\xB3o",
                              "St\xF3\xB3",
                              "\xA3\xF3\xBF"
                              "ko",
                              "Wanna",
                              "Umywalka",
                              "Lustro",
                              "P\xF3\xB3ka",
                              "Sofa",
                              "d\xEA"
                              "bowa",
                              "bia\xB3y",
                              "ciemny",
                              "naro\xBF"
                              "ny",
                              "wisz\xB9"
                              "cy",
                              "stoj\xB9"
                              "cy",
                              "klasyczny",
                              "nowoczesny",
                              "ma\xB3y",
                              "du\xBF"
                              "y",
                              "g\xB3\xEA"
                              "boki",
                              "niski"};

// One field on its own line, with a leading space and a CRLF line end.
void AddField(std::string& out, const char* name, const std::string& value) {
    out += " <TD \"";
    out += name;
    out += "\">";
    out += value;
    out += "</TD>\r\n";
}

// count words picked at random from kWords, separated by single spaces, with no trailing space.
std::string Words(Random& random, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        if (k) text += ' ';
        text += kWords[random.Below(static_cast<int>(std::size(kWords)))];
    }
    return text;
}

// All three tables get the same eight fields. Ids run on from firstId, and PARENTID falls in 1 to
// kGroups. CENA always has two decimal digits, from 10 to 99, for example "4217.53". The random
// draws happen in field order for each record.
void AddTable(std::string& out, Random& random, const char* name, int records, int firstId) {
    out += "<TABLE \"";
    out += name;
    out += "\">\r\n";
    for (int r = 0; r < records; ++r) {
        const int id = firstId + r;
        out += "<TR>\r\n";
        AddField(out, "ID", std::to_string(id));
        AddField(out, "PARENTID", std::to_string(random.Below(kGroups) + 1));
        AddField(out, "NAME", Words(random, 2 + random.Below(3)));
        AddField(out, "CENA",
                 std::to_string(random.Below(100'000)) + "." + std::to_string(10 + random.Below(90)));
        AddField(out, "SZEROKOSC", std::to_string(100 + random.Below(3000)));
        AddField(out, "WYSOKOSC", std::to_string(100 + random.Below(3000)));
        AddField(out, "OPIS", Words(random, 2 + random.Below(4)));
        AddField(out, "PLIK", "el" + std::to_string(id) + ".dwx");
        out += "</TR>\r\n";
    }
    out += "</TABLE>\r\n";
}

// Writes the database gzip-compressed; returns the size of its text.
std::size_t WriteDatabase(const std::string& path) {
    // Default seed, so the database is the same from run to run.
    Random random;
    std::string text = "<DATABASE>\r\n<DATE>2026-12-12</DATE>\r\n";
    // Reserved once at about the expected size, so the string is not regrown many times while 50
    // MB is appended.
    text.reserve(56'000'000);
    AddTable(text, random, "GRUPY", kGroups, 1);
    AddTable(text, random, "TEKSTURY", kTextures, 1);
    AddTable(text, random, kLargest, kElements, 1);
    text += "</DATABASE>\r\n";
    // "wb6" opens the file for writing with gzip compression level 6.
    gzFile file = gzopen(path.c_str(), "wb6");
    if (!file) return 0;
    std::size_t done = 0;
    while (done < text.size()) {
        // Chunks of at most 1 MiB, because gzwrite takes an unsigned count and returns an int.
        // Writing stops at the first short write.
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(1 << 20, text.size() - done));
        if (gzwrite(file, text.data() + done, n) != static_cast<int>(n)) break;
        done += n;
    }
    gzclose(file);
    return text.size();
}

// zlib alone: the same chunked gzread into a fresh buffer of the final size.
void BM_Decompress(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh buffer in every iteration, so allocation counts as it would in a load. Each
        // gzread asks for at most 256 KiB (0x40000), capped to the space left, and the loop ends
        // when gzread returns zero or less.
        std::unique_ptr<char[]> buffer(new char[g_decompressedSize + 1]);
        gzFile file = gzopen(g_path.c_str(), "rb");
        std::size_t total = 0;
        int got;
        while ((got = gzread(file, buffer.get() + total,
                             static_cast<unsigned>(
                                 std::min<std::size_t>(0x40000, g_decompressedSize + 1 - total)))) > 0)
            total += static_cast<std::size_t>(got);
        gzclose(file);
        benchmark::DoNotOptimize(buffer.get());
        benchmark::DoNotOptimize(total);
    }
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        FlatTextParser parser;
        // SkipWithError marks the run as failed. TimesReporter ignores failed runs, so Best then
        // gives zero for Load.
        if (!parser.Load(g_path)) state.SkipWithError("Load failed");
        benchmark::DoNotOptimize(parser.TableCount());
    }
}

void SelectSort(benchmark::State& state, bool numeric) {
    FlatTextParser parser;
    // Loaded once outside the timed loop, so each iteration measures only SelectTable plus SortBy.
    parser.Load(g_path);
    for (auto _ : state) {
        if (!parser.SelectTable(kLargest)) state.SkipWithError("no table");
        // CENA is sorted as numbers and NAME as text. Both are fields that AddTable writes into
        // every record.
        parser.SortBy(numeric ? "CENA" : "NAME", numeric);
        benchmark::DoNotOptimize(parser.RecordCount());
    }
}
void BM_SelectSortText(benchmark::State& state) {
    SelectSort(state, false);
}
void BM_SelectSortNumeric(benchmark::State& state) {
    SelectSort(state, true);
}

// Scans /proc/self/status for the line starting with key and parses the number after it; stol
// skips the blanks and stops before " kB". Returns -1 when the file or the line is missing.
long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
    return -1;
}

// Peak memory of one Load + select + both sorts, from a reset high-water mark when the kernel
// allows it (else the process's peak so far, which then includes the generator).
double PeakMegabytes(bool& reset) {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    // reset is false when the write fails. The peak then includes the generator's earlier memory,
    // and main flags that in the last line.
    reset = clear.good();
    {
        FlatTextParser parser;
        parser.Load(g_path);
        parser.SelectTable(kLargest);
        parser.SortBy("NAME", false);
        parser.SortBy("CENA", true);
    }
    long kib = StatusKiB("VmHWM:");
    if (kib < 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Fallback when VmHWM is missing: on Linux, ru_maxrss is the process's peak resident size
        // in KiB.
        kib = usage.ru_maxrss;
    }
    return static_cast<double>(kib) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    // The benchmark flags are parsed before the database is generated.
    benchmark::Initialize(&argc, argv);
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder.
    char folder[] = "/tmp/ardelio-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    g_path = std::string(folder) + "/large.db";
    g_decompressedSize = WriteDatabase(g_path);
    const double textMb = static_cast<double>(g_decompressedSize) / 1e6;
    const double fileMb = static_cast<double>(std::filesystem::file_size(g_path)) / 1e6;
    std::printf("database: %d records in 3 tables, %.1f MB text, %.1f MB gzip on disk\n",
                kGroups + kTextures + kElements, textMb, fileMb);

    bool reset = false;
    // Measured before any benchmark runs, so their allocations do not raise the peak; the
    // generator's memory still can, which is what the reset is for.
    const double peakMb = PeakMegabytes(reset);

    // Three repetitions each. The reporter keeps the fastest of them under the registered name
    // that Best looks up.
    benchmark::RegisterBenchmark("Decompress", BM_Decompress)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("Load", BM_Load)->Unit(benchmark::kMillisecond)->Repetitions(3);
    benchmark::RegisterBenchmark("SelectSortText", BM_SelectSortText)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("SelectSortNumeric", BM_SelectSortNumeric)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(3);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Setting ARDELIO_BENCH_KEEP leaves the database on disk for inspection; otherwise the folder
    // is removed.
    if (!std::getenv("ARDELIO_BENCH_KEEP"))
        std::filesystem::remove_all(folder);
    else
        std::printf("kept %s\n", g_path.c_str());

    const auto best = [&](const char* name) { return reporter.Best(name); };
    const Times decompress = best("Decompress"), load = best("Load");
    const Times sortText = best("SelectSortText"), sortNumeric = best("SelectSortNumeric");
    // A zero baseline, from a failed or filtered benchmark, gives a ratio of 0 instead of a
    // division by zero.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("\nbest of the runs (wall clock | processor time):\n");
    std::printf("  zlib decompression     %7.1f | %7.1f ms\n", decompress.real, decompress.cpu);
    std::printf(
        "  Load                   %7.1f | %7.1f ms   Load / decompression = %.2f | %.2f (goal <= 1.50)\n",
        load.real, load.cpu, ratio(load.real, decompress.real), ratio(load.cpu, decompress.cpu));
    // 250 ms is a fixed goal, so the ratio is the time divided by it.
    std::printf("  select + sort text     %7.1f | %7.1f ms   / 250 ms = %.2f | %.2f (goal <= 1.00)\n",
                sortText.real, sortText.cpu, sortText.real / 250, sortText.cpu / 250);
    std::printf("  select + sort numeric  %7.1f | %7.1f ms   / 250 ms = %.2f | %.2f (goal <= 1.00)\n",
                sortNumeric.real, sortNumeric.cpu, sortNumeric.real / 250, sortNumeric.cpu / 250);
    // peakMb is in MiB (KiB / 1024), while textMb is in MB (bytes / 1e6). Multiplying by 1.048576
    // turns MiB into MB, so the two match. For example, a 150 MiB peak on 50 MB of text gives 150
    // × 1.048576 / 50 ≈ 3.15.
    std::printf("  peak memory            %7.1f MB   / text size = %.2f (goal <= 3.00)%s\n", peakMb,
                peakMb * 1.048576 / textMb, reset ? "" : " [peak not reset: includes the generator]");
    return 0;
}
