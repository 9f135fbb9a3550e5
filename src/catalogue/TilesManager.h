#pragma once
// Loading the tile catalogue, one step per class: TTilesManager holds the tree, the engine and
// the progress callbacks; TTilesManager_DatabaseVersion1 reads the tables into the tree;
// TTilesManagerCustom2 finds the database file in the tiles folder; TTilesManagerCustom3 first
// fetches the database from the tile server.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "catalogue/FlatTextParser.h"
#include "catalogue/TileTree.h"
#include "platform/Progress.h"

namespace ardelio {

// The load of the tile catalogue stopped: the database cannot be made into a tree.
class ETilesLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that had to be a whole number was not one ("'x' is not a valid integer value").
class EConvertError : public ETilesLoadError {
public:
    using ETilesLoadError::ETilesLoadError;
};

// The first "*.db" file (by name, the extension in any letter case) of folder; "" when none.
std::string FirstTilesDatabaseFile(const std::string& folder);

// What the last load did about the tile server's copy of the database.
enum class TilesDatabaseFetch {
    NotAsked,  // the tile base is offline, there is no network module, or the module refused
    Fetched,   // arrived and took the local file's place
    Failed,    // asked, and the transfer failed: the local file stays as it was
};

// The whole number in text (blanks round it allowed); throws EConvertError otherwise.
int StrToIntStrict(std::string_view text);
// A number with separator as its decimal separator, else fallback.
double StrToFloatWithSeparator(std::string_view text, char separator, double fallback);
// A box size of the catalogue (BOX_PIECES, BOX_AREA): a number with either decimal separator;
// 0 for one that is empty, not a number, not above 0 or not finite.
double BoxSizeOf(std::string_view text, char separator);
// A date as the user's locale or the catalogue writes it (2024-03-15, 15.03.2024, 15-03-2024,
// 15/03/2024, a time after it ignored); nullopt when it is none.
std::optional<std::chrono::sys_days> ParseCatalogueDate(std::string_view text);

class TTilesManager {
public:
    TTilesManager();
    virtual ~TTilesManager();
    TTilesManager(const TTilesManager&) = delete;
    TTilesManager& operator=(const TTilesManager&) = delete;

    virtual bool Load() { return false; }

    // The tree, null before a load made one.
    TTileTree* Tree() const { return tree_.get(); }
    // The tree, created when missing.
    TTileTree& EnsureTree();
    FlatTextParserCustom1* Engine() const { return engine_.get(); }

    // Where the load reports its progress (not owned; none: nowhere).
    void SetProgress(Progress* progress) { progress_ = progress; }

protected:
    void CallBeginProgress(int minimum, int maximum, const std::string& text) const;
    void CallStepProgress(int position, const std::string& text) const;
    void CallEndProgress(const std::string& text) const;

    std::unique_ptr<TTileTree> tree_;
    std::unique_ptr<FlatTextParserCustom1> engine_;

private:
    Progress* progress_ = nullptr;
};

class TTilesManager_DatabaseVersion1 : public TTilesManager {
public:
    TTilesManager_DatabaseVersion1();

    // Reads the engine's tables into a new tree; false when no tree results (no engine, no
    // t_collections rows). Throws EConvertError for a sub-collection whose ID is not a whole
    // number, ETilesLoadError when the collections repeat each other beyond reason.
    bool LoadDatabase(FlatTextParserCustom1* engine);

    std::string tilesFolder;     // data root + "/TILES/"
    std::string picturesFolder;  // tiles folder + "TILESPICT/"
    std::string remotePicturesPath;
    std::string server;
    std::string decimalSeparator;  // the locale's, "." when it gives none
    std::chrono::sys_days lastChanges;
    int topLevelLimit = 1;  // collections whose PARENTID is below this hang under the root

private:
    struct CollectionColumns;
    void AddSubCollections(FlatTextParserCustom1& engine, TTileTreeNode* top,
                           const CollectionColumns& columns, long long& nodeBudget);
    void AddTiles(FlatTextParserCustom1& engine);
};

class TTilesManagerCustom2 : public TTilesManager_DatabaseVersion1 {
public:
    // Loads the first "*.db" file (by name) of the tiles folder.
    bool Load() override;
    // The file the last Load used, "" when none.
    const std::string& LoadedFile() const { return loadedFile_; }

private:
    std::string loadedFile_;
};

struct TTilesManagerCustom3OnlineBaseParameters {
    std::string baseName;
    std::string server;        // host:port
    std::string databasePath;  // folder of the database on the server
    std::string picturesPath;  // folder of the pictures on the server
    std::string localFolder;   // the tiles folder
    std::string remoteFileName;
    std::string localFileName;
    bool offline = false;  // skip the download
};

class TTilesManagerCustom3 : public TTilesManagerCustom2 {
public:
    TTilesManagerCustom3();
    // Fetches the database (unless offline), then loads the local one.
    bool Load() override;

    TTilesManagerCustom3OnlineBaseParameters onlineParameters;
    TilesDatabaseFetch lastFetch = TilesDatabaseFetch::NotAsked;
};

}  // namespace ardelio
