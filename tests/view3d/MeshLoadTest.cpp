/*
 * Checks the DWX model loader on byte streams built by the test helpers and on files in a shared
 * temporary folder. It covers versions 200 to 202, per-face edge masks, the coordinate divisor,
 * Windows-1250 layer names and many kinds of malformed input. It also checks what stays after a
 * failure, plain and gzip files, and the writer, by saving and loading again. Load reads a byte
 * vector, while LoadFromFile reads a path and unpacks gzip.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GlobalClasses/TempFolder.h"
#include "MeshTestSupport.h"
#include "view3d/DwxWriter.h"

namespace ardelio {
namespace {

using testing::DwxFile;
using testing::DwxLayerSpec;
using testing::Load;
using testing::UnitQuadLayer;

// One folder for the whole test binary: ctest runs other binaries beside it.
std::string TempPath(const std::string& name) {
    // A function-local static, so the folder is made on the first call and shared by every test in
    // this binary.
    static const testing::TempFolder folder;
    return folder.File(name);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The unit quad layer is named "blat" with colour 1, 128/255, 0 and is 100 units square. Version
// 200 keeps every edge visible. modelSize and targetSize both come out as 100 × 100 × 0.
TEST(MeshLoad, Version200QuadKeepsEveryEdgeAndMovesToOrigin) {
    TObject3D model;
    ASSERT_TRUE(Load(model, DwxFile(200, {UnitQuadLayer()})));
    ASSERT_EQ(model.layers.size(), 1u);
    const auto& layer = *model.layers[0];
    EXPECT_EQ(layer.parameters.name, "blat");
    EXPECT_EQ(layer.parameters.index, 0);
    EXPECT_FLOAT_EQ(layer.parameters.colour.x, 1.0f);
    EXPECT_FLOAT_EQ(layer.parameters.colour.y, 128 / 255.0f);
    EXPECT_FLOAT_EQ(layer.parameters.colour.z, 0.0f);
    ASSERT_EQ(layer.faces.size(), 1u);
    const TFace3D& face = *layer.faces[0];
    for (const auto& v : face.vertices)
        EXPECT_TRUE(v.edge);
    EXPECT_EQ(face.vertices[0].x, 0);
    EXPECT_EQ(face.vertices[2].x, 100);
    EXPECT_EQ(face.vertices[2].y, 100);
    EXPECT_EQ(face.vertices[2].z, 0);
    EXPECT_FLOAT_EQ(model.modelSize.x, 100);
    EXPECT_FLOAT_EQ(model.modelSize.y, 100);
    EXPECT_FLOAT_EQ(model.modelSize.z, 0);
    EXPECT_FLOAT_EQ(model.targetSize.x, 100);
    EXPECT_DOUBLE_EQ(face.normal.z, 1.0);
}

// Bit i of a face's mask hides the edge at corner i. 5 = 0101 hides corners 0 and 2, and 10 hides
// corners 1 and 3. In 0xF8 only bit 3 falls on a corner, so the upper bits are ignored.
TEST(MeshLoad, EdgeMaskHidesTheEdgesOfItsSetBits) {
    const struct {
        std::uint8_t mask;
        bool edges[4];
    } cases[] = {{0, {true, true, true, true}},
                 {5, {false, true, false, true}},
                 {10, {true, false, true, false}},
                 {15, {false, false, false, false}},
                 {0xF8, {true, true, true, false}}};
    for (const auto& c : cases) {
        TObject3D model;
        ASSERT_TRUE(Load(model, DwxFile(201, {UnitQuadLayer("blat", c.mask)})));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(model.layers[0]->faces[0]->vertices[i].edge, c.edges[i])
                << "mask " << int(c.mask) << " corner " << i;
    }
}

// Coordinates are divided by the divisor: 100 / 10 = 10 and 100 / 0.5 = 200. A divisor of zero,
// infinity or NaN counts as 1, so the width stays 100.
TEST(MeshLoad, DivisorScalesCoordinatesAndABrokenOneCountsAsOne) {
    const struct {
        float divisor;
        double width;
    } cases[] = {{10.0f, 10.0},
                 {0.5f, 200.0},
                 {0.0f, 100.0},
                 {std::numeric_limits<float>::infinity(), 100.0},
                 {std::numeric_limits<float>::quiet_NaN(), 100.0}};
    for (const auto& c : cases) {
        TObject3D model;
        ASSERT_TRUE(Load(model, DwxFile(201, {UnitQuadLayer()}, c.divisor))) << c.divisor;
        EXPECT_DOUBLE_EQ(model.layers[0]->faces[0]->vertices[1].x, c.width) << c.divisor;
    }
}

// This file uses the lowercase magic "dwx", which loads, while a mixed-case magic is rejected
// below. The header is the magic, a version byte and six zero bytes. Each of the four blocks
// starts with an entry count, entries of 36 bytes and a record count, followed by the records. In
// block 3 each record is an int n, then 25 bytes plus n·32 bytes. Mask 2 hides the edge at corner
// 1.
TEST(MeshLoad, Version202SkipsItsFourBlocksByLength) {
    testing::Bytes b;
    b.Raw("dwx", 3).U8(202).Zeros(6);
    b.I32(2);  // block 1: entries of 36 bytes, k records of 56
    b.Zeros(36).I32(1).Zeros(56);
    b.Zeros(36).I32(0);
    b.I32(1).Zeros(36).I32(2).Zeros(96);                               // block 2: 48-byte records
    b.I32(1).Zeros(36).I32(2).I32(1).Zeros(25 + 32).I32(0).Zeros(25);  // block 3
    b.I32(1).Zeros(36).I32(1).Zeros(72);                               // block 4
    b.F32(1).Zeros(12).U8(1);
    testing::AppendLayer(b, 202, UnitQuadLayer("szafka", 2));
    TObject3D model;
    ASSERT_TRUE(Load(model, b.data));
    ASSERT_EQ(model.layers.size(), 1u);
    EXPECT_EQ(model.layers[0]->parameters.name, "szafka");
    EXPECT_FALSE(model.layers[0]->faces[0]->vertices[1].edge);
}

// Byte 0xB3 is ł in Windows-1250 and comes back as UTF-8. A name filling all 32 bytes, with no
// terminator, is read whole.
TEST(MeshLoad, LayerNamesAreWindows1250AndAThirtyTwoByteNameHasNoTerminator) {
    TObject3D model;
    ASSERT_TRUE(
        Load(model, DwxFile(201, {UnitQuadLayer("szk\xB3o-S"), UnitQuadLayer(std::string(32, 'A'))})));
    EXPECT_EQ(model.layers[0]->parameters.name, "szkło-S");
    EXPECT_EQ(model.layers[1]->parameters.name, std::string(32, 'A'));
    EXPECT_EQ(model.layers[1]->parameters.index, 1);
}

// Takes the bytes by value, so each case changes its own copy.
std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// Each malformed input must make Load return false. The cases include counts above 32000, a face
// index equal to the vertex count, a negative count, block counts larger than the file, and gzip
// bytes, which the stream loader does not unpack.
TEST(MeshLoad, BadFilesFailCleanly) {
    const auto good = DwxFile(201, {UnitQuadLayer()});
    DwxLayerSpec manyVertices = UnitQuadLayer();
    manyVertices.vertices.resize(32001);
    DwxLayerSpec manyFaces = UnitQuadLayer();
    manyFaces.faces.resize(32001, {{0, 1, 2, 3}});
    manyFaces.masks.resize(32001);
    DwxLayerSpec badIndex = UnitQuadLayer();
    badIndex.faces = {{{0, 1, 2, 4}}};
    testing::Bytes negativeCount;
    negativeCount.Raw("DWX", 3).U8(201).Zeros(6).I32(-1);
    testing::Bytes hugeBlock;
    hugeBlock.Raw("DWX", 3).U8(203).Zeros(6).I32(0x7FFFFFFF).Zeros(36).I32(0x7FFFFFFF);

    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"wrong magic", WithByte(good, 0, 'X')},
        {"mixed-case magic", WithByte(good, 1, 'w')},
        {"version 199", WithByte(good, 3, 199)},
        {"vertex count above 32000", DwxFile(201, {manyVertices})},
        {"face count above 32000", DwxFile(201, {manyFaces})},
        {"index beyond the vertex list", DwxFile(201, {badIndex})},
        {"negative record count", negativeCount.data},
        {"block counts beyond the file", hugeBlock.data},
        {"gzip bytes are not a model stream", {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}},
    };
    for (const auto& c : cases) {
        TObject3D model;
        EXPECT_FALSE(Load(model, c.bytes)) << c.what;
    }
    // Every truncation of a valid file fails, none reads past the end.
    for (std::size_t size = 0; size < good.size(); ++size) {
        // Each prefix is a separate vector, so the loader meets the real end of its data.
        TObject3D model;
        EXPECT_FALSE(Load(model, std::vector<std::uint8_t>(good.begin(), good.begin() + size)))
            << "size " << size;
    }
}

// The first layer is complete when the second fails, and the loader keeps it rather than clearing
// the object.
TEST(MeshLoad, LayersReadBeforeAFailureStayInTheObject) {
    DwxLayerSpec broken = UnitQuadLayer("zly");
    broken.faces = {{{0, 1, 2, 9}}};
    TObject3D model;
    EXPECT_FALSE(Load(model, DwxFile(201, {UnitQuadLayer("dobry"), broken})));
    ASSERT_EQ(model.layers.size(), 1u);
    EXPECT_EQ(model.layers[0]->parameters.name, "dobry");
}

// Both files load with name and fileName set to the path, and mask 5 hides corner 0. A half-length
// gzip file fails and leaves fileName empty, as does a missing path or a directory.
TEST(MeshLoad, FilesPlainAndGzipLoadAndMissingOrBrokenOnesDoNot) {
    const auto bytes = DwxFile(201, {UnitQuadLayer("blat", 5)});
    const std::string plain = TempPath("plain.dwx"), packed = TempPath("packed.dwx"),
                      brokenGzip = TempPath("broken.dwx");
    WriteBytes(plain, bytes);
    WriteBytes(packed, GzipBytes(bytes));
    auto truncated = GzipBytes(bytes);
    truncated.resize(truncated.size() / 2);
    WriteBytes(brokenGzip, truncated);

    for (const auto& path : {plain, packed}) {
        TObject3D model;
        ASSERT_TRUE(model.LoadFromFile(path)) << path;
        EXPECT_EQ(model.fileName, path);
        EXPECT_EQ(model.name, path);
        EXPECT_FALSE(model.layers[0]->faces[0]->vertices[0].edge);
    }
    TObject3D model;
    EXPECT_FALSE(model.LoadFromFile(brokenGzip));
    EXPECT_TRUE(model.fileName.empty());
    EXPECT_FALSE(model.LoadFromFile(TempPath("missing.dwx")));
    EXPECT_FALSE(model.LoadFromFile(std::filesystem::temp_directory_path().string()));
}

// The round trip is done without and with gzip. Coordinates and edge flags must match exactly. The
// name holds ę, which exists in Windows-1250, so it survives the conversion. The fourth Point3
// argument clears that corner's edge flag.
TEST(MeshLoad, WriterRoundTripsGeometryNamesColoursAndEdges) {
    TObject3D original;
    auto* body = original.AddLayer();
    body->SetName("korpus dębowy");
    body->parameters.colour = Vector3f{1.0f, 128 / 255.0f, 64 / 255.0f};
    testing::AddBox(*body, 0, 0, 0, 600, 500, 850);
    body->faces[2]->vertices[1].edge = false;
    auto* glass = original.AddLayer();
    glass->SetName("szyba-S");
    glass->AddQuad(testing::P(10, 0, 100), testing::P(590, 0, 100), testing::P(590, 0, 800),
                   Point3(10, 0, 800, false));

    for (const bool gzip : {false, true}) {
        const std::string path = TempPath(gzip ? "round.gz.dwx" : "round.dwx");
        ASSERT_TRUE(SaveDwxFile(original, path, gzip));
        TObject3D loaded;
        ASSERT_TRUE(loaded.LoadFromFile(path));
        ASSERT_EQ(loaded.layers.size(), 2u);
        for (std::size_t l = 0; l < 2; ++l) {
            const auto& a = *original.layers[l];
            const auto& b = *loaded.layers[l];
            EXPECT_EQ(a.parameters.name, b.parameters.name);
            EXPECT_FLOAT_EQ(a.parameters.colour.x, b.parameters.colour.x);
            EXPECT_FLOAT_EQ(a.parameters.colour.y, b.parameters.colour.y);
            EXPECT_FLOAT_EQ(a.parameters.colour.z, b.parameters.colour.z);
            ASSERT_EQ(a.faces.size(), b.faces.size());
            for (std::size_t f = 0; f < a.faces.size(); ++f) {
                for (int c = 0; c < 4; ++c) {
                    const Point3& p = a.faces[f]->vertices[c];
                    const Point3& q = b.faces[f]->vertices[c];
                    EXPECT_EQ(p.x, q.x);
                    EXPECT_EQ(p.y, q.y);
                    EXPECT_EQ(p.z, q.z);
                    EXPECT_EQ(p.edge, q.edge);
                }
            }
        }
    }
}

// A coordinate of 60000 comes back within 2 units through the divisor the writer chose. A layer of
// 32001 faces goes over the 32000 limit the loader enforces, and WriteDwx refuses it.
TEST(MeshLoad, WriterPicksADivisorForLargeModelsAndRefusesOversizedLayers) {
    TObject3D big;
    big.AddLayer()->AddQuad(testing::P(0, 0, 0), testing::P(60000, 0, 0), testing::P(60000, 100, 0),
                            testing::P(0, 100, 0));
    MemoryStream stream;
    ASSERT_TRUE(WriteDwx(big, stream));
    TObject3D loaded;
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    EXPECT_NEAR(loaded.modelSize.x, 60000, 2);

    TObject3D tooMany;
    auto* layer = tooMany.AddLayer();
    for (int i = 0; i < 32001; ++i)
        layer->AddFace(TFace3D());
    MemoryStream unused;
    EXPECT_FALSE(WriteDwx(tooMany, unused));
}

}  // namespace
}  // namespace ardelio
