#pragma once
// The console reporter of the benchmark programs, keeping each benchmark's times for the summary
// lines they print after the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ardelio::bench {

// Milliseconds per iteration.
struct Times {
    double real = 0, cpu = 0;
};

// Prints as the console reporter does. With repetitions, every map keeps the best run.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> real, cpu;  // by benchmark name, arguments included
    std::map<std::string, Times> byFunction;  // by the name the benchmark was registered under

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
            const double n = static_cast<double>(run.iterations);
            const Times times{run.real_accumulated_time / n * 1e3, run.cpu_accumulated_time / n * 1e3};
            KeepBest(real, run.benchmark_name(), times.real);
            KeepBest(cpu, run.benchmark_name(), times.cpu);
            auto [it, added] = byFunction.emplace(run.run_name.function_name, times);
            if (!added) {
                it->second.real = std::min(it->second.real, times.real);
                it->second.cpu = std::min(it->second.cpu, times.cpu);
            }
        }
    }

    // The best times of a benchmark by its registered name; zero when it did not run.
    Times Best(const std::string& function) const {
        const auto it = byFunction.find(function);
        return it == byFunction.end() ? Times{} : it->second;
    }

private:
    static void KeepBest(std::map<std::string, double>& map, const std::string& name, double ms) {
        auto [it, added] = map.emplace(name, ms);
        if (!added) it->second = std::min(it->second, ms);
    }
};

// Deterministic numbers for generated data (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed = 42) : state_(seed) {}
    std::uint64_t Next() {
        state_ += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

}  // namespace ardelio::bench
