// Keeping the catalogues current from a catalogue server: the generated sample catalogue,
// published with ardelio-cli publish and served on 127.0.0.1 by Python's static file server.
// A first update into an empty data root and an unchanged second one (both databases fetched,
// checked and loaded, in this process), each against curl fetching the same two files in the
// same run. Goals: at most 1.5 and 0.2 times curl. The same updates run as ardelio-cli processes
// are shown beside them, with what starting ardelio-cli alone costs.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchReporter.h"
#include "GlobalClasses/GlobalParameters.h"
#include "TestServers.h"
#include "catalogue/CatalogueUpdate.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

using namespace ardelio;
namespace fs = std::filesystem;

const std::string kCli = ARDELIO_BINARY_DIR "/src/cli/ardelio-cli";
// Paths below the published root. The same two files are sized in World and fetched by curl.
const char* const kDatabases[] = {"/projektowanie/dataorv/orv.db", "/projektowanie/tilesorv/tilesorv.db"};

struct World {
    testing::TempDir temp;
    // www holds what publish writes and the server serves. root is the data root that the updates
    // write into.
    const std::string www = temp / "www", root = temp / "root";
    testing::StaticHttpServer server{www, temp / "server.log"};
    std::string curl = testing::ProgramOnPath("curl");
    std::uintmax_t bytes = 0;
    bool ready = false;

    World() {
        const auto published =
            testing::RunProgram({kCli, "publish", ARDELIO_BINARY_DIR "/sample-data", www}, {});
        // Returns early, leaving ready false, when publishing or starting the server fails.
        if (published.exitCode != 0 || !server.Start()) return;
        std::error_code error;
        for (const char* database : kDatabases)
            bytes += fs::file_size(www + database, error);
        fs::create_directories(temp / "config");
        SetConfigDir(temp / "config");
        // Both catalogue servers point at the local server and online mode is set. The in-process
        // updates then use root as their data root.
        WriteSetting(kServersSection, "elements", server.Host());
        WriteSetting(kServersSection, "tiles", server.Host());
        WriteSetting(kNetworkSection, "online", "online");
        SetDataRoot(root);
        // ready is set only after the publish and the server start succeeded, and it also takes
        // the error left by the size lookups.
        ready = !error;
    }
    std::vector<std::string> Environment() const {
        // Passed to ardelio-cli processes: the same config folder, and an ARDELIO_SAMPLE_DATA
        // folder that this code never creates.
        return {"ARDELIO_CONFIG=" + temp / "config", "ARDELIO_SAMPLE_DATA=" + temp / "nosample"};
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// One update as a start makes it, with the network module of a fresh run.
bool UpdateInProcess(ElementsUpdate expected) {
    // Resets the global parameters and builds a new net module, so each call starts like a fresh
    // run. The teardown below destroys them again, which lets calls repeat.
    GlobalParameters() = {};
    CreateNetModule();
    TListaBaz databases;
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    RegisterActiveEntryProvider(*NetModule(), databases);
    CatalogueUpdate update = UpdateCatalogues(entry, TTilesDBLoader::Instance());
    // Passes only when the elements result is the expected one, the tiles database was fetched and
    // loaded, and the elements report no load error.
    const bool ok = update.elementsUpdate == expected && update.tilesUpdate == TilesUpdate::Fetched &&
                    update.tilesLoaded && update.elements->LoadError().empty();
    // Releases the elements first, then the tiles loader instance, then the net module.
    update.elements.reset();
    TTilesDBLoader::DestroyInstance();
    DestroyNetModule();
    return ok;
}

void EmptyTheDataRoot() {
    std::error_code error;
    fs::remove_all(TheWorld().root, error);
}

void BM_CurlSameBytes(benchmark::State& state) {
    auto& w = TheWorld();
    if (!w.ready || w.curl.empty()) return state.SkipWithError("server or curl missing");
    for (auto _ : state) {
        const auto result = testing::RunProgram(
            {w.curl, "-s", "-f", "-o", w.temp / "orv.db", "http://" + w.server.Host() + kDatabases[0], "-o",
             w.temp / "tilesorv.db", "http://" + w.server.Host() + kDatabases[1]},
            {});
        if (result.exitCode != 0) return state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TheWorld().bytes));
}

void BM_FirstUpdate(benchmark::State& state) {
    if (!TheWorld().ready) return state.SkipWithError("server missing");
    for (auto _ : state) {
        state.PauseTiming();
        // The root is emptied outside the timing, so every timed update installs from nothing.
        EmptyTheDataRoot();
        state.ResumeTiming();
        if (!UpdateInProcess(ElementsUpdate::Installed)) return state.SkipWithError("update failed");
    }
}

void BM_UnchangedUpdate(benchmark::State& state) {
    if (!TheWorld().ready) return state.SkipWithError("server missing");
    EmptyTheDataRoot();
    // One untimed first update fills the root, so each timed update must report Unchanged.
    if (!UpdateInProcess(ElementsUpdate::Installed)) return state.SkipWithError("first update failed");
    for (auto _ : state)
        if (!UpdateInProcess(ElementsUpdate::Unchanged)) return state.SkipWithError("update failed");
}

void BM_FirstUpdateCli(benchmark::State& state) {
    auto& w = TheWorld();
    if (!w.ready) return state.SkipWithError("server missing");
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTheDataRoot();
        state.ResumeTiming();
        // Only the exit code is checked.
        if (testing::RunProgram({kCli, "update", "--data", w.root}, w.Environment()).exitCode != 0)
            return state.SkipWithError("update failed");
    }
}

