#pragma once
// The program's byte streams: a memory stream and a file stream behind one interface, and the
// length-prefixed strings that the scene and project files are made of.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Reads up to n bytes; returns how many were read.
    virtual std::size_t Read(void* dst, std::size_t n) = 0;
    // Writes n bytes; returns how many were written.
    virtual std::size_t Write(const void* src, std::size_t n) = 0;
    virtual std::uint64_t Position() const = 0;
    virtual void Seek(std::uint64_t position) = 0;
    virtual std::uint64_t Size() const = 0;

    std::uint64_t Remaining() const {
        const auto size = Size(), pos = Position();
        return pos < size ? size - pos : 0;
    }
    // Reads exactly n bytes or fails (the position then stands where the short read ended).
    bool ReadExact(void* dst, std::size_t n) { return Read(dst, n) == n; }
    bool WriteAll(const void* src, std::size_t n) { return Write(src, n) == n; }

    template <typename T>
    bool ReadValue(T& value) {
        return ReadExact(&value, sizeof(T));
    }
    template <typename T>
    bool WriteValue(const T& value) {
        return WriteAll(&value, sizeof(T));
    }
};

class MemoryStream : public ByteStream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
    explicit MemoryStream(std::string_view bytes) : data_(bytes.begin(), bytes.end()) {}

    std::size_t Read(void* dst, std::size_t n) override;
    std::size_t Write(const void* src, std::size_t n) override;
    std::uint64_t Position() const override { return position_; }
    void Seek(std::uint64_t position) override { position_ = position; }
    std::uint64_t Size() const override { return data_.size(); }

    const std::vector<std::uint8_t>& Data() const { return data_; }
    std::vector<std::uint8_t>& Data() { return data_; }
    const char* Chars() const { return reinterpret_cast<const char*>(data_.data()); }
    void Clear() {
        data_.clear();
        position_ = 0;
    }

private:
    std::vector<std::uint8_t> data_;
    std::uint64_t position_ = 0;
};

// A file opened for reading ("rb") or writing ("wb"); Open fails softly.
class FileStream : public ByteStream {
public:
    enum class Mode { Read, Write };
    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool Open(const std::string& path, Mode mode);
    bool IsOpen() const { return file_ != nullptr; }
    // Flushes to the operating system and closes; false when any write or the flush failed.
    bool Close();

    std::size_t Read(void* dst, std::size_t n) override;
    std::size_t Write(const void* src, std::size_t n) override;
    std::uint64_t Position() const override;
    void Seek(std::uint64_t position) override;
    std::uint64_t Size() const override;

private:
    std::FILE* file_ = nullptr;
    bool writing_ = false;
    bool failed_ = false;
};

// 32-bit little-endian byte count followed by the bytes, no terminator.
void WriteString(ByteStream& stream, std::string_view text);
// Reads one length-prefixed string; false when the stream ends first or the length exceeds
// what is left (nothing is allocated for a length that cannot be there).
bool ReadString(ByteStream& stream, std::string& text);
// Reads the tag of an optional section: true when the next string is tag; otherwise the stream
// goes back to where it was.
bool ReadOptionalTag(ByteStream& stream, std::string_view tag);

// Whole-file helpers.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& bytes);
// Writes to a temporary file beside the target and renames it over the target once it is
// complete and flushed, so a failure leaves any earlier file untouched.
bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size);

}  // namespace ardelio
