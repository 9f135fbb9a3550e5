/*
 * Checks TFace3D on its own: its default state, the normal taken from its corners, including faces
 * with coinciding corners, and its area. Also checks that a layer's Area sums its faces and
 * divides the total by a unit.
 */
#include <gtest/gtest.h>

#include "MeshTestSupport.h"
#include "view3d/Face3D.h"

namespace ardelio {
namespace {

using testing::P;

// A default face starts with zero coordinates and normals, and every edge visible.
TEST(MeshFace, NewFaceIsZeroWithEveryEdgeVisible) {
    const TFace3D face;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(face.vertices[i].edge);
        EXPECT_EQ(face.vertices[i].x, 0);
        EXPECT_EQ(face.texCoords[i].x, 0);
        EXPECT_EQ(face.vertexNormals[i].z, 0);
    }
    EXPECT_EQ(face.normal.z, 0);
}

// The normal follows the corner order: counter-clockwise seen from +z gives +z, and clockwise
// gives −z. When two corners coincide, the other three span the face, and four equal corners give
// a zero normal. Every vertex normal is set to the face normal.
TEST(MeshFace, NormalFollowsTheCornersItSpans) {
    const struct {
        const char* what;
        TFace3D face;
        double nx, ny, nz;
    } cases[] = {
        {"counter-clockwise floor", TFace3D(P(0, 0, 0), P(10, 0, 0), P(10, 10, 0), P(0, 10, 0)), 0, 0, 1},
        {"clockwise floor", TFace3D(P(0, 0, 0), P(0, 10, 0), P(10, 10, 0), P(10, 0, 0)), 0, 0, -1},
        {"wall facing -y", TFace3D(P(0, 0, 0), P(10, 0, 0), P(10, 0, 10), P(0, 0, 10)), 0, -1, 0},
        // Corners 1 and 2 coincide: corners 0, 1, 3 span the face.
        {"corners 1 and 2 coincide", TFace3D(P(0, 0, 0), P(10, 0, 0), P(10, 0, 0), P(0, 0, 10)), 0, -1, 0},
        // Corners 0 and 1 coincide: corners 0, 2, 3.
        {"corners 0 and 1 coincide", TFace3D(P(0, 0, 0), P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)), 0, 0, 1},
        {"triangle with repeated last corner", TFace3D(P(0, 0, 0), P(10, 0, 0), P(0, 10, 0), P(0, 10, 0)), 0,
         0, 1},
        {"all corners equal", TFace3D(P(5, 5, 5), P(5, 5, 5), P(5, 5, 5), P(5, 5, 5)), 0, 0, 0},
    };
    // Each case is taken by value, so ComputeNormal works on a copy.
    for (auto c : cases) {
        c.face.ComputeNormal();
        EXPECT_NEAR(c.face.normal.x, c.nx, 1e-6) << c.what;
        EXPECT_NEAR(c.face.normal.y, c.ny, 1e-6) << c.what;
        EXPECT_NEAR(c.face.normal.z, c.nz, 1e-6) << c.what;
        for (const auto& n : c.face.vertexNormals)
            EXPECT_EQ(n.z, c.face.normal.z) << c.what;
    }
}

// 300×200 gives 60000. The triangle with legs 300 and 400 gives ½·300·400 = 60000, and legs 30 and
// 40 give 600. Faces that collapse to a point or a line give 0.
TEST(MeshFace, AreaByHeron) {
    const struct {
        const char* what;
        TFace3D face;
        float area;
    } cases[] = {
        {"rectangle 300 x 200", TFace3D(P(0, 0, 0), P(300, 0, 0), P(300, 200, 0), P(0, 200, 0)), 60000},
        {"triangle as quad", TFace3D(P(0, 0, 0), P(300, 0, 0), P(0, 400, 0), P(0, 400, 0)), 60000},
        {"triangle with corners 1 and 2 equal", TFace3D(P(0, 0, 0), P(30, 0, 0), P(30, 0, 0), P(0, 40, 0)),
         600},
        {"all corners equal", TFace3D(P(5, 5, 5), P(5, 5, 5), P(5, 5, 5), P(5, 5, 5)), 0},
        {"collinear corners", TFace3D(P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(3, 0, 0)), 0},
    };
    // The tolerance is relative, plus an absolute 1e-6 so that the zero-area cases can pass.
    for (const auto& c : cases)
        EXPECT_NEAR(c.face.Area(), c.area, c.area * 1e-5 + 1e-6) << c.what;
}

// A 1000×1000 floor and a 1000×500 wall sum to 1500000. A unit of 0 returns the raw sum, and a
// unit of 1000000 gives 1.5.
TEST(MeshFace, LayerAreaSumsFacesAndDividesByTheUnit) {
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(1000, 0, 0), P(1000, 1000, 0), P(0, 1000, 0));
    layer.AddQuad(P(0, 0, 0), P(1000, 0, 0), P(1000, 0, 500), P(0, 0, 500));
    EXPECT_DOUBLE_EQ(layer.Area(0), 1500000);
    EXPECT_DOUBLE_EQ(layer.Area(1000000), 1.5);
}

}  // namespace
}  // namespace ardelio
