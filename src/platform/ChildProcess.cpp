/*
 * Runs a program in a forked child, reads its stdout and stderr through two pipes until both
 * close, then reaps it. The child wires the pipes to its outputs, turns off core files, caps its
 * address space and execs. The parent polls both pipes and checks the cancel flag and the deadline
 * after each round. It sends SIGKILL at most once and keeps the first reason. A killed child's
 * result keeps that reason; otherwise the wait status decides between Exited and Crashed.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace ardelio {

namespace {

// Address space limits cannot hold under AddressSanitizer, which reserves terabytes up front.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceCanBeLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceCanBeLimited = false;
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif
#else
constexpr bool kAddressSpaceCanBeLimited = true;
#endif

// Both ends are made close-on-exec, so the child keeps only the copies that dup2 puts on its
// stdout and stderr, because dup2 clears that flag on the copy.
struct Pipe {
    int read = -1, write = -1;
    bool Open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    // Resetting to -1 stops the destructor from closing a descriptor twice, and poll ignores a
    // read end that is -1.
    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    ~Pipe() {
        Close(read);
        Close(write);
    }
};

// Only async-signal-safe calls between fork and exec: the caller may have threads.
[[noreturn]] void BecomeChild(char* const* argv, int out, int err, const ChildLimits& limits) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) ::dup2(null, STDIN_FILENO);
    // A size of zero means a crashing worker leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (limits.memoryBytes > 0 && kAddressSpaceCanBeLimited) {
        const rlimit memory{limits.memoryBytes, limits.memoryBytes};
        ::setrlimit(RLIMIT_AS, &memory);
    }
    ::execv(argv[0], argv);
    // This runs only when execv failed; the message goes into the error pipe, so the caller finds
    // it in err next to exit code 127.
    static constexpr char kFailed[] = "cannot run the worker program\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kFailed, sizeof kFailed - 1);
    ::_exit(127);
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildLimits& limits,
                     const std::atomic<bool>* cancel) {
    ChildResult result;
    if (argv.empty()) {
        result.err = "no program to run";
        return result;
    }
    std::error_code fileError;
    if (!std::filesystem::is_regular_file(argv[0], fileError) || ::access(argv[0].c_str(), X_OK) != 0) {
        result.err = "the program " + argv[0] + " cannot be run";
        return result;
    }
    // The argument pointers are built before fork because the child must not allocate; copies
    // keeps the strings alive until execv.
    std::vector<std::string> copies = argv;
    std::vector<char*> pointers;
    for (std::string& arg : copies)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);

    Pipe out, err;
    if (!out.Open() || !err.Open()) {
        result.err = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.err = std::string("cannot start a process: ") + std::strerror(errno);
        return result;
    }
    if (pid == 0) BecomeChild(pointers.data(), out.write, err.write, limits);
    // The parent drops its write ends so that reads return end of file once the child, and
    // anything it started, has closed its own.
    Pipe::Close(out.write);
    Pipe::Close(err.write);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(limits.seconds);
    bool killed = false;
    result.ended = ChildResult::Ended::Exited;
    const auto kill = [&](ChildResult::Ended why) {
        if (killed) return;
        ::kill(pid, SIGKILL);
        killed = true;
        result.ended = why;
    };
    char buffer[65536];
    while (out.read >= 0 || err.read >= 0) {
        pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        // The 50 ms timeout lets the cancel flag and the deadline be checked even while the child
        // writes nothing.
        const int ready = ::poll(fds, 2, 50);
        if (ready < 0 && errno != EINTR) break;
        for (int k = 0; k < 2 && ready > 0; ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            int& fd = k == 0 ? out.read : err.read;
            std::string& into = k == 0 ? result.out : result.err;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) continue;
                Pipe::Close(fd);
            } else if (into.size() < limits.maxOutputBytes) {
                into.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(got),
                                                          limits.maxOutputBytes - into.size()));
            }
        }
        if (cancel && cancel->load()) kill(ChildResult::Ended::Cancelled);
        if (limits.seconds > 0 && Clock::now() > deadline) kill(ChildResult::Ended::TimedOut);
    }
    // Both pipes closed: the child ended, or a grandchild holds them no longer.
    int status = 0;
    // Polling waitpid instead of blocking keeps cancel and the time limit working when the child
    // has closed its outputs but still runs; a waitpid failure other than EINTR ends the wait.
    while (true) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) break;
        if (cancel && cancel->load()) kill(ChildResult::Ended::Cancelled);
        if (limits.seconds > 0 && Clock::now() > deadline) kill(ChildResult::Ended::TimedOut);
        ::usleep(10'000);
    }
    // A killed child keeps its TimedOut or Cancelled reason, and exitCode stays -1.
    if (killed) return result;
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.ended = ChildResult::Ended::Crashed;
        result.signal = WTERMSIG(status);
    }
    return result;
}

// Reads the Linux /proc/self/exe link and returns an empty string when the link cannot be read.
std::string OwnExecutable() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

}  // namespace ardelio
