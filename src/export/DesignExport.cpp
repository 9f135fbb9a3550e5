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
// view was first shown): the objects it builds go with it, and so do the tiles' textures.
class BorrowedView {
public:
    explicit BorrowedView(TObjectsManager& scene) : scene_(scene) {
        if (scene.View()) return;
        UseOffscreenView(scene, 64, 64);
        owned_ = true;
    }
    ~BorrowedView() {
        if (!owned_) return;
        // The catalogue's tiles outlive this context: their textures are made again by the next view.
        for (const auto& entry : scene_.TileRegistry().Entries())
            if (entry.parameters && entry.parameters->tile) entry.parameters->tile->DropTexture();
        if (const TMyOpenGL* view = scene_.View())
            for (const auto& object : view->objects)
                for (const auto& layer : object->layers)
                    if (auto* tileLayer = dynamic_cast<TTileObject3DLayer*>(layer.get());
                        tileLayer && tileLayer->tile)
                        tileLayer->tile->DropTexture();
        scene_.SetView(nullptr);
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
    // What changed since the view was last built (on the plan, say) is built again first.
    scene.BuildScene();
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
