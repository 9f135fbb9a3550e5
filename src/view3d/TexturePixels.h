#pragma once
// Reading a texture back from the graphics library, for copies of what the view shows.

#include "view3d/TextureManager.h"

namespace ardelio {

// The pixels of a texture as it was uploaded (after any scaling), rows from the top; empty for an
// unknown id. Needs a current OpenGL context.
RgbImage TexturePixels(int textureId);

}  // namespace ardelio
