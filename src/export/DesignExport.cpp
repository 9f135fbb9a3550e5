#include "export/DesignExport.h"

#include <filesystem>

#include "catalogue/Tile.h"
#include "scene/Design.h"
#include "scene/ObjectsManager.h"
#include "scene/SceneSetup.h"
#include "tiling/TileObject3DLayer.h"
#include "view3d/MyOpenGL.h"
#include "view3d/TexturePixels.h"

namespace ardelio::exporter {

namespace {

// A catalogue tile's name, else the picture file's, else the layer's.
std::string TextureNameOf(TObjectsManager& scene, const TObject3D& object, const TObject3DLayer& layer) {
    const void* key =
        SurfaceKey(&object, scene.WallOfObject(&object), scene.ElementOfObject(&object), &layer);
    if (const TTile* tile = TileOfLayer(scene.TileRegistry(), key, &layer, ""); tile && !tile->name.empty())
        return tile->name;
    if (const std::string file = layer.TextureName(); !file.empty())
        return std::filesystem::path(file).stem().string();
    return layer.Name();
}

// A view of its own for the time of the export when the design has none (the window before its 3D
// view was first shown): the objects it builds go with it.
class BorrowedView {
public:
    explicit BorrowedView(TObjectsManager& scene) : scene_(scene) {
        if (scene.View()) return;
        UseOffscreenView(scene, 64, 64);
        scene.BuildScene();
        owned_ = true;
    }
    ~BorrowedView() {
        if (owned_) scene_.SetView(nullptr);
    }
    BorrowedView(const BorrowedView&) = delete;
    BorrowedView& operator=(const BorrowedView&) = delete;

private:
    TObjectsManager& scene_;
    bool owned_ = false;
};

}  // namespace

ExportModel SnapshotOf(Design& design, std::string& error) {
    TObjectsManager& scene = design.Scene();
    if (!scene.HasWalls() || scene.Walls()->Count() == 0) {
        error = "the design has no room";
        return {};
    }
    const BorrowedView borrowed(scene);
    TMyOpenGL* view = scene.View();
    if (!scene.sceneBuilt) scene.BuildScene();
    // Without a context the layers keep their colours.
    const bool pictures = scene.CurrentTextureManager() != nullptr;
    ExportCollector collector([&](const TObject3D& object, const TObject3DLayer& layer) {
        LayerTexture texture{TextureNameOf(scene, object, layer), {}};
        if (pictures) texture.pixels = TexturePixels(layer.parameters.textureId);
        return texture;
    });
    for (const auto& object : view->objects)
        // The floor's dark copy only shades the view's mirror image of the room.
        if (object && object.get() != scene.floorShadowObject) collector.Add(*object);
    ExportModel model = collector.Take();
    if (model.nodes.empty()) error = "the design has nothing to export";
    return model;
}

}  // namespace ardelio::exporter
