#pragma once
// The camera of the 3D view and the state of a mouse drag.

#include "GlobalClasses/Geometry.h"

namespace ardelio {

// The opacity of the floor drawn over its reflections when a design sets none.
inline constexpr float kDefaultReflectionFactor = 0.94f;

struct TMyOpenGLParameters {
    int lastX = 0, lastY = 0;  // mouse position at the previous event
    int downX = 0, downY = 0;  // where the pan or zoom drag started
    int panning = 0, orbiting = 0, zooming = 0;
    double azimuth = -42.3;             // orbit angle, units of 0.02 radian
    double elevation = 40.0;            // eye height, units of 0.05 m
    float distance = 80.0f;             // orbit radius, units of 0.1 m, kept in [kMinDistance, kMaxDistance]
    float panX = 0, panY = 0;           // screen-space pan, units of 8 mm
    float heightRatio = 0.03f;          // eye height / distance, kept for zooming
    Vector3f eye{8.22f, 9.28f, 4.35f};  // metres
    Vector3f target{-2500, 2000, -10};  // millimetres

    static constexpr float kMinDistance = 5;
    static constexpr float kMaxDistance = 200;

    // Subtracts 2·steps from the distance within its bounds; the eye height follows.
    void ZoomBy(int steps);
};

}  // namespace ardelio
