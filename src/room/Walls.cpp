/*
 * Works out each wall's outer corners from the ordered inner outline and the room's thickness,
 * then turns the walls into plan polygons, hit regions and a scaled preview. TWalls owns the
 * segments; AddSegment, Normalize and loading all go through Rebuild, which resets every segment
 * and then joins each one's offset line to the next one's at a shared corner. DrawPlan caches the
 * last scale and offsets, and remakes regions and per-wall polygons only when Rebuild or Reset
 * marked them dirty or the placement moved. Each segment also keeps one grid creator per band,
 * spanning that band's height range on the inner face.
 */
#include "room/Walls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "GlobalClasses/UtilFunctions.h"
#include "plan2d/DDX.h"
#include "platform/Canvas.h"
#include "view3d/Tessellation.h"

namespace ardelio {

namespace {

// A point moved by an offset; absurd coordinates saturate instead of overflowing.
IntPoint Shifted(IntPoint point, IntPoint offset) {
    // The sum is taken in 64 bits, so it cannot overflow, and the clamp then pins it to int's
    // range: INT_MAX + 1 stays INT_MAX.
    const auto add = [](int a, int b) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    };
    return {add(point.x, offset.x), add(point.y, offset.y)};
}

constexpr double kPi = 3.141592653589793;
constexpr Colour kPlanWallColour = RgbColour(160, 160, 164);
constexpr Colour kPreviewWallColour = RgbColour(192, 192, 192);

IntPoint Truncated(const Point3& p) {
    return {TruncateToInt(p.x), TruncateToInt(p.y)};
}

bool SamePoint(const Point3& a, const Point3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

double Slope(IntPoint a, IntPoint b) {
    // Vertical runs get 1e10 as their slope instead of dividing by zero, so two vertical lines
    // compare equal in Rebuild's parallel test.
    return a.x == b.x ? 1e10 : (double(b.y) - a.y) / (double(b.x) - a.x);
}

// Plan pixel coordinate: millimetres times scale plus the offset, truncated toward zero.
PlanPoint ToPlan(const Point3& p, float scale, float offsetX, float offsetY) {
    return {TruncateToInt(p.x * scale + offsetX), TruncateToInt(p.y * scale + offsetY)};
}

}  // namespace

IntPoint OutwardOffset(IntPoint start, IntPoint end, float thickness) {
    const double dx = double(end.x) - start.x, dy = double(end.y) - start.y;
    const double length = IntegerDistance(start, end);
    // A wall of no length still gets a thickness, along x.
    if (length == 0) return {TruncateToInt(thickness), 0};
    // Rotates the run a quarter turn and scales it to the thickness. Start (0, 0), end (1000, 0)
    // and thickness 150 give dx 1000 and dy 0, and with a length of 1000 the offset is (0, −150),
    // which is up on a y-down plan.
    return {TruncateToInt(thickness * dy / length), TruncateToInt(thickness * -dx / length)};
}

// ---------------------------------------------------------------------------------------------
// TWallSegment

TWallSegment::TWallSegment() = default;
TWallSegment::~TWallSegment() = default;

// Returns the segment to a fresh state, but start, end, the band heights and pendingTextures are
// kept. Rebuild calls this for every segment, so adding, normalising or loading clears each wall's
// elements, textures, scene object and grids, and Rebuild must set the thickness and outer corners
// again.
void TWallSegment::Reset() {
    outerStart = Point3(0, 0, 0);
    outerEnd = Point3(0, 0, 0);
    const IntPoint p = Truncated(start), q = Truncated(end);
    // Cross and dot products of (100, 0) with the wall's run.
    const double cross = 100 * (double(q.y) - p.y), dot = 100 * (double(q.x) - p.x);
    // A negative result such as −90 becomes 270 below, which keeps whole degrees in 0..359.
    int degrees = RoundHalfAway(AngleOf(cross, dot) * 180 / kPi);
    if (degrees < 0) degrees += 360;
    angle = static_cast<float>(degrees);
    thickness = 0;
    outerStartSet = outerEndSet = false;
    elements.Clear();
    planDirty = true;
    sceneObject = nullptr;
    textures.clear();
    // The old creators are destroyed before new ones are made. Any pointer taken from GridCreator
    // is left dangling after a Reset, and every band has to be configured again.
    for (auto& creator : gridCreators)
        creator.reset();
    for (auto& creator : gridCreators)
        creator = std::make_unique<TVirtualGridCreator>();
}

std::array<Point3, 4> TWallSegment::Footprint() const {
    return {start, end, outerEnd, outerStart};
}

float TWallSegment::Length() const {
    return static_cast<float>(IntegerDistance(Truncated(start), Truncated(end)));
}

void TWallSegment::MakePlanPolygon(float scale, float offsetX, float offsetY) {
    planPoints.clear();
    const auto footprint = Footprint();
    for (const Point3& p : footprint)
        planPoints.push_back(ToPlan(p, scale, offsetX, offsetY));
    // The closing point repeats the first, giving the five points that DrawPlan draws; the region
    // itself takes only the four corners.
    planPoints.push_back(planPoints.front());
    planRegion = Region::Polygon(std::span(planPoints.data(), 4), PolygonFill::Alternate);

    const PlanPoint p0 = planPoints[0], p1 = planPoints[1];
    // Uses a thickness of 1 in plan pixels, so subtracting the outward offset moves the inner edge
    // one pixel into the room. The components are truncated: for a 45° edge each is about 0.7 and
    // becomes 0, and the strip then has no width.
    const IntPoint outward = OutwardOffset({p0.x, p0.y}, {p1.x, p1.y}, 1);
    const PlanPoint m0{p0.x - outward.x, p0.y - outward.y}, m1{p1.x - outward.x, p1.y - outward.y};
    const PlanPoint strip[] = {p0, p1, m1, m0};
    innerEdgeRegion = Region::Polygon(strip, PolygonFill::Alternate);
    // The label sits at the middle of that shifted inner edge.
    labelX = (m0.x + m1.x) / 2;
    labelY = (m0.y + m1.y) / 2;
    // DrawPlan reuses planPoints until Reset sets this flag again or the plan placement changes.
    planDirty = false;
}

// A linear search over the four layer names. The reveals layer is at position 3, and BandIndex
// does not accept it.
int WallLayerPosition(std::string_view layerName) {
    for (std::size_t i = 0; i < kWallLayerNames.size(); ++i)
        if (EqualsIgnoringCase(layerName, kWallLayerNames[i])) return static_cast<int>(i);
    return -1;
}

int TWallSegment::BandIndex(std::string_view bandName) {
    if (EqualsIgnoringAsciiCase(bandName, kBandTiled)) return 0;
    if (EqualsIgnoringAsciiCase(bandName, kBandDecor)) return 1;
    if (EqualsIgnoringAsciiCase(bandName, kBandPainted)) return 2;
    return -1;
}

TVirtualGridCreator* TWallSegment::GridCreator(std::string_view bandName) const {
    const int index = BandIndex(bandName);
    // Before the first Reset the array holds no creators, so this can be null even for a valid
    // band name.
    return index < 0 ? nullptr : gridCreators[index].get();
}

bool TWallSegment::BandRange(std::string_view bandName, int& bottom, int& top) const {
    const int index = BandIndex(bandName);
    if (index < 0) return false;
    // The top of the tiled band; a negative height clamps to 0.
    const int a = std::max(0, TruncateToInt(tiledHeight));
    const int b = TruncateToInt(decorHeight);
    // Heights from a damaged file may reach the end of int: the sum saturates.
    const int decorTop =
        b < 0
            ? a
            : static_cast<int>(std::min<std::int64_t>(std::int64_t{a} + b, std::numeric_limits<int>::max()));
    // With the defaults 1200 and 100: tiled 0..1200, decor 1200..1300, painted 1300..2600. The
    // painted bottom takes the larger of a and decorTop, so it never starts below the tiled top.
    switch (index) {
        case 0:
            bottom = 0;
            top = a;
            break;
        case 1:
            bottom = a;
            top = decorTop;
            break;
        default:
            bottom = std::max(a, decorTop);
            top = kPaintedBandTop;
            break;
    }
    return true;
}

namespace {

// Lays the band's plane on the inner face from three points: the top at start, the bottom at
// start, and the bottom at end. Its width is the wall's length and its height is the band's z1 −
// z0.
void SetBandPlane(const TWallSegment& segment, TVirtualGridCreator& creator, int z0, int z1) {
    const Point3& a = segment.start;
    const Point3& b = segment.end;
    creator.SetPlane(Point3(a.x, a.y, z1), Point3(a.x, a.y, z0), Point3(b.x, b.y, z0));
    creator.SetPlaneWidth(segment.Length());
    creator.SetPlaneHeight(static_cast<float>(z1 - z0));
}

}  // namespace

bool TWallSegment::ConfigureBand(std::string_view bandName) {
    TVirtualGridCreator* creator = GridCreator(bandName);
    int z0 = 0, z1 = 0;
    // The creator is checked first because it is null before the first Reset, even for a valid
    // band. On false, nothing is changed.
    if (!creator || !BandRange(bandName, z0, z1)) return false;
    SetBandPlane(*this, *creator, z0, z1);
    return true;
}

std::unique_ptr<TVirtualGridCreator> TWallSegment::BandGrid(std::string_view bandName, float tileX,
                                                            float tileY) const {
    int z0 = 0, z1 = 0;
    if (!BandRange(bandName, z0, z1)) return nullptr;
    // A fresh creator, so the band's own grid keeps its settings.
    auto creator = TWalls::NewGridCreator();
    SetBandPlane(*this, *creator, z0, z1);
    creator->SetTileWidth(tileX);
    creator->SetTileHeight(tileY);
    return creator;
}

bool TWallSegment::ConfigureBand(std::string_view bandName, float tileX, float tileY) {
    // Once the call above succeeds the creator exists, so the pointer below is not null.
    if (!ConfigureBand(bandName)) return false;
    TVirtualGridCreator* creator = GridCreator(bandName);
    creator->SetTileWidth(tileX);
    creator->SetTileHeight(tileY);
    return true;
}

void TWallSegment::SetBandHeights(float tiled, float decor) {
    // Using > also turns NaN into 0.
    tiledHeight = tiled > 0 ? tiled : 0;
    decorHeight = decor > 0 ? decor : 0;
}

// ---------------------------------------------------------------------------------------------
// TWalls

TWalls::TWalls() : roomTextures(std::make_unique<TTeksturyObiektu>()) {
    Clear();
}

TWalls::~TWalls() = default;

// Empties the room and drops the regions. Thickness, the screen size and the cached plan placement
// keep their values, and regionsDirty makes the next DrawPlan remake the regions.
void TWalls::Clear() {
    segments.clear();
    floorRegion = Region();
    outsideInnerRegion = Region();
    outsideOuterRegion = Region();
    regionsDirty = true;
}

// The unique_ptr ownership keeps the returned pointer valid when the vector grows. Every add
// rebuilds every segment, clearing their elements and textures, and adding n walls one at a time
// costs about n²/2 resets.
TWallSegment* TWalls::AddSegment(const Point3& start, const Point3& end) {
    auto segment = std::make_unique<TWallSegment>();
    segment->start = start;
    segment->end = end;
    segments.push_back(std::move(segment));
    Rebuild();
    return segments.back().get();
}

void TWalls::Rebuild() {
    // The first pass clears every outer corner, so the join pass can tell which starts a previous
    // segment's corner has already set.
    for (auto& segment : segments) {
        segment->Reset();
        segment->thickness = thickness;
    }
    const std::size_t n = segments.size();
    for (std::size_t i = 0; i < n; ++i) {
        TWallSegment& s = *segments[i];
        // The modulo wraps the last segment to the first, closing the outline. When the last
        // wall's end meets the first wall's start, this join rewrites segment 0's outerStart,
        // replacing the square start set in the first iteration.
        TWallSegment& next = *segments[(i + 1) % n];
        const IntPoint p = Truncated(s.start), q = Truncated(s.end);
        const IntPoint f = OutwardOffset(p, q, thickness);
        if (!s.outerStartSet) {
            s.outerStart = Point3(s.start.x + f.x, s.start.y + f.y, s.start.z);
            s.outerStartSet = true;
        }
        const Point3 squareEnd(s.end.x + f.x, s.end.y + f.y, s.end.z);
        // Only an exact match in x, y and z counts as joined. Otherwise the end is squared off by
        // the wall's own offset.
        if (!SamePoint(s.end, next.start)) {
            s.outerEnd = squareEnd;
            s.outerEndSet = true;
            continue;
        }
        const IntPoint np = Truncated(next.start), nq = Truncated(next.end);
        const IntPoint g = OutwardOffset(np, nq, thickness);
        // These are both offset lines, each through a wall's truncated ends moved outward. For
        // (0,0)→(1000,0) followed by (1000,0)→(1000,1000) at thickness 150, the lines are y = −150
        // and x = 1150, and both walls share the corner (1150, −150).
        const IntPoint a1 = Shifted(p, f), a2 = Shifted(q, f);
        const IntPoint b1 = Shifted(np, g), b2 = Shifted(nq, g);
        bool parallel = false;
        const IntPoint corner = IntersectLines(a1, a2, b1, b2, parallel);
        // Lines that nearly run together meet far away or nowhere: a square end serves them.
        parallel = parallel || std::abs(Slope(a1, a2) - Slope(b1, b2)) <= 1e-6;
        const double cx = parallel ? squareEnd.x : corner.x;
        const double cy = parallel ? squareEnd.y : corner.y;
        // The corner keeps this wall's end z and the next wall's start z.
        s.outerEnd = Point3(cx, cy, s.end.z);
        next.outerStart = Point3(cx, cy, next.start.z);
        s.outerEndSet = next.outerStartSet = true;
    }
    regionsDirty = true;
}

void TWalls::Normalize() {
    // MaxX and MaxY are never below 0 and follow the largest coordinate, so adding 1 starts each
    // minimum above the points scanned. mz starts at 0, so z is shifted only when some point lies
    // below 0.
    double mx = MaxX() + 1, my = MaxY() + 1, mz = 0;
    for (const auto& segment : segments) {
        // Outer corners are counted too, so after the move the outer outline starts at 0.
        for (const Point3* p : {&segment->start, &segment->end, &segment->outerStart, &segment->outerEnd}) {
            mx = std::min(mx, p->x);
            my = std::min(my, p->y);
            mz = std::min(mz, p->z);
        }
    }
    for (auto& segment : segments) {
        // Only the inner ends move. Rebuild then recomputes the outer corners from them and resets
        // every segment.
        for (Point3* p : {&segment->start, &segment->end}) {
            p->x -= mx;
            p->y -= my;
            p->z -= mz;
        }
    }
    Rebuild();
}

float TWalls::MaxX() const {
    // Starting from 0 gives 0 for an empty room or for one lying wholly at negative x. Outer
    // corners are included, so this is the outer outline's extent.
    double m = 0;
    for (const auto& segment : segments)
        for (const Point3* p : {&segment->start, &segment->end, &segment->outerStart, &segment->outerEnd})
            m = std::max(m, p->x);
    return static_cast<float>(std::abs(m));
}

float TWalls::MaxY() const {
    double m = 0;
    for (const auto& segment : segments)
        for (const Point3* p : {&segment->start, &segment->end, &segment->outerStart, &segment->outerEnd})
            m = std::max(m, p->y);
    return static_cast<float>(std::abs(m));
}

TWallSegment* TWalls::SegmentAt(unsigned index) const {
    return index < segments.size() ? segments[index].get() : nullptr;
}

int TWalls::IndexOf(const TWallSegment* segment) const {
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i].get() == segment) return static_cast<int>(i);
    return -1;
}

