#pragma once
// The network module: every file of the catalogue servers comes through it. It protects the
// local copy of each file it replaces (moved to name + "_" during the transfer and moved back
// when the transfer fails), keeps the online state, asks the user once before connecting, uses
// the proxy from the settings and reports progress through the user-interface hooks.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "GlobalClasses/ByteStream.h"
#include "platform/Progress.h"
#include "platform/Settings.h"

namespace ardelio {

class HttpClient;

// Where the active elements database lives; the catalogue supplies it (see
// TNetModule::SetActiveEntryProvider).
struct ActiveDatabaseSource {
    std::string server;  // host name
    std::string path;    // folder on the server, with leading and trailing "/"
    std::string port = "80";
    bool localOnly = false;
};
using ActiveEntryProvider = std::function<std::optional<ActiveDatabaseSource>()>;

// What the proxy dialog returns on OK: the two edit texts as typed.
struct ProxyDialogAnswer {
    std::string server;
    std::string port;
};
// The proxy dialog (filled by the main window): shows current (keyExists tells whether the
// settings hold a proxy at all) and returns the answer on OK, nullopt on cancel.
using ProxyDialog =
    std::function<std::optional<ProxyDialogAnswer>(const ProxySettings& current, bool keyExists)>;

// Who follows the transfers (the window's progress display). started comes before anything is
// asked or requested, ended always follows it, also when the transfer never began; progress has
// total -1 while unknown. The callbacks run inside Download and DownloadFrom, on the thread that
// called them: they must not start another transfer (it is refused).
struct TransferEvents {
    std::function<void(const std::string& localPath)> started;
    std::function<void(long long received, long long total)> progress;
    std::function<void(bool success)> ended;
};

// Transfers may be asked for from any thread; they run one at a time. A worker thread waits for
// its turn; the user interface's thread is refused when another transfer runs (it never waits).
class TNetModule {
public:
    // Reads the proxy from the settings, starts watching the online state and sets "ask before
    // connecting".
    TNetModule();
    ~TNetModule();
    TNetModule(const TNetModule&) = delete;
    TNetModule& operator=(const TNetModule&) = delete;

    // Fetches "http://" + host + ":" + port + path + remoteName (lower-cased) of the active
    // database entry into localPath; a host named "https://host" is reached over TLS (port 443
    // unless the entry names one).
    bool Download(std::string_view remoteName, const std::string& localPath);
    // The same from the given database's server (for a worker, which must not ask the catalogue).
    bool Download(const ActiveDatabaseSource& source, std::string_view remoteName,
                  const std::string& localPath);
    // Where the active database entry lives now (asked on the user interface's thread).
    std::optional<ActiveDatabaseSource> ActiveSource() const;
    // Fetches "http://" + server + remotePath (lower-cased, ISO 8859-2, percent-encoded) into
    // localPath; server is a host name, optionally with ":port", and "https://" before it for TLS
    // with the server's certificate checked (the system's store and [network] ca-file).
    bool DownloadFrom(std::string_view server, std::string_view remotePath, const std::string& localPath);

    // Rewrites the status label from the online state (once the status controls are attached).
    void RefreshStatus();
    // Asks the system to connect. Linux has no dial-up to ask: reports failure.
    bool Dial();
    // Reloads the proxy from the settings ("" and 0 when none).
    void ReadProxySettings();
    // Runs the proxy dialog and, on OK, stores the answer and reloads the proxy.
    bool EditProxySettings();

    // Byte-wise Polish letter conversion of code-page text (not UTF-8): modes "WIN2ISO",
    // "ISO2WIN", "PL2BRAK", "ISO2BRAK", "WIN2BRAK"; an unknown mode returns text unchanged.
    static std::string ConvertPolishLetters(std::string_view text, std::string_view mode);
    // The decompressed bytes of a model file that arrived gzip-compressed (its fourth byte is
    // not 200..204), or null when it is not compressed or does not decompress whole.
    static std::unique_ptr<MemoryStream> DecompressModelFile(const std::string& path);

    // The catalogue registers where the active database entry lives.
    void SetActiveEntryProvider(ActiveEntryProvider provider) { activeEntry_ = std::move(provider); }
    // The main window is shown: from now on the status label, meter and progress are updated.
    void AttachStatusControls();
    // Where downloads report their progress once the status controls are attached (not owned).
    void SetProgress(Progress* progress) { progress_ = progress; }
    // Stands in for the address watch's event: call now and then (the app's timer); refreshes
    // the status when the online state changed.
    void CheckOnlineStatus();

