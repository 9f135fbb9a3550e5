#pragma once
// The design as its 3D view shows it, taken for a model file: walls with their openings, the floor,
// every element and the tiles as laid, with their pictures.

#include <string>

#include "export/ExportModel.h"

namespace ardelio {
class Design;
}

namespace ardelio::exporter {

// Brings the design's 3D objects up to date first. The pictures are read back from
// the view's textures, so this runs where the view's context may be made current (the window's
// thread in the program). Error set, and the model empty, when the design has nothing to show.
ExportModel SnapshotOf(Design& design, std::string& error);

}  // namespace ardelio::exporter
