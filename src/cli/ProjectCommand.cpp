// ardelio-cli project info: what a project file holds, read as the program loads it.

#include <cstdio>
#include <iostream>
#include <string>

#include "GlobalClasses/ByteStream.h"
#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "platform/Paths.h"
#include "scene/ProjectFile.h"

namespace ardelio::cli {

namespace {

constexpr const char* kUsage = "Usage: ardelio-cli project info FILE.npf [--data DIR] [--plan-size WxH]\n";

int UsageError(std::string_view message) {
    return cli::UsageError("project", message, kUsage);
}

// Prints only the fields the header reader got to, so a cut-short header still shows its earlier
// lines: saved needs 3, version 4, checksum 5 and the plan 8. The checksum is eight hex digits, so
// 255 prints as 000000ff.
void PrintHeader(const ProjectHeader& header) {
    if (header.fieldsRead >= 4) std::cout << "version: " << header.version << '\n';
    if (header.fieldsRead >= 5) {
        char checksum[16];
        std::snprintf(checksum, sizeof checksum, "%08x", header.checksum);
        std::cout << "checksum: " << checksum << '\n';
    }
    if (header.fieldsRead >= 3) std::cout << "saved: " << DaysSince1899ToIso(header.savedAt) << '\n';
    if (header.fieldsRead >= 8)
        std::cout << "plan: scale=" << FloatText(header.planScale)
                  << " offset=" << FloatText(header.planOffsetX) << ',' << FloatText(header.planOffsetY)
                  << '\n';
}

// Walls are printed with their ends and heights, and elements with their data ID, or -1 and no
// name when they have no base data. Reflection is printed with two decimals. Loaded tiles are
// counted by kind 1 to 3; other kinds are skipped, and no tile list gives zeros.
void PrintScene(TObjectsManager& scene, bool thumbnail) {
    TWalls& room = *scene.Walls();
    std::cout << "walls: " << room.Count() << '\n';
    for (int i = 0; i < room.Count(); ++i) {
        const TWallSegment& s = *room.segments[i];
        std::cout << "wall " << i << ": start=" << FloatText(static_cast<float>(s.start.x)) << ','
                  << FloatText(static_cast<float>(s.start.y))
                  << " end=" << FloatText(static_cast<float>(s.end.x)) << ','
                  << FloatText(static_cast<float>(s.end.y)) << " tiled=" << FloatText(s.tiledHeight)
                  << " decor=" << FloatText(s.decorHeight) << '\n';
    }
    std::cout << "elements: " << scene.PlacedElements().size() << '\n';
    for (const auto& element : scene.PlacedElements()) {
        const TElementDaneBazowe* data = element->BaseData();
        std::cout << "element " << (data ? data->ID : -1) << " x=" << FloatText(element->x)
                  << " y=" << FloatText(element->y) << " angle=" << FloatText(element->angle)
                  << " elevation=" << FloatText(element->elevation) << ' ' << (data ? data->name : "")
                  << '\n';
    }
    char reflection[32];
    std::snprintf(reflection, sizeof reflection, "%.2f", static_cast<double>(scene.ReflectionFactor()));
    std::cout << "reflection: " << reflection << '\n';
    int counts[4] = {};
    if (scene.loadedTiles)
        for (const auto& item : *scene.loadedTiles)
            if (item->kind >= 1 && item->kind <= 3) ++counts[item->kind];
    std::cout << "floor-tiles: " << counts[1] << '\n';
    std::cout << "wall-tiles: " << counts[2] << '\n';
    std::cout << "single-tiles: " << counts[3] << '\n';
    std::cout << "thumbnail: " << (thumbnail ? "yes" : "no") << '\n';
}

// The header is read and printed before any scene is opened, so it shows even when the load fails.
// The "load:" line always comes last, with kProjectNoStream when the file or the scene cannot be
// had. The exit code is 0 only for a load code of 0 or more.
int Info(const std::string& path, int planWidth, int planHeight) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        std::cerr << "ardelio-cli project: cannot read " << path << '\n';
        std::cout << "load: " << kProjectNoStream << '\n';
        return 1;
    }
    MemoryStream stream(std::move(bytes));
    ProjectHeader header;
    ReadProjectHeader(stream, header);
    PrintHeader(header);

    std::string error;
    auto session = OpenSceneSession(planWidth, planHeight, 0, 0, error);
    if (!session) {
        std::cerr << "ardelio-cli project: " << error << '\n';
        std::cout << "load: " << kProjectNoStream << '\n';
        return 1;
    }
    TObjectsManager& scene = session->Scene();
    const int code = LoadProjectFromStream(scene, &stream);
    // Called with the load code whether the load succeeded or not.
    FinishProjectLoad(scene, code);
    if (code >= 0) {
        JpegImage thumbnail;
        // The thumbnail is read only after a successful load, and only whether it was read is
        // printed.
        PrintScene(scene, ReadProjectThumbnail(stream, thumbnail));
    }
    std::cout << "load: " << code << '\n';
    return code >= 0 ? 0 : 1;
}

}  // namespace

// Only the "info" subcommand exists. --data applies at once, and --plan-size takes sides from 1 to
// 8192, defaulting to the plan panel's size.
int RunProject(const Args& args) {
    if (args.empty() || args[0] != "info")
        return UsageError(args.empty() ? "missing subcommand" : "unknown subcommand " + args[0]);
    std::string file;
    int width = kPlanWidth, height = kPlanHeight;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--data" && hasValue) {
            SetDataRoot(args[++i]);
        } else if (args[i] == "--plan-size" && hasValue) {
            if (!ParseSize(args[++i], width, height)) return UsageError("--plan-size wants WxH");
        } else if (file.empty() && !args[i].starts_with("--")) {
            file = args[i];
        } else {
            return UsageError("unexpected argument " + args[i]);
        }
    }
    if (file.empty()) return UsageError("missing FILE.npf");
    return Info(file, width, height);
}

}  // namespace ardelio::cli
