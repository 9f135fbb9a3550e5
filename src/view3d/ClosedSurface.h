#pragma once
// Whether an object's drawn faces enclose a solid seen only from outside: then, with the eye
// outside it and a depth test, the reverse sides of its faces can never show.

#include "view3d/Object3D.h"

namespace ardelio {

// True when the faces of the visible layers close up (every edge met once in each direction,
// corners compared to 1/1024 mm, corners that coincide counted once) and face outwards (the
// volume they enclose is positive). An object without faces is not closed.
bool IsClosedOutwardSurface(const TObject3D& object);

// True when every layer the object draws is opaque.
bool IsOpaque(const TObject3D& object);

}  // namespace ardelio
