#pragma once
// Windows BMP pictures (uncompressed 8-bit with a palette, 24- and 32-bit; bottom-up and
// top-down) and reading a picture file whatever its kind (JPEG or BMP, told by its first bytes).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Jpeg.h"

namespace ardelio {

// Decodes into out (replacing it); a damaged, truncated or unsupported file is a failure with a
// reason and leaves out empty.
bool DecodeBmp(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error = nullptr,
               std::size_t maxPixels = kDefaultMaxPicturePixels);
// A 24-bit bottom-up BMP file of the bitmap.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap);

enum class PictureKind { Unknown, Jpeg, Bmp };
PictureKind SniffPicture(std::span<const std::uint8_t> bytes);

// JPEG or BMP by content.
bool DecodePicture(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error = nullptr,
                   std::size_t maxPixels = kDefaultMaxPicturePixels);
bool ReadPictureFile(const std::string& path, Bitmap& out, std::string* error = nullptr);

}  // namespace ardelio
