// Tile textures: the tile's sizes follow its picture, one texture per rotation and border, turning
// and mirroring. Needs the offscreen OpenGL context (skipped without EGL).

#include <gtest/gtest.h>

#include "RequireGl.h"
#include "TileTestSupport.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TileTree.h"
#include "view3d/OffscreenContext.h"
#include "view3d/TextureManager.h"

namespace ardelio::testing {
namespace {

class TileTextureTest : public TilesFixture {
protected:
    void SetUp() override {
        TilesFixture::SetUp();
        std::string whyNot;
        // The 64×64 context is only there so GL textures can be made. When it cannot be created,
        // whyNot carries the reason into the skip message, and the rest of SetUp does not run.
        context = OffscreenGLContext::Create(64, 64, &whyNot);
        if (!context) ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL context: " << whyNot;
        // The manager is made only after the skip check, so it exists only when a context does.
        manager = std::make_unique<TTextureManager>();
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the manager and its textures go before the
        // context they were made under.
        manager.reset();
        context.reset();
        TilesFixture::TearDown();
    }
    // A tile of width × height millimetres whose picture is pictureW × pictureH pixels, left half
    // red and right half blue.
    TTile* MakeTile(int width, int height, int pictureW, int pictureH) {
        // The counter gives each picture its own file name (p1.jpg, p2.jpg, …), so a second tile
        // in one test does not overwrite the first tile's picture.
        const std::string name = "p" + std::to_string(++count) + ".jpg";
        WriteFile(PicturesFolder() + name, AsString(PictureJpeg(pictureW, pictureH)));
        // Each tile hangs in a fresh child collection of the fixture's tree, which owns it for the
        // rest of the test.
        TTile* tile = tree.Root()->AddChild()->AddTile();
        tile->name = "Tile " + std::to_string(count);
        tile->width = width;
        tile->height = height;
        tile->SetPicture(PicturesFolder(), name);
        return tile;
    }
    // The thresholds leave room for JPEG blurring: a red-half pixel passes, and a blue-half pixel
    // fails on either test.
    static bool Reddish(Colour c) { return RedOf(c) > 120 && BlueOf(c) < 100; }

    std::unique_ptr<OffscreenGLContext> context;
    std::unique_ptr<TTextureManager> manager;
    TTileTree tree;
    int count = 0;
};

// A 300×600 tile with a 200×100 picture has its sizes swapped to 600×300, so Aspect is 600/300 =
// 2. A second tile whose sizes already match its 100×200 picture keeps 300×600.
TEST_F(TileTextureTest, ATallTileWithALandscapePictureTakesThePicturesOrientation) {
    TTile* tile = MakeTile(300, 600, 200, 100);
    // The arguments are rotation 0, no border, white, and all three flags off. The later tests
    // show the first flag turns the picture by 90 and the second mirrors it.
    TTileTexture* texture = tile->Texture(manager.get(), 0, 0, colours::White, false, false, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(tile->Aspect(), 2.0f);
    EXPECT_EQ(tile->width, 600);
    EXPECT_EQ(tile->height, 300);
    EXPECT_FLOAT_EQ(texture->width, 600);
    EXPECT_FLOAT_EQ(texture->height, 300);
    EXPECT_EQ(texture->name, tile->name);
    // A positive id shows a GL texture was actually created. The parameters then record the
    // variant currently selected.
    EXPECT_GT(texture->TextureId(), 0);
    const TTileTextureParameters* p = texture->CurrentParameters();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rotation, 0);
    EXPECT_EQ(p->width, 600);
    EXPECT_EQ(p->height, 300);

    // Sizes that already follow the picture stay.
    TTile* portrait = MakeTile(300, 600, 100, 200);
    TTileTexture* upright = portrait->Texture(manager.get(), 0, 0, colours::White, false, false, false);
    ASSERT_NE(upright, nullptr);
    EXPECT_EQ(portrait->width, 300);
    EXPECT_EQ(portrait->height, 600);
    EXPECT_FLOAT_EQ(upright->width, 300);
    EXPECT_FLOAT_EQ(upright->height, 600);
}

// One tile texture object holds one GL texture per rotation, border width and border colour.
// Rotations 90 and 270 swap the 200×400 span, and 180 keeps it.
TEST_F(TileTextureTest, EachRotationAndBorderIsOneTextureMadeOnce) {
    TTile* tile = MakeTile(200, 400, 100, 200);
    TTileTexture* texture = tile->Texture(manager.get(), 0, 0, colours::White, false, false, false);
    ASSERT_NE(texture, nullptr);
    const int plain = texture->TextureId();

    struct Case {
        int rotation, border;
        Colour colour;
        int width, height;
    };
    const Case cases[] = {{90, 0, colours::White, 400, 200},
                          {180, 0, colours::White, 200, 400},
                          {270, 0, colours::White, 400, 200},
                          {0, 4, colours::Red, 200, 400},
                          {0, 4, colours::Blue, 200, 400}};
    // ids collects every texture id seen so far, starting with the plain one. Each case must add
    // an id not already in the list.
    std::vector<int> ids{plain};
    for (const Case& c : cases) {
        // Texture hands back the same object each time; only its current variant, id and span
        // change.
        ASSERT_EQ(tile->Texture(manager.get(), c.rotation, c.border, c.colour, false, false, false), texture);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), texture->TextureId()), 0)
            << c.rotation << "/" << c.border;
        ids.push_back(texture->TextureId());
        EXPECT_FLOAT_EQ(texture->width, c.width) << c.rotation;
        EXPECT_FLOAT_EQ(texture->height, c.height) << c.rotation;
        const TTileTextureParameters* p = texture->CurrentParameters();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->rotation, c.rotation);
        EXPECT_EQ(p->borderWidth, c.border);
        EXPECT_EQ(p->borderColour, c.colour);
    }
    // Six variants: the plain one plus the five cases.
    EXPECT_EQ(texture->Variants().size(), 6u);
    // Asked again: the same texture, no new one.
    texture->Variant(90, 0, colours::White);
    EXPECT_EQ(texture->TextureId(), ids[1]);
    EXPECT_FLOAT_EQ(texture->width, 400);
    texture->Variant(0, 0, colours::White);
    EXPECT_EQ(texture->TextureId(), plain);
    EXPECT_EQ(texture->Variants().size(), 6u);
    // A value that matches no variant gives null.
    EXPECT_EQ(texture->ParametersOf(-5), nullptr);
    // Another angle turns nothing and keeps the span it had.
    texture->Variant(45, 0, colours::White);
    // The span is the 200×400 left by the rotation-0 variant selected just before.
    EXPECT_FLOAT_EQ(texture->width, 200);
    EXPECT_FLOAT_EQ(texture->height, 400);
}

