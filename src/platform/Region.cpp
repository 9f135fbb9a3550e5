// Region on QRegion. QRegion is implicitly shared, so copies are cheap.

#include "platform/Region.h"

#include <algorithm>
#include <cmath>

#include <QRect>
#include <QRegion>

namespace ardelio {

struct Region::Impl {
    QRegion region;
};

namespace {

const QRegion& EmptyQRegion() {
    static const QRegion empty;
    return empty;
}

QRect ToQRect(const PlanRect& rect) {
    const PlanRect r{ClampPlanCoordinate(rect.left), ClampPlanCoordinate(rect.top),
                     ClampPlanCoordinate(rect.right), ClampPlanCoordinate(rect.bottom)};
    return r.IsEmpty() ? QRect() : QRect(r.left, r.top, r.Width(), r.Height());
}

PlanRect FromQRect(const QRect& r) {
    if (r.isEmpty()) return {};
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

// Used by the other Qt backends of this folder (canvas); declared there.
const QRegion& ToQRegion(const Region& region) {
    return region.impl() ? region.impl()->region : EmptyQRegion();
}

Region::Region() = default;
Region::~Region() = default;
Region::Region(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Region Region::FromImpl(std::unique_ptr<Impl> impl) {
    return Region(std::move(impl));
}
Region::Region(const Region& other) : impl_(other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr) {}
Region::Region(Region&& other) noexcept = default;
Region& Region::operator=(const Region& other) {
    if (this != &other) impl_ = other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr;
    return *this;
}
Region& Region::operator=(Region&& other) noexcept = default;

Region Region::Empty() {
    return Region(std::make_unique<Impl>());
}

Region Region::Rectangle(const PlanRect& rect) {
    return Region(std::make_unique<Impl>(Impl{QRegion(ToQRect(rect))}));
}

namespace {

struct Edge {
    double x0, y0, slope;  // x at row y is x0 + (y - y0) · slope
    int top, bottom;       // rows top <= y < bottom cross the edge
    int direction;         // +1 downwards, −1 upwards
};

struct Crossing {
    double x;
    int direction;
};

// Scan conversion with the sampling rule of Windows and X polygon regions: pixel (x, y) is in
// when the point (x, y) is inside, a point on a left or top edge counting as inside and one on a
// right or bottom edge as outside. Each row's spans become rectangles, top to bottom.
std::vector<PlanRect> PolygonRows(std::span<const PlanPoint> points, PolygonFill fill, int limit) {
    std::vector<Edge> edges;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PlanPoint& a = points[i];
        const PlanPoint& b = points[(i + 1) % points.size()];
        const double ax = std::clamp(a.x, -limit, limit), ay = std::clamp(a.y, -limit, limit);
        const double bx = std::clamp(b.x, -limit, limit), by = std::clamp(b.y, -limit, limit);
        if (ay == by) continue;
        const bool down = ay < by;
        const double x0 = down ? ax : bx, y0 = down ? ay : by, x1 = down ? bx : ax, y1 = down ? by : ay;
        edges.push_back(
            {x0, y0, (x1 - x0) / (y1 - y0), static_cast<int>(y0), static_cast<int>(y1), down ? 1 : -1});
    }
    std::vector<PlanRect> rects;
    if (edges.empty()) return rects;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    int bottom = edges[0].bottom;
    for (const Edge& e : edges)
        bottom = std::max(bottom, e.bottom);

    std::vector<const Edge*> active;
    std::vector<Crossing> crossings;
    std::size_t next = 0;
    for (int y = edges[0].top; y < bottom; ++y) {
        while (next < edges.size() && edges[next].top <= y)
            active.push_back(&edges[next++]);
        std::erase_if(active, [y](const Edge* e) { return e->bottom <= y; });
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back({e->x0 + (y - e->y0) * e->slope, e->direction});
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        const std::size_t rowStart = rects.size();
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += fill == PolygonFill::Winding ? crossings[i].direction : 1;
            const bool inside = fill == PolygonFill::Winding ? winding != 0 : (winding & 1) != 0;
            if (!inside) continue;
            const int left = static_cast<int>(std::ceil(crossings[i].x));
            const int right = static_cast<int>(std::ceil(crossings[i + 1].x));
            if (left >= right) continue;
            // Spans that touch are one rectangle.
            if (rects.size() > rowStart && rects.back().right >= left) {
                rects.back().right = std::max(rects.back().right, right);
            } else {
                rects.push_back({left, y, right, y + 1});
            }
        }
    }
    return rects;
}

}  // namespace

Region Region::Polygon(std::span<const PlanPoint> points, PolygonFill fill) {
    if (points.size() < 3) return Empty();
    // Absurd coordinates from damaged input are held to a range far beyond any plan, so that a
    // region never runs to billions of rows.
    constexpr int kLimit = 1 << 18;
    const auto rects = PolygonRows(points, fill, kLimit);
    return UnionOfRectangles(rects, rects.size());
}

namespace {

// Whether QRegion can append r after prev in place: r lies wholly below, or further right in
// the same band.
bool Appendable(const PlanRect& prev, const PlanRect& r) {
    return r.top >= prev.bottom || (r.top == prev.top && r.bottom == prev.bottom && r.left >= prev.right);
}

// The union of a block: runs of appendable rectangles are built in place, the runs are then
// united pairwise, so that unsorted input costs n log n rather than n².
QRegion UniteBlock(std::span<const PlanRect> rects) {
    std::vector<QRegion> runs;
    const PlanRect* prev = nullptr;
    for (const PlanRect& r : rects) {
        if (r.IsEmpty()) continue;
        if (!prev || !Appendable(*prev, r)) runs.emplace_back();
        runs.back() += ToQRect(r);
        prev = &r;
    }
    while (runs.size() > 1) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < runs.size(); i += 2)
            runs[out++] = i + 1 < runs.size() ? runs[i].united(runs[i + 1]) : std::move(runs[i]);
        runs.resize(out);
    }
    return runs.empty() ? QRegion() : std::move(runs[0]);
}

}  // namespace

