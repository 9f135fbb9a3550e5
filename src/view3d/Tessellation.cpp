/*
 * Splits one polygon contour into triangles with the GLU tessellator. Each emitted vertex is
 * stamped with the current edge flag into an output object passed as polygon data.
 * TessellateToFaces then packs every three points into one four-corner face. The begin, end and
 * error events do nothing, so the caller learns of no failure except through the points returned.
 */
#include "view3d/Tessellation.h"

#include <GL/glu.h>

#include <array>

namespace ardelio {

namespace {

// Output of one tessellation: kept per call, so tessellating is re-entrant.
struct TessOutput {
    std::vector<Point3> points;
    bool edge = false;
};

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnError(GLenum, void*) {}

// GLU sends a flag only when it changes, so it is kept here and applied to every following vertex.
void GLAPIENTRY OnEdgeFlag(GLboolean flag, void* data) {
    static_cast<TessOutput*>(data)->edge = flag != 0;
}

void GLAPIENTRY OnVertex(void* vertex, void* data) {
    auto* out = static_cast<TessOutput*>(data);
    const auto* xyz = static_cast<const GLdouble*>(vertex);
    out->points.emplace_back(xyz[0], xyz[1], xyz[2], out->edge);
}

using Callback = void(GLAPIENTRY*)();

}  // namespace

std::vector<Point3> TessellatePolygon(const Point3* corners, std::size_t count) {
    TessOutput out;
    if (!corners || count == 0) return out.points;
    // GLU holds the vertex pointers until gluTessEndPolygon. The vector is sized once and never
    // grows, so those pointers stay valid.
    std::vector<std::array<GLdouble, 3>> coordinates(count);
    for (std::size_t i = 0; i < count; ++i)
        coordinates[i] = {corners[i].x, corners[i].y, corners[i].z};

    GLUtesselator* tess = gluNewTess();
    if (!tess) return out.points;
    // A zero normal makes GLU derive the plane from the contour, so a polygon in any orientation
    // works.
    gluTessNormal(tess, 0, 0, 0);
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&OnBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&OnEnd));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
    // With an edge-flag callback the tessellator emits independent triangles only.
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
    gluTessBeginPolygon(tess, &out);
    gluTessBeginContour(tess);
    for (auto& xyz : coordinates)
        gluTessVertex(tess, xyz.data(), xyz.data());
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return out.points;
}

std::vector<TFace3D> TessellateToFaces(const Point3* corners, std::size_t count) {
    const std::vector<Point3> points = TessellatePolygon(corners, count);
    // Corners that do not make up a whole triangle are dropped; a square of four corners gives six
    // points and two faces.
    const std::size_t triangles = points.size() / 3;
    std::vector<TFace3D> faces(triangles);
    for (std::size_t t = 0; t < triangles; ++t) {
        for (int i = 0; i < 3; ++i)
            faces[t].vertices[i] = points[t * 3 + i];
        faces[t].vertices[3] = points[t * 3 + 2];
    }
    return faces;
}

}  // namespace ardelio
