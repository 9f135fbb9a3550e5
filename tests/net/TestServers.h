#pragma once
// Real servers for the network tests and benchmark: the Python catalogue server with its fault
// modes and a tinyproxy, both on 127.0.0.1 with free ports, stopped by their destructors.

#include <sys/types.h>

#include <string>
#include <vector>

namespace ardelio::testing {

// A fresh folder below the system's temporary folder, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0] (found on PATH) with its standard output on a pipe when captureOutput, and
    // its standard error appended to errorLog when one is named.
    bool Start(const std::vector<std::string>& argv, bool captureOutput, const std::string& errorLog = {});
    // The first line of its output, waiting at most timeoutMs; "" on failure.
    std::string ReadLine(int timeoutMs);
    // Started and not ended yet.
    bool Alive();
    void Stop();

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

struct ProgramResult {
    int exitCode = -1;
    std::string output;  // standard output
};
// Runs a program to its end with extra environment entries ("NAME=value").
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment);

int FreePort();
// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForPort(int port, int timeoutMs);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
std::string ProgramOnPath(const std::string& name);

struct SeenRequest {
    std::string path;  // the raw request target
    std::string via;   // the Via header, "" when none
};

class TestHttpServer {
public:
    // Serves the files below root; fault ("truncate", "reset", ...) breaks every answer so.
    explicit TestHttpServer(std::string root, std::string fault = {});
    // Serves https with the certificate and key (PEM files) from the next Start on.
    void UseTls(std::string certificate, std::string key) {
        certificate_ = std::move(certificate);
        key_ = std::move(key);
    }
    bool Start();
    int Port() const { return port_; }
    // As the program names the server: "https://127.0.0.1:PORT" over TLS.
    std::string Host() const {
        return (certificate_.empty() ? "" : "https://") + std::string("127.0.0.1:") + std::to_string(port_);
    }
    std::vector<SeenRequest> Requests() const;

private:
    std::string root_, log_, fault_, certificate_, key_;
    int port_ = 0;
    ChildProcess process_;
};

struct StaticRequest {
    std::string path;  // as requested, percent-escapes and all
    int status = 0;
};

// Python's own static file server (python3 -m http.server), as a catalogue author runs it.
class StaticHttpServer {
public:
    // Serves the files below root; its request log goes to log.
    StaticHttpServer(std::string root, std::string log);
    bool Start();
    void Stop() { process_.Stop(); }
    int Port() const { return port_; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
    // The GET requests answered so far, in order.
    std::vector<StaticRequest> Requests() const;

private:
    std::string root_, log_;
    int port_ = 0;
    ChildProcess process_;
};

class TestProxy {
public:
    explicit TestProxy(std::string folder);
    // False when tinyproxy is not installed or does not come up.
    bool Start();
    int Port() const { return port_; }
    std::string Log() const;

private:
    std::string folder_;
    int port_ = 0;
    ChildProcess process_;
};

}  // namespace ardelio::testing
