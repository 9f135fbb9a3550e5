#pragma once
// Points of the plane: whole numbers for plan pixels and room millimetres, doubles where the
// geometry must not round.

namespace ardelio {

struct IntPoint {
    int x = 0;
    int y = 0;

    friend constexpr bool operator==(const IntPoint&, const IntPoint&) = default;
};

struct DoublePoint {
    double x = 0;
    double y = 0;

    friend constexpr bool operator==(const DoublePoint&, const DoublePoint&) = default;
};

}  // namespace ardelio