TWallSegment* TWalls::NextSegment(const TWallSegment* segment) const {
    if (!segment) return segments.empty() ? nullptr : segments.front().get();
    const int index = IndexOf(segment);
    // For the last segment, index + 1 is past the end, and SegmentAt returns null.
    return index < 0 ? nullptr : SegmentAt(static_cast<unsigned>(index) + 1);
}

std::vector<TFace3D> TWalls::FloorPolygon() const {
    std::vector<Point3> corners;
    corners.reserve(segments.size());
    // Every side of the floor outline is a real boundary.
    for (const auto& segment : segments)
        corners.emplace_back(segment->start.x, segment->start.y, segment->start.z, true);
    return TessellateToFaces(corners.data(), corners.size());
}

void TWalls::MakePlanRegions(float scale, float offsetX, float offsetY) {
    std::vector<PlanPoint> inner, outer;
    // Only start points are taken, and each polygon closes back to its first point. The outer
    // outline uses outerStart, which Rebuild set to the joined corner.
    for (const auto& segment : segments) {
        inner.push_back(ToPlan(segment->start, scale, offsetX, offsetY));
        outer.push_back(ToPlan(segment->outerStart, scale, offsetX, offsetY));
    }
    // Alternate means even-odd filling. Each outside region is the whole screen rectangle less one
    // outline, so it covers everything beyond that outline within the screen size.
    const Region screen = Region::Rectangle(0, 0, screenWidth, screenHeight);
    floorRegion = Region::Polygon(inner, PolygonFill::Alternate);
    outsideInnerRegion = screen.Subtracted(floorRegion);
    outsideOuterRegion = screen.Subtracted(Region::Polygon(outer, PolygonFill::Alternate));
}

