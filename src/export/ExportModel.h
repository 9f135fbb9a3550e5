#pragma once
// A design's 3D objects as plain data for a model file: triangles in metres with +Y up, grouped by
// material, and the pictures the materials use. It owns everything it holds, so a worker thread
// can write it while the window goes on changing the design.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "view3d/Object3D.h"
#include "view3d/TextureManager.h"

namespace ardelio::exporter {

struct ExportTexture {
    std::string name;
    RgbImage pixels;  // rows from the top
};

struct ExportMaterial {
    std::string name;
    std::array<float, 4> colour{1, 1, 1, 1};  // linear factor, alpha = opacity
    int texture = -1;                         // index into ExportModel::textures, −1 for none
    bool mirror = false;
    bool glass = false;
};

// Triangles of one material: three floats a corner for positions and normals, two for texture
// coordinates (u right, v down the picture).
struct ExportPrimitive {
    int material = 0;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::size_t CornerCount() const { return positions.size() / 3; }
};

struct ExportNode {
    std::string name;
    std::vector<ExportPrimitive> primitives;
};

struct ExportModel {
    std::vector<ExportNode> nodes;
    std::vector<ExportMaterial> materials;
    std::vector<ExportTexture> textures;

    // Smallest and largest corner over every node, in metres; false when there is none.
    bool Bounds(std::array<float, 3>& low, std::array<float, 3>& high) const;
};

// What the collector asks about a textured layer: a name for its material and the picture it
// shows (empty pixels: the layer keeps its colour).
struct LayerTexture {
    std::string name;
    RgbImage pixels;
};
using TextureSource = std::function<LayerTexture(const TObject3D& object, const TObject3DLayer& layer)>;

// Adds an object's visible layers as one node, placed by its model transform and turned from the
// view's z up to y up. Layers that share a texture (or, untextured, a colour) share one material;
// a texture is asked of the source once per texture id.
class ExportCollector {
public:
    explicit ExportCollector(TextureSource source) : source_(std::move(source)) {}
    void Add(const TObject3D& object);
    ExportModel Take() { return std::move(model_); }

private:
    int MaterialOf(const TObject3D& object, const TObject3DLayer& layer);

    struct MaterialKey {
        int textureId = 0;  // 0: by colour
        std::array<int, 4> colour{};
        bool mirror = false, glass = false;
        bool operator==(const MaterialKey&) const = default;
    };
    struct TextureEntry {
        int textureId = 0;
        int index = -1;  // into the model's textures, −1 when the source gave no picture
        std::string name;
    };
    TextureSource source_;
    ExportModel model_;
    std::vector<MaterialKey> keys_;
    std::vector<TextureEntry> textureEntries_;
};

}  // namespace ardelio::exporter
