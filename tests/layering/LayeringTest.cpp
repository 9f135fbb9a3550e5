// Keeps the layers honest: model code includes no Qt, nothing below the app includes the app, and
// a library includes only the headers of libraries to its left in the dependency order.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Libraries in dependency order: each may include only those before it (and itself). The element
// objects of the catalogue carry 3D models and plan pictures, so view3d and plan2d come before it.
// The photo renders what the 3D view builds and nothing above it.
constexpr std::array<std::string_view, 12> kOrder = {"GlobalClasses", "platform", "net",       "view3d",
                                                     "photo",         "plan2d",   "catalogue", "room",
                                                     "tiling",        "scene",    "report",    "export"};

// Rank is a folder's index in kOrder, e.g. "view3d" → 3 and "export" → 11; folders not listed
// (app, cli and others) get −1 and are not subject to the order check.
int Rank(std::string_view folder) {
    const auto it = std::find(kOrder.begin(), kOrder.end(), folder);
    return it == kOrder.end() ? -1 : static_cast<int>(it - kOrder.begin());
}

// Built once on first call and returned by reference for the whole run.
const fs::path& SourceRoot() {
    static const fs::path src = fs::path(ARDELIO_SOURCE_DIR) / "src";
    return src;
}

// The window reaches a design only through the design, its controller and the view seams; it reads
// the catalogues, the bill, the network's state and the model export, and never a room, tiling or
// scene internal.
constexpr std::array<std::string_view, 9> kAppSeams = {"scene/Design.h",
                                                       "scene/DesignController.h",
                                                       "scene/RoomDraft.h",
                                                       "scene/CatalogueOffer.h",
                                                       "scene/PlanPlacement.h",
                                                       "view3d/GLContext.h",
                                                       "view3d/MyOpenGL.h",
                                                       "plan2d/DDX.h",
                                                       "view3d/MyOpenGLParameters.h"};
// Top folders the window may include any header from; everything else needs an exact entry in
// kAppSeams.
constexpr std::array<std::string_view, 8> kAppReads = {"GlobalClasses", "platform", "net",   "catalogue",
                                                       "report",        "export",   "photo", "app"};

// "scene/Design.h" passes by the seam list, "catalogue/Tile.h" by its top folder, "room/Walls.h"
// by neither.
bool AppMayInclude(const std::string& header) {
    const std::string top = header.substr(0, header.find('/'));
    return std::find(kAppSeams.begin(), kAppSeams.end(), header) != kAppSeams.end() ||
           std::find(kAppReads.begin(), kAppReads.end(), top) != kAppReads.end();
}

// Every layering fault of one file; path is relative to src/, with '/' separators. Our headers are
// included in quotes; one in angle brackets counts only when it exists below src/ (<net/if.h> is
// the system's).
std::vector<std::string> Violations(const std::string& path, const std::string& content) {
    std::vector<std::string> found;
    const std::string folder = path.substr(0, path.find('/'));
    const bool app = folder == "app";
    // Only .cpp files of platform may include Qt outside the app, so a platform header with
    // <QRegion> still counts as a fault.
    const bool qtBackend = folder == "platform" && path.ends_with(".cpp");
    // cli is exempt from the order check but not from the app rule below, which is why
    // "cli/Main.cpp" including the app is a fault.
    const bool mayIncludeAnyLibrary = folder == "cli";
    const int rank = Rank(folder);

    // Anchored at the start of the line with optional spaces around '#', so "  #  include <...>"
    // counts and a commented-out "// #include" does not; group 1 is the delimiter, group 2 the
    // header path.
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    // The window holds no scene and changes no element: it reads a design's elements as data.
    static const std::regex sceneCall(R"(\bScene\s*\(\s*\))");
    // Requires '.' or '->' before Element(, so a call through an object is caught, while a bare
    // function call named Element( is not.
    static const std::regex elementCall(R"((\.|->)\s*Element\s*\()");
    std::istringstream lines(content);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string at = path + ":" + std::to_string(number) + ": ";
        // Call checks run on every line of an app file before the include test, so they also catch
        // code lines that include nothing.
        if (app && std::regex_search(line, sceneCall))
            found.push_back(at + "Scene() (the window reaches no scene)");
        if (app && std::regex_search(line, elementCall))
            found.push_back(at + "Element() (the window reads elements through ElementData)");
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string header = match[2];
        // A quoted header is always ours; an angle-bracket one only if the file exists under the
        // real src/, so <net/if.h> passes while <platform/Paths.h> is judged as ours and this
        // example relies on that file being present.
        const bool ours = match[1] == "\"" || fs::exists(SourceRoot() / header);
        const std::string where = path + ":" + std::to_string(number) + ": " + header;
        const std::string top = header.substr(0, header.find('/'));
        // App files get only the seam check and then skip the rest, so Qt and other app headers
        // are allowed there.
        if (app) {
            if (ours && header.find('/') != std::string::npos && !AppMayInclude(header))
                found.push_back(where + " (the window reaches the design only through its seams)");
            continue;
        }
        // The bill may not read view3d or the two tiling 3D-layer headers, even though report
        // ranks above both folders.
        if (folder == "report" && ours &&
            (top == "view3d" || header == "tiling/TileLayer3DList.h" ||
             header == "tiling/TileObject3DLayer.h"))
            found.push_back(where + " (the bill counts from the design, not from 3D objects)");
        // Any header starting with "Q" counts, quoted or not, e.g. <QtGui/QImage> in
        // room/Walls.cpp.
        if (header.starts_with("Q") && !qtBackend) found.push_back(where + " (Qt outside the app)");
        // Applies to every non-app file, cli included.
        if (top == "app") found.push_back(where + " (the app used by a lower layer)");
        // Only headers with a folder count here; an unlisted top folder has rank −1 and never
        // outranks. net (2) including catalogue (6) is a fault, catalogue (6) including view3d (3)
        // is not.
        if (ours && !mayIncludeAnyLibrary && rank >= 0 && header.find('/') != std::string::npos &&
            Rank(top) > rank)
            found.push_back(where + " (" + folder + " may not include " + top + ")");
    }
    return found;
}

