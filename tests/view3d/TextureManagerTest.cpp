/*
 * Checks how TTextureManager turns pictures into OpenGL textures: the largest power of two not
 * above each side, loading by path with one texture per name in any letter case, the choice of
 * reader by file extension, and the download hook for missing files. The TextureFiles fixture
 * replaces the static picture reader with a counting stub that always yields a 100×60 picture.
 * Because of that stub, no real decoding happens and every texture it feeds comes out 64×32.
 * TearDown resets both static hooks so later tests see the defaults again. The last test uses the
 * real BMP and JPEG readers on files it writes itself.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "GlobalClasses/TempFolder.h"
#include "MeshTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/Jpeg.h"
#include "platform/Picture.h"
#include "view3d/TextureManager.h"

namespace ardelio {
namespace {

// Binds the texture, reads the width and height of mip level 0, then unbinds so the next test
// starts with no texture bound; both start at -1 so a query that writes nothing cannot pass for a
// real size.
std::pair<int, int> TextureSize(int id) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    GLint w = -1, h = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glBindTexture(GL_TEXTURE_2D, 0);
    return {w, h};
}

// Every byte is 200, a flat grey; the width is cast to size_t before multiplying so w*h*3 is
// computed in size_t rather than int.
RgbImage Picture(int w, int h) {
    RgbImage image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3, 200)};
    return image;
}

TEST(TextureManager, PowerOfTwoBelow) {
    // Each pair is input and expected result, the largest power of two not above n: 0 stays 0, 3
    // gives 2, 60 gives 32, 100 gives 64 and 1025 gives 1024.
    const std::pair<int, int> cases[] = {{0, 0},   {1, 1},   {2, 2},    {3, 2},
                                         {60, 32}, {64, 64}, {100, 64}, {1025, 1024}};
    for (const auto& [n, p] : cases)
        EXPECT_EQ(TTextureManager::PowerOfTwoBelow(n), p) << n;
}

TEST(TextureManager, PicturesAreScaledDownToPowersOfTwo) {
    ARDELIO_REQUIRE_GL(gl);
    const struct {
        int w, h, tw, th;
    } cases[] = {{100, 60, 64, 32}, {128, 64, 128, 64}, {1, 1, 1, 1}, {33, 7, 32, 4}};
    for (const auto& c : cases) {
        const int id = TTextureManager::CreateTexture(Picture(c.w, c.h));
        // An id of 0 means no texture, so anything above it is a real texture name.
        ASSERT_GT(id, 0);
        EXPECT_EQ(TextureSize(id), std::make_pair(c.tw, c.th)) << c.w << "x" << c.h;
    }
}

class TextureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = folder_.Path();
        // The stub counts calls by file name alone, without the folder, and always succeeds with a
        // 100×60 picture; it captures this, so it must be cleared before the fixture goes away.
        TTextureManager::SetPictureReader([this](const std::string& path, RgbImage& image) {
            ++reads_[std::filesystem::path(path).filename().string()];
            image = Picture(100, 60);
            return true;
        });
    }
    void TearDown() override {
        // The reader and the download hook are static, so they would leak into later tests, and
        // call a dead fixture, if they were not reset here.
        TTextureManager::SetPictureReader(nullptr);
        TTextureManager::SetDownloadHook(nullptr);
    }
    // The file only has to exist; its bytes are never looked at because the stub reader ignores
    // them.
    std::string Touch(const std::string& name) {
        const auto path = (dir_ / name).string();
        std::ofstream(path) << "picture";
        return path;
    }
    testing::TempFolder folder_;
    std::filesystem::path dir_;
    std::map<std::string, int> reads_;
};

TEST_F(TextureFiles, SameNameInAnotherCaseIsLoadedOnce) {
    ARDELIO_REQUIRE_GL(gl);
    TTextureManager manager;
    const std::string path = Touch("Dab.jpg");
    const int id = manager.LoadTexture(path);
    ASSERT_GT(id, 0);
    EXPECT_EQ(TextureSize(id), std::make_pair(64, 32));
    std::string upper = path;
    // Swaps the last seven characters, the file name "Dab.jpg", for its upper-case form while
    // keeping the same folder.
    upper.replace(upper.size() - 7, 7, "DAB.JPG");
    std::ofstream(upper) << "same picture, other case";
    // The upper-case path resolves to the texture already loaded, so the reader counts below show
    // one read under the first name and none under the second.
    EXPECT_EQ(manager.LoadTexture(upper), id);
    EXPECT_EQ(reads_["Dab.jpg"], 1);
    EXPECT_EQ(reads_["DAB.JPG"], 0);
    EXPECT_EQ(manager.Count(), 1u);
    EXPECT_EQ(manager.NameOf(id), path);
    // An id the manager never handed out gives an empty name, not an error.
    EXPECT_EQ(manager.NameOf(id + 1000), "");
}

TEST_F(TextureFiles, OtherExtensionsGiveAnEmptyTextureAndMissingFilesAreDownloadedOrZero) {
    ARDELIO_REQUIRE_GL(gl);
    TTextureManager manager;
    // A .png path still gets a texture id, but the reader is never called, so the texture has no
    // image and its size reads 0×0.
    const int png = manager.LoadTexture(Touch("plytka.png"));
    EXPECT_GT(png, 0);
    EXPECT_EQ(TextureSize(png), std::make_pair(0, 0));
    EXPECT_TRUE(reads_.empty());

    std::vector<std::pair<std::string, std::string>> asked;
    // The hook records each remote and local name it is asked for; it returns true every time but
    // writes a file only for the yellow picture.
    TTextureManager::SetDownloadHook([&](const std::string& remote, const std::string& local) {
        asked.emplace_back(remote, local);
        if (remote == "KOLORY/ŻÓŁTY.BMP") std::ofstream(local) << "downloaded";
        return true;
    });
    const std::string missing = (dir_ / "brak.jpg").string();
    // The hook reported success but wrote nothing, so the file is still missing and the load gives
    // 0.
    EXPECT_EQ(manager.LoadTexture(missing), 0);
    const std::string yellow = (dir_ / "żółty.bmp").string();
    EXPECT_GT(manager.LoadTexture(yellow), 0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], std::make_pair(std::string("KOLORY/BRAK.JPG"), missing));
    // The remote name is "KOLORY/" plus the file name in upper case, Polish letters included, so
    // "żółty.bmp" is asked for as "ŻÓŁTY.BMP".
    EXPECT_EQ(asked[1].first, "KOLORY/ŻÓŁTY.BMP");
}

TEST_F(TextureFiles, UnreadablePictureStillGetsAnEmptyTexture) {
    ARDELIO_REQUIRE_GL(gl);
    // This reader replaces the fixture's stub for this test only and fails on every file, yet the
    // load still hands back a texture id with no image.
    TTextureManager::SetPictureReader([](const std::string&, RgbImage&) { return false; });
    TTextureManager manager;
    const int id = manager.LoadTexture(Touch("zly.jpg"));
    EXPECT_GT(id, 0);
    EXPECT_EQ(TextureSize(id), std::make_pair(0, 0));
}

TEST_F(TextureFiles, LayersTakeTexturesByIdOrByName) {
    ARDELIO_REQUIRE_GL(gl);
    TTextureManager manager;
    TObject3D model;
    auto* layer = model.AddLayer();
    layer->AddQuad(testing::P(0, 0, 0), testing::P(600, 0, 0), testing::P(600, 600, 0),
                   testing::P(0, 600, 0));

    // Each call fails for a different reason: no manager, texture id 0, and layer index 1 on an
    // object that has only layer 0.
    EXPECT_FALSE(model.SetLayerTexture(nullptr, 0, 5, 300, 300));
    EXPECT_FALSE(model.SetLayerTexture(&manager, 0, 0, 300, 300));
    EXPECT_FALSE(model.SetLayerTexture(&manager, 1, 5, 300, 300));
    // A width of 300 and a height of 200 are taken as given, and the texture coordinates are
    // computed from them.
    EXPECT_TRUE(model.SetLayerTexture(&manager, 0, 5, 300, 200));
    EXPECT_EQ(layer->parameters.textureId, 5);
    EXPECT_EQ(layer->textureWidth, 300);
    EXPECT_NEAR(layer->faces[0]->texCoords[2].x, 3, 1e-5);  // turned floor: s = dy/200

    const std::string path = Touch("Marmur.JPG");
    // There is no layer 3, so loading by name fails before the layer is touched.
    EXPECT_FALSE(model.SetLayerTextureByName(&manager, 3, path, 100, 100));
    EXPECT_TRUE(model.SetLayerTextureByName(&manager, 0, path, 100, 100));
    EXPECT_GT(layer->parameters.textureId, 0);
    EXPECT_EQ(layer->TextureName(), path);
    EXPECT_TRUE(layer->IsTextured());
    // An empty name clears the texture id to 0 but still stores the new width.
    EXPECT_TRUE(model.SetLayerTextureByName(&manager, 0, "", 50, 50));
    EXPECT_EQ(layer->parameters.textureId, 0);
    EXPECT_EQ(layer->textureWidth, 50);
    EXPECT_EQ(layer->TextureName(), "");
}

}  // namespace
}  // namespace ardelio

namespace ardelio {
namespace {

TEST(TextureManagerPictures, BmpAndJpegFilesAreReadByTheirExtension) {
    ARDELIO_REQUIRE_GL(gl);
    const testing::TempFolder folder;
    const auto& dir = folder.Path();
    const Bitmap red(4, 2, RgbColour(255, 0, 0));
    const std::string bmp = (dir / "czerwony.bmp").string();
    const auto bytes = EncodeBmp(red);
    // Written in binary mode so the encoded BMP bytes reach the file unchanged.
    std::ofstream(bmp, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string jpg = (dir / "szary.JPG").string();
    ASSERT_TRUE(WriteJpegFile(jpg, Bitmap(100, 60, RgbColour(128, 128, 128)), 90));
    const std::string misnamed = (dir / "bmp-as.jpg").string();
    std::filesystem::copy_file(bmp, misnamed, std::filesystem::copy_options::overwrite_existing);

    TTextureManager manager;
    const int redId = manager.LoadTexture(bmp);
    // 4×2 is already a power of two on each side, so the texture keeps the picture's size.
    EXPECT_EQ(TextureSize(redId), std::make_pair(4, 2));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(redId));
    std::vector<std::uint8_t> texels(4 * 2 * 3);
    // A row is 4×3 = 12 bytes and the buffer holds exactly 24; a pack alignment of 1 makes OpenGL
    // write the rows tightly, which matches that layout.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The first texel is pure red, so the BMP's colour reached the texture in RGB order.
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[1], 0);
    EXPECT_EQ(texels[2], 0);
    // The 100×60 JPEG is scaled down like any other picture, to 64×32.
    EXPECT_EQ(TextureSize(manager.LoadTexture(jpg)), std::make_pair(64, 32));
    // The extension decides: BMP bytes named ".jpg" are no JPEG, so the texture stays empty.
    EXPECT_EQ(TextureSize(manager.LoadTexture(misnamed)), std::make_pair(0, 0));
}

}  // namespace
}  // namespace ardelio
