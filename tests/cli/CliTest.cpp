// Runs the built ardelio-cli as a user would.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliRunner.h"

namespace {

namespace fs = std::filesystem;
using ardelio::testing::CliOutcome;
using ardelio::testing::ReadWhole;
using ardelio::testing::RunCli;

// The command names of the help text: lines "  name usage" above their indented summaries.
std::vector<std::string> ListedCommands(const std::string& help) {
    // substr throws std::out_of_range if the help has no "Commands:". After that, only lines
    // indented by exactly two spaces start a command. The name runs to the next space, or to the
    // line's end when find gives npos.
    std::vector<std::string> names;
    std::istringstream lines(help.substr(help.find("Commands:")));
    std::string line;
    while (std::getline(lines, line))
        if (line.starts_with("  ") && line.size() > 2 && line[2] != ' ')
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

TEST(Cli, HelpAndVersion) {
    // "--help" and "-h" must both print the usage to stdout with exit code 0 and nothing on
    // stderr.
    for (const char* flag : {"--help", "-h"}) {
        const CliOutcome help = RunCli({flag});
        EXPECT_EQ(help.exitCode, 0) << flag;
        EXPECT_NE(help.out.find("Usage: ardelio-cli COMMAND"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("Commands:"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
    const CliOutcome version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "ardelio-cli " ARDELIO_VERSION "\n");
}

// Each kind of wrong call must exit with 2, print the usage on stderr and leave stdout empty.
TEST(Cli, WrongUseExitsWithTwoAndUsage) {
    const struct {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"unknown command", {"frobnicate", "x"}},
        {"no command", {}},
        {"unknown option", {"--frobnicate"}},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = RunCli(c.args);
        EXPECT_EQ(outcome.exitCode, 2) << c.name;
        EXPECT_NE(outcome.err.find("Usage: ardelio-cli"), std::string::npos) << c.name << ": " << outcome.err;
        EXPECT_EQ(outcome.out, "") << c.name;
    }
    EXPECT_NE(RunCli({"frobnicate"}).err.find("unknown command 'frobnicate'"), std::string::npos);
}

// A command's entry in the help text: its line and the indented lines under it.
std::string HelpEntry(const std::string& help, const std::string& name) {
    // The leading line break and the two spaces anchor the match to a command line, not a summary.
    const std::size_t start = help.find("\n  " + name + " ");
    if (start == std::string::npos) return {};
    // The search starts past the entry's own line break. It stops at the next line indented by
    // exactly two spaces, meaning the next command, or runs to the end of the text.
    std::size_t end = start + 1;
    while ((end = help.find('\n', end + 1)) != std::string::npos)
        if (help.compare(end + 1, 2, "  ") == 0 && end + 3 < help.size() && help[end + 3] != ' ') break;
    return help.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every option a command's own usage line names is in the command's entry of the help.
TEST(Cli, TheHelpNamesEveryOptionOfEveryCommand) {
    const std::string help = RunCli({"--help"}).out;
    static const std::regex option(R"(--[a-z][a-z0-9-]*)");
    for (const auto& name : ListedCommands(help)) {
        const std::string entry = HelpEntry(help, name);
        ASSERT_FALSE(entry.empty()) << name;
        // An unknown option makes each command print its own usage on stderr. "sage: " matches
        // both "Usage: " and "usage: ".
        const std::string err = RunCli({name, "--no-such-option"}).err;
        const std::size_t usage = err.find("sage: ");
        ASSERT_NE(usage, std::string::npos) << name << ": " << err;
        const std::string named = err.substr(usage);
        for (auto it = std::sregex_iterator(named.begin(), named.end(), option); it != std::sregex_iterator();
             ++it) {
            // The made-up option appears in the error itself, so it is skipped.
            if (it->str() == "--no-such-option") continue;
            EXPECT_NE(entry.find(it->str()), std::string::npos) << name << " " << it->str() << " in\n"
                                                                << entry;
        }
    }
}

// Every command the program lists is documented in the README.
TEST(Cli, EveryCommandIsInTheReadme) {
    const std::string readme = ReadWhole(fs::path(ARDELIO_SOURCE_DIR) / "README.md");
    ASSERT_FALSE(readme.empty());
    // Each command listed by --help must appear in README.md as "ardelio-cli <name>".
    for (const auto& name : ListedCommands(RunCli({"--help"}).out))
        EXPECT_NE(readme.find("ardelio-cli " + name), std::string::npos) << name << " is not in README.md";
}

}  // namespace
