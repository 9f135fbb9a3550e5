#pragma once
// Writes model files (".dwx", version 201 with edge masks), plain or gzip-compressed.

#include <string>

#include "GlobalClasses/ByteStream.h"
#include "view3d/Object3D.h"

namespace ardelio {

constexpr int kDwxWriteVersion = 201;

// Vertices are stored as 16-bit integers times the divisor; 0 picks 1 when the model fits in
// ±32767 mm, else the divisor that makes it fit. Equal positions of a layer share one vertex.
// False (nothing usable written) when the model has more than 255 layers or a layer more than
// 32000 vertices or faces.
bool WriteDwx(const TObject3D& model, ByteStream& out, float divisor = 0);

// The same into a file, replaced only once the new one is complete.
bool SaveDwxFile(const TObject3D& model, const std::string& path, bool gzip, float divisor = 0);

// gzip member of the bytes (for files the gzip reader reads back).
std::vector<std::uint8_t> GzipBytes(const std::vector<std::uint8_t>& bytes);

}  // namespace ardelio
