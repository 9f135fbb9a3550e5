#pragma once
// A synchronous HTTP(S) GET on libcurl: the call returns when the transfer has ended, with its
// result known. The response header goes to one file, the body to another.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ardelio {

struct HttpResult {
    bool success = false;
    long status = 0;  // HTTP status of the response, 0 when none came
    // What went wrong: "Connection Failed", "Host Lookup Failed" or "Null Remote Address" for
    // the connection errors, else libcurl's or the server's account of it. Empty on success.
    std::string error;
    bool connectionError = false;     // one of the three texts above
    bool certificateRefused = false;  // an https server whose certificate is not trusted
    bool cancelled = false;           // Cancel ended it
    bool timedOut = false;            // no answer or no byte within the timeouts
};

class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // An empty host or a port outside 1..65535 means a direct connection (also when the
    // environment names a proxy).
    void SetProxy(const std::string& host, int port);
    bool UsesProxy() const { return !proxyHost_.empty(); }
    // A connect that takes longer, or a transfer that gets no byte for that long, fails.
    void SetTimeouts(long connectSeconds, long stallSeconds);
    // A certificate authority's file trusted beside the system's store for https servers ("":
    // the system's alone).
    void SetCaFile(std::string caFile) { caFile_ = std::move(caFile); }

    // Body bytes as they come: (bytes in this piece, announced total or -1).
    std::function<void(long long count, long long total)> onPacket;
    // The final response header has arrived: (status, announced total or -1).
    std::function<void(long status, long long total)> onHeader;

    // Fetches url (http or https; an https server's certificate must be trusted and name its
    // host). The header lines are written to headerPath, a 2xx body to bodyPath (both
    // created or truncated). Success needs a 2xx status and the whole announced body.
    HttpResult Get(const std::string& url, const std::string& headerPath, const std::string& bodyPath);
    // Asked while the transfer runs: true ends it as cancelled.
    std::function<bool()> cancelled;
    // Called between looks at the network, at least every 50 ms while it is set (the window's
    // thread lets its events through there).
    std::function<void()> whileWaiting;
    // From any thread: a running Get asks cancelled at once rather than within a second.
    void Wake();

private:
    struct Transfer;
    void* curl_ = nullptr;
    void* multi_ = nullptr;
    std::mutex multiMutex_;  // Wake may come while the handle is in use
    std::string proxyHost_;
    std::string caFile_;
    int proxyPort_ = 0;
    long connectSeconds_ = 5, stallSeconds_ = 15;
};

}  // namespace ardelio
