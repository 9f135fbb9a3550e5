/*
 * Tests CCrc32Dynamic against known CRC-32 values and against zlib's crc32. BuildTable must run
 * before FileCrc32 or BytesCrc32 is called. FileCrc32 returns an errno-style code and writes the
 * checksum through its second argument, while BytesCrc32 returns the checksum directly.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "GlobalClasses/Crc32Dynamic.h"
#include "TempFolder.h"

namespace ardelio {
namespace {

using testing::TempFolder;

// Varied bytes, the same on every call, so zlib can checksum an identical copy.
std::string Bytes(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

TEST(Crc32Dynamic, FileChecksums) {
    const TempFolder folder;
    const struct {
        std::string content;
        std::uint32_t crc;
    } cases[] = {
        {"abc", 0x352441C2u},
        {"", 0u},
        {"123456789", 0xCBF43926u},
        // Across several 4096-byte blocks; zlib is the reference.
        {Bytes(10000),
         static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Bytes(10000).data()), 10000))},
    };
    CCrc32Dynamic crc32;
    crc32.BuildTable();
    for (const auto& c : cases) {
        const std::string file = folder.Write("data.bin", c.content);
        // Preset to a non-zero value so the zero expected for the empty file proves the output was
        // written.
        std::uint32_t crc = 12345;
        EXPECT_EQ(crc32.FileCrc32(file, crc), 0) << c.content.size();
        EXPECT_EQ(crc, c.crc) << c.content.size();
        EXPECT_EQ(crc32.BytesCrc32(c.content), c.crc) << c.content.size();
    }
}

TEST(Crc32Dynamic, UnreadableFileGivesErrorCodeAndZero) {
    const TempFolder folder;
    CCrc32Dynamic crc32;
    crc32.BuildTable();
    std::uint32_t crc = 12345;
    // A missing file gives ENOENT and zeroes the checksum; a folder gives some other non-zero
    // code.
    EXPECT_EQ(crc32.FileCrc32(folder.File("missing.db"), crc), ENOENT);
    EXPECT_EQ(crc, 0u);
    crc = 12345;
    EXPECT_NE(crc32.FileCrc32(folder.Path().string(), crc), 0);  // a folder
    EXPECT_EQ(crc, 0u);
}

TEST(Crc32Dynamic, WithoutTableOrNameItThrows) {
    const TempFolder folder;
    const std::string file = folder.Write("abc.txt", "abc");
    CCrc32Dynamic crc32;
    std::uint32_t crc = 0;
    // Without BuildTable both functions throw, and an empty file name throws even once a table
    // exists.
    EXPECT_THROW(crc32.FileCrc32(file, crc), std::exception);
    EXPECT_THROW(crc32.BytesCrc32("abc"), std::exception);
    crc32.BuildTable();
    EXPECT_THROW(crc32.FileCrc32("", crc), std::exception);
    crc32.BuildTable();  // rebuilding keeps it working
    EXPECT_EQ(crc32.FileCrc32(file, crc), 0);
    EXPECT_EQ(crc, 0x352441C2u);
}

}  // namespace
}  // namespace ardelio
