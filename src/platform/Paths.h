#pragma once
// Where Ardelio keeps its data and settings, and safe joining of names that come from outside.

#include <optional>
#include <string>
#include <string_view>

namespace ardelio {

// The data root ("program folder" of the catalogues): the one set by SetDataRoot (--data),
// else $ARDELIO_DATA, else $XDG_DATA_HOME/ardelio (~/.local/share/ardelio). No trailing slash.
std::string DataRoot();
void SetDataRoot(std::string root);

// The settings folder: $ARDELIO_CONFIG, else $XDG_CONFIG_HOME/ardelio (~/.config/ardelio).
std::string ConfigDir();
void SetConfigDir(std::string dir);

// The folder of what the program keeps between runs (autosaved designs): the one set by
// SetStateDir, else $XDG_STATE_HOME/ardelio (~/.local/state/ardelio).
std::string StateDir();
void SetStateDir(std::string dir);

// An existing file at path, or else one whose path differs only in letter case below the
// deepest folder of path that exists; nullopt when there is none.
std::optional<std::string> FindPathIgnoringCase(const std::string& path);

// True for an existing regular file (or a link to one); false on any error.
bool FileExists(const std::string& path);

// Joins a relative name from a catalogue or a server below folder. Refuses (nullopt) an empty
// name, an absolute path, a drive or a ".." component; backslashes count as separators.
std::optional<std::string> SafeJoin(std::string_view folder, std::string_view name);

// Finds an existing file below folder whose relative path matches name ignoring letter case
// (ASCII and the letters of Windows-1250, as UpperCasePolish), component by component; an exact match wins.
// nullopt when there is none or the name is refused by SafeJoin.
std::optional<std::string> FindFileIgnoringCase(std::string_view folder, std::string_view name);

}  // namespace ardelio
