/*
 * Fetches catalogue files over HTTP(S) into local paths, one transfer at a time, and keeps the
 * online and reachability state that the status label shows. Download and DownloadFrom check the
 * server and build a URL with the address helpers. Each then sets up a fresh HttpClient from the
 * proxy, timeout and CA settings and hands it to FetchInTurn, which takes turn_, wires cancelling
 * and waiting into the client and calls Fetch. Fetch moves the old file to name + "_", connects if
 * needed, runs the GET, then either drops the backup or restores it, and marks the server
 * unreachable after a connection error or timeout. stateMutex_ guards the settings and the
 * unreachable set, which other threads share.
 */
#include "net/NetModule.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/GlobalParameters.h"
#include "GlobalClasses/GzipReader.h"
#include "GlobalClasses/TextTable.h"
#include "GlobalClasses/UtilFunctions.h"
#include "net/HttpClient.h"
#include "platform/OnlineStatus.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// Writes one line to standard error naming the method and source line, for failures that only
// return false.
void DebugOutput(std::string_view method, int line, std::string_view message) {
    std::cerr << "Vorlane: function: TNetModule::" << method << "; line: " << line << "; " << message << '\n';
}

// symlink_status with an error code never throws, so an unreadable path counts as absent; a
// dangling symlink counts as present, since the link itself is examined.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Files kept read-only by an earlier run must still be replaceable.
void MakeWritable(const std::string& path) {
    // Adds only the owner's write bit, and only when stat succeeds; a missing file is left alone.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) ::chmod(path.c_str(), info.st_mode | S_IWUSR);
}

// Removing a path that does not exist sets no error, so it returns true.
bool Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    return !ec;
}

// Returns false when the rename fails; on POSIX an existing target file is replaced.
bool Move(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// The backup takes the place of whatever the failed transfer left at the local path.
void RestoreBackup(const std::string& localPath) {
    // Uses the same backup name that Fetch moves the old file to. Without a backup the local path
    // is left as it is; if the move then fails, the transfer's leftovers are still gone and the
    // backup stays.
    const std::string backup = localPath + "_";
    if (!Exists(backup)) return;
    Remove(localPath);
    Move(backup, localPath);
}

// Only ASCII A-Z in text is folded, so tail must already be lower case: "MODEL.DWX" folds its last
// four bytes to ".dwx" and matches.
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    text.remove_prefix(text.size() - tail.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != tail[i]) return false;
    }
    return true;
}

// Accepts one to five decimal digits worth 1..65535; the five-digit limit keeps the int from
// overflowing. "080" passes as 80, while "0", "65536" and "+80" fail.
bool IsPort(std::string_view text) {
    if (text.empty() || text.size() > 5) return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 65535;
}

// Formats elapsed time as H:MM:SS after dropping whole days: 90061 seconds shows as "1:01:01", and
// the longest text, "23:59:59", fits the buffer.
std::string ElapsedText(std::chrono::steady_clock::duration elapsed) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// Empty until CreateNetModule fills it; DestroyNetModule empties it again.
std::unique_ptr<TNetModule>& Instance() {
    static std::unique_ptr<TNetModule> module;
    return module;
}

// Empty until SetProxyDialog installs one; until then EditProxySettings returns false without
// asking.
ProxyDialog& InstalledProxyDialog() {
    static ProxyDialog dialog;
    return dialog;
}

}  // namespace

// --- address helpers ---

std::string LowerCaseCp1250(std::string_view text) {
    // Works byte by byte, so the result is as long as text, and every byte not covered below is
    // kept unchanged.
    std::string lower(text);
    for (char& ch : lower) {
        const auto c = static_cast<unsigned char>(ch);
        unsigned char l = c;
        if (c >= 'A' && c <= 'Z')
            l = c + 0x20;
        else if (c == 0x8A || (c >= 0x8C && c <= 0x8F))
            l = c + 0x10;  // Š Ś Ť Ž Ź
        else if (c == 0xA3)
            l = 0xB3;  // Ł
        else if (c == 0xA5)
            l = 0xB9;  // Ą
        else if (c == 0xAA)
            l = 0xBA;  // Ş
        else if (c == 0xAF)
            l = 0xBF;  // Ż
        else if (c == 0xBC)
            l = 0xBE;  // Ľ
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            l = c + 0x20;
        ch = static_cast<char>(l);
    }
    return lower;
}

