/*
 * Drives fixed-function OpenGL in the shared offscreen context, checking what the context offers
 * and what TObject3DLayer and TObject3D draw. TopView sets an orthographic top view of a 0.1 m
 * square and clears every buffer, so each drawing starts on black. PixelAt then reads one RGB
 * pixel from the image ReadPixels returns. Tests skip through ARDELIO_REQUIRE_GL when no context
 * exists, and they turn off the blend, texture and culling state they enabled, so each test starts
 * alike.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include "MeshTestSupport.h"

namespace ardelio {
namespace {

using testing::P;

std::array<int, 3> PixelAt(const RgbImage& image, int x, int y) {
    // The image holds rows of width pixels, three bytes each, and row 0 is the top, as the first
    // test confirms.
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

// Looks at the square [0, 0.1]² metres (0..100 mm) from above, one pixel per 1.5625 mm.
void TopView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Near and far planes at −10 and 10 keep every z used by these tests inside the view.
    glOrtho(0, 0.1, 0, 0.1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

TEST(OffscreenContext, HasColourDepthAndStencilAndReadsBackTopRowFirst) {
    ARDELIO_REQUIRE_GL(gl);
    EXPECT_EQ(gl->Width(), 64);
    EXPECT_NE(gl->DefaultFramebuffer(), 0u);
    EXPECT_FALSE(gl->Renderer().empty());
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);

    TopView();
    glColor3f(1, 0, 0);
    // The upper half in GL coordinates shows at small image y, so row 5 reads red and row 60 reads
    // black.
    glRectd(0, 0.05, 0.1, 0.1);  // upper half red
    const RgbImage image = gl->ReadPixels();
    ASSERT_EQ(image.width, 64);
    EXPECT_EQ(PixelAt(image, 10, 5), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(PixelAt(image, 10, 60), (std::array<int, 3>{0, 0, 0}));
}

TEST(OffscreenContext, CreateRefusesAnEmptySize) {
    std::string why;
    EXPECT_EQ(OffscreenGLContext::Create(0, 10, &why), nullptr);
    EXPECT_FALSE(why.empty());
    // Create may leave another context current, so the shared one is made current again for later
    // tests.
    if (testing::SharedGLContext()) testing::SharedGLContext()->MakeCurrent();
}

TEST(OffscreenContext, LayerDrawUsesColourOpacityAndVisibility) {
    ARDELIO_REQUIRE_GL(gl);
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(50, 0, 0), P(50, 100, 0), P(0, 100, 0));  // left half
    layer.parameters.colour = Vector3f{0, 1, 0};

    TopView();
    layer.Draw(true);
    // Pixel column 10 is about 16 mm, inside the quad that ends at 50 mm; column 50 is about 78
    // mm, outside it.
    EXPECT_EQ(PixelAt(gl->ReadPixels(), 10, 30), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(PixelAt(gl->ReadPixels(), 50, 30), (std::array<int, 3>{0, 0, 0}));

    TopView();
    layer.parameters.opacity2 = 50;  // overrides opacity: half green over black
    layer.Draw(true);
    const auto blended = PixelAt(gl->ReadPixels(), 10, 30);
    // Half of 255 over black is about 128.
    EXPECT_NEAR(blended[1], 128, 2);

    TopView();
    // With visible off, neither Draw, DrawShadow nor DrawReflection writes any pixel.
    layer.parameters.visible = false;
    layer.Draw(false);
    layer.DrawShadow(false);
    layer.DrawReflection(0.84f);
    EXPECT_EQ(PixelAt(gl->ReadPixels(), 10, 30), (std::array<int, 3>{0, 0, 0}));
    // Blending is turned off here so later tests start without it.
    glDisable(GL_BLEND);
}

TEST(OffscreenContext, ShadowAndReflectionBlend) {
    ARDELIO_REQUIRE_GL(gl);
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0));
    layer.parameters.colour = Vector3f{1, 1, 1};
    TopView();
    layer.DrawShadow(true);
    // 0.1 at alpha 0.3 over black.
    EXPECT_NEAR(PixelAt(gl->ReadPixels(), 30, 30)[0], 8, 2);
    // DrawShadow turns blending off again when it is done.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // Both sides are drawn: with culling as in the view, the one facing us blends 0.84 of white.
    TopView();
    glEnable(GL_CULL_FACE);
    layer.DrawReflection(0.84f);
    // 0.84 · 255 ≈ 214.
    EXPECT_NEAR(PixelAt(gl->ReadPixels(), 30, 30)[0], 214, 2);
    glDisable(GL_CULL_FACE);
    TopView();
    layer.DrawReflection(0.84f);  // without culling the back face blends over the front
    // The second pass blends 0.84 of white over 214: 214 + 0.16 · (255 − 214)… ≈ 248.
    EXPECT_NEAR(PixelAt(gl->ReadPixels(), 30, 30)[0], 248, 2);
}

TEST(OffscreenContext, DrawMaskNamesFacesOneTwoThree) {
    ARDELIO_REQUIRE_GL(gl);
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(30, 0, 0), P(30, 100, 0), P(0, 100, 0));
    layer.AddQuad(P(35, 0, 0), P(65, 0, 0), P(65, 100, 0), P(35, 100, 0));
    layer.AddQuad(P(70, 0, 0), P(100, 0, 0), P(100, 100, 0), P(70, 100, 0));
    GLuint buffer[64] = {};
    // In selection mode each hit takes four words here: the name count, the minimum depth, the
    // maximum depth and the one name.
    glSelectBuffer(64, buffer);
    TopView();
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    layer.DrawMask();
    const GLint hits = glRenderMode(GL_RENDER);
    ASSERT_EQ(hits, 3);
    for (int i = 0; i < 3; ++i) {
        // Each hit carries one name, and the names run 1, 2, 3 in drawing order.
        EXPECT_EQ(buffer[i * 4], 1u);
        EXPECT_EQ(buffer[i * 4 + 3], static_cast<GLuint>(i + 1));
    }
}

TEST(OffscreenContext, TexturedDrawModulatesWhiteWithTheTexture) {
    ARDELIO_REQUIRE_GL(gl);
    TTextureManager manager;
    // A 2×2 image of pure blue.
    RgbImage blue{2, 2, std::vector<std::uint8_t>(12, 0)};
    for (int i = 0; i < 4; ++i)
        blue.rgb[i * 3 + 2] = 255;
    const int id = TTextureManager::CreateTexture(blue);
    TObject3DLayer layer;
    layer.AddQuad(P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0));
    layer.parameters.colour = Vector3f{1, 0, 0};
    layer.parameters.textureId = id;
    layer.parameters.textureManager = &manager;
    TopView();
    layer.Draw(true);
    // The pixel is pure blue, not black: the layer's red colour gives way to white before the blue
    // texture modulates it.
    EXPECT_EQ(PixelAt(gl->ReadPixels(), 30, 30), (std::array<int, 3>{0, 0, 255}));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // Draw leaves no texture bound afterwards.
    EXPECT_EQ(bound, 0);
    glDisable(GL_TEXTURE_2D);
}

TEST(OffscreenContext, PushModelTransformAppliesTheModelTransform) {
    ARDELIO_REQUIRE_GL(gl);
    TObject3D model;
    testing::AddBox(*model.AddLayer(), 0, 0, 0, 600, 400, 800);
    model.MoveToOrigin();
    model.position = Vector3f{1000, -500, 30};
    model.SetRotation(10, 20, 30);
    model.mirrorY = 2000;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    model.PushModelTransform();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // PushModelTransform pushes the matrix stack, so the test pops it and then checks the stack is
    // back at depth 1.
    glPopMatrix();
    const Macierz4x4 expected = model.ModelTransform();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m[i], expected[i], 1e-6) << i;
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

}  // namespace
}  // namespace ardelio
