// A 50 MB download from the local test server: the network module against `curl -o` in the
// same run. Goal: the module takes at most 1.3 times as long.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "TestServers.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace {

using namespace ardelio;

// 50u << 20 is 52,428,800 bytes.
constexpr std::size_t kSize = 50u << 20;

struct World {
    testing::TempDir temp;
    testing::TestHttpServer server{temp / "root"};
    std::string curl = testing::ProgramOnPath("curl");
    bool ready = false;

    World() {
        // Byte i takes bits 24 to 31 of i × 2654435761u, computed in size_t, so the body varies
        // along its whole length instead of staying zeroed.
        std::string body(kSize, '\0');
        for (std::size_t i = 0; i < kSize; ++i)
            body[i] = static_cast<char>(i * 2654435761u >> 24);
        testing::WriteFile(temp / "root/big.bin", body);
        std::filesystem::create_directories(temp / "local");
        // The config folder and the online setting are in place before any TNetModule exists.
        SetConfigDir(temp / "config");
        WriteSetting(kNetworkSection, "online", "online");
        // ready depends only on the server start. A missing curl is checked by the curl benchmark
        // itself.
        ready = server.Start();
    }
};

// A function-local static is built on the first call and shared by both benchmarks, so the file is
// written and the server started only once.
World& TheWorld() {
    static World world;
    return world;
}

bool SizeIs(const std::string& path) {
    std::error_code ec;
    // With the error_code overload, a missing file yields (uintmax_t)-1 instead of throwing, and
    // that never equals kSize.
    return std::filesystem::file_size(path, ec) == kSize;
}

void BM_CurlCommand(benchmark::State& state) {
    auto& w = TheWorld();
    if (!w.ready || w.curl.empty()) return state.SkipWithError("server or curl missing");
    const std::string local = w.temp / "local/curl.bin";
    for (auto _ : state) {
        const auto result =
            testing::RunProgram({w.curl, "-s", "-o", local, "http://" + w.server.Host() + "/big.bin"}, {});
        if (result.exitCode != 0 || !SizeIs(local)) return state.SkipWithError("curl failed");
    }
    // Ten iterations count as 524,288,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

void BM_NetModuleDownloadFrom(benchmark::State& state) {
    auto& w = TheWorld();
    if (!w.ready) return state.SkipWithError("server missing");
    TNetModule module;
    const std::string local = w.temp / "local/module.bin";
    for (auto _ : state) {
        if (!module.DownloadFrom(w.server.Host(), "/big.bin", local) || !SizeIs(local))
            return state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
}

BENCHMARK(BM_CurlCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_NetModuleDownloadFrom)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Times are keyed by full run name, so a later run with the same name overwrites an earlier
    // one. Values are in milliseconds because of Unit.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Iterations(10) and UseRealTime() append these suffixes to the registered names, so the
    // lookups must include them.
    const auto curl = reporter.times.find("BM_CurlCommand/iterations:10/real_time");
    const auto module = reporter.times.find("BM_NetModuleDownloadFrom/iterations:10/real_time");
    if (curl != reporter.times.end() && module != reporter.times.end() && curl->second > 0)
        std::printf("50 MB download: module %.1f ms, curl -o %.1f ms, ratio %.2f (goal <= 1.30)\n",
                    module->second, curl->second, module->second / curl->second);
    benchmark::Shutdown();
    return 0;
}
