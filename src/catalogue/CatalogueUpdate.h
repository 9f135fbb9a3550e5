#pragma once
// The catalogue part of a start: the elements catalogue of the active database entry is built
// (its database fetched and installed when it changed), then the tile catalogue is loaded (its
// database fetched over the local one). What each step did is told, so that a caller without a
// window can say it.

#include <memory>
#include <string>
#include <string_view>

#include "catalogue/ElemBase.h"
#include "catalogue/TilesDBLoader.h"

namespace ardelio {

enum class ElementsUpdate {
    Installed,  // the server's database arrived different (or new) and is installed
    Unchanged,  // it arrived with the installed file's checksum
    Failed,     // it did not arrive or could not be installed
    Local,      // nothing was asked (a local-only entry, no server, an offline machine) and the
                // local file exists
};
enum class TilesUpdate {
    Fetched,  // the server's database took the local file's place
    Failed,   // the transfer failed: the local file stays as it was
    Offline,  // nothing was asked (no tile server, an offline machine)
};

struct CatalogueUpdate {
    std::unique_ptr<TElemBase> elements;  // loaded unless its LoadError says otherwise
    ElementsUpdate elementsUpdate = ElementsUpdate::Failed;
    int wipedFiles = 0;  // removed from the cache folders because the database changed
    TilesUpdate tilesUpdate = TilesUpdate::Offline;
    bool tilesLoaded = false;
    std::string tilesError;  // why the tile tree could not be built, "" when that was not the cause
};

// Builds the elements catalogue of entry and loads the tile catalogue through loader, fetching
// both databases through the network module when one exists.
CatalogueUpdate UpdateCatalogues(TParametryBaz* entry, TTilesDBLoader& loader);

std::string_view NameOf(ElementsUpdate update);
std::string_view NameOf(TilesUpdate update);

}  // namespace ardelio
