/*
 * Computes table-driven CRC-32 checksums of files and memory buffers. BuildTable fills a 256-entry
 * lookup table once. Until it has run, FileCrc32 and BytesCrc32 both throw. After that they feed
 * bytes through Update, starting from all ones and complementing the final value, so an empty file
 * or buffer gives 0.
 */
#include "GlobalClasses/Crc32Dynamic.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace ardelio {

void CCrc32Dynamic::BuildTable() {
    table_ = std::make_unique<std::uint32_t[]>(256);
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table_[i] = c;
    }
}

// Consumes one byte per step: the low byte of the running value XOR the input byte picks a table
// entry, which is XORed with the value shifted right by eight. The starting value and the final
// complement are left to the callers.
std::uint32_t CCrc32Dynamic::Update(std::uint32_t crc, const unsigned char* bytes, std::size_t n) const {
    for (std::size_t i = 0; i < n; ++i)
        crc = table_[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

int CCrc32Dynamic::FileCrc32(const std::string& fileName, std::uint32_t& crc) const {
    if (fileName.empty()) throw std::logic_error("CCrc32Dynamic::FileCrc32: szFilename, lstrlen(szFilename)");
    if (!table_) throw std::logic_error("CCrc32Dynamic::FileCrc32: the table has not been built");
    std::uint32_t value = 0xFFFFFFFFu;
    std::FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file) {
        crc = ~value;
        return errno != 0 ? errno : EIO;
    }
    unsigned char block[4096];
    std::size_t got;
    // Cleared so that a stale errno from earlier calls is not reported as the cause of a read
    // error.
    errno = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        value = Update(value, block, got);
    // A read error (a folder, a failing disk) is reported like an open failure.
    const int error = std::ferror(file) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (error != 0) {
        crc = 0;
        return error;
    }
    crc = ~value;
    return 0;
}

std::uint32_t CCrc32Dynamic::BytesCrc32(std::string_view bytes) const {
    if (!table_) throw std::logic_error("CCrc32Dynamic::BytesCrc32: the table has not been built");
    return ~Update(0xFFFFFFFFu, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace ardelio
