/*
 * Drives a fixed-function OpenGL view of a scene of TObject3D objects: it holds the camera
 * parameters, the object list and the display lists compiled from it, and turns mouse drags into
 * orbit, pan and zoom and clicks into a selection. Entry points that touch GL first call
 * MakeCurrent, which succeeds only after InitGraphicsState has found a context, so without one
 * they only update state. Changing the object list calls InvalidateLists, and the next RenderFrame
 * rebuilds the lists through BuildObjectLists, culls each object against the frame matrices and
 * draws floor, scene, shadows, selection box and logo in that order. Picking names each layer
 * firstPickName plus its index and splits a hit back into base and layer; model coordinates are
 * scaled by kMm before reaching GL.
 */
#include "view3d/MyOpenGL.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "view3d/ClosedSurface.h"
#include "view3d/TextCase.h"

namespace ardelio {

namespace {

constexpr double kMm = 0.001;
constexpr double kNearPlane = 0.1;  // of the frame's projection, metres
// With a limit of 2 the counter runs 0, 1, 2 during a drag and the third move redraws and resets
// it, so only every third move draws a frame.
constexpr int kMoveLimit = 2;
// Shared by every view in the process, not kept per TMyOpenGL; MouseDown resets it.
int g_moveCounter = 0;

bool IsWall(const TObject3D& object) {
    return EqualsIgnoringCase(object.name, "SCIANA");
}
bool IsFloor(const TObject3D& object) {
    return EqualsIgnoringCase(object.name, "PODLOGA");
}

bool IsTransparent(const TObject3D& object) {
    return object.HasGlassLayer();
}

// Deletes a block of display lists that starts at list (none when it is not a list).
void DeleteLists(bool current, int& list, int count) {
    // The handle is reset to -1 even when nothing could be deleted, so BuildObjectLists sees the
    // lists as missing and makes new ones; a handle of 0 (an empty scene) is never passed to
    // glDeleteLists.
    if (current && list > 0 && count > 0 && glIsList(static_cast<GLuint>(list)))
        glDeleteLists(static_cast<GLuint>(list), count);
    list = -1;
}

}  // namespace

int MouseMoveCounter() {
    return g_moveCounter;
}

void TMyOpenGLParameters::ZoomBy(int steps) {
    // Each step moves the eye 2 units closer; for example distance 20 and steps 3 give 14, and a
    // negative step count zooms out.
    distance -= 2.0f * static_cast<float>(steps);
    // Written as a negated comparison so that a NaN distance also falls back to the minimum.
    if (!(distance >= kMinDistance)) distance = kMinDistance;
    if (distance > kMaxDistance) distance = kMaxDistance;
    // Keeps the eye height in the ratio that MouseUp last recorded, so zooming does not change the
    // viewing angle.
    eye.z = distance * heightRatio;
}

// ---------------------------------------------------------------------------------------------
// TMyOpenGLBase

TMyOpenGLBase::TMyOpenGLBase(GLContextProvider* provider, int w, int h)
    : context(provider), width(w), height(h), parameters(std::make_unique<TMyOpenGLParameters>()) {}

TMyOpenGLBase::~TMyOpenGLBase() = default;

bool TMyOpenGLBase::MakeCurrent() {
    return hasContext_ && context->MakeCurrent();
}

void TMyOpenGLBase::InitGraphicsState() {
    fieldOfView = 45;
    // Every later MakeCurrent depends on this flag, so a view built without a provider, or whose
    // context fails here, never issues GL calls.
    hasContext_ = context != nullptr && context->MakeCurrent();
    if (!hasContext_) return;
    // Lets glScalef in model transforms leave lighting correct, since normals are rescaled to unit
    // length.
    glEnable(GL_NORMALIZE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT, GL_FILL);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glClearDepth(1.0);
    glClearStencil(0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glEnable(GL_COLOR_MATERIAL);
    glClearColor(1, 1, 1, 1);
}

// ---------------------------------------------------------------------------------------------
// TMyOpenGL: life, camera, objects

TMyOpenGL::TMyOpenGL(GLContextProvider* provider, int w, int h) : TMyOpenGLBase(provider, w, h) {
    // Order matters: the context flag must exist before Resize sets the viewport, and lights and
    // the logo texture need a current context too.
    InitGraphicsState();
    Resize(w, h);
    textureManager = std::make_unique<TTextureManager>();
    SetupLights();
    // Overwrites logoTexture with the result: 0 when the context fails, -1 when no texture id was
    // given, else the id; DrawLogo draws only for positive values.
    if (MakeCurrent()) logoTexture = CreateLogoTexture();
}

TMyOpenGL::~TMyOpenGL() {
    // Taken before ClearObjects, which makes the context current again itself; the logo texture is
    // deleted only when a context was available.
    const bool current = MakeCurrent();
    ClearObjects();
    if (current && logoTexture > 0) {
        const GLuint id = static_cast<GLuint>(logoTexture);
        glDeleteTextures(1, &id);
    }
    textureManager.reset();
}

void TMyOpenGL::Resize(int newWidth, int newHeight) {
    // Clamped to 1 so that the aspect ratio width / height never divides by zero.
    width = std::max(newWidth, 1);
    height = std::max(newHeight, 1);
    SetupViewport();
}

void TMyOpenGL::SetupViewport() {
    if (!MakeCurrent()) return;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This far plane of 50 matches BeginPick and EndPick; RenderFrame and FrameMatrices use 5000
    // for the frame itself.
    gluPerspective(fieldOfView, static_cast<double>(width) / height, 0.1, 50);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, width, height);
}

void TMyOpenGL::SetupLights() {
    const Vector3f& target = parameters->target;
    // The target is scaled by kMm here and lightPosition is scaled by kMm again for GL_POSITION
    // below.
    lightPosition = Vector3f{static_cast<float>(target.x * kMm), static_cast<float>(target.y * kMm), 3500};
    if (!MakeCurrent()) return;
    // Positions are taken in eye coordinates of the identity model-view, as at construction.
    glMatrixMode(GL_MODELVIEW);
    // The push, identity load and pop keep the caller's model-view intact while the position is
    // fixed in eye space of the identity.
    glPushMatrix();
    glLoadIdentity();
    // The fourth component 1 makes these point lights rather than directional ones.
    const GLfloat position[] = {static_cast<GLfloat>(lightPosition.x * kMm),
                                static_cast<GLfloat>(lightPosition.y * kMm),
                                static_cast<GLfloat>(lightPosition.z * kMm), 1};
    const GLfloat diffuse1[] = {0.8f, 0.8f, 0.8f, 1};
    const GLfloat diffuse2[] = {0.1f, 0.1f, 0.1f, 1};
    const GLfloat specular[] = {1, 1, 1, 1};
    const GLfloat ambient3[] = {0.1f, 0.1f, 0.1f, 1};
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse1);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT2, GL_POSITION, position);
    glLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse2);
    glLightfv(GL_LIGHT2, GL_SPECULAR, specular);
    // LIGHT3 gives only ambient light, so faces turned away from the point lights stay slightly
    // lit.
    glLightfv(GL_LIGHT3, GL_AMBIENT, ambient3);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT2);
    glEnable(GL_LIGHT3);
    glEnable(GL_LIGHTING);
    glMaterialf(GL_FRONT, GL_SHININESS, 90);
    glPopMatrix();
}

