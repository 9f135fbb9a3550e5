/*
 * Reads and imports model files in a separate process started from this same program, so that the
 * caller only builds arguments and parses lines of text. On the caller's side, ReadModelInWorker
 * and ImportInWorker build an argument list. RunWorker puts the program and kModelWorkerSwitch in
 * front, runs the child within the limits, and turns a failed ending into a message through
 * WorkerFailure. The caller then reads the child's stdout lines ("extents", "unit", "warning",
 * "imported"). On the worker's side, RunModelWorker parses the same arguments, Work prints those
 * lines, and the exit code reports a refusal on stderr. The program to run is a static string that
 * SetModelWorkerProgram sets and FromSettings reads.
 */
#include "catalogue/ModelWorker.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>

#include "catalogue/ElementPictures.h"
#include "platform/Jpeg.h"
#include "platform/Settings.h"

namespace ardelio {

namespace {

// Exit codes shared by both sides: WorkerFailure recognises kOutOfMemory, and RunWorker turns any
// other non-zero code into the last line of stderr.
constexpr int kRefused = 1;
constexpr int kWrongArguments = 2;
constexpr int kOutOfMemory = 3;

// Numbers as the worker reads them back, to the last bit of a float.
std::string NumberArgument(float value) {
    std::ostringstream text;
    // Nine significant digits make a float read back to the same bits, e.g. 0.1f is written
    // "0.100000001".
    text.precision(9);
    text << value;
    return text.str();
}

std::string SizeArgument(const Vector3f& size) {
    // Written as "WxDxH", e.g. {1200, 600, 750} gives "1200x600x750", the form ParseSizeText reads
    // on the other side.
    return NumberArgument(size.x) + 'x' + NumberArgument(size.y) + 'x' + NumberArgument(size.z);
}

// One line of text: a message may not break the worker's line format.
std::string OneLine(std::string text) {
    // The caller splits the worker's output with getline on '\n', so a stray line break would
    // start a line with a false key.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

struct WorkerArgs {
    std::string command, file, data, name, group, preview;
    bool zUp = false;
    std::optional<Vector3f> size;
    ImportSettings settings;
};

// Expects "COMMAND FILE" and then flags; every flag but --z-up takes the next argument as its
// value. A --size, --elevation or --price whose value does not parse falls through the chain to
// the final else and rejects the whole call, just as an unknown flag does.
bool Parse(const std::vector<std::string>& args, WorkerArgs& parsed) {
    if (args.size() < 2) return false;
    parsed.command = args[0];
    parsed.file = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--z-up") {
            parsed.zUp = true;
            continue;
        }
        // A flag with no value after it, e.g. "--name" last, rejects the call rather than reading
        // past the end.
        if (i + 1 >= args.size()) return false;
        const std::string& value = args[++i];
        Vector3f size;
        if (arg == "--size" && ParseSizeText(value, size))
            parsed.size = size;
        else if (arg == "--preview")
            parsed.preview = value;
        else if (arg == "--data")
            parsed.data = value;
        else if (arg == "--name")
            parsed.settings.name = value;
        else if (arg == "--group")
            parsed.settings.group = value;
        else if (arg == "--kind")
            parsed.settings.placementKind = std::atoi(value.c_str());
        else if (arg == "--elevation" && ParseFiniteNumber(value, parsed.settings.elevation)) {
        } else if (arg == "--price" && ParseFiniteNumber(value, parsed.settings.price)) {
        } else {
            return false;
        }
    }
    // "read" needs nothing more; "import" needs both a size and a data root. Any other command is
    // wrong arguments (exit 2).
    return parsed.command == "read" || (parsed.command == "import" && parsed.size && !parsed.data.empty());
}

// The preview as the import dialog shows it: the model fitted to the size, its pictures from
// files of their own beside the preview for as long as it is drawn.
bool DrawPreview(const ImportedModel& model, const Vector3f& size, const std::string& out) {
    // The fitted copy leaves model.object at its read size.
    TObject3D fitted;
    fitted.CopyFrom(model.object.get());
    // Each axis is raised to at least 1 mm, e.g. a guessed 0x600x750 is drawn at 1x600x750.
    FitToSize(fitted, {std::max(1.0f, size.x), std::max(1.0f, size.y), std::max(1.0f, size.z)});
    // written[k] holds the JPEG path of material k, or "" when it has no texture or the write
    // failed, so that indices stay in line with model.materials.
    std::vector<std::string> written(model.materials.size());
    for (std::size_t k = 0; k < model.materials.size(); ++k) {
        if (!model.materials[k].texture) continue;
        const std::string file = out + ".t" + std::to_string(k) + ".jpg";
        if (WriteJpegFile(file, *model.materials[k].texture, 90)) written[k] = file;
    }
    // The pictures are rendered before the texture files are removed, because rendering reads them
    // from disk through LayerTextureFiles.
    const ElementPictures pictures = RenderElementPictures(fitted, LayerTextureFiles(fitted, model, written));
    for (const std::string& file : written)
        if (!file.empty()) std::remove(file.c_str());
    // The result is the preview's write alone; a texture that could not be written only leaves
    // that material untextured.
    return WriteJpegFile(out, pictures.largePreview, 90);
}

int Work(const WorkerArgs& args) {
    std::string error;
    // Every failure to read the model ends with exit 1 and its message as one line on stderr,
    // which RefusalOf takes as the last line.
    auto model = ReadModelFile(args.file, args.zUp, error);
    if (!model) {
        std::cerr << OneLine(error) << '\n';
        return kRefused;
    }
    if (args.command == "read") {
        std::cout << "extents " << SizeArgument(model->extents) << '\n'
                  << "unit " << UnitSymbol(model->unit) << '\n';
        for (const std::string& warning : model->warnings)
            std::cout << "warning " << OneLine(warning) << '\n';
        // Without --size the preview uses the model's guessed size; a preview that cannot be
        // written refuses the whole read, although its summary lines are already printed.
        if (!args.preview.empty() &&
            !DrawPreview(*model, args.size.value_or(model->GuessedSizeMm()), args.preview)) {
            std::cerr << "cannot write the preview " << args.preview << '\n';
            return kRefused;
        }
        return 0;
    }
    ImportSettings settings = args.settings;
    // Parse has already required --size for "import", so the dereference is only reached with a
    // value.
    settings.sizeMm = *args.size;
    const auto imported = ImportIntoUserCatalogue(*model, settings, args.data, error);
    if (!imported) {
        std::cerr << OneLine(error) << '\n';
        return kRefused;
    }
    // The name goes last because it may hold spaces; ImportInWorker reads it as the rest of the
    // line.
    std::cout << "imported " << imported->id << ' ' << imported->groupId << ' '
              << SizeArgument(imported->sizeMm) << ' ' << OneLine(imported->name) << '\n';
    return 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The worker's own message, its last line (a library may have written more before it).
std::string RefusalOf(const ChildResult& result) {
    const std::vector<std::string> lines = Lines(result.err);
    // A refusal with nothing on stderr still gets a message.
    return lines.empty() ? "the model cannot be read" : lines.back();
}

std::optional<ChildResult> RunWorker(const ModelWorker& worker, std::vector<std::string> args,
                                     std::string& error, const std::atomic<bool>* cancel) {
    // The child's full command line becomes "PROGRAM --model-worker read FILE ...", the arguments
    // RunModelWorker receives after the switch.
    args.insert(args.begin(), {worker.program, kModelWorkerSwitch});
    ChildResult result = RunChild(args, worker.limits, cancel);
    // Checked before the exit code: a start failure, timeout, cancel, crash or exit 3 already
    // carries its own message.
    error = WorkerFailure(result, worker.limits);
    if (!error.empty()) return std::nullopt;
    // Only exits 1 and 2 reach this point, and both are reported by the worker's last stderr line.
    if (result.exitCode != 0) {
        error = RefusalOf(result);
        return std::nullopt;
    }
    return result;
}

}  // namespace

int RunModelWorker(const std::vector<std::string>& args) {
    WorkerArgs parsed;
    if (!Parse(args, parsed)) {
        std::cerr << "wrong arguments for the model worker\n";
        return kWrongArguments;
    }
    // Only bad_alloc is turned into exit 3; any other exception leaves Work uncaught.
    try {
        return Work(parsed);
    } catch (const std::bad_alloc&) {
        std::cerr << "out of memory\n";
        return kOutOfMemory;
    }
}

Vector3f ModelSummary::SizeMmIn(LengthUnit by) const {
    // Scales the extents read in unit "by" to millimetres, e.g. extents 1.2 x 0.6 x 0.75 in a unit
    // worth 1000 mm give 1200 x 600 x 750.
    const auto factor = static_cast<float>(MillimetresPer(by));
    return {extents.x * factor, extents.y * factor, extents.z * factor};
}

namespace {

std::string& WorkerProgram() {
    // Process-wide and empty until SetModelWorkerProgram is called; it is not synchronised, so it
    // should be set before any worker is started.
    static std::string program;
    return program;
}

}  // namespace

void SetModelWorkerProgram(std::string program) {
    WorkerProgram() = std::move(program);
}

ModelWorker ModelWorker::FromSettings() {
    ModelWorker worker;
    worker.program = WorkerProgram().empty() ? OwnExecutable() : WorkerProgram();
    worker.limits.seconds = ImportTimeLimitSeconds();
    // The megabyte setting is shifted into bytes, e.g. 512 << 20 = 536870912.
    worker.limits.memoryBytes = static_cast<std::uint64_t>(ImportMemoryLimitMegabytes()) << 20;
    return worker;
}

std::string WorkerFailure(const ChildResult& result, const ChildLimits& limits) {
    switch (result.ended) {
        case ChildResult::Ended::NotStarted:
            return "the model reader could not be started: " + result.err;
        case ChildResult::Ended::TimedOut:
            return "reading the model took longer than " + std::to_string(limits.seconds) + " s";
        case ChildResult::Ended::Cancelled:
            return "cancelled";
        case ChildResult::Ended::Crashed:
            return "the model file made the model reader fail (signal " + std::to_string(result.signal) + ")";
        case ChildResult::Ended::Exited:
            break;
    }
    // A worker that exits normally counts as a failure only with code 3; codes 1 and 2 return ""
    // here and are reported by the caller from stderr.
    if (result.exitCode == kOutOfMemory)
        return "reading the model needs more than " + std::to_string(limits.memoryBytes >> 20) +
               " MB of memory";
    return {};
}

std::optional<ModelSummary> ReadModelInWorker(const ModelWorker& worker, const std::string& path, bool zUp,
                                              const std::optional<Vector3f>& previewSize,
                                              const std::string& previewFile, std::string& error,
                                              const std::atomic<bool>* cancel) {
    std::vector<std::string> args = {"read", path};
    if (zUp) args.push_back("--z-up");
    if (previewSize) args.insert(args.end(), {"--size", SizeArgument(*previewSize)});
    if (!previewFile.empty()) args.insert(args.end(), {"--preview", previewFile});
    const auto result = RunWorker(worker, args, error, cancel);
    if (!result) return std::nullopt;
    ModelSummary summary;
    bool haveExtents = false, haveUnit = false;
    // Each line is split at its first space into key and value; unknown keys are ignored, and a
    // repeated extents or unit line overrides the earlier one.
    for (const std::string& line : Lines(result->out)) {
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (key == "extents") {
            haveExtents = ParseSizeText(value, summary.extents);
        } else if (key == "unit") {
            const auto unit = UnitOfSymbol(value);
            haveUnit = unit.has_value();
            if (unit) summary.unit = *unit;
        } else if (key == "warning") {
            summary.warnings.push_back(value);
        }
    }
    // A worker that exits 0 without both lines, or with text that does not parse, is still treated
    // as a failure.
    if (!haveExtents || !haveUnit) {
        error = "the model reader gave no answer";
        return std::nullopt;
    }
    return summary;
}

std::optional<ImportedElement> ImportInWorker(const ModelWorker& worker, const std::string& path, bool zUp,
                                              const ImportSettings& settings, const std::string& dataRoot,
                                              std::string& error, const std::atomic<bool>* cancel) {
    // Settings are checked in this process, so no worker is started for settings that would be
    // refused.
    error = CheckImportSettings(settings);
    if (!error.empty()) return std::nullopt;
    std::vector<std::string> args = {"import",      path,
                                     "--data",      dataRoot,
                                     "--name",      settings.name,
                                     "--group",     settings.group,
                                     "--size",      SizeArgument(settings.sizeMm),
                                     "--kind",      std::to_string(settings.placementKind),
                                     "--elevation", NumberArgument(settings.elevation),
                                     "--price",     NumberArgument(settings.price)};
    if (zUp) args.push_back("--z-up");
    const auto result = RunWorker(worker, args, error, cancel);
    if (!result) return std::nullopt;
    // The first line that reads as "imported ID GROUP SIZE" with a parsable size is taken; any
    // other output, such as a library's own lines, is skipped.
    for (const std::string& line : Lines(result->out)) {
        std::istringstream in(line);
        std::string word, size;
        ImportedElement element;
        if (in >> word >> element.id >> element.groupId >> size && word == "imported" &&
            ParseSizeText(size, element.sizeMm)) {
            // Skips the single space before the name, so a name that begins with spaces keeps
            // them.
            in.get();
            std::getline(in, element.name);
            return element;
        }
    }
    error = "the model reader gave no answer";
    return std::nullopt;
}

}  // namespace ardelio
