#pragma once
// Per-user settings: one INI file in ConfigDir(). Section and value names are kept exactly as
// the program always used them (the proxy still lives under its old registry key path) and are
// compared ignoring ASCII letter case. Values are UTF-8 text.

#include <optional>
#include <string>
#include <string_view>

namespace ardelio {

// The proxy: values "server" (host) and "port" (decimal integer).
inline constexpr std::string_view kProxySettingsKey = "SOFTWARE\\QUENFELD\\ZRV\\PROXY";
// Catalogue servers: values "elements" and "tiles" (host[:port], "https://host[:port]" for TLS,
// empty for none).
inline constexpr std::string_view kServersSection = "servers";
// Network: value "online" = auto | online | offline; "ca-file" = a certificate authority trusted
// for https servers beside the system's store.
inline constexpr std::string_view kNetworkSection = "network";

// The user interface: value "language" = pl | en (none: the locale's).
inline constexpr std::string_view kUiSection = "ui";

// The bill: value "waste" = the order's waste allowance in percent.
inline constexpr std::string_view kBillSection = "bill";
inline constexpr double kDefaultWastePercent = 10;

// Importing models: values "time-limit" (seconds) and "memory-limit" (MB) of the worker that reads
// a model file.
inline constexpr std::string_view kImportSection = "import";
inline constexpr int kDefaultImportSeconds = 60;
inline constexpr int kDefaultImportMegabytes = 2048;

// ConfigDir() + "/ardelio.ini".
std::string SettingsFilePath();

std::optional<std::string> ReadSetting(std::string_view section, std::string_view name);
std::string ReadSetting(std::string_view section, std::string_view name, std::string_view fallback);
bool HasSettingsSection(std::string_view section);
// Creates the folder, the file and the section as needed and keeps every other line (comments
// included). Refuses names with line breaks, '=' or brackets; line breaks in a value become
// spaces. The file is replaced atomically.
bool WriteSetting(std::string_view section, std::string_view name, std::string_view value);

struct ProxySettings {
    std::string server;  // "" for none
    int port = 0;        // 0 for none
};
// The stored proxy; a missing section or value, or a port that is not a number, gives "" and 0.
ProxySettings LoadProxySettings();
bool StoreProxySettings(const ProxySettings& proxy);

// Host names (optionally ":port") of the catalogue servers; "" when none is set.
std::string ElementsServerHost();
std::string TilesServerHost();

// A waste allowance is a finite number of percent from 0 to 1000.
bool IsValidWastePercent(double percent);
// A waste allowance as typed: a decimal point or comma, blanks round it; nullopt when it is none.
std::optional<double> ParseWastePercent(std::string_view text);
// The stored waste allowance; kDefaultWastePercent when none is stored or it is no allowance.
double BillWastePercent();
bool StoreBillWastePercent(double percent);
// Whether the order counts the tiles that offcuts of cut tiles save ([bill] reuse-offcuts=1); off
// unless set.
bool BillReusesOffcuts();
// The limits of the model reader's worker; the defaults for values missing or not positive whole
// numbers.
int ImportTimeLimitSeconds();
int ImportMemoryLimitMegabytes();

}  // namespace ardelio
