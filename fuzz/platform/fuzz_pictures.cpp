// Feeds outside bytes to the picture readers: JPEG (whole decode, header only, the kept-bytes
// image) and BMP, and small pictures that decode on through turning, resampling and their
// region. Run with the seed corpus in corpus/ beside this file.

#include <cstddef>
#include <cstdint>
#include <span>

#include "GlobalClasses/ByteStream.h"
#include "platform/BitmapUtils.h"
#include "platform/Jpeg.h"
#include "platform/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ardelio;
    const std::span<const std::uint8_t> bytes(data, size);
    // Small enough that one input stays fast, large enough for every real element picture.
    constexpr std::size_t kMaxPixels = std::size_t{4} << 20;
    Bitmap bitmap;
    DecodeJpeg(bytes, bitmap, nullptr, kMaxPixels);
    DecodeBmp(bytes, bitmap, nullptr, kMaxPixels);
    if (DecodePicture(bytes, bitmap, nullptr, kMaxPixels) && bitmap.Width() * bitmap.Height() <= 128 * 128) {
        // What the catalogues do with a picture once read.
        const int angle = size > 0 ? data[size - 1] * 3 - 360 : 0;
        Bitmap turned;
        RotateBitmap(bitmap, turned, angle);
        RegionFromBitmap(turned, colours::White, RgbColour(16, 16, 16));
        ResampledLanczos3(bitmap, bitmap.Width() / 3 + 1, bitmap.Height() * 2);
        MirrorHorizontally(turned);
        Rotated90Clockwise(turned);
    }
    int w = 0, h = 0;
    ReadJpegSize(bytes, w, h);
    MemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    JpegImage image;
    if (image.LoadFromStream(stream)) {
        MemoryStream copy;
        image.SaveToStream(copy);
    }
    return 0;
}
