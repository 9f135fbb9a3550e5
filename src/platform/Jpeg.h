#pragma once
// JPEG pictures on libjpeg-turbo. Decoding gives a 24-bit bitmap (colour, grey and CMYK
// pictures); a damaged or truncated picture is a failure with a reason, never a crash.
// JpegImage keeps a picture's compressed bytes as read, so it can be written again unchanged.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "platform/Bitmap.h"

namespace ardelio {

// Pictures larger than this many pixels are refused before any memory is taken for them.
inline constexpr std::size_t kDefaultMaxPicturePixels = std::size_t{64} << 20;

// Width and height from the picture's header; false when it is not a readable JPEG header.
bool ReadJpegSize(std::span<const std::uint8_t> bytes, int& width, int& height);
// Decodes bytes into out (replacing it); on failure out is left empty and error says why.
bool DecodeJpeg(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error = nullptr,
                std::size_t maxPixels = kDefaultMaxPicturePixels);
// Baseline JPEG of the bitmap, quality 1..100 (clamped); empty for an empty bitmap or on failure.
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality);

bool ReadJpegFile(const std::string& path, Bitmap& out, std::string* error = nullptr);
// Written through a temporary file, so a failure leaves an older file in place.
bool WriteJpegFile(const std::string& path, const Bitmap& bitmap, int quality);

// A JPEG picture held as its compressed bytes.
class JpegImage {
public:
    // Compression quality used by Assign.
    int quality = 100;

    // Takes the rest of the stream (from its position to its end) as the picture; false when
    // it is empty or its header is not a JPEG header (the image is then empty).
    bool LoadFromStream(ByteStream& stream);
    bool LoadFromBytes(std::vector<std::uint8_t> bytes);
    bool LoadFromFile(const std::string& path);
    // Writes the bytes exactly as they were read (or as Assign encoded them).
    bool SaveToStream(ByteStream& stream) const;
    bool SaveToFile(const std::string& path) const;

    // Encodes the bitmap with quality; false (image empty) when that fails.
    bool Assign(const Bitmap& bitmap);
    // Decodes the picture into out.
    bool ToBitmap(Bitmap& out, std::string* error = nullptr) const;

    bool IsEmpty() const { return data_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Data() const { return data_; }
    void Clear();

private:
    std::vector<std::uint8_t> data_;
    int width_ = 0, height_ = 0;
};

}  // namespace ardelio
