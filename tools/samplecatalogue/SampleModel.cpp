/*
 * Builds simple solid models and draws them into bitmaps with a small software rasteriser.
 * ModelBuilder appends quads to its current layer and records each newly created layer's colour in
 * colours_. Render pairs those colours with layers by index. Render projects every quad through a
 * 3×3 view matrix and fills it as two depth-tested triangles. It then draws the flagged edges in a
 * second pass, so lines sit over the faces. RenderTopView and RenderPreview only choose the
 * matrix, scale, size and light before calling Render.
 */
#include "SampleModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "view3d/Face3D.h"
#include "view3d/Object3DLayer.h"

namespace ardelio::sample {

ModelBuilder::ModelBuilder() : model_(std::make_unique<TObject3D>()) {}

ModelBuilder& ModelBuilder::Layer(const std::string& name, Colour colour) {
    // An existing layer of that name is reused and its colour is left as it was. The colour
    // argument is then ignored and nothing is pushed to colours_.
    const int index = model_->FindLayer(name);
    if (index >= 0) {
        layer_ = model_->Layer(index);
        return *this;
    }
    layer_ = model_->AddLayer();
    layer_->SetName(name);
    layer_->parameters.colour = {RedOf(colour) / 255.0f, GreenOf(colour) / 255.0f, BlueOf(colour) / 255.0f};
    colours_.push_back(colour);
    return *this;
}

ModelBuilder& ModelBuilder::Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    // Without an earlier Layer call, the box goes onto a default KORPUS layer.
    if (!layer_) Layer("KORPUS", RgbColour(200, 190, 170));
    auto quad = [&](Point3 a, Point3 b, Point3 c, Point3 d) {
        // Every box side is a drawn line, unlike the facet seams of Ellipse.
        a.edge = b.edge = c.edge = d.edge = true;
        layer_->AddQuad(a, b, c, d);
    };
    // Six faces follow: bottom, top, front (y0), back (y1), left (x0) and right (x1). Each is
    // wound counter-clockwise as seen from outside.
    quad({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0});
    quad({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
    quad({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
    quad({x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0});
    quad({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0});
    quad({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
    return *this;
}

ModelBuilder& ModelBuilder::Cylinder(double cx, double cy, double z0, double z1, double radius,
                                     int segments) {
    return Ellipse(cx, cy, z0, z1, radius, radius, segments);
}

ModelBuilder& ModelBuilder::Ellipse(double cx, double cy, double z0, double z1, double rx, double ry,
                                    int segments) {
    if (!layer_) Layer("KORPUS", RgbColour(200, 190, 170));
    // Fewer than three segments enclose no area.
    segments = std::max(segments, 3);
    // Only the rims are drawn edges: the facets of a round body are no lines of it.
    auto at = [&](int i, double z, bool edge) {
        // Index segments maps to angle 2π, the same point as index 0, which closes the ring. For
        // example, with segments 4 and i 1 the angle is π/2, giving (cx, cy + ry).
        const double a = 2 * std::numbers::pi * i / segments;
        return Point3(cx + rx * std::cos(a), cy + ry * std::sin(a), z, edge);
    };
    const Point3 top(cx, cy, z1, false), bottom(cx, cy, z0, false);
    for (int i = 0; i < segments; ++i) {
        // An edge flag marks the side from that vertex to the next. So only the bottom rim (i to
        // i+1) and the top rim (i+1 to i) are drawn, not the vertical seams.
        layer_->AddQuad(at(i, z0, true), at(i + 1, z0, false), at(i + 1, z1, true), at(i, z1, false));
        // A cap facet is a triangle stored as a quad by repeating the last vertex. Render's second
        // triangle then has zero area and is skipped.
        layer_->AddQuad(top, at(i, z1, true), at(i + 1, z1, false), at(i + 1, z1, false));
        // The order is reversed against the top cap so the bottom faces downward.
        layer_->AddQuad(bottom, at(i + 1, z0, true), at(i, z0, false), at(i, z0, false));
    }
    return *this;
}

namespace {

struct Vertex {
    double u, v, depth;
};

// Larger depth is nearer the viewer. Depth starts at minus infinity, so the first fragment on a
// pixel always lands.
struct Raster {
    Bitmap bitmap;
    std::vector<double> depth;

    Raster(int width, int height)
        : bitmap(width, height, colours::White),
          depth(static_cast<std::size_t>(width) * height, -std::numeric_limits<double>::infinity()) {}

    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, Colour colour) {
        // This is twice the signed area. Near-zero triangles are dropped before the weights below
        // divide by it.
        const double area = (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u);
        if (std::abs(area) < 1e-9) return;
        // The bounding box is clamped to the bitmap, so off-picture parts cost nothing.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.u, b.u, c.u}))));
        const int x1 = std::min(bitmap.Width() - 1, static_cast<int>(std::ceil(std::max({a.u, b.u, c.u}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.v, b.v, c.v}))));
        const int y1 = std::min(bitmap.Height() - 1, static_cast<int>(std::ceil(std::max({a.v, b.v, c.v}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Barycentric weights are sampled at the pixel centre. Dividing by the signed area
                // makes them positive inside for either winding.
                const double w0 = ((b.u - px) * (c.v - py) - (b.v - py) * (c.u - px)) / area;
                const double w1 = ((c.u - px) * (a.v - py) - (c.v - py) * (a.u - px)) / area;
                const double w2 = 1 - w0 - w1;
                // The small tolerance keeps pixels on the shared diagonal of a quad's two
                // triangles.
                if (w0 < -1e-9 || w1 < -1e-9 || w2 < -1e-9) continue;
                const double d = w0 * a.depth + w1 * b.depth + w2 * c.depth;
                double& stored = depth[static_cast<std::size_t>(y) * bitmap.Width() + x];
                // Equal depth overwrites, so the later face wins a tie.
                if (d < stored) continue;
                stored = d;
                bitmap.SetPixel(x, y, colour);
            }
        }
    }

    void Line(const Vertex& a, const Vertex& b, Colour colour) {
        // The step count is the longer axis span plus one. For example, (0,0) to (10,3) gives 11
        // steps and 12 samples.
        const int steps = static_cast<int>(std::max(std::abs(b.u - a.u), std::abs(b.v - a.v))) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            const int x = static_cast<int>(a.u + (b.u - a.u) * t),
                      y = static_cast<int>(a.v + (b.v - a.v) * t);
            if (!bitmap.Contains(x, y)) continue;
            const double d = a.depth + (b.depth - a.depth) * t;
            double& stored = depth[static_cast<std::size_t>(y) * bitmap.Width() + x];
            // A line still shows up to 2 depth units behind the surface, so edges lying on their
            // own faces survive rounding. Depth is in model units, because toScreen scales only u
            // and v.
            if (d + 2.0 < stored) continue;
            // The max keeps a line slightly behind the surface from lowering the stored depth.
            stored = std::max(stored, d);
            bitmap.SetPixel(x, y, colour);
        }
    }
};

Colour Shade(Colour colour, double factor) {
    auto channel = [&](std::uint8_t c) {
        // Kept below the near-white band that the plan treats as background.
        return static_cast<std::uint8_t>(std::clamp(c * factor, 0.0, 232.0));
    };
    return RgbColour(channel(RedOf(colour)), channel(GreenOf(colour)), channel(BlueOf(colour)));
}

using Matrix = std::array<double, 9>;

// Renders with the view matrix (rows: screen right, screen down, towards the viewer), fitted
// into the picture with scale pixels per millimetre and a margin.
Bitmap Render(const TObject3D& model, const std::vector<Colour>& colours, const Matrix& m, double scale,
              int width, int height, double margin, const std::array<double, 3>& light) {
    // The smallest projected u and v are moved onto the margin. Depth is left unshifted.
    double minU = 1e300, minV = 1e300;
    auto project = [&](const Point3& p) {
        return Vertex{m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
                      m[6] * p.x + m[7] * p.y + m[8] * p.z};
    };
    for (const auto& layer : model.layers)
        for (const auto& face : layer->faces)
            for (const Point3& p : face->vertices) {
                const Vertex v = project(p);
                minU = std::min(minU, v.u);
                minV = std::min(minV, v.v);
            }
    Raster raster(width, height);
    auto toScreen = [&](const Point3& p) {
        Vertex v = project(p);
        v.u = (v.u - minU) * scale + margin;
        v.v = (v.v - minV) * scale + margin;
        return v;
    };
    for (std::size_t l = 0; l < model.layers.size(); ++l) {
        // Layers without a recorded colour are drawn grey.
        const Colour base = l < colours.size() ? colours[l] : RgbColour(180, 180, 180);
        for (const auto& face : model.layers[l]->faces) {
            const Point3& n = face->normal;
            // nx is the normal's component towards the viewer.
            const double nx = m[6] * n.x + m[7] * n.y + m[8] * n.z;
            // The absolute value lights a face the same whichever way its normal points.
            const double lit = std::abs(n.x * light[0] + n.y * light[1] + n.z * light[2]);
            // The factor ranges from 0.55 to 1.0. For example, lit 1 gives 1.0 when facing the
            // viewer and 0.91 when facing away.
            const Colour colour = Shade(base, 0.55 + 0.45 * lit * (nx < 0 ? 0.8 : 1.0));
            const Vertex a = toScreen(face->vertices[0]), b = toScreen(face->vertices[1]),
                         c = toScreen(face->vertices[2]), d = toScreen(face->vertices[3]);
            // Every quad is split along its a–c diagonal. This reads four vertices from every
            // face.
            raster.Triangle(a, b, c, colour);
            raster.Triangle(a, c, d, colour);
        }
    }
    // Edges are drawn after all faces, so each depth test sees the finished surface.
    for (std::size_t l = 0; l < model.layers.size(); ++l) {
        const Colour base = l < colours.size() ? colours[l] : RgbColour(180, 180, 180);
        for (const auto& face : model.layers[l]->faces)
            for (int i = 0; i < 4; ++i)
                if (face->vertices[i].edge)
                    raster.Line(toScreen(face->vertices[i]), toScreen(face->vertices[(i + 1) % 4]),
                                Shade(base, 0.45));
    }
    return std::move(raster.bitmap);
}

}  // namespace

Bitmap RenderTopView(const TObject3D& model, const std::vector<Colour>& colours, double pixelsPerMm) {
    // maxX and maxY start at 0, so the measured extent always reaches the origin.
    double maxX = 0, maxY = 0, minX = 1e300, minY = 1e300;
    for (const auto& layer : model.layers)
        for (const auto& face : layer->faces)
            for (const Point3& p : face->vertices) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
    // Each side is at least 8 pixels. For example, 600 mm at 0.5 px/mm gives 300 px.
    const int width = std::max(8, static_cast<int>(std::lround((maxX - minX) * pixelsPerMm)));
    const int height = std::max(8, static_cast<int>(std::lround((maxY - minY) * pixelsPerMm)));
    // The scale maps the extent onto width minus 1, so the far edge lands on the last pixel. A 1
    // mm floor avoids dividing by zero, so 600 mm into 300 px gives 299/600.
    const double scale =
        std::min((width - 1) / std::max(maxX - minX, 1.0), (height - 1) / std::max(maxY - minY, 1.0));
    // Screen down is minus y; looking down the z axis.
    const Matrix top = {1, 0, 0, 0, -1, 0, 0, 0, 1};
    return Render(model, colours, top, scale, width, height, 0, {0.3, -0.4, 0.87});
}

Bitmap RenderPreview(const TObject3D& model, const std::vector<Colour>& colours, int size) {
    // The camera sits to the front left, above; depth grows towards it.
    std::array<double, 3> d = {-0.55, -0.75, 0.55};
    // The length is about 1.08 before normalising.
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& c : d)
        c /= dl;
    // This gives a horizontal right vector perpendicular to the view direction. It is undefined
    // only if the view looked straight down.
    std::array<double, 3> r = {-d[1], d[0], 0};  // up × towards-camera
    const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    r[0] /= rl, r[1] /= rl;
    // u is d × r, the screen up direction.
    const std::array<double, 3> u = {d[1] * r[2] - d[2] * r[1], d[2] * r[0] - d[0] * r[2],
                                     d[0] * r[1] - d[1] * r[0]};
    // The second row is negated because screen v grows downward.
    const Matrix view = {r[0], r[1], r[2], -u[0], -u[1], -u[2], d[0], d[1], d[2]};
    double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
    for (const auto& layer : model.layers)
        for (const auto& face : layer->faces)
            for (const Point3& p : face->vertices) {
                const double pu = view[0] * p.x + view[1] * p.y + view[2] * p.z;
                const double pv = view[3] * p.x + view[4] * p.y + view[5] * p.z;
                minU = std::min(minU, pu), maxU = std::max(maxU, pu), minV = std::min(minV, pv),
                maxV = std::max(maxV, pv);
            }
    const double margin = size * 0.06;
    // The longer projected side sets one scale for both axes, so proportions are kept. For
    // example, size 256 leaves 256 − 2×15.36 = 225.28 px.
    const double extent = std::max({maxU - minU, maxV - minV, 1.0});
    const double scale = (size - 2 * margin) / extent;
    Bitmap picture = Render(model, colours, view, scale, size, size, margin, {-0.4, -0.6, 0.7});
    // Centre the model in the square.
    const int usedW = static_cast<int>((maxU - minU) * scale + 2 * margin);
    const int usedH = static_cast<int>((maxV - minV) * scale + 2 * margin);
    Bitmap centred(size, size, colours::White);
    centred.Draw((size - usedW) / 2, (size - usedH) / 2, picture);
    return centred;
}

}  // namespace ardelio::sample
