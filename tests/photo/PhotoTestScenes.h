#pragma once
// Small scenes with known answers for the photo's tests.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "photo/PhotoScene.h"

namespace ardelio::photo::testing {

inline int AddMaterialTo(PhotoScene& scene, SurfaceKind kind, Vec3 colour, Vec3 emission = {}) {
    Material material;
    material.kind = kind;
    material.colour = colour;
    material.emission = emission;
    scene.materials.push_back(material);
    return static_cast<int>(scene.materials.size()) - 1;
}

// A quad whose front (the side its emission leaves) is where a, b, c turn counter-clockwise.
inline void AddQuadTo(PhotoScene& scene, Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material, bool hidden = false) {
    for (const auto& corners : {std::array<Vec3, 3>{a, b, c}, std::array<Vec3, 3>{a, c, d}}) {
        Triangle triangle;
        std::copy(corners.begin(), corners.end(), triangle.p);
        triangle.material = material;
        triangle.hiddenFromCamera = hidden;
        scene.triangles.push_back(triangle);
    }
}

// The six faces of the box [lo, hi], fronts inwards.
inline void AddBoxFacingIn(PhotoScene& scene, Vec3 lo, Vec3 hi, int material) {
    const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    AddQuadTo(scene, p[0], p[1], p[2], p[3], material);  // floor, up
    AddQuadTo(scene, p[4], p[7], p[6], p[5], material);  // top, down
    AddQuadTo(scene, p[0], p[4], p[5], p[1], material);  // y = lo, towards +y
    AddQuadTo(scene, p[3], p[2], p[6], p[7], material);  // y = hi, towards -y
    AddQuadTo(scene, p[0], p[3], p[7], p[4], material);  // x = lo, towards +x
    AddQuadTo(scene, p[1], p[5], p[6], p[2], material);  // x = hi, towards -x
}

inline Camera LookingAt(Vec3 eye, Vec3 target) {
    Camera camera;
    camera.eye = eye;
    camera.forward = Normalized(target - eye);
    camera.right = Normalized(Cross(camera.forward, {0, 0, 1}));
    camera.up = Cross(camera.right, camera.forward);
    return camera;
}

// Where a point appears in a picture of width × height pixels taken with the camera.
inline void Project(const Camera& camera, int width, int height, Vec3 point, double& x, double& y) {
    const Vec3 d = point - camera.eye;
    const double tanHalf = std::tan(camera.verticalFovDegrees * std::numbers::pi / 360);
    const double aspect = static_cast<double>(width) / height;
    const double ndcX = Dot(d, camera.right) / Dot(d, camera.forward) / (tanHalf * aspect);
    const double ndcY = Dot(d, camera.up) / Dot(d, camera.forward) / tanHalf;
    x = (ndcX + 1) / 2 * width;
    y = (1 - ndcY) / 2 * height;
}

}  // namespace ardelio::photo::testing
