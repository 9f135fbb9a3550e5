/*
 * Picks a command from Commands() by its name in the first argument and runs it with the remaining
 * arguments, returning that command's exit code. Help and version exit with 0, a missing or
 * unknown command prints the usage to stderr and exits with 2, and the model worker switch is
 * handled before every other check.
 */
#include <iostream>
#include <string>

#include "catalogue/ModelWorker.h"
#include "cli/CliCommands.h"

namespace {

void PrintUsage(std::ostream& out) {
    out << "Usage: ardelio-cli COMMAND [ARGS...]\n"
           "       ardelio-cli --help | --version\n\n"
           "Commands:\n";
    // The help text is built from the command table, so it always matches the commands that can
    // run.
    for (const auto& command : ardelio::cli::Commands())
        out << "  " << command.name << ' ' << command.usage << "\n      " << command.summary << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(std::cerr);
        return 2;
    }
    const std::string first = argv[1];
    // The model reader's worker, as the window runs itself (tests run this one instead).
    if (first == ardelio::kModelWorkerSwitch) return ardelio::RunModelWorker({argv + 2, argv + argc});
    if (first == "--help" || first == "-h" || first == "help") {
        PrintUsage(std::cout);
        return 0;
    }
    if (first == "--version") {
        std::cout << "ardelio-cli " << ARDELIO_VERSION << '\n';
        return 0;
    }
    for (const auto& command : ardelio::cli::Commands()) {
        // The first entry whose name matches is run.
        if (first == command.name) return command.run(ardelio::cli::Args(argv + 2, argv + argc));
    }
    std::cerr << "ardelio-cli: unknown command '" << first << "'\n";
    PrintUsage(std::cerr);
    return 2;
}