const Region* TWalls::FloorRegion() const {
    return floorRegion.IsNull() ? nullptr : &floorRegion;
}

const Region* TWalls::OutsideInnerRegion() const {
    return outsideInnerRegion.IsNull() ? nullptr : &outsideInnerRegion;
}

const Region* TWalls::OutsideOuterRegion() const {
    return outsideOuterRegion.IsNull() ? nullptr : &outsideOuterRegion;
}

void TWalls::DrawPreview(Canvas* canvas) const {
    if (!canvas || canvas->IsNull()) return;
    const int width = canvas->Width(), height = canvas->Height();
    canvas->Fill(colours::White);
    canvas->SetBrush(Brush{BrushStyle::Solid, kPreviewWallColour});
    canvas->SetPen(Pen{PenStyle::Solid, 1, kPreviewWallColour});
    const float maxX = MaxX(), maxY = MaxY();
    // Fits the larger extent into 90% of the canvas's shorter side; the floor of 1 avoids dividing
    // by 0 for an empty room. A 200×100 canvas with extents 4000×3000 gives scale 0.0225, ox 55
    // and oy 16.
    const float scale = 0.9f * static_cast<float>(std::min(width, height)) / std::max({maxX, maxY, 1.0f});
    const float ox = static_cast<float>(TruncateToInt((width - maxX * scale) / 2));
    const float oy = static_cast<float>(TruncateToInt((height - maxY * scale) / 2));
    for (const auto& segment : segments) {
        std::vector<PlanPoint> points;
        for (const Point3& p : segment->Footprint())
            points.push_back(ToPlan(p, scale, ox, oy));
        // Each footprint is filled, then outlined in the same colour with a closing point.
        canvas->Polygon(points);
        points.push_back(points.front());
        canvas->Polyline(points);
    }
}

