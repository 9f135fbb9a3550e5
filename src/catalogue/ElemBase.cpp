/*
 * Keeps the elements catalogue of one database entry: it prepares the entry's data folder, swaps
 * in a database file downloaded from the server, and reads the groups, elements, textures and
 * texture links from the parser's tables. Reload runs everything in a fixed order. It first
 * settles the download, then loads the engine, clears the lists, and reads groups, elements,
 * textures and links, with the user's own models added last. Element and texture positions double
 * as identifiers where they match, which lets FindElement, FindTexture and the link reader skip a
 * scan. Links whose object is no element are kept apart for the room's floor and walls.
 */
#include "catalogue/ElemBase.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "GlobalClasses/Crc32Dynamic.h"
#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/TextTable.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/UserCatalogue.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"
#include "view3d/TextureManager.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// Returns 0 when the file cannot be read, so 0 stands for an unknown checksum as well as a real
// one; IsSameDatabase never matches 0.
std::uint32_t FileChecksum(const std::string& path) {
    CCrc32Dynamic crc;
    crc.BuildTable();
    std::uint32_t value = 0;
    if (crc.FileCrc32(path, value) != 0) return 0;
    return value;
}

// Adds the owner's write bit so the file can be removed or replaced; any failure is ignored.
void MakeWritable(const std::string& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
}

// Counts non-directory entries below folder, stopping at the first iteration error; a missing
// folder gives 0.
int CountFiles(const fs::path& folder) {
    int count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_directory(typeError)) ++count;
    }
    return count;
}

// Errors are ignored. Creating "kolory/preview" also creates "kolory", so both texture folders
// exist afterwards.
void MakeCacheFolders(const std::string& folder) {
    std::error_code error;
    for (const char* sub : {"3d", "2d", "preview", "kolory/preview"})
        fs::create_directories(fs::path(folder) / sub, error);
}

// The raw bytes of a column (absent column: ""); numbers and flags are plain ASCII.
std::string_view Raw(const FlatTextParser& engine, int field, int row) {
    return field < 0 ? std::string_view() : engine.ValueBytes(field, row);
}

// An absent column gives "". Only bytes at or above 0x80 need the code page 1250 conversion.
std::string Utf8(const FlatTextParser& engine, int field, int row) {
    if (field < 0) return {};
    const std::string_view bytes = engine.ValueBytes(field, row);
    // Most values are plain ASCII, the same in both encodings.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(bytes);
    return Cp1250ToUtf8(bytes);
}

// Folds only the ASCII letters a to z, so "false" equals "FALSE" while non-ASCII bytes must match
// exactly.
bool EqualsAsciiIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Numbers beyond a float's range are clamped: converting them would be undefined.
float ToFloat(double value) {
    return static_cast<float>(std::clamp(value, -double(std::numeric_limits<float>::max()),
                                         double(std::numeric_limits<float>::max())));
}

// The price with the locale's decimal separator; a price written with the other of "." and ","
// (a catalogue made on a machine of another locale) is read too rather than taken as 0.
double ElementPrice(std::string_view text) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN as the default tells an unreadable price apart from a real 0. For example, with "," as
    // the locale's separator, "12.50" fails here and is retried below as "12,50".
    const double price = StrToFloatDef(text, nan);
    if (!std::isnan(price)) return price;
    const char separator = DecimalSeparator(), other = separator == ',' ? '.' : ',';
    std::string swapped(text);
    std::replace(swapped.begin(), swapped.end(), other, separator);
    // Text that fails in both forms gives 0.
    return StrToFloatDef(swapped, 0);
}

// Texture pictures missing from the cache come from the catalogue's server, through whichever
// network module runs when they are needed.
void InstallTextureDownload() {
    // The static's initialiser runs once per process, even with several catalogues or threads, so
    // the hook is set only once. The hook answers false when no network module runs.
    static const bool installed = [] {
        TTextureManager::SetDownloadHook([](const std::string& remoteName, const std::string& localPath) {
            TNetModule* module = NetModule();
            return module && module->Download(remoteName, localPath);
        });
        return true;
    }();
    (void)installed;
}

// ORDER -1, 1 and 2 select their kinds. Any other value, including text that does not parse (read
// as 0), gives the ordinary kind.
std::uint8_t PlacementKindOf(std::string_view order) {
    switch (StrToIntDef(order, 0)) {
        case -1:
            return kPlacementNoCollision;
        case 1:
            return kPlacementOrdinary1;
        case 2:
            return kPlacementInWall;
        default:
            return kPlacementOrdinary;
    }
}