// Each escaped byte becomes "%" and two upper-case hex digits, high nibble first: a space gives
// "%20". "/" and ":" are kept, so host:port and path stay structured.
std::string PercentEncodeAddress(std::string_view address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(address.size());
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        const bool escape =
            c <= 0x20 || c >= 0x7F || ch == '*' || ch == '#' || ch == '%' || ch == '<' || ch == '>';
        if (!escape) {
            encoded += ch;
            continue;
        }
        encoded += '%';
        encoded += kHex[c >> 4];
        encoded += kHex[c & 15];
    }
    return encoded;
}

// Converts to Windows-1250 first, because LowerCaseCp1250 works on single code-page bytes.
std::string ServerNameOfDownload(std::string_view remoteName) {
    return LowerCaseCp1250(Utf8ToCp1250(remoteName));
}

// Lower-cases in Windows-1250 as ServerNameOfDownload does, then rewrites those bytes to ISO
// 8859-2.
std::string ServerPathOfDownloadFrom(std::string_view remotePath) {
    return TNetModule::ConvertPolishLetters(LowerCaseCp1250(Utf8ToCp1250(remotePath)), "WIN2ISO");
}

ServerScheme SplitServerScheme(std::string_view server) {
    constexpr std::string_view kHttps = "https://";
    if (server.size() >= kHttps.size() && EqualsIgnoringCase(server.substr(0, kHttps.size()), kHttps))
        return {"https", server.substr(kHttps.size())};
    return {"http", server};
}

bool IsValidServer(std::string_view named) {
    const std::string_view server = SplitServerScheme(named).hostPort;
    std::string_view host = server, port;
    if (!server.empty() && server.front() == '[') {
        const auto close = server.find(']');
        if (close == std::string_view::npos) return false;
        host = server.substr(1, close - 1);
        const auto rest = server.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
        if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
            return false;
        return rest.empty() || IsPort(port);
    }
    if (const auto colon = server.find(':'); colon != std::string_view::npos) {
        host = server.substr(0, colon);
        port = server.substr(colon + 1);
        if (!IsPort(port)) return false;
    }
    // Allows only letters, digits, ".", "-" and "_", so no "/", "@", "?" or space can reshape the
    // URL.
    constexpr std::string_view kHostChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_";
    return !host.empty() && host.find_first_not_of(kHostChars) == std::string_view::npos;
}

// --- TNetModule ---

TNetModule::TNetModule() {
    // lastOnline_ is the state that CheckOnlineStatus compares later readings against.
    ReadProxySettings();
    lastOnline_ = IsMachineOnline();
}

TNetModule::~TNetModule() = default;

// Configure copies these into each new client, so only transfers that start later are affected.
void TNetModule::SetTimeouts(long connectSeconds, long stallSeconds) {
    const std::lock_guard lock(stateMutex_);
    connectSeconds_ = connectSeconds;
    stallSeconds_ = stallSeconds;
}

void TNetModule::SetProxy(std::string server, int port) {
    const std::lock_guard lock(stateMutex_);
    proxyServer_ = std::move(server);
    proxyPort_ = port;
}

// SetProxy locks stateMutex_ itself, so the lock is taken only afterwards: holding the
// non-recursive mutex across that call would deadlock.
void TNetModule::ReadProxySettings() {
    const ProxySettings proxy = LoadProxySettings();
    SetProxy(proxy.server, proxy.port);
    std::string caFile = ReadSetting(kNetworkSection, "ca-file", "");
    const std::lock_guard lock(stateMutex_);
    caFile_ = std::move(caFile);
}

// Each transfer gets a client of its own, set up from the settings as they are when it begins.
void TNetModule::Configure(HttpClient& client) const {
    // Copying under the lock means a concurrent SetProxy or SetTimeouts is never seen half done.
    const std::lock_guard lock(stateMutex_);
    client.SetProxy(proxyServer_, proxyPort_);
    client.SetTimeouts(connectSeconds_, stallSeconds_);
    client.SetCaFile(caFile_);
}

