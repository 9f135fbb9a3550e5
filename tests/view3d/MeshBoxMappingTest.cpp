/*
 * Checks how TObject3DLayer::BoxMapping turns face corners into texture coordinates: distances
 * from the layer's box are divided by the texture width and height. The cases cover floors that
 * swap axes by their proportions, walls that stretch one copy when the sizes are zero, walls
 * mirrored in s by layer name, and a slanted wall that uses surfaceLength. They also cover box
 * truncation and empty or degenerate layers. ExpectTexCoords compares chosen corners within 1e-4,
 * and one case captures debug lines through SetDebugSink.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MeshTestSupport.h"
#include "view3d/DebugOutput.h"

namespace ardelio {
namespace {

using testing::P;

// Expected s and t for one corner; corner indexes face.texCoords.
struct Expected {
    int corner;
    double s, t;
};

// Only the listed corners are compared, so a case can leave out corners that add nothing, and each
// failure names the case, corner and axis.
void ExpectTexCoords(const TFace3D& face, std::initializer_list<Expected> expected, const char* what) {
    for (const auto& e : expected) {
        EXPECT_NEAR(face.texCoords[e.corner].x, e.s, 1e-4) << what << " corner " << e.corner << " s";
        EXPECT_NEAR(face.texCoords[e.corner].y, e.t, 1e-4) << what << " corner " << e.corner << " t";
    }
}

// Half the depth, 2000 · 0.5 = 1000, does not exceed the width 3000, so the axes swap: corner 1 at
// (3000, 0) gets s = 0 and t = 3000 / 300 = 10.
TEST(MeshBoxMapping, FloorsAreTurnedUnlessMoreThanTwiceAsDeepAsWide) {
    TObject3DLayer wide;
    wide.SetName("PODLOGA");
    wide.AddQuad(P(0, 0, 0), P(3000, 0, 0), P(3000, 2000, 0), P(0, 2000, 0));
    wide.BoxMapping(300, 300);
    // The texture sizes passed in are kept on the layer.
    EXPECT_EQ(wide.textureWidth, 300);
    EXPECT_EQ(wide.textureHeight, 300);
    // s = dy/300, t = dx/300.
    ExpectTexCoords(*wide.faces[0], {{0, 0, 0}, {1, 0, 10}, {2, 2000.0 / 300, 10}, {3, 2000.0 / 300, 0}},
                    "3000x2000");

    // This layer has no name; the swap depends on the box proportions alone.
    TObject3DLayer deep;
    deep.AddQuad(P(0, 0, 0), P(1000, 0, 0), P(1000, 3000, 0), P(0, 3000, 0));
    deep.BoxMapping(300, 300);
    // sy·0.5 = 1500 > 1000: s = dx/300, t = dy/300.
    ExpectTexCoords(*deep.faces[0], {{1, 1000.0 / 300, 0}, {2, 1000.0 / 300, 10}, {3, 0, 10}}, "1000x3000");
}

// With both sizes zero, each corner gets 0 or 1 across the face, and two debug lines are written,
// width first, then height.
TEST(MeshBoxMapping, WallWithoutTextureSizeStretchesOneCopy) {
    TObject3DLayer wall;
    wall.SetName("SCIANA_PLYTKI");
    wall.AddQuad(P(0, 0, 0), P(0, 4000, 0), P(0, 4000, 2500), P(0, 0, 2500));
    std::vector<std::string> lines;
    // SetDebugSink returns the sink it replaces; putting it back keeps the capture inside this
    // test.
    auto previous = SetDebugSink([&](std::string_view line) { lines.emplace_back(line); });
    wall.BoxMapping(0, 0);
    SetDebugSink(std::move(previous));
    ExpectTexCoords(*wall.faces[0], {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}}, "stretched wall");
    // The lines are compared exactly, including the function name and line number inside the text,
    // so any change to the message breaks this test.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        "Vorlane: function: TObject3DLayer::BoxMapping; line: 683; Bad texture width parameter, it can't be "
        "NULL !");
    EXPECT_EQ(
        lines[1],
        "Vorlane: function: TObject3DLayer::BoxMapping; line: 691; Bad texture height parameter, it can't be "
        "NULL !");
}

// The quad runs from x = 2000 back to 0. The uppercase names are mirrored and the lowercase ones
// are not, so the name match is case sensitive. Mirrored, corner 0 at x = 2000 gets s = 2000 / 300
// − 2000 / 300 = 0 instead of 6.667.
TEST(MeshBoxMapping, WallsRunningTowardSmallerXAreMirroredInS) {
    const struct {
        const char* name;
        bool mirrored;
    } cases[] = {{"SCIANA", true}, {"TILE_INSERT_1", true}, {"sciana", false}, {"szafka", false}};
    for (const auto& c : cases) {
        TObject3DLayer wall;
        wall.SetName(c.name);
        wall.AddQuad(P(2000, 0, 0), P(0, 0, 0), P(0, 0, 2500), P(2000, 0, 2500));
        wall.BoxMapping(300, 250);
        const double r = 2000.0 / 300;
        for (int corner = 0; corner < 4; ++corner) {
            const double dx = wall.faces[0]->vertices[corner].x;
            const double s = c.mirrored ? r - dx / 300 : dx / 300;
            EXPECT_NEAR(wall.faces[0]->texCoords[corner].x, s, 1e-4) << c.name << " corner " << corner;
            // t is the height over the texture height 250; the top corners get 2500 / 250 = 10.
            EXPECT_NEAR(wall.faces[0]->texCoords[corner].y, wall.faces[0]->vertices[corner].z / 250, 1e-4);
        }
    }
}

// surfaceLength is 2000√2 ≈ 2828.4, so corner 1 gets s ≈ 9.43 rather than 2000 / 300 ≈ 6.67 from
// the y span. Corner 2 gets t = 2500 / 300 ≈ 8.33.
TEST(MeshBoxMapping, SlantedWallKeepsTheTextureSizeAlongItsTrueLength) {
    TObject3DLayer wall;
    wall.SetName("SCIANA");
    wall.surfaceLength = static_cast<float>(2000 * std::sqrt(2.0));
    wall.AddQuad(P(0, 0, 0), P(2000, 2000, 0), P(2000, 2000, 2500), P(0, 0, 2500));
    wall.BoxMapping(300, 300);
    // A normal at 45° to x and y: x wins the tie, s runs along y scaled to the true length.
    const double far = wall.surfaceLength / 300.0;
    ExpectTexCoords(*wall.faces[0], {{0, 0, 0}, {1, far, 0}, {2, far, 2500.0 / 300}}, "slanted");
}

TEST(MeshBoxMapping, BoxTruncatesAndStartsFromTheFloorForHeights) {
    TObject3DLayer band;
    band.AddQuad(P(0.9, 0, 1000.7), P(0.9, 3000, 1000.7), P(0.9, 3000, 2000.2), P(0.9, 0, 2000.2));
    const LayerBox box = band.Box();
    EXPECT_EQ(box.x0, 0);
    EXPECT_EQ(box.z0, 1000);
    EXPECT_EQ(box.dz, 999);
    band.BoxMapping(0, 500);
    // t = dz / D with D = 500; sz = Z0 + DZ cancels out.
    EXPECT_NEAR(band.faces[0]->texCoords[2].y, (2000.2 - 1000) / 500, 1e-3);
}

// An empty layer still records the texture size. A face whose corners all coincide gets exactly 0
// at corner 0.
TEST(MeshBoxMapping, EmptyLayerAndDegenerateFacesDoNotFail) {
    TObject3DLayer empty;
    empty.BoxMapping(300, 300);
    EXPECT_EQ(empty.textureWidth, 300);
    TObject3DLayer point;
    point.AddQuad(P(5, 5, 5), P(5, 5, 5), P(5, 5, 5), P(5, 5, 5));
    point.BoxMapping(300, 300);
    EXPECT_EQ(point.faces[0]->texCoords[0].x, 0);
    EXPECT_EQ(point.faces[0]->texCoords[0].y, 0);
}

}  // namespace
}  // namespace ardelio
