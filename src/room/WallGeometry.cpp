// The 3D geometry of one wall: pieces between openings, band faces, reveals, and the trimming of
// single tiles to the wall.

#include <algorithm>
#include <cmath>

#include "GlobalClasses/UtilFunctions.h"
#include "room/Walls.h"

namespace ardelio {

namespace {

IntPoint Truncated(DoublePoint p) {
    return {TruncateToInt(p.x), TruncateToInt(p.y)};
}

DoublePoint Flat(const Point3& p) {
    return {p.x, p.y};
}

Point3 At(DoublePoint p, double z) {
    return Point3(p.x, p.y, z, true);
}

Point3 At(const Point3& p, double z) {
    return Point3(p.x, p.y, z, true);
}

// P held inside the segment from s to e (compared on whole millimetres).
DoublePoint HoldInside(DoublePoint p, DoublePoint s, DoublePoint e) {
    // The test uses truncated endpoints, but a point that falls within is returned untouched. A
    // point before the start or past the end becomes that truncated endpoint, and a zero-length
    // segment gives its start.
    const IntPoint si = Truncated(s), ei = Truncated(e), pi = Truncated(p);
    const double ex = double(ei.x) - si.x, ey = double(ei.y) - si.y;
    const double squared = ex * ex + ey * ey;
    if (squared == 0) return {double(si.x), double(si.y)};
    const double t = (ex * (double(pi.x) - si.x) + ey * (double(pi.y) - si.y)) / squared;
    if (t > 1) return {double(ei.x), double(ei.y)};
    if (t < 0) return {double(si.x), double(si.y)};
    return p;
}

DoublePoint Meet(DoublePoint a1, DoublePoint a2, DoublePoint b1, DoublePoint b2) {
    bool parallel = false;
    return IntersectLinesF(a1, a2, b1, b2, parallel);
}

// Where p lies on the edge from q1 (0) to q0 (1), on whole millimetres; 0 for an edge of no length.
double PositionOnEdge(DoublePoint p, DoublePoint q0, DoublePoint q1) {
    const IntPoint a = Truncated(q0), v = Truncated(q1), b = Truncated(p);
    return ProjectionFactor(a, v, b);
}

double DistanceOf(DoublePoint p, const Point3& q) {
    return IntegerDistance(Truncated(p), Truncated(Flat(q)));
}

// Each band stores two ranges as four floats: the low and high of the first pair, then those of
// the second.
void Range(float* r, float low, float high) {
    r[0] = low;
    r[1] = high;
}

// The solid parts of the three bands in front of an opening from b to t.
void OpeningRanges(TPoints3DSet& piece, float b, float t, float low, float high, float wall) {
    // Example, tiled band up to 1200: a window from 300 to 800 leaves [0, 300] and [800, 1200]. A
    // window from 900 to 2100 leaves [0, 900] and nothing above.
    float* tiled = piece.tiledRanges;
    Range(tiled, 0, std::min(b, low));
    if (t < low)
        Range(tiled + 2, t, low);
    else
        Range(tiled + 2, 0, 0);

    float* decor = piece.decorRanges;
    Range(decor, low, low < b && b < high ? b : high);
    Range(decor + 2, low < b && t < high ? t : low, t < high ? high : low);
    // Example, decor band from 1200 to 1800: a door from 0 to 2100 leaves no decor, and a window
    // from 900 to 1500 leaves only [1500, 1800]. A window from 1300 to 1600 leaves [1200, 1300]
    // and [1600, 1800].
    if (b <= low && t >= high) {
        Range(decor, 0, 0);
        Range(decor + 2, 0, 0);
    } else if (b <= low && low < t && t < high) {
        Range(decor, t, high);
        Range(decor + 2, 0, 0);
    }

    float* painted = piece.paintedRanges;
    Range(painted, high, high <= b && b < wall ? b : wall);
    Range(painted + 2, high <= b && t < wall ? t : wall, wall);
    if (t >= wall) Range(painted + 2, high, high);
    // Example, painted band from 1800 to 2600: a window from 1300 to 2100 starts below the band,
    // so only [2100, 2600] remains.
    if (b < high && high < t) {
        const float upper = painted[3];
        if (t <= upper) {
            Range(painted, t, upper);
            Range(painted + 2, 0, 0);
        } else {
            Range(painted, 0, 0);
            Range(painted + 2, 0, 0);
        }
    }
}

TObject3DLayer* NewLayer(TObject3D& object, std::string_view name, float surfaceLength, bool band) {
    TObject3DLayer* layer = object.AddLayer();
    layer->SetName(name);
    layer->parameters.colour = {1, 1, 1};
    // Only band layers get the wall length as their surfaceLength.
    if (band) layer->surfaceLength = surfaceLength;
    return layer;
}

// The inner and outer faces of one band of a piece; the bottom face when asked for.
void AddBandFaces(const TPoints3DSet& piece, const float* ranges, TObject3DLayer* inner, TObject3DLayer* back,
                  bool& done) {
    const auto addPair = [&](float a, float z) {
        if (inner)
            inner->AddQuad(At(piece.innerFrom, a), At(piece.innerTo, a), At(piece.innerTo, z),
                           At(piece.innerFrom, z));
        back->AddQuad(At(piece.outerFrom, a), At(piece.outerTo, a), At(piece.outerTo, z),
                      At(piece.outerFrom, z));
    };
    const float a = ranges[0], z = ranges[1], a2 = ranges[2], z2 = ranges[3];
    if (a != z) addPair(a, z);
    // The second range is drawn only when it starts at or above the first range's end and has
    // height, so empty pairs are skipped.
    if (z <= a2 && a2 < z2) addPair(a2, z2);
    // Each piece gets one face joining the inner and outer walls. It sits at the lower height of
    // the first range of the first band drawn and closes the wall's underside.
    if (!done) {
        back->AddQuad(At(piece.innerFrom, a), At(piece.innerTo, a), At(piece.outerTo, a),
                      At(piece.outerFrom, a));
        done = true;
    }
}

}  // namespace

std::vector<TElementEx*> TWallSegment::Openings() const {
    std::vector<TElementEx*> openings;
    for (TElement* element : elements)
        if (auto* placed = dynamic_cast<TElementEx*>(element)) openings.push_back(placed);
    return openings;
}

TOpeningEdges TWallSegment::OpeningEdges(const TElementEx& element, float offsetX, float offsetY,
                                         float scale) const {
    // A plan scale of 0 would put every opening at infinity.
    const double s = scale != 0 ? scale : 1;
    // The opening's centre on the plan: the offset is subtracted, the result is divided by the
    // scale and shifted by the wall thickness.
    const DoublePoint c{thickness + (element.x - offsetX) / s, thickness + (element.y - offsetY) / s};
    const double radians = DegToRad(angle);
    const double ux = std::cos(radians), uy = std::sin(radians);
    const double half = element.width / 2.0;

    TOpeningEdges edges;
    edges.left = {c.x - half * ux, c.y - half * uy};
    edges.right = {c.x + half * ux, c.y + half * uy};
    edges.bottom = element.elevation;
    edges.top = element.elevation + element.height;

    // Lines through each edge along this offset are met with the inner line from start to end and
    // the outer line from outerStart to outerEnd. Each meeting is held within its segment, which
    // gives the four reveal corners.
    const IntPoint v = OutwardOffset(Truncated(edges.left), Truncated(edges.right), 1000);
    const auto across = [&](DoublePoint p) {
        const IntPoint q = Truncated({p.x + v.x, p.y + v.y});
        return DoublePoint{double(q.x), double(q.y)};
    };
    const DoublePoint leftFar = across(edges.left), rightFar = across(edges.right);
    const DoublePoint s0 = Flat(start), e0 = Flat(end), s1 = Flat(outerStart), e1 = Flat(outerEnd);
    edges.innerL = HoldInside(Meet(edges.left, leftFar, s0, e0), s0, e0);
    edges.innerR = HoldInside(Meet(edges.right, rightFar, s0, e0), s0, e0);
    edges.outerL = HoldInside(Meet(edges.left, leftFar, s1, e1), s1, e1);
    edges.outerR = HoldInside(Meet(edges.right, rightFar, s1, e1), s1, e1);
    return edges;
}

void TWallSegment::SortElementsByDistance(float offsetX, float offsetY, float scale) {
    std::vector<TElementEx*> openings = Openings();
    // With fewer than two openings the elements keep their order, even when other elements come
    // before an opening.
    if (openings.size() < 2) return;
    const IntPoint origin{TruncateToInt(start.x), TruncateToInt(start.y)};
    std::vector<double> distance;
    const double s = scale != 0 ? scale : 1;
    for (const TElementEx* element : openings) {
        const DoublePoint c{thickness + (element->x - offsetX) / s, thickness + (element->y - offsetY) / s};
        // Distances are measured from the truncated wall start to the truncated centre.
        distance.push_back(IntegerDistance(Truncated(c), origin));
    }
    // An exchange sort keeps openings at equal distances in the order they were added.
    const std::size_t n = openings.size();
    for (std::size_t pass = 0; pass < n; ++pass) {
        for (std::size_t j = 0; j + 1 < n; ++j) {
            if (distance[j + 1] < distance[j]) {
                std::swap(distance[j], distance[j + 1]);
                std::swap(openings[j], openings[j + 1]);
            }
        }
    }
    std::vector<TElement*> others;
    for (TElement* element : elements)
        if (!dynamic_cast<TElementEx*>(element)) others.push_back(element);
    // The list is rebuilt with the openings first, nearest the start first, then every other
    // element in its earlier order.
    elements.Clear();
    for (TElementEx* element : openings)
        elements.Add(element);
    for (TElement* element : others)
        elements.Add(element);
}

TPoints3DSet TWallSegment::WholeBands(float low, float high) const {
    TPoints3DSet piece;
    // Both range pairs hold the whole band; AddBandFaces skips the second pair because it starts
    // below the first pair's end.
    for (int i = 0; i < 4; i += 2) {
        Range(piece.tiledRanges + i, 0, low);
        Range(piece.decorRanges + i, low, high);
        Range(piece.paintedRanges + i, high, wallHeight);
    }
    return piece;
}

std::vector<TPoints3DSet> TWallSegment::SplitAtOpenings(float offsetX, float offsetY, float scale, float low,
                                                        float high, int& revealCount) {
    // The plan offset and scale are kept for TrimTile, which later measures the openings with
    // them.
    revealFaces.clear();
    planOffsetX = offsetX;
    planOffsetY = offsetY;
    planScale = scale;
    // A high below low is raised to low, which leaves the decor band empty.
    if (high < low) high = low;
    revealCount = 0;

    std::vector<TPoints3DSet> pieces;
    const std::vector<TElementEx*> unsorted = Openings();
    if (unsorted.empty()) {
        TPoints3DSet piece = WholeBands(low, high);
        piece.innerFrom = start;
        piece.innerTo = end;
        piece.outerFrom = outerStart;
        piece.outerTo = outerEnd;
        pieces.push_back(piece);
        return pieces;
    }

    SortElementsByDistance(offsetX, offsetY, scale);
    const std::vector<TElementEx*> openings = Openings();
    pieces.reserve(2 * openings.size() + 1);
    revealFaces.reserve(4 * openings.size());
    // Each opening gets four reveal faces: its left and right sides, the sill and the head, each
    // running from the inner to the outer wall.
    revealCount = static_cast<int>(4 * openings.size());

    Point3 innerAt = start, outerAt = outerStart;
    for (const TElementEx* element : openings) {
        const TOpeningEdges e = OpeningEdges(*element, offsetX, offsetY, scale);
        const float b = e.bottom, t = e.top;
        revealFaces.emplace_back(At(e.innerL, b), At(e.outerL, b), At(e.outerL, t), At(e.innerL, t));
        revealFaces.emplace_back(At(e.innerR, t), At(e.outerR, t), At(e.outerR, b), At(e.innerR, b));
        revealFaces.emplace_back(At(e.innerL, b), At(e.innerR, b), At(e.outerR, b), At(e.outerL, b));
        revealFaces.emplace_back(At(e.outerL, t), At(e.outerR, t), At(e.innerR, t), At(e.innerL, t));

        // Pieces alternate between solid wall and opening, so n openings give 2n + 1 pieces. Each
        // solid piece runs from the previous opening's right edge, or the wall start, to this
        // opening's left edge.
        TPoints3DSet before = WholeBands(low, high);
        before.innerFrom = innerAt;
        before.outerFrom = outerAt;
        before.innerTo = At(e.innerL, 0);
        before.outerTo = At(e.outerL, 0);
        pieces.push_back(before);

        TPoints3DSet opening;
        opening.innerFrom = At(e.innerL, 0);
        opening.outerFrom = At(e.outerL, 0);
        opening.innerTo = At(e.innerR, 0);
        opening.outerTo = At(e.outerR, 0);
        OpeningRanges(opening, b, t, low, high, wallHeight);
        pieces.push_back(opening);
        innerAt = opening.innerTo;
        outerAt = opening.outerTo;
    }
    TPoints3DSet last = WholeBands(low, high);
    last.innerFrom = innerAt;
    last.outerFrom = outerAt;
    last.innerTo = end;
    last.outerTo = outerEnd;
    pieces.push_back(last);
    for (TFace3D& face : revealFaces)
        face.ComputeNormal();
    return pieces;
}

std::pair<float, float> TWallSegment::BuildHeights(float tiled, float decor) const {
    // Heights from a damaged file may be anything; nonsense counts as no band.
    if (!std::isfinite(tiled)) tiled = 0;
    if (!std::isfinite(decor)) decor = 0;
    // Example, wall of 2600: tiled 1200 and decor 1800 give 1200 and 2600, so no painted layer is
    // made. Tiled −100 and decor 500 give 0 and 400.
    const float low = std::max(std::min(tiled, wallHeight), 0.0f);
    const float high = std::min(tiled + decor, wallHeight);
    // Bands below the floor come only from damaged files; they are held at the floor.
    return {low, std::max(high, low)};
}

std::unique_ptr<TObject3D> TWallSegment::BuildObject(float offsetX, float offsetY, float scale,
                                                     float tiledHeight_, float decorHeight_) {
    const auto [low, high] = BuildHeights(tiledHeight_, decorHeight_);
    int revealCount = 0;
    const std::vector<TPoints3DSet> pieces = SplitAtOpenings(offsetX, offsetY, scale, low, high, revealCount);
    if (pieces.empty()) return nullptr;

    auto object = std::make_unique<TObject3D>();
    object->Reset();
    object->name = kWallObjectName;
    // The object is handed to the caller; builtObject only keeps a pointer to it.
    builtObject = object.get();

    const float length = Length();
    TObject3DLayer* back = NewLayer(*object, kWallBack, length, false);
    // A band gets a layer only when it has height, and the loop below draws only those bands.
    TObject3DLayer* tiled = low > 0 ? NewLayer(*object, kBandTiled, length, true) : nullptr;
    TObject3DLayer* decor = low < high ? NewLayer(*object, kBandDecor, length, true) : nullptr;
    TObject3DLayer* painted = high < wallHeight ? NewLayer(*object, kBandPainted, length, true) : nullptr;

    for (const TPoints3DSet& piece : pieces) {
        // Reset for each piece, so every piece gets its one bottom face.
        bool done = false;
        if (low > 0) AddBandFaces(piece, piece.tiledRanges, tiled, back, done);
        if (low < high) AddBandFaces(piece, piece.decorRanges, decor, back, done);
        if (high < wallHeight) AddBandFaces(piece, piece.paintedRanges, painted, back, done);
    }

    if (revealCount > 0 && !revealFaces.empty()) {
        TObject3DLayer* reveals = NewLayer(*object, kBandReveals, length, false);
        for (const TFace3D& face : revealFaces)
            reveals->AddFace(face);
    }
    // The reveal faces have been added to the layer; the list is emptied for the next build.
    revealFaces.clear();
    return object;
}

void TWallSegment::TrimTile(std::unique_ptr<TFace3D>& quad, int& count, std::string_view bandName) {
    count = 0;
    if (!quad) return;
    Point3* q = quad->vertices;
    Point3 n = quad->normal;
    // The normal is worked out on a copy, so the quad passed in keeps its own normal.
    if (n.x == 0 && n.y == 0 && n.z == 0) {
        // A quad handed in before its normal was worked out.
        TFace3D copy = *quad;
        copy.ComputeNormal();
        n = copy.normal;
    }

    // The wall's ends: the lines across the wall through start and end.
    const auto cutAt = [&](const Point3& wallPoint, const Point3& otherEnd) {
        const DoublePoint q0 = Flat(q[0]), q1 = Flat(q[1]);
        const DoublePoint p0 = Flat(wallPoint), p1{wallPoint.x + n.x, wallPoint.y + n.y};
        const DoublePoint p = Meet(q0, q1, p0, p1);
        const double t = PositionOnEdge(p, q0, q1);
        if (!(t > 0.01 && t < 0.99)) return;
        if (DistanceOf(q0, otherEnd) <= DistanceOf(q1, otherEnd)) {
            q[1].x = q[2].x = p.x;
            q[1].y = q[2].y = p.y;
        } else {
            q[0].x = q[3].x = p.x;
            q[0].y = q[3].y = p.y;
        }
    };
    cutAt(start, end);
    cutAt(end, start);

    double zb = q[0].z, zt = q[2].z;
    // The tile is held above the floor and below the top of the painted band.
    if (zb < 0) {
        q[0].z = q[1].z = 0;
        zb = 0;
    }
    if (zt > kPaintedBandTop) {
        q[2].z = q[3].z = kPaintedBandTop;
        zt = kPaintedBandTop;
    }
    int lo = 0, hi = 0;
    if (BandRange(bandName, lo, hi)) {
        // The heights tested against the openings are those of the trimmed tile.
        if (zb < lo) q[0].z = q[1].z = zb = lo;
        if (hi < zt) q[2].z = q[3].z = zt = hi;
    }

    // The openings are measured with the plan offset and scale kept by the last SplitAtOpenings.
    SortElementsByDistance(planOffsetX, planOffsetY, planScale);
    const DoublePoint q0 = Flat(q[0]), q1 = Flat(q[1]);
    for (const TElementEx* element : Openings()) {
        const TOpeningEdges e = OpeningEdges(*element, planOffsetX, planOffsetY, planScale);
        const IntPoint v = OutwardOffset(Truncated(e.left), Truncated(e.right), 1000);
        const DoublePoint leftFar{double(TruncateToInt(e.left.x + v.x)),
                                  double(TruncateToInt(e.left.y + v.y))};
        const DoublePoint rightFar{double(TruncateToInt(e.right.x + v.x)),
                                   double(TruncateToInt(e.right.y + v.y))};
        // Where each edge line of the opening meets the tile's trimmed bottom edge, as positions
        // along that edge.
        const double tL = PositionOnEdge(Meet(e.left, leftFar, q0, q1), q0, q1);
        const double tR = PositionOnEdge(Meet(e.right, rightFar, q0, q1), q0, q1);
        const double b = e.bottom, t = e.top;
        // Example: a tile from 1000 to 1300 against a window from 900 to 2100 passes the first
        // test, because the window spans the tile.
        const bool overlapsInHeight = (b <= zb && t >= zt) || (zb < b && b < zt) || (zb < t && t < zt);
        // Across the wall, the opening covers the tile when it spans it from 0.1 to 0.9. It also
        // covers it when either of its edges lies above 0.1 and at most 1 on the edge.
        const bool covers = (tR <= 0.1 && tL >= 0.9) || (0.1 < tR && tR <= 1) || (0.1 < tL && tL <= 1);
        if (overlapsInHeight && covers) {
            // The tile is removed and the caller's pointer is left empty.
            quad.reset();
            return;
        }
    }
}

}  // namespace ardelio