bool TNetModule::EditProxySettings() {
    return ardelio::EditProxySettings(this);
}

void TNetModule::AttachStatusControls() {
    // Before this call, RefreshStatus and the meter updates in OnPacket and Fetch do nothing.
    statusControls_ = true;
    RefreshStatus();
}

void TNetModule::RefreshStatus() {
    // Copies the host and the unreachable flag under the lock, then builds the text outside it.
    // Any unreachable server shows Offline with the host, even while the machine is online.
    if (!statusControls_) return;
    const auto& g = GlobalParameters();
    std::string host;
    bool unreachable = false;
    {
        const std::lock_guard lock(stateMutex_);
        host = shownHost_;
        unreachable = !unreachable_.empty();
    }
    std::string text = Text(43);
    if (IsMachineOnline() && !unreachable) {
        // The catalogue server, when one is named.
        text += host.empty() ? std::string(": Online") : ": Online (" + host + ")";
        if (g.dialled) text += " : " + ElapsedText(std::chrono::steady_clock::now() - dialTime_);
    } else if (unreachable) {
        text += host.empty() ? std::string(": Offline") : ": Offline (" + host + ")";
    } else {
        text += ": Offline";
    }
    Ui().SetStatusText(text);
    // Lets the window repaint now, since this may run on the window's thread during a transfer.
    Ui().ProcessPendingEvents();
}

void TNetModule::CheckOnlineStatus() {
    // Stays silent after a declined or local-only download has stopped the watch, until Retry
    // starts it again; only a change of state redraws.
    if (!watchActive_) return;
    const bool online = IsMachineOnline();
    if (lastOnline_ == online) return;
    lastOnline_ = online;
    RefreshStatus();
}

bool TNetModule::Dial() {
    // No dial-up to ask on Linux: the connection is the system's business.
    RefreshStatus();
    // Dial always fails here, so ConnectIfOffline never records dialTime_ and the label never
    // shows a connection time.
    GlobalParameters().dialled = false;
    return false;
}

void TNetModule::ShowBusy(bool busy) {
    // Only changes reach the UI, so the second clear, in Fetch's guard, costs nothing.
    if (busy == busyShown_) return;
    busyShown_ = busy;
    Ui().SetBusyCursor(busy);
}

// count is one piece, so the running sum is kept here; Fetch resets it before each transfer. A
// total of 0 or less counts as unknown: progress gets -1 and the meter shows 0. The bar restarts
// only when its maximum changes. Example: pieces of 400 and 600 with total 1000 show 400/1000 and
// then 1000/1000, with a single Begin(0, 1000).
void TNetModule::OnPacket(long long count, long long total) {
    bytesReceived_ += count;
    if (events_.progress) events_.progress(bytesReceived_, total > 0 ? total : -1);
    if (statusControls_) {
        const long long maximum = total > 0 ? total : bytesReceived_;
        Ui().SetMeterText(std::to_string(bytesReceived_) + "/" + std::to_string(total > 0 ? total : 0));
        if (progress_) {
            const std::string meter =
                std::to_string(bytesReceived_) + "/" + std::to_string(total > 0 ? total : 0);
            if (maximum != shownMaximum_) {
                progress_->Begin(0, maximum, meter);
                shownMaximum_ = maximum;
            }
            progress_->Step(bytesReceived_, meter);
        }
    }
    Ui().ProcessEventsDuringTransfer();
}

// The question is asked at most once per module, since the flag is cleared before the box shows. A
// No sets declined, and while it stays set every later Download and DownloadFrom returns false at
// once. If the machine is still offline, a Download failure makes the session local-only and a
// DownloadFrom failure makes it declined.
bool TNetModule::ConnectIfOffline(Caller caller) {
    if (IsMachineOnline()) return true;
    auto& g = GlobalParameters();
    if (askBeforeConnecting_) {
        askBeforeConnecting_ = false;
        if (Ui().ShowMessage(Text(42), Text(12), MessageIcon::Question, MessageButtons::YesNo) ==
            MessageResult::No) {
            g.declined = true;
            g.dialled = false;
            return false;
        }
    }
    if (Dial()) dialTime_ = std::chrono::steady_clock::now();
    if (IsMachineOnline()) {
        g.dialled = true;
        g.localOnly = false;
        return true;
    }
    if (caller == Caller::Download)
        g.localOnly = true;
    else
        g.declined = true;
    g.dialled = false;
    return false;
}

