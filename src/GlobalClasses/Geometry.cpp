/*
 * Implements plane, distance and 4×4 matrix operations on the column-major Macierz4x4, where
 * element (row, column) sits at row + 4·column. MatrixInverse splits a matrix into four 2×2 blocks
 * held in row order and inverts it through the upper-left block and its Schur complement.
 * MatrixRotateAbout builds a translation and three axis rotations and chains them with
 * MatrixMultiply. MatrixTransformPoint applies a finished matrix to a point.
 */
#include "GlobalClasses/Geometry.h"

#include <cmath>

namespace ardelio {

namespace {
constexpr double kPi = 3.141592653589793;

// Inverse of the 2×2 block [a b; c d] given in row order; false when singular.
bool Invert2x2(const double in[4], double out[4]) {
    // Example: [2 0; 0 4] has determinant 8 and inverts to [0.5 0; 0 0.25]. Only an exactly zero
    // determinant is rejected.
    const double det = in[0] * in[3] - in[1] * in[2];
    if (det == 0) return false;
    out[0] = in[3] / det;
    out[1] = -in[1] / det;
    out[2] = -in[2] / det;
    out[3] = in[0] / det;
    return true;
}

// 2×2 helpers on blocks stored in row order.
void Mul2(const double a[4], const double b[4], double r[4]) {
    r[0] = a[0] * b[0] + a[1] * b[2];
    r[1] = a[0] * b[1] + a[1] * b[3];
    r[2] = a[2] * b[0] + a[3] * b[2];
    r[3] = a[2] * b[1] + a[3] * b[3];
}
void Sub2(const double a[4], const double b[4], double r[4]) {
    for (int i = 0; i < 4; ++i)
        r[i] = a[i] - b[i];
}
}  // namespace

void Plaszczyzna::FromNormalAndPoint(const Point3& n, const Point3& p) {
    const double sum = n.x * n.x + n.y * n.y + n.z * n.z;
    // A zero normal is left unscaled, giving a = b = c = 0 and d = 0. Example: n = (0, 0, 2) and p
    // = (0, 0, 3) give the normal (0, 0, 1) and d = −3.
    const double len = sum > 0 ? std::sqrt(sum) : 0.0;
    double nx = n.x, ny = n.y, nz = n.z;
    if (len != 0) {
        const double inv = 1.0 / len;
        nx *= inv;
        ny *= inv;
        nz *= inv;
    }
    a = nx;
    b = ny;
    c = nz;
    d = -(a * p.x + b * p.y + c * p.z);
}

Macierz4x4 Macierz4x4::Identity() {
    Macierz4x4 r;
    r[0] = r[5] = r[10] = r[15] = 1;
    return r;
}

double Point3Distance(const Point3& p, const Point3& q) {
    const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    const double sx = dx * dx, sy = dy * dy, sz = dz * dz;
    const double s = sx + sy + sz;
    if (s == 0) return 0;
    return std::fabs(std::sqrt(s));
}

double DegToRad(double degrees) {
    return degrees * kPi * (1.0 / 180.0);
}

void MatrixMultiply(Macierz4x4& r, const Macierz4x4& a, const Macierz4x4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += a[i + 4 * k] * b[k + 4 * j];
            r[i + 4 * j] = s;
        }
}

