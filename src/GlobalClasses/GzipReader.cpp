#include "GlobalClasses/GzipReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

namespace ardelio {

namespace {

// The size the content will likely have, so that a large file is read without growing and copying
// its buffer: a gzip file's trailer records it (of its last member), bounded by the best ratio
// deflate reaches; other content passes through at its own size.
std::size_t ExpectedSize(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::size_t expected = 0;
    unsigned char magic[2] = {}, trailer[4] = {};
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        expected = size > 0 ? static_cast<std::size_t>(size) : 0;
        if (size >= 18 && std::fseek(file, 0, SEEK_SET) == 0 && std::fread(magic, 1, 2, file) == 2 &&
            magic[0] == 0x1F && magic[1] == 0x8B && std::fseek(file, size - 4, SEEK_SET) == 0 &&
            std::fread(trailer, 1, 4, file) == 4) {
            const std::size_t recorded =
                trailer[0] | trailer[1] << 8 | trailer[2] << 16 | static_cast<std::size_t>(trailer[3]) << 24;
            expected = std::min(recorded, static_cast<std::size_t>(size) * 1032);
        }
    }
    std::fclose(file);
    return std::min(expected, kGzipLimit);
}

}  // namespace

std::unique_ptr<MemoryStream> ReadGzipFile(const std::string& path) {
    auto stream = std::make_unique<MemoryStream>();
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return stream;
    auto& data = stream->Data();
    // One chunk of slack keeps the last request inside the reservation.
    data.reserve(ExpectedSize(path) + kGzipChunk);
    std::size_t total = 0;
    while (total < kGzipLimit) {
        const std::size_t ask = std::min(kGzipChunk, kGzipLimit - total);
        data.resize(total + ask);
        const int got = gzread(file, data.data() + total, static_cast<unsigned>(ask));
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    data.resize(total);
    if (data.capacity() - total > total / 8 + kGzipChunk) data.shrink_to_fit();
    gzclose(file);
    return stream;
}

bool IsGzipFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char magic[2] = {};
    const bool gzip = std::fread(magic, 1, 2, file) == 2 && magic[0] == 0x1F && magic[1] == 0x8B;
    std::fclose(file);
    return gzip;
}

}  // namespace ardelio
