/*
 * Converts the 3D view's objects into a renderer scene in metres. Each visible layer becomes one
 * material, and each of its four-cornered faces becomes two triangles through the object's model
 * transform. Textures come from a callback once per texture manager and id. The walls' bounds
 * place a hidden glowing ceiling and an optional lamp, and the lighting values set the sun and
 * sky. SceneFromView supplies the callback from the view's GL context and adds the camera
 * CameraOfView derives.
 */
#include "photo/SceneFromView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string_view>

#include "GlobalClasses/UtilFunctions.h"
#include "view3d/TextCase.h"

namespace ardelio::photo {

namespace {

constexpr double kMm = 0.001;
// Objects of this name are walls: the camera sees them from the front only, and their bounds place
// the ceiling.
constexpr std::string_view kWallName = "SCIANA";
constexpr std::string_view kFloorShadowLayer = "PODLOGA_TEMP";
// Caps each channel of a layer's colour or a texture's average.
constexpr float kMaxAlbedo = 0.9f;
constexpr float kLampSide = 0.6f;      // metres
constexpr float kLampRadiance = 12;    // so that the lamp lights a room of a few square metres
constexpr float kCeilingGlow = 0.12f;  // the ambient light's radiance
constexpr float kSunIrradiance = 12;   // on a face turned to the sun, against a sky of radiance ~1
constexpr float kSunAngularRadius = 0.01f;

float Linear(float srgb) {
    const float c = std::clamp(srgb, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Vec3 LinearColour(const Vector3f& c) {
    return {Linear(c.x), Linear(c.y), Linear(c.z)};
}

Vec3 Clamped(const Vec3& c) {
    return {std::min(c.x, kMaxAlbedo), std::min(c.y, kMaxAlbedo), std::min(c.z, kMaxAlbedo)};
}

// This is a plain substring search, so both the name and the words must already be upper case, and
// "INOX" matches any name that contains it.
bool Contains(std::string_view upper, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return upper.find(w) != std::string_view::npos; });
}

bool IsMetalLayerName(std::string_view name) {
    return Contains(UpperCaseAscii(name), {"STAL", "CHROM", "METAL", "INOX", "NIKIEL"});
}

// What a layer is made of: mirrors and glass by their names (as the view colours them), glass also
// where a layer is see-through, metal by its name, tiles glazed, everything else matt.
Material MaterialOf(const TObject3D& object, const TObject3DLayer& layer) {
    // The tests run in order, so a mirror name wins over transparency, and a see-through metal
    // layer becomes glass.
    const TLayerParameters& p = layer.parameters;
    Material material;
    material.colour = Clamped(LinearColour(p.colour));
    // An opacity below 100 in either of the two opacity parameters is enough.
    const bool seeThrough = p.opacity < 100 || p.opacity2 < 100;
    if (IsMirrorLayerName(p.name)) {
        material.kind = SurfaceKind::Mirror;
        material.colour = {0.9f, 0.9f, 0.9f};
    } else if (IsGlassLayerName(p.name) || seeThrough) {
        material.kind = SurfaceKind::Glass;
        // Thin panes pass most light: the layer's colour only tints them.
        material.colour = (Vec3{0.75f, 0.75f, 0.75f} + LinearColour(p.colour) * 0.25f) * 0.95f;
    } else if (IsMetalLayerName(p.name)) {
        material.kind = SurfaceKind::Metal;
        // Each channel is at least 0.55, so a dark metal layer still reflects.
        material.colour = {std::max(material.colour.x, 0.55f), std::max(material.colour.y, 0.55f),
                           std::max(material.colour.z, 0.55f)};
    } else if (layer.shared) {
        material.kind = SurfaceKind::Glazed;  // tiles belong to the tile registry
    } else if (EqualsIgnoringCase(object.name, kWallName) || p.textureId == 0) {
        material.kind = SurfaceKind::Diffuse;
    }
    return material;
}

struct Transform {
    double m[16];
    double normal[9];  // inverse transpose of the upper 3×3

    explicit Transform(const Macierz4x4& matrix) {
        std::copy(std::begin(matrix.m), std::end(matrix.m), std::begin(m));
        // These are the rows of the 3×3 part, named a to i row by row; m[12..14] are the
        // translation, as Point shows.
        const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6],
                     i = m[10];
        const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
        // Normal normalizes its result, so only the sign of s matters: with a mirroring matrix,
        // det < 0 turns the cofactors back into the inverse transpose. A singular matrix gives s =
        // 0 and so zero normals.
        const double s = det != 0 ? 1 / det : 0;
        // Cofactors, which are the inverse transpose times the determinant.
        const double cof[9] = {e * i - f * h,    -(d * i - f * g), d * h - e * g,
                               -(b * i - c * h), a * i - c * g,    -(a * h - b * g),
                               b * f - c * e,    -(a * f - c * d), a * e - b * d};
        for (int k = 0; k < 9; ++k)
            normal[k] = cof[k] * s;
    }
    Vec3 Point(const Point3& v) const {
        // The vertex is scaled from millimetres to metres before the matrix is applied; the
        // translation terms are added as they stand.
        const double x = v.x * kMm, y = v.y * kMm, z = v.z * kMm;
        return {static_cast<float>(m[0] * x + m[4] * y + m[8] * z + m[12]),
                static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]),
                static_cast<float>(m[2] * x + m[6] * y + m[10] * z + m[14])};
    }
    // Rows of the cofactor matrix: row r holds the r-th output component.
    Vec3 Normal(const Point3& n) const {
        return Normalized(Vec3{static_cast<float>(normal[0] * n.x + normal[1] * n.y + normal[2] * n.z),
                               static_cast<float>(normal[3] * n.x + normal[4] * n.y + normal[5] * n.z),
                               static_cast<float>(normal[6] * n.x + normal[7] * n.y + normal[8] * n.z)});
    }
};

