#pragma once
// One quadrilateral of a 3D object; a triangle is a quad whose fourth corner repeats the third.

#include "GlobalClasses/Geometry.h"

namespace ardelio {

struct TFace3D {
    // Corners counter-clockwise seen from the front; edge flags per corner.
    Point3 vertices[4];
    // x = s, y = t.
    Point3 texCoords[4];
    // Unit face normal, zero for a degenerate face.
    Point3 normal;
    Point3 vertexNormals[4];

    // Everything zero, every corner's edge flag true.
    TFace3D();
    // Corner positions and edge flags as given, everything else as above.
    TFace3D(const Point3& a, const Point3& b, const Point3& c, const Point3& d);

    // The flat normal, copied to all four vertex normals.
    void ComputeNormal();
    // Surface area by Heron's formula on float side lengths.
    float Area() const;

    // The three corners that span the face: a quad with two coincident consecutive corners is
    // the triangle left over, any other quad is spanned by corners 0, 1, 2.
    bool HasCoincidentCorners() const;
    void SpanningCorners(const Point3*& p0, const Point3*& p1, const Point3*& p2) const;
};

}  // namespace ardelio
