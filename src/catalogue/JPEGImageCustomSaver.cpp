/*
 * Moves tile pictures between their scrambled files and a JpegImage. LoadFromFile reads the bytes,
 * undoes the XOR when the marker is present and puts "JFIF" back at the marker offset. SaveToFile
 * scrambles a copy of the held bytes and writes the marker. Jpeg() withholds a picture read from a
 * plain file when AllowLoadUncoded is off. Each load resets loaded_ and wasScrambled_ before
 * reading.
 */
#include "catalogue/JPEGImageCustomSaver.h"

#include <filesystem>
#include <stdexcept>

#include "GlobalClasses/ByteStream.h"

namespace ardelio {

namespace {

char UpperAsciiChar(std::uint8_t c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}

void PutText(std::vector<std::uint8_t>& bytes, std::string_view text) {
    // A buffer too short to hold the text at the marker offset is left unchanged, in the same way
    // HasScrambledMarker reports no marker for it.
    if (bytes.size() < kMarkerOffset + text.size()) return;
    for (std::size_t i = 0; i < text.size(); ++i)
        bytes[kMarkerOffset + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace

void ScrambleBytes(std::span<std::uint8_t> bytes, std::span<const std::uint8_t> key) {
    // Every key byte in turn on every byte: the file format fixes this, so it stays as it is,
    // folded into one byte.
    std::uint8_t folded = 0;
    for (std::uint8_t k : key)
        folded ^= k;
    // A zero fold would leave every byte as it is, so the pass is skipped.
    if (folded == 0) return;
    for (std::uint8_t& b : bytes)
        b ^= folded;
}

bool HasScrambledMarker(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMarkerOffset + kScrambledMarker.size()) return false;
    for (std::size_t i = 0; i < kScrambledMarker.size(); ++i)
        if (UpperAsciiChar(bytes[kMarkerOffset + i]) != kScrambledMarker[i]) return false;
    return true;
}

TJPEGImageCustomSaver::TJPEGImageCustomSaver(const std::uint8_t* key, int keyLength) {
    if (key && keyLength > 0) {
        key_.assign(key, key + keyLength);
        keyLength_ = keyLength;
    }
    image_.quality = 100;
}

void TJPEGImageCustomSaver::LoadFromFile(const std::string& path) {
    loaded_ = false;
    wasScrambled_ = false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        throw std::runtime_error("TJPEGImageCustomSaver FileNotExists");
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) throw std::runtime_error("TJPEGImageCustomSaver cannot read " + path);
    if (HasScrambledMarker(bytes)) {
        wasScrambled_ = true;
        // The XOR is its own inverse, but the marker was written after scrambling, so those four
        // bytes are overwritten with "JFIF" rather than unscrambled.
        ScrambleBytes(bytes, key_);
        PutText(bytes, "JFIF");
    }
    // Taken from the byte count before the move hands the vector to the image.
    loaded_ = !bytes.empty();
    image_.LoadFromBytes(std::move(bytes));
}

bool TJPEGImageCustomSaver::SaveToFile(const std::string& path) const {
    if (!loaded_ || image_.IsEmpty()) return false;
    std::vector<std::uint8_t> bytes = image_.Data();
    // Bytes that already carry the marker are written as they are, so a picture is never scrambled
    // twice.
    if (!HasScrambledMarker(bytes)) {
        ScrambleBytes(bytes, key_);
        PutText(bytes, kScrambledMarker);
    }
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

const JpegImage* TJPEGImageCustomSaver::Jpeg() const {
    if (!wasScrambled_ && !AllowLoadUncoded) return nullptr;
    return &image_;
}

}  // namespace ardelio
