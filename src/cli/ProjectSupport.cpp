/*
 * Builds the scene every project command works on, plus the size and float parsers they share.
 * OpenSceneSession installs scripted UI hooks and the sample catalogue when it is missing,
 * registers the network module when a server is set, makes the design over the session's
 * databases, loads the elements catalogue, tries the tiles, then makes the offscreen plan and
 * either an OpenGL view or a headless one. The session keeps the databases and the network module
 * alive alongside the design.
 */
#include "cli/ProjectSupport.h"

#include <charconv>

#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"
#include "scene/SceneSetup.h"

namespace ardelio::cli {

SceneSession::NetModuleScope::~NetModuleScope() {
    // Only a module this session created is destroyed.
    if (created) DestroyNetModule();
}

// Returns null with error set when the elements catalogue or the plan surface fails. A failed
// OpenGL view still returns the session, with drawing3D false and whyNo3D filled.
std::unique_ptr<SceneSession> OpenSceneSession(int planWidth, int planHeight, int viewWidth, int viewHeight,
                                               std::string& error) {
    // Message boxes of the model have nobody to answer them here.
    InstallUiHooks(std::make_unique<ScriptedUiHooks>());
    InstallSampleCatalogueIfMissing(DataRoot());
    auto session = std::make_unique<SceneSession>();
    if (!ElementsServerHost().empty()) {
        RegisterActiveEntryProvider(CreateNetModule(), session->databases);
        session->netModule.created = true;
    }
    session->design =
        std::make_unique<Design>(DesignServices{&session->databases, &TTilesDBLoader::Instance()});
    TObjectsManager& scene = session->Scene();
    scene.LoadElementsDatabase(AddDefaultDatabaseEntry(session->databases));
    if (!scene.ElementsDatabase()->LoadError().empty()) {
        error = scene.ElementsDatabase()->LoadError();
        return nullptr;
    }
    // Tiles are optional: a design without them works without the tile catalogue.
    try {
        TTilesDBLoader::Instance().LoadTiles();
    } catch (const std::exception&) {
    }
    if (!UseOffscreenPlan(scene, planWidth, planHeight)) {
        error = "cannot make a plan surface of that size";
        return nullptr;
    }
    if (viewWidth > 0)
        session->drawing3D = UseOffscreenView(scene, viewWidth, viewHeight, &session->whyNo3D);
    else
        UseHeadlessView(scene);
    return session;
}

// Both sides must be whole numbers from 1 to 8192: "800x600" passes, while "0x600", "800x" and
// "800x600x2" fail, the last because "600x2" has trailing characters.
bool ParseSize(std::string_view text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto number = [](std::string_view digits, int& value) {
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return ec == std::errc() && end == digits.data() + digits.size() && value >= 1 && value <= 8192;
    };
    return number(text.substr(0, x), width) && number(text.substr(x + 1), height);
}

// to_chars without a format gives the shortest text that reads back as the same float, for example
// 0.1f as "0.1".
std::string FloatText(float value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("nan");
}

}  // namespace ardelio::cli
