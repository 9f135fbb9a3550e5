#pragma once
// What the photo's renderer sees: triangles in metres with materials and textures, the camera and
// the daylight. A self-contained copy: once made it shares nothing with the 3D view, so a worker
// thread may render it while the design changes.

#include <cstdint>
#include <vector>

#include "photo/Vec3.h"

namespace ardelio::photo {

// A picture in linear RGB, rows from t = 0; sampled bilinearly and repeated past its edges.
struct Texture {
    int width = 0, height = 0;
    std::vector<Vec3> texels;

    // From 8-bit sRGB pixels, 3 bytes each.
    static Texture FromSrgb(int width, int height, const std::uint8_t* rgb);
    Vec3 Sample(float s, float t) const;
    // The average colour: what the denoiser's albedo and far bounces use.
    Vec3 Average() const;
};

enum class SurfaceKind {
    Diffuse,
    Glazed,  // diffuse under a clear coat that reflects by Fresnel's law
    Mirror,
    Glass,  // thin: reflects by Fresnel's law, lets the rest through unbent
    Metal,
};

struct Material {
    SurfaceKind kind = SurfaceKind::Diffuse;
    Vec3 colour{0.8f, 0.8f, 0.8f};  // linear albedo, reflectance or transmittance
    int texture = -1;               // index into PhotoScene::textures, replaces the colour
    Vec3 emission{};                // radiance leaving the front side
};

struct Triangle {
    Vec3 p[3];
    Vec3 n[3];  // shading normals; zero: the flat one
    float s[3] = {}, t[3] = {};
    int material = 0;
    // Seen by the camera from the front only (the view leaves out the back of walls).
    bool frontOnlyForCamera = false;
    // Closes the room for light but is not in the picture (the ceiling and its lamp).
    bool hiddenFromCamera = false;
};

// A pinhole camera as the 3D view's: eye, unit forward, right and up, vertical field of view.
struct Camera {
    Vec3 eye{0, -5, 1.5f};
    Vec3 forward{0, 1, 0}, right{1, 0, 0}, up{0, 0, 1};
    float verticalFovDegrees = 45;
    Vec3 background{};  // what a camera ray that meets nothing shows
};

struct Daylight {
    Vec3 sunDirection{0, 0, 1};  // unit, towards the sun
    Vec3 sunRadiance{};          // zero: no sun
    float sunAngularRadius = 0.0047f;
    Vec3 skyZenith{}, skyHorizon{};  // sky radiance, blended by the height of the direction

    Vec3 Sky(const Vec3& direction) const;
};

struct PhotoScene {
    std::vector<Triangle> triangles;
    std::vector<Material> materials;
    std::vector<Texture> textures;
    Camera camera;
    Daylight daylight;
};

}  // namespace ardelio::photo