Region Region::UnionOfRectangles(std::span<const PlanRect> rects, std::size_t blockSize) {
    if (blockSize == 0) blockSize = rects.size();
    QRegion result;
    for (std::size_t start = 0; start < rects.size(); start += blockSize) {
        const std::size_t end = std::min(rects.size(), start + blockSize);
        result += UniteBlock(rects.subspan(start, end - start));
    }
    return Region(std::make_unique<Impl>(Impl{std::move(result)}));
}

bool Region::IsEmpty() const {
    return !impl_ || impl_->region.isEmpty();
}

Region Region::Combine(const Region& a, const Region& b, RegionCombine mode) {
    const QRegion& qa = ToQRegion(a);
    const QRegion& qb = ToQRegion(b);
    QRegion r;
    switch (mode) {
        case RegionCombine::Intersection:
            r = qa.intersected(qb);
            break;
        case RegionCombine::Union:
            r = qa.united(qb);
            break;
        case RegionCombine::Difference:
            r = qa.subtracted(qb);
            break;
    }
    return Region(std::make_unique<Impl>(Impl{std::move(r)}));
}

void Region::Offset(int dx, int dy) {
    if (impl_) impl_->region.translate(ClampPlanCoordinate(dx), ClampPlanCoordinate(dy));
}

Region Region::Translated(int dx, int dy) const {
    Region copy(*this);
    copy.Offset(dx, dy);
    return copy;
}

PlanRect Region::BoundingBox() const {
    return impl_ ? FromQRect(impl_->region.boundingRect()) : PlanRect{};
}

bool Region::Contains(int x, int y) const {
    return impl_ && impl_->region.contains(QPoint(x, y));
}

bool Region::Intersects(const Region& other) const {
    if (IsEmpty() || other.IsEmpty()) return false;
    const QRegion& mine = impl_->region;
    const QRegion& theirs = other.impl_->region;
    return mine.intersects(theirs.boundingRect()) && mine.intersects(theirs);
}

bool Region::LiesEntirelyInside(const Region& outer) const {
    if (IsEmpty() || outer.IsEmpty()) return false;
    const QRegion& mine = impl_->region;
    // Empty difference means the intersection equals this region.
    return mine.subtracted(outer.impl_->region).isEmpty();
}

std::vector<PlanRect> Region::Rectangles() const {
    std::vector<PlanRect> out;
    if (!impl_) return out;
    out.reserve(static_cast<std::size_t>(impl_->region.rectCount()));
    for (const QRect& r : impl_->region)
        out.push_back(FromQRect(r));
    return out;
}

std::size_t Region::RectangleCount() const {
    return impl_ ? static_cast<std::size_t>(impl_->region.rectCount()) : 0;
}

bool operator==(const Region& a, const Region& b) {
    const QRegion& qa = ToQRegion(a);
    const QRegion& qb = ToQRegion(b);
    return qa == qb || qa.xored(qb).isEmpty();
}

}  // namespace ardelio