bool TNetModule::FetchInTurn(Caller caller, HttpClient& client, const std::string& url,
                             const std::string& localPath, const std::string& server) {
    // From inside the running transfer's own events: refused, as it would wait for itself.
    if (turnOwner_.load() == std::this_thread::get_id()) return false;
    // The generation is read before waiting for turn_, so a cancel that comes while this call
    // waits makes the check after locking refuse it.
    const std::uint64_t generation = cancelGeneration_;
    std::unique_lock turn(turn_, std::defer_lock);
    // The window's thread never blocks: while another transfer holds turn_ it gets false at once,
    // whereas workers queue on the mutex.
    if (OnUiThread()) {
        if (!turn.try_lock()) return false;
    } else {
        turn.lock();
    }
    // Checked again after taking the turn, since a stop, a cancel or a timeout of the same server
    // may have come while waiting.
    if (stopped_ || generation != cancelGeneration_ || IsUnreachable(server)) return false;
    // The destructor undoes each setup step on any exit, exceptions from Fetch included: the wait
    // state, the active client, the client's callbacks that capture this, and the owner. Declared
    // after the lock, it runs before turn_ is released.
    struct Turn {
        TNetModule& module;
        HttpClient& client;
        bool uiWait;
        ~Turn() {
            if (uiWait) Ui().TransferWaitEnds();
            {
                const std::lock_guard lock(module.activeMutex_);
                module.activeClient_ = nullptr;
            }
            client.cancelled = nullptr;
            client.whileWaiting = nullptr;
            module.turnOwner_ = std::thread::id();
        }
    } held{*this, client, OnUiThread()};
    turnOwner_ = std::this_thread::get_id();
    if (held.uiWait) Ui().TransferWaitBegins();
    // Polled by the client; a later cancel or stop ends this transfer, while transfers that start
    // later read the new generation.
    client.cancelled = [this, generation] { return stopped_ || cancelGeneration_ != generation; };
    // On the window's thread the window goes on painting, also while no byte comes.
    if (held.uiWait) client.whileWaiting = [] { Ui().ProcessEventsDuringTransfer(); };
    {
        const std::lock_guard lock(activeMutex_);
        // Published under activeMutex_ so that CancelTransfers never wakes a client that is just
        // being cleared.
        activeClient_ = &client;
    }
    return Fetch(caller, client, url, localPath, server);
}

bool TNetModule::IsUnreachable(const std::string& server) const {
    const std::lock_guard lock(stateMutex_);
    // The keys are what callers pass: host:port from Download, and the server text as given from
    // DownloadFrom.
    return unreachable_.contains(server);
}

bool TNetModule::ServerUnreachable() const {
    const std::lock_guard lock(stateMutex_);
    return !unreachable_.empty();
}

void TNetModule::Retry() {
    {
        const std::lock_guard lock(stateMutex_);
        unreachable_.clear();
    }
    watchActive_ = true;
    RefreshStatus();
}

void TNetModule::CancelTransfers() {
    // The increment alone cancels the running transfer and every waiting one, since each compares
    // against the generation it saw on entry; Wake only makes the running one notice at once.
    ++cancelGeneration_;
    const std::lock_guard lock(activeMutex_);
    if (activeClient_) activeClient_->Wake();
}

void TNetModule::StopTransfers() {
    stopped_ = true;
    CancelTransfers();
    // The cancelled transfer ends soon; once it has, no transfer touches the module's events.
    if (turnOwner_.load() != std::this_thread::get_id()) {
        // Locking and releasing turn_ is the wait; it is skipped on the transfer's own thread,
        // which holds turn_ and would deadlock.
        const std::lock_guard wait(turn_);
    }
}

