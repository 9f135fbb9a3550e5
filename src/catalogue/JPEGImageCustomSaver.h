#pragma once
// Tile pictures as they lie in the pictures folder: JPEG files XOR-scrambled with the program's
// key, the "JFIF" identifier at bytes 6 to 9 replaced by the marker "QOR_". Plain JPEG files are
// read as well. The picture's bytes are kept as read, so writing it back never compresses again.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Jpeg.h"

namespace ardelio {

// The key every tile picture is scrambled with; pictures written with another key cannot be read.
inline constexpr int kTilePictureKeyLength = 8;
inline constexpr std::array<std::uint8_t, kTilePictureKeyLength> kTilePictureKey = {0x51, 0x9E, 0x2C, 0x7B,
                                                                                    0xE4, 0x36, 0xA8, 0x45};

inline constexpr std::string_view kScrambledMarker = "QOR_";
inline constexpr std::size_t kMarkerOffset = 6;

// Scrambles bytes in place with key (the same step undoes it); no key leaves them unchanged.
void ScrambleBytes(std::span<std::uint8_t> bytes, std::span<const std::uint8_t> key);
// Bytes 6 to 9 hold the marker, letter case ignored.
bool HasScrambledMarker(std::span<const std::uint8_t> bytes);

class TJPEGImageCustomSaver {
public:
    // Copies the key when one is given with a positive length.
    TJPEGImageCustomSaver(const std::uint8_t* key = nullptr, int keyLength = 0);

    // Reads a scrambled or plain picture; throws std::runtime_error("TJPEGImageCustomSaver
    // FileNotExists") when there is no such file. Loaded() tells whether the file had any bytes.
    void LoadFromFile(const std::string& path);
    // Writes the loaded picture scrambled, replacing the file (atomically); false when nothing is
    // loaded or the file cannot be written.
    bool SaveToFile(const std::string& path) const;

    // The picture, or null when the last file was plain and plain files are not allowed.
    const JpegImage* Jpeg() const;
    bool Loaded() const { return loaded_; }
    bool WasScrambled() const { return wasScrambled_; }

    bool AllowLoadUncoded = true;

private:
    std::vector<std::uint8_t> key_;
    int keyLength_ = 0;
    JpegImage image_;
    bool loaded_ = false;
    bool wasScrambled_ = false;
};

}  // namespace ardelio