// The entry's data folder (ending with "/"), created with its cache folders. A database name that
// would lead outside the data root is no name, nor may it be the folder of the user's own models,
// which no update may touch: the entry gets an invented one, made from seed.
std::string PrepareDataFolder(TParametryBaz& entry, std::uint32_t seed) {
    std::string& name = entry.databaseName;
    // An empty name, one SafeJoin rejects, or the user catalogue's folder name in any letter case
    // is replaced. The seed makes the invented name, e.g. seed 4711 gives "DESIGN_DATA_4711", and
    // the new name is written back into the entry.
    if (name.empty() || !SafeJoin(DataRoot(), name) || EqualsIgnoringCase(name, kUserCatalogueFolder))
        name = "DESIGN_DATA_" + std::to_string(seed);
    std::string folder;
    if (!entry.localDataFolder.empty()) {
        folder = entry.localDataFolder;
    } else {
        // The data root stands for both the program's folder and the program files folder.
        folder = SafeJoin(DataRoot(), name).value_or(DataRoot() + "/" + name);
    }
    // Callers join file names straight onto the folder, so it must end with "/"; folder is never
    // empty here.
    if (folder.back() != '/') folder += '/';
    std::error_code error;
    fs::create_directories(folder, error);
    MakeCacheFolders(folder);
    return folder;
}

}  // namespace

// Tile names are checked before wall names, and the first match wins; a name matching neither gets
// the third group.
std::string DerivedTextureGroup(std::string_view name) {
    const std::string upper = UpperAscii(name);
    if (upper.find("PłYTK") != std::string::npos || upper.find("PLYTK") != std::string::npos ||
        upper.find("PŁYTK") != std::string::npos)
        return Text(45);
    if (upper.find("SCIAN") != std::string::npos || upper.find("ŚCIAN") != std::string::npos) return Text(46);
    return Text(47);
}

// The texture download hook is installed even for a null entry. In that case dataFolder_ stays ""
// and the lists stay empty.
TElemBase::TElemBase(TParametryBaz* parameters, std::optional<bool> fetched)
    : identity_(Guid::Create()), parameters_(parameters) {
    InstallTextureDownload();
    if (!parameters_) return;
    SetUpDataFolder();
    Reload(fetched);
}

// The data folder is prepared here too, so a worker that later runs Fetch finds it in place. The
// seed comes from a fresh Guid, not from a catalogue's identity.
ElementsDatabaseFetch TElemBase::PrepareFetch(TParametryBaz& entry) {
    ElementsDatabaseFetch fetch;
    const std::string folder = PrepareDataFolder(entry, Guid::Create().data2);
    const auto tempPath = SafeJoin(folder, ChangeFileExt(entry.fileName, ".temp"));
    // A local-only entry, or a file name that SafeJoin rejects, gives a fetch without source, for
    // which Fetch answers false.
    if (entry.localOnly || !tempPath || !SafeJoin(folder, entry.fileName)) return fetch;
    fetch.source = ActiveDatabaseSource{entry.server, entry.path, entry.port, entry.localOnly};
    fetch.fileName = entry.fileName;
    fetch.tempPath = *tempPath;
    return fetch;
}

// Uses only the copied fetch data and the network module, not the entry. The file must also exist
// at tempPath, so a download reported as successful but leaving no file counts as not arrived.
bool TElemBase::Fetch(const ElementsDatabaseFetch& fetch) {
    TNetModule* module = NetModule();
    return fetch.source && module && module->Download(*fetch.source, fetch.fileName, fetch.tempPath) &&
           FileExists(fetch.tempPath);
}

TElemBase::~TElemBase() {
    ClearCatalogue();
}

// Retired user elements and user textures are released here as well, so they outlive a refresh
// only until the next Reload or destruction.
void TElemBase::ClearCatalogue() {
    elements_.Clear();
    retiredUserElements_.clear();
    userTextures_.clear();
    textures_.clear();
    layerLinks_.clear();
    groups_.clear();
}

void TElemBase::SetUpDataFolder() {
    dataFolder_ = PrepareDataFolder(*parameters_, identity_.data2);
}