// A square 64×64 picture, left half red and right half blue, is sampled in its source bitmap.
// Column 10 lies at the left edge, and row 128 at mid height.
TEST_F(TileTextureTest, TurningAndMirroringMakeANewTextureFromTheTurnedPicture) {
    TTile* tile = MakeTile(300, 300, 64, 64);
    TTileTexture* texture = tile->Texture(manager.get(), 0, 0, colours::White, false, false, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(Reddish(texture->SourceBitmap().Pixel(10, 128)));

    texture = tile->Texture(manager.get(), 0, 0, colours::White, false, true, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->MirroredHorizontally());
    EXPECT_FALSE(Reddish(texture->SourceBitmap().Pixel(10, 128)));
    // The mirrored texture is a separate object, holding only its own plain variant.
    EXPECT_EQ(texture->Variants().size(), 1u);

    // Turned clockwise: the red left half comes to the top.
    texture = tile->Texture(manager.get(), 0, 0, colours::White, true, false, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->TurnedBy90());
    EXPECT_TRUE(Reddish(texture->SourceBitmap().Pixel(128, 10)));
    EXPECT_FALSE(Reddish(texture->SourceBitmap().Pixel(128, 245)));
}

// Each of these gives null: no manager, a picture file that does not exist, or a texture size
// shrunk to 2×2.
TEST_F(TileTextureTest, NoTextureWithoutManagerPictureOrAUsableBitmap) {
    TTile* tile = MakeTile(300, 600, 100, 200);
    EXPECT_EQ(tile->Texture(nullptr, 0, 0, colours::White, false, false, false), nullptr);
    TTile* missing = tree.Root()->AddChild()->AddTile();
    missing->SetPicture(PicturesFolder(), "missing.jpg");
    EXPECT_EQ(missing->Texture(manager.get(), 0, 0, colours::White, false, false, false), nullptr);
    tile->textureWidth = tile->textureHeight = 2;
    EXPECT_EQ(tile->Texture(manager.get(), 0, 0, colours::White, false, false, false), nullptr);

    // Init on a bare texture fails for a null tile. It succeeds once the tile's texture size is
    // back to 64×64, and refuses a second call on the same object.
    TTileTexture texture;
    EXPECT_FALSE(texture.Init(nullptr, manager.get(), false, false, false));
    tile->textureWidth = tile->textureHeight = 64;
    ASSERT_TRUE(texture.Init(tile, manager.get(), false, false, false));
    EXPECT_FALSE(texture.Init(tile, manager.get(), false, false, false));  // once only
}

}  // namespace
}  // namespace ardelio::testing
