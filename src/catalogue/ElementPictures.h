#pragma once
// The pictures of an element made from its model with the offscreen renderer: the plan picture
// seen from above, the list preview and the large preview.

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "view3d/Object3D.h"

namespace ardelio {

struct ElementPictures {
    Bitmap plan;            // x to the right, the front (−y) at the bottom, white where nothing is
    Bitmap preview;         // 96 × 96, from the front, above and to the left, on white
    Bitmap largePreview;    // 320 × 320, the same
    bool rendered = false;  // false: no OpenGL could be had, the pictures are plain outlines
};

inline constexpr double kPlanPixelsPerMm = 0.25;
inline constexpr int kPreviewSide = 96;
inline constexpr int kLargePreviewSide = 320;

// The model as the model file holds it (millimetres, z up, standing on z = 0); layerTextures
// names each layer's texture picture ("" for none), stretched over the layer.
ElementPictures RenderElementPictures(const TObject3D& model, const std::vector<std::string>& layerTextures);

}  // namespace ardelio
