#include <gtest/gtest.h>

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
    EXPECT_FALSE(less(Point3(1, 2, 3, true), Point3(1, 2, 3, false)));
    EXPECT_FALSE(less(Point3(1, 2, 3, false), Point3(1, 2, 3, true)));
    EXPECT_TRUE(less(Point3(1, 0, 0), Point3(0, 9, 9)));
    EXPECT_FALSE(less(Point3(0, 9, 9), Point3(1, 0, 0)));
}

TEST(Geometry, PlaneFromNormalAndPointNormalises) {
    Plaszczyzna plane;
    plane.FromNormalAndPoint(Point3(0, 0, 2), Point3(5, 5, 3));
    EXPECT_EQ(plane.a, 0);
    EXPECT_EQ(plane.b, 0);
    EXPECT_EQ(plane.c, 1);
    EXPECT_EQ(plane.d, -3);
    plane.FromNormalAndPoint(Point3(0, 0, 0), Point3(5, 5, 3));
    EXPECT_EQ(plane.c, 0);
    EXPECT_EQ(plane.d, 0);
}

TEST(Geometry, RotateAboutCentre) {
    Macierz4x4 r;
    MatrixRotateAbout(r, 0, 0, 0, 4, 5, 6);
    const auto identity = Macierz4x4::Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r[i], identity[i], 1e-12) << i;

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
    MatrixMultiply(product, m, inv);
    const auto identity = Macierz4x4::Identity();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], identity[i], 1e-12) << i;

    Macierz4x4 singular;  // upper-left block all zero
    Macierz4x4 untouched = identity;
    MatrixInverse(untouched, singular);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(untouched[i], identity[i]);
}

}  // namespace
}  // namespace ardelio
