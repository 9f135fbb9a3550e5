#pragma once
// Plan regions: sets of whole pixels built from rectangles and polygons, combined and tested
// the way the plan's hit tests need them. Rectangles are half-open (right and bottom excluded).
// A default-constructed region is "missing": a valid value that every operation treats as empty.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace ardelio {

struct PlanPoint {
    int x = 0, y = 0;
    friend bool operator==(const PlanPoint&, const PlanPoint&) = default;
};

// left/top included, right/bottom excluded; empty when right <= left or bottom <= top.
struct PlanRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    // Computed wide so that no pair of ints overflows; held to the int range.
    int Width() const { return Span(left, right); }
    int Height() const { return Span(top, bottom); }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const PlanRect&, const PlanRect&) = default;

private:
    static int Span(int from, int to) {
        const long long d = static_cast<long long>(to) - from;
        return static_cast<int>(std::clamp<long long>(d, INT_MIN, INT_MAX));
    }
};

// Regions and the canvas hold coordinates to ±kPlanCoordinateLimit, so that sums and differences
// of coordinates from damaged input never overflow.
inline constexpr int kPlanCoordinateLimit = 1 << 28;
inline int ClampPlanCoordinate(long long v) {
    return static_cast<int>(std::clamp<long long>(v, -kPlanCoordinateLimit, kPlanCoordinateLimit));
}

enum class PolygonFill { Alternate, Winding };
enum class RegionCombine { Intersection, Union, Difference };

class Region {
public:
    Region();  // missing
    ~Region();
    Region(const Region& other);
    Region(Region&& other) noexcept;
    Region& operator=(const Region& other);
    Region& operator=(Region&& other) noexcept;

    static Region Empty();
    // Corners held to ±kPlanCoordinateLimit.
    static Region Rectangle(const PlanRect& rect);
    static Region Rectangle(int left, int top, int right, int bottom) {
        return Rectangle(PlanRect{left, top, right, bottom});
    }
    // Fewer than 3 points give an empty region. Coordinates are held to ±2^18.
    static Region Polygon(std::span<const PlanPoint> points, PolygonFill fill = PolygonFill::Alternate);
    // The union of many rectangles, merged blockSize at a time into the result.
    static Region UnionOfRectangles(std::span<const PlanRect> rects, std::size_t blockSize = 2000);

    // True only for a default-constructed (missing) region.
    bool IsNull() const { return !impl_; }
    bool IsEmpty() const;

    // a op b; missing operands count as empty, the result is never missing.
    static Region Combine(const Region& a, const Region& b, RegionCombine mode);
    Region Intersected(const Region& other) const {
        return Combine(*this, other, RegionCombine::Intersection);
    }
    Region United(const Region& other) const { return Combine(*this, other, RegionCombine::Union); }
    Region Subtracted(const Region& other) const { return Combine(*this, other, RegionCombine::Difference); }

    // Moves the region (the offsets held to ±kPlanCoordinateLimit); a missing region stays missing.
    void Offset(int dx, int dy);
    Region Translated(int dx, int dy) const;

    // The smallest rectangle holding the region; all zero when empty.
    PlanRect BoundingBox() const;
    bool Contains(int x, int y) const;
    // The bounding box of other touches this region and their intersection is not empty.
    bool Intersects(const Region& other) const;
    // The intersection with outer is not empty and equals this region.
    bool LiesEntirelyInside(const Region& outer) const;
    // The disjoint rectangles that make up the region, top to bottom, left to right.
    std::vector<PlanRect> Rectangles() const;
    std::size_t RectangleCount() const;

    // Same pixel set (a missing region equals an empty one).
    friend bool operator==(const Region& a, const Region& b);

    struct Impl;
    // For the platform backends only.
    const Impl* impl() const { return impl_.get(); }
    static Region FromImpl(std::unique_ptr<Impl> impl);

private:
    explicit Region(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ardelio
