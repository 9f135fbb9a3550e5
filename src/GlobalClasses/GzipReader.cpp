#include "GlobalClasses/GzipReader.h"

#include <zlib.h>

#include <cstdio>

namespace ardelio {

std::unique_ptr<MemoryStream> ReadGzipFile(const std::string& path) {
    auto stream = std::make_unique<MemoryStream>();
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return stream;
    auto& data = stream->Data();
    std::size_t total = 0;
    while (total < kGzipLimit) {
        const std::size_t ask = std::min(kGzipChunk, kGzipLimit - total);
        data.resize(total + ask);
        const int got = gzread(file, data.data() + total, static_cast<unsigned>(ask));
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    data.resize(total);
    data.shrink_to_fit();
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
