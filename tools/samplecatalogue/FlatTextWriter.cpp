/*
 * Builds a catalogue database as one growing UTF-8 string. The constructor opens the DATABASE
 * element with its DATE, and BeginTable, AddRow and EndTable append markup in the order they are
 * called. Text closes the database on a copy and converts it with Utf8ToCp1250. SaveGzip
 * compresses that text and passes it to WriteBytes.
 */
#include "FlatTextWriter.h"

#include <filesystem>
#include <fstream>

#include "GlobalClasses/Encoding.h"
#include "view3d/DwxWriter.h"

namespace ardelio::sample {

FlatTextWriter::FlatTextWriter(std::string date) {
    body_ = "<DATABASE>\n<DATE>" + date + "</DATE>\n";
}

void FlatTextWriter::BeginTable(const std::string& name) {
    body_ += "<TABLE \"" + name + "\">\n";
}

void FlatTextWriter::AddRow(const Row& row) {
    body_ += "<TR>\n";
    for (const auto& [field, value] : row)
        body_ += "<TD \"" + field + "\">" + value + "</TD>\n";
    body_ += "</TR>\n";
}

void FlatTextWriter::EndTable() {
    body_ += "</TABLE>\n";
}

std::string FlatTextWriter::Text() const {
    // The closing tag goes onto a temporary, so body_ stays open: Text can be called again and
    // tables can still be added afterwards.
    return Utf8ToCp1250(body_ + "</DATABASE>\n");
}

bool FlatTextWriter::SaveGzip(const std::string& path) const {
    const std::string text = Text();
    return WriteBytes(path, GzipBytes(std::vector<std::uint8_t>(text.begin(), text.end())));
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::error_code error;
    // A folder that cannot be created is not reported here. The open or write below then fails
    // instead.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream state covers both a failed open and a failed write.
    return static_cast<bool>(out);
}

}  // namespace ardelio::sample
