#pragma once
// From linear radiance to a picture: exposure from the picture's own mean brightness, a soft
// shoulder for the highlights, sRGB; and saving as JPEG or PNG. Also the structural similarity
// (SSIM) of two pictures, by which a render is judged against a long one.

#include <string>
#include <vector>

#include "photo/Vec3.h"
#include "platform/Bitmap.h"

namespace ardelio::photo {

// The exposure that brings the log-average luminance of the picture's lit pixels to a mid-grey.
float AutoExposure(const std::vector<Vec3>& radiance);
Bitmap ToPicture(const std::vector<Vec3>& radiance, int width, int height, float exposure);
// JPEG (quality 92) or PNG by the extension (.jpg, .jpeg, .png); false when it cannot be written.
bool SavePicture(const Bitmap& picture, const std::string& path);
// Whether the path names a kind of picture SavePicture writes.
bool IsPictureFileName(const std::string& path);
// Mean SSIM of the luminance over 8×8 windows; 0 for pictures of different sizes.
double Ssim(const Bitmap& a, const Bitmap& b);

}  // namespace ardelio::photo
