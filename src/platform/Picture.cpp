/*
 * Decodes and encodes Windows BMP pictures, and picks a decoder by a picture's first bytes.
 * DecodeBmp reads the little-endian header fields and checks every size against the buffer and a
 * pixel limit. It then fills the Bitmap's scan lines with three bytes per pixel in the file's
 * blue-green-red order. EncodeBmp writes the reverse: a 54-byte header followed by padded rows,
 * bottom row first. DecodePicture sends JPEG data to DecodeJpeg and BMP data to DecodeBmp, and
 * ReadPictureFile reads a whole file before decoding it.
 */
#include "platform/Picture.h"

#include <cstring>
#include <limits>

#include "GlobalClasses/ByteStream.h"

namespace ardelio {

namespace {

// Fields are little-endian: the bytes 01 02 00 00 read as 0x201, that is 513.
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::int32_t I32(const std::uint8_t* p) {
    // Reinterpreting the unsigned value keeps the sign of a height: FF FF FF FF reads as -1.
    return static_cast<std::int32_t>(U32(p));
}

void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}

// Every check that fails returns through here, which empties out and fills the optional error
// text.
bool Fail(std::string* error, const char* text, Bitmap& out) {
    out = Bitmap();
    if (error) *error = text;
    return false;
}

constexpr std::size_t kFileHeader = 14;

}  // namespace

