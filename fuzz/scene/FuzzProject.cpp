// Project files from outside: any bytes must give a result code, leave a scene that draws its plan
// and builds its 3D objects, and save again. The sample catalogues are loaded, as in the program.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "GlobalClasses/ByteStream.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "scene/ProjectFile.h"
#include "scene/SceneSetup.h"

namespace {

using namespace ardelio;

struct Setup {
    TListaBaz databases;
    std::unique_ptr<TObjectsManager> scene;

    Setup() {
        const auto root = std::filesystem::temp_directory_path() / "ardelio-fuzz-project";
        std::filesystem::create_directories(root / "data");
        SetDataRoot((root / "data").string());
        SetConfigDir((root / "config").string());
        InstallUiHooks(std::make_unique<ScriptedUiHooks>());
        InstallSampleCatalogueIfMissing((root / "data").string());
        TTilesDBLoader::Instance().LoadTiles();
        scene = std::make_unique<TObjectsManager>();
        scene->SetTileCatalogue(&TTilesDBLoader::Instance());
        scene->LoadElementsDatabase(AddDefaultDatabaseEntry(databases));
        UseOffscreenPlan(*scene, 320, 240);
        UseHeadlessView(*scene, 160, 120);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    TObjectsManager& scene = *setup.scene;
    // The first byte chooses whether the catalogue's checksum must match.
    scene.ignoreDatabaseVersion = size == 0 || (data[0] & 1) == 0;
    MemoryStream stream(std::vector<std::uint8_t>(data, data + size));
    const int code = LoadProjectFromStream(scene, &stream);
    if (code < 0) return 0;
    // The cost grows with walls and elements, not with the bytes.
    if (scene.Walls()->Count() > 32 || scene.PlacedElements().size() > 32) return 0;
    FinishProjectLoad(scene, code);
    scene.BuildScene();
    MemoryStream again;
    SaveProjectToStream(scene, &again);
    JpegImage thumbnail;
    ReadProjectThumbnail(stream, thumbnail);
    return 0;
}
