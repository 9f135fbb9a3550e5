#pragma once

#include <memory>
#include <string>

#include "GlobalClasses/ByteStream.h"

namespace ardelio {

constexpr std::size_t kGzipChunk = 0x40000;
constexpr std::size_t kGzipLimit = 100'000'000;

// Reads a gzip-compressed or plain file whole into memory, at most kGzipLimit bytes.
// Never fails: an unreadable file, or the part of a damaged stream that could not be
// decompressed, gives a shorter (possibly empty) stream.
std::unique_ptr<MemoryStream> ReadGzipFile(const std::string& path);

// True when the file starts with the gzip magic bytes 1F 8B.
bool IsGzipFile(const std::string& path);

}  // namespace ardelio
