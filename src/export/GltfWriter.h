#pragma once
// Writes an export model as glTF 2.0: binary (.glb) or JSON with its buffer inside (.gltf), by the
// file's extension. Pictures go in as JPEG; materials are metallic-roughness.

#include <string>

#include "export/ExportModel.h"

namespace ardelio::exporter {

// Whether the path ends in .glb or .gltf (any case).
bool IsGltfPath(const std::string& path);

// Empty on success, else what went wrong. The file is written beside and renamed into place, so a
// failure leaves an earlier file of that name as it was.
std::string WriteGltf(const ExportModel& model, const std::string& path);

}  // namespace ardelio::exporter
