#include "scene/SceneSetup.h"

#include "view3d/OffscreenContext.h"

namespace ardelio {

bool UseOffscreenPlan(TObjectsManager& scene, int width, int height) {
    auto surface = std::make_unique<DDXDraw>(width, height, PresentCallback{});
    // Read before the move, because surface is empty afterwards.
    const bool ready = surface->ready;
    scene.SetPlan(std::move(surface));
    return ready;
}

bool UseOffscreenView(TObjectsManager& scene, int width, int height, std::string* whyNot) {
    std::unique_ptr<OffscreenGLContext> context = OffscreenGLContext::Create(width, height, whyNot);
    if (!context) {
        // Even without a context the scene gets a view, so its objects are still built; the false
        // return tells the caller that nothing will be drawn.
        UseHeadlessView(scene, width, height);
        return false;
    }
    auto view = std::make_unique<TMyOpenGL>(context.get(), width, height);
    const bool drawing = view->HasContext();
    // The view holds only the raw context pointer, so the context moves into the scene alongside
    // it.
    scene.SetView(std::move(view), std::move(context));
    return drawing;
}

void UseHeadlessView(TObjectsManager& scene, int width, int height) {
    scene.SetView(std::make_unique<TMyOpenGL>(nullptr, width, height));
}

}  // namespace ardelio