void AddQuad(PhotoScene& scene, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, int material) {
    // The corners are used as a, b, c and a, c, d, so they must run in order round a convex quad,
    // and their winding sets the front side. The shading normals stay zero, so the flat normal is
    // used.
    for (const auto& corners : {std::array<Vec3, 3>{a, b, c}, std::array<Vec3, 3>{a, c, d}}) {
        Triangle triangle;
        std::copy(corners.begin(), corners.end(), triangle.p);
        triangle.material = material;
        triangle.hiddenFromCamera = true;
        scene.triangles.push_back(triangle);
    }
}

// Each call appends a new material, even if an equal one already exists.
int AddMaterial(PhotoScene& scene, const Material& material) {
    scene.materials.push_back(material);
    return static_cast<int>(scene.materials.size()) - 1;
}

}  // namespace

PhotoScene SceneFromObjects(const std::vector<std::unique_ptr<TObject3D>>& objects,
                            const TexturePixels& pixels, const PhotoLighting& lighting) {
    PhotoScene scene;
    // Maps each texture key to its index in scene.textures, or to −1 once a read has failed, so
    // each texture is asked for at most once.
    std::map<std::pair<const TTextureManager*, int>, int> textures;
    constexpr float kHuge = std::numeric_limits<float>::max();
    Vec3 low{kHuge, kHuge, kHuge}, high{-kHuge, -kHuge, -kHuge};
    for (const auto& object : objects) {
        if (!object || !object->visible) continue;
        const bool wall = EqualsIgnoringCase(object->name, kWallName);
        const Transform transform(object->ModelTransform());
        for (const auto& layer : object->layers) {
            if (!layer || !layer->parameters.visible || layer->faces.empty()) continue;
            if (EqualsIgnoringCase(layer->Name(), kFloorShadowLayer)) continue;
            Material material = MaterialOf(*object, *layer);
            if (layer->IsTextured() && material.kind != SurfaceKind::Glass &&
                material.kind != SurfaceKind::Mirror) {
                const auto key =
                    std::make_pair(layer->parameters.textureManager, layer->parameters.textureId);
                auto found = textures.find(key);
                if (found == textures.end()) {
                    RgbImage image;
                    int index = -1;
                    // A missing or failing callback, or an image with fewer than 3 bytes per
                    // pixel, leaves index at −1.
                    if (pixels && pixels(*layer, image) &&
                        image.rgb.size() >= static_cast<std::size_t>(image.width) * image.height * 3) {
                        scene.textures.push_back(
                            Texture::FromSrgb(image.width, image.height, image.rgb.data()));
                        index = static_cast<int>(scene.textures.size()) - 1;
                    }
                    found = textures.emplace(key, index).first;
                }
                material.texture = found->second;
                if (material.texture >= 0)
                    material.colour = Clamped(scene.textures[material.texture].Average());
            }
            const int materialIndex = AddMaterial(scene, material);
            for (const auto& face : layer->faces) {
                Vec3 p[4], n[4];
                // Each face is taken to have four corners, with vertices, normals and texture
                // coordinates indexed 0..3.
                for (int i = 0; i < 4; ++i) {
                    p[i] = transform.Point(face->vertices[i]);
                    n[i] = transform.Normal(face->vertexNormals[i]);
                }
                for (const auto& corners : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                    Triangle triangle;
                    for (int k = 0; k < 3; ++k) {
                        const int c = corners[k];
                        triangle.p[k] = p[c];
                        triangle.n[k] = n[c];
                        triangle.s[k] = static_cast<float>(face->texCoords[c].x);
                        triangle.t[k] = static_cast<float>(face->texCoords[c].y);
                    }
                    const Vec3 cross = Cross(triangle.p[1] - triangle.p[0], triangle.p[2] - triangle.p[0]);
                    // The cross product's length is twice the triangle's area, so triangles under
                    // 5e-8 m² are dropped. A face whose last corner repeats the first or the third
                    // corner thus yields a single triangle.
                    if (Dot(cross, cross) < 1e-14f) continue;
                    triangle.material = materialIndex;
                    triangle.frontOnlyForCamera = wall;
                    scene.triangles.push_back(triangle);
                    if (wall)
                        for (const Vec3& q : triangle.p) {
                            low = {std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z)};
                            high = {std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z)};
                        }
                }
            }
        }
    }

    // The view has no ceiling; the photo closes the room with one the camera does not show, or the
    // sky would light the room from above.
    if (high.x > low.x && high.y > low.y && high.z > low.z) {
        // This is reached only when the walls span all three axes, so without walls there is no
        // ceiling and no lamp. The ceiling sits at the highest wall corner.
        const float z = high.z;
        Material ceiling;
        // With lighting.ambient at 0 the ceiling does not glow; it still blocks the sky and
        // reflects its default colour.
        ceiling.emission = Vec3{1, 1, 1} * (kCeilingGlow * lighting.ambient);
        const int ceilingMaterial = AddMaterial(scene, ceiling);
        // Facing down: corners clockwise seen from above.
        AddQuad(scene, {low.x, low.y, z}, {low.x, high.y, z}, {high.x, high.y, z}, {high.x, low.y, z},
                ceilingMaterial);
        if (lighting.lamp > 0) {
            Material lamp;
            lamp.colour = {0.8f, 0.8f, 0.8f};
            lamp.emission = Vec3{1.0f, 0.9f, 0.75f} * (kLampRadiance * lighting.lamp);
            const int lampMaterial = AddMaterial(scene, lamp);
            const float cx = (low.x + high.x) / 2, cy = (low.y + high.y) / 2, h = kLampSide / 2,
                        lz = z - 0.02f;
            AddQuad(scene, {cx - h, cy - h, lz}, {cx - h, cy + h, lz}, {cx + h, cy + h, lz},
                    {cx + h, cy - h, lz}, lampMaterial);
        }
    }

    Daylight& day = scene.daylight;
    constexpr float kDegree = std::numbers::pi_v<float> / 180;
    // Azimuth turns from +x towards +y, and elevation rises from the horizon with z up. An
    // elevation of 90° gives (0, 0, 1) whatever the azimuth.
    const float azimuth = lighting.sunAzimuthDegrees * kDegree,
                elevation = lighting.sunElevationDegrees * kDegree;
    day.sunDirection = Normalized({std::cos(elevation) * std::cos(azimuth),
                                   std::cos(elevation) * std::sin(azimuth), std::sin(elevation)});
    day.sunAngularRadius = kSunAngularRadius;
    const float solidAngle = std::numbers::pi_v<float> * kSunAngularRadius * kSunAngularRadius;
    // Dividing by the small-angle solid angle π·0.01² ≈ 3.1e-4 gives a radiance of about 38 000
    // per unit of lighting.sun. The disc then delivers an irradiance of 12 × lighting.sun to a
    // face turned towards it.
    day.sunRadiance = Vec3{1.0f, 0.95f, 0.85f} * (kSunIrradiance * lighting.sun / solidAngle);
    day.skyZenith = Vec3{0.45f, 0.6f, 1.0f} * lighting.sky;
    day.skyHorizon = Vec3{0.9f, 0.92f, 0.95f} * lighting.sky;
    return scene;
}

