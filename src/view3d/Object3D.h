#pragma once
// A visible thing of the 3D view: a list of texture layers with placement, rotation and size.
// Coordinates are millimetres, z up; the view sends everything to the graphics library ·0.001.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/Geometry.h"
#include "platform/Region.h"
#include "view3d/Object3DLayer.h"

namespace ardelio {

class TTextureManager;

// Deletes a layer unless another manager owns it (shared).
struct LayerDeleter {
    void operator()(TObject3DLayer* layer) const {
        if (layer && !layer->shared) delete layer;
    }
};
using LayerPtr = std::unique_ptr<TObject3DLayer, LayerDeleter>;

class TObject3D {
public:
    TObject3D() = default;
    TObject3D(const TObject3D&) = delete;
    TObject3D& operator=(const TObject3D&) = delete;

    // Drawing order; owned unless a layer is shared.
    std::vector<LayerPtr> layers;
    Vector3f position{};    // mm
    Vector3f rotation{};    // degrees about x, y, z, applied at draw time; each in 0..359
    Vector3f targetSize{};  // size drawn at
    Vector3f modelSize{};   // size of the geometry's bounding box
    bool smoothNormals = false;
    float mirrorY = 0;  // 0 = none, else drawn mirrored about y = mirrorY
    std::string fileName;
    std::string name;  // model path, "SCIANA", "PODLOGA"
    bool visible = true;
    bool castsShadow = true;
    bool restsOnOthers = false;
    int firstPickName = 0;

    void Reset();
    void ClearLayers();

    // Model files (".dwx"), plain or gzip; false for anything that is not a valid model.
    bool LoadFromFile(const std::string& path);
    bool LoadFromStream(ByteStream& stream);

    // Copy of the source's geometry and layer parameters; none just clears the layers.
    void CopyFrom(const TObject3D* source);

    TObject3DLayer* AddLayer();
    // Appends the layer unless it is in the list already; takes ownership unless it is shared.
    TObject3DLayer* AddExistingLayer(TObject3DLayer* layer);
    // Removes (and deletes unless shared); false when the layer is not in the list.
    bool RemoveLayer(TObject3DLayer* layer);
    // Index of the first layer named so ignoring case, or −1.
    int FindLayer(std::string_view layerName) const;
    TObject3DLayer* Layer(int index) const {
        return index >= 0 && index < static_cast<int>(layers.size()) ? layers[index].get() : nullptr;
    }

    void SetRotation(float x, float y, float z);
    void SetElevation(float z) { position.z = z; }
    // 0..255 per component.
    void SetColour(int red, int green, int blue);
    void MirrorX(double x0);
    // Sets modelSize and targetSize; returns the minimum corner.
    Vector3f ComputeBoundingBox();
    void MoveToOrigin();
    void ScaleToTarget();
    void BakeRotation();
    void SetNormals(bool smooth);
    // Colours mirrors and glass, makes glass translucent and puts glass layers last.
    void StyleGlassAndMirrors();
    // Glass layers behind all others, by exchanges from the back (the view's ordering too).
    void MoveGlassLayersBack();
    bool HasGlassLayer() const;

    bool SetLayerTexture(TTextureManager* manager, int layerIndex, int textureId, int width, int height);
    bool SetLayerTextureByName(TTextureManager* manager, int layerIndex, const std::string& textureFile,
                               int width, int height);

    // Plan outline of the object's bottom.
    Region FootprintRegion() const;
    // Raises height to the highest face top above it whose plan polygon meets the region.
    bool TopOverRegion(const Region& region, float& height) const;

    // The model transform in metres, column-major, as PushModelTransform applies it.
    Macierz4x4 ModelTransform() const;
    // Pushes the current matrix and multiplies by the model transform; the caller pops.
    void PushModelTransform() const;

    double Area(double unitFactor = 1) const;
};

// The steps the element loader applies to a freshly loaded model: mirror, white, glass and
// mirrors, scale to the catalogue size, turn by 180° about z, back to the origin.
void PrepareElementModel(TObject3D& model, const Vector3f& catalogueSize);

}  // namespace ardelio
