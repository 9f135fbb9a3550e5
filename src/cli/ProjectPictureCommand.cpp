// ardelio-cli plan FILE.npf and render: a project's plan (as the plan panel draws it) and its 3D
// view (as the view shows it after a load), pictured offscreen.

#include <iostream>
#include <string>

#include "catalogue/CatalogueText.h"
#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "platform/Paths.h"
#include "scene/ProjectFile.h"

namespace ardelio::cli {

namespace {

// width and height hold the command's defaults before Parse, which overwrites them only when
// --size is given.
struct PictureArgs {
    std::string project, out;
    int width = 0, height = 0;
};

// Empty on success, else what was wrong.
std::string Parse(const Args& args, PictureArgs& parsed) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--size" && hasValue) {
            if (!ParseSize(args[++i], parsed.width, parsed.height)) return "--size wants WxH";
        } else if (args[i] == "--data" && hasValue) {
            SetDataRoot(args[++i]);
        } else if (!args[i].starts_with("--")) {
            files.push_back(args[i]);
        } else {
            return "unexpected argument " + args[i];
        }
    }
    if (files.size() != 2) return "wants FILE.npf and the picture to write";
    parsed.project = files[0];
    parsed.out = files[1];
    return {};
}

int Fail(const char* command, const std::string& message) {
    std::cerr << "ardelio-cli " << command << ": " << message << '\n';
    return 1;
}

// Loads the project as the main window does; false (and a message) when it does not load.
bool Load(const char* command, SceneSession& session, const std::string& path) {
    // A negative code means the project did not load.
    const int code = LoadProjectFile(session.Scene(), path);
    if (code < 0) {
        Fail(command, path + ": not loaded (code " + std::to_string(code) + ")");
        return false;
    }
    return true;
}

}  // namespace

// Exits 2 on bad arguments and 1 on any other failure. A view width of 0 gives a headless view,
// since only the plan is drawn. The selection is cleared before the redraw that produces the
// picture.
int RunProjectPlan(const Args& args) {
    PictureArgs parsed;
    parsed.width = kPlanWidth;
    parsed.height = kPlanHeight;
    if (const std::string error = Parse(args, parsed); !error.empty()) {
        std::cerr << "ardelio-cli plan: " << error
                  << "\nUsage: ardelio-cli plan FILE.npf OUT.png [--size WxH]\n";
        return 2;
    }
    std::string error;
    auto session = OpenSceneSession(parsed.width, parsed.height, 0, 0, error);
    if (!session) return Fail("plan", error);
    if (!Load("plan", *session, parsed.project)) return 1;
    session->Scene().DeselectAll();
    session->Scene().RedrawPlan();
    if (!session->Scene().Plan()->BackBuffer().SaveToFile(parsed.out))
        return Fail("plan", "cannot write " + parsed.out);
    std::cout << "saved: " << parsed.out << '\n';
    return 0;
}

// The plan stays at the panel's size, and the view takes the asked size, 800x600 by default.
// Without OpenGL the command fails before the project is even loaded.
int RunRender(const Args& args) {
    PictureArgs parsed;
    parsed.width = 800;
    parsed.height = 600;
    if (const std::string error = Parse(args, parsed); !error.empty()) {
        std::cerr << "ardelio-cli render: " << error
                  << "\nUsage: ardelio-cli render FILE.npf OUT.jpg [--size WxH]\n";
        return 2;
    }
    std::string error;
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, parsed.width, parsed.height, error);
    if (!session) return Fail("render", error);
    if (!session->drawing3D) return Fail("render", "no OpenGL: " + session->whyNo3D);
    if (!Load("render", *session, parsed.project)) return 1;
    TObjectsManager& scene = session->Scene();
    scene.CentreCamera();
    scene.BuildScene();
    const std::unique_ptr<JpegImage> picture = scene.View()->Capture(90);
    if (!picture || !picture->SaveToFile(parsed.out)) return Fail("render", "cannot write " + parsed.out);
    std::cout << "saved: " << parsed.out << '\n';
    return 0;
}

// A first argument longer than four characters that ends in ".npf" in any case picks the project
// plan: "a.NPF" does, while ".npf" alone goes to the room plan.
int RunPlanOfProjectOrRoom(const Args& args) {
    const bool project = !args.empty() && args[0].size() > 4 &&
                         EqualsIgnoringCase(std::string_view(args[0]).substr(args[0].size() - 4), ".npf");
    return project ? RunProjectPlan(args) : RunPlan(args);
}

}  // namespace ardelio::cli