void TMyOpenGL::SetTarget(float x, float y, float z) {
    parameters->target = Vector3f{x, y, z};
}

void TMyOpenGL::Zoom(int steps) {
    parameters->ZoomBy(steps);
}

int TMyOpenGL::AddObject(std::unique_ptr<TObject3D> object) {
    if (object) {
        // Each object gets its own block of kPickBaseStep names, and layer k is picked as
        // firstPickName + k, so PickSelect can recover both with % and subtraction.
        object->firstPickName = nextPickBase;
        objects.push_back(std::move(object));
        nextPickBase += kPickBaseStep;
        InvalidateLists();
    }
    // Runs even for a null object; the return value is the last index, -1 when the list is empty.
    OrderTransparent();
    return static_cast<int>(objects.size()) - 1;
}

bool TMyOpenGL::RemoveObject(TObject3D* object) {
    const auto it =
        std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == object; });
    if (it == objects.end()) return false;
    // Clears the selection when it belongs to the removed object, so DrawSelectionBox and onSelect
    // never refer to it.
    if (object->firstPickName == selectedBase) selectedBase = selectedLayer = -1;
    (*it)->Reset();
    objects.erase(it);
    InvalidateLists();
    return true;
}

TObject3D* TMyOpenGL::FindObject(int pickBase) const {
    for (const auto& object : objects)
        if (object->firstPickName == pickBase) return object.get();
    return nullptr;
}

