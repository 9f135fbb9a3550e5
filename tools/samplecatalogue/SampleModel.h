#pragma once
// Procedural models of the sample catalogues: boxes and cylinders in named layers, each layer
// with the colour its pictures are rendered in.

#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "view3d/Object3D.h"

namespace ardelio::sample {

class ModelBuilder {
public:
    ModelBuilder();
    // Selects (creating when new) the layer of that name; colour is used for the pictures.
    ModelBuilder& Layer(const std::string& name, Colour colour);
    // Axis-aligned box between two corners (millimetres; x width, y depth, z height).
    ModelBuilder& Box(double x0, double y0, double z0, double x1, double y1, double z1);
    // Vertical cylinder (or a prism with few segments).
    ModelBuilder& Cylinder(double cx, double cy, double z0, double z1, double radius, int segments = 24);
    // Vertical elliptic cylinder.
    ModelBuilder& Ellipse(double cx, double cy, double z0, double z1, double rx, double ry,
                          int segments = 24);

    TObject3D& Model() { return *model_; }
    const std::vector<Colour>& Colours() const { return colours_; }

private:
    std::unique_ptr<TObject3D> model_;
    std::vector<Colour> colours_;
    TObject3DLayer* layer_ = nullptr;
};

// Top view, x to the right and y upwards (the front at the bottom), pixelsPerMm pixels per
// millimetre over the model's bounding box; white where nothing is.
Bitmap RenderTopView(const TObject3D& model, const std::vector<Colour>& colours, double pixelsPerMm);
// A view from the front, above and to the left, fitted into size × size pixels on white.
Bitmap RenderPreview(const TObject3D& model, const std::vector<Colour>& colours, int size);

}  // namespace ardelio::sample
