#pragma once
// The projects opened or saved last, newest first, kept in the settings.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

// Settings: values "file1" (the newest) to "file8".
inline constexpr std::string_view kRecentSection = "recent";
inline constexpr int kRecentProjectsLimit = 8;

// The list with path in front: given once, as an absolute path, at most the limit long.
std::vector<std::string> WithRecentProject(std::vector<std::string> list, const std::string& path);
// The list without the entries whose file is gone.
std::vector<std::string> WithoutMissing(std::vector<std::string> list,
                                        const std::function<bool(const std::string&)>& exists);

// The stored list as it is (missing files too).
std::vector<std::string> StoredRecentProjects();
bool StoreRecentProjects(const std::vector<std::string>& list);
// The stored list without the files that are gone; the settings are mended when any were.
std::vector<std::string> RecentProjects();
// A project just opened or saved goes in front. A name that the settings cannot keep whole
// (line breaks, blanks at its ends) is not remembered, nor an autosaved copy in StateDir().
bool RememberRecentProject(const std::string& path);

}  // namespace ardelio