TObject3D* TMyOpenGL::FindObjectNamed(std::string_view objectName) const {
    for (const auto& object : objects)
        if (EqualsIgnoringCase(object->name, objectName)) return object.get();
    return nullptr;
}

void TMyOpenGL::ClearObjects() {
    InvalidateLists();
    for (auto& object : objects)
        object->Reset();
    objects.clear();
    selectedBase = selectedLayer = -1;
}

void TMyOpenGL::InvalidateLists() {
    const bool current = MakeCurrent();
    // The scene block holds sceneListCount_ lists, two per object; the floor block has two lists
    // and the shadow list one.
    DeleteLists(current, sceneList, sceneListCount_);
    DeleteLists(current, floorList, 2);
    DeleteLists(current, shadowList, 1);
    objectLists_.clear();
    // With sceneList at -1 and the counts zeroed, the next BuildObjectLists compiles everything
    // again.
    sceneListCount_ = 0;
}

void TMyOpenGL::SetMirrorFloor(bool on) {
    const bool current = MakeCurrent();
    // Drops the scene and floor lists but keeps the shadow list, unlike InvalidateLists.
    DeleteLists(current, sceneList, sceneListCount_);
    DeleteLists(current, floorList, 2);
    objectLists_.clear();
    sceneListCount_ = 0;
    mirrorFloor = on;
    Redraw();
}

// Partitions objects so that transparent ones end up at the back, without keeping their relative
// order; for example T, O, O becomes O, O, T after one swap of positions 0 and 2.
void TMyOpenGL::OrderTransparent() {
    // Exchanges from the back, as the layers of one object are ordered.
    std::size_t i = 0, j = objects.size();
    while (i < j) {
        if (IsTransparent(*objects[i])) {
            do
                --j;
            while (j > i && IsTransparent(*objects[j]));
            // j meeting i means everything from i onward is already transparent.
            if (j == i) break;
            std::swap(objects[i], objects[j]);
        }
        ++i;
    }
    for (auto& object : objects) {
        object->MoveGlassLayersBack();
        // Layer indices are renumbered after MoveGlassLayersBack so that each parameters.index
        // matches the layer's new slot.
        for (std::size_t k = 0; k < object->layers.size(); ++k)
            object->layers[k]->parameters.index = static_cast<int>(k);
    }
}

void TMyOpenGL::StackObjects() {
    // Stable sort, tallest modelSize.z first, so that among objects of equal height the earlier
    // order is kept.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const auto& a, const auto& b) { return a->modelSize.z > b->modelSize.z; });
    for (auto& a : objects) {
        if (!a->restsOnOthers) continue;
        // Only objects flagged restsOnOthers are moved; all others keep their z.
        const Region footprint = a->FootprintRegion();
        float z = 0;
        for (const auto& b : objects) {
            // Walls, the floor and other resting objects never serve as supports, and an object
            // never supports itself.
            if (b == a || b->restsOnOthers || IsWall(*b) || IsFloor(*b)) continue;
            float h = -100000;
            // The first support in the sorted order whose top covers the footprint wins, which is
            // the tallest such model; -100000 marks no height reported, and no support leaves z at
            // 0.
            if (b->TopOverRegion(footprint, h) && h > -100000) {
                z = h;
                break;
            }
        }
        a->position.z = z;
    }
    // Reordering and new heights both change what the compiled lists hold, so both follow the
    // stacking.
    OrderTransparent();
    InvalidateLists();
}

// ---------------------------------------------------------------------------------------------
// Frame

void TMyOpenGL::Camera() const {
    TMyOpenGLParameters& p = *parameters;
    // Azimuth is scaled by 0.02 into radians; for example azimuth 50 gives -1 radian.
    const double a = -p.azimuth * 0.02;
    // The eye moves on a circle of radius distance × 0.1 around the target, while eye.z is set by
    // ZoomBy and MouseMove; this const method still writes the shared parameters.
    p.eye.x = static_cast<float>(std::cos(a) * p.distance * 0.1 + p.target.x * kMm);
    p.eye.y = static_cast<float>(std::sin(a) * p.distance * 0.1 + p.target.y * kMm);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The pan is applied before gluLookAt, so it shifts the image in eye space, sideways and up on
    // screen, rather than moving the camera in the world.
    glTranslated(p.panX * kMm * 8, 0, 0);
    glTranslated(0, p.panY * kMm * 8, 0);
    gluLookAt(p.eye.x, p.eye.y, p.eye.z, p.target.x * kMm, p.target.y * kMm, p.target.z * kMm, 0, 0, 1);
}

