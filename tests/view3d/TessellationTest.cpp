/*
 * Checks TessellateToFaces and TessellatePolygon on floor outlines. Each face must be a triangle
 * stored in four corners, with the fourth repeating the third, and normal.z must be 0. The edge
 * flags must be set exactly on the edges that lie on the outline, and the triangle areas must add
 * up to the polygon's area. Too few corners or a null pointer give nothing, and a
 * self-intersecting outline still gives whole triangles.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "view3d/Tessellation.h"

namespace ardelio {
namespace {

double TriangleArea(const TFace3D& f) {
    const auto& a = f.vertices[0];
    const auto& b = f.vertices[1];
    const auto& c = f.vertices[2];
    // Half the absolute cross product of two edges in the xy plane; z is ignored.
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

// True when p to q, in either direction, is an edge of the outline, the closing edge from last
// back to first included.
bool OnOutline(const Point3& p, const Point3& q, const std::vector<Point3>& outline) {
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Point3& a = outline[i];
        const Point3& b = outline[(i + 1) % outline.size()];
        auto same = [](const Point3& u, const Point3& v) { return u.x == v.x && u.y == v.y && u.z == v.z; };
        if ((same(p, a) && same(q, b)) || (same(p, b) && same(q, a))) return true;
    }
    return false;
}

// Every edge flag says whether its edge lies on the outline; the triangles cover the polygon.
void ExpectTriangulation(const std::vector<Point3>& outline, std::size_t triangles, double area) {
    const auto faces = TessellateToFaces(outline.data(), outline.size());
    ASSERT_EQ(faces.size(), triangles);
    double sum = 0;
    for (const auto& face : faces) {
        sum += TriangleArea(face);
        EXPECT_EQ(face.vertices[3].x, face.vertices[2].x);
        EXPECT_EQ(face.vertices[3].y, face.vertices[2].y);
        EXPECT_EQ(face.vertices[3].edge, face.vertices[2].edge);
        EXPECT_EQ(face.normal.z, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(face.vertices[i].edge, OnOutline(face.vertices[i], face.vertices[(i + 1) % 3], outline))
                << "corner " << i;
    }
    EXPECT_DOUBLE_EQ(sum, area);
}

TEST(Tessellation, RectangularFloorGivesTwoTrianglesWithTheDiagonalHidden) {
    const std::vector<Point3> room = {{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}};
    // 4000 · 3000 = 12e6 mm².
    ExpectTriangulation(room, 2, 12e6);
    const auto faces = TessellateToFaces(room.data(), room.size());
    for (const auto& face : faces) {
        const int hidden =
            std::count_if(face.vertices, face.vertices + 3, [](const Point3& p) { return !p.edge; });
        // Each triangle has exactly one edge off the outline, the diagonal the two triangles
        // share.
        EXPECT_EQ(hidden, 1);
    }
}

TEST(Tessellation, LShapedFloorGivesFourTriangles) {
    const std::vector<Point3> room = {{0, 0, 0},       {5000, 0, 0},    {5000, 2000, 0},
                                      {2000, 2000, 0}, {2000, 4000, 0}, {0, 4000, 0}};
    // The L is a 5000 by 2000 strip plus a 2000 by 2000 square, 14e6 in all.
    ExpectTriangulation(room, 4, 5000.0 * 2000 + 2000.0 * 2000);
}

TEST(Tessellation, ClockwiseOutlinesTessellateToo) {
    std::vector<Point3> room = {{0, 0, 0},       {5000, 0, 0},    {5000, 2000, 0},
                                {2000, 2000, 0}, {2000, 4000, 0}, {0, 4000, 0}};
    std::reverse(room.begin(), room.end());
    // Reversing the corners keeps the area, 14e6.
    ExpectTriangulation(room, 4, 14e6);
}

TEST(Tessellation, FewerThanThreeCornersGiveNothing) {
    const Point3 corners[] = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_TRUE(TessellateToFaces(corners, 2).empty());
    EXPECT_TRUE(TessellateToFaces(corners, 0).empty());
    // A null pointer gives an empty result even with a count of 5.
    EXPECT_TRUE(TessellatePolygon(nullptr, 5).empty());
}

TEST(Tessellation, SelfIntersectingOutlineDoesNotFailBadly) {
    // A bow tie needs a combine callback, which is not given: whatever comes out is whole triangles.
    const Point3 bowTie[] = {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}};
    // TessellatePolygon returns points, three for each triangle.
    EXPECT_EQ(TessellatePolygon(bowTie, 4).size() % 3, 0u);
}

}  // namespace
}  // namespace ardelio
