#pragma once
// Triangles of a simple (possibly concave) polygon, on GLU's tessellator. No context is needed.

#include <cstddef>
#include <vector>

#include "GlobalClasses/Geometry.h"
#include "view3d/Face3D.h"

namespace ardelio {

// Corners of independent triangles, three per triangle in emission order. Each corner's edge
// flag tells whether the edge starting at it lies on the polygon's boundary.
std::vector<Point3> TessellatePolygon(const Point3* corners, std::size_t count);

// One face per triangle, its fourth corner repeating the third; normals and texture coordinates
// stay zero. Fewer than three corners give none.
std::vector<TFace3D> TessellateToFaces(const Point3* corners, std::size_t count);

}  // namespace ardelio
