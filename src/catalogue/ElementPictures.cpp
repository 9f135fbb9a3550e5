/*
 * Renders an element's model offscreen into three pictures: a plan seen straight down and two
 * perspective previews of different sizes. RenderElementPictures measures the model's bounding box
 * and sizes the plan from the footprint. It copies the model, applies each layer's texture, then
 * draws the plan twice (a flat black mask and a lit picture) and merges the two. The merge makes
 * uncovered pixels white and covered white pixels near-white. The same context is then resized for
 * the large preview and for the small one. When no context can be created or made current, every
 * picture is a grey outline and rendered stays false.
 */
#include "catalogue/ElementPictures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "view3d/OffscreenContext.h"
#include "view3d/TextureManager.h"

namespace ardelio {

namespace {

// Model coordinates are millimetres and the GL scene works in metres, so 1200 mm becomes 1.2.
constexpr double kMm = 0.001;
// Never pure white on the plan picture: white is its transparent colour.
constexpr Colour kNearWhite = RgbColour(250, 250, 250);

// Axis-aligned bounds of the model, in model millimetres.
struct Box {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
};

Box BoxOf(const TObject3D& model) {
    // Starts inverted so that the first vertex sets every bound.
    Box b{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
    for (const auto& layer : model.layers)
        for (const auto& face : layer->faces)
            for (const Point3& v : face->vertices) {
                b.x0 = std::min(b.x0, v.x), b.x1 = std::max(b.x1, v.x);
                b.y0 = std::min(b.y0, v.y), b.y1 = std::max(b.y1, v.y);
                b.z0 = std::min(b.z0, v.z), b.z1 = std::max(b.z1, v.z);
            }
    // No vertex was seen, so the box collapses to all zeros and later sizes and distances come out
    // at their minimums.
    if (b.x0 > b.x1) b = {};
    return b;
}

// At 0.25 pixels per mm a 2000 mm side gives 500 pixels; results are kept between 8 and 1024, so
// 10 mm gives 8 and 6000 mm gives 1024.
int PlanSide(double mm) {
    return std::clamp(static_cast<int>(std::lround(mm * kPlanPixelsPerMm)), 8, 1024);
}

Bitmap ToBitmap(const RgbImage& image) {
    Bitmap bitmap(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Three bytes per pixel, rows packed without padding; row y of the bitmap takes row y
            // of the buffer unchanged.
            const std::uint8_t* p = image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3;
            bitmap.SetPixel(x, y, RgbColour(p[0], p[1], p[2]));
        }
    return bitmap;
}

// Without OpenGL: the footprint as a grey box with a dark rim.
Bitmap Outline(int width, int height) {
    // Grey fill first, then the four edges overwritten with the darker rim.
    Bitmap bitmap(width, height, RgbColour(200, 200, 200));
    for (int x = 0; x < width; ++x) {
        bitmap.SetPixel(x, 0, RgbColour(90, 90, 90));
        bitmap.SetPixel(x, height - 1, RgbColour(90, 90, 90));
    }
    for (int y = 0; y < height; ++y) {
        bitmap.SetPixel(0, y, RgbColour(90, 90, 90));
        bitmap.SetPixel(width - 1, y, RgbColour(90, 90, 90));
    }
    return bitmap;
}

// One directional light (w = 0 in the position), vertex colours driving ambient and diffuse
// through colour material, and no specular, so the pictures carry no highlights.
void Lights(const float direction[3]) {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Lets each face, drawn once, be lit on whichever side faces the camera.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    const GLfloat position[] = {direction[0], direction[1], direction[2], 0};
    const GLfloat ambient[] = {0.45f, 0.45f, 0.45f, 1};
    const GLfloat diffuse[] = {0.75f, 0.75f, 0.75f, 1};
    const GLfloat black[] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    const GLfloat global[] = {0.2f, 0.2f, 0.2f, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
}

void DrawModel(const TObject3D& model) {
    // Each face once, lit on whichever side is seen: the reverse copies of two-sided drawing
    // would fight the faces for the same depth.
    for (const auto& layer : model.layers)
        layer->Draw(true);
}

// White is the clear colour because the plan merge reads pure white as empty; LEQUAL lets a later
// draw at equal depth pass.
void Clear(const OffscreenGLContext& context) {
    glViewport(0, 0, context.Width(), context.Height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
}

// Orthographic view whose x and y range is exactly the box, so the plan bitmap spans the footprint
// edge to edge.
RgbImage DrawTop(OffscreenGLContext& context, const TObject3D& model, const Box& b, bool mask) {
    Clear(context);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(b.x0 * kMm, b.x1 * kMm, b.y0 * kMm, b.y1 * kMm, 0.05, (b.z1 - b.z0) * kMm + 0.2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Puts the model's top 0.1 m in front of the camera; for z from 0 to 900 mm the shift is 1.0,
    // the top lies at depth 0.1 and the bottom at 1.0, inside near 0.05 and far 0.9 + 0.2 = 1.1.
    glTranslated(0, 0, -(b.z1 * kMm + 0.1));
    // Mask pass: unlit, untextured black, so every covered pixel reads dark in the red test of the
    // merge.
    if (mask) {
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glColor3f(0, 0, 0);
        for (const auto& layer : model.layers) {
            glBegin(GL_QUADS);
            for (const auto& face : layer->faces)
                for (const Point3& v : face->vertices)
                    glVertex3d(v.x * kMm, v.y * kMm, v.z * kMm);
            glEnd();
        }
    } else {
        const float fromAbove[3] = {-0.3f, -0.4f, 1.0f};
        Lights(fromAbove);
        DrawModel(model);
    }
    glFinish();
    return context.ReadPixels();
}

// Frames the box's bounding sphere with a 30° field of view; for 1000 × 600 × 800 mm the diagonal
// is about 1414 mm, the radius 0.707 m and the distance 0.707 / sin 15° × 1.05 ≈ 2.87 m.
RgbImage DrawView(OffscreenGLContext& context, const TObject3D& model, const Box& b) {
    Clear(context);
    const double cx = (b.x0 + b.x1) / 2 * kMm, cy = (b.y0 + b.y1) / 2 * kMm, cz = (b.z0 + b.z1) / 2 * kMm;
    const double radius = 0.5 * kMm *
                          std::sqrt((b.x1 - b.x0) * (b.x1 - b.x0) + (b.y1 - b.y0) * (b.y1 - b.y0) +
                                    (b.z1 - b.z0) * (b.z1 - b.z0));
    constexpr double kFieldOfView = 30;
    // The 0.001 floor keeps an all-zero box from giving a zero distance and a degenerate
    // projection.
    const double distance =
        std::max(radius, 0.001) / std::sin(kFieldOfView / 2 * 3.14159265358979 / 180) * 1.05;
    // From the front (−y), to the left and above.
    double dx = -0.55, dy = -1.0, dz = 0.6;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    dx /= length, dy /= length, dz /= length;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Aspect 1 matches the square previews; near at a tenth and far at three times the distance
    // enclose the whole sphere.
    gluPerspective(kFieldOfView, 1.0, distance * 0.1, distance * 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // z is up, matching the model's convention.
    gluLookAt(cx + dx * distance, cy + dy * distance, cz + dz * distance, cx, cy, cz, 0, 0, 1);
    const float light[3] = {-0.4f, -1.0f, 0.9f};
    Lights(light);
    DrawModel(model);
    glFinish();
    return context.ReadPixels();
}

}  // namespace

ElementPictures RenderElementPictures(const TObject3D& model, const std::vector<std::string>& layerTextures) {
    const Box b = BoxOf(model);
    ElementPictures pictures;
    // Width follows the x extent and height the y extent.
    const int planWidth = PlanSide(b.x1 - b.x0), planHeight = PlanSide(b.y1 - b.y0);
    auto context = OffscreenGLContext::Create(planWidth, planHeight);
    if (!context || !context->MakeCurrent()) {
        pictures.plan = Outline(planWidth, planHeight);
        pictures.preview = Outline(kPreviewSide, kPreviewSide);
        pictures.largePreview = Outline(kLargePreviewSide, kLargePreviewSide);
        return pictures;
    }
    {
        // The block ends the texture manager's and the copied model's lifetimes before the
        // fallbacks below.
        TTextureManager textures;
        TObject3D drawn;
        // Textures are set on a copy, leaving the caller's model unchanged; layers past the end of
        // layerTextures, or with an empty name, get none.
        drawn.CopyFrom(&model);
        for (int i = 0; i < static_cast<int>(drawn.layers.size()); ++i) {
            const std::string& file =
                i < static_cast<int>(layerTextures.size()) ? layerTextures[i] : std::string();
            if (!file.empty()) drawn.SetLayerTextureByName(&textures, i, file, 0, 0);
        }
        // The mask is drawn first with the same context size and box, so its pixels line up with
        // the plan's.
        const RgbImage mask = DrawTop(*context, drawn, b, true);
        Bitmap plan = ToBitmap(DrawTop(*context, drawn, b, false));
        for (int y = 0; y < plan.Height(); ++y)
            for (int x = 0; x < plan.Width(); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * mask.width + x) * 3;
                // Pixels past the mask buffer count as uncovered.
                const bool covered = at < mask.rgb.size() && mask.rgb[at] < 128;
                if (!covered)
                    plan.SetPixel(x, y, colours::White);
                else if (plan.Pixel(x, y) == colours::White)
                    plan.SetPixel(x, y, kNearWhite);
            }
        pictures.plan = std::move(plan);
        // A failed resize leaves that preview empty; it is replaced by an outline below and
        // rendered stays false.
        if (context->Resize(kLargePreviewSide, kLargePreviewSide))
            pictures.largePreview = ToBitmap(DrawView(*context, drawn, b));
        if (context->Resize(kPreviewSide, kPreviewSide))
            pictures.preview = ToBitmap(DrawView(*context, drawn, b));
        pictures.rendered = !pictures.preview.IsEmpty() && !pictures.largePreview.IsEmpty();
        context->MakeCurrent();
    }
    if (pictures.largePreview.IsEmpty())
        pictures.largePreview = Outline(kLargePreviewSide, kLargePreviewSide);
    if (pictures.preview.IsEmpty()) pictures.preview = Outline(kPreviewSide, kPreviewSide);
    return pictures;
}

}  // namespace ardelio
