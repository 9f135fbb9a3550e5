/*
 * Turns a view object's layers into triangles for an export model. ExportCollector::Add builds a
 * Placement from the object's model transform, asks MaterialOf for a material index for each
 * visible layer, and lets AddFace split each face into triangles placed in metres with y up.
 * MaterialOf keeps the collector's keys, its texture entries and the model's materials in step, so
 * layers with an equal key share one material and each texture id reaches the source once. Bounds
 * reads the finished corners back.
 */
#include "export/ExportModel.h"

#include <algorithm>
#include <cmath>

#include "GlobalClasses/Geometry.h"
#include "view3d/Object3DLayer.h"

namespace ardelio::exporter {

namespace {

// Design coordinates are scaled by this before any transform, so a corner at 2500 becomes 2.5.
constexpr double kMetresPerMm = 0.001;

struct Vec {
    double x = 0, y = 0, z = 0;
};

Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Minus(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
double Length(const Vec& a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The view's frame has z up; a model file's has y up: a quarter turn about x keeps it right-handed.
Vec YUp(const Vec& v) {
    // Example: (1, 2, 3) becomes (1, 3, −2); x stays, the view's z becomes y, and the view's y
    // becomes −z.
    return {v.x, v.z, -v.y};
}

// The object's model transform for corners and, as its cofactors, for normals.
class Placement {
public:
    // The transform is read column-major, with row r and column c at c*4+r, so indices 12 to 14
    // hold the translation. Each cofactor is the 2×2 minor left after striking row r and column c;
    // the cyclic indices supply its sign. The determinant is expanded along the first row.
    explicit Placement(const TObject3D& object) : m_(object.ModelTransform()) {
        auto a = [this](int row, int column) { return m_[column * 4 + row]; };
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
                cofactor_[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
            }
        determinant_ = a(0, 0) * cofactor_[0][0] + a(0, 1) * cofactor_[0][1] + a(0, 2) * cofactor_[0][2];
    }

    Vec Point(const Point3& p) const {
        // Scaling to metres comes before the matrix, so the translation column is added as it
        // stands. Example with identity rotation and zero translation: (1000, 0, 2000) gives (1,
        // 0, 2), then (1, 2, 0) after YUp.
        const double x = p.x * kMetresPerMm, y = p.y * kMetresPerMm, z = p.z * kMetresPerMm;
        return YUp({m_[0] * x + m_[4] * y + m_[8] * z + m_[12], m_[1] * x + m_[5] * y + m_[9] * z + m_[13],
                    m_[2] * x + m_[6] * y + m_[10] * z + m_[14]});
    }
    // Unit length, or zero for a zero normal.
    Vec Normal(const Point3& n) const {
        // The cofactor matrix is the determinant times the inverse transpose, which keeps normals
        // perpendicular to surfaces under scaling or shear. Multiplying by the determinant's sign
        // undoes the reversal a mirroring transform would cause; the length is removed below.
        const double sign = determinant_ < 0 ? -1 : 1;
        Vec v{sign * (cofactor_[0][0] * n.x + cofactor_[0][1] * n.y + cofactor_[0][2] * n.z),
              sign * (cofactor_[1][0] * n.x + cofactor_[1][1] * n.y + cofactor_[1][2] * n.z),
              sign * (cofactor_[2][0] * n.x + cofactor_[2][1] * n.y + cofactor_[2][2] * n.z)};
        const double length = Length(v);
        // A zero result stays zero, which AddTriangle reads as the signal to use the triangle's
        // own normal.
        if (length < 1e-12) return {};
        return YUp({v.x / length, v.y / length, v.z / length});
    }
    bool Mirrors() const { return determinant_ < 0; }

private:
    Macierz4x4 m_;
    double cofactor_[3][3] = {};
    double determinant_ = 1;
};

float LinearFromSrgb(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

float OpacityOf(const TLayerParameters& parameters) {
    const int percent = parameters.opacity2 < 100 ? parameters.opacity2 : parameters.opacity;
    return std::clamp(percent, 0, 100) * 0.01f;
}

void AddTriangle(ExportPrimitive& primitive, const Placement& placement, const TFace3D& face,
                 std::array<int, 3> corners) {
    // A mirroring transform reverses the corners' winding. Exchanging the last two corners
    // restores the winding the face had, so the flat normal below points the same way as the
    // transformed vertex normals.
    if (placement.Mirrors()) std::swap(corners[1], corners[2]);
    Vec p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = placement.Point(face.vertices[corners[i]]);
    // The cross product's length is twice the triangle's area in square metres; dividing by it
    // gives the unit face normal.
    const Vec across = Cross(Minus(p[1], p[0]), Minus(p[2], p[0]));
    const double area2 = Length(across);
    // A sliver under a square micrometre adds nothing a viewer could see and has no normal.
    if (area2 < 1e-12) return;
    const Vec flat{across.x / area2, across.y / area2, across.z / area2};
    for (int i = 0; i < 3; ++i) {
        Vec n = placement.Normal(face.vertexNormals[corners[i]]);
        // A transformed normal is either unit length or zero, so anything under 0.5 is a zero
        // normal and falls back to the face normal.
        if (Length(n) < 0.5) n = flat;
        primitive.positions.insert(
            primitive.positions.end(),
            {static_cast<float>(p[i].x), static_cast<float>(p[i].y), static_cast<float>(p[i].z)});
        primitive.normals.insert(primitive.normals.end(),
                                 {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
        // Coordinates are copied for every material; Add discards them afterwards for materials
        // with no picture.
        primitive.texCoords.insert(primitive.texCoords.end(),
                                   {static_cast<float>(face.texCoords[corners[i]].x),
                                    static_cast<float>(face.texCoords[corners[i]].y)});
    }
}

void AddFace(ExportPrimitive& primitive, const Placement& placement, const TFace3D& face) {
    // A face with two corners at one point is a triangle stored as four corners. SpanningCorners
    // names the three that span it, and pointer differences into face.vertices turn them into
    // indices for AddTriangle.
    if (face.HasCoincidentCorners()) {
        const Point3 *p0 = nullptr, *p1 = nullptr, *p2 = nullptr;
        face.SpanningCorners(p0, p1, p2);
        AddTriangle(primitive, placement, face,
                    {static_cast<int>(p0 - face.vertices), static_cast<int>(p1 - face.vertices),
                     static_cast<int>(p2 - face.vertices)});
        return;
    }
    // Otherwise the four corners are cut along the 0–2 diagonal into two triangles that keep the
    // face's winding.
    AddTriangle(primitive, placement, face, {0, 1, 2});
    AddTriangle(primitive, placement, face, {0, 2, 3});
}

}  // namespace

bool ExportModel::Bounds(std::array<float, 3>& low, std::array<float, 3>& high) const {
    bool any = false;
    for (const auto& node : nodes)
        for (const auto& primitive : node.primitives)
            for (std::size_t i = 0; i + 2 < primitive.positions.size(); i += 3)
                for (int axis = 0; axis < 3; ++axis) {
                    const float v = primitive.positions[i + axis];
                    // The first corner seeds both bounds. Because any turns true only after that
                    // corner's z, every later corner is compared. A trailing run of fewer than
                    // three floats is skipped by the loop limit.
                    low[axis] = any ? std::min(low[axis], v) : v;
                    high[axis] = any ? std::max(high[axis], v) : v;
                    if (axis == 2) any = true;
                }
    return any;
}

// The key decides which layers share a material. A layer with a picture is keyed by texture id and
// opacity, its colour channels left at zero. Any other layer is keyed by its colour rounded to
// 0–255 plus its opacity in percent. Both kinds carry the mirror and glass flags. Example: colour
// (0.5, 0, 1) at 40 % gives (128, 0, 255, 40).
int ExportCollector::MaterialOf(const TObject3D& object, const TObject3DLayer& layer) {
    const TLayerParameters& parameters = layer.parameters;
    MaterialKey key;
    key.mirror = IsMirrorLayerName(layer.Name());
    key.glass = IsGlassLayerName(layer.Name());
    const float opacity = OpacityOf(parameters);
    key.colour[3] = static_cast<int>(std::lround(opacity * 100));
    int texture = -1;
    std::string textureName;
    if (layer.IsTextured()) {
        auto entry = std::find_if(textureEntries_.begin(), textureEntries_.end(),
                                  [&](const TextureEntry& e) { return e.textureId == parameters.textureId; });
        // The entry is kept even when the source gives no picture, so later layers with that id
        // keep their colour without asking the source again.
        if (entry == textureEntries_.end()) {
            LayerTexture picture = source_ ? source_(object, layer) : LayerTexture{};
            TextureEntry added{parameters.textureId, -1, picture.name};
            if (!picture.pixels.rgb.empty()) {
                added.index = static_cast<int>(model_.textures.size());
                model_.textures.push_back({picture.name, std::move(picture.pixels)});
            }
            textureEntries_.push_back(std::move(added));
            entry = textureEntries_.end() - 1;
        }
        texture = entry->index;
        textureName = entry->name;
    }
    if (texture >= 0) {
        key.textureId = parameters.textureId;
    } else {
        key.colour[0] = static_cast<int>(std::lround(parameters.colour.x * 255));
        key.colour[1] = static_cast<int>(std::lround(parameters.colour.y * 255));
        key.colour[2] = static_cast<int>(std::lround(parameters.colour.z * 255));
    }
    const auto found = std::find(keys_.begin(), keys_.end(), key);
    if (found != keys_.end()) return static_cast<int>(found - keys_.begin());

    ExportMaterial material;
    // A material with a picture takes the picture's name when it has one; every other material
    // takes the layer's name.
    material.name = texture >= 0 && !textureName.empty() ? textureName : layer.Name();
    material.texture = texture;
    material.mirror = key.mirror;
    material.glass = key.glass;
    // A picture is shown unchanged under a white factor. Plain colours are converted from sRGB to
    // linear values; for example 0.5 becomes about 0.214.
    if (texture < 0)
        material.colour = {LinearFromSrgb(parameters.colour.x), LinearFromSrgb(parameters.colour.y),
                           LinearFromSrgb(parameters.colour.z), opacity};
    else
        material.colour = {1, 1, 1, opacity};
    keys_.push_back(key);
    model_.materials.push_back(std::move(material));
    return static_cast<int>(model_.materials.size()) - 1;
}

void ExportCollector::Add(const TObject3D& object) {
    // Hidden objects add nothing; hidden layers, null layers and layers without faces are skipped
    // below.
    if (!object.visible) return;
    const Placement placement(object);
    ExportNode node;
    node.name = object.name;
    for (const auto& layer : object.layers) {
        if (!layer || !layer->parameters.visible || layer->faces.empty()) continue;
        const int material = MaterialOf(object, *layer);
        // Layers of one object that map to the same material append to one primitive, so a node
        // holds at most one primitive per material.
        auto primitive =
            std::find_if(node.primitives.begin(), node.primitives.end(),
                         [material](const ExportPrimitive& p) { return p.material == material; });
        if (primitive == node.primitives.end()) {
            node.primitives.push_back({material, {}, {}, {}});
            primitive = node.primitives.end() - 1;
        }
        for (const auto& face : layer->faces)
            AddFace(*primitive, placement, *face);
    }
    // A primitive whose every triangle was a sliver is dropped, and a node left without primitives
    // is not added. Texture coordinates of materials with no picture are discarded, so the writer
    // omits them.
    std::erase_if(node.primitives, [](const ExportPrimitive& p) { return p.positions.empty(); });
    for (auto& primitive : node.primitives)
        if (model_.materials[primitive.material].texture < 0) primitive.texCoords.clear();
    if (!node.primitives.empty()) model_.nodes.push_back(std::move(node));
}

}  // namespace ardelio::exporter
