// The exporter on objects made by hand: placement in metres with y up, one material per texture
// and colour, mirrors and glass, and files the Khronos validator accepts and tinygltf reads back.

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <filesystem>
#include <memory>

#include "GlobalClasses/TempFolder.h"
#include "GltfValidation.h"
#include "RequireGl.h"
#include "export/ExportModel.h"
#include "export/GltfWriter.h"
#include "view3d/OffscreenContext.h"
#include "view3d/TexturePixels.h"

namespace {

using namespace ardelio;
using ardelio::testing::TempFolder;

// An upright quad of the layer in the plane y = at, from (x0, z0) to (x1, z1) mm.
void AddUpright(TObject3DLayer& layer, double x0, double x1, double at, double z0, double z1) {
    TFace3D& face =
        layer.AddQuad({x0, at, z0, true}, {x1, at, z0, true}, {x1, at, z1, true}, {x0, at, z1, true});
    // The texture coordinates put s from 0 at x0 to 2 at x1 and t from 1 at z0 to 0 at z1, so each
    // textured quad carries non-trivial coordinates for the collector to pass on.
    const double s[4] = {0, 2, 2, 0}, t[4] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i)
        face.texCoords[i] = {s[i], t[i], 0};
}

// Make creates the GL context before the texture manager and the picture, and returns false before
// touching either when no context can be had, so the tests skip instead of failing.
struct ExportFixture {
    std::unique_ptr<OffscreenGLContext> context;
    std::unique_ptr<TTextureManager> textures;
    std::unique_ptr<TObject3D> object = std::make_unique<TObject3D>();
    // The id CreateTexture returned; both textured layers point at it, which is what lets them
    // share one material.
    int picture = 0;

    bool Make(std::string& whyNot) {
        context = OffscreenGLContext::Create(16, 16, &whyNot);
        if (!context) return false;
        textures = std::make_unique<TTextureManager>();
        // A 4 × 2 RGB picture with every byte 200; only its first byte is raised to 255, so the
        // test can tell that the collected pixels are this picture and in this order by reading
        // rgb[0].
        RgbImage image{4, 2, std::vector<std::uint8_t>(4 * 2 * 3, 200)};
        image.rgb[0] = 255;  // a red corner at the top left
        picture = TTextureManager::CreateTexture(image);
        object->name = "SZAFKA";
        // Two layers on one picture, a coloured one, a mirror and a glass pane.
        for (const char* name : {"FRONT", "BOK"}) {
            TObject3DLayer& layer = *object->AddLayer();
            layer.SetName(name);
            // Same texture id and same manager on both layers: the test expects these two to
            // collapse into the single material at index 0, leaving four materials in all
            // (textured, KORPUS, mirror, glass).
            layer.parameters.textureId = picture;
            layer.parameters.textureManager = textures.get();
        }
        // The three full-size quads span x 0–2000 and z 0–1000 at y 0, 500 and 250 mm, so they
        // alone set the box the test checks: 2 m wide, 1 m high and 0.5 m deep once y becomes −z.
        AddUpright(*object->layers[0], 0, 2000, 0, 0, 1000);
        AddUpright(*object->layers[1], 0, 2000, 500, 0, 1000);
        TObject3DLayer& body = *object->AddLayer();
        body.SetName("KORPUS");
        body.parameters.colour = {0.5f, 0.25f, 1};
        AddUpright(body, 0, 2000, 250, 0, 1000);
        TObject3DLayer& mirror = *object->AddLayer();
        mirror.SetName("LUSTRO");
        // Mirror and glass quads lie inside that box (x 500–1500, z 200–800), so they add
        // materials but do not move the bounds.
        AddUpright(mirror, 500, 1500, 100, 200, 800);
        TObject3DLayer& glass = *object->AddLayer();
        glass.SetName("SZYBA");
        // The test expects this value to arrive as the glass material's alpha of 0.4.
        glass.parameters.opacity = 40;
        AddUpright(glass, 500, 1500, 400, 200, 800);
        // A degenerate face gives nothing.
        body.AddQuad({0, 0, 0, true}, {0, 0, 0, true}, {0, 0, 0, true}, {0, 0, 0, true});
        return true;
    }

    // The callback gives every layer it is asked about the name "plytka" and the pixels read back
    // through TexturePixels from the layer's texture id; Add then walks the object and Take hands
    // over the collected model.
    exporter::ExportModel Collect() const {
        exporter::ExportCollector collector([](const TObject3D&, const TObject3DLayer& layer) {
            return exporter::LayerTexture{"plytka", TexturePixels(layer.parameters.textureId)};
        });
        collector.Add(*object);
        return collector.Take();
    }
};