// Puts tempPath in databasePath's place unless both have the same checksum. On success, checksum_
// becomes the new file's and the cache folders are emptied.
DatabaseUpdate TElemBase::InstallDownloadedDatabase(const std::string& databasePath,
                                                    const std::string& tempPath) {
    // Taken before any move, since tempPath is gone after the rename.
    const std::uint32_t tempChecksum = FileChecksum(tempPath);
    MakeWritable(tempPath);
    std::error_code error;
    if (!FileExists(databasePath)) {
        fs::rename(tempPath, databasePath, error);
        if (error) return DatabaseUpdate::NotInstalled;
        checksum_ = tempChecksum;
        return DatabaseUpdate::Installed;
    }
    // An identical download is discarded, and the cache folders and engine tables stay as they
    // are.
    if (FileChecksum(databasePath) == tempChecksum) {
        fs::remove(tempPath, error);
        return DatabaseUpdate::Unchanged;
    }
    // The old file is made writable and removed first, so that the rename can take its name.
    MakeWritable(databasePath);
    fs::remove(databasePath, error);
    fs::rename(tempPath, databasePath, error);
    if (error) return DatabaseUpdate::NotInstalled;
    // The cached models and pictures belonged to the old database.
    for (const char* sub : kElementCacheFolders) {
        std::error_code ignored;
        const fs::path folder = fs::path(dataFolder_) / sub;
        // kolory/preview lies inside kolory: counted there.
        if (std::string_view(sub) != "kolory/preview") wipedFiles_ += CountFiles(folder);
        fs::remove_all(folder, ignored);
    }
    // remove_all took the folders themselves, so they are created again, empty.
    MakeCacheFolders(dataFolder_);
    checksum_ = tempChecksum;
    // Tables read from the replaced file would describe the old database.
    if (FlatTextParser* engine = parameters_->Engine()) engine->Clear();
    return DatabaseUpdate::Installed;
}

// Resets the last outcome, error and wipe count first, so a null entry reports NotAsked with no
// error and 0 elements.
int TElemBase::Reload(std::optional<bool> fetched) {
    loadError_.clear();
    lastUpdate_ = DatabaseUpdate::NotAsked;
    wipedFiles_ = 0;
    if (!parameters_) return 0;
    const auto databasePath = SafeJoin(dataFolder_, parameters_->fileName);
    const auto tempPath = SafeJoin(dataFolder_, ChangeFileExt(parameters_->fileName, ".temp"));
    // The installed file's checksum, or 0 when there is none. InstallDownloadedDatabase replaces
    // it when a new file goes in.
    checksum_ = databasePath && FileExists(*databasePath) ? FileChecksum(*databasePath) : 0;
    if (databasePath && tempPath) {
        const bool present = FileExists(*databasePath);
        // A local-only entry never asks the server, not even for a file it lacks.
        if (!parameters_->localOnly) {
            TNetModule* module = NetModule();
            // Without a known outcome, the server is asked now. Without a network module, fetched
            // stays empty and lastUpdate_ stays NotAsked.
            if (!fetched && module) fetched = module->Download(parameters_->fileName, *tempPath);
            // A true outcome counts only if the temporary file exists; a false one gives
            // NotArrived.
            if (fetched)
                lastUpdate_ = *fetched && FileExists(*tempPath)
                                  ? InstallDownloadedDatabase(*databasePath, *tempPath)
                                  : DatabaseUpdate::NotArrived;
        } else if (!present) {
            // nothing to load: falls through to the error below
        }
    }

    FlatTextParser* engine = parameters_->Engine();
    if (!engine) {
        parameters_->Activate();
        engine = parameters_->Engine();
    }
    // An engine still holding tables is not reloaded. InstallDownloadedDatabase clears it after a
    // replacement, so the new file is read here.
    if (engine && !engine->IsLoaded() && databasePath && FileExists(*databasePath))
        engine->Load(*databasePath);
    // Cleared only after the load, so an error still leaves a consistent, empty catalogue before
    // the user models are added.
    ClearCatalogue();
    if (!engine || !engine->IsLoaded()) {
        loadError_ = Text(44);
        Ui().ShowMessage(Text(44), Text(12), MessageIcon::Error, MessageButtons::Ok);
        // The user's own models stay at hand without the catalogue.
        RefreshUserElements();
        return elements_.Count();
    }
    // Textures must be read before the links, which resolve texture identifiers against textures_.
    // ReadElements returns the positions the links resolve against.
    ReadGroups(*engine);
    const std::vector<int> elementIds = ReadElements(*engine);
    ReadTextures(*engine);
    ReadTextureLinks(*engine, elementIds);
    RefreshUserElements();
    return elements_.Count();
}

