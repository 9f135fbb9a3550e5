/*
 * Unpacks a zip archive with libzip into a given folder and picks its model file. Each entry is
 * stat-ed, skipped if it is a folder, refused if its name or link type would leave the folder, and
 * then streamed in 64 KiB chunks into its target file. Each chunk is counted against the
 * per-entry, total and ratio limits. As each file finishes, its extension is ranked against
 * kModelKinds, and the path of the best-ranked file is returned.
 */
#include "catalogue/ModelArchive.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "catalogue/CatalogueText.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// The kinds of model file an archive may hold, the most telling first (an OBJ comes with its MTL,
// a glTF with its buffers).
constexpr std::array<std::string_view, 11> kModelKinds = {".gltf",  ".glb", ".obj", ".fbx", ".dae", ".3ds",
                                                          ".blend", ".ply", ".stl", ".off", ".x"};

struct ArchiveCloser {
    // Discarding instead of closing releases a read-only archive without trying to write it back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The entry's name as a path inside the folder; nullopt for one that would leave it.
std::optional<fs::path> InsidePath(std::string name) {
    // Backslashes become slashes first, so a name packed on Windows is checked and split the same
    // way.
    std::replace(name.begin(), name.end(), '\\', '/');
    const fs::path path = fs::path(name).lexically_normal();
    // Besides absolute paths, this refuses names starting with a slash and any name with a colon,
    // which covers drive letters such as "C:".
    if (name.empty() || path.is_absolute() || name.front() == '/' || name.find(':') != std::string::npos)
        return std::nullopt;
    // The check comes after lexical normalisation, so "a/../b" has already collapsed to "b" and
    // passes, while a ".." that climbs above the folder is still there and is refused.
    for (const auto& part : path)
        if (part == "..") return std::nullopt;
    return path;
}

bool IsLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    // Unix file mode bits sit in the high 16 bits of the external attributes. Type 0120000 is a
    // symbolic link.
    constexpr zip_uint32_t kTypeMask = 0170000, kLink = 0120000;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeMask) == kLink;
}

int KindRank(const fs::path& path) {
    const std::string extension = LowerAscii(path.extension().string());
    const auto it = std::find(kModelKinds.begin(), kModelKinds.end(), extension);
    // The rank counts from the end of the list, so ".gltf" ranks 11, ".x" ranks 1 and any other
    // extension ranks -1.
    return it == kModelKinds.end() ? -1 : static_cast<int>(kModelKinds.end() - it);
}

}  // namespace

std::optional<std::string> UnpackModelArchive(const std::string& archivePath, const std::string& folder,
                                              std::string& error, const ArchiveLimits& limits) {
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> archive(
        zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        error = "the archive cannot be read";
        return std::nullopt;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
        error = "the archive holds more than " + std::to_string(limits.maxEntries) + " files";
        return std::nullopt;
    }
    std::uint64_t total = 0;
    std::optional<fs::path> model;
    // Starting at 0 means any known kind (rank at least 1) is taken. Because the comparison is
    // strict, the first file of the best rank wins over later ones of the same rank.
    int modelRank = 0;
    std::vector<char> buffer(1 << 16);
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            error = "the archive is damaged";
            return std::nullopt;
        }
        const std::string name = stat.name;
        // Folder entries carry no bytes. The folders a file needs are made when the file itself is
        // written.
        if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;  // a folder
        const auto inside = InsidePath(name);
        if (!inside || IsLink(archive.get(), i)) {
            error = "the archive holds a file outside its own folder: " + name;
            return std::nullopt;
        }
        const fs::path target = fs::path(folder) / *inside;
        std::error_code fileError;
        // A failure here is only checked together with the entry and stream below, so one message
        // covers all three.
        fs::create_directories(target.parent_path(), fileError);
        std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive.get(), i, 0));
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (fileError || !entry || !out) {
            error = "the archive's file " + name + " cannot be unpacked";
            return std::nullopt;
        }
        // The bytes are counted as they come: the sizes the archive states may lie.
        const std::uint64_t packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? stat.comp_size : 0;
        std::uint64_t unpacked = 0;
        while (true) {
            const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (got < 0) {
                error = "the archive's file " + name + " is damaged";
                return std::nullopt;
            }
            if (got == 0) break;
            unpacked += static_cast<std::uint64_t>(got);
            total += static_cast<std::uint64_t>(got);
            if (unpacked > limits.maxEntryBytes || total > limits.maxTotalBytes ||
                (unpacked > (1u << 20) && unpacked > limits.maxRatio * std::max<std::uint64_t>(packed, 1))) {
                error = "the archive unpacks to more than it can hold";
                return std::nullopt;
            }
            out.write(buffer.data(), got);
        }
        // Flushing shows a failed write, such as a full disk, before the file is counted as
        // unpacked.
        if (!out.flush()) {
            error = "the archive's file " + name + " cannot be unpacked";
            return std::nullopt;
        }
        // The rank is taken from the path inside the archive; the returned path is the unpacked
        // target.
        if (const int rank = KindRank(*inside); rank > modelRank) {
            modelRank = rank;
            model = target;
        }
    }
    // An archive of only pictures or folders ends here, with every file it held already unpacked
    // in the folder.
    if (!model) {
        error = "the archive holds no model file";
        return std::nullopt;
    }
    return model->string();
}

}  // namespace ardelio
