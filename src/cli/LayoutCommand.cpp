// ardelio-cli layout: how every tiled band and the floor of a project is laid, tile by tile, with
// exact cuts; --svg writes each surface's cutting plan.

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "GlobalClasses/ByteStream.h"
#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "platform/Paths.h"
#include "report/CuttingPlan.h"
#include "scene/ProjectFile.h"

namespace ardelio::cli {

namespace {

// Loads a project into a scene session, builds the 3D scene and prints each tiled surface's
// layout, taken from SurfacePlans. With --svg it also writes one cutting-plan SVG per surface into
// a folder, creating that folder first. Usage mistakes go through UsageError, and load or write
// failures exit with 1.
constexpr const char* kLayoutUsage = "usage: ardelio-cli layout FILE.npf [--data DIR] [--svg DIR]\n";

int LayoutUsageError(std::string_view message) {
    return UsageError("layout", message, kLayoutUsage);
}

}  // namespace

int RunLayout(const Args& args) {
    std::string file, svgFolder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        // A trailing --data or --svg with no value falls through to "unexpected argument".
        if (args[i] == "--data" && hasValue) {
            SetDataRoot(args[++i]);
        } else if (args[i] == "--svg" && hasValue) {
            svgFolder = args[++i];
            if (svgFolder.empty()) return LayoutUsageError("--svg wants a folder");
        } else if (args[i].starts_with("--") || !file.empty()) {
            return LayoutUsageError("unexpected argument " + args[i]);
        } else {
            file = args[i];
        }
    }
    if (file.empty()) return LayoutUsageError("missing FILE.npf");

    std::string error;
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, 64, 64, error);
    if (!session) {
        std::cerr << "ardelio-cli layout: " << error << '\n';
        return 1;
    }
    TObjectsManager& scene = session->Scene();
    const int code = LoadProjectFile(scene, file);
    if (code < 0) {
        std::cerr << "ardelio-cli layout: cannot load " << file << " (code " << code << ")\n";
        return 1;
    }
    // Laid on the walls and floor as the 3D view builds them, as the bill counts them.
    scene.BuildScene();
    // Must come after BuildScene, because the plans are taken from the built walls and floor.
    const std::vector<TSurfacePlan> plans = SurfacePlans(scene);
    for (const TSurfacePlan& plan : plans)
        std::cout << LayoutLines(plan);
    // Without --svg, only the text layout is printed.
    if (svgFolder.empty()) return 0;
    std::error_code ignored;
    // Errors here are ignored; a folder that cannot be made shows up as the first failed write
    // below.
    std::filesystem::create_directories(svgFolder, ignored);
    for (const TSurfacePlan& plan : plans) {
        const std::string svg = CuttingPlanSvg(plan);
        // Each plan gives "<folder>/<fileName>.svg", so two plans with the same fileName would
        // write the same path.
        const std::string path = (std::filesystem::path(svgFolder) / (plan.fileName + ".svg")).string();
        // Writing stops at the first failure, and SVGs written before it stay on disk.
        if (!WriteFileAtomically(path, svg.data(), svg.size())) {
            std::cerr << "ardelio-cli layout: cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace ardelio::cli
