// The floor that mirrors the furniture and the shadows cast straight down onto it, both confined
// to the floor by the stencil buffer and compiled into display lists of the view.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "view3d/MyOpenGL.h"
#include "view3d/TextCase.h"

namespace ardelio {

namespace {

// Reflection through the plane z = 0.
constexpr GLfloat kMirrorMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
// Reflections are shortened to 70% and start 35 mm below the floor.
constexpr double kReflectionScale = 0.7;
constexpr double kReflectionOffset = 0.05;
// The shadow is the floor drawn again 15 mm higher, against depth fighting.
constexpr double kShadowLift = 0.015;

const Vector3f kShadowPlane[3] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}};
constexpr std::array<float, 4> kShadowLight = {0, 0, 10, 0};

}  // namespace

std::array<float, 16> ShadowMatrix(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2,
                                   const std::array<float, 4>& light) {
    const float ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
    const float bx = p1.x - p2.x, by = p1.y - p2.y, bz = p1.z - p2.z;
    float n[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length != 0)
        for (float& c : n)
            c /= length;
    const float plane[4] = {n[0], n[1], n[2], -(n[0] * p0.x + n[1] * p0.y + n[2] * p0.z)};
    const float dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];
    std::array<float, 16> s{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s[r + 4 * c] = (r == c ? dot : 0.0f) - light[r] * plane[c];
    return s;
}

void TMyOpenGL::DrawFloorPass() {
    if (!mirrorFloor) {
        if (const TObject3D* floor = FindObjectNamed("PODLOGA"); floor && floor->visible) {
            floor->PushModelTransform();
            for (const auto& layer : floor->layers)
                layer->Draw(false);
            glPopMatrix();
        }
        return;
    }
    BuildObjectLists();
    if (floorList < 0) {
        const GLuint lists = glGenLists(2);
        if (lists == 0) return;
        floorList = static_cast<int>(lists);
        glNewList(lists, GL_COMPILE);
        CompileFloorReflection();
        glEndList();
        glNewList(lists + 1, GL_COMPILE);
        CompileFloorOverReflection();
        glEndList();
    }
    glCallList(static_cast<GLuint>(floorList));
    // The reflection of what the mirrored camera cannot see costs time and shows nothing.
    Macierz4x4 mirror;
    const double mirrorView[16] = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -kReflectionScale, 0, 0, 0, -kReflectionScale * kReflectionOffset, 1};
    std::copy(std::begin(mirrorView), std::end(mirrorView), mirror.m);
    Macierz4x4 view;
    MatrixMultiply(view, frameView_, mirror);
    for (const ObjectLists& entry : objectLists_)
        if (entry.inReflection && SightOf(entry, frameProjection_, view) != Sight::Outside)
            glCallList(entry.both);
    glCallList(static_cast<GLuint>(floorList) + 1);
}

void TMyOpenGL::CompileFloorReflection() const {
    const TObject3D* floor = FindObjectNamed("PODLOGA");
    if (floor && !floor->visible) floor = nullptr;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    if (floor) {
        floor->PushModelTransform();
        for (const auto& layer : floor->layers)
            layer->Draw(false);
        glPopMatrix();
    }

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPushMatrix();
    glMultMatrixf(kMirrorMatrix);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glScaled(1, 1, kReflectionScale);
    glTranslated(0, 0, kReflectionOffset);
    glDisable(GL_DEPTH_TEST);
    // The objects follow, each from its own list, then CompileFloorOverReflection.
}

void TMyOpenGL::CompileFloorOverReflection() const {
    glPopMatrix();
    glPopAttrib();
    const TObject3D* floor = FindObjectNamed("PODLOGA");
    if (floor && floor->visible) {
        floor->PushModelTransform();
        for (const auto& layer : floor->layers)
            layer->DrawReflection(reflectionFactor);
        glPopMatrix();
    }
}

void TMyOpenGL::DrawShadowPass() {
    BuildObjectLists();
    if (shadowList < 0) {
        shadowList = static_cast<int>(glGenLists(1));
        if (shadowList == 0) {
            shadowList = -1;
            return;
        }
        glNewList(static_cast<GLuint>(shadowList), GL_COMPILE);
        CompileShadow();
        glEndList();
    }
    glCallList(static_cast<GLuint>(shadowList));
}

void TMyOpenGL::CompileShadow() const {
    const std::array<float, 16> s =
        ShadowMatrix(kShadowPlane[0], kShadowPlane[1], kShadowPlane[2], kShadowLight);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_STENCIL_TEST);
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 1, 1);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    glPushMatrix();
    glScaled(1, 1, 0.05);
    glMultMatrixf(s.data());
    glDisable(GL_DEPTH_TEST);
    // Only the stencil is written here, so light costs time and changes nothing; and a flattened
    // face covers the same pixels from either side, so drawing each face once without culling
    // marks exactly what the face and its reverse would mark with culling.
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    // A closed solid flattens into faces that turn towards the eye, covering its whole shadow,
    // and faces that turn away, covering it again (the faces along the light cover nothing):
    // culling keeps one cover.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const TObject3D& object = *objects[i];
        if (!object.visible || !object.castsShadow) continue;
        const bool closed =
            i < objectLists_.size() && objectLists_[i].object == &object && objectLists_[i].front != 0;
        if (closed) glEnable(GL_CULL_FACE);
        object.PushModelTransform();
        for (const auto& layer : object.layers)
            layer->Draw(true);
        glPopMatrix();
        if (closed) glDisable(GL_CULL_FACE);
    }
    glPopMatrix();

    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    if (const TObject3D* floor = FindObjectNamed("PODLOGA"); floor && floor->visible) {
        glTranslated(0, 0, kShadowLift);
        floor->PushModelTransform();
        for (const auto& layer : floor->layers)
            layer->DrawShadow(singleSided);
        glPopMatrix();
        glTranslated(0, 0, -kShadowLift);
    }
    glPopAttrib();
}

}  // namespace ardelio
