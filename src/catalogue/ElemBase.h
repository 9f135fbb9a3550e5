#pragma once
// The elements catalogue of one database entry: brings its database file up to date from the
// catalogue server, keeps its local cache folder consistent with it, and reads its groups,
// elements, textures and texture links.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/DatabaseList.h"
#include "catalogue/Element.h"
#include "catalogue/Guid.h"
#include "net/NetModule.h"

namespace ardelio {

class TNetModule;

// A group of elements (table GRUPY).
struct TTreeStruct {
    int ID = -1;
    int PARENTID = -1;  // 0 marks a top-level group
};

// One entry of the groups list: the group's name and its record.
struct TGroupItem {
    std::string name;
    TTreeStruct group;
};

// A texture link whose ObjectID names no element (the room's floor and walls use them).
struct TLayersLink {
    int ObjectID = -1;
    int TextureID = -1;
    std::string layerName;
    bool isDefault = false;
};

// What the last Reload did about the server's copy of the database.
enum class DatabaseUpdate {
    NotAsked,      // a local-only entry, or no network module
    NotArrived,    // asked, and nothing came (no server, offline, or the transfer failed)
    Unchanged,     // arrived with the installed file's checksum
    Installed,     // arrived different (or new) and replaced the installed file
    NotInstalled,  // arrived different, but could not take the installed file's place
};

// A download of an entry's database, prepared on the user interface's thread so that a worker
// can run it without touching the entry.
struct ElementsDatabaseFetch {
    std::optional<ActiveDatabaseSource> source;  // none: the entry never asks the server
    std::string fileName;                        // on the server
    std::string tempPath;                        // where it arrives
};

class TElemBase {
public:
    // Sets up the data folder and loads the catalogue; a null entry gives an empty catalogue.
    // fetched: the database was already fetched by Fetch (true: it arrived), so the server is not
    // asked again.
    explicit TElemBase(TParametryBaz* parameters, std::optional<bool> fetched = std::nullopt);

    // Sets up the entry's data folder and says what Fetch should download.
    static ElementsDatabaseFetch PrepareFetch(TParametryBaz& entry);
    // Runs the download on any thread; true when the database arrived at fetch.tempPath.
    static bool Fetch(const ElementsDatabaseFetch& fetch);
    ~TElemBase();
    TElemBase(const TElemBase&) = delete;
    TElemBase& operator=(const TElemBase&) = delete;

    // Brings the database up to date and reads it again, the user's imported elements after
    // its own; the number of elements.
    // fetched: the download's outcome when it is known already (nullopt: the server is asked now).
    int Reload(std::optional<bool> fetched = std::nullopt);
    // Brings the user's imported elements in line with their database below the data root: new
    // ones come after the others, changed ones are updated in place, and removed ones leave the
    // lists but live on for designs that still hold them. Their groups (top-level "Moje modele")
    // are listed only while there is at least one. False when that database cannot be read.
    bool RefreshUserElements();
    DatabaseUpdate LastUpdate() const { return lastUpdate_; }
    // Files removed from the cache folders by the last Reload (a changed database wipes them).
    int WipedFiles() const { return wipedFiles_; }

    const std::vector<TGroupItem>& Groups() const { return groups_; }
    TElementsManagment& Elements() { return elements_; }
    const TElementsManagment& Elements() const { return elements_; }
    const std::vector<std::unique_ptr<TTeksturaElementu>>& Textures() const { return textures_; }
    const std::vector<std::unique_ptr<TLayersLink>>& LayerLinks() const { return layerLinks_; }

    // The elements of that producer and group ("*" matches anything), in catalogue order; null
    // when none matches. The caller owns the list, not the elements.
    std::unique_ptr<TElementLista> GetElements(std::string_view producer, std::string_view group) const;
    TElement* FindElement(int id) const;
    TTeksturaElementu* FindTexture(int id) const;
    // Give the room's floor or walls their catalogue textures (nothing when target already has some).
    void ApplyFloorTextures(TTeksturyObiektu* target) const;
    void ApplyWallTextures(TTeksturyObiektu* target) const;

    std::uint32_t DatabaseChecksum() const { return checksum_; }
    bool IsSameDatabase(std::uint32_t checksum) const { return checksum_ != 0 && checksum_ == checksum; }

    // Ends with "/"; "" for a null entry.
    const std::string& DataFolder() const { return dataFolder_; }
    const Guid& CatalogueIdentity() const { return identity_; }
    TParametryBaz* Parameters() const { return parameters_; }
    // The error text of the last load, "" when it loaded.
    const std::string& LoadError() const { return loadError_; }

private:
    void SetUpDataFolder();
    DatabaseUpdate InstallDownloadedDatabase(const std::string& databasePath, const std::string& tempPath);
    void ReadGroups(FlatTextParser& engine);
    // Returns the elements' identifiers in list order.
    std::vector<int> ReadElements(FlatTextParser& engine);
    void ReadTextures(FlatTextParser& engine);
    void ReadTextureLinks(FlatTextParser& engine, const std::vector<int>& elementIds);
    void ClearCatalogue();

    TElementsManagment elements_;
    std::vector<std::unique_ptr<TTeksturaElementu>> textures_;
    std::vector<std::unique_ptr<TLayersLink>> layerLinks_;
    std::string dataFolder_;
    std::uint32_t checksum_ = 0;
    Guid identity_;
    TParametryBaz* parameters_;
    std::vector<TGroupItem> groups_;
    std::string loadError_;
    std::vector<std::unique_ptr<TTeksturaElementu>> userTextures_;
    std::vector<std::unique_ptr<TElement>> retiredUserElements_;
    DatabaseUpdate lastUpdate_ = DatabaseUpdate::NotAsked;
    int wipedFiles_ = 0;
};

// The derived texture group of a texture without GROUPT: "PŁYTKI", "KOLORY" or "INNE".
std::string DerivedTextureGroup(std::string_view name);

// The subfolders of a data folder that cache the server's files.
inline constexpr const char* kElementCacheFolders[] = {"3d", "2d", "preview", "kolory", "kolory/preview"};

// The entry start-up gives the database list: display name text 89, port "80", path
// "/projektowanie/dataorv/", database "DATAORV", file "orv.db", server from the settings.
TParametryBaz* AddDefaultDatabaseEntry(TListaBaz& list);

// Lets the network module find the active entry of the list (server, path, port, local only).
void RegisterActiveEntryProvider(TNetModule& module, TListaBaz& list);

}  // namespace ardelio