    // A proxy for this module only, not stored (ardelio-cli fetch --proxy).
    void SetProxy(std::string server, int port);
    const std::string& ProxyServer() const { return proxyServer_; }
    int ProxyPort() const { return proxyPort_; }
    void SetTimeouts(long connectSeconds, long stallSeconds);

    bool ProxyDialogOffered() const { return proxyDialogOffered_; }
    bool AskBeforeConnecting() const { return askBeforeConnecting_; }
    bool OnlineWatchActive() const { return watchActive_; }
    // A download is under way (from the first step to the last).
    bool Transferring() const { return turnOwner_.load() != std::thread::id(); }
    // From any thread: the running transfer and those waiting for their turn end at once as
    // failed, their old files kept. Transfers asked for later run as ever.
    void CancelTransfers();
    // Shut-down: cancels, waits for the running transfer to end, and refuses every later one.
    void StopTransfers();
    // A server that did not answer within the timeouts is not asked again until Retry: the
    // catalogue on disk serves meanwhile, and nothing waits for the silent server twice.
    bool ServerUnreachable() const;
    void Retry();
    void SetTransferEvents(TransferEvents events) { events_ = std::move(events); }

private:
    enum class Caller { Download, DownloadFrom };
    bool Fetch(Caller caller, HttpClient& client, const std::string& url, const std::string& localPath,
               const std::string& server);
    bool FetchInTurn(Caller caller, HttpClient& client, const std::string& url, const std::string& localPath,
                     const std::string& server);
    bool IsUnreachable(const std::string& server) const;
    void Configure(HttpClient& client) const;
    bool ConnectIfOffline(Caller caller);
    void OnPacket(long long count, long long total);
    void ShowBusy(bool busy);

    ActiveEntryProvider activeEntry_;
    std::chrono::steady_clock::time_point dialTime_{};
    int transferResult_ = 0;
    long long bytesReceived_ = 0;
    std::string proxyServer_;
    int proxyPort_ = 0;
    std::string caFile_;  // [network] ca-file
    // A connect that takes longer than people wait, or a transfer silent for that long, fails:
    // the catalogue on disk serves meanwhile.
    long connectSeconds_ = 5, stallSeconds_ = 15;
    bool statusControls_ = false;
    bool askBeforeConnecting_ = true;
    bool proxyDialogOffered_ = false;
    std::atomic<bool> watchActive_{true};
    std::optional<bool> lastOnline_;
    std::mutex turn_;  // held by the running transfer
    std::atomic<std::thread::id> turnOwner_{};
    std::atomic<std::uint64_t> cancelGeneration_{0};
    std::atomic<bool> stopped_{false};
    std::mutex activeMutex_;
    HttpClient* activeClient_ = nullptr;  // the running transfer's, for a cancel to wake
    mutable std::mutex stateMutex_;
    std::set<std::string> unreachable_;  // servers that timed out, as named
    std::string shownHost_;              // the server the status names
    bool busyShown_ = false;
    Progress* progress_ = nullptr;
    long long shownMaximum_ = -1;
    TransferEvents events_;
};

// The process-wide module: null until start-up creates it.
TNetModule* NetModule();
TNetModule& CreateNetModule();
void DestroyNetModule();

// The proxy dialog of the process (the main window installs it; without one nothing is asked).
void SetProxyDialog(ProxyDialog dialog);
// Shows the proxy dialog; on OK writes "server" and "port" (0 when not a number) to the
// settings and has module (when given) reload them. Returns whether the dialog ended with OK.
bool EditProxySettings(TNetModule* module);

// Address helpers used by the module.
// Lower-cases Windows-1250 text (ASCII and the code page's letters).
std::string LowerCaseCp1250(std::string_view text);
// Percent-encodes every space, "*", "#", "%", "<", ">", control byte and byte above 127 as "%XX".
std::string PercentEncodeAddress(std::string_view address);
// The name below the database's folder that a catalogue server finds on its disk (after its
// percent-decoding) when Download asks for remoteName: Windows-1250, lower-cased.
std::string ServerNameOfDownload(std::string_view remoteName);
// The path that a tile server finds on its disk when DownloadFrom asks for remotePath:
// lower-cased, the Polish letters in ISO 8859-2.
std::string ServerPathOfDownloadFrom(std::string_view remotePath);
// "https://" before a server's name: the scheme and what follows; any other name means http.
struct ServerScheme {
    std::string_view scheme;  // "http" or "https"
    std::string_view hostPort;
};
ServerScheme SplitServerScheme(std::string_view server);

// A host name or address, optionally followed by ":port" and preceded by "https://"; nothing that
// could change the URL.
bool IsValidServer(std::string_view server);

}  // namespace ardelio
