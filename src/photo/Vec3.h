#pragma once
// Three floats: a point, a direction or a linear RGB colour of the photo's renderer.

#include <algorithm>
#include <cmath>

namespace ardelio::photo {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator*=(const Vec3& o) {
        x *= o.x;
        y *= o.y;
        z *= o.z;
        return *this;
    }
    constexpr float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

constexpr Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}
constexpr float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}
// The zero vector stays zero.
inline Vec3 Normalized(const Vec3& v) {
    const float length = Length(v);
    return length > 0 ? v / length : v;
}
constexpr float MaxComponent(const Vec3& v) {
    return std::max({v.x, v.y, v.z});
}
// Rec. 709 luminance of a linear colour.
constexpr float Luminance(const Vec3& c) {
    return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z;
}
// The mirror image of the direction d (pointing away from the surface) about the normal.
constexpr Vec3 Reflect(const Vec3& d, const Vec3& n) {
    return n * (2 * Dot(d, n)) - d;
}

}  // namespace ardelio::photo
