// ardelio-cli import-model: a 3D model file into the user's own catalogue, as the window's
// import does.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "catalogue/ModelImport.h"
#include "cli/CliCommands.h"
#include "platform/Paths.h"

namespace ardelio::cli {

namespace {

// Reads a model file, decides its size in millimetres and adds it to the user's catalogue under
// DataRoot(). Options fill ImportSettings. The size comes from --size as given, from --unit, or
// from the unit guessed from the file; a guessed size that is not plausible for furniture stops
// the import. Warnings from the reader go to stderr, and the import's id, name and size go to
// stdout.
constexpr const char* kUsage =
    "Usage: ardelio-cli import-model FILE [--name NAME] [--size WxDxH | --unit m|dm|cm|in|mm] [--kind K]\n"
    "                                [--elevation MM] [--price P] [--z-up | --y-up] [--data DIR]\n";

// Inside this file, this shadows cli::UsageError so that every message names import-model.
int UsageError(std::string_view message) {
    return cli::UsageError("import-model", message, kUsage);
}

// Whole numbers without decimals, others with up to one.
std::string Number(float value) {
    char text[32];
    // 1200 prints as "1200" and 12.25 as "12.2" or "12.3" (printf rounding).
    if (value == std::floor(value))
        std::snprintf(text, sizeof text, "%.0f", double{value});
    else
        std::snprintf(text, sizeof text, "%.1f", double{value});
    return text;
}

std::string SizeText(const Vector3f& size) {
    // Each side is rounded before it is printed, so every part shows with no decimals.
    return Number(std::round(size.x)) + 'x' + Number(std::round(size.y)) + 'x' + Number(std::round(size.z));
}

// Why a size guessed from the model's unit is not taken without the user's word, with the sizes
// other units give.
std::string ImplausibleSizeMessage(const ImportedModel& model) {
    std::string message = "by its guessed unit (1 unit = 1 " + std::string(UnitSymbol(model.unit)) +
                          ") the model would be " + SizeText(model.GuessedSizeMm()) +
                          " mm, not the size of a piece of furniture; give --size WxDxH or --unit";
    // When no other unit gives a plausible size, the message ends without any alternatives.
    const std::vector<LengthUnit> units = PlausibleUnits(model.extents);
    if (!units.empty()) {
        message += "; by other units it would be:";
        for (const LengthUnit unit : units)
            message +=
                "\n  --unit " + std::string(UnitSymbol(unit)) + ": " + SizeText(model.SizeMmIn(unit)) + " mm";
    }
    return message;
}

}  // namespace

int RunImportModel(const Args& args) {
    std::string file;
    std::optional<std::string> name;
    std::optional<Vector3f> size;
    std::optional<LengthUnit> unit;
    ImportSettings settings;
    std::optional<bool> zUp;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // These two take no value, so they are checked before the missing-value test and may come
        // last.
        if (arg == "--z-up" || arg == "--y-up") {
            zUp = arg == "--z-up";
        } else if (arg.rfind("--", 0) == 0 && !hasValue) {
            return UsageError(arg + " wants a value");
        } else if (arg == "--name") {
            name = args[++i];
        } else if (arg == "--size") {
            Vector3f value;
            if (!ParseSizeText(args[++i], value)) return UsageError("--size wants WxDxH in millimetres");
            size = value;
        } else if (arg == "--unit") {
            unit = UnitOfSymbol(args[++i]);
            if (!unit) return UsageError("--unit wants m, dm, cm, in or mm");
        } else if (arg == "--kind") {
            float kind = 0;
            // The value must be a whole number from 0 to 3: "2.5", "-1" and "4" are refused.
            if (!ParseFiniteNumber(args[++i], kind) || kind != std::floor(kind) || kind < 0 || kind > 3)
                return UsageError("--kind wants 0, 1, 2 or 3");
            settings.placementKind = static_cast<int>(kind);
        } else if (arg == "--elevation") {
            if (!ParseFiniteNumber(args[++i], settings.elevation))
                return UsageError("--elevation wants millimetres");
        } else if (arg == "--price") {
            if (!ParseFiniteNumber(args[++i], settings.price)) return UsageError("--price wants a number");
        } else if (arg == "--data") {
            SetDataRoot(args[++i]);
        } else if (arg.rfind("--", 0) == 0 || !file.empty()) {
            return UsageError("unexpected argument " + arg);
        } else {
            file = arg;
        }
    }
    if (file.empty()) return UsageError("missing model file");
    if (size && unit) return UsageError("give --size or --unit, not both");

    std::string error;
    std::optional<ImportedModel> model;
    try {
        // With neither --z-up nor --y-up given, ZUpByDefault decides the axis from the file.
        model = ReadModelFile(file, zUp.value_or(ZUpByDefault(file)), error);
    } catch (const std::bad_alloc&) {
        error = "the model needs more memory than can be had to read it";
    }
    if (!model) {
        std::cerr << "ardelio-cli import-model: " << error << '\n';
        return 1;
    }
    for (const std::string& warning : model->warnings)
        std::cerr << "ardelio-cli import-model: warning: " << warning << '\n';
    settings.name = name.value_or(model->fileStem);
    if (size) {
        settings.sizeMm = *size;
    } else {
        // An explicit --unit is taken as the user's word, so the plausibility check runs only on
        // the guessed unit.
        if (!unit && !PlausibleFurnitureSize(model->GuessedSizeMm())) {
            std::cerr << "ardelio-cli import-model: " << ImplausibleSizeMessage(*model) << '\n';
            return 1;
        }
        const Vector3f guessed = model->SizeMmIn(unit.value_or(model->unit));
        // Each side is rounded and kept at 1 mm or more: 0.3 rounds to 0 and becomes 1.
        settings.sizeMm = {std::max(1.0f, std::round(guessed.x)), std::max(1.0f, std::round(guessed.y)),
                           std::max(1.0f, std::round(guessed.z))};
    }
    // On failure, error is filled in and the result is empty.
    const auto imported = ImportIntoUserCatalogue(*model, settings, DataRoot(), error);
    if (!imported) {
        std::cerr << "ardelio-cli import-model: " << error << '\n';
        return 1;
    }
    std::cout << "imported: " << imported->id << ' ' << imported->name << ' ' << Number(imported->sizeMm.x)
              << 'x' << Number(imported->sizeMm.y) << 'x' << Number(imported->sizeMm.z) << '\n';
    return 0;
}

}  // namespace ardelio::cli
