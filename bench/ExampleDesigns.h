#pragma once
// The example designs (examples/*.json) as the benchmarks of the 3D view use them: each script is
// built into a project by ardelio-cli design on a data root of its own with the sample catalogues,
// and loaded as the main window loads it, with an offscreen plan and view of kWidth × kHeight.
// Needs ARDELIO_SOURCE_DIR and ARDELIO_BINARY_DIR.

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/DatabaseList.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "scene/ObjectsManager.h"
#include "scene/ProjectFile.h"
#include "scene/SceneSetup.h"
#include "view3d/MyOpenGL.h"

namespace ardelio::bench {

namespace fs = std::filesystem;

inline constexpr int kWidth = 1280, kHeight = 720;
inline const char* const kExamples[] = {"kitchen", "bathroom"};

inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct LoadedExample {
    std::string name;
    TListaBaz databases;  // outlives the scene, whose catalogue refers to its entry
    std::unique_ptr<TObjectsManager> scene;
    std::size_t faces = 0;
    double azimuth = 0;  // the camera's after the load
};

// Each design is loaded once and kept: tile textures are made once per process, in the context that
// was current when a tile was first drawn.
struct Fixture {
    fs::path root;
    std::vector<std::unique_ptr<LoadedExample>> designs;
    std::string failure;

    bool Make() {
        root = fs::temp_directory_path() / ("ardelio-bench-orbit-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "data");
        SetDataRoot((root / "data").string());
        SetConfigDir((root / "config").string());
        InstallUiHooks(std::make_unique<ScriptedUiHooks>());
        if (!InstallSampleCatalogueIfMissing((root / "data").string())) return Fail("no sample catalogue");
        try {
            TTilesDBLoader::Instance().LoadTiles();
        } catch (const std::exception&) {
            return Fail("no tile catalogue");
        }
        for (const char* name : kExamples) {
            const std::string command = Quote(ARDELIO_BINARY_DIR "/src/cli/ardelio-cli") + " design " +
                                        Quote(std::string(ARDELIO_SOURCE_DIR "/examples/") + name + ".json") +
                                        " --out " + Quote(Project(name)) + " --data " +
                                        Quote((root / "data").string()) + " >/dev/null";
            if (std::system(command.c_str()) != 0)
                return Fail(std::string("ardelio-cli design ") + name + " failed");
        }
        return true;
    }

    std::string Project(const std::string& name) const { return (root / (name + ".npf")).string(); }

    bool Fail(std::string why) {
        failure = std::move(why);
        return false;
    }

    // The design loaded as the main window loads it, its scene built and drawn once; none when it
    // cannot be had (failure says why).
    LoadedExample* Use(const std::string& name) {
        for (const auto& design : designs)
            if (design->name == name) return design.get();
        if (!failure.empty()) return nullptr;
        auto loaded = std::make_unique<LoadedExample>();
        loaded->name = name;
        loaded->scene = std::make_unique<TObjectsManager>();
        TObjectsManager& scene = *loaded->scene;
        scene.SetTileCatalogue(&TTilesDBLoader::Instance());
        scene.LoadElementsDatabase(AddDefaultDatabaseEntry(loaded->databases));
        std::string why;
        if (!UseOffscreenPlan(scene, 1000, 700)) return Fail("no plan surface"), nullptr;
        if (!UseOffscreenView(scene, kWidth, kHeight, &why))
            return Fail("no offscreen OpenGL: " + why), nullptr;
        if (LoadProjectFile(scene, Project(name)) < 0) return Fail(name + ".npf does not load"), nullptr;
        TMyOpenGL& view = *scene.View();
        scene.CentreCamera();
        view.redrawRequest = [] {};  // as in the window: a redraw is only asked for
        scene.BuildScene();
        view.RenderFrame();  // builds the display lists
        glFinish();
        loaded->azimuth = view.parameters->azimuth;
        for (const auto& object : view.objects)
            for (const auto& layer : object->layers)
                loaded->faces += layer->faces.size();
        designs.push_back(std::move(loaded));
        return designs.back().get();
    }

    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

inline Fixture& TheFixture() {
    static Fixture fixture;
    static const bool made = fixture.Make();
    (void)made;
    return fixture;
}

}  // namespace ardelio::bench
