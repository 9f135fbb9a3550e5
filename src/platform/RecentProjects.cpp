/*
 * Keeps the recent-projects list in the settings section as values file1 to file8, newest first.
 * StoredRecentProjects reads the slots in order, skipping empty values and repeats, and
 * StoreRecentProjects writes all eight slots back. RecentProjects drops entries whose file is gone
 * and rewrites the settings only when it dropped any. RememberRecentProject puts a path in front
 * through WithRecentProject and stores the list unless the settings could not keep the path whole
 * or it lies in StateDir().
 */
#include "platform/RecentProjects.h"

#include <algorithm>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/Settings.h"

namespace ardelio {

namespace {

std::string ValueName(int index) {
    // Slots are numbered from 1 in the settings: index 0 gives "file1", index 7 gives "file8".
    return "file" + std::to_string(index + 1);
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // When absolute() fails the path is kept as given, so such an entry may stay relative and
    // unnormalized.
    return ec ? path : absolute.lexically_normal().string();
}

// Settings values lose blanks at their ends and line breaks.
bool KeepsWhole(std::string_view path) {
    if (path.empty() || path.find_first_of("\r\n") != std::string_view::npos) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !blank(path.front()) && !blank(path.back());
}

}  // namespace

std::vector<std::string> WithRecentProject(std::vector<std::string> list, const std::string& path) {
    const std::string entry = Absolute(path);
    // Removing equal entries before inserting keeps each path once: a path already fifth moves to
    // the front.
    std::erase_if(list, [&](const std::string& other) { return other == entry; });
    list.insert(list.begin(), entry);
    // With 8 entries and a new path the list holds 9 for a moment, and the oldest is dropped.
    if (list.size() > static_cast<std::size_t>(kRecentProjectsLimit)) list.resize(kRecentProjectsLimit);
    return list;
}

std::vector<std::string> WithoutMissing(std::vector<std::string> list,
                                        const std::function<bool(const std::string&)>& exists) {
    std::erase_if(list, [&](const std::string& path) { return !exists(path); });
    return list;
}

std::vector<std::string> StoredRecentProjects() {
    std::vector<std::string> list;
    for (int i = 0; i < kRecentProjectsLimit; ++i) {
        const std::string path = ReadSetting(kRecentSection, ValueName(i), "");
        if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end()) list.push_back(path);
    }
    return list;
}

bool StoreRecentProjects(const std::vector<std::string>& list) {
    bool stored = true;
    for (int i = 0; i < kRecentProjectsLimit; ++i) {
        // Slots past the list's end are written empty, so that older entries stored there do not
        // come back.
        const std::string value = i < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(i)] : "";
        // The write comes before "&& stored" so that every slot is still written after one write
        // fails.
        stored = WriteSetting(kRecentSection, ValueName(i), value) && stored;
    }
    return stored;
}

std::vector<std::string> RecentProjects() {
    const std::vector<std::string> stored = StoredRecentProjects();
    std::vector<std::string> present =
        WithoutMissing(stored, [](const std::string& path) { return FileExists(path); });
    if (present.size() != stored.size()) StoreRecentProjects(present);
    return present;
}

bool RememberRecentProject(const std::string& path) {
    if (!KeepsWhole(path)) return false;
    std::vector<std::string> list = WithRecentProject(StoredRecentProjects(), path);
    // The absolute, normalized form is checked again, as it can differ from the path given.
    if (!KeepsWhole(list.front())) return false;
    // Autosaved copies are the program's, not projects of the user.
    const std::string state = Absolute(StateDir()) + "/";
    if (list.front().starts_with(state)) return false;
    return StoreRecentProjects(list);
}

}  // namespace ardelio
