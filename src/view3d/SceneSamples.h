#pragma once
// Small scenes built in code: the floor, walls and box-shaped models the program shows before a
// room exists, that the command-line renderer stands a model on, and that tests and benchmarks use.

#include <memory>
#include <string>

#include "GlobalClasses/Geometry.h"
#include "view3d/Object3D.h"

namespace ardelio {

class TMyOpenGL;

// The floor "PODLOGA": one layer "PODLOGA" over the rectangle, facing up, casting no shadow.
std::unique_ptr<TObject3D> MakeFloorObject(double x0, double y0, double x1, double y1,
                                           const Vector3f& colour);
// A wall "SCIANA" from (x0, y0) to (x1, y1), facing the right-hand side of that direction.
std::unique_ptr<TObject3D> MakeWallObject(double x0, double y0, double x1, double y1, double height,
                                          const Vector3f& colour);
// A box model of the given size with its geometry at [0, size], one layer of six faces, each
// face split into divisions² quads.
std::unique_ptr<TObject3D> MakeBoxObject(const std::string& name, const Vector3f& size,
                                         const Vector3f& colour, int divisions = 1,
                                         const std::string& layerName = "korpus");

// A room of 5000 × 4000 mm (as the view shows it: x from −5000 to 0) with a floor, four walls,
// a cabinet with a sink resting on it, a table and a glass screen; the camera looks at its centre.
void AddSampleRoom(TMyOpenGL& view);

}  // namespace ardelio
