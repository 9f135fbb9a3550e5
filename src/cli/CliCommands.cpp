#include "cli/CliCommands.h"

namespace ardelio::cli {

// Each command's entry point lives in the file named after it.

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
    };
    return commands;
}

}  // namespace ardelio::cli
