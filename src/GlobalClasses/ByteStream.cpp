/*
 * Byte streams over memory and over stdio files, and helpers built on them: length-prefixed
 * strings, whole-file reads, atomic replacement of a file and optional tags. FileStream remembers
 * a short write in failed_ and reports it, together with flush and sync errors, from Close.
 * WriteFileAtomically writes a ".saving" sibling, closes it and only then renames it over the
 * target. ReadOptionalTag uses Position and Seek to put the stream back when the tag is absent.
 */
#include "GlobalClasses/ByteStream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ardelio {

std::size_t MemoryStream::Read(void* dst, std::size_t n) {
    // A position at or past the end reads nothing.
    if (position_ >= data_.size()) return 0;
    const std::size_t count = std::min<std::uint64_t>(n, data_.size() - position_);
    if (count == 0) return 0;  // dst may be null then
    std::memcpy(dst, data_.data() + position_, count);
    position_ += count;
    return count;
}

std::size_t MemoryStream::Write(const void* src, std::size_t n) {
    if (n == 0) return 0;
    // Writing past the end grows the buffer to end exactly at the last byte written.
    if (position_ + n > data_.size()) data_.resize(position_ + n);
    std::memcpy(data_.data() + position_, src, n);
    position_ += n;
    return n;
}

FileStream::~FileStream() {
    Close();
}

bool FileStream::Open(const std::string& path, Mode mode) {
    Close();
    file_ = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "wb");
    writing_ = mode == Mode::Write;
    // The error flag is reset on each open so that a failure on an earlier file does not carry
    // over.
    failed_ = false;
    return file_ != nullptr;
}

bool FileStream::Close() {
    // A second Close returns the result of the first.
    if (!file_) return !failed_;
    // What was written must be on the disk before a rename makes it the file of record.
    bool ok = !failed_ && (!writing_ || (std::fflush(file_) == 0 && ::fsync(fileno(file_)) == 0));
    // fclose runs even when flush or sync failed, so the handle is always released.
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    failed_ = !ok;
    return ok;
}

std::size_t FileStream::Read(void* dst, std::size_t n) {
    return file_ ? std::fread(dst, 1, n, file_) : 0;
}

std::size_t FileStream::Write(const void* src, std::size_t n) {
    if (!file_) return 0;
    const std::size_t written = std::fwrite(src, 1, n, file_);
    // A short write is remembered so that Close reports failure.
    if (written != n) failed_ = true;
    return written;
}

std::uint64_t FileStream::Position() const {
    if (!file_) return 0;
    const long pos = std::ftell(file_);
    return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

void FileStream::Seek(std::uint64_t position) {
    if (file_) std::fseek(file_, static_cast<long>(position), SEEK_SET);
}

std::uint64_t FileStream::Size() const {
    if (!file_) return 0;
    const long pos = std::ftell(file_);
    // Seeks to the end and back so the read position is kept; a failing ftell gives 0.
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, pos, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

void WriteString(ByteStream& stream, std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    // The length is 32-bit little-endian: 300 is written as 2C 01 00 00.
    const std::uint8_t prefix[4] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(length >> 16),
                                    static_cast<std::uint8_t>(length >> 24)};
    stream.Write(prefix, 4);
    if (!text.empty()) stream.Write(text.data(), text.size());
}

bool ReadString(ByteStream& stream, std::string& text) {
    text.clear();
    std::uint8_t prefix[4];
    if (!stream.ReadExact(prefix, 4)) return false;
    const std::uint32_t length =
        prefix[0] | (prefix[1] << 8) | (prefix[2] << 16) | (std::uint32_t(prefix[3]) << 24);
    // Checking against the bytes left before resizing stops a corrupt prefix such as FF FF FF FF
    // from allocating 4 GiB.
    if (length > stream.Remaining()) return false;
    text.resize(length);
    return length == 0 || stream.ReadExact(text.data(), length);
}

bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    FileStream file;
    if (!file.Open(path, FileStream::Mode::Read)) return false;
    bytes.resize(file.Size());
    // An empty file succeeds without a read.
    return bytes.empty() || file.ReadExact(bytes.data(), bytes.size());
}

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size) {
    const std::string temp = path + ".saving";
    {
        FileStream file;
        if (!file.Open(temp, FileStream::Mode::Write)) return false;
        const bool written = size == 0 || file.WriteAll(data, size);
        if (!file.Close() || !written) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    // The target is replaced only after the temporary file was fully written, flushed and synced;
    // if the rename fails, the temporary file is removed and the target is left as it was.
    std::filesystem::rename(temp, path, ec);
    if (!ec) return true;
    std::filesystem::remove(temp, ec);
    return false;
}

bool ReadOptionalTag(ByteStream& stream, std::string_view tag) {
    const std::uint64_t at = stream.Position();
    std::string text;
    if (ReadString(stream, text) && text == tag) return true;
    // On a mismatch or a failed read, the stream is rewound to before the prefix.
    stream.Seek(at);
    return false;
}

}  // namespace ardelio