bool TNetModule::Fetch(Caller caller, HttpClient& client, const std::string& url,
                       const std::string& localPath, const std::string& server) {
    const char* method = caller == Caller::Download ? "Download" : "DownloadFrom";
    // The question box and the progress events let the user interface run meanwhile, and may
    // throw: until the transfer starts, leaving puts the old file back and ends the busy state.
    struct Guard {
        TNetModule& module;
        const std::string& localPath;
        bool restore = false;
        bool success = false;
        // Runs on every return. restore is true only between moving the old file aside and
        // starting the GET, and success is set just before the normal return. Exceptions from the
        // events are swallowed, because a destructor must not throw.
        ~Guard() {
            if (restore) RestoreBackup(localPath);
            try {
                module.ShowBusy(false);
                if (module.events_.ended) module.events_.ended(success);
            } catch (...) {
            }
        }
    } guard{*this, localPath};
    // started comes before the backup or any question, so the guard pairs every return below with
    // ended.
    if (events_.started) events_.started(localPath);
    ShowBusy(true);
    const std::string backup = localPath + "_";
    // With no old file there is no backup, and RestoreBackup later finds nothing to do.
    if (Exists(localPath)) {
        MakeWritable(localPath);
        // Without a backup the old file would be overwritten: fetch nothing.
        if (!Move(localPath, backup)) {
            DebugOutput(method, __LINE__, "cannot move " + localPath + " aside");
            return false;
        }
    }
    guard.restore = true;
    // Declined or still offline: the guard puts the old file back.
    if (!ConnectIfOffline(caller)) return false;

    // The bar starts at 0 of 1, so the first packet with a known total restarts it with the real
    // maximum.
    if (statusControls_) {
        if (progress_) progress_->Begin(0, 1, "0/0");
        shownMaximum_ = 1;
        Ui().SetMeterText("0/0");
    }
    // -1 while the transfer runs, then 1 or 0.
    transferResult_ = -1;
    bytesReceived_ = 0;
    client.onPacket = [this](long long count, long long total) { OnPacket(count, total); };
    client.onHeader = [this](long, long long total) {
        if (statusControls_) Ui().SetMeterText("0/" + std::to_string(total > 0 ? total : 0));
    };
    // From here on the branches below handle the restore, so the guard must not.
    guard.restore = false;
    // The header goes next to the body, as localPath + "_HEADER".
    const HttpResult result = client.Get(url, localPath + "_HEADER", localPath);
    client.onPacket = nullptr;
    client.onHeader = nullptr;
    transferResult_ = result.success ? 1 : 0;
    if (!result.success) DebugOutput(method, __LINE__, url + ": " + result.error);
    {
        // Success clears the server's mark. Only a connection error or timeout that was not a
        // cancel sets it, so an HTTP error status never does.
        const std::lock_guard lock(stateMutex_);
        if (result.success)
            unreachable_.erase(server);
        else if ((result.connectionError || result.timedOut) && !result.cancelled)
            unreachable_.insert(server);
    }

    // The backup is dropped. A .dwx file, in any letter case, that decompresses whole is rewritten
    // with the decompressed bytes; otherwise it stays as downloaded.
    if (transferResult_ != 0) {
        Remove(backup);
        if (EndsWithIgnoringCase(localPath, ".dwx")) {
            if (const auto model = DecompressModelFile(localPath)) {
                MakeWritable(localPath);
                if (!WriteFileAtomically(localPath, model->Data().data(), model->Data().size()))
                    DebugOutput(method, __LINE__, "cannot write the decompressed " + localPath);
            }
        }
    } else {
        // Whatever the failed transfer wrote goes; the old file, if any, comes back.
        Remove(localPath);
        RestoreBackup(localPath);
    }

    if (statusControls_) {
        Ui().SetMeterText("0/0");
        if (progress_) progress_->End(result.success ? "ok" : "failed");
    }
    ShowBusy(false);

    guard.success = transferResult_ != 0;
    // Redraws after a failure so an unreachable mark shows; a cancel leaves the label as it is.
    if (!result.success && !result.cancelled) RefreshStatus();
    // The proxy dialog is offered once per module, only after a Download connection failure.
    if (caller == Caller::Download && !result.success && result.connectionError && !proxyDialogOffered_) {
        proxyDialogOffered_ = true;
        // A proxy just set deserves another try of the server.
        if (EditProxySettings()) Retry();
    }
    return transferResult_ != 0;
}