void MatrixInverse(Macierz4x4& r, const Macierz4x4& m) {
    // Blocks in row order: M = [P Q; R S], each 2×2.
    auto at = [&m](int row, int col) { return m[row + 4 * col]; };
    const double p[4] = {at(0, 0), at(0, 1), at(1, 0), at(1, 1)};
    const double q[4] = {at(0, 2), at(0, 3), at(1, 2), at(1, 3)};
    const double rr[4] = {at(2, 0), at(2, 1), at(3, 0), at(3, 1)};
    const double s[4] = {at(2, 2), at(2, 3), at(3, 2), at(3, 3)};
    double pi[4];
    // Returns leaving r unchanged when P is singular. The same happens below when the Schur
    // complement S − R·P⁻¹·Q is singular.
    if (!Invert2x2(p, pi)) return;
    double rpi[4], piq[4], rpiq[4], schur[4], si[4];
    Mul2(rr, pi, rpi);
    Mul2(pi, q, piq);
    Mul2(rpi, q, rpiq);
    Sub2(s, rpiq, schur);
    if (!Invert2x2(schur, si)) return;
    // Result blocks: [pi + piq·si·rpi, −piq·si; −si·rpi, si].
    double piqsi[4], piqsirpi[4], sirpi[4];
    Mul2(piq, si, piqsi);
    Mul2(piqsi, rpi, piqsirpi);
    Mul2(si, rpi, sirpi);
    double tl[4], tr[4], bl[4];
    for (int i = 0; i < 4; ++i) {
        tl[i] = pi[i] + piqsirpi[i];
        tr[i] = -piqsi[i];
        bl[i] = -sirpi[i];
    }
    auto put = [&r](int row, int col, double v) { r[row + 4 * col] = v; };
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            put(i, j, tl[i * 2 + j]);
            put(i, j + 2, tr[i * 2 + j]);
            put(i + 2, j, bl[i * 2 + j]);
            put(i + 2, j + 2, si[i * 2 + j]);
        }
}

void MatrixRotateAbout(Macierz4x4& r, double ax, double ay, double az, double cx, double cy, double cz) {
    Macierz4x4 t = Macierz4x4::Identity();
    t[12] = cx;
    t[13] = cy;
    t[14] = cz;
    Macierz4x4 tInv = Macierz4x4::Identity();
    // The upper-left block of t is the identity, and its Schur complement has determinant 1. The
    // block inverse therefore succeeds here and gives the opposite translation.
    MatrixInverse(tInv, t);

    Macierz4x4 rx = Macierz4x4::Identity();
    const double sa = std::sin(DegToRad(ax)), ca = std::cos(DegToRad(ax));
    rx[5] = ca;
    rx[10] = ca;
    // In column-major order rx[6] is row 2, column 1, so y' = cos·y − sin·z and z' = sin·y +
    // cos·z.
    rx[6] = sa;
    rx[9] = -sa;
    Macierz4x4 ry = Macierz4x4::Identity();
    const double sb = std::sin(DegToRad(ay)), cb = std::cos(DegToRad(ay));
    ry[0] = cb;
    ry[10] = cb;
    ry[2] = -sb;
    ry[8] = sb;
    Macierz4x4 rz = Macierz4x4::Identity();
    const double sc = std::sin(DegToRad(az)), cc = std::cos(DegToRad(az));
    rz[0] = cc;
    rz[5] = cc;
    rz[1] = sc;
    rz[4] = -sc;

    r = Macierz4x4{};
    Macierz4x4 p1, p2, p3;
    // Applied to a column vector, the product acts from right to left. The centre is subtracted
    // first, the z, y and x rotations then run in that order, and finally the centre is added
    // back.
    MatrixMultiply(p1, t, rx);
    MatrixMultiply(p2, p1, ry);
    MatrixMultiply(p3, p2, rz);
    MatrixMultiply(r, p3, tInv);
}

void MatrixTransformPoint(const Macierz4x4& m, Vector3f& v) {
    const double x = v.x, y = v.y, z = v.z;
    // Multiplies each of the first three rows of m by (x, y, z, 1). The fourth row is never read,
    // so no perspective divide takes place.
    v.x = static_cast<float>(x * m[0] + y * m[4] + z * m[8] + m[12]);
    v.y = static_cast<float>(x * m[1] + y * m[5] + z * m[9] + m[13]);
    v.z = static_cast<float>(x * m[2] + y * m[6] + z * m[10] + m[14]);
}

}  // namespace ardelio
