/*
 * Works out the program's data, settings and state folders, and turns names from outside into
 * paths below a folder. Each folder comes from a process-wide override set by its setter. Failing
 * that, the data and settings folders try an environment variable, and then every folder falls
 * back to an XDG variable or a folder under HOME with "/ardelio" added. Components splits and vets
 * a relative name, SafeJoin joins its parts, and FindFileIgnoringCase walks them folder by folder
 * when the exact path is missing. FindPathIgnoringCase finds the deepest existing folder of a full
 * path and hands the rest to FindFileIgnoringCase.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// The overrides are function-local statics, and an empty string means none is set, so setting an
// empty root brings back the environment lookup.
std::string& DataRootOverride() {
    static std::string root;
    return root;
}
std::string& ConfigDirOverride() {
    static std::string dir;
    return dir;
}

std::string& StateDirOverride() {
    static std::string dir;
    return dir;
}

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string XdgFolder(const char* variable, const char* fallback) {
    std::string base = Env(variable);
    // With HOME unset as well, this gives "/.local/share/ardelio" at the file system root.
    if (base.empty()) base = Env("HOME") + fallback;
    return base + "/ardelio";
}

std::string WithoutTrailingSlash(std::string path) {
    // A lone "/" is kept so that the root stays a path; "/data//" becomes "/data".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Splits a relative catalogue name into components; empty optional when it is refused.
std::optional<std::vector<std::string>> Components(std::string_view name) {
    // A leading slash or backslash, or a drive such as "C:", is refused before any splitting.
    if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;
    std::vector<std::string> parts;
    std::string part;
    // flush ends one component: ".." refuses the whole name, while empty parts from doubled
    // separators and "." are dropped, so "a//./b\\c" gives {"a", "b", "c"}.
    auto flush = [&]() -> bool {
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        part.clear();
        return true;
    };
    for (const char c : name) {
        if (c == '\0') return std::nullopt;
        if (c == '/' || c == '\\') {
            if (!flush()) return std::nullopt;
        } else {
            part += c;
        }
    }
    // The last component is flushed here; a name made only of separators and dots, such as "./",
    // leaves no parts and is refused.
    if (!flush() || parts.empty()) return std::nullopt;
    return parts;
}

// Catalogues were made on a file system that ignores case, the Polish letters' too.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return UpperCasePolish(a) == UpperCasePolish(b);
}

}  // namespace

std::string DataRoot() {
    if (!DataRootOverride().empty()) return DataRootOverride();
    const std::string env = Env("ARDELIO_DATA");
    if (!env.empty()) return WithoutTrailingSlash(env);
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

void SetDataRoot(std::string root) {
    DataRootOverride() = WithoutTrailingSlash(std::move(root));
}

std::string ConfigDir() {
    if (!ConfigDirOverride().empty()) return ConfigDirOverride();
    const std::string env = Env("ARDELIO_CONFIG");
    if (!env.empty()) return WithoutTrailingSlash(env);
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

void SetConfigDir(std::string dir) {
    ConfigDirOverride() = WithoutTrailingSlash(std::move(dir));
}

std::string StateDir() {
    if (!StateDirOverride().empty()) return StateDirOverride();
    return XdgFolder("XDG_STATE_HOME", "/.local/state");
}

void SetStateDir(std::string dir) {
    StateDirOverride() = WithoutTrailingSlash(std::move(dir));
}

std::optional<std::string> SafeJoin(std::string_view folder, std::string_view name) {
    const auto parts = Components(name);
    if (!parts) return std::nullopt;
    std::string path(folder);
    for (const auto& part : *parts) {
        // A slash is added only where folder does not already end in one; an empty folder yields a
        // relative path such as "a/b".
        if (!path.empty() && path.back() != '/') path += '/';
        path += part;
    }
    return path;
}

std::optional<std::string> FindFileIgnoringCase(std::string_view folder, std::string_view name) {
    const auto exact = SafeJoin(folder, name);
    if (!exact) return std::nullopt;
    std::error_code ec;
    // An exact match returns without listing any folder.
    if (fs::is_regular_file(*exact, ec)) return exact;
    std::string path(folder);
    // Dereferencing holds because SafeJoin above has already accepted the same name.
    const auto parts = *Components(name);
    for (const auto& part : parts) {
        std::string found;
        // An error opening or reading a folder ends the scan with found empty, so the lookup
        // fails. When several entries match ignoring case, the first one the iterator yields is
        // taken.
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string entry = it->path().filename().string();
            if (EqualIgnoringCase(entry, part)) {
                found = entry;
                break;
            }
        }
        if (found.empty()) return std::nullopt;
        if (!path.empty() && path.back() != '/') path += '/';
        path += found;
    }
    // The last component may have matched a folder, which is refused here.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

std::optional<std::string> FindPathIgnoringCase(const std::string& path) {
    if (FileExists(path)) return path;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    // Climbs to the deepest existing folder; reaching the root, which is its own parent, ends the
    // search.
    while (!folder.empty() && !fs::is_directory(folder, ec)) {
        if (folder == folder.parent_path()) return std::nullopt;
        folder = folder.parent_path();
    }
    // A relative path none of whose folders exist climbs to an empty path: "a/b" tries "a", then
    // "" and fails.
    if (folder.empty()) return std::nullopt;
    // For "/x/Data/Foo.txt" where only "/x" exists, rest is "Data/Foo.txt" and is matched
    // component by component below "/x".
    const std::string rest = fs::path(path).lexically_relative(folder).string();
    return FindFileIgnoringCase(folder.string(), rest);
}

bool FileExists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace ardelio
