#pragma once
// Small value types of 3D geometry shared by the room, tiling and 3D view.

namespace ardelio {

// A 3D point, normal or texture coordinate of a face vertex. The default constructor leaves
// the fields uninitialised on purpose: face arrays are filled by whoever creates them.
struct Point3 {
    double x, y, z;
    // True when the edge from this vertex to the next one of its face is a visible boundary.
    bool edge;

    Point3() = default;
    constexpr Point3(double x_, double y_, double z_, bool edge_ = false)
        : x(x_), y(y_), z(z_), edge(edge_) {}
};

// Strict ordering of Point3 keys: true when a is lexicographically greater than b (x, y, z,
// exact comparisons); the edge flag takes no part.
struct Point3Sort {
    bool operator()(const Point3& a, const Point3& b) const {
        if (a.x != b.x) return a.x > b.x;
        if (a.y != b.y) return a.y > b.y;
        return a.z > b.z;
    }
};

struct Vector3f {
    float x = 0, y = 0, z = 0;
};

// The plane a·x + b·y + c·z + d = 0 with a unit (or zero) normal.
struct Plaszczyzna {
    double a = 0, b = 0, c = 0, d = 0;

    void Clear() { a = b = c = d = 0; }
    void FromNormalAndPoint(const Point3& n, const Point3& p);
};

// Sixteen doubles in column-major order: element (row r, column c) at r + 4·c.
struct Macierz4x4 {
    double m[16] = {};

    double& operator[](int i) { return m[i]; }
    double operator[](int i) const { return m[i]; }
    static Macierz4x4 Identity();
};

double Point3Distance(const Point3& p, const Point3& q);
double DegToRad(double degrees);
// R = A × B; R must not alias A or B.
void MatrixMultiply(Macierz4x4& r, const Macierz4x4& a, const Macierz4x4& b);
// General inverse by 2×2 blocks; R is left unchanged when the upper-left block is singular.
void MatrixInverse(Macierz4x4& r, const Macierz4x4& m);
// R = T · Rx(ax) · Ry(ay) · Rz(az) · T⁻¹ about the centre (cx, cy, cz); angles in degrees.
void MatrixRotateAbout(Macierz4x4& r, double ax, double ay, double az, double cx, double cy, double cz);
// v = M · (v, 1) without division by w.
void MatrixTransformPoint(const Macierz4x4& m, Vector3f& v);

}  // namespace ardelio