void TWalls::DrawPlan(DDXDraw* surface) {
    if (!surface) return;
    surface->SetBrush(kPlanWallColour, 0);
    surface->SetPen(kPlanWallColour, PenStyle::Solid, 1);
    const float scale = PlanScale(surface);
    // The offsets are truncated to whole pixels, and the regions and every wall polygon use the
    // same placement.
    const float ox = static_cast<float>(TruncateToInt((surface->BackBuffer().Width() - MaxX() * scale) / 2));
    const float oy = static_cast<float>(TruncateToInt((surface->BackBuffer().Height() - MaxY() * scale) / 2));
    // A new surface size moves the plan: what was made for the old one no longer fits.
    const bool placementChanged = !lastPlacement_ || lastPlacement_->scale != scale ||
                                  lastPlacement_->offsetX != ox || lastPlacement_->offsetY != oy;
    // Stored after the comparison, so the next call compares against this placement.
    lastPlacement_ = PlanPlacement{scale, ox, oy};
    if (regionsDirty || placementChanged) {
        MakePlanRegions(scale, ox, oy);
        regionsDirty = false;
    }
    for (auto& segment : segments) {
        // A wall's polygon is remade after a Reset, when it was never made, or when the plan
        // moved. Otherwise the cached points are drawn.
        if (segment->planDirty || segment->planPoints.empty() || placementChanged)
            segment->MakePlanPolygon(scale, ox, oy);
        surface->Polygon(segment->planPoints);
    }
}