void TMyOpenGL::DrawObject(const TObject3D& object, bool named) const {
    // Walls are always drawn one-sided; other objects only when singleSided is set.
    const bool oneSide = IsWall(object) || singleSided;
    object.PushModelTransform();
    for (std::size_t i = 0; i < object.layers.size(); ++i) {
        // Only picking passes named true, and DrawObject always names layers firstPickName + i.
        if (named) glLoadName(static_cast<GLuint>(object.firstPickName + static_cast<int>(i)));
        object.layers[i]->Draw(oneSide);
    }
    glPopMatrix();
}

// Counts every request; when a redrawRequest callback is set the frame is left to it instead of
// being drawn at once.
void TMyOpenGL::Redraw() {
    ++redrawCount_;
    if (redrawRequest) {
        redrawRequest();
        return;
    }
    RenderFrame();
}

void TMyOpenGL::RenderFrame() {
    if (!MakeCurrent()) return;
    glViewport(0, 0, width, height);
    // The frame clears to black, while InitGraphicsState's white clear colour applies until the
    // first frame.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    // Both matrix stacks are pushed here and popped at the end, which also undoes the identity
    // loads done by DrawLogo.
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fieldOfView, static_cast<double>(width) / height, kNearPlane, 5000);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Camera();
    // Stored for SightOf, which culls each object with the same matrices the frame is drawn with.
    glGetDoublev(GL_PROJECTION_MATRIX, frameProjection_.m);
    glGetDoublev(GL_MODELVIEW_MATRIX, frameView_.m);

    DrawFloorPass();
    DrawSceneList();
    if (shadows) DrawShadowPass();
    if (selectedBase >= 0) DrawSelectionBox();
    DrawLogo();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glFlush();
    context->Present();
}

void TMyOpenGL::BuildObjectLists() {
    // Lists are built once and reused until InvalidateLists sets sceneList back to -1.
    if (sceneList >= 0) return;
    objectLists_.clear();
    const int count = 2 * static_cast<int>(objects.size());
    const GLuint base = count > 0 ? glGenLists(count) : 0;
    // When glGenLists fails, sceneList stays -1 and the build is tried again on the next frame.
    if (count > 0 && base == 0) return;
    // An empty scene stores 0, which still counts as built and is never deleted.
    sceneList = count > 0 ? static_cast<int>(base) : 0;
    sceneListCount_ = count;
    const TObject3D* floor = FindObjectNamed("PODLOGA");
    // A hidden floor is treated as absent, so every visible object that casts a shadow can then
    // appear in the reflection.
    if (floor && !floor->visible) floor = nullptr;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const TObject3D& object = *objects[i];
        ObjectLists entry;
        entry.object = &object;
        entry.inScene = object.visible && !IsFloor(object);
        entry.inReflection = &object != floor && object.visible && object.castsShadow;
        for (int k = 0; k < 3; ++k) {
            // The box starts inverted, so an object with no vertices keeps lo > hi and is marked
            // empty below.
            entry.lo[k] = 1e300;
            entry.hi[k] = -1e300;
        }
        for (const auto& layer : object.layers)
            for (const auto& face : layer->faces)
                for (const Point3& v : face->vertices) {
                    const double c[3] = {v.x, v.y, v.z};
                    for (int k = 0; k < 3; ++k) {
                        entry.lo[k] = std::min(entry.lo[k], c[k]);
                        entry.hi[k] = std::max(entry.hi[k], c[k]);
                    }
                }
        entry.empty = entry.lo[0] > entry.hi[0];
        // Object i owns lists base + 2i (both sides) and base + 2i + 1 (front only); for base 10,
        // object 3 uses 16 and 17.
        entry.both = base + static_cast<GLuint>(2 * i);
        glNewList(entry.both, GL_COMPILE);
        DrawObject(object, true);
        glEndList();
        // Seen from outside with the depth test, a closed solid hides the reverse sides of its
        // faces behind its faces; they are left out then.
        if (!IsWall(object) && !singleSided && IsOpaque(object) && IsClosedOutwardSurface(object)) {
            // entry.front stays at its default when no front-only list is made, and DrawSceneList
            // then uses entry.both.
            entry.front = entry.both + 1;
            glNewList(entry.front, GL_COMPILE);
            object.PushModelTransform();
            for (std::size_t k = 0; k < object.layers.size(); ++k) {
                glLoadName(static_cast<GLuint>(object.firstPickName + static_cast<int>(k)));
                object.layers[k]->Draw(true);
            }
            glPopMatrix();
            glEndList();
        }
        objectLists_.push_back(entry);
    }
}

