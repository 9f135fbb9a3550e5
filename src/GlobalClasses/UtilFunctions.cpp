/*
 * Rounding helpers that clamp doubles into int, integer plane geometry built on dot and cross
 * products taken in double, segment offsetting by a perpendicular whose magnitudes and signs are
 * worked out separately, line intersection through slope and intercept, and upper-casing of UTF-8
 * text by a table of Windows-1250 letters. Both IntersectLines variants share MeetLines, which
 * compares the slopes before solving, so the parallel and near-parallel cases are settled before
 * any division. Most integer results pass through TruncateToInt, so out-of-range or NaN values
 * saturate or become 0 instead of overflowing.
 */
#include "GlobalClasses/UtilFunctions.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "GlobalClasses/Encoding.h"

namespace ardelio {

namespace {

constexpr double kPi = 3.141592653589793;
// Slope given to a segment whose two x are equal, so Slope never divides by zero; Intersection
// then handles such a line by its x.
constexpr double kVerticalSlope = 1e10;

// Widens an int to double before the subtraction, so differences such as a.x − v.x are computed in
// double and cannot overflow int.
constexpr double Real(int v) {
    return v;
}

// The lower-case letters of Windows-1250 that have a capital in the same code page.
constexpr std::array<std::pair<char32_t, char32_t>, 40> kCapitals = {{
    {U'ą', U'Ą'}, {U'ć', U'Ć'}, {U'ę', U'Ę'}, {U'ł', U'Ł'}, {U'ń', U'Ń'}, {U'ó', U'Ó'}, {U'ś', U'Ś'},
    {U'ź', U'Ź'}, {U'ż', U'Ż'}, {U'š', U'Š'}, {U'ť', U'Ť'}, {U'ž', U'Ž'}, {U'ş', U'Ş'}, {U'ľ', U'Ľ'},
    {U'ŕ', U'Ŕ'}, {U'á', U'Á'}, {U'â', U'Â'}, {U'ă', U'Ă'}, {U'ä', U'Ä'}, {U'ĺ', U'Ĺ'}, {U'ç', U'Ç'},
    {U'č', U'Č'}, {U'é', U'É'}, {U'ë', U'Ë'}, {U'ě', U'Ě'}, {U'í', U'Í'}, {U'î', U'Î'}, {U'ď', U'Ď'},
    {U'đ', U'Đ'}, {U'ň', U'Ň'}, {U'ô', U'Ô'}, {U'ő', U'Ő'}, {U'ö', U'Ö'}, {U'ř', U'Ř'}, {U'ů', U'Ů'},
    {U'ú', U'Ú'}, {U'ű', U'Ű'}, {U'ü', U'Ü'}, {U'ý', U'Ý'}, {U'ţ', U'Ţ'},
}};

// Rise over run from (x1, y1) to (x2, y2); e.g. (0,0)→(2,1) gives 0.5.
double Slope(double x1, double y1, double x2, double y2) {
    return x2 == x1 ? kVerticalSlope : (y2 - y1) / (x2 - x1);
}

// The intersection of two lines of different slopes. A vertical line is taken at its own x so
// that the stand-in slope does not cost precision.
DoublePoint Intersection(DoublePoint a1, double m1, DoublePoint b1, double m2, bool aVertical,
                         bool bVertical) {
    // With line a vertical, x is a1.x and y follows line b: a1=(5,0), b1=(0,1), m2=2 gives (5,
    // 11).
    if (aVertical) return {a1.x, b1.y + m2 * (a1.x - b1.x)};
    if (bVertical) return {b1.x, a1.y + m1 * (b1.x - a1.x)};
    // Intercepts c = y − m·x of each line; x then solves m1·x + c1 = m2·x + c2. MeetLines calls
    // this only when m1 and m2 differ by more than 1e-6, so the divisor is not near zero.
    const double c1 = a1.y - m1 * a1.x;
    const double c2 = b1.y - m2 * b1.x;
    const double x = (c2 - c1) / (m1 - m2);
    // The flatter line gives the more accurate y.
    return {x, AbsValue(m1) <= AbsValue(m2) ? m1 * x + c1 : m2 * x + c2};
}

// Result of MeetLines: equalSlopes is set only when the two slopes compare exactly equal, and
// point is then a2 if the segments join there, else the default point.
struct LineMeeting {
    DoublePoint point;
    bool equalSlopes;
};

// Exact equality is tested first, and two vertical segments both get 1e10 and land there; slopes
// within 1e-6 of each other give the default point with equalSlopes false.
LineMeeting MeetLines(DoublePoint a1, DoublePoint a2, DoublePoint b1, DoublePoint b2) {
    const double m1 = Slope(a1.x, a1.y, a2.x, a2.y);
    const double m2 = Slope(b1.x, b1.y, b2.x, b2.y);
    if (m1 == m2) return {a2 == b1 ? a2 : DoublePoint{}, true};
    if (AbsValue(m1 - m2) <= 1e-6) return {DoublePoint{}, false};
    return {Intersection(a1, m1, b1, m2, a1.x == a2.x, b1.x == b2.x), false};
}

// Nearest whole number with exact halves going toward zero.
int RoundHalfTowardZero(double x) {
    // Splits x into its whole part and fraction; only a fraction beyond ±0.5 moves the result away
    // from zero: 2.5 → 2, 2.6 → 3, -2.5 → -2, -2.6 → -3.
    const double whole = std::trunc(x);
    const double fraction = x - whole;
    if (fraction > 0.5) return TruncateToInt(whole + 1);
    if (fraction < -0.5) return TruncateToInt(whole - 1);
    return TruncateToInt(whole);
}

}  // namespace

int TruncateToInt(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

// std::round takes halves away from zero; the truncation only keeps the result inside the int
// range.
int RoundHalfAway(double x) {
    return TruncateToInt(std::round(x));
}

double IntegerDistance(IntPoint p, IntPoint q) {
    if (p == q) return 0;
    // Differences in 64 bits and squares in floating point: far-apart points give their true
    // distance instead of an overflow (a difference may need 33 bits, its square 66).
    const auto dx = static_cast<double>(std::int64_t{q.x} - p.x);
    const auto dy = static_cast<double>(std::int64_t{q.y} - p.y);
    return std::sqrt(dx * dx + dy * dy);
}

double DotAt(IntPoint a, IntPoint v, IntPoint b) {
    return (Real(a.x) - v.x) * (Real(b.x) - v.x) + (Real(a.y) - v.y) * (Real(b.y) - v.y);
}

double CrossAt(IntPoint a, IntPoint v, IntPoint b) {
    return (Real(a.x) - v.x) * (Real(b.y) - v.y) - (Real(a.y) - v.y) * (Real(b.x) - v.x);
}

// Takes atan of the ratio as a first-quadrant magnitude and mirrors it: (y, x) = (1, -1) gives
// π/4, x < 0 makes it 3π/4, and y ≥ 0 keeps the sign. With |x| below 0.0001 the angle is π/2, or
// −π/2 for negative y, whatever the size of y.
double AngleOf(double y, double x) {
    double angle = AbsValue(x) < 0.0001 ? kPi / 2 : AbsValue(std::atan(y / x));
    if (x < 0) angle = kPi - angle;
    if (y < 0) angle = -angle;
    return angle;
}

// Passes the cross product as y and the dot product as x, so the angle is signed by the turn, and
// negative angles are lifted by 360: a=(1,0), v=(0,0), b=(0,-1) gives cross −1 and dot 0, hence
// −90, then 270.
int AngleAt(IntPoint a, IntPoint v, IntPoint b) {
    const int degrees = RoundHalfAway(AngleOf(CrossAt(a, v, b), DotAt(a, v, b)) * 180 / kPi);
    return degrees < 0 ? degrees + 360 : degrees;
}

// Dot product over |v→a|²: a=(4,0), v=(0,0), b=(2,3) gives 8/16 = 0.5, the foot at the middle of
// v→a.
double ProjectionFactor(IntPoint a, IntPoint v, IntPoint b) {
    const double length = IntegerDistance(v, a);
    // A segment of no length has its every foot at v.
    if (length == 0) return 0;
    return DotAt(a, v, b) / (length * length);
}

// Rotates p − c by the usual 2D rotation matrix and adds c back; p=(10,0), c=(0,0) and 90° give a
// cosine near 6e-17, so x truncates to 0 and y to 10.
IntPoint RotatePoint(IntPoint p, IntPoint c, double angle) {
    const double radians = DegToRad(angle);
    const double cosine = std::cos(radians), sine = std::sin(radians);
    const double dx = Real(p.x) - c.x, dy = Real(p.y) - c.y;
    return {TruncateToInt(c.x + dx * cosine - dy * sine), TruncateToInt(c.y + dy * cosine + dx * sine)};
}

Point3 RotatePointAboutAxis(const Point3& p, double angle, const Point3& o, const Point3& e) {
    // The axis direction k = e − o is scaled to unit length only when it has length; Rodrigues'
    // formula then turns v = p − o, and o is added back at the end.
    double kx = e.x - o.x, ky = e.y - o.y, kz = e.z - o.z;
    const double length = std::sqrt(kx * kx + ky * ky + kz * kz);
    if (length != 0) {
        kx /= length;
        ky /= length;
        kz /= length;
    }
    const double vx = p.x - o.x, vy = p.y - o.y, vz = p.z - o.z;
    const double radians = DegToRad(angle);
    const double cosine = std::cos(radians), sine = std::sin(radians);
    const double along = (kx * vx + ky * vy + kz * vz) * (1 - cosine);
    // v·cos + (k × v)·sin + k·(k·v)·(1 − cos)
    const double rx = vx * cosine + (ky * vz - kz * vy) * sine + kx * along;
    const double ry = vy * cosine + (kz * vx - kx * vz) * sine + ky * along;
    const double rz = vz * cosine + (kx * vy - ky * vx) * sine + kz * along;
    return Point3(o.x + rx, o.y + ry, o.z + rz, false);
}

IntPoint PerpendicularMagnitudes(IntPoint a, IntPoint b, double d) {
    // A segment with equal x takes the whole offset in x, one with equal y takes it in y;
    // otherwise the perpendicular's angle is 90° minus the segment's, e.g. a 45° segment with d=10
    // gives (7, 7) after truncation.
    if (a.x == b.x) return {TruncateToInt(d), 0};
    if (a.y == b.y) return {0, TruncateToInt(d)};
    const double alpha = std::atan(AbsValue(Real(b.y) - a.y) / AbsValue(Real(b.x) - a.x));
    const double g = kPi / 2 - alpha;
    return {TruncateToInt(std::cos(g) * d), TruncateToInt(std::sin(g) * d)};
}

// Signs follow the direction of b − a: b.y > a.y with b.x ≥ a.x negates x; b.y > a.y with b.x <
// a.x negates both; b.y ≤ a.y with b.x < a.x negates y; every other direction keeps both positive.
void SignsForPositiveSide(IntPoint a, IntPoint b, IntPoint& v) {
    if (b.y > a.y && b.x >= a.x) {
        v.x = -v.x;
    } else if (b.y > a.y && b.x < a.x) {
        v.x = -v.x;
        v.y = -v.y;
    } else if (b.y <= a.y && b.x < a.x) {
        v.y = -v.y;
    }
}

// Equal y with b.x > a.x negates y; b.y < a.y negates x when b.x ≤ a.x and both when b.x > a.x;
// b.y > a.y with b.x > a.x negates y; the remaining directions and equal points keep both
// positive.
void SignsForNegativeSide(IntPoint a, IntPoint b, IntPoint& v) {
    if (b.y == a.y && b.x > a.x) {
        v.y = -v.y;
    } else if (b.y < a.y && b.x == a.x) {
        v.x = -v.x;
    } else if (b.y < a.y && b.x < a.x) {
        v.x = -v.x;
    } else if (b.y < a.y && b.x > a.x) {
        v.x = -v.x;
        v.y = -v.y;
    } else if (b.y > a.y && b.x > a.x) {
        v.y = -v.y;
    }
}

void OffsetSegment(IntPoint& a, IntPoint& b, float d) {
    if (d == 0) return;
    // The sign rules expect magnitudes; the side is chosen by the sign of d alone.
    IntPoint v = PerpendicularMagnitudes(a, b, AbsValue(static_cast<double>(d)));
    if (d >= 0) {
        SignsForPositiveSide(a, b, v);
    } else {
        SignsForNegativeSide(a, b, v);
    }
    // Both ends move by the same integer vector, so the segment keeps its length and direction.
    a = {a.x + v.x, a.y + v.y};
    b = {b.x + v.x, b.y + v.y};
}

IntPoint PointAlong(IntPoint a, IntPoint b, double t) {
    // Magnitude and sign of each component are taken apart, then joined, so that
    // RoundHalfTowardZero sees the signed offset: a=(0,0), b=(5,-5), t=0.5 gives dx=2.5 → 2 and
    // dy=−2.5 → −2, hence (2, −2).
    const double sx = b.x < a.x ? -1 : 1;
    const double sy = b.y < a.y ? -1 : 1;
    const double dx = t * AbsValue(Real(b.x) - a.x) * sx;
    const double dy = t * AbsValue(Real(b.y) - a.y) * sy;
    return {TruncateToInt(a.x + Real(RoundHalfTowardZero(dx))),
            TruncateToInt(a.y + Real(RoundHalfTowardZero(dy)))};
}

IntPoint IntersectLines(IntPoint a1, IntPoint a2, IntPoint b1, IntPoint b2, bool& parallel) {
    // The points go to double so that slopes and intercepts are worked out without int arithmetic.
    const auto toDouble = [](IntPoint p) { return DoublePoint{Real(p.x), Real(p.y)}; };
    const LineMeeting meeting = MeetLines(toDouble(a1), toDouble(a2), toDouble(b1), toDouble(b2));
    parallel = meeting.equalSlopes;
    // With equal slopes the flag is set even when the segments do not join; the point is a2 only
    // when a2 equals b1.
    if (meeting.equalSlopes) return a2 == b1 ? a2 : IntPoint{};
    return {RoundHalfAway(meeting.point.x), RoundHalfAway(meeting.point.y)};
}

DoublePoint IntersectLinesF(DoublePoint a1, DoublePoint a2, DoublePoint b1, DoublePoint b2, bool& parallel) {
    const LineMeeting meeting = MeetLines(a1, a2, b1, b2);
    // With equal slopes the flag is set only when a2 equals b1; the point is the one MeetLines
    // gives in every case.
    parallel = meeting.equalSlopes && a2 == b1;
    return meeting.point;
}

char32_t UpperCasePolish(char32_t c) {
    // ASCII letters shift by the distance from 'a' to 'A'; other ASCII returns at once, so only
    // code points from 0x80 up search the 40-pair table.
    if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
    if (c < 0x80) return c;
    const auto* found =
        std::find_if(kCapitals.begin(), kCapitals.end(), [c](const auto& pair) { return pair.first == c; });
    return found == kCapitals.end() ? c : found->second;
}

std::string UpperCasePolish(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A length of 0 is taken as no character starting at i: that one byte is copied as it is
        // and i still advances, so the loop always ends.
        const auto [c, length] = DecodeUtf8(text, i);
        if (length == 0) {
            out += text[i++];
            continue;
        }
        AppendUtf8(out, UpperCasePolish(c));
        i += length;
    }
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Cheapest checks first: exact equality, then ASCII case, and only then a full upper-casing of
    // both texts.
    return a == b || EqualsIgnoringAsciiCase(a, b) || UpperCasePolish(a) == UpperCasePolish(b);
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Only the bytes 'a' to 'z' are mapped, so multibyte UTF-8 sequences must match byte for byte;
    // sizes are compared first because this std::equal reads as many elements from b as a has.
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return up(x) == up(y); });
}

}  // namespace ardelio