// Can be called without a Reload. It replaces the user groups, retires user elements the database
// no longer has, and updates or appends the rest.
bool TElemBase::RefreshUserElements() {
    UserCatalogue user(DataRoot());
    const bool read = user.Load();
    // User groups are dropped first and listed again only when at least one user element exists.
    std::erase_if(groups_, [](const TGroupItem& item) { return IsUserCatalogueId(item.group.ID); });
    std::vector<TElement*> present;
    for (TElement* element : elements_)
        if (IsUserCatalogueId(element->BaseData()->ID)) present.push_back(element);
    // Collected before releasing, so the loop over elements_ does not run while elements_ changes.
    for (TElement* element : present)
        if (!user.FindElement(element->BaseData()->ID))
            retiredUserElements_.push_back(elements_.Release(element));
    // With no user elements left, the groups stay removed and the catalogue is left as it was.
    if (user.Elements().empty()) return read;

    for (const UserGroup& group : user.Groups())
        groups_.push_back({group.name, {group.id, group.parentId}});
    auto textureOf = [&](int id) -> TTeksturaElementu* {
        const auto it = std::find_if(user.Textures().begin(), user.Textures().end(),
                                     [id](const UserTexture& t) { return t.id == id; });
        if (it == user.Textures().end()) return nullptr;
        // Kept while the catalogue lives: placed elements may still point at an older one.
        TTeksturaElementu* texture = nullptr;
        for (const auto& held : userTextures_)
            if (held->ID == id) texture = held.get();
        // An existing texture of the same identifier is updated in place, so elements already
        // pointing at it see the new data.
        if (!texture) texture = userTextures_.emplace_back(std::make_unique<TTeksturaElementu>()).get();
        texture->ID = id;
        texture->name = it->name;
        texture->group = kUserRootGroupName;
        texture->picturePath = SafeJoin(user.Folder() + "kolory", it->path + ".jpg").value_or("");
        texture->previewPath = SafeJoin(user.Folder() + "kolory/preview", it->path + ".jpg").value_or("");
        texture->width = static_cast<float>(it->width);
        texture->height = static_cast<float>(it->height);
        return texture;
    };
    std::vector<const UserElement*> sorted;
    for (const UserElement& element : user.Elements())
        sorted.push_back(&element);
    // New elements are appended in name order; stable, so equal names keep the database's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const UserElement* a, const UserElement* b) { return a->name < b->name; });
    for (const UserElement* source : sorted) {
        TElement* element = nullptr;
        for (TElement* candidate : elements_)
            if (candidate->BaseData()->ID == source->id) element = candidate;
        // Matching is by identifier, so a changed user element keeps its TElement and its
        // position.
        if (!element) {
            element = new TElement(identity_);
            elements_.Add(element);
        }
        TElementDaneBazowe& data = *element->BaseData();
        data.group = std::to_string(source->groupId);
        data.ID = source->id;
        data.name = source->name;
        data.producer.clear();
        data.width = source->width;
        data.depth = source->depth;
        data.height = source->height;
        // Negative elevations become 0. Unlike catalogue elements, a user element never rests on
        // others.
        data.mountingHeight = std::max(0.0f, source->elevation);
        data.restsOnOthers = false;
        data.placementKind = static_cast<std::uint8_t>(PlacementKindOfOrder(source->order));
        data.path = source->path;
        data.folder = user.Folder();
        data.description = source->description;
        data.price = source->price;
        data.databaseChecksum = checksum_;
        // Layers are rebuilt from the links on every refresh, so removed links disappear.
        element->ObjectTextures().ClearTextures();
        for (const UserLayerLink& link : user.Links())
            if (link.elementId == source->id)
                element->ObjectTextures().AddTexture(textureOf(link.textureId), true, link.layerName);
    }
    return read;
}

// The engine sorts the GRUPY rows by PARENTID before they are read, so groups_ follows that order.
// Missing or unreadable identifiers become -1.
void TElemBase::ReadGroups(FlatTextParser& engine) {
    if (engine.SelectTable("GRUPY")) {
        engine.SortBy("PARENTID", true);
        const int id = engine.FieldIndex("ID"), parent = engine.FieldIndex("PARENTID"),
                  name = engine.FieldIndex("NAME");
        groups_.reserve(static_cast<std::size_t>(engine.RecordCount()));
        for (int row = 0; row < engine.RecordCount(); ++row) {
            TGroupItem item;
            item.name = std::string(TrimBlanks(Utf8(engine, name, row)));
            item.group.ID = StrToIntDef(Raw(engine, id, row), -1);
            item.group.PARENTID = StrToIntDef(Raw(engine, parent, row), -1);
            groups_.push_back(std::move(item));
        }
    }
    // Called whether or not the table was found.
    engine.ReleaseTable();
}