void BM_UnchangedUpdateCli(benchmark::State& state) {
    auto& w = TheWorld();
    if (!w.ready) return state.SkipWithError("server missing");
    // The root is not emptied, so each run uses whatever earlier runs left there. Only the exit
    // code shows success; nothing checks that the catalogue was unchanged.
    for (auto _ : state)
        if (testing::RunProgram({kCli, "update", "--data", w.root}, w.Environment()).exitCode != 0)
            return state.SkipWithError("update failed");
}

// What starting the program costs before it does anything.
void BM_CliStart(benchmark::State& state) {
    for (auto _ : state)
        if (testing::RunProgram({kCli, "--version"}, {}).exitCode != 0)
            return state.SkipWithError("no ardelio-cli");
}

// In-process benchmarks take 20 iterations per repetition and process-starting ones take 10, with
// three repetitions each.
BENCHMARK(BM_CurlSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(BM_FirstUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(BM_UnchangedUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20)->Repetitions(3);
BENCHMARK(BM_FirstUpdateCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);
BENCHMARK(BM_UnchangedUpdateCli)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(3);
BENCHMARK(BM_CliStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ardelio::bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // curl's best time is the denominator of every ratio below.
    const double curl = reporter.Best("BM_CurlSameBytes").real;
    std::printf("the two databases: %ju bytes; curl fetching them %.2f ms (best run)\n",
                static_cast<std::uintmax_t>(TheWorld().bytes), curl);
    const struct {
        const char* name;
        const char* function;
        double goal;
    } lines[] = {
        {"first update", "BM_FirstUpdate", 1.5},
        {"unchanged update", "BM_UnchangedUpdate", 0.2},
        {"first update (ardelio-cli)", "BM_FirstUpdateCli", 0},
        {"unchanged update (ardelio-cli)", "BM_UnchangedUpdateCli", 0},
        {"ardelio-cli --version alone", "BM_CliStart", 0},
    };
    for (const auto& line : lines) {
        const double ms = reporter.Best(line.function).real;
        // A line is skipped when curl's time or its own is not positive, and a goal of 0 prints no
        // goal. Example: curl at 40 ms and a first update at 50 ms print ratio 1.25 against the
        // goal of 1.5.
        if (curl <= 0 || ms <= 0) continue;
        if (line.goal > 0)
            std::printf("%s: %.2f ms, ratio to curl %.2f (goal <= %.1f)\n", line.name, ms, ms / curl,
                        line.goal);
        else
            std::printf("%s: %.2f ms, ratio to curl %.2f\n", line.name, ms, ms / curl);
    }
    benchmark::Shutdown();
    return 0;
}
