/*
 * Downloads one URL into a header file and a body file with libcurl. Get resets the client's
 * single easy handle, sets its options and hands a Transfer to the callbacks. The callbacks write
 * both files, report the final status and byte counts to the client's handlers, and end the
 * transfer on cancel, stall, non-2xx body or failed write. Perform drives the handle through the
 * client's multi handle so that Wake and cancelled can end the wait at once. Get then turns the
 * libcurl code and the Transfer's flags into an HttpResult; calls share the one easy handle, so
 * Get calls on one client must not overlap.
 */
#include "net/HttpClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace ardelio {

namespace {

// Catalogue files are far smaller; a server sending more is not one of ours.
constexpr curl_off_t kMaxBody = curl_off_t{1} << 30;
// Passed as CURLOPT_BUFFERSIZE; libcurl hands OnBody at most this many bytes per call.
constexpr long kBufferSize = 512 * 1024;
// Used as CAPATH whenever a CA file is set, so the system store stays in use beside it.
constexpr const char* kSystemCertificates = "/etc/ssl/certs";

CURL* Handle(void* curl) {
    return static_cast<CURL*>(curl);
}

struct File {
    std::FILE* file = nullptr;
    // The file is opened for binary writing, which truncates an earlier file. A failed open leaves
    // file null, and Get checks for that before starting.
    explicit File(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {}
    ~File() {
        if (file) std::fclose(file);
    }
    // Close reports fclose's result, so buffered data that fails to reach the disk counts as a
    // write failure; afterwards the destructor has nothing to close.
    bool Close() {
        if (!file) return false;
        const bool ok = std::fclose(file) == 0;
        file = nullptr;
        return ok;
    }
};

bool IsSuccessStatus(long status) {
    return status >= 200 && status < 300;
}

}  // namespace

struct HttpClient::Transfer {
    HttpClient* client;
    CURL* curl;
    File header, body;
    // Holds the final response's status only; it stays 0 until a header block with a status of 200
    // or more ends.
    long status = 0;
    // Time of the last byte, for the stall timeout (libcurl's own low-speed check averages
    // over several seconds, so a burst followed by silence would hang on much longer).
    curl_off_t lastBytes = -1;
    std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
    bool stalled = false;
    bool callbackFailed = false;
    bool bodyRefused = false;  // a non-2xx body or a failed write ended the transfer
    bool writeFailed = false;

    Transfer(HttpClient* c, const std::string& headerPath, const std::string& bodyPath)
        : client(c), curl(Handle(c->curl_)), header(headerPath), body(bodyPath) {}

    // Exceptions must not cross libcurl: one ends the transfer as a failure.
    template <typename F>
    bool Notify(F&& f) {
        try {
            f();
            return true;
        } catch (...) {
            callbackFailed = true;
            return false;
        }
    }

    // The Content-Length as libcurl knows it, or −1 when it is unknown or not yet read.
    long long Announced() const {
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
        return length;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        // A failed header write is recorded but does not stop the transfer; Get reports it after
        // an otherwise successful finish.
        if (t->header.file && std::fwrite(data, 1, n, t->header.file) != n) t->writeFailed = true;
        // The blank line closes a header block; only the final response's counts.
        if (n <= 2 && (n == 0 || data[0] == '\r' || data[0] == '\n')) {
            long status = 0;
            curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
            // Interim responses below 200, such as 100 Continue, are skipped, so onHeader sees
            // only the final response. Returning 0 makes libcurl end the transfer with an error.
            if (status >= 200) {
                t->status = status;
                if (t->client->onHeader && !t->Notify([&] { t->client->onHeader(status, t->Announced()); }))
                    return 0;
            }
        }
        return n;
    }

