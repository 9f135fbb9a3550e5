/*
 * Gives each test a fresh folder under the system temp directory, made by mkdtemp from a fixed
 * prefix, and deletes it with everything inside when the object goes. File and Write build paths
 * inside it, and ReadWhole reads a file back as raw bytes.
 */
#pragma once
// A folder of its own for each test, removed afterwards.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace ardelio::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ardelio-test-XXXXXX").string();
        // If mkdtemp fails, path_ stays empty and every path built from it is relative.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The owner gets full rights on the folder itself first, so that remove_all can still
        // delete it when a test took them away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(std::string_view name) const { return (path_ / name).string(); }

    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::string file = File(name);
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk when the path is returned.
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

// Reads the file as raw bytes; a file that cannot be opened gives an empty string.
inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ardelio::testing
