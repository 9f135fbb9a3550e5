#pragma once
// Running another program as a worker that may fail badly (a reader of files from anywhere): its
// memory and time are limited, its output collected, and whatever it does (a crash, a hang, an
// exhausted memory) comes back as a result, never as a fault of the caller.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace ardelio {

struct ChildLimits {
    int seconds = 60;                        // wall clock; 0: none
    std::uint64_t memoryBytes = 2ull << 30;  // address space; 0: none
    std::size_t maxOutputBytes = 16u << 20;  // of stdout and of stderr each; the rest is dropped
};

struct ChildResult {
    enum class Ended {
        Exited,     // exitCode is the program's
        Crashed,    // killed by signal
        TimedOut,   // killed at the time limit
        Cancelled,  // killed on the caller's word
        NotStarted  // the program could not be run (err says why)
    };
    Ended ended = Ended::NotStarted;
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs argv[0] (a path) with the arguments, waits for it within the limits and returns how it
// ended. A set cancel flag kills it at once. Safe to call from any thread.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildLimits& limits,
                     const std::atomic<bool>* cancel = nullptr);

// The running program's own file, for running itself as a worker.
std::string OwnExecutable();

}  // namespace ardelio