TMyOpenGL::Sight TMyOpenGL::SightOf(const ObjectLists& entry, const Macierz4x4& projection,
                                    const Macierz4x4& modelView) const {
    // An object with no vertices is never drawn.
    if (entry.empty) return Sight::Outside;
    const Macierz4x4 model = entry.object->ModelTransform();
    Macierz4x4 eye, clip;
    MatrixMultiply(eye, modelView, model);
    MatrixMultiply(clip, projection, eye);
    int outside[6] = {};
    bool ahead = true;
    // Bit 0, 1 and 2 of corner choose hi or lo on x, y and z, so the eight values visit every
    // corner of the box.
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1 ? entry.hi[0] : entry.lo[0]) * kMm,
                             (corner & 2 ? entry.hi[1] : entry.lo[1]) * kMm,
                             (corner & 4 ? entry.hi[2] : entry.lo[2]) * kMm};
        double q[4];
        for (int r = 0; r < 4; ++r)
            q[r] = clip[r] * p[0] + clip[r + 4] * p[1] + clip[r + 8] * p[2] + clip[r + 12];
        // A small margin keeps rounding in the graphics library's single precision on the safe side.
        const double margin = 1e-6 * std::fabs(q[3]);
        for (int k = 0; k < 3; ++k) {
            // outside[2k] counts corners below the plane -w on axis k and outside[2k+1] those
            // above +w; all eight beyond one plane proves the box is out of view.
            outside[2 * k] += q[k] < -q[3] - margin;
            outside[2 * k + 1] += q[k] > q[3] + margin;
        }
        // Eye-space z is negative in front of the eye, so depth is its negation; each corner must
        // lie more than 1e-3 beyond the near plane of 0.1, that is beyond 0.101.
        const double depth = -(eye[2] * p[0] + eye[6] * p[1] + eye[10] * p[2] + eye[14]);
        ahead = ahead && depth > kNearPlane + 1e-3;
    }
    if (std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; }))
        return Sight::Outside;
    // A mirroring transform would turn the faces' fronts away.
    const double determinant = model[0] * (model[5] * model[10] - model[9] * model[6]) -
                               model[4] * (model[1] * model[10] - model[9] * model[2]) +
                               model[8] * (model[1] * model[6] - model[5] * model[2]);
    return ahead && determinant > 0 ? Sight::Ahead : Sight::Near;
}

void TMyOpenGL::DrawSceneList() {
    BuildObjectLists();
    // Objects out of sight are left out; a closed one wholly in front of the eye (so the eye is
    // outside it and none of it is cut by the near plane) is drawn without the reverse sides.
    for (const ObjectLists& entry : objectLists_) {
        if (!entry.inScene) continue;
        const Sight sight = SightOf(entry, frameProjection_, frameView_);
        if (sight == Sight::Outside) continue;
        // Ahead with a front-only list draws that list; Near, or an object without one, draws both
        // sides.
        glCallList(entry.front != 0 && sight == Sight::Ahead ? entry.front : entry.both);
    }
}

void TMyOpenGL::DrawSelectionBox() const {
    const TObject3D* object = FindObject(selectedBase);
    if (!object) return;
    // Reloads the camera on the model-view because the scene drawing before it may have left
    // another matrix there.
    Camera();
    glDisable(GL_TEXTURE_2D);
    // Unlit, so the box colour does not depend on the lights; lighting is turned back on
    // afterwards, while texturing stays off.
    glDisable(GL_LIGHTING);
    object->PushModelTransform();
    if (const TObject3DLayer* layer = object->Layer(selectedLayer)) layer->DrawBox(Vector3f{0, 1, 0}, 4);
    glPopMatrix();
    glEnable(GL_LIGHTING);
}

