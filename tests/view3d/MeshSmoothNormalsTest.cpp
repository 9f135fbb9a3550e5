/*
 * Checks the smooth-normal routines on two fronts. First, SmoothGroupNormalsByClass must match the
 * pairwise SmoothGroupNormals on random groups of corner normals, within 1e-9, for several
 * thresholds and group sizes. Second, a layer whose faces all meet at one vertex must still be
 * smoothed, giving unit normals for real faces and leaving degenerate ones at zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "MeshTestSupport.h"
#include "view3d/SmoothNormals.h"

namespace ardelio {
namespace {

// Returns the vector scaled to length 1.
CornerNormal Unit(double x, double y, double z) {
    const double l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}

// Normals around a few directions, with repeats, as corners of curved and flat parts meet.
std::vector<CornerNormal> RandomGroup(std::mt19937& random, std::size_t size) {
    // Offsets of up to ±0.4 on each component spread normals around a centre, so some pairs fall
    // within a threshold and some do not.
    std::uniform_real_distribution<double> spread(-0.4, 0.4);
    std::uniform_int_distribution<int> pick(0, 5);
    const CornerNormal centres[] = {Unit(0, 0, 1), Unit(1, 0, 0),    Unit(0, -1, 0),
                                    Unit(1, 1, 1), Unit(-1, 0, 0.2), Unit(0, 0, -1)};
    std::vector<CornerNormal> group;
    for (std::size_t i = 0; i < size; ++i) {
        if (!group.empty() && pick(random) == 0) {
            group.push_back(group[random() % group.size()]);  // an equal normal
            continue;
        }
        const CornerNormal& c = centres[pick(random)];
        group.push_back(Unit(c.x + spread(random), c.y + spread(random), c.z + spread(random)));
    }
    if (size > 2) group[size / 2] = {0, 0, 0};  // a degenerate face's corner
    return group;
}

TEST(MeshSmoothNormals, ClassesGiveThePairwiseResult) {
    // A fixed seed gives the same groups on every run.
    std::mt19937 random(7);
    // The thresholds −1 and 2 lie at and beyond the ends of the cosine range, so the extremes are
    // covered along with the ordinary values.
    for (const float threshold : {0.9f, 0.5f, 0.99f, -1.0f, 2.0f}) {
        for (const std::size_t size : {2u, 3u, 17u, 100u, 250u}) {
            const auto group = RandomGroup(random, size);
            auto pairwise = group, byClass = group;
            SmoothGroupNormals(pairwise, threshold);
            SmoothGroupNormalsByClass(byClass, threshold);
            for (std::size_t i = 0; i < size; ++i) {
                EXPECT_NEAR(pairwise[i].x, byClass[i].x, 1e-9) << threshold << " " << size << " " << i;
                EXPECT_NEAR(pairwise[i].y, byClass[i].y, 1e-9) << threshold << " " << size << " " << i;
                EXPECT_NEAR(pairwise[i].z, byClass[i].z, 1e-9) << threshold << " " << size << " " << i;
            }
        }
    }
}

TEST(MeshSmoothNormals, ThousandsOfCornersAtOnePointStayQuick) {
    // A broken model: every face of the layer uses one vertex, a hundred and twenty thousand corners.
    TObject3DLayer layer;
    for (int i = 0; i < 30000; ++i) {
        TFace3D face;
        for (auto& v : face.vertices)
            v = testing::P(5, 5, 5);
        layer.AddFace(face);
        layer.AddQuad(testing::P(0, 0, 0), testing::P(10, i, 0), testing::P(10, i + 1, i % 7),
                      testing::P(0, 1, 0));
    }
    layer.SetSmoothNormals();
    // faces[1] is the first real quad, whose corner normal must come out of unit length; faces[0]
    // is the all-equal face, whose z stays 0.
    const Point3& n = layer.faces[1]->vertexNormals[0];
    EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1, 1e-9);
    EXPECT_EQ(layer.faces[0]->vertexNormals[0].z, 0);
}

}  // namespace
}  // namespace ardelio