// The tables are read in file order, where their values lie one after another in memory, and
// put in their sorted order afterwards: reading rows in sorted order jumps all over a large
// database. The sort is stable, so rows with equal keys keep their file order.

std::vector<int> TElemBase::ReadElements(FlatTextParser& engine) {
    std::vector<int> ids;
    if (engine.SelectTable("ELEMENTY")) {
        // Either column name is accepted. With neither, Raw gives "" and every row counts as
        // active.
        int active = engine.FieldIndex("AKTYWNY");
        if (active < 0) active = engine.FieldIndex("ACTIVE");
        const int parent = engine.FieldIndex("PARENTID"), id = engine.FieldIndex("ID"),
                  name = engine.FieldIndex("NAME"), producer = engine.FieldIndex("PRODUCENT"),
                  s = engine.FieldIndex("S"), g = engine.FieldIndex("G"), w = engine.FieldIndex("W"),
                  mounting = engine.FieldIndex("WWSTAW"), order = engine.FieldIndex("ORDER"),
                  path = engine.FieldIndex("PATH"), description = engine.FieldIndex("OPIS"),
                  dimensions = engine.FieldIndex("WYMIARY"), price = engine.FieldIndex("CENA");
        std::error_code error;
        const bool folderExists = fs::is_directory(dataFolder_, error);
        struct Read {
            std::string_view key;  // NAME as the file has it
            TElement* element;
            int id;
        };
        std::vector<Read> read;
        read.reserve(static_cast<std::size_t>(engine.RecordCount()));
        for (int row = 0; row < engine.RecordCount(); ++row) {
            // Only a value equal to "FALSE" in any letter case skips a row; empty or other text
            // keeps it.
            if (EqualsAsciiIgnoringCase(Raw(engine, active, row), "FALSE")) continue;
            auto element = std::make_unique<TElement>(identity_);
            TElementDaneBazowe& data = *element->BaseData();
            data.group = std::to_string(StrToIntDef(Raw(engine, parent, row), -1));
            data.ID = StrToIntDef(Raw(engine, id, row), -1);
            data.name = Utf8(engine, name, row);
            data.producer = Utf8(engine, producer, row);
            data.width = ToFloat(StrToFloatDef(Raw(engine, s, row), 0));
            data.depth = ToFloat(StrToFloatDef(Raw(engine, g, row), 0));
            data.height = ToFloat(StrToFloatDef(Raw(engine, w, row), 0));
            const double mountingHeight = StrToFloatDef(Raw(engine, mounting, row), 0);
            // A negative WWSTAW marks an element resting on others, with mounting height 0. For
            // example, "-1" gives restsOnOthers true and mountingHeight 0, while "85" gives false
            // and 85.
            data.restsOnOthers = mountingHeight < 0;
            data.mountingHeight = mountingHeight < 0 ? 0.0f : ToFloat(mountingHeight);
            data.placementKind = PlacementKindOf(Raw(engine, order, row));
            // Without the data folder on disk, elements get no model path or folder.
            if (folderExists) {
                data.path = Utf8(engine, path, row);
                data.folder = dataFolder_;
            }
            data.description = Utf8(engine, description, row);
            const std::string dims = Utf8(engine, dimensions, row);
            // For example, OPIS "Table" with WYMIARY "80x60" gives "Table (80x60)"; blank
            // dimensions add nothing.
            if (!TrimBlanks(dims).empty()) data.description += " (" + dims + ")";
            std::string_view cena = TrimBlanks(Raw(engine, price, row));
            // Only the number before the first space is read, e.g. "129,99 PLN" gives "129,99".
            cena = cena.substr(0, cena.find(' '));
            data.price = ToFloat(ElementPrice(cena));
            data.databaseChecksum = checksum_;
            std::string_view key = Raw(engine, name, row);
            // The key views the engine's bytes up to any NUL. It stays valid only while the table
            // is selected, which is why the sort runs before ReleaseTable.
            read.push_back({key.substr(0, key.find('\0')), element.release(), data.ID});
        }
        // Compares raw file bytes, not the UTF-8 names.
        std::stable_sort(read.begin(), read.end(),
                         [](const Read& a, const Read& b) { return a.key < b.key; });
        ids.reserve(read.size());
        for (const Read& r : read) {
            elements_.Add(r.element);
            ids.push_back(r.id);
        }
    }
    engine.ReleaseTable();
    return ids;
}

