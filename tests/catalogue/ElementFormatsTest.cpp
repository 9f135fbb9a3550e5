// The kinds of model file users download besides OBJ, each read to the same box: binary and text
// glTF, Collada, 3DS, FBX, PLY and STL (written by the model library's own exporters), and a zip of
// a model with its pictures, unpacked with its guards.

#include <gtest/gtest.h>
#include <zip.h>

#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <filesystem>
#include <random>

#include "ModelFixtures.h"
#include "catalogue/ModelArchive.h"
#include "catalogue/ModelImport.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

class ElementFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ardelio-formats-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // A zip of the named entries and their contents.
    std::string Zip(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
        const std::string path = (folder / name).string();
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        EXPECT_NE(archive, nullptr);
        for (const auto& [entry, bytes] : entries) {
            void* copy = std::malloc(std::max<std::size_t>(bytes.size(), 1));
            std::memcpy(copy, bytes.data(), bytes.size());
            zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
            EXPECT_GE(zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << entry;
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
    static std::string Bytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path folder;
};

// The source box is written once as OBJ and then exported to every format, so each file carries
// the same geometry and only the reading path differs.
TEST_F(ElementFormatsTest, EveryKindUsersDownloadReadsAsTheSameBox) {
    // 60 × 80 × 40 (y up) in two materials.
    const std::string box =
        WriteBoxObj(folder / "source", "box", 60, 80, 40, {{"a", 1, 0, 0}, {"b", 0, 0, 1}});
    // Triangulating on this first read gives the exporters triangles to write, which the face
    // count of 12 at the end of each pass relies on.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(box, aiProcess_Triangulate);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    const struct {
        const char* format;
        const char* file;
    } kinds[] = {
        {"glb2", "box.glb"},    {"gltf2", "box.gltf"}, {"collada", "box.dae"},
        {"3ds", "box.3ds"},     {"fbxa", "box.fbx"},   {"ply", "box.ply"},
        {"plyb", "binary.ply"}, {"stl", "box.stl"},    {"stlb", "binary.stl"},
    };
    // The exporter is reused across all kinds, so its error string belongs only to the export that
    // just failed.
    Assimp::Exporter exporter;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        // Outputs go into a separate out folder so they never mix with the source OBJ and its MTL.
        const fs::path file = folder / "out" / kind.file;
        fs::create_directories(file.parent_path());
        // Format ids are the exporter's own; the plyb and stlb ids write binary files, so the
        // b-less ply and stl cover the text forms.
        ASSERT_EQ(exporter.Export(scene, kind.format, file.string()), AI_SUCCESS)
            << exporter.GetErrorString();
        std::string error;
        // A 3DS file is z up by its own definition.
        const auto model = ReadModelFile(file.string(), ZUpByDefault(file.string()), error);
        ASSERT_TRUE(model) << error;
        // The file's 60 wide, 80 high on y and 40 deep on z come back as extents 60 × 40 × 80 once
        // y up is turned into z up.
        EXPECT_NEAR(model->extents.x, 60, 0.01);
        EXPECT_NEAR(model->extents.y, 40, 0.01);
        EXPECT_NEAR(model->extents.z, 80, 0.01);
        std::size_t faces = 0;
        for (const auto& layer : model->object->layers)
            faces += layer->faces.size();
        // Six sides of two triangles each give 12; counting across all layers keeps the check the
        // same whether a format kept the two materials apart or merged them.
        EXPECT_EQ(faces, 12u);
    }
}

TEST_F(ElementFormatsTest, AZipOfAModelWithItsPicturesReadsLikeTheModel) {
    const Colour oak = RgbColour(160, 110, 60);
    WriteTexturePicture(folder / "src/tex/Oak.jpg", oak, oak, true);
    // The material names its picture tex\oak.JPG, with a backslash and a different case from the
    // stored tex/Oak.jpg, so the reader must still find the file.
    WriteBoxObj(folder / "src", "szafa", 100, 200, 60, {{"dab", 1, 1, 1, "tex\\oak.JPG"}});
    // The entries sit in a folder named after the model, and a text file comes along that the
    // reader must pass over without a warning.
    const std::string archive = Zip("szafa.zip", {{"szafa/szafa.obj", Bytes(folder / "src/szafa.obj")},
                                                  {"szafa/szafa.mtl", Bytes(folder / "src/szafa.mtl")},
                                                  {"szafa/tex/Oak.jpg", Bytes(folder / "src/tex/Oak.jpg")},
                                                  {"szafa/czytaj.txt", "Model z sieci."}});
    std::string error;
    // The archive path goes to the same ReadModelFile as a plain model file, which unpacks it
    // before reading.
    const auto model = ReadModelFile(archive, false, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->fileStem, "szafa");
    // The 200 drawn on the OBJ's y axis comes out as z, the height.
    EXPECT_NEAR(model->extents.z, 200, 0.01);
    ASSERT_EQ(model->materials.size(), 1u);
    ASSERT_TRUE(model->materials[0].texture);
    // Both picture colours are oak, so any sampled pixel must match.
    EXPECT_TRUE(NearColour(model->materials[0].texture->Pixel(2, 2), oak));
    // No warnings shows the picture was both found and read despite the differing separator and
    // case.
    EXPECT_TRUE(model->warnings.empty());
}

TEST_F(ElementFormatsTest, ArchivesThatBreakAGuardAreRefusedAndWriteNothingOutside) {
    // A closed tetrahedron that reads as a valid model, so each refusal below can only come from
    // the archive guard under test.
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\nf 1 3 4\nf 2 3 4\n";
    const struct {
        const char* what;
        std::string archive;
        const char* message;
    } cases[] = {
        {"a name leaving the folder", Zip("up.zip", {{"../../evil.obj", obj}}), "outside its own folder"},
        {"an absolute name", Zip("abs.zip", {{"/tmp/evil.obj", obj}}), "outside its own folder"},
        {"a drive name", Zip("drive.zip", {{"C:\\evil.obj", obj}}), "outside its own folder"},
        {"a bomb", Zip("bomb.zip", {{"a.obj", obj}, {"zeros.bin", std::string(30u << 20, '\0')}}),
         "unpacks to more than it can hold"},
        {"no model", Zip("none.zip", {{"readme.txt", "nothing"}}), "holds no model file"},
        {"not a zip",
         [&] {
             // The file has a .zip name, but its contents are not a readable archive.
             WriteText(folder / "fake.zip", "PK\x03\x04 this is not an archive");
             return (folder / "fake.zip").string();
         }(),
         "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // Each case must fail, and the expected words must appear in the error so that the right
        // guard is known to have caught it.
        EXPECT_FALSE(ReadModelFile(c.archive, false, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Neither escaping name may have produced a file where it points, even though both reads were
    // refused.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "evil.obj"));
    EXPECT_FALSE(fs::exists("/tmp/evil.obj"));
    // Below the limits the same archive unpacks.
    const fs::path into = folder / "unpacked";
    fs::create_directories(into);
    std::string error;
    ArchiveLimits generous;
    // Raising only maxRatio lets bomb.zip unpack, so its earlier refusal came from the ratio and
    // not from any other limit.
    generous.maxRatio = 1'000'000;
    EXPECT_TRUE(UnpackModelArchive(folder / "bomb.zip", into.string(), error, generous)) << error;
}

}  // namespace
}  // namespace ardelio::testing
