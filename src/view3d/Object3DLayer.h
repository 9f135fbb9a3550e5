#pragma once
// One material of a 3D object: faces drawn with one colour, one opacity and at most one texture.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "GlobalClasses/Geometry.h"
#include "view3d/Face3D.h"

namespace ardelio {

class TTextureManager;

struct TLayerParameters {
    Vector3f colour{};  // 0..1
    std::string name;
    int index = 0;
    int opacity = 100;   // percent
    int opacity2 = 100;  // percent; below 100 it overrides opacity
    bool visible = true;
    float smoothThreshold = 0.9f;               // smallest cosine between averaged corner normals
    int textureId = 0;                          // 0 = untextured
    TTextureManager* textureManager = nullptr;  // borrowed
};

// The layer's bounding box truncated to whole millimetres, as box mapping and DrawBox use it.
struct LayerBox {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, dz = 0;
};

class TObject3DLayer {
public:
    TObject3DLayer() = default;
    virtual ~TObject3DLayer() = default;
    TObject3DLayer(const TObject3DLayer&) = delete;
    TObject3DLayer& operator=(const TObject3DLayer&) = delete;

    std::vector<std::unique_ptr<TFace3D>> faces;
    TLayerParameters parameters;
    // Owned by another manager (tile layers): objects never delete a shared layer.
    bool shared = false;
    int textureWidth = -1;    // mm, last given to BoxMapping
    int textureHeight = -1;   // mm
    float surfaceLength = 0;  // true length of a wall segment, used along slanted walls

    // Resets the parameters; without keepFaces the faces go as well.
    void Reset(bool keepFaces);
    // New face with those corners (positions and edge flags) and its flat normal.
    TFace3D& AddQuad(const Point3& a, const Point3& b, const Point3& c, const Point3& d);
    // Appends the face itself.
    TFace3D& AddFace(std::unique_ptr<TFace3D> face);
    // Appends a full copy.
    TFace3D& AddFace(const TFace3D& face);
    void SetName(std::string_view name) { parameters.name = name; }
    const std::string& Name() const { return parameters.name; }

    void Scale(const Vector3f& factors);
    // Turns every corner about the centre ((0,0,0) when none); normals are not recomputed.
    void Rotate(const Vector3f& angles, const Point3* centre = nullptr);
    // x becomes 2·x0 − x; flat normals recomputed.
    void MirrorX(double x0);
    void SetNormals(bool smooth);
    void SetFlatNormals();
    void SetSmoothNormals();

    // Texture coordinates of every face for a texture of W×H millimetres (0 = stretch).
    void BoxMapping(int textureWidthMm, int textureHeightMm);
    LayerBox Box() const;
    // Sum of face areas divided by the unit factor (by 1 when it is 0).
    double Area(double unitFactor = 1) const;
    // The name the layer's texture is registered under in its manager, or empty.
    std::string TextureName() const;
    bool IsTextured() const { return parameters.textureId != 0 && parameters.textureManager != nullptr; }

    // Drawing modes; they need a current OpenGL context.
    void Draw(bool singleSided) const;
    void DrawShadow(bool singleSided) const;
    // The floor over its reflections, at the given opacity.
    void DrawReflection(float factor) const;
    // Depth-only drawing, one pick name per face (1, 2, 3…).
    void DrawMask() const;
    void DrawBox(const Vector3f& colour, float lineWidth) const;

private:
    void DrawFaces(bool singleSided) const;
};

// Layer names: a mirror contains "LUST"; glass ends in "-S" or contains "SZYB", "SZKL", "SZKŁ",
// "SZKł" or "PUSTAK" (ASCII letters upper-cased). Mirrors are not glass.
bool IsMirrorLayerName(std::string_view name);
bool IsGlassLayerName(std::string_view name);

}  // namespace ardelio
