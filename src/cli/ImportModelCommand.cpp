// ardelio-cli import-model: a 3D model file into the user's own catalogue, as the window's
// import does.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "catalogue/ModelImport.h"
#include "cli/CliCommands.h"
#include "platform/Paths.h"

namespace ardelio::cli {

namespace {

constexpr const char* kUsage =
    "Usage: ardelio-cli import-model FILE [--name NAME] [--size WxDxH] [--kind K] [--elevation MM] [--price "
    "P]\n"
    "                                [--z-up] [--data DIR]\n";

int UsageError(std::string_view message) {
    return cli::UsageError("import-model", message, kUsage);
}

bool ParseNumber(std::string_view text, float& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool ParseSize(std::string_view text, Vector3f& size) {
    const auto x1 = text.find('x');
    const auto x2 = x1 == std::string_view::npos ? x1 : text.find('x', x1 + 1);
    if (x2 == std::string_view::npos) return false;
    return ParseNumber(text.substr(0, x1), size.x) && ParseNumber(text.substr(x1 + 1, x2 - x1 - 1), size.y) &&
           ParseNumber(text.substr(x2 + 1), size.z);
}

// Whole numbers without decimals, others with up to one.
std::string Number(float value) {
    char text[32];
    if (value == std::floor(value))
        std::snprintf(text, sizeof text, "%.0f", double{value});
    else
        std::snprintf(text, sizeof text, "%.1f", double{value});
    return text;
}

}  // namespace

int RunImportModel(const Args& args) {
    std::string file;
    std::optional<std::string> name;
    std::optional<Vector3f> size;
    ImportSettings settings;
    bool zUp = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--z-up") {
            zUp = true;
        } else if (arg.rfind("--", 0) == 0 && !hasValue) {
            return UsageError(arg + " wants a value");
        } else if (arg == "--name") {
            name = args[++i];
        } else if (arg == "--size") {
            Vector3f value;
            if (!ParseSize(args[++i], value)) return UsageError("--size wants WxDxH in millimetres");
            size = value;
        } else if (arg == "--kind") {
            float kind = 0;
            if (!ParseNumber(args[++i], kind) || kind != std::floor(kind) || kind < 0 || kind > 3)
                return UsageError("--kind wants 0, 1, 2 or 3");
            settings.placementKind = static_cast<int>(kind);
        } else if (arg == "--elevation") {
            if (!ParseNumber(args[++i], settings.elevation))
                return UsageError("--elevation wants millimetres");
        } else if (arg == "--price") {
            if (!ParseNumber(args[++i], settings.price)) return UsageError("--price wants a number");
        } else if (arg == "--data") {
            SetDataRoot(args[++i]);
        } else if (arg.rfind("--", 0) == 0 || !file.empty()) {
            return UsageError("unexpected argument " + arg);
        } else {
            file = arg;
        }
    }
    if (file.empty()) return UsageError("missing model file");

    std::string error;
    const auto model = ReadModelFile(file, zUp, error);
    if (!model) {
        std::cerr << "ardelio-cli import-model: " << error << '\n';
        return 1;
    }
    settings.name = name.value_or(model->fileStem);
    if (size) {
        settings.sizeMm = *size;
    } else {
        const Vector3f guessed = model->GuessedSizeMm();
        settings.sizeMm = {std::max(1.0f, std::round(guessed.x)), std::max(1.0f, std::round(guessed.y)),
                           std::max(1.0f, std::round(guessed.z))};
    }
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
