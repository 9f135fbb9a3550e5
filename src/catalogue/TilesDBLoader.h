#pragma once
// The one entry point of the tile catalogue: creates the tile manager, hands on the progress
// callbacks, loads the catalogue (fetching it from the tile server first when one is set), fills
// the collections tree view and finds tiles by name.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/TilesManager.h"

namespace ardelio {

// The collections tree view as the loader fills it; the main window implements it.
class TTileTreeView {
public:
    virtual ~TTileTreeView() = default;
    // Adds an item showing text below parentItem (-1: a top-level item) that carries node;
    // returns the new item's handle (not -1).
    virtual int AddItem(int parentItem, const std::string& text, TTileTreeNode* node) = 0;
};

// The registry of tiles laid on surfaces lives with the loader but is made by the tiling library,
// which installs its factory (see TTilesDBLoader::SetLayerManagerFactory).
class TTileLayerManagerBase {
public:
    virtual ~TTileLayerManagerBase() = default;
};

// Where the tile server keeps the catalogue.
inline constexpr const char* kTilesServerFolder = "/projektowanie/tilesorv/";
inline constexpr const char* kTilesServerPictures = "/projektowanie/tilesorv/tliespict/";
inline constexpr const char* kTilesDatabaseName = "tilesorv.db";

// Names of the keys FindTile hands to the traversal.
inline constexpr const char* kTraverseTileName = "TILENAME";
inline constexpr const char* kTraverseCollectionName = "COLLECTIONNAME";
inline constexpr const char* kTraverseProducerName = "PRODUCERNAME";

class TTilesDBLoader {
public:
    // The process-wide loader, created on first call.
    static TTilesDBLoader& Instance();
    // Shut-down: destroys the loader (the next Instance makes a new one).
    static void DestroyInstance();

    TTilesDBLoader();
    ~TTilesDBLoader();
    TTilesDBLoader(const TTilesDBLoader&) = delete;
    TTilesDBLoader& operator=(const TTilesDBLoader&) = delete;

    // Stored and handed to the current manager and to every later one.
    // Where loads report their progress (not owned; none: nowhere), for this manager and every
    // later one.
    void SetProgress(Progress* progress);

    // Replaces the manager (and with it every tile: pointers to tiles become invalid) by a new
    // one loaded from the tile server (when the settings name one) or the local tiles folder.
    // False, and no manager, when the catalogue does not load. A collection ID that is not a
    // whole number throws EConvertError (ETilesLoadError for other broken trees); the loader is
    // then without a manager too.
    bool LoadTiles();
    // LoadTiles in three steps, so that the slow middle one can run on a worker: a manager set up
    // from the settings (on the user interface's thread), its load (on any thread: it touches
    // nothing shared but the network module; may throw as LoadTiles), and its installation
    // (where the tiles are used). The manager installed before stays alive, unused, for the
    // designs that still point at its tiles.
    std::unique_ptr<TTilesManagerCustom3> PrepareManager() const;
    static bool LoadManager(TTilesManagerCustom3& manager);
    bool Install(std::unique_ptr<TTilesManagerCustom3> manager, bool loaded);
    // What the last LoadTiles did about the server's copy of the database.
    TilesDatabaseFetch LastFetch() const { return lastFetch_; }

    // The root of the current tree (created when missing); null without a manager.
    TTileTreeNode* Tree();
    TTilesManagerCustom3* Manager() const { return manager_.get(); }

    // One item per collection in pre-order; a collection with tiles shows "name (count)".
    void FillTreeView(TTileTreeView* view);
    TTileTreeView* TreeView() const { return treeView_; }

    // The registry of tiles laid on surfaces, created on first request by the installed
    // factory; null when none is installed.
    TTileLayerManagerBase* LayerManager();
    template <typename T>
    T* LayerManagerAs() {
        return static_cast<T*>(LayerManager());
    }
    using LayerManagerFactory = std::function<std::unique_ptr<TTileLayerManagerBase>()>;
    static void SetLayerManagerFactory(LayerManagerFactory factory);

    // The first tile named tileName (ignoring letter case) of the first collection in pre-order
    // that matches collectionName and producerName (ignoring letter case; empty matches any) and
    // holds such a tile; null when there is none.
    TTile* FindTile(std::string_view tileName, std::string_view collectionName,
                    std::string_view producerName);

    // The tile server's endpoint from the settings: host:port (port 80 when none is given), ""
    // when no server is set.
    static std::string TilesServerEndpoint();

private:
    std::unique_ptr<TTilesManagerCustom3> manager_;
    std::vector<std::unique_ptr<TTilesManagerCustom3>> retired_;
    TTileTreeView* treeView_ = nullptr;
    std::unique_ptr<TTileLayerManagerBase> layerManager_;
    Progress* progress_ = nullptr;
    TilesDatabaseFetch lastFetch_ = TilesDatabaseFetch::NotAsked;
};

}  // namespace ardelio
