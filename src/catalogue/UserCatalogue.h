#pragma once
// The user's own catalogue of imported models: a flat-text database and its folders in the data
// root, beside the server catalogues but never touched by their updates. Every write replaces
// the database file whole, so a crash leaves the previous catalogue as it was.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

// Identifiers of the user's groups, elements and textures start here; the servers' catalogues
// never reach this range, and an identifier once given is never given again.
inline constexpr int kUserIdBase = 2'000'000'000;
inline constexpr int kUserRootGroupId = kUserIdBase;
inline constexpr const char* kUserRootGroupName = "Moje modele";
// The folder below the data root.
inline constexpr const char* kUserCatalogueFolder = "MOJE_MODELE";
inline constexpr const char* kUserDatabaseFile = "moje.db";

constexpr bool IsUserCatalogueId(int id) {
    return id >= kUserIdBase;
}

struct UserGroup {
    int id = -1;
    int parentId = 0;
    std::string name;
};

struct UserElement {
    int id = -1;
    int groupId = kUserRootGroupId;
    std::string name;
    float width = 0, depth = 0, height = 0;  // mm
    float elevation = 0;                     // mm above the floor
    int order = 0;                           // placement kind as column ORDER writes it: -1, 0, 1, 2
    float price = 0;
    std::string path;  // file stem of the element's model and pictures
    std::string description;
};

struct UserTexture {
    int id = -1;
    std::string path;  // file stem in kolory/
    std::string name;
    int width = 0, height = 0;  // mm; 0 stretches the picture over the layer
};

struct UserLayerLink {
    int elementId = -1;
    int textureId = -1;
    std::string layerName;
};

class UserCatalogue {
public:
    // The catalogue below that data root (not read yet).
    explicit UserCatalogue(std::string dataRoot);

    // Reads the database; a missing file is an empty catalogue. False (and the reason) when the
    // file exists but cannot be read; the catalogue is then empty.
    bool Load(std::string* error = nullptr);
    // Writes the database through a temporary file renamed over the old one.
    bool Save(std::string* error = nullptr) const;

    // Ends with "/".
    const std::string& Folder() const { return folder_; }
    std::string DatabasePath() const { return folder_ + kUserDatabaseFile; }
    // Creates the folder and its subfolders; false when that fails.
    bool MakeFolders() const;

    const std::vector<UserGroup>& Groups() const { return groups_; }
    const std::vector<UserElement>& Elements() const { return elements_; }
    const std::vector<UserTexture>& Textures() const { return textures_; }
    const std::vector<UserLayerLink>& Links() const { return links_; }

    const UserElement* FindElement(int id) const;
    // A fresh identifier (remembered by the next Save).
    int TakeId();
    // The group of that name below "Moje modele" (created when new); "" or the root's own name
    // gives the root group.
    int GroupNamed(std::string_view name);
    std::string GroupName(int id) const;

    void AddElement(UserElement element, std::vector<UserTexture> textures, std::vector<UserLayerLink> links);
    // In memory only; Save writes them. False when there is no such element.
    bool Rename(int id, std::string_view name);
    bool Change(const UserElement& element);
    // Removes the element with its textures and links; its files are listed for the caller to
    // delete once the database no longer names them.
    bool Remove(int id, std::vector<std::string>* files = nullptr);
    // The files of an element below the folder (model, pictures, textures), existing or not.
    std::vector<std::string> FilesOf(int id) const;

    // User text fit for the database: no tag marks or control characters, trimmed, at most
    // 100 characters.
    static std::string CleanText(std::string_view text);

private:
    // Subgroups no element is in any more.
    void DropEmptyGroups();

    std::string folder_;
    std::vector<UserGroup> groups_;
    std::vector<UserElement> elements_;
    std::vector<UserTexture> textures_;
    std::vector<UserLayerLink> links_;
    int nextId_ = kUserIdBase + 1;
};

// Placement kind (0 to 3) from column ORDER's value and back.
int PlacementKindOfOrder(int order);
int OrderOfPlacementKind(int kind);

}  // namespace ardelio