void TMyOpenGL::DrawLogo() const {
    if (logoTexture <= 0) return;
    // Saves all attributes, so the blend, depth and lighting changes below are undone by
    // glPopAttrib.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Projection in pixels with the origin at the bottom left, so the quad is placed in window
    // pixels.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Drawn over everything, unlit: black stays black under the additive blend.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1, 1, 1, 1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(logoTexture));
    glEnable(GL_BLEND);
    // Additive blend: black texels add nothing, so the logo's black background vanishes and only
    // the letters and tiles brighten the frame.
    glBlendFunc(GL_ONE, GL_ONE);
    // The 120 × 34 quad matches the logo picture, placed 2 pixels in from the right and bottom
    // edges.
    const double x0 = width - 122, y0 = 2, x1 = x0 + 120, y1 = y0 + 34;
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glTexCoord2f(0, 0);
    glVertex2d(x0, y0);
    glTexCoord2f(1, 0);
    glVertex2d(x1, y0);
    glTexCoord2f(1, 1);
    glVertex2d(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2d(x0, y1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
}

// ---------------------------------------------------------------------------------------------
// Capture

Bitmap TMyOpenGL::CaptureBitmap() {
    // Without a context an empty Bitmap comes back, which Capture leaves out.
    if (!MakeCurrent()) return Bitmap();
    RenderFrame();
    Bitmap bitmap(width, height);
    // Pack alignment 1 lets rows be exactly width × 3 bytes; a width of 101 gives 303-byte rows,
    // which alignment 4 would pad to 304.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(y) * row;
        // GL returns the bottom row first, so rows are flipped, and red and blue are swapped into
        // the bitmap's blue, green, red byte order.
        std::uint8_t* target = bitmap.ScanLine(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            target[x * 3] = source[x * 3 + 2];
            target[x * 3 + 1] = source[x * 3 + 1];
            target[x * 3 + 2] = source[x * 3];
        }
    }
    return bitmap;
}

std::unique_ptr<JpegImage> TMyOpenGL::Capture(int quality) {
    // The image is returned even when capture fails, then empty but with its quality set.
    auto image = std::make_unique<JpegImage>();
    image->quality = quality;
    const Bitmap bitmap = CaptureBitmap();
    if (!bitmap.IsEmpty()) image->Assign(bitmap);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void TMyOpenGL::MouseDown(MouseButton button, int x, int y, MouseModifiers modifiers) {
    // Double clicks are left to DoubleClick and do not start a drag.
    if (modifiers.doubleClick) return;
    g_moveCounter = 0;
    TMyOpenGLParameters& p = *parameters;
    switch (button) {
        case MouseButton::Left:
            p.lastX = x;
            p.lastY = y;
            // Left drag orbits, right drag pans, middle drag zooms; setting one flag clears the
            // other two, so only one mode is active.
            p.orbiting = 1;
            p.zooming = p.panning = 0;
            break;
        case MouseButton::Right:
            p.panning = 1;
            p.orbiting = p.zooming = 0;
            p.downX = p.lastX = x;
            p.downY = p.lastY = y;
            break;
        case MouseButton::Middle:
            p.zooming = 1;
            p.orbiting = p.panning = 0;
            p.downX = p.lastX = x;
            p.downY = p.lastY = y;
            break;
    }
}

void TMyOpenGL::MouseMove(int x, int y, MouseModifiers modifiers) {
    TMyOpenGLParameters& p = *parameters;
    if (!p.zooming && !p.orbiting && !p.panning) return;
    // Deltas are taken from the previous move, not from the press, so each move applies only its
    // own motion.
    const int dx = p.lastX - x, dy = p.lastY - y;
    p.lastX = x;
    p.lastY = y;
    // Shift with the left button zooms like the middle button; dragging up gives a positive dy and
    // zooms in.
    if (p.zooming || (p.orbiting && modifiers.shift)) {
        p.ZoomBy(dy);
    } else if (p.orbiting) {
        p.azimuth -= dx / 2;
        p.elevation -= dy / 2;
        // Orbiting vertically sets the eye height directly from elevation, and MouseUp then
        // records the matching height ratio.
        p.eye.z = static_cast<float>(p.elevation * 0.05);
    } else {
        p.panX -= static_cast<float>(dx);
        p.panY += static_cast<float>(dy);
    }
    if (g_moveCounter < kMoveLimit) {
        ++g_moveCounter;
    } else {
        g_moveCounter = 0;
        Redraw();
    }
}

void TMyOpenGL::MouseUp(MouseButton, int, int, MouseModifiers) {
    TMyOpenGLParameters& p = *parameters;
    p.panning = p.orbiting = p.zooming = 0;
    // The ratio eye.z / distance is kept for later zooms; a distance of 0 leaves the previous
    // ratio.
    p.heightRatio = p.distance != 0 ? p.eye.z / p.distance : p.heightRatio;
    Redraw();
}

void TMyOpenGL::DoubleClick(int screenX, int screenY) {
    // Screen coordinates are turned into view coordinates by subtracting the view's origin.
    PickSelect(screenX - viewOrigin.x, screenY - viewOrigin.y);
}

// ---------------------------------------------------------------------------------------------
// Picking

bool TMyOpenGL::BeginPick(int x, int y, std::vector<unsigned>& buffer) {
    if (!MakeCurrent()) return false;
    // 1024 entries hold 256 hit records of four words each, as EndPick reads them.
    buffer.assign(1024, 0);
    glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
    glRenderMode(GL_SELECT);
    GLint viewport[4] = {0, 0, width, height};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // GL's window y grows upward, so the mouse y is flipped; the pick region is 2 × 2 pixels
    // around that point.
    gluPickMatrix(x, height - y, 2, 2, viewport);
    gluPerspective(fieldOfView, static_cast<double>(width) / height, 0.1, 50);
    Camera();
    glInitNames();
    // Pushes a name slot so that glLoadName in DrawObject has an entry to replace.
    glPushName(0);
    return true;
}

int TMyOpenGL::EndPick(std::vector<unsigned>& buffer) {
    // Leaving select mode returns the number of hit records and restores the projection used by
    // SetupViewport.
    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfView, static_cast<double>(width) / height, 0.1, 50);
    glMatrixMode(GL_MODELVIEW);
    if (hits <= 0) return 0;
    // Records of one name each: count, minimum depth, maximum depth, name.
    unsigned bestDepth = 0;
    int name = 0;
    // Reads records as four words each (count, minimum depth, maximum depth, name) and keeps the
    // nearest; for records with depths 900 and 400 the second name wins.
    for (GLint i = 0; i < hits && i * 4 + 3 < static_cast<GLint>(buffer.size()); ++i) {
        const unsigned depth = buffer[i * 4 + 1];
        if (i == 0 || depth < bestDepth) {
            bestDepth = depth;
            name = static_cast<int>(buffer[i * 4 + 3]);
        }
    }
    return name;
}

namespace {

// True when the object's box lies wholly on the outer side of one plane of the volume that the
// matrix (projection × model-view, column-major) maps to clip space: it can give no hit.
bool OutsideVolume(const TObject3D& object, const GLdouble (&clip)[16]) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const auto& layer : object.layers)
        for (const auto& face : layer->faces)
            for (const Point3& v : face->vertices) {
                const double c[3] = {v.x, v.y, v.z};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c[k]);
                    hi[k] = std::max(hi[k], c[k]);
                }
            }
    // An object without faces can give no hit.
    if (lo[0] > hi[0]) return true;  // no faces
    Macierz4x4 m;
    const Macierz4x4 model = object.ModelTransform();
    Macierz4x4 view;
    std::copy(std::begin(clip), std::end(clip), view.m);
    MatrixMultiply(m, view, model);
    int outside[6] = {};
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {(corner & 1 ? hi[0] : lo[0]) * kMm, (corner & 2 ? hi[1] : lo[1]) * kMm,
                             (corner & 4 ? hi[2] : lo[2]) * kMm};
        double q[4];
        for (int r = 0; r < 4; ++r)
            q[r] = m[r] * p[0] + m[r + 4] * p[1] + m[r + 8] * p[2] + m[r + 12];
        for (int k = 0; k < 3; ++k) {
            outside[2 * k] += q[k] < -q[3];
            outside[2 * k + 1] += q[k] > q[3];
        }
    }
    // Same conservative test as SightOf but without a margin: a box straddling several planes
    // counts as inside and is drawn.
    return std::any_of(std::begin(outside), std::end(outside), [](int n) { return n == 8; });
}

}  // namespace

