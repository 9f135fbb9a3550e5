#pragma once
// The commands of ardelio-cli. Each takes the arguments after its own name and returns the exit
// code; 2 means the arguments were wrong (usage was printed).

#include <string>
#include <string_view>
#include <vector>

namespace ardelio::cli {

using Args = std::vector<std::string>;

struct Command {
    const char* name;
    const char* usage;    // arguments after the name
    const char* summary;  // one line for --help
    int (*run)(const Args& args);
};

int RunFetch(const Args& args);
int RunModel(const Args& args);
int RunDb(const Args& args);
int RunRenderModel(const Args& args);
int RunCatalogue(const Args& args);
int RunImportModel(const Args& args);
int RunRoom(const Args& args);
int RunWall(const Args& args);
int RunTiles(const Args& args);
int RunReport(const Args& args);
int RunLayout(const Args& args);
int RunPlan(const Args& args);
int RunDesign(const Args& args);
int RunProject(const Args& args);
int RunProjectPlan(const Args& args);
// plan with a project file first is RunProjectPlan, any other form RunPlan.
int RunPlanOfProjectOrRoom(const Args& args);
int RunRender(const Args& args);
int RunExport(const Args& args);
int RunPhoto(const Args& args);
int RunPublish(const Args& args);
int RunUpdate(const Args& args);

// Prints "ardelio-cli COMMAND: MESSAGE" and the usage to stderr; returns 2.
int UsageError(std::string_view command, std::string_view message, std::string_view usage);

// Reads "list [--data DIR]"; sets the data root when given. Returns 0, or the usage error's code.
int ParseListArguments(const Args& args, std::string_view command, std::string_view usage);

// All commands in the order --help lists them.
const std::vector<Command>& Commands();

}  // namespace ardelio::cli