Camera CameraOfView(const TMyOpenGL& view) {
    const TMyOpenGLParameters& p = *view.parameters;
    // The view's azimuth is negated and scaled by 0.02 into an angle. The eye lies on a circle of
    // radius distance × 0.1 round the target, at height p.eye.z as it stands.
    const double a = -p.azimuth * 0.02;
    const Vec3 target{static_cast<float>(p.target.x * kMm), static_cast<float>(p.target.y * kMm),
                      static_cast<float>(p.target.z * kMm)};
    const Vec3 eye{static_cast<float>(std::cos(a) * p.distance * 0.1 + target.x),
                   static_cast<float>(std::sin(a) * p.distance * 0.1 + target.y), p.eye.z};
    Camera camera;
    camera.forward = Normalized(target - eye);
    camera.right = Normalized(Cross(camera.forward, {0, 0, 1}));
    // A forward pointing straight up or down leaves no horizontal right, so +x is used instead. up
    // = right × forward stays perpendicular either way and has positive z for a level camera.
    if (Dot(camera.right, camera.right) == 0) camera.right = {1, 0, 0};
    camera.up = Cross(camera.right, camera.forward);
    // The view pans by moving the world in the eye's plane: the eye moves the other way.
    camera.eye = eye - camera.right * (p.panX * 8 * static_cast<float>(kMm)) -
                 camera.up * (p.panY * 8 * static_cast<float>(kMm));
    camera.verticalFovDegrees = static_cast<float>(view.fieldOfView);
    return camera;
}

PhotoScene SceneFromView(TMyOpenGL& view, const PhotoLighting& lighting) {
    // Texture reads need the view's GL context. When it cannot be made current, the callback
    // refuses every texture, each one is cached as failed, and the layers keep their own colours.
    const bool current = view.MakeCurrent();
    PhotoScene scene = SceneFromObjects(
        view.objects,
        [current](const TObject3DLayer& layer, RgbImage& image) {
            return current && TTextureManager::ReadTexture(layer.parameters.textureId, image);
        },
        lighting);
    scene.camera = CameraOfView(view);
    return scene;
}

}  // namespace ardelio::photo
