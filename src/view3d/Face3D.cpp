/*
 * Quads of four corners with texture coordinates and normals. Two consecutive equal corners make a
 * quad stand for a triangle. SpanningCorners picks three distinct corners for such a face, and
 * ComputeNormal and Area work from them.
 */
#include "view3d/Face3D.h"

#include <cmath>

namespace ardelio {

namespace {

constexpr Point3 kZero(0, 0, 0, false);

bool Differs(const Point3& a, const Point3& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// Heron's formula in float: s is half the perimeter, and the area is the square root of
// s(s-a)(s-b)(s-c).
float TriangleArea(const Point3& p, const Point3& q, const Point3& r) {
    const float a = static_cast<float>(Point3Distance(p, q));
    const float b = static_cast<float>(Point3Distance(q, r));
    const float c = static_cast<float>(Point3Distance(r, p));
    const float s = (a + b + c) * 0.5f;
    const float product = s * (s - a) * (s - b) * (s - c);
    // Rounding can make a flat triangle's product slightly negative: no area either.
    if (!(product > 0)) return 0;
    return std::sqrt(product);
}

}  // namespace

TFace3D::TFace3D() {
    for (int i = 0; i < 4; ++i) {
        // Corners start at the origin with the edge flag set; texture coordinates and normals
        // start at zero with it clear.
        vertices[i] = Point3(0, 0, 0, true);
        texCoords[i] = kZero;
        vertexNormals[i] = kZero;
    }
    normal = kZero;
}

TFace3D::TFace3D(const Point3& a, const Point3& b, const Point3& c, const Point3& d) : TFace3D() {
    vertices[0] = a;
    vertices[1] = b;
    vertices[2] = c;
    vertices[3] = d;
}

bool TFace3D::HasCoincidentCorners() const {
    // Point3Distance is 0 exactly when the sum of squares is 0; the square root is not needed.
    for (int i = 0; i < 4; ++i) {
        const Point3& p = vertices[i];
        const Point3& q = vertices[(i + 1) % 4];
        const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        if (dx * dx + dy * dy + dz * dz == 0) return true;
    }
    return false;
}

// With no repeated pair the corners are 0, 1 and 2. Otherwise the repeat is skipped: A,A,B,C and
// A,B,B,C both give A,B,C, as do A,B,C,C and A,B,C,A, where 0, 1 and 2 already differ.
void TFace3D::SpanningCorners(const Point3*& p0, const Point3*& p1, const Point3*& p2) const {
    p0 = &vertices[0];
    p1 = &vertices[1];
    p2 = &vertices[2];
    if (!HasCoincidentCorners()) return;
    if (Differs(vertices[1], vertices[0])) {
        p2 = Differs(vertices[2], vertices[1]) ? &vertices[2] : &vertices[3];
    } else {
        p1 = &vertices[2];
        p2 = &vertices[3];
    }
}

void TFace3D::ComputeNormal() {
    const Point3 *p0, *p1, *p2;
    SpanningCorners(p0, p1, p2);
    const float ax = static_cast<float>(p0->x - p1->x), ay = static_cast<float>(p0->y - p1->y),
                az = static_cast<float>(p0->z - p1->z);
    const float bx = static_cast<float>(p1->x - p2->x), by = static_cast<float>(p1->y - p2->y),
                bz = static_cast<float>(p1->z - p2->z);
    // Cross product of p0-p1 and p1-p2. A zero length leaves a zero normal rather than dividing by
    // zero. Every vertex normal gets the face normal, so the face shades flat.
    float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length != 0) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    normal = Point3(nx, ny, nz, false);
    for (auto& n : vertexNormals)
        n = normal;
}

// A face with a repeated corner is one triangle; otherwise the quad is split along the 1–3
// diagonal into (0,1,3) and (1,2,3).
float TFace3D::Area() const {
    if (HasCoincidentCorners()) {
        const Point3 *p0, *p1, *p2;
        SpanningCorners(p0, p1, p2);
        return TriangleArea(*p0, *p1, *p2);
    }
    return TriangleArea(vertices[0], vertices[1], vertices[3]) +
           TriangleArea(vertices[1], vertices[2], vertices[3]);
}

}  // namespace ardelio
