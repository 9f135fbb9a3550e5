/*
 * Keeps one layer's quad faces and everything derived from them: it adds faces, transforms their
 * corners in place, recomputes flat or smoothed normals, projects box-mapped texture coordinates,
 * and draws the quads in OpenGL immediate mode. The layer owns its faces through unique_ptr.
 * Normals and texture coordinates live on each face and are read back at draw time, so SetNormals
 * and BoxMapping must run again after Scale, Rotate or MirrorX. Box() feeds both BoxMapping and
 * DrawBox. Every draw mode reads parameters for visibility, colour, opacity and texture, sets its
 * GL state, then emits the shared quad list.
 */
#include "view3d/Object3DLayer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "GlobalClasses/UtilFunctions.h"
#include "view3d/DebugOutput.h"
#include "view3d/SmoothNormals.h"
#include "view3d/TextCase.h"
#include "view3d/TextureManager.h"

namespace ardelio {

namespace {

// Applied to every position sent to OpenGL, so stored millimetres reach the view 1000 times
// smaller: a height of 2600 is drawn at 2.6.
constexpr double kMm = 0.001;

double Dot(const Point3& a, const Point3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Bounding box over every corner with float running extremes starting at ±100000.
struct FloatBox {
    float minX = 100000, minY = 100000, minZ = 100000;
    float maxX = -100000, maxY = -100000, maxZ = -100000;
};

// With no faces the start values survive, giving min 100000 and max −100000, so Box() then reports
// x0 > x1 and a negative span. Corners are narrowed to float before they are compared.
FloatBox BoxOf(const std::vector<std::unique_ptr<TFace3D>>& faces) {
    FloatBox box;
    for (const auto& face : faces) {
        for (const auto& v : face->vertices) {
            const float x = static_cast<float>(v.x), y = static_cast<float>(v.y), z = static_cast<float>(v.z);
            box.minX = std::min(box.minX, x);
            box.minY = std::min(box.minY, y);
            box.minZ = std::min(box.minZ, z);
            box.maxX = std::max(box.maxX, x);
            box.maxY = std::max(box.maxY, y);
            box.maxZ = std::max(box.maxZ, z);
        }
    }
    return box;
}

enum class Axis { X, Y, Z };

// The axis the face looks along most: smallest angle between the normal and the axis, a
// back-facing angle folded by π; ties go to the earlier axis, x when none qualifies.
Axis ChooseAxis(const Point3& n) {
    // The angle acos(c) folded by π above π/2 + 0.3 is acos(c) for c ≥ cos(π/2 + 0.3) and acos(−c)
    // below: the smallest angle is the largest of those arguments, so no acos is needed.
    const double kFoldCosine = -0.29552020666133955;  // cos(π/2 + 0.3)
    const double length = std::sqrt(Dot(n, n));
    // A zero-length or NaN normal fails this test and maps to X.
    if (!(length > 0)) return Axis::X;
    const double components[3] = {n.x, n.y, n.z};
    double best = 0;
    Axis chosen = Axis::X;
    bool found = false;
    for (int a = 0; a < 3; ++a) {
        const double c = components[a] / length;
        // After normalising, only NaN can fail this range, since NaN fails both comparisons.
        if (!(c > -1.01 && c < 1.01)) continue;
        // Example: the normal (0,0,−1) gives c = −1 for z, which is below the fold, so folded = 1
        // and a downward face still picks Z. With c = −0.2 the value is above the fold and stays
        // −0.2.
        const double folded = c >= kFoldCosine ? c : -c;
        // The strict comparison keeps the earlier axis on ties.
        if (!found || folded > best) {
            best = folded;
            chosen = static_cast<Axis>(a);
            found = true;
        }
    }
    return chosen;
}

// The normal must be set before glVertex, because OpenGL attaches the current normal and texture
// coordinate when the vertex is issued. A normalSign of −1 turns the normal round for the back
// copy.
void Vertex(const TFace3D& face, int i, double normalSign) {
    const Point3& n = face.vertexNormals[i];
    glNormal3d(n.x * normalSign, n.y * normalSign, n.z * normalSign);
    glTexCoord2d(face.texCoords[i].x, face.texCoords[i].y);
    const Point3& v = face.vertices[i];
    glVertex3d(v.x * kMm, v.y * kMm, v.z * kMm);
}

}  // namespace

bool IsMirrorLayerName(std::string_view name) {
    // Upper-casing first makes the match ignore the case of ASCII letters.
    return UpperCaseAscii(name).find("LUST") != std::string::npos;
}

bool IsGlassLayerName(std::string_view name) {
    const std::string upper = UpperCaseAscii(name);
    // The mirror test comes first, so a name that would match both is never treated as glass.
    if (upper.find("LUST") != std::string::npos) return false;
    if (upper.ends_with("-S")) return true;
    // Both forms of the Polish letter are listed because the upper-casing only changes ASCII
    // letters.
    for (const char* part : {"SZYB", "SZKL", "SZK\u0141", "SZK\u0142", "PUSTAK"})
        if (upper.find(part) != std::string::npos) return true;
    return false;
}

void TObject3DLayer::Reset(bool keepFaces) {
    // Clearing destroys the faces, so references returned earlier by AddFace or AddQuad no longer
    // refer to anything.
    if (!keepFaces) faces.clear();
    parameters = TLayerParameters{};
}

TFace3D& TObject3DLayer::AddQuad(const Point3& a, const Point3& b, const Point3& c, const Point3& d) {
    auto face = std::make_unique<TFace3D>(a, b, c, d);
    // Computing the normal before storing means every face added here already has a flat normal
    // when it is drawn.
    face->ComputeNormal();
    return AddFace(std::move(face));
}

TFace3D& TObject3DLayer::AddFace(std::unique_ptr<TFace3D> face) {
    faces.push_back(std::move(face));
    // The returned reference stays valid while the face remains in the layer: the unique_ptr keeps
    // the face at one address even when the vector reallocates.
    return *faces.back();
}

TFace3D& TObject3DLayer::AddFace(const TFace3D& face) {
    return AddFace(std::make_unique<TFace3D>(face));
}

// Normals and texture coordinates are left as they were; non-uniform factors change face
// directions, so call SetNormals afterwards.
void TObject3DLayer::Scale(const Vector3f& factors) {
    for (auto& face : faces) {
        for (auto& v : face->vertices) {
            v.x *= factors.x;
            v.y *= factors.y;
            v.z *= factors.z;
        }
    }
}

void TObject3DLayer::Rotate(const Vector3f& angles, const Point3* centre) {
    Macierz4x4 matrix;
    const Point3 c = centre ? *centre : Point3(0, 0, 0);
    MatrixRotateAbout(matrix, angles.x, angles.y, angles.z, c.x, c.y, c.z);
    for (auto& face : faces) {
        for (auto& v : face->vertices) {
            // Corners pass through float for the transform, so each coordinate keeps only about 7
            // significant digits.
            Vector3f p{static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
            MatrixTransformPoint(matrix, p);
            v.x = p.x;
            v.y = p.y;
            v.z = p.z;
        }
    }
}

void TObject3DLayer::MirrorX(double x0) {
    for (auto& face : faces) {
        for (auto& v : face->vertices)
            v.x = 2 * x0 - v.x;
        // The normal is recomputed from the mirrored corners, which discards any smoothing until
        // SetSmoothNormals runs again.
        face->ComputeNormal();
    }
}

void TObject3DLayer::SetNormals(bool smooth) {
    if (smooth)
        SetSmoothNormals();
    else
        SetFlatNormals();
}

void TObject3DLayer::SetFlatNormals() {
    for (auto& face : faces)
        face->ComputeNormal();
}

void TObject3DLayer::SetSmoothNormals() {
    // Starting from freshly computed flat normals means smoothing does not build on a previous
    // pass.
    SetFlatNormals();
    // Corner k = 4·face + corner, ordered by position with Point3Sort (greatest first) and equal
    // positions by k: the order in which a multimap of the insertions would walk them.
    struct Corner {
        double x, y, z;
        int k;
    };
    // Every face contributes four corners, so k / 4 and k % 4 recover the face and the corner.
    std::vector<Corner> corners;
    corners.reserve(faces.size() * 4);
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (int c = 0; c < 4; ++c) {
            const Point3& v = faces[f]->vertices[c];
            corners.push_back({v.x, v.y, v.z, static_cast<int>(f * 4 + c)});
        }
    auto before = [](const Corner& a, const Corner& b) {
        if (a.x != b.x) return a.x > b.x;
        if (a.y != b.y) return a.y > b.y;
        return a.z > b.z;
    };
    // Example: corners at (2,0,0) with k 0, (1,0,0) with k 5 and (1,0,0) with k 2 sort as k 0, 2,
    // 5. Equal positions become contiguous, in insertion order.
    std::sort(corners.begin(), corners.end(), [&](const Corner& a, const Corner& b) {
        if (before(a, b)) return true;
        if (before(b, a)) return false;
        return a.k < b.k;
    });

    auto normalOf = [&](int k) -> Point3& { return faces[k / 4]->vertexNormals[k % 4]; };
    // Beyond this many corners at one position the pairwise walk would take minutes.
    constexpr std::size_t kLargeGroup = 64;
    std::vector<CornerNormal> group;
    for (std::size_t begin = 0; begin < corners.size();) {
        std::size_t end = begin + 1;
        // Only exactly equal positions group together; corners that differ in the last bit are
        // smoothed separately.
        while (end < corners.size() && !before(corners[begin], corners[end]))
            ++end;
        // A corner alone at its position keeps its flat normal.
        if (end - begin > 1) {
            group.clear();
            for (std::size_t m = begin; m < end; ++m) {
                const Point3& n = normalOf(corners[m].k);
                group.push_back({n.x, n.y, n.z});
            }
            if (group.size() > kLargeGroup)
                SmoothGroupNormalsByClass(group, parameters.smoothThreshold);
            else
                SmoothGroupNormals(group, parameters.smoothThreshold);
            // The values are written back by the same index, because group[m − begin] was filled
            // from corners[m].
            for (std::size_t m = begin; m < end; ++m) {
                Point3& n = normalOf(corners[m].k);
                const CornerNormal& g = group[m - begin];
                n.x = g.x;
                n.y = g.y;
                n.z = g.z;
            }
        }
        begin = end;
    }
}

// Each float extreme goes through TruncateToInt. dz holds the span rather than the top.
LayerBox TObject3DLayer::Box() const {
    const FloatBox box = BoxOf(faces);
    LayerBox b;
    b.x0 = TruncateToInt(box.minX);
    b.x1 = TruncateToInt(box.maxX);
    b.y0 = TruncateToInt(box.minY);
    b.y1 = TruncateToInt(box.maxY);
    b.z0 = TruncateToInt(box.minZ);
    // Example: minZ 10.7 and maxZ 860.2 give dz from 849.5, and the top is z0 + dz.
    b.dz = TruncateToInt(std::fabs(box.maxZ - box.minZ));
    return b;
}

// Each face is projected onto the plane across its dominant axis, measured from the box's minimum
// corner. The texture size is also recorded for later readers.
void TObject3DLayer::BoxMapping(int textureWidthMm, int textureHeightMm) {
    textureWidth = textureWidthMm;
    textureHeight = textureHeightMm;
    const LayerBox box = Box();
    const float sx = static_cast<float>(box.x1) - static_cast<float>(box.x0);
    const float sy = static_cast<float>(box.y1) - static_cast<float>(box.y0);
    // This is the box top rather than its height; the two agree only when z0 is 0. For example, z0
    // 100 and dz 800 give 900.
    const float sz = static_cast<float>(box.z0) + static_cast<float>(box.dz);
    const std::string& name = parameters.name;
    const bool wall = name.starts_with("SCIANA") || name.starts_with("TILE_INSERT");
    bool mirrored = false;
    float k = 0;

    for (auto& face : faces) {
        const Axis axis = ChooseAxis(face->normal);
        float b = static_cast<float>(textureWidthMm), d = static_cast<float>(textureHeightMm);
        // A zero size logs a diagnostic and divides by 1 instead. The axis cases below then
        // replace b or d with the box span, which stretches one copy across the face.
        if (b == 0) {
            DebugDiagnostic("TObject3DLayer::BoxMapping", 683,
                            "Bad texture width parameter, it can't be NULL !");
            b = 1;
        }
        if (d == 0) {
            DebugDiagnostic("TObject3DLayer::BoxMapping", 691,
                            "Bad texture height parameter, it can't be NULL !");
            d = 1;
        }
        // Once any wall face meets this condition, mirrored stays true for every later face,
        // because nothing resets it inside the loop.
        if (wall && (face->vertices[0].x - face->vertices[1].x >= 1 ||
                     face->vertices[0].y - face->vertices[1].y >= 1))
            mirrored = true;
        // r counts texture repeats across the span and is the offset that reverses s on mirrored
        // faces. For example, sx 3000 and b 600 give r = 5.
        float r = (sx != 0 ? sx : sy) / b;
        // A positive surfaceLength replaces both values, measuring repeats along the true wall
        // length instead of the box span.
        if (surfaceLength > 0) {
            k = b / surfaceLength;
            r = surfaceLength / b;
        }
        // A Z face is turned when sx is at least half of sy; turning swaps which span feeds s and
        // which feeds t.
        const bool turned = axis == Axis::Z && sy * 0.5f <= sx;

        for (int c = 0; c < 4; ++c) {
            const Point3& v = face->vertices[c];
            const float dx = static_cast<float>(v.x - box.x0);
            const float dy = static_cast<float>(v.y - box.y0);
            const float dz = static_cast<float>(v.z - box.z0);
            // u runs along the first span, v along the second.
            float spanU = 0, spanV = 0, du = 0, dv = 0;
            switch (axis) {
                case Axis::X:
                    if (textureWidthMm == 0) b = sy;
                    if (textureHeightMm == 0) d = sz;
                    spanU = sy, du = dy, spanV = sz, dv = dz;
                    break;
                case Axis::Y:
                    if (textureWidthMm == 0) b = sx;
                    if (textureHeightMm == 0) d = sz;
                    spanU = sx, du = dx, spanV = sz, dv = dz;
                    break;
                case Axis::Z:
                    if (textureWidthMm == 0) b = sx;
                    if (textureHeightMm == 0) d = sy;
                    spanU = sx, du = dx, spanV = sy, dv = dy;
                    break;
            }
            // With h = b/spanU and i = du/spanU, s = i/k reduces to du/b when k = h. Example: du
            // 1500, spanU 3000 and b 600 give h 0.2, i 0.5 and s 2.5, which is 1500 mm over a 600
            // mm texture.
            const float h = spanU != 0 ? b / spanU : 0, i = spanU != 0 ? du / spanU : 0;
            const float l = spanV != 0 ? d / spanV : 0, m = spanV != 0 ? dv / spanV : 0;
            float s = 0, t = 0;
            if (!turned) {
                if (h != 0) {
                    // k keeps the first nonzero h for every later corner and face, unless
                    // surfaceLength has set it.
                    if (k == 0) k = h;
                    s = mirrored ? r - i / k : i / k;
                }
                // t = m/l reduces to dv/d.
                t = l != 0 ? m / l : 0;
            } else {
                // When turned, t = du/b and s = dv/d.
                t = h != 0 ? i / h : 0;
                s = l != 0 ? m / l : 0;
            }
            face->texCoords[c] = Point3(s, t, 0, false);
        }
    }
}

double TObject3DLayer::Area(double unitFactor) const {
    double sum = 0;
    for (const auto& face : faces)
        sum += face->Area();
    // A unit factor of 0 divides by 1 instead.
    return sum / (unitFactor == 0 ? 1 : unitFactor);
}

std::string TObject3DLayer::TextureName() const {
    // Without a manager there is nothing to look the id up in, so the name is empty.
    if (!parameters.textureManager) return {};
    return parameters.textureManager->NameOf(parameters.textureId);
}

void TObject3DLayer::DrawFaces(bool singleSided) const {
    // All faces go in one glBegin block. In two-sided mode each face is followed by a reversed
    // copy with negated normals, so its back is lit and is kept under back-face culling.
    glBegin(GL_QUADS);
    for (const auto& face : faces) {
        for (int i = 0; i < 4; ++i)
            Vertex(*face, i, 1);
        if (!singleSided)
            for (int i = 3; i >= 0; --i)
                Vertex(*face, i, -1);
    }
    glEnd();
}

void TObject3DLayer::Draw(bool singleSided) const {
    if (!parameters.visible) return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The blend function is always set, but blending is switched on only when either opacity is
    // below 100.
    if (parameters.opacity < 100 || parameters.opacity2 < 100) glEnable(GL_BLEND);
    // Example: opacity 70 with opacity2 100 gives alpha 0.7; opacity2 40 would override it and
    // give 0.4.
    const float alpha = parameters.opacity2 < 100 ? parameters.opacity2 * 0.01f : parameters.opacity * 0.01f;
    const Vector3f& colour = parameters.colour;
    glColor4f(colour.x, colour.y, colour.z, alpha);
    // When textured, the colour becomes white with the same alpha, so the layer colour does not
    // tint the texture.
    if (IsTextured()) {
        parameters.textureManager->Bind(parameters.textureId);
        glColor4f(1, 1, 1, alpha);
        glEnable(GL_TEXTURE_2D);
    }
    // These material values apply to front faces only.
    const GLfloat ambient[] = {0.25f, 0.25f, 0.25f, 0.4f};
    const GLfloat diffuse[] = {0.4f, 0.4f, 0.4f, 0.5f};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 0.5f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 76.8f);
    DrawFaces(singleSided);
    if (IsTextured()) parameters.textureManager->Unbind();
}

void TObject3DLayer::DrawShadow(bool singleSided) const {
    if (!parameters.visible) return;
    // Unbinding the texture leaves only the fixed dark, translucent colour on the faces.
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.1f, 0.1f, 0.1f, 0.3f);
    DrawFaces(singleSided);
    glDisable(GL_BLEND);
}

void TObject3DLayer::DrawReflection(float factor) const {
    if (!parameters.visible) return;
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float f = factor;
    const Vector3f& colour = parameters.colour;
    glColor4f(colour.x, colour.y, colour.z, f);
    if (IsTextured()) {
        parameters.textureManager->Bind(parameters.textureId);
        glColor4f(1, 1, 1, f);
        glEnable(GL_TEXTURE_2D);
    }
    // Reflections are always drawn two-sided, whatever the caller's mode.
    DrawFaces(false);
    if (IsTextured()) parameters.textureManager->Unbind();
    glDisable(GL_BLEND);
}

void TObject3DLayer::DrawMask() const {
    if (!parameters.visible) return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // Pick names restart at 1 on each call. glLoadName is not allowed inside glBegin/glEnd, so
    // each face gets its own block.
    GLuint pickName = 1;
    for (const auto& face : faces) {
        glLoadName(pickName++);
        glBegin(GL_QUADS);
        for (int i = 0; i < 4; ++i)
            Vertex(*face, i, 1);
        glEnd();
    }
}

void TObject3DLayer::DrawBox(const Vector3f& colour, float lineWidth) const {
    if (!parameters.visible) return;
    const LayerBox b = Box();
    // The box corners are converted to drawing units the same way as the vertices.
    const double x0 = b.x0 * kMm, x1 = b.x1 * kMm, y0 = b.y0 * kMm, y1 = b.y1 * kMm;
    const double zLow = b.z0 * kMm, zHigh = (static_cast<double>(b.z0) + b.dz) * kMm;
    glColor3f(colour.x, colour.y, colour.z);
    glLineWidth(lineWidth);
    // Two rectangles are drawn at the bottom and the top, and the four vertical edges below join
    // them.
    for (const double z : {zLow, zHigh}) {
        glBegin(GL_LINE_LOOP);
        glVertex3d(x0, y0, z);
        glVertex3d(x1, y0, z);
        glVertex3d(x1, y1, z);
        glVertex3d(x0, y1, z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x1, y1}, std::pair{x0, y1}}) {
        glVertex3d(x, y, zLow);
        glVertex3d(x, y, zHigh);
    }
    glEnd();
}

}  // namespace ardelio