std::optional<ActiveDatabaseSource> TNetModule::ActiveSource() const {
    // Without a provider the result is nullopt; the provider runs on the calling thread.
    return activeEntry_ ? activeEntry_() : std::nullopt;
}

bool TNetModule::Download(std::string_view remoteName, const std::string& localPath) {
    if (turnOwner_.load() == std::this_thread::get_id()) return false;
    if (const auto source = ActiveSource()) return Download(*source, remoteName, localPath);
    const auto& g = GlobalParameters();
    // Falls back to the global host, path and local-only flag, with an empty port so the scheme's
    // default applies.
    return Download(ActiveDatabaseSource{g.host, g.path, "", g.localOnly}, remoteName, localPath);
}

bool TNetModule::Download(const ActiveDatabaseSource& source, std::string_view remoteName,
                          const std::string& localPath) {
    if (turnOwner_.load() == std::this_thread::get_id() || stopped_) return false;
    auto& g = GlobalParameters();
    {
        // Recorded before any check, so the label names this server even when the download is
        // refused.
        const std::lock_guard lock(stateMutex_);
        g.host = source.server;
        g.path = source.path;
        g.localOnly = source.localOnly;
        shownHost_ = source.server;
    }
    const std::string port = !source.port.empty()                                 ? source.port
                             : SplitServerScheme(source.server).scheme == "https" ? "443"
                                                                                  : "80";
    RefreshStatus();
    // Fetches nothing and stops the online watch until Retry.
    if (g.declined || source.localOnly || source.server.empty()) {
        watchActive_ = false;
        return false;
    }
    const ServerScheme server = SplitServerScheme(source.server);
    // The port must come from the port field: a server name carrying its own ":port" is refused
    // here, unlike in DownloadFrom.
    if (!IsValidServer(source.server) || server.hostPort.find(':') != std::string::npos || !IsPort(port)) {
        DebugOutput("Download", __LINE__, "not a server: " + source.server + ":" + port);
        return false;
    }
    // The server sees the same bytes as ever: Windows-1250, lower-cased, escaped where needed.
    const std::string remote = Utf8ToCp1250(source.path) + ServerNameOfDownload(remoteName);
    // Only the remote part is encoded. The path is converted but not lower-cased, while the name
    // is both: path "/db/" with name "Ab c.x" gives "/db/ab%20c.x".
    const std::string url = std::string(server.scheme) + "://" + std::string(server.hostPort) + ":" + port +
                            PercentEncodeAddress(remote);
    HttpClient client;
    Configure(client);
    // The key includes the port, so the same host on two ports is tracked separately.
    return FetchInTurn(Caller::Download, client, url, localPath, source.server + ":" + port);
}

bool TNetModule::DownloadFrom(std::string_view server, std::string_view remotePath,
                              const std::string& localPath) {
    if (turnOwner_.load() == std::this_thread::get_id() || stopped_) return false;
    if (GlobalParameters().declined) {
        watchActive_ = false;
        return false;
    }
    if (server.empty()) return false;
    if (!IsValidServer(server)) {
        DebugOutput("DownloadFrom", __LINE__, "not a server: " + std::string(server));
        return false;
    }
    std::string path(remotePath);
    // A missing leading "/" is added: "tiles/a" becomes "/tiles/a".
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    const ServerScheme named = SplitServerScheme(server);
    // Lower-cases host and path and encodes them together; a ":port" in the server survives both.
    const std::string address =
        PercentEncodeAddress(LowerCaseCp1250(std::string(named.hostPort)) + ServerPathOfDownloadFrom(path));
    HttpClient client;
    Configure(client);
    return FetchInTurn(Caller::DownloadFrom, client, std::string(named.scheme) + "://" + address, localPath,
                       std::string(server));
}

