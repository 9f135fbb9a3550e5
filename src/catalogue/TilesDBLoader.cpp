/*
 * Keeps one process-wide loader that owns the installed tiles manager. LoadTiles drops the current
 * manager, prepares a new one with the tile server's parameters, loads it and installs it only on
 * success. Tree, FillTreeView and FindTile read that manager's tree and give nothing while no
 * manager is installed. The layer manager is made on first request by a factory that must be set
 * beforehand.
 */
#include "catalogue/TilesDBLoader.h"

#include <unordered_map>

#include "catalogue/CatalogueText.h"
#include "platform/Settings.h"

namespace ardelio {

namespace {

std::unique_ptr<TTilesDBLoader>& TheLoader() {
    // Empty until Instance is called; DestroyInstance resets it and the next Instance makes a new
    // loader.
    static std::unique_ptr<TTilesDBLoader> loader;
    return loader;
}

TTilesDBLoader::LayerManagerFactory& Factory() {
    static TTilesDBLoader::LayerManagerFactory factory;
    return factory;
}

}  // namespace

TTilesDBLoader& TTilesDBLoader::Instance() {
    if (!TheLoader()) TheLoader() = std::make_unique<TTilesDBLoader>();
    return *TheLoader();
}

void TTilesDBLoader::DestroyInstance() {
    TheLoader().reset();
}

TTilesDBLoader::TTilesDBLoader() = default;

TTilesDBLoader::~TTilesDBLoader() {
    // Laid tiles point into the catalogue: their registry goes first.
    layerManager_.reset();
    manager_.reset();
    retired_.clear();
}

void TTilesDBLoader::SetProgress(Progress* progress) {
    progress_ = progress;
    // Only the installed manager is told here; PrepareManager and Install hand the same progress
    // to each later manager.
    if (manager_) manager_->SetProgress(progress_);
}

std::string TTilesDBLoader::TilesServerEndpoint() {
    std::string host(TrimBlanks(TilesServerHost()));
    if (host.empty()) return host;
    // A bracketed IPv6 address carries colons of its own.
    const std::size_t close = host.rfind(']');
    const std::size_t colon = host.rfind(':');
    // Examples: "host" becomes "host:80" and "host:8080" stays as it is. A bracketed IPv6 address
    // without a port, whose last colon lies before ']', gets ":80".
    if (colon == std::string::npos || (close != std::string::npos && colon < close)) host += ":80";
    return host;
}

bool TTilesDBLoader::LoadTiles() {
    // The current manager goes before loading, so a failed load leaves none and Tree then gives
    // null.
    manager_.reset();
    auto manager = PrepareManager();
    lastFetch_ = TilesDatabaseFetch::NotAsked;
    bool loaded = false;
    try {
        loaded = LoadManager(*manager);
    } catch (...) {
        // Whatever the load makes of the database, the fetch before it is told.
        lastFetch_ = manager->lastFetch;
        throw;
    }
    return Install(std::move(manager), loaded);
}

std::unique_ptr<TTilesManagerCustom3> TTilesDBLoader::PrepareManager() const {
    auto manager = std::make_unique<TTilesManagerCustom3>();
    TTilesManagerCustom3OnlineBaseParameters& online = manager->onlineParameters;
    online.baseName = "Orvanta";
    online.server = TilesServerEndpoint();
    online.databasePath = kTilesServerFolder;
    online.picturesPath = kTilesServerPictures;
    online.remoteFileName = kTilesDatabaseName;
    online.localFileName = kTilesDatabaseName;
    // Without a tile server the local catalogue is all there is.
    online.offline = online.server.empty();
    manager->SetProgress(progress_);
    return manager;
}

bool TTilesDBLoader::LoadManager(TTilesManagerCustom3& manager) {
    return manager.Load();
}

bool TTilesDBLoader::Install(std::unique_ptr<TTilesManagerCustom3> manager, bool loaded) {
    // The fetch outcome is kept even when the load failed and the new manager is discarded.
    if (manager) lastFetch_ = manager->lastFetch;
    if (!manager || !loaded) return false;
    // A manager that is still installed is retired, not destroyed: retired_ keeps it until the
    // loader goes.
    if (manager_) retired_.push_back(std::move(manager_));
    manager_ = std::move(manager);
    manager_->SetProgress(progress_);
    return true;
}

TTileTreeNode* TTilesDBLoader::Tree() {
    if (!manager_) return nullptr;
    // The root is created if the tree has none yet.
    return manager_->EnsureTree().Root();
}

void TTilesDBLoader::FillTreeView(TTileTreeView* view) {
    if (!view || !manager_ || !manager_->Tree()) return;
    treeView_ = view;
    std::unordered_map<const TTileTreeNode*, int> items;
    // Pre-order visits each parent before its children, so the parent's item is already in items;
    // the root gets -1. A collection with 12 tiles is listed as its name followed by " (12)".
    manager_->Tree()->ForEachNode([&](TTileTreeNode& node) {
        std::string text = node.Name();
        if (node.HasTiles()) text += " (" + std::to_string(node.TileCount()) + ")";
        int parentItem = -1;
        if (node.Parent()) {
            const auto it = items.find(node.Parent());
            parentItem = it == items.end() ? -1 : it->second;
        }
        items[&node] = view->AddItem(parentItem, text, &node);
    });
}

TTileLayerManagerBase* TTilesDBLoader::LayerManager() {
    // Without a factory this stays null. Once it is made, a later SetLayerManagerFactory does not
    // replace it.
    if (!layerManager_ && Factory()) layerManager_ = Factory()();
    return layerManager_.get();
}

void TTilesDBLoader::SetLayerManagerFactory(LayerManagerFactory factory) {
    Factory() = std::move(factory);
}

TTile* TTilesDBLoader::FindTile(std::string_view tileName, std::string_view collectionName,
                                std::string_view producerName) {
    if (!manager_ || !manager_->Tree()) return nullptr;
    TTraverseData data;
    // The three search keys travel in data.values; an empty collection or producer name matches
    // any node.
    data.values[kTraverseTileName] = tileName;
    data.values[kTraverseCollectionName] = collectionName;
    data.values[kTraverseProducerName] = producerName;
    manager_->Tree()->Traverse(
        [](TTileTreeNode& node, TTraverseData& d) {
            // Only collections with tiles are searched, and names are compared ignoring letter
            // case.
            if (!node.HasTiles()) return;
            const std::string collection = d.Value(kTraverseCollectionName);
            const std::string producer = d.Value(kTraverseProducerName);
            if (!collection.empty() && !EqualsIgnoringCase(node.Name(), collection)) return;
            if (!producer.empty() && !EqualsIgnoringCase(node.Producer(), producer)) return;
            const std::string name = d.Value(kTraverseTileName);
            for (const auto& tile : node.Tiles()) {
                if (EqualsIgnoringCase(tile->name, name)) {
                    d.tile = tile.get();
                    // Setting found stops the traversal, so the first match in pre-order wins.
                    d.found = true;
                    return;
                }
            }
        },
        data);
    return data.tile;
}

}  // namespace ardelio
