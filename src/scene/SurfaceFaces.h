#pragma once
// The faces of a tiled 3D layer as flat polygons in the surface's own millimetres: the floor's as
// seen from above, a wall band's along the wall from its start and up from the floor.

#include <vector>

#include "room/Walls.h"
#include "scene/TiledSurfaces.h"
#include "view3d/Object3DLayer.h"

namespace ardelio {

std::vector<std::vector<TPoint2>> FloorFaces(const TObject3DLayer& layer);
std::vector<std::vector<TPoint2>> WallFaces(const TWallSegment& segment, const TObject3DLayer& layer);

}  // namespace ardelio
