#include "platform/System.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

extern char** environ;

namespace ardelio {

namespace {

std::mutex openerMutex;
std::string opener = "xdg-open";

}  // namespace

void SetSystemOpener(std::string program) {
    std::lock_guard lock(openerMutex);
    opener = program.empty() ? "xdg-open" : std::move(program);
}

bool OpenWithSystem(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    // Absolute, so that no file name can pass for an option of the opener.
    std::string file = std::filesystem::absolute(path, error).string();
    if (error) return false;
    std::string program;
    {
        std::lock_guard lock(openerMutex);
        program = opener;
    }
    std::vector<char*> argv{program.data(), file.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // Reaped aside: the opener may keep running as long as the browser it starts.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace ardelio
