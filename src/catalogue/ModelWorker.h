#pragma once
// Model files come from anywhere and their reader is a large library: the window reads them in a
// worker process (the program itself, run with kModelWorkerSwitch), within a time and a memory
// limit. A crash, a hang or an exhausted memory there ends the worker, never the window; the
// design and the user's catalogue stay as they were.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ModelImport.h"
#include "platform/ChildProcess.h"

namespace ardelio {

inline constexpr const char* kModelWorkerSwitch = "--model-worker";

// In the worker: the arguments after the switch. "read FILE [--z-up] [--size WxDxH] [--preview
// OUT.jpg]" prints what the import dialog shows of the model and draws its large preview at the
// size (the guessed one without --size); "import FILE [--z-up] --data DIR --name N --group G
// --size WxDxH --kind K --elevation MM --price P" adds it to the user's catalogue. The exit code:
// 0 done, 1 refused with a message on stderr, 2 wrong arguments, 3 out of memory.
int RunModelWorker(const std::vector<std::string>& args);

// What the import dialog knows of a model read by the worker.
struct ModelSummary {
    Vector3f extents{};
    LengthUnit unit = LengthUnit::Millimetre;
    std::vector<std::string> warnings;
    Vector3f SizeMmIn(LengthUnit by) const;
};

// The worker to run and its limits, from the settings.
struct ModelWorker {
    std::string program;
    ChildLimits limits;
    static ModelWorker FromSettings();
};

// The program run as the worker: this program's own file unless another was set (a test program
// sets one that knows the switch).
void SetModelWorkerProgram(std::string program);

// In the caller, on any thread but the window's: the model read (and its preview drawn into
// previewFile when one is named), or nullopt and a message in error, also for a worker that
// failed, ran out of time or memory, or was cancelled.
std::optional<ModelSummary> ReadModelInWorker(const ModelWorker& worker, const std::string& path, bool zUp,
                                              const std::optional<Vector3f>& previewSize,
                                              const std::string& previewFile, std::string& error,
                                              const std::atomic<bool>* cancel = nullptr);
std::optional<ImportedElement> ImportInWorker(const ModelWorker& worker, const std::string& path, bool zUp,
                                              const ImportSettings& settings, const std::string& dataRoot,
                                              std::string& error, const std::atomic<bool>* cancel = nullptr);

// What went wrong in the worker, for the user; "" when it ended normally.
std::string WorkerFailure(const ChildResult& result, const ChildLimits& limits);

}  // namespace ardelio