int TMyOpenGL::PickName(int x, int y) {
    std::vector<unsigned> buffer;
    if (!BeginPick(x, y, buffer)) return 0;
    // Objects that cannot reach the few pixels picked are left out: the selection buffer runs on
    // the processor, and a room holds far more faces than lie under the cursor.
    GLdouble projection[16], modelView[16], clip[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Column-major product projection × model-view: element (r, c) sums projection(r, k) ×
            // model-view(k, c) over k.
            clip[r + 4 * c] = 0;
            for (int k = 0; k < 4; ++k)
                clip[r + 4 * c] += projection[r + 4 * k] * modelView[k + 4 * c];
        }
    for (const auto& object : objects)
        if (object->visible && !OutsideVolume(*object, clip)) DrawObject(*object, true);
    return EndPick(buffer);
}

void TMyOpenGL::FrameMatrices(double projection[16], double modelView[16]) const {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Uses the far plane of RenderFrame, so projections agree with the frame as drawn; the pushes
    // and pops leave GL's matrices unchanged.
    gluPerspective(fieldOfView, static_cast<double>(width) / height, 0.1, 5000);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    Camera();
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    glPopMatrix();
}

bool TMyOpenGL::ScreenPointOf(const Vector3f& point, double& x, double& y) {
    if (!MakeCurrent()) return false;
    GLdouble projection[16], modelView[16];
    FrameMatrices(projection, modelView);
    const GLint viewport[4] = {0, 0, width, height};
    GLdouble wx = 0, wy = 0, wz = 0;
    // Model coordinates are scaled by kMm as when drawing; a failed projection returns false
    // without touching x or y.
    if (!gluProject(point.x * kMm, point.y * kMm, point.z * kMm, modelView, projection, viewport, &wx, &wy,
                    &wz))
        return false;
    x = wx;
    // Converts GL's bottom-up window y into top-down view coordinates.
    y = height - wy;
    // True only when the point lies within the depth range between the near and far planes.
    return wz >= 0 && wz <= 1;
}