// Rows with an empty PATH are skipped. The rest are ordered by ID, read as a number, stably.
void TElemBase::ReadTextures(FlatTextParser& engine) {
    if (engine.SelectTable("TEKSTURY")) {
        const int id = engine.FieldIndex("ID"), path = engine.FieldIndex("PATH"),
                  name = engine.FieldIndex("NAME"), w = engine.FieldIndex("W"), h = engine.FieldIndex("H"),
                  group = engine.FieldIndex("GROUPT");
        const std::string pictures = dataFolder_ + "kolory", previews = dataFolder_ + "kolory/preview";
        std::vector<std::pair<double, std::unique_ptr<TTeksturaElementu>>> read;
        read.reserve(static_cast<std::size_t>(engine.RecordCount()));
        for (int row = 0; row < engine.RecordCount(); ++row) {
            const std::string_view idBytes = Raw(engine, id, row);
            if (Raw(engine, path, row).empty()) continue;
            auto texture = std::make_unique<TTeksturaElementu>();
            texture->ID = StrToIntDef(idBytes, -1);
            std::string stem = Utf8(engine, path, row);
            // Backslashes become "/", so that SafeJoin sees the path with the platform's
            // separator.
            std::replace(stem.begin(), stem.end(), '\\', '/');
            // A PATH that leads outside the data folder leaves the texture without pictures.
            texture->picturePath = SafeJoin(pictures, stem + ".jpg").value_or("");
            texture->previewPath = SafeJoin(previews, stem + ".jpg").value_or("");
            texture->name = Utf8(engine, name, row);
            std::replace(texture->name.begin(), texture->name.end(), '_', ' ');
            texture->width = static_cast<float>(StrToIntDef(Raw(engine, w, row), 0));
            texture->height = static_cast<float>(StrToIntDef(Raw(engine, h, row), 0));
            texture->group = std::string(TrimBlanks(Utf8(engine, group, row)));
            // The derived group is taken from the name after "_" became " ".
            if (texture->group.empty()) texture->group = DerivedTextureGroup(texture->name);
            // The sort key reads the ID as a floating number (-1 when unreadable), as the engine's
            // sort would.
            read.emplace_back(StrToFloatDef(idBytes, -1), std::move(texture));
        }
        std::stable_sort(read.begin(), read.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        textures_.reserve(read.size());
        for (auto& [key, texture] : read)
            textures_.push_back(std::move(texture));
    }
    engine.ReleaseTable();
}

void TElemBase::ReadTextureLinks(FlatTextParser& engine, const std::vector<int>& elementIds) {
    layerLinks_.clear();
    // WARSTWY_N is used only when it has rows; otherwise the one-texture-per-row WARSTWY table is
    // tried.
    const bool listForm = engine.SelectTable("WARSTWY_N") && engine.RecordCount() > 0;
    if (!listForm && !engine.SelectTable("WARSTWY")) {
        engine.ReleaseTable();
        return;
    }
    const int objectField = engine.FieldIndex("ObjectID"), textureField = engine.FieldIndex("TextureID"),
              layerField = engine.FieldIndex("LayerName"), defaultField = engine.FieldIndex("Default");

    // One texture of a row: the rows are read first, in file order, then walked sorted by ObjectID.
    struct Link {
        double key;
        int objectId;
        int textureId;
        int layer;  // into layers
        bool isDefault;
    };
    std::vector<Link> links;
    // List-form rows usually hold several textures, so two links per row are reserved.
    links.reserve(static_cast<std::size_t>(engine.RecordCount()) * (listForm ? 2 : 1));
    std::vector<std::string> layers;
    std::string_view lastLayerBytes;
    for (int row = 0; row < engine.RecordCount(); ++row) {
        const std::string_view objectBytes = Raw(engine, objectField, row);
        // The sort key is the number the engine would sort by; whole numbers need no second parse.
        constexpr int kNotWhole = std::numeric_limits<int>::min();
        const int whole = StrToIntDef(objectBytes, kNotWhole);
        // Only whole numbers name an object. A fractional ObjectID still sorts by its value but
        // links to object -1.
        const int objectId = whole == kNotWhole ? -1 : whole;
        const double key = whole == kNotWhole ? StrToFloatDef(objectBytes, -1) : whole;
        // Layer names repeat from row to row: converted once per change.
        const std::string_view layerBytes = Raw(engine, layerField, row);
        // A new entry starts whenever the bytes differ from the previous row's. A blank name
        // becomes "*", and each link stores its index into layers.
        if (layers.empty() || layerBytes != lastLayerBytes) {
            std::string layer = Utf8(engine, layerField, row);
            if (TrimBlanks(layer).empty()) layer = "*";
            layers.push_back(std::move(layer));
            lastLayerBytes = layerBytes;
        }
        const int layer = static_cast<int>(layers.size()) - 1;
        if (listForm) {
            std::string_view ids = Raw(engine, textureField, row);
            bool first = true;
            // Each identifier must end with ";" and any text after the last one is not read. For
            // example, "3;7;" gives texture 3 as the default and then texture 7.
            for (std::size_t semicolon; (semicolon = ids.find(';')) != std::string_view::npos;
                 ids.remove_prefix(semicolon + 1)) {
                links.push_back({key, objectId, StrToIntDef(ids.substr(0, semicolon), -1), layer, first});
                first = false;
            }
        } else {
            // A row is the default only when Default, trimmed, equals "TRUE" in any letter case.
            links.push_back({key, objectId, StrToIntDef(Raw(engine, textureField, row), -1), layer,
                             EqualsAsciiIgnoringCase(TrimBlanks(Raw(engine, defaultField, row)), "TRUE")});
        }
    }
    engine.ReleaseTable();
    // Databases usually list the links by object already.
    const auto byKey = [](const Link& a, const Link& b) { return a.key < b.key; };
    // The stable sort keeps each object's rows in file order, so the first list-form texture stays
    // first.
    if (!std::is_sorted(links.begin(), links.end(), byKey))
        std::stable_sort(links.begin(), links.end(), byKey);

    // Identifier look-ups as FindElement and FindTexture answer them, without a scan per row;
    // the identifiers by position sit in flat arrays, not behind a pointer each.
    std::unordered_map<int, int> elementsById;  // identifier → first position
    elementsById.reserve(elementIds.size());
    // emplace keeps the first position of a duplicate identifier, as the linear scan in
    // FindElement would.
    for (std::size_t i = 0; i < elementIds.size(); ++i)
        elementsById.emplace(elementIds[i], static_cast<int>(i));
    std::vector<int> textureIds(textures_.size());
    std::unordered_map<int, TTeksturaElementu*> texturesById;
    texturesById.reserve(textures_.size());
    for (std::size_t i = 0; i < textures_.size(); ++i) {
        textureIds[i] = textures_[i]->ID;
        texturesById.emplace(textureIds[i], textures_[i].get());
    }
    // Positions in elementIds are positions in elements_ at this point, since user elements are
    // added only after the links.
    auto elementById = [&](int objectId) -> TElement* {
        if (objectId >= 0 && static_cast<std::size_t>(objectId) < elementIds.size() &&
            elementIds[static_cast<std::size_t>(objectId)] == objectId)
            return elements_.Item(objectId);
        const auto it = elementsById.find(objectId);
        return it == elementsById.end() ? nullptr : elements_.Item(it->second);
    };
    auto textureById = [&](int textureId) -> TTeksturaElementu* {
        if (textureId >= 0 && static_cast<std::size_t>(textureId) < textureIds.size() &&
            textureIds[static_cast<std::size_t>(textureId)] == textureId)
            return textures_[static_cast<std::size_t>(textureId)].get();
        const auto it = texturesById.find(textureId);
        return it == texturesById.end() ? nullptr : it->second;
    };

    // Consecutive rows of one element cost one look-up.
    const Link* previous = nullptr;
    TElement* element = nullptr;
    TTeksturaElementu* texture = nullptr;
    for (const Link& link : links) {
        // Links are sorted by object, so most rows reuse the previous look-up.
        if (!previous || link.objectId != previous->objectId) element = elementById(link.objectId);
        if (!previous || link.textureId != previous->textureId) texture = textureById(link.textureId);
        previous = &link;
        const std::string& layer = layers[static_cast<std::size_t>(link.layer)];
        // A link to a known element but an unknown texture is dropped. Links to unknown objects
        // are kept for the floor and wall textures.
        if (element) {
            if (texture) element->ObjectTextures().AddTexture(texture, link.isDefault, layer);
        } else {
            layerLinks_.push_back(std::make_unique<TLayersLink>(
                TLayersLink{link.objectId, link.textureId, layer, link.isDefault}));
        }
    }
}

std::unique_ptr<TElementLista> TElemBase::GetElements(std::string_view producer,
                                                      std::string_view group) const {
    auto list = std::make_unique<TElementLista>();
    for (TElement* element : elements_) {
        const TElementDaneBazowe* data = element->BaseData();
        if ((producer == "*" || data->producer == producer) && (group == "*" || data->group == group))
            list->Add(element);
    }
    // An empty result is returned as null, not as an empty list.
    if (list->Count() == 0) return nullptr;
    return list;
}

// When the element at position id carries that identifier it is returned directly; otherwise the
// first element with it.
TElement* TElemBase::FindElement(int id) const {
    if (id >= 0 && id < elements_.Count() && elements_.Item(id)->BaseData()->ID == id)
        return elements_.Item(id);
    for (TElement* element : elements_)
        if (element->BaseData()->ID == id) return element;
    return nullptr;
}

TTeksturaElementu* TElemBase::FindTexture(int id) const {
    if (id >= 0 && id < static_cast<int>(textures_.size()) &&
        textures_[static_cast<std::size_t>(id)]->ID == id)
        return textures_[static_cast<std::size_t>(id)].get();
    for (const auto& texture : textures_)
        if (texture->ID == id) return texture.get();
    return nullptr;
}

void TElemBase::ApplyFloorTextures(TTeksturyObiektu* target) const {
    // A null target, or one that already has textures, is left as it is.
    if (!target || target->TextureCount() > 0) return;
    for (const auto& link : layerLinks_)
        if (EqualsAsciiIgnoringCase(link->layerName, "FLOOR"))
            target->AddTexture(FindTexture(link->TextureID), link->isDefault, "");
}

void TElemBase::ApplyWallTextures(TTeksturyObiektu* target) const {
    if (!target || target->TextureCount() > 0) return;
    struct WallLink {
        const char* name;
        std::vector<const char*> layers;
    };
    // A "WALLS" link gives its texture to all four wall layers; "WALLS0" to "WALLS2" each cover
    // only their own.
    static const WallLink kWallLinks[] = {
        {"WALLS", {"SCIANA_PLYTKI", "SCIANA_DECOR", "SCIANA_KOLOR", "SCIANA_FRAMUGA"}},
        {"WALLS0", {"SCIANA_PLYTKI"}},
        {"WALLS1", {"SCIANA_DECOR"}},
        {"WALLS2", {"SCIANA_KOLOR", "SCIANA_FRAMUGA"}},
    };
    for (const auto& link : layerLinks_) {
        for (const WallLink& wall : kWallLinks) {
            if (!EqualsAsciiIgnoringCase(link->layerName, wall.name)) continue;
            TTeksturaElementu* texture = FindTexture(link->TextureID);
            // Each texture from FindTexture is added to every layer of the matched wall name.
            for (const char* layer : wall.layers)
                target->AddTexture(texture, link->isDefault, layer);
        }
    }
}

TParametryBaz* AddDefaultDatabaseEntry(TListaBaz& list) {
    TParametryBaz* entry = list.AddEntry();
    entry->displayName = Text(89);
    entry->port = "80";
    entry->path = "/projektowanie/dataorv/";
    entry->databaseName = "DATAORV";
    entry->fileName = "orv.db";
    entry->localOnly = false;
    std::string host = ElementsServerHost();
    // "https://" has a colon of its own; such a server without a port is reached on TLS's.
    const std::size_t schemeLength = host.size() - SplitServerScheme(host).hostPort.size();
    // A trailing ":port" after the scheme sets the port and is removed from the host. A host with
    // a scheme and no port gets "443", and a plain host keeps "80".
    if (const std::size_t colon = host.rfind(':'); colon != std::string::npos && colon >= schemeLength) {
        entry->port = host.substr(colon + 1);
        host.resize(colon);
    } else if (schemeLength > 0) {
        entry->port = "443";
    }
    entry->server = host;
    return entry;
}

void RegisterActiveEntryProvider(TNetModule& module, TListaBaz& list) {
    // The lambda holds list by reference, so the list must outlive every call the module makes to
    // it. With no active entry, the provider answers nullopt.
    module.SetActiveEntryProvider([&list]() -> std::optional<ActiveDatabaseSource> {
        const TParametryBaz* entry = list.ActiveEntry();
        if (!entry) return std::nullopt;
        // An entry without a port gets the scheme's own.
        return ActiveDatabaseSource{entry->server, entry->path, entry->port, entry->localOnly};
    });
}

}  // namespace ardelio
