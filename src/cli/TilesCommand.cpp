// ardelio-cli tiles list: the tile catalogue as the program loads it, collections in pre-order
// with their tiles.

#include <cstdio>
#include <iostream>
#include <string>

#include "GlobalClasses/TextTable.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "cli/CliCommands.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace ardelio::cli {

namespace {

constexpr const char* kUsage = "Usage: ardelio-cli tiles list [--data DIR]\n";

int UsageError(const std::string& message) {
    std::cerr << "ardelio-cli tiles: " << message << '\n' << kUsage;
    return 2;
}

std::string Indent(int level) {
    return std::string(static_cast<std::size_t>(level) * 2, ' ');
}

void PrintTile(const TTile& tile, int level) {
    char price[64];
    std::snprintf(price, sizeof price, "%.2f", static_cast<double>(tile.price));
    std::cout << Indent(level) << "- " << tile.name << " id=" << tile.ID << " size=" << tile.width << 'x'
              << tile.height << " kind=" << tile.kind << " method=" << tile.countingMethod
              << " price=" << price << " picture=" << (tile.LocalPicturePath().empty() ? "no" : "yes")
              << '\n';
}

int List() {
    InstallSampleCatalogueIfMissing(DataRoot());
    // Without a tile server in the settings the catalogue is read from the local files.
    if (!TilesServerHost().empty()) CreateNetModule();
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    int exitCode = 0;
    try {
        if (!loader.LoadTiles()) {
            std::cerr << Text(76) << '\n';
            exitCode = 1;
        }
    } catch (const ETilesLoadError& error) {
        std::cerr << error.what() << '\n' << Text(76) << '\n';
        exitCode = 1;
    }
    if (exitCode == 0) {
        loader.Manager()->Tree()->ForEachNode([](TTileTreeNode& node) {
            const int level = node.Level();
            std::cout << Indent(level) << node.Name() << " [" << node.Producer() << "] (" << node.TileCount()
                      << ")\n";
            for (const auto& tile : node.Tiles())
                PrintTile(*tile, level + 1);
        });
    }
    TTilesDBLoader::DestroyInstance();
    DestroyNetModule();
    return exitCode;
}

}  // namespace

int RunTiles(const Args& args) {
    if (args.empty() || args[0] != "list")
        return UsageError(args.empty() ? "missing subcommand" : "unknown subcommand " + args[0]);
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            SetDataRoot(args[++i]);
        } else {
            return UsageError("unexpected argument " + args[i]);
        }
    }
    return List();
}

}  // namespace ardelio::cli
