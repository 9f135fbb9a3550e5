/*
 * Tests the geometry helpers: Point3 distance, copying and ordering; planes built from a normal
 * and a point; degree conversion; and 4x4 matrix transform, rotation, inverse and multiply.
 * Point3Sort puts greater points first and ignores the edge flag, so points differing only in edge
 * share a key in ordered containers. Matrices are indexed as sixteen entries, and entry 12 adds to
 * x when a point is transformed.
 */
#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <vector>

#include "GlobalClasses/Geometry.h"

namespace ardelio {
namespace {

TEST(Geometry, DistanceOfPointWithItselfIsZeroAndPythagorasHolds) {
    const Point3 p(1.5, -2, 7);
    EXPECT_EQ(Point3Distance(p, p), 0.0);
    EXPECT_DOUBLE_EQ(Point3Distance(Point3(0, 0, 0), Point3(3, 4, 0)), 5.0);
}

TEST(Geometry, Point3SortIgnoresEdgeAndPutsGreaterFirst) {
    const Point3Sort less;
    // Two points differing only in edge compare equal both ways.
    EXPECT_FALSE(less(Point3(1, 2, 3, true), Point3(1, 2, 3, false)));
    EXPECT_FALSE(less(Point3(1, 2, 3, false), Point3(1, 2, 3, true)));
    // x is compared first: (1,0,0) sorts before (0,9,9) despite its smaller y and z.
    EXPECT_TRUE(less(Point3(1, 0, 0), Point3(0, 9, 9)));
    EXPECT_FALSE(less(Point3(0, 9, 9), Point3(1, 0, 0)));
}

TEST(Geometry, Point3CopiesAllFourFields) {
    static_assert(std::is_trivially_copyable_v<Point3>);
    const Point3 a(1, 2, 3, true);
    Point3 b(9, 9, 9, false);
    b = a;
    const Point3 c = a;
    for (const Point3& p : {b, c}) {
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.y, 2);
        EXPECT_EQ(p.z, 3);
        EXPECT_TRUE(p.edge);
    }
}

TEST(Geometry, MultimapByPoint3SortRunsFromGreatestToSmallest) {
    std::multimap<Point3, int, Point3Sort> vertices;
    vertices.emplace(Point3(0, 0, 1), 1);
    vertices.emplace(Point3(2, 0, 0), 2);
    vertices.emplace(Point3(0, 5, 0), 3);
    vertices.emplace(Point3(0, 0, 1, true), 4);  // the same key: edge takes no part
    std::vector<int> order;
    for (const auto& [point, index] : vertices)
        order.push_back(index);
    // (2,0,0) and (0,5,0) come first. The two (0,0,1) entries share one key and keep the order in
    // which they were inserted.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 4}));
    EXPECT_EQ(vertices.count(Point3(0, 0, 1)), 2u);
}

TEST(Geometry, PlaneFromNormalAndPointNormalises) {
    Plaszczyzna plane;
    // The normal (0,0,2) is scaled to unit length (0,0,1), and d = -(n·p) = -(1·3) = -3.
    plane.FromNormalAndPoint(Point3(0, 0, 2), Point3(5, 5, 3));
    EXPECT_EQ(plane.a, 0);
    EXPECT_EQ(plane.b, 0);
    EXPECT_EQ(plane.c, 1);
    EXPECT_EQ(plane.d, -3);
    // A zero normal cannot be scaled and yields a plane whose c and d are zero.
    plane.FromNormalAndPoint(Point3(0, 0, 0), Point3(5, 5, 3));
    EXPECT_EQ(plane.c, 0);
    EXPECT_EQ(plane.d, 0);
    // (3,0,4) has length 5, giving (0.6,0,0.8); then d = -(0.6·5 + 0.8·0) = -3.
    plane.FromNormalAndPoint(Point3(3, 0, 4), Point3(5, 1, 0));
    EXPECT_DOUBLE_EQ(plane.a, 0.6);
    EXPECT_DOUBLE_EQ(plane.c, 0.8);
    EXPECT_DOUBLE_EQ(plane.d, -3);
    plane.Clear();
    EXPECT_EQ(plane.a + plane.b + plane.c + plane.d, 0);
}

TEST(Geometry, DegreesToRadiansAndTransformWithoutDivision) {
    EXPECT_EQ(DegToRad(180), 3.141592653589793);
    EXPECT_EQ(DegToRad(0), 0);
    Macierz4x4 m = Macierz4x4::Identity();
    m[12] = 10;
    m[3] = 5;  // a projective row entry: ignored, there is no division by w
    m[15] = 2;
    Vector3f v{1, 2, 3};
    // Entry 12 adds 10 to x, giving 11, while entries 3 and 15 change nothing.
    MatrixTransformPoint(m, v);
    EXPECT_EQ(v.x, 11);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, 3);
}

TEST(Geometry, RotateAboutCentre) {
    Macierz4x4 r;
    // With all three angles zero the result is the identity, wherever the centre lies.
    MatrixRotateAbout(r, 0, 0, 0, 4, 5, 6);
    const auto identity = Macierz4x4::Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r[i], identity[i], 1e-12) << i;

    // 90 degrees about z around (1,0,0). The point (2,0,0) is one unit from the centre along x,
    // turns to one unit along y, and ends at (1,1,0).
    MatrixRotateAbout(r, 0, 0, 90, 1, 0, 0);
    Vector3f v{2, 0, 0};
    MatrixTransformPoint(r, v);
    EXPECT_NEAR(v.x, 1, 1e-6);
    EXPECT_NEAR(v.y, 1, 1e-6);
    EXPECT_NEAR(v.z, 0, 1e-6);
}

TEST(Geometry, InverseOfGeneralMatrixAndSingularBlockLeavesResult) {
    Macierz4x4 m;
    const double values[16] = {2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i)
        m[i] = values[i];
    Macierz4x4 inv, product;
    MatrixInverse(inv, m);
    // m times its inverse must give the identity to within rounding.
    MatrixMultiply(product, m, inv);
    const auto identity = Macierz4x4::Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], identity[i], 1e-12) << i;

    Macierz4x4 singular;  // upper-left block all zero
    Macierz4x4 untouched = identity;
    // With the upper-left block singular, MatrixInverse leaves its result unwritten, so the
    // identity already stored there remains.
    MatrixInverse(untouched, singular);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(untouched[i], identity[i]);
}

}  // namespace
}  // namespace ardelio
