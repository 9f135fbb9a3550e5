#pragma once
// Writes catalogue databases in the flat-text form the catalogue engine reads: Windows-1250,
// gzip-compressed on disk.

#include <string>
#include <utility>
#include <vector>

namespace ardelio::sample {

using Row = std::vector<std::pair<std::string, std::string>>;

class FlatTextWriter {
public:
    explicit FlatTextWriter(std::string date);
    void BeginTable(const std::string& name);
    // Field names and UTF-8 values; values must not contain '<' or '>'.
    void AddRow(const Row& row);
    void EndTable();
    // The whole database as Windows-1250 text.
    std::string Text() const;
    // gzip-compressed, deterministic bytes; false when the file cannot be written.
    bool SaveGzip(const std::string& path) const;

private:
    std::string body_;
};

// Writes bytes to path, creating its folder; false on failure.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace ardelio::sample