bool DecodeBmp(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error, std::size_t maxPixels) {
    const std::size_t n = bytes.size();
    const std::uint8_t* b = bytes.data();
    // The 14-byte file header and the smallest, 40-byte, info header must both be present before
    // any field is read.
    if (n < kFileHeader + 40 || b[0] != 'B' || b[1] != 'M') return Fail(error, "not a BMP picture", out);
    const std::uint32_t dataOffset = U32(b + 10);
    const std::uint32_t infoSize = U32(b + 14);
    // Bounding infoSize by what follows the file header keeps the palette start below inside the
    // buffer.
    if (infoSize < 40 || infoSize > n - kFileHeader) return Fail(error, "unsupported BMP header", out);
    const std::int32_t width = I32(b + 18);
    const std::int32_t rawHeight = I32(b + 22);
    const std::uint16_t bits = U16(b + 28);
    const std::uint32_t compression = U32(b + 30);
    const std::uint32_t coloursUsed = U32(b + 46);
    // A negative height marks top-down rows; the smallest int32 is refused because its negation
    // would not fit.
    if (width <= 0 || rawHeight == 0 || rawHeight == std::numeric_limits<std::int32_t>::min())
        return Fail(error, "BMP size out of range", out);
    const bool topDown = rawHeight < 0;
    const std::int64_t height = topDown ? -std::int64_t{rawHeight} : rawHeight;
    // Both factors are below 2^31, so the 64-bit product stays below 2^62 and cannot wrap.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maxPixels)
        return Fail(error, "BMP size out of range", out);
    if (compression != 0 || (bits != 8 && bits != 24 && bits != 32))
        return Fail(error, "unsupported BMP format (only uncompressed 8, 24 and 32 bits)", out);

    std::uint32_t palette[256] = {};
    if (bits == 8) {
        // Zero in the colours-used field means the full 256 entries.
        const std::uint32_t count = coloursUsed == 0 ? 256 : coloursUsed;
        if (count > 256) return Fail(error, "damaged BMP palette", out);
        const std::size_t start = kFileHeader + infoSize;
        // Palette entries are four bytes each and begin right after the info header.
        if (start + std::size_t{count} * 4 > n) return Fail(error, "BMP data ends early", out);
        // Indices past the palette show black.
        for (std::uint32_t i = 0; i < count; ++i)
            palette[i] = U32(b + start + i * 4);
    }
    // Rows are padded to a multiple of four bytes: a width of 5 at 24 bits gives (120 + 31) / 32 *
    // 4 = 16 bytes, of which 15 hold pixels.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // Checking dataOffset first keeps n - dataOffset from wrapping, so every row read below stays
    // inside bytes.
    if (dataOffset > n || rowBytes * static_cast<std::uint64_t>(height) > n - dataOffset)
        return Fail(error, "BMP data ends early", out);

    Bitmap bitmap(width, static_cast<int>(height));
    for (int y = 0; y < bitmap.Height(); ++y) {
        // Bottom-up files store the lowest row first, so y 0 reads file row height - 1.
        const int fileRow = topDown ? y : bitmap.Height() - 1 - y;
        const std::uint8_t* src = b + dataOffset + rowBytes * static_cast<std::uint64_t>(fileRow);
        std::uint8_t* dst = bitmap.ScanLine(y);
        if (bits == 24) {
            std::memcpy(dst, src, static_cast<std::size_t>(width) * 3);
        } else if (bits == 32) {
            // The fourth byte of each 32-bit pixel is dropped.
            for (int x = 0; x < width; ++x)
                std::memcpy(dst + x * 3, src + x * 4, 3);
        } else {
            for (int x = 0; x < width; ++x) {
                // A palette entry holds blue in its low byte, then green and red, the same byte
                // order as a 24-bit pixel.
                const std::uint32_t bgr = palette[src[x]];
                dst[x * 3] = static_cast<std::uint8_t>(bgr);
                dst[x * 3 + 1] = static_cast<std::uint8_t>(bgr >> 8);
                dst[x * 3 + 2] = static_cast<std::uint8_t>(bgr >> 16);
            }
        }
    }
    out = std::move(bitmap);
    return true;
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
    // Rows are padded to four bytes: a width of 5 gives (15 + 3) & ~3 = 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(bitmap.Width()) * 3 + 3) & ~3u;
    const std::uint32_t imageSize = rowBytes * static_cast<std::uint32_t>(bitmap.Height());
    std::vector<std::uint8_t> v;
    v.reserve(54 + imageSize);
    v.push_back('B');
    v.push_back('M');
    // Header fields in order: file size, reserved, pixel offset 54 (14 + 40), info size 40, width,
    // positive height for bottom-up, one plane, 24 bits, no compression, image size.
    Put32(v, 54 + imageSize);
    Put32(v, 0);
    Put32(v, 54);
    Put32(v, 40);
    Put32(v, static_cast<std::uint32_t>(bitmap.Width()));
    Put32(v, static_cast<std::uint32_t>(bitmap.Height()));
    Put16(v, 1);
    Put16(v, 24);
    Put32(v, 0);
    Put32(v, imageSize);
    Put32(v, 2835);  // 72 dpi
    Put32(v, 2835);
    // Colours used and important colours are both zero, since a 24-bit file has no palette.
    Put32(v, 0);
    Put32(v, 0);
    // Rows go out bottom row first, each followed by its zero padding.
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        const std::uint8_t* row = bitmap.ScanLine(y);
        v.insert(v.end(), row, row + bitmap.Width() * 3);
        v.resize(v.size() + (rowBytes - bitmap.Width() * 3u), 0);
    }
    return v;
}

PictureKind SniffPicture(std::span<const std::uint8_t> bytes) {
    // JPEG data starts with the marker FF D8 and then the FF of the next marker.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return PictureKind::Jpeg;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return PictureKind::Bmp;
    return PictureKind::Unknown;
}

bool DecodePicture(std::span<const std::uint8_t> bytes, Bitmap& out, std::string* error,
                   std::size_t maxPixels) {
    switch (SniffPicture(bytes)) {
        case PictureKind::Jpeg:
            return DecodeJpeg(bytes, out, error, maxPixels);
        case PictureKind::Bmp:
            return DecodeBmp(bytes, out, error, maxPixels);
        case PictureKind::Unknown:
            break;
    }
    return Fail(error, "unknown picture format", out);
}

bool ReadPictureFile(const std::string& path, Bitmap& out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return Fail(error, "cannot read the file", out);
    // The default pixel limit of DecodePicture applies.
    return DecodePicture(bytes, out, error);
}

}  // namespace ardelio
