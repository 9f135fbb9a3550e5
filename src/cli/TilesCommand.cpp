// ardelio-cli tiles list: the tile catalogue as the program loads it, collections in pre-order
// with their tiles.

#include <array>
#include <charconv>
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

// Installs the sample catalogue if the data folder lacks it, creating the network module only when
// a tile server host is set, then loads the tile database. It prints the collection tree in
// pre-order, each collection indented by its level with its tiles one level deeper. A load failure
// prints a message and exits with 1; after either outcome the loader and the network module are
// destroyed.
constexpr const char* kUsage = "Usage: ardelio-cli tiles list [--data DIR]\n";

std::string Indent(int level) {
    // Two spaces per level, so level 3 gives six.
    return std::string(static_cast<std::size_t>(level) * 2, ' ');
}

void PrintTile(const TTile& tile, int level) {
    char price[64];
    // Price always shows two decimals; box counts appear only when positive.
    std::snprintf(price, sizeof price, "%.2f", static_cast<double>(tile.price));
    std::cout << Indent(level) << "- " << tile.name << " id=" << tile.ID << " size=" << tile.width << 'x'
              << tile.height << " kind=" << tile.kind << " method=" << tile.countingMethod
              << " price=" << price << " picture=" << (tile.LocalPicturePath().empty() ? "no" : "yes");
    if (tile.boxPieces > 0) std::cout << " box-pieces=" << tile.boxPieces;
    if (tile.boxArea > 0) {
        std::array<char, 64> area{};
        // to_chars with no format writes the shortest text that reads back as the same value.
        const auto end = std::to_chars(area.data(), area.data() + area.size(), tile.boxArea).ptr;
        std::cout << " box-area="
                  << std::string_view(area.data(), static_cast<std::size_t>(end - area.data()));
    }
    std::cout << '\n';
}

int List() {
    InstallSampleCatalogueIfMissing(DataRoot());
    // Without a tile server in the settings the catalogue is read from the local files.
    if (!TilesServerHost().empty()) CreateNetModule();
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    int exitCode = 0;
    // A false return and an ETilesLoadError both end in exit code 1 and skip the listing.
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
    // A nonzero code from ParseListArguments is returned as it is.
    if (const int code = ParseListArguments(args, "tiles", kUsage)) return code;
    return List();
}

}  // namespace ardelio::cli
