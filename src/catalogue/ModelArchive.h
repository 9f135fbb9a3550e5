#pragma once
// Models are often downloaded as a zip of the model file and its texture pictures. The archive is
// unpacked into a folder with the usual guards: no entry may leave the folder (absolute names,
// "..", links), and the unpacked bytes are counted as they come, so that a small archive cannot
// fill the disk.

#include <cstdint>
#include <optional>
#include <string>

namespace ardelio {

struct ArchiveLimits {
    std::size_t maxEntries = 10'000;
    std::uint64_t maxEntryBytes = 200ull << 20;
    std::uint64_t maxTotalBytes = 1ull << 30;
    // Unpacked bytes per packed byte, beyond a megabyte of an entry.
    std::uint64_t maxRatio = 200;
};

// Unpacks the archive into folder (which exists) and returns the path of its model file: the one
// file the model reader takes (by a preference among the kinds when there are several); nullopt
// and a message in error when the archive is damaged, breaks a guard or holds no model.
std::optional<std::string> UnpackModelArchive(const std::string& archive, const std::string& folder,
                                              std::string& error, const ArchiveLimits& limits = {});

}  // namespace ardelio
