// ardelio-cli update: the catalogue part of a start without a window. The elements database
// and the tile database are fetched from the servers of the settings and installed as a start
// installs them; what happened is printed one line each.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "GlobalClasses/TextTable.h"
#include "catalogue/CatalogueUpdate.h"
#include "cli/CliCommands.h"
#include "net/NetModule.h"
#include "platform/Paths.h"

namespace ardelio::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "Usage: ardelio-cli update [--data DIR]\n";

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// A catalogue folder this run made and could not fill would stop the sample catalogue from
// being installed there later: it goes again.
void RemoveIfMadeInVain(const fs::path& folder, bool existedBefore, bool loaded) {
    if (existedBefore || loaded) return;
    std::error_code error;
    fs::remove_all(folder, error);
}

int Update() {
    const fs::path root = DataRoot();
    const fs::path elementsFolder = root / "DATAORV", tilesFolder = root / "TILES";
    const bool hadElements = IsFolder(elementsFolder), hadTiles = IsFolder(tilesFolder);

    TListaBaz databases;
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    RegisterActiveEntryProvider(CreateNetModule(), databases);
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    RecordedProgress progress;
    loader.SetProgress(&progress);

    CatalogueUpdate update = UpdateCatalogues(entry, loader);
    const bool elementsLoaded = update.elements->LoadError().empty();
    std::cout << "elements: " << NameOf(update.elementsUpdate) << '\n'
              << "wiped: " << update.wipedFiles << '\n'
              << "tiles: " << NameOf(update.tilesUpdate) << '\n';
    if (!elementsLoaded) std::cerr << update.elements->LoadError() << '\n';
    if (!update.tilesLoaded) {
        if (!update.tilesError.empty()) std::cerr << update.tilesError << '\n';
        std::cerr << (progress.ended.empty() ? Text(76) : progress.ended.back()) << '\n';
    }

    update.elements.reset();
    loader.SetProgress(nullptr);
    TTilesDBLoader::DestroyInstance();
    DestroyNetModule();
    RemoveIfMadeInVain(elementsFolder, hadElements, elementsLoaded);
    RemoveIfMadeInVain(tilesFolder, hadTiles, update.tilesLoaded);
    return elementsLoaded && update.tilesLoaded ? 0 : 1;
}

}  // namespace

int RunUpdate(const Args& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size() && !args[i + 1].empty())
            SetDataRoot(args[++i]);
        else
            return UsageError("update", "unexpected argument " + args[i], kUsage);
    }
    return Update();
}

}  // namespace ardelio::cli