TEST(Export, CollectsInMetresWithYUpAndOneMaterialPerTextureAndColour) {
    ExportFixture fixture;
    std::string whyNot;
    if (!fixture.Make(whyNot)) ARDELIO_SKIP_WITHOUT_GL() << whyNot;
    const exporter::ExportModel model = fixture.Collect();
    ASSERT_EQ(model.nodes.size(), 1u);
    EXPECT_EQ(model.nodes[0].name, "SZAFKA");
    // The textured layers share one material; the degenerate face added no triangle.
    ASSERT_EQ(model.materials.size(), 4u);
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_EQ(model.textures[0].pixels.width, 4);
    EXPECT_EQ(model.textures[0].pixels.rgb[0], 255);
    const auto& textured = model.materials[0];
    EXPECT_EQ(textured.name, "plytka");
    EXPECT_EQ(textured.texture, 0);
    EXPECT_EQ(model.materials[1].name, "KORPUS");
    EXPECT_EQ(model.materials[1].texture, -1);
    EXPECT_NEAR(model.materials[1].colour[0], 0.214f, 0.001f);  // sRGB 0.5 in linear light
    EXPECT_TRUE(model.materials[2].mirror);
    EXPECT_TRUE(model.materials[3].glass);
    EXPECT_FLOAT_EQ(model.materials[3].colour[3], 0.4f);
    // Five non-degenerate quads, each split into two triangles of three corners, give 5 × 6 = 30
    // corners; the degenerate quad on KORPUS contributes none.
    std::size_t corners = 0;
    for (const auto& primitive : model.nodes[0].primitives) {
        corners += primitive.CornerCount();
        EXPECT_EQ(primitive.normals.size(), primitive.positions.size());
        // Two texture coordinates per corner only where the primitive's material has a texture;
        // untextured primitives carry none.
        EXPECT_EQ(primitive.texCoords.size(),
                  model.materials[primitive.material].texture >= 0 ? primitive.CornerCount() * 2 : 0u);
    }
    EXPECT_EQ(corners, 5u * 6u);

    // Bounds fills low and high in metres; mapping the fixture's mm: x 0–2000 → 0–2, view z 0–1000
    // → y 0–1, view y 0–500 → z 0 to −0.5.
    std::array<float, 3> low{}, high{};
    ASSERT_TRUE(model.Bounds(low, high));
    // x stays, up is the view's z, and the view's y runs towards −z.
    const float expectedLow[3] = {0, 0, -0.5f}, expectedHigh[3] = {2, 1, 0};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(low[axis], expectedLow[axis], 1e-6) << axis;
        EXPECT_NEAR(high[axis], expectedHigh[axis], 1e-6) << axis;
    }
}

TEST(Export, WritesBinaryAndTextFilesTheValidatorAccepts) {
    ExportFixture fixture;
    std::string whyNot;
    if (!fixture.Make(whyNot)) ARDELIO_SKIP_WITHOUT_GL() << whyNot;
    const exporter::ExportModel model = fixture.Collect();
    const TempFolder folder;
    // The upper-case name checks that the writer accepts the extension regardless of case; the
    // test itself compares case-sensitively below, so ROOM.GLB is read back as binary.
    for (const char* name : {"room.glb", "room.gltf", "ROOM.GLB"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        // An empty string from WriteGltf means the file was written.
        ASSERT_EQ(exporter::WriteGltf(model, path), "");
        const auto validation = ardelio::testing::ValidateGltf(path);
        ASSERT_TRUE(validation.ran) << validation.report;
        EXPECT_EQ(validation.errors, 0) << validation.report;

        tinygltf::Model read;
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        const bool binary = std::filesystem::path(path).extension() != ".gltf";
        ASSERT_TRUE(binary ? loader.LoadBinaryFromFile(&read, &error, &warning, path)
                           : loader.LoadASCIIFromFile(&read, &error, &warning, path))
            << error;
        EXPECT_EQ(read.nodes.size(), 1u);
        EXPECT_EQ(read.materials.size(), 4u);
        ASSERT_EQ(read.images.size(), 1u);
        EXPECT_EQ(read.images[0].width, 4);
        // Materials keep the collector's order, so index 2 is the mirror, written as fully
        // metallic, and index 3 the glass, written with blended alpha.
        const auto& mirror = read.materials[2].pbrMetallicRoughness;
        EXPECT_EQ(mirror.metallicFactor, 1.0);
        EXPECT_EQ(read.materials[3].alphaMode, "BLEND");
        EXPECT_EQ(read.materials[0].pbrMetallicRoughness.baseColorTexture.index, 0);
    }
}

// Each failing write must say why in its error text and must leave the file system as it was: the
// earlier file keeps its bytes and no .obj appears.
TEST(Export, RefusesWhatItCannotWriteAndKeepsTheFileThatWasThere) {
    const TempFolder folder;
    const std::string earlier = folder.Write("room.glb", "earlier");
    exporter::ExportModel model;
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {earlier, "nothing to export"},
        {folder.File("room.obj"), ".glb or .gltf"},
        {folder.File("no/such/folder/room.glb"), "cannot write"},
    };
    exporter::ExportModel oneTriangle;
    oneTriangle.materials.push_back({});
    // One node "x" with one primitive on material 0: three corners at (0,0,0), (1,0,0) and
    // (0,1,0), each with the normal (0,0,1), and no texture coordinates.
    oneTriangle.nodes.push_back({"x", {{0, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {}}}});
    for (const auto& c : cases) {
        // Only the existing file is given the empty model, so its refusal is "nothing to export";
        // the other paths get a writable triangle and fail on their extension or folder instead.
        const std::string error = exporter::WriteGltf(c.path == earlier ? model : oneTriangle, c.path);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
    EXPECT_EQ(ardelio::testing::ReadWhole(earlier), "earlier");
    EXPECT_FALSE(std::filesystem::exists(folder.File("room.obj")));
}

}  // namespace
