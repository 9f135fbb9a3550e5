/*
 * Runs real helper processes for the network tests and reads back what they did. ChildProcess
 * forks and execs a program, optionally piping its standard output, and the server classes start
 * Python or tinyproxy through it. The Python servers announce their port on the first output line,
 * while TestProxy chooses one with FreePort and polls it with WaitForPort. Request logs written by
 * the servers are parsed afterwards into request lists. TempDir and the file helpers give each
 * test its own disposable files.
 */
#include "TestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#ifndef ARDELIO_SOURCE_DIR
#error "ARDELIO_SOURCE_DIR must name the source folder"
#endif

namespace ardelio::testing {

namespace fs = std::filesystem;

// mkdtemp fills in the XXXXXX in place, so the buffer ends up holding the created name. On failure
// path_ stays empty and the destructor removes nothing.
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "ardelio-net-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, bool captureOutput,
                         const std::string& errorLog) {
    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps both ends out of the exec'd program. The copy that dup2 puts on stdout does
    // not carry the flag, so only that copy survives the exec.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        if (!errorLog.empty()) {
            const int log = ::open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (log >= 0) ::dup2(log, STDERR_FILENO);
        }
        // The pipe ends are closed once stdout holds the write end. If execvp fails, the child
        // exits with 127 through _exit.
        if (captureOutput) {
            ::dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    // The parent closes its write end so that reads see end of file once the child is gone.
    if (captureOutput) {
        ::close(pipeFds[1]);
        out_ = pipeFds[0];
    }
    // A failed fork leaves pid_ at -1, which gives false.
    return pid_ > 0;
}

std::string ChildProcess::ReadLine(int timeoutMs) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // One byte is read per call so nothing past the newline is taken from the pipe. The remaining
    // time is recomputed on each pass, so the whole line waits at most timeoutMs: with 15000 and 3
    // s already spent, poll gets 12000.
    while (out_ >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{out_, POLLIN, 0};
        // On timeout, poll error or end of file the partial line is dropped and "" returned.
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return "";
        char c;
        if (::read(out_, &c, 1) != 1) return "";
        if (c == '\n') return line;
        line += c;
    }
    return "";
}

bool ChildProcess::Alive() {
    int status = 0;
    // WNOHANG reaps an exited child without blocking. pid_ then becomes -1, so a later Stop
    // signals nobody.
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
}

// The process gets SIGTERM and a blocking wait. Both fields are reset to -1, so a second call, as
// from the destructor, does nothing.
void ChildProcess::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
}

// execv takes argv[0] as a path with no PATH search. putenv runs only in the child, whose
// environment execv passes on. exitCode stays -1 when the child ends by a signal.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    ProgramResult result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        for (const auto& entry : environment)
            ::putenv(const_cast<char*>(entry.c_str()));
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The loop ends at end of file, which needs the parent's write end closed above.
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        result.output.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// Binding port 0 lets the kernel choose a port on loopback. Closing the socket frees the port
// again, so someone else may take it before use; 0 means failure.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t size = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool WaitForPort(int port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Each attempt uses a new socket and retries every 20 ms until the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status counts a dangling link as existing, and the error_code overload never throws.
    return fs::exists(fs::symlink_status(path, ec));
}

std::string ProgramOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // PATH folders are tried in order and the first executable match wins; without PATH, /usr/bin
    // and /bin are tried.
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// The request log sits one folder above root, outside the served tree.
TestHttpServer::TestHttpServer(std::string root, std::string fault)
    : root_(std::move(root)), log_(root_ + "/../requests.log"), fault_(std::move(fault)) {}

bool TestHttpServer::Start() {
    fs::create_directories(root_);
    const std::string script = std::string(ARDELIO_SOURCE_DIR) + "/tests/net/http_server.py";
    std::vector<std::string> argv = {"python3", script, "--root", root_, "--log", log_};
    if (!fault_.empty()) argv.insert(argv.end(), {"--fault", fault_});
    if (!certificate_.empty()) argv.insert(argv.end(), {"--tls-cert", certificate_, "--tls-key", key_});
    if (!process_.Start(argv, true)) return false;
    // The script's first stdout line must be its port. atoi turns an empty or garbled line into 0,
    // and Start then returns false.
    const std::string line = process_.ReadLine(15000);
    port_ = std::atoi(line.c_str());
    return port_ > 0;
}

std::vector<SeenRequest> TestHttpServer::Requests() const {
    std::vector<SeenRequest> requests;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a malformed line into a discarded value, which is
        // skipped.
        const auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_discarded()) continue;
        requests.push_back({entry.value("path", ""), entry.value("via", "")});
    }
    return requests;
}

StaticHttpServer::StaticHttpServer(std::string root, std::string log)
    : root_(std::move(root)), log_(std::move(log)) {}

bool StaticHttpServer::Start() {
    fs::create_directories(root_);
    // Port 0: the server takes a free one and names it ("Serving HTTP on 127.0.0.1 port N ...").
    if (!process_.Start(
            {"python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", root_}, true,
            log_))
        return false;
    // The server's stderr goes to log_, and stdout carries the announcement; -u keeps it from
    // sitting in a buffer. The +6 skips " port ": "... port 43117 (http..." gives 43117, since
    // atoi stops at the space.
    const std::string line = process_.ReadLine(15000);
    const auto at = line.find(" port ");
    port_ = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 6);
    return port_ > 0 && WaitForPort(port_, 10000);
}

std::vector<StaticRequest> StaticHttpServer::Requests() const {
    // Lines like: 127.0.0.1 - - [date] "GET /path HTTP/1.1" 200 -
    std::vector<StaticRequest> requests;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) {
        // '"GET /a%20b.jpg HTTP/1.1" 404 -' gives path "/a%20b.jpg", with +5 skipping the quote
        // and "GET ". The status comes from atoi after the closing quote, which skips the space
        // and gives 404.
        const auto get = line.find("\"GET ");
        const auto end = line.find(" HTTP/", get);
        if (get == std::string::npos || end == std::string::npos) continue;
        const auto quote = line.find('"', end);
        if (quote == std::string::npos) continue;
        requests.push_back({line.substr(get + 5, end - get - 5), std::atoi(line.c_str() + quote + 1)});
    }
    return requests;
}

TestProxy::TestProxy(std::string folder) : folder_(std::move(folder)) {}

bool TestProxy::Start() {
    const std::string program = ProgramOnPath("tinyproxy");
    if (program.empty()) return false;
    fs::create_directories(folder_);
    // The free port may be taken by someone else before tinyproxy binds it: then it exits.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreePort();
        const std::string config = folder_ + "/tinyproxy.conf";
        std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\n"
                              << "LogFile \"" << folder_ << "/tinyproxy.log\"\nLogLevel Info\nMaxClients 20\n"
                              << "ViaProxyName \"ardelio-test\"\n";
        // -d keeps tinyproxy in the foreground, so pid_ is its own pid.
        if (!process_.Start({program, "-d", "-c", config}, false)) return false;
        const bool up = WaitForPort(port_, 10000);
        // A connect may succeed because another process holds the port. The pause and the Alive
        // check catch a tinyproxy that then exited on the failed bind.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (up && process_.Alive()) return true;
        // Stop reaps it, and the next attempt rewrites the config with a new port.
        process_.Stop();
    }
    return false;
}

std::string TestProxy::Log() const {
    return ReadFile(folder_ + "/tinyproxy.log");
}

}  // namespace ardelio::testing
