/*
 * Runs the catalogue steps of a start and turns their lower-level outcomes into ElementsUpdate and
 * TilesUpdate values. The elements catalogue is built from the entry first, then the tile loader
 * runs. A tile load error is caught and kept as text, so the elements result is still returned.
 */
#include "catalogue/CatalogueUpdate.h"

#include "GlobalClasses/GlobalParameters.h"
#include "platform/Paths.h"

namespace ardelio {

namespace {

ElementsUpdate ElementsUpdateOf(const TElemBase& catalogue, const TParametryBaz& entry) {
    // Definite outcomes map straight across. NotAsked and NotArrived are settled below as Local or
    // Failed.
    switch (catalogue.LastUpdate()) {
        case DatabaseUpdate::Installed:
            return ElementsUpdate::Installed;
        case DatabaseUpdate::Unchanged:
            return ElementsUpdate::Unchanged;
        case DatabaseUpdate::NotInstalled:
            return ElementsUpdate::Failed;
        case DatabaseUpdate::NotAsked:
        case DatabaseUpdate::NotArrived:
            break;
    }
    const auto& g = GlobalParameters();
    // The module turns the entry local-only (or the user declined) when the machine is offline.
    const bool notAsked = catalogue.LastUpdate() == DatabaseUpdate::NotAsked || entry.localOnly ||
                          entry.server.empty() || g.localOnly || g.declined;
    const auto database = SafeJoin(catalogue.DataFolder(), entry.fileName);
    // Local needs both a joinable path and an existing file. Otherwise the result is Failed.
    return notAsked && database && FileExists(*database) ? ElementsUpdate::Local : ElementsUpdate::Failed;
}

}  // namespace

CatalogueUpdate UpdateCatalogues(TParametryBaz* entry, TTilesDBLoader& loader) {
    CatalogueUpdate update;
    // The catalogue is built even for a null entry. elementsUpdate then stays Failed and
    // wipedFiles stays 0.
    update.elements = std::make_unique<TElemBase>(entry);
    if (entry) {
        update.elementsUpdate = ElementsUpdateOf(*update.elements, *entry);
        update.wipedFiles = update.elements->WipedFiles();
    }
    try {
        update.tilesLoaded = loader.LoadTiles();
    } catch (const ETilesLoadError& error) {
        update.tilesError = error.what();
    }
    // Read after LoadTiles, even when it threw, so the fetch outcome is reported either way.
    switch (loader.LastFetch()) {
        case TilesDatabaseFetch::Fetched:
            update.tilesUpdate = TilesUpdate::Fetched;
            break;
        case TilesDatabaseFetch::Failed:
            update.tilesUpdate = TilesUpdate::Failed;
            break;
        case TilesDatabaseFetch::NotAsked:
            update.tilesUpdate = TilesUpdate::Offline;
            break;
    }
    return update;
}

std::string_view NameOf(ElementsUpdate update) {
    switch (update) {
        case ElementsUpdate::Installed:
            return "installed";
        case ElementsUpdate::Unchanged:
            return "unchanged";
        case ElementsUpdate::Local:
            return "local";
        case ElementsUpdate::Failed:
            break;
    }
    // Failed, and any value outside the enum, read "failed".
    return "failed";
}

std::string_view NameOf(TilesUpdate update) {
    switch (update) {
        case TilesUpdate::Fetched:
            return "fetched";
        case TilesUpdate::Failed:
            return "failed";
        case TilesUpdate::Offline:
            break;
    }
    return "offline";
}

}  // namespace ardelio