float TWalls::PlanScale(const DDXDraw* surface) const {
    if (!surface) return 1;
    const float maximum = std::max(MaxX(), MaxY());
    // Also catches NaN, and an empty room whose extents are 0.
    if (!(maximum > 0)) return 1;
    const float width = static_cast<float>(surface->BackBuffer().Width());
    const float height = static_cast<float>(surface->BackBuffer().Height());
    // An 800×600 surface with an extent of 5000 gives min(720, 540) / 5000 = 0.108.
    return std::min(0.9f * width, 0.9f * height) / maximum;
}

PlanRange TWalls::PlanRange1(const DDXDraw* surface, float maximum, int side) const {
    if (!surface) return {};
    const float scale = PlanScale(surface);
    // The same centring offset as DrawPlan, but not truncated, so it can differ from DrawPlan's by
    // under a pixel.
    const float offset = (static_cast<float>(side) - scale * maximum) / 2;
    // Runs from the outer extent's start plus one wall thickness to its end minus one thickness,
    // with the end rounded up. Side 800, scale 0.108, extent 5000 and thickness 150 give offset
    // 130, so the range is 146.2 to ceil(653.8) = 654.
    return {scale * thickness + offset, std::ceil(scale * maximum + offset - scale * thickness)};
}

PlanRange TWalls::PlanRangeX(const DDXDraw* surface) const {
    return surface ? PlanRange1(surface, MaxX(), surface->BackBuffer().Width()) : PlanRange{};
}

PlanRange TWalls::PlanRangeY(const DDXDraw* surface) const {
    return surface ? PlanRange1(surface, MaxY(), surface->BackBuffer().Height()) : PlanRange{};
}

std::unique_ptr<TVirtualGridCreator> TWalls::NewGridCreator() {
    return std::make_unique<TVirtualGridCreator>();
}

}  // namespace ardelio
