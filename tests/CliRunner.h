#pragma once
// Runs the built ardelio-cli as a user would: every argument one word, no shell in between,
// standard input empty, standard output and error caught apart.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "GlobalClasses/TempFolder.h"

extern char** environ;

namespace ardelio::testing {

struct CliOutcome {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out, err;
};

inline std::string CliPath() {
    return ARDELIO_BINARY_DIR "/src/cli/ardelio-cli";
}

// Runs words[0] (found on the PATH when it has no slash) with the other words as arguments.
// environment: "NAME=VALUE" entries that override the test's own.
inline CliOutcome RunExecutable(std::vector<std::string> words,
                                const std::vector<std::string>& environment = {}) {
    const TempFolder folder;
    if (folder.Path().empty() || words.empty()) return {};
    const std::string outPath = folder.File("out"), errPath = folder.File("err");

    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool overridden = false;
        for (const auto& extra : environment)
            overridden = overridden || extra.rfind(name, 0) == 0;
        if (!overridden) variables.push_back(variable);
    }
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    CliOutcome outcome;
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadWhole(outPath);
    outcome.err = ReadWhole(errPath);
    return outcome;
}

inline CliOutcome RunCli(const std::vector<std::string>& args,
                         const std::vector<std::string>& environment = {}) {
    std::vector<std::string> words = {CliPath()};
    words.insert(words.end(), args.begin(), args.end());
    return RunExecutable(std::move(words), environment);
}

// The text of a PDF as pdftotext (poppler-utils) lays it out: a row of a table on one line.
inline CliOutcome PdfText(const std::string& pdf) {
    return RunExecutable({"pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"});
}

// A command line written as words separated by spaces, for tables of simple cases.
inline std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

}  // namespace ardelio::testing
