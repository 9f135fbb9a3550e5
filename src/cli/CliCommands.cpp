#include "cli/CliCommands.h"

namespace ardelio::cli {

// Each command's entry point lives in the file named after it.

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        // {name, usage, summary, entry point}, in the order --help lists them
    };
    return commands;
}

}  // namespace ardelio::cli
