#pragma once
// Small shared routines: rounding, the integer plane geometry of the room and the plan, and
// upper-casing that knows the Polish letters. Angles are in degrees unless a name says radians.

#include <string>
#include <string_view>

#include "GlobalClasses/Geometry.h"
#include "GlobalClasses/PlanPoint.h"

namespace ardelio {

template <typename T>
constexpr T AbsValue(T x) {
    return x < 0 ? -x : x;
}

// Truncates toward zero; values beyond the int range saturate and NaN gives 0, so that bad
// input never turns into undefined behaviour.
int TruncateToInt(double x);

// The nearer whole number; exact halves go away from zero (2.5 → 3, -2.5 → -3).
int RoundHalfAway(double x);

// Length of p→q; 0 for equal points.
double IntegerDistance(IntPoint p, IntPoint q);
// (a − v)·(b − v).
double DotAt(IntPoint a, IntPoint v, IntPoint b);
// z of (a − v) × (b − v).
double CrossAt(IntPoint a, IntPoint v, IntPoint b);
// Angle of the vector (x, y) in radians, -π to π; π/2 when |x| < 0.0001.
double AngleOf(double y, double x);
// Angle from v→a to v→b in whole degrees, 0 to 360.
int AngleAt(IntPoint a, IntPoint v, IntPoint b);
// Where b's foot falls on the line v→a, as a fraction of |v→a|; 0 when a equals v.
double ProjectionFactor(IntPoint a, IntPoint v, IntPoint b);

// p turned about c by the angle; both coordinates truncated toward zero.
IntPoint RotatePoint(IntPoint p, IntPoint c, double angle);
// p turned by the angle about the axis through o towards e (right-handed). A zero axis
// (e equal to o) is used as it is, which leaves o + (p − o)·cos(angle). The result's edge is false.
Point3 RotatePointAboutAxis(const Point3& p, double angle, const Point3& o, const Point3& e);

// Magnitudes (x, y) of a vector of length d perpendicular to a→b, truncated toward zero.
IntPoint PerpendicularMagnitudes(IntPoint a, IntPoint b, double d);
// Give the magnitudes the signs of the offset to one or the other side of a→b.
void SignsForPositiveSide(IntPoint a, IntPoint b, IntPoint& v);
void SignsForNegativeSide(IntPoint a, IntPoint b, IntPoint& v);
// Moves the segment a→b sideways by |d|: to the positive side when d > 0, to the negative when d < 0.
void OffsetSegment(IntPoint& a, IntPoint& b, float d);

// a + t·(b − a); exact halves of a component go toward zero (2.5 → 2).
IntPoint PointAlong(IntPoint a, IntPoint b, double t);

// Intersection of the line a1→a2 with the line b1→b2, rounded (halves away from zero). A vertical
// line takes the slope 1e10. Equal slopes: parallel is true and the point is a2 when a2 equals b1,
// else (0, 0). Slopes differing by at most 1e-6 give (0, 0) with parallel false.
IntPoint IntersectLines(IntPoint a1, IntPoint a2, IntPoint b1, IntPoint b2, bool& parallel);
// The same without rounding, except that with equal slopes the flag is true only when a2 equals
// b1 (the point is then a2).
DoublePoint IntersectLinesF(DoublePoint a1, DoublePoint a2, DoublePoint b1, DoublePoint b2, bool& parallel);

// Upper case by the rules of Windows-1250: ASCII letters and the letters of that code page with a
// capital in it (ą → Ą, ł → Ł, ż → Ż, ...); every other character is returned unchanged.
char32_t UpperCasePolish(char32_t c);
// The same on every character of a UTF-8 text; bytes that are not valid UTF-8 are kept as they are.
std::string UpperCasePolish(std::string_view text);
// Compares ignoring letter case, the Polish letters included.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Compares ignoring the case of the ASCII letters only.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace ardelio