bool TMyOpenGL::RayAt(int x, int y, Vector3f& nearPoint, Vector3f& farPoint) {
    if (!MakeCurrent() || width <= 0 || height <= 0) return false;
    GLdouble projection[16], modelView[16];
    FrameMatrices(projection, modelView);
    const GLint viewport[4] = {0, 0, width, height};
    GLdouble point[2][3] = {};
    // Window depths 0 and 1 give the points where the ray through the pixel meets the near and far
    // planes.
    for (int i = 0; i < 2; ++i)
        if (!gluUnProject(x, height - y, i, modelView, projection, viewport, &point[i][0], &point[i][1],
                          &point[i][2]))
            return false;
    const auto mm = [](const GLdouble* p) {
        return Vector3f{static_cast<float>(p[0] / kMm), static_cast<float>(p[1] / kMm),
                        static_cast<float>(p[2] / kMm)};
    };
    nearPoint = mm(point[0]);
    farPoint = mm(point[1]);
    return true;
}

void TMyOpenGL::PickSelect(int x, int y) {
    const int c = PickName(x, y);
    if (c != 0) {
        // Splits a name such as firstPickName + 2 into layer 2 and the object's base, which holds
        // while an object has fewer layers than kPickBaseStep.
        const int layer = c % kPickBaseStep, base = c - layer;
        // Picking the selected layer again clears the selection; a miss clears it too.
        if (base == selectedBase && layer == selectedLayer) {
            selectedBase = selectedLayer = -1;
        } else {
            selectedBase = base;
            selectedLayer = layer;
        }
    } else {
        selectedBase = selectedLayer = -1;
    }
    Redraw();
    // onSelect also gets -1, -1 when the selection was cleared.
    if (onSelect) onSelect(selectedBase, selectedLayer);
}

bool TMyOpenGL::PickSurface(int x, int y, TObject3D*& object, TObject3DLayer*& layer) {
    object = nullptr;
    layer = nullptr;
    if (!MakeCurrent()) return false;
    // Colour writes are masked during the pick pass and restored right after it.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const int c = PickName(x, y);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (c == 0) return false;
    const int index = c % kPickBaseStep;
    object = FindObject(c - index);
    if (!object) return false;
    layer = object->Layer(index);
    // object and layer are filled in for any hit, but true comes back only for walls and the
    // floor.
    return IsWall(*object) || IsFloor(*object);
}

int TMyOpenGL::PickTileFace(int x, int y, TObject3D* object, TObject3DLayer* layer) {
    if (!object) return -1;
    // With no layer given, the object's first layer is used.
    if (!layer) layer = object->Layer(0);
    if (!layer) return -1;
    std::vector<unsigned> buffer;
    if (!BeginPick(x, y, buffer)) return -1;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    object->PushModelTransform();
    layer->DrawMask();
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const int name = EndPick(buffer);
    // Name 0 means no hit; other names give name / 2 - 1, so name 6 gives 2 and names 2 and 3 both
    // give 0.
    return name != 0 ? name / 2 - 1 : -1;
}

}  // namespace ardelio
