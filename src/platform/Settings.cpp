/*
 * Reads and writes one INI-style settings file; each read or write loads the whole file again
 * through ReadLines, so nothing is cached between calls. FindSection locates the first header
 * whose name matches ignoring ASCII case, and EntryOf splits the body lines into name and value.
 * WriteSetting edits the loaded lines in place, keeping every other line, and replaces the whole
 * file through WriteFileAtomically. The typed accessors on top (proxy, servers, bill, import
 * limits) parse the stored text and fall back to their defaults on anything missing or unparsable.
 */
#include "platform/Settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "platform/Paths.h"

namespace ardelio {

namespace {

// Settings files are small; anything larger is not ours and is ignored.
constexpr std::uintmax_t kMaxSettingsFile = 1 << 20;

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made only of blanks and line breaks gives an empty view.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; other bytes, UTF-8 included, must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::vector<std::string> ReadLines() {
    std::vector<std::string> lines;
    std::error_code ec;
    const auto size = std::filesystem::file_size(SettingsFilePath(), ec);
    // A missing file, a size error or a file over 1 MiB gives no lines, so every read then finds
    // no settings at all.
    if (ec || size > kMaxSettingsFile) return lines;
    std::ifstream in(SettingsFilePath(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        // Lines ending in CR LF lose the CR, so files written on Windows read the same.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// "[name]" gives name; other lines give nullopt.
std::optional<std::string_view> SectionOf(std::string_view line) {
    line = Trim(line);
    // "[]" passes this test and gives an empty section name.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return Trim(line.substr(1, line.size() - 2));
}

struct Entry {
    std::string_view name, value;
};
std::optional<Entry> EntryOf(std::string_view line) {
    const auto trimmed = Trim(line);
    // Blank lines and comment lines starting with ';' or '#' (after blanks) are no entries.
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return std::nullopt;
    const auto eq = trimmed.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits: "a = b=c" gives name "a" and value "b=c".
    return Entry{Trim(trimmed.substr(0, eq)), Trim(trimmed.substr(eq + 1))};
}

// Index range [begin, end) of the section's body lines, or nullopt.
struct Range {
    // header is the "[name]" line; the body runs from the next line up to the next header or the
    // end of the file.
    std::size_t header, begin, end;
};
std::optional<Range> FindSection(const std::vector<std::string>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        // Only the first matching section counts; a later header with the same name is never read
        // or written.
        if (!name || !EqualIgnoringAsciiCase(*name, section)) continue;
        std::size_t end = i + 1;
        // Any line that parses as a header ends the section, whatever its name.
        while (end < lines.size() && !SectionOf(lines[end]))
            ++end;
        return Range{i, i + 1, end};
    }
    return std::nullopt;
}

bool ValidName(std::string_view name) {
    // A name needs something besides blanks and must not hold '=', brackets or line breaks, which
    // would change how the line parses again.
    return !Trim(name).empty() && name.find_first_of("=[]\r\n") == std::string_view::npos;
}

}  // namespace

std::string SettingsFilePath() {
    return ConfigDir() + "/ardelio.ini";
}

std::optional<std::string> ReadSetting(std::string_view section, std::string_view name) {
    const auto lines = ReadLines();
    const auto range = FindSection(lines, section);
    if (!range) return std::nullopt;
    for (std::size_t i = range->begin; i < range->end; ++i) {
        const auto entry = EntryOf(lines[i]);
        if (entry && EqualIgnoringAsciiCase(entry->name, name)) return std::string(entry->value);
    }
    return std::nullopt;
}

std::string ReadSetting(std::string_view section, std::string_view name, std::string_view fallback) {
    auto value = ReadSetting(section, name);
    return value ? *value : std::string(fallback);
}

bool HasSettingsSection(std::string_view section) {
    return FindSection(ReadLines(), section).has_value();
}

bool WriteSetting(std::string_view section, std::string_view name, std::string_view value) {
    if (!ValidName(section) || section.find('\n') != std::string_view::npos || !ValidName(name)) return false;
    // Values are trimmed here because EntryOf trims them on reading; blanks at their ends would
    // not survive anyway.
    std::string clean(Trim(value));
    for (char& c : clean)
        if (c == '\r' || c == '\n') c = ' ';
    const std::string line = std::string(Trim(name)) + "=" + clean;

    auto lines = ReadLines();
    auto range = FindSection(lines, section);
    if (!range) {
        // A blank line separates the new section from earlier text, unless the file is empty or
        // already ends in a blank line.
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(Trim(section)) + "]");
        lines.push_back(line);
    } else {
        bool replaced = false;
        // Only the first matching entry is replaced; later duplicates keep their values, but reads
        // also find the first one.
        for (std::size_t i = range->begin; i < range->end && !replaced; ++i) {
            const auto entry = EntryOf(lines[i]);
            if (entry && EqualIgnoringAsciiCase(entry->name, name)) {
                lines[i] = std::string(entry->name) + "=" + clean;  // the name keeps its spelling
                replaced = true;
            }
        }
        if (!replaced) {
            // After the section's last value (comments below it may belong to the next one).
            std::size_t at = range->begin;
            for (std::size_t i = range->begin; i < range->end; ++i)
                if (EntryOf(lines[i])) at = i + 1;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        }
    }

    std::error_code ec;
    // A failure here is not reported by itself; the atomic write that follows then fails and
    // returns false.
    std::filesystem::create_directories(ConfigDir(), ec);
    std::string text;
    for (const auto& l : lines)
        text += l + "\n";
    return WriteFileAtomically(SettingsFilePath(), text.data(), text.size());
}

ProxySettings LoadProxySettings() {
    ProxySettings proxy;
    if (auto server = ReadSetting(kProxySettingsKey, "server")) proxy.server = *server;
    if (auto port = ReadSetting(kProxySettingsKey, "port")) {
        int value = 0;
        const auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
        // A port with trailing text ("80x") or out of int range leaves the port at 0.
        if (ec == std::errc() && end == port->data() + port->size()) proxy.port = value;
    }
    return proxy;
}

bool StoreProxySettings(const ProxySettings& proxy) {
    return WriteSetting(kProxySettingsKey, "server", proxy.server) &&
           WriteSetting(kProxySettingsKey, "port", std::to_string(proxy.port));
}

std::string ElementsServerHost() {
    return ReadSetting(kServersSection, "elements", "");
}
std::string TilesServerHost() {
    return ReadSetting(kServersSection, "tiles", "");
}

bool IsValidWastePercent(double percent) {
    return std::isfinite(percent) && percent >= 0 && percent <= 1000;
}

std::optional<double> ParseWastePercent(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    std::string plain(text);
    // A comma is read as a decimal point: "12,5" gives 12.5.
    std::replace(plain.begin(), plain.end(), ',', '.');
    // A sign, letters or anything but a digit or point first gives nullopt, so "-1" and "+5" are
    // refused before from_chars sees them.
    if (plain.empty() || !(std::isdigit(static_cast<unsigned char>(plain.front())) || plain.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    // Trailing text such as "12%", or a value above 1000, gives nullopt.
    if (error != std::errc() || end != plain.data() + plain.size() || !IsValidWastePercent(value))
        return std::nullopt;
    return value;
}

double BillWastePercent() {
    const std::optional<std::string> stored = ReadSetting(kBillSection, "waste");
    // A stored value that does not parse falls back to the default just like a missing one.
    return stored ? ParseWastePercent(*stored).value_or(kDefaultWastePercent) : kDefaultWastePercent;
}

bool BillReusesOffcuts() {
    const std::string value = ReadSetting(kBillSection, "reuse-offcuts", "0");
    // Only exactly "1", "yes" or "true" turn it on; "Yes" or "TRUE" leave it off.
    return value == "1" || value == "yes" || value == "true";
}

namespace {

int PositiveSetting(std::string_view section, std::string_view name, int fallback) {
    const std::optional<std::string> stored = ReadSetting(section, name);
    if (!stored) return fallback;
    int value = 0;
    const auto [end, error] = std::from_chars(stored->data(), stored->data() + stored->size(), value);
    // "0", "-5", "30s" and values beyond int all give the fallback.
    return error == std::errc() && end == stored->data() + stored->size() && value > 0 ? value : fallback;
}

}  // namespace

int ImportTimeLimitSeconds() {
    return PositiveSetting(kImportSection, "time-limit", kDefaultImportSeconds);
}

int ImportMemoryLimitMegabytes() {
    return PositiveSetting(kImportSection, "memory-limit", kDefaultImportMegabytes);
}

bool StoreBillWastePercent(double percent) {
    if (!IsValidWastePercent(percent)) return false;
    std::array<char, 64> text{};
    // to_chars gives the shortest text that reads back as the same double, so 12.5 is stored as
    // "12.5", which ParseWastePercent reads back unchanged.
    const auto end = std::to_chars(text.data(), text.data() + text.size(), percent).ptr;
    return WriteSetting(kBillSection, "waste",
                        std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}

}  // namespace ardelio
