#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ardelio {

// CRC-32 of ISO 3309 / IEEE 802.3 (reflected polynomial 0xEDB88320), as zlib and gzip use it.
class CCrc32Dynamic {
public:
    virtual ~CCrc32Dynamic() = default;

    void BuildTable();
    // The CRC-32 of the file's bytes. Returns 0, or the system error code when the file cannot
    // be read (crc is then 0). Throws std::logic_error without a built table or with an empty name.
    int FileCrc32(const std::string& fileName, std::uint32_t& crc) const;
    // The CRC-32 of bytes in memory, same rules.
    std::uint32_t BytesCrc32(std::string_view bytes) const;

private:
    std::uint32_t Update(std::uint32_t crc, const unsigned char* bytes, std::size_t n) const;
    std::unique_ptr<std::uint32_t[]> table_;
};

}  // namespace ardelio