// Each byte is looked up in the 18-entry source table and replaced by the entry at the same index
// in the target table, or by the ASCII letter at that index in kBrak. PL2BRAK matches either
// table. Bytes not found are kept, so the length never changes.
std::string TNetModule::ConvertPolishLetters(std::string_view text, std::string_view mode) {
    // Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż
    static constexpr std::array<unsigned char, 18> kIso = {0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3,
                                                           0xA6, 0xAC, 0xAF, 0xB1, 0xE6, 0xEA,
                                                           0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF};
    static constexpr std::array<unsigned char, 18> kWin = {0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3,
                                                           0x8C, 0x8F, 0xAF, 0xB9, 0xE6, 0xEA,
                                                           0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF};
    static constexpr std::string_view kBrak = "ACELNOSZZacelnoszz";

    const std::array<unsigned char, 18>*from = nullptr, *also = nullptr;
    bool toBrak = true;
    if (mode == "WIN2ISO")
        from = &kWin, toBrak = false;
    else if (mode == "ISO2WIN")
        from = &kIso, toBrak = false;
    else if (mode == "ISO2BRAK")
        from = &kIso;
    else if (mode == "WIN2BRAK")
        from = &kWin;
    else if (mode == "PL2BRAK")
        from = &kWin, also = &kIso;
    else
        return std::string(text);
    // Every mode but WIN2ISO targets kWin; the BRAK modes never read it.
    const auto& to = mode == "WIN2ISO" ? kIso : kWin;

    std::string out(text);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        for (std::size_t i = 0; i < 18; ++i) {
            if ((*from)[i] != c && !(also && (*also)[i] == c)) continue;
            ch = toBrak ? kBrak[i] : static_cast<char>(to[i]);
            break;
        }
    }
    return out;
}

std::unique_ptr<MemoryStream> TNetModule::DecompressModelFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    std::uint8_t first[4] = {}, trailer[4] = {};
    // A file shorter than four bytes fails one of these two reads and yields null.
    const bool haveHead = std::fread(first, 1, 4, file) == 4;
    // The gzip trailer ends with the uncompressed size (mod 2^32): a cut stream shows there.
    const bool haveTrailer = std::fseek(file, -4, SEEK_END) == 0 && std::fread(trailer, 1, 4, file) == 4;
    std::fclose(file);
    // A fourth byte in 200..204 means the file is not compressed, so it is left as it is.
    if (!haveHead || (first[3] >= 200 && first[3] <= 204)) return nullptr;
    if (!haveTrailer || first[0] != 0x1F || first[1] != 0x8B) return nullptr;
    auto stream = ReadGzipFile(path);
    // The trailer is little-endian: bytes 10 00 00 00 announce 16. Only the low 32 bits of the
    // size are compared.
    const std::uint32_t announced =
        trailer[0] | trailer[1] << 8 | trailer[2] << 16 | std::uint32_t{trailer[3]} << 24;
    // On a size mismatch or a size of kGzipLimit or more, Fetch keeps the file as downloaded.
    if (static_cast<std::uint32_t>(stream->Size()) != announced || stream->Size() >= kGzipLimit)
        return nullptr;
    return stream;
}

// --- process-wide module and proxy dialog ---

TNetModule* NetModule() {
    return Instance().get();
}

TNetModule& CreateNetModule() {
    // Creates the module once; later calls return the same one.
    if (!Instance()) Instance() = std::make_unique<TNetModule>();
    return *Instance();
}

void DestroyNetModule() {
    Instance().reset();
}

void SetProxyDialog(ProxyDialog dialog) {
    InstalledProxyDialog() = std::move(dialog);
}

bool EditProxySettings(TNetModule* module) {
    const auto& dialog = InstalledProxyDialog();
    if (!dialog) return false;
    // keyExists tells the dialog whether a proxy section is stored at all.
    const auto answer = dialog(LoadProxySettings(), HasSettingsSection(kProxySettingsKey));
    if (!answer) return false;
    ProxySettings proxy{answer->server, 0};
    try {
        std::size_t used = 0;
        // The port text must be an integer with nothing after it: "8080" is kept, while "80a" or
        // "" leave 0. stoi's exceptions for no digits or out-of-range values are swallowed.
        const int port = std::stoi(answer->port, &used);
        if (used == answer->port.size()) proxy.port = port;
    } catch (const std::exception&) {
    }
    StoreProxySettings(proxy);
    // Reloads into the module so that its next transfers use the new proxy.
    if (module) module->ReadProxySettings();
    return true;
}

}  // namespace ardelio