    static int OnProgress(void* self, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        // A nonzero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK.
        if (t->client->cancelled && t->client->cancelled()) return 1;
        const auto time = std::chrono::steady_clock::now();
        // Any change in the received count resets the stall clock. Example: with stallSeconds_ at
        // 30, a count last changed at time t stops the transfer on the first call at or after t +
        // 30 s.
        if (now != t->lastBytes) {
            t->lastBytes = now;
            t->lastProgress = time;
            return 0;
        }
        // Connecting and waiting for the header are left to libcurl's timeouts.
        if (t->status == 0 || t->client->stallSeconds_ <= 0) return 0;
        t->stalled = time - t->lastProgress >= std::chrono::seconds(t->client->stallSeconds_);
        return t->stalled ? 1 : 0;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        // A body under a non-2xx status is never written. Returning 0 ends the transfer, and Get
        // reports the status instead of libcurl's write error.
        if (!IsSuccessStatus(t->status)) {
            t->bodyRefused = true;
            return 0;
        }
        if (!t->body.file || std::fwrite(data, 1, n, t->body.file) != n) {
            t->writeFailed = t->bodyRefused = true;
            return 0;
        }
        // onPacket receives this chunk's size and the announced length, which is −1 when unknown.
        if (t->client->onPacket &&
            !t->Notify([&] { t->client->onPacket(static_cast<long long>(n), t->Announced()); }))
            return 0;
        return n;
    }
};

HttpClient::HttpClient() {
    static std::once_flag once;
    // Global init runs once per process, however many clients are made, and before any handle is
    // created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    // The multi handle is cleaned up first; Perform has already removed the easy handle from it.
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    if (curl_) curl_easy_cleanup(Handle(curl_));
}

void HttpClient::Wake() {
    const std::lock_guard lock(multiMutex_);
    // Called from another thread, this cuts short curl_multi_poll in Perform, so a cancel is seen
    // without waiting out the poll timeout.
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

namespace {

// The transfer is driven here rather than by curl_easy_perform so that a cancel wakes it at once,
// not after libcurl's next look at its progress callback.
// whileWaiting's false ends the transfer as a failure.
CURLcode Perform(CURLM* multi, CURL* curl, const std::function<bool()>& cancelled,
                 const std::function<bool()>& whileWaiting) {
    if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode code = CURLE_OK;
    // With a whileWaiting callback the loop wakes at least every 50 ms to call it. Otherwise a
    // poll waits up to 1 s unless traffic or Wake ends it sooner.
    const int pollMs = whileWaiting ? 50 : 1000;
    for (int running = 1; running;) {
        if (whileWaiting && !whileWaiting()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (cancelled && cancelled()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        // The loop polls only while the transfer runs; once running is 0 the loop ends and the
        // result is read below.
        if (running && curl_multi_poll(multi, nullptr, 0, pollMs, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) code = message->data.result;
    // Any failure seen while cancelled returns true is reported as an abort, so Get marks it as
    // cancelled rather than as a network error.
    if (code != CURLE_OK && cancelled && cancelled()) code = CURLE_ABORTED_BY_CALLBACK;
    curl_multi_remove_handle(multi, curl);
    return code;
}

}  // namespace

void HttpClient::SetProxy(const std::string& host, int port) {
    // An empty host or a port outside 1–65535 clears both values, which leaves Get with no proxy.
    const bool valid = !host.empty() && port > 0 && port <= 65535;
    proxyHost_ = valid ? host : std::string();
    proxyPort_ = valid ? port : 0;
}

void HttpClient::SetTimeouts(long connectSeconds, long stallSeconds) {
    connectSeconds_ = connectSeconds;
    stallSeconds_ = stallSeconds;
}

HttpResult HttpClient::Get(const std::string& url, const std::string& headerPath,
                           const std::string& bodyPath) {
    HttpResult result;
    if (!curl_ || !multi_) {
        result.error = "HTTP client not available";
        return result;
    }
    CURL* curl = Handle(curl_);
    Transfer transfer(this, headerPath, bodyPath);
    if (!transfer.header.file || !transfer.body.file) {
        result.error = "cannot create the local file";
        return result;
    }

    // The reset clears every option left by the previous Get, so each request starts from the same
    // settings.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) {
        // The shop's own authority beside the system's store, not instead of it.
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile_.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCertificates);
    }
    // Redirects are not followed, so a 3xx response ends as an HTTP status error.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Signals are disabled, so libcurl uses no signal to time out name lookups; libcurl requires
    // this in threaded programs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, kMaxBody);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectSeconds_);
    // A floor of 1 byte per second over stallSeconds_ is libcurl's own backstop beside the stall
    // check in OnProgress.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds_);
    // Only the proxy from our settings, never one from the environment.
    const std::string proxy =
        proxyHost_.empty() ? std::string() : proxyHost_ + ":" + std::to_string(proxyPort_);
    // An empty string turns the proxy off. Setting NOPROXY to an empty string keeps a no-proxy
    // list from the environment from applying.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYTYPE, CURLPROXY_HTTP);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    char message[CURL_ERROR_SIZE] = {};
    // The buffer lives on this stack frame, so it is detached again right after Perform.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);

    std::function<bool()> wait;
    // Exceptions from whileWaiting are caught like those of the other handlers and end the
    // transfer.
    if (whileWaiting) wait = [&] { return transfer.Notify(whileWaiting); };
    const CURLcode code = Perform(static_cast<CURLM*>(multi_), curl, cancelled, wait);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    result.status = transfer.status;
    // Both files are closed before the result is built, so the caller may open them on return.
    const bool headerClosed = transfer.header.Close();
    const bool bodyClosed = transfer.body.Close();

    curl_off_t connectTime = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
    switch (code) {
        case CURLE_OK:
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            result.error = "Host Lookup Failed";
            break;
        case CURLE_COULDNT_CONNECT:
            result.error = "Connection Failed";
            break;
        case CURLE_URL_MALFORMAT:
            result.error = "Null Remote Address";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            result.timedOut = true;
            // A timeout before any connection is reported as a connection failure. After a
            // connection, the error is filled in below from the stall flag or libcurl's message.
            if (connectTime == 0) result.error = "Connection Failed";
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            // An abort not caused by cancel, such as a stall or a handler's exception, keeps an
            // empty error for the checks below.
            if (cancelled && cancelled()) {
                result.cancelled = true;
                result.error = "cancelled";
            }
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            result.certificateRefused = true;
            result.error = std::string("the server's certificate is not trusted: ") +
                           (message[0] ? message : curl_easy_strerror(code));
            break;
        default:
            break;
    }
    // Only the lookup, connect, address and connect-timeout errors set above count as connection
    // errors.
    result.connectionError = !result.error.empty() && !result.certificateRefused && !result.cancelled;
    if (code != CURLE_OK && result.error.empty()) {
        // The order decides which cause is named when several flags are set: a handler's exception
        // first, then a stall, then a write failure, then a refused body.
        if (transfer.callbackFailed)
            result.error = "stopped by an error in a progress handler";
        else if (transfer.stalled) {
            result.timedOut = true;
            result.error = "no data for " + std::to_string(stallSeconds_) + " s";
        } else if (transfer.writeFailed)
            result.error = "cannot write the local file";
        else if (transfer.bodyRefused || (code == CURLE_OK && !IsSuccessStatus(transfer.status)))
            result.error = "HTTP status " + std::to_string(transfer.status);
        else
            result.error = message[0] ? message : curl_easy_strerror(code);
    }
    // A finished transfer can still carry a non-2xx status when the response had no body, because
    // OnBody never ran to refuse it.
    if (code == CURLE_OK && !IsSuccessStatus(transfer.status))
        result.error = "HTTP status " + std::to_string(transfer.status);
    if (code == CURLE_OK && result.error.empty() && (!headerClosed || !bodyClosed || transfer.writeFailed))
        result.error = "cannot write the local file";
    // Success needs both a clean libcurl finish and no recorded error, so a 2xx response whose
    // file failed to close still fails.
    result.success = code == CURLE_OK && result.error.empty();
    return result;
}

}  // namespace ardelio
