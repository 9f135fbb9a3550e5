#pragma once
// A scene without a window, driven exactly as the main window drives it: an offscreen plan
// surface of the plan panel's size and, when 3D is wanted, a view on an offscreen OpenGL context
// (or, where none can be had, a view that keeps its objects but draws nothing).

#include <memory>
#include <string>

#include "scene/ObjectsManager.h"

namespace ardelio {

// Gives the scene a plan surface of that size that presents nowhere (the frame stays in its
// back buffer). False when the surface could not be made.
bool UseOffscreenPlan(TObjectsManager& scene, int width, int height);

// Gives the scene a 3D view of that size on an offscreen context. Without one (EGL missing) the
// view has no context and whyNot says why; the scene still builds its objects. True when the
// view can draw.
bool UseOffscreenView(TObjectsManager& scene, int width, int height, std::string* whyNot = nullptr);

// A view that keeps the scene's objects and draws nothing (no OpenGL at all).
void UseHeadlessView(TObjectsManager& scene, int width = 640, int height = 480);

}  // namespace ardelio
