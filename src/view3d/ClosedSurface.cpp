/*
 * Decides whether an object's visible faces enclose space and face outwards by collecting every
 * face edge as a pair of quantised corners in both directions. On a closed, consistently wound
 * surface each directed edge is matched by the same edge run the other way, so the sorted forward
 * and backward lists are equal. The summed signed volume is positive only for outward winding.
 * IsOpaque separately checks both opacity values of each drawn layer.
 */
#include "view3d/ClosedSurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ardelio {

namespace {

using Corner = std::array<std::int64_t, 3>;
using Edge = std::array<std::int64_t, 6>;

// Snaps to a grid of 1/1024 mm, so 0.5 becomes 512 and corners closer than about half a step
// compare equal.
Corner Quantised(const Point3& p) {
    return {std::llround(p.x * 1024), std::llround(p.y * 1024), std::llround(p.z * 1024)};
}

Edge Join(const Corner& a, const Corner& b) {
    return {a[0], a[1], a[2], b[0], b[1], b[2]};
}

// Six times the signed volume of the tetrahedron of the origin and the triangle.
double Volume6(const Point3& a, const Point3& b, const Point3& c) {
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

}  // namespace

bool IsClosedOutwardSurface(const TObject3D& object) {
    std::vector<Edge> forward, backward;
    double volume = 0;
    for (const auto& layer : object.layers) {
        if (!layer->parameters.visible) continue;
        for (const auto& face : layer->faces) {
            const Point3* v = face->vertices;
            // Coordinates this large would not survive the quantisation.
            for (int i = 0; i < 4; ++i)
                if (!(std::fabs(v[i].x) < 1e12 && std::fabs(v[i].y) < 1e12 && std::fabs(v[i].z) < 1e12))
                    return false;
            // Each quad is split into the triangles (0,1,2) and (0,2,3). Over a closed surface
            // these signed volumes add up to six times the enclosed volume, whatever the origin.
            volume += Volume6(v[0], v[1], v[2]) + Volume6(v[0], v[2], v[3]);
            for (int i = 0; i < 4; ++i) {
                const Corner a = Quantised(v[i]), b = Quantised(v[(i + 1) % 4]);
                // An edge between coincident corners, as in a triangle stored as a quad, is
                // dropped so it does not need a partner.
                if (a == b) continue;
                forward.push_back(Join(a, b));
                backward.push_back(Join(b, a));
            }
        }
    }
    // The negated comparison also rejects a volume that is zero or NaN.
    if (forward.empty() || !(volume > 0)) return false;
    std::sort(forward.begin(), forward.end());
    std::sort(backward.begin(), backward.end());
    return forward == backward;
}

// True for an object without layers, and hidden layers never make it false.
bool IsOpaque(const TObject3D& object) {
    return std::all_of(object.layers.begin(), object.layers.end(), [](const LayerPtr& layer) {
        return !layer->parameters.visible ||
               (layer->parameters.opacity >= 100 && layer->parameters.opacity2 >= 100);
    });
}

}  // namespace ardelio
