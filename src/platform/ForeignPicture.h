#pragma once
// Pictures that come with models made by other programs: PNG, TGA, GIF, TIFF and the like,
// besides the JPEG and BMP files of the catalogues.

#include <cstdint>
#include <span>
#include <string>

#include "platform/Bitmap.h"
#include "platform/Jpeg.h"

namespace ardelio {

// Decodes any picture kind the platform knows into out (replacing it); a damaged or unknown
// picture, or one of more than maxPixels, is a failure with a reason and leaves out empty.
bool DecodeAnyPicture(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error = nullptr,
                      std::size_t maxPixels = kDefaultMaxPicturePixels);

}  // namespace ardelio