TEST(Layering, RulesOnExamples) {
    const struct {
        const char* path;
        const char* content;
        std::size_t faults;
    } cases[] = {
        {"room/Walls.h", "#include <QRegion>\n", 1},
        {"room/Walls.cpp", "  #  include <QtGui/QImage>\n", 1},
        {"platform/Region.h", "#include <QRegion>\n", 1},
        {"platform/Region.cpp", "#include <QRegion>\n#include \"platform/Region.h\"\n", 0},
        {"platform/Region.cpp", "#include \"room/Walls.h\"\n", 1},
        {"scene/Scene.cpp", "#include \"app/MainWindow.h\"\n", 1},
        {"cli/Main.cpp", "#include \"app/MainWindow.h\"\n", 1},
        {"cli/Main.cpp", "#include \"report/Report.h\"\n#include \"scene/Scene.h\"\n", 0},
        {"app/MainWindow.cpp", "#include <QMainWindow>\n#include \"report/Report.h\"\n", 0},
        {"app/MainWindow.cpp", "#include \"scene/DesignController.h\"\n#include \"catalogue/Tile.h\"\n", 0},
        {"app/PlanWidget.cpp", "#include \"plan2d/DDX.h\"\n#include \"view3d/MyOpenGL.h\"\n", 0},
        {"app/MainWindow.cpp", "#include \"scene/ObjectsManager.h\"\n#include \"room/Walls.h\"\n", 2},
        {"app/TileDrop.cpp", "#include \"tiling/TileLayer3DList.h\"\n#include \"view3d/Object3D.h\"\n", 2},
        {"app/Main.cpp", "#include <vector>\n#include \"app/MainWindow.h\"\n", 0},
        {"GlobalClasses/Geometry.cpp", "#include \"platform/Paths.h\"\n", 1},
        {"tiling/Grid.cpp", "#include \"room/Walls.h\"\n#include \"tiling/Grid.h\"\n#include <vector>\n", 0},
        {"net/Net.cpp", "#include \"catalogue/Db.h\"\n#include \"report/R.h\"\n", 2},
        {"catalogue/Element.h", "#include \"view3d/Object3D.h\"\n#include \"plan2d/DDX.h\"\n", 0},
        {"view3d/Object3D.h", "#include \"catalogue/Element.h\"\n", 1},
        {"platform/Online.cpp", "#include <net/if.h>\n", 0},
        {"GlobalClasses/X.cpp", "#include <platform/Paths.h>\n", 1},
        {"view3d/Gl.cpp", "// #include <QOpenGLWidget> would be wrong\n#include <GL/gl.h>\n", 0},
        {"report/Cuts.cpp", "#include \"view3d/Object3D.h\"\n#include \"tiling/TileObject3DLayer.h\"\n", 2},
        {"report/Cuts.cpp", "#include \"tiling/TilingRecord.h\"\n#include \"scene/TiledSurfaces.h\"\n", 0},
        {"app/PlanWidget.cpp", "    design_.Scene().RedrawPlan();\n", 1},
        {"app/PlanWidget.cpp", "    TElementEx* e = design_->Element(n);\n    design_.HasElement(n);\n", 1},
        {"scene/Design.cpp", "    return scene_->Scene(); Element(1);\n", 0},
        {"export/DesignExport.cpp", "#include \"scene/Design.h\"\n#include \"view3d/MyOpenGL.h\"\n", 0},
        {"scene/Design.cpp", "#include \"export/GltfWriter.h\"\n", 1},
        {"report/Bill.cpp", "#include \"export/ExportModel.h\"\n", 1},
        {"app/MainWindow.cpp", "#include \"export/DesignExport.h\"\n", 0},
        {"photo/SceneFromView.cpp", "#include \"view3d/Object3D.h\"\n#include <embree3/rtcore.h>\n", 0},
        {"photo/PathTracer.cpp", "#include \"scene/Design.h\"\n#include \"tiling/TileObject3DLayer.h\"\n", 2},
        {"photo/PhotoPicture.cpp", "#include <QImage>\n", 1},
    };
    // Each case is judged by its number of faults only, not by their wording.
    for (const auto& c : cases)
        EXPECT_EQ(Violations(c.path, c.content).size(), c.faults) << c.path << "\n" << c.content;
}

TEST(Layering, SourcesFollowTheRules) {
    const fs::path& src = SourceRoot();
    ASSERT_TRUE(fs::is_directory(src)) << src;
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        // Only .h and .cpp files are checked; other entries, folders included, are skipped.
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The path is made relative to src/ with '/' separators, the form Violations splits on.
        const auto found = Violations(fs::relative(entry.path(), src).generic_string(), content);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    // Guards against a walk that found nearly nothing and so passed trivially.
    EXPECT_GT(files, 10);
    std::string list;
    for (const auto& fault : faults)
        list += fault + "\n";
    EXPECT_TRUE(faults.empty()) << list;
}

}  // namespace
