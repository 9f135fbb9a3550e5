// ardelio-cli export FILE.npf OUT.glb|OUT.gltf: a project's room, elements and tiles as a glTF model,
// taken from its 3D objects as the view builds them after a load.

#include <iostream>
#include <string>

#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "export/DesignExport.h"
#include "export/GltfWriter.h"
#include "platform/Paths.h"
#include "scene/ProjectFile.h"

namespace ardelio::cli {

namespace {

constexpr const char* kExportUsage = "Usage: ardelio-cli export FILE.npf OUT.glb|OUT.gltf [--data DIR]\n";

int ExportFailure(const std::string& message) {
    std::cerr << "ardelio-cli export: " << message << '\n';
    return 1;
}

}  // namespace

int RunExport(const Args& args) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            SetDataRoot(args[++i]);
        } else if (!args[i].starts_with("--")) {
            files.push_back(args[i]);
        } else {
            return UsageError("export", "unexpected argument " + args[i], kExportUsage);
        }
    }
    if (files.size() != 2) return UsageError("export", "wants FILE.npf and the model to write", kExportUsage);
    const std::string& project = files[0];
    const std::string& out = files[1];
    if (!exporter::IsGltfPath(out))
        return UsageError("export", out + ": the model's name must end in .glb or .gltf", kExportUsage);

    std::string error;
    // The view's size does not matter: only its objects and textures are read.
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, 64, 64, error);
    if (!session) return ExportFailure(error);
    if (!session->drawing3D) return ExportFailure("no OpenGL: " + session->whyNo3D);
    if (const int code = LoadProjectFile(session->Scene(), project); code < 0)
        return ExportFailure(project + ": not loaded (code " + std::to_string(code) + ")");
    const exporter::ExportModel model = exporter::SnapshotOf(*session->design, error);
    if (!error.empty()) return ExportFailure(project + ": " + error);
    if (error = exporter::WriteGltf(model, out); !error.empty()) return ExportFailure(error);
    std::cout << "saved: " << out << '\n'
              << "objects=" << model.nodes.size() << " materials=" << model.materials.size()
              << " textures=" << model.textures.size() << '\n';
    return 0;
}

}  // namespace ardelio::cli
