// Region on QRegion. QRegion is implicitly shared, so copies are cheap.

#include "platform/Region.h"

#include <algorithm>

#include <QPolygon>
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

QRect ToQRect(const PlanRect& r) {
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

Region Region::Polygon(std::span<const PlanPoint> points, PolygonFill fill) {
    if (points.size() < 3) return Empty();
    QPolygon polygon(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    const auto rule = fill == PolygonFill::Winding ? Qt::WindingFill : Qt::OddEvenFill;
    return Region(std::make_unique<Impl>(Impl{QRegion(polygon, rule)}));
}

Region Region::UnionOfRectangles(std::span<const PlanRect> rects, std::size_t blockSize) {
    if (blockSize == 0) blockSize = rects.size();
    QRegion result;
    for (std::size_t start = 0; start < rects.size(); start += blockSize) {
        const std::size_t end = std::min(rects.size(), start + blockSize);
        // Rectangles given top to bottom and left to right are appended in place by QRegion.
        QRegion block;
        for (std::size_t i = start; i < end; ++i) {
            if (!rects[i].IsEmpty()) block += ToQRect(rects[i]);
        }
        result += block;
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
    if (impl_) impl_->region.translate(dx, dy);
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
