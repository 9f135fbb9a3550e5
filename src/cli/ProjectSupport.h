#pragma once
// What the project commands share: a scene on the data root's catalogues (the sample ones installed
// when the root has none), with an offscreen plan and, when asked, an offscreen 3D view.

#include <memory>
#include <string>
#include <string_view>

#include "catalogue/DatabaseList.h"
#include "scene/Design.h"
#include "scene/ObjectsManager.h"

namespace ardelio::cli {

// The plan panel's size unless a command is told otherwise.
inline constexpr int kPlanWidth = 1000;
inline constexpr int kPlanHeight = 700;

struct SceneSession {
    // With a catalogue server in the settings, the element files missing here are fetched from it
    // as the window fetches them; the network module goes with the session.
    struct NetModuleScope {
        bool created = false;
        ~NetModuleScope();
    } netModule;
    // Destroyed after the scene, whose catalogue refers to its entry.
    TListaBaz databases;
    std::unique_ptr<Design> design;
    TObjectsManager& Scene() { return design->Scene(); }
    bool drawing3D = false;  // the view has an OpenGL context
    std::string whyNo3D;
};

// viewWidth 0: a view that keeps the objects and draws nothing. Null and error set when the
// catalogues cannot be had.
std::unique_ptr<SceneSession> OpenSceneSession(int planWidth, int planHeight, int viewWidth, int viewHeight,
                                               std::string& error);

// "WxH" with both sides from 1 to 8192.
bool ParseSize(std::string_view text, int& width, int& height);
// The shortest text that reads back as the same float.
std::string FloatText(float value);

}  // namespace ardelio::cli
