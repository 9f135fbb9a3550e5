/*
 * Keeps the catalogue of user-imported models: groups, elements, textures and the links between
 * elements and textures, held in four vectors. Load fills the vectors from the GRUPY, ELEMENTY,
 * TEKSTURY, WARSTWY and LICZNIK tables of one tagged text file, keeps only IDs that
 * IsUserCatalogueId accepts and sets nextId_ above the highest ID seen. Save writes the same
 * tables back through Writer, encoded as Windows-1250. GroupNamed, AddElement, Rename, Change and
 * Remove change only the vectors; nothing reaches disk until Save. Names given by users pass
 * through CleanText.
 */
#include "catalogue/UserCatalogue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/FlatTextParser.h"
#include "platform/Paths.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// Counted in decoded characters, not bytes.
constexpr std::size_t kMaxTextCharacters = 100;

// Numbers are written with a point whatever the locale, and read back the same way.
std::string NumberText(double value) {
    // Non-finite values are written as 0. Three decimals are printed, then trailing zeros and a
    // bare point are dropped: 2.5 becomes "2.500" and then "2.5", and 3 becomes "3".
    if (!std::isfinite(value)) value = 0;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string out = text;
    // "%.3f" always puts digits before the point, so the trimming stops at the point and never
    // empties the text.
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

// The whole trimmed text must be the number: "1,5", "+1" and "12abc" all give the fallback.
double ParseNumber(std::string_view text, double fallback) {
    text = TrimBlanks(text);
    double value = fallback;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) ? value : fallback;
}

int ParseInt(std::string_view text, int fallback) {
    text = TrimBlanks(text);
    int value = fallback;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow or trailing text gives the fallback.
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

class Writer {
public:
    // Opening a table first closes the previous one, so callers just name each table in turn.
    void Table(const char* name) {
        if (open_) text_ += "</TABLE>\n";
        text_ += std::string("<TABLE \"") + name + "\">\n";
        open_ = true;
    }
    void Row(std::initializer_list<std::pair<const char*, std::string>> fields) {
        text_ += "<TR>\n";
        for (const auto& [field, value] : fields)
            text_ += std::string("<TD \"") + field + "\">" + value + "</TD>\n";
        text_ += "</TR>\n";
    }
    std::string Finish() {
        if (open_) text_ += "</TABLE>\n";
        open_ = false;
        // The whole text is built in UTF-8 and converted once here, after the open table and the
        // database tag are closed.
        return Utf8ToCp1250(text_ + "</DATABASE>\n");
    }

private:
    std::string text_ = "<DATABASE>\n<DATE>ardelio</DATE>\n";
    bool open_ = false;
};

// A table's rows as field getters; absent tables give no rows.
template <typename Each>
void ForEachRow(FlatTextParser& engine, const char* table, Each each) {
    // ReleaseTable runs even when the table could not be selected. Each row gets a getter bound to
    // its own row index.
    if (engine.SelectTable(table)) {
        for (int row = 0; row < engine.RecordCount(); ++row)
            each([&](const char* field) { return engine.GetValue(field, row); });
    }
    engine.ReleaseTable();
}

}  // namespace

int PlacementKindOfOrder(int order) {
    // This and OrderOfPlacementKind are inverses: order −1, 1, 2 maps to kind 2, 1, 3 and back;
    // anything else maps to 0.
    switch (order) {
        case -1:
            return 2;
        case 1:
            return 1;
        case 2:
            return 3;
        default:
            return 0;
    }
}

int OrderOfPlacementKind(int kind) {
    switch (kind) {
        case 1:
            return 1;
        case 2:
            return -1;
        case 3:
            return 2;
        default:
            return 0;
    }
}

UserCatalogue::UserCatalogue(std::string dataRoot) {
    // A slash is added when missing. An empty root leaves a folder path relative to the current
    // directory.
    if (!dataRoot.empty() && dataRoot.back() != '/') dataRoot += '/';
    folder_ = dataRoot + kUserCatalogueFolder + "/";
}

bool UserCatalogue::MakeFolders() const {
    std::error_code error;
    for (const char* sub : {"3d", "2d", "preview", "bigpreview", "kolory/preview"}) {
        // An existing folder is not an error. The first folder that cannot be made ends the loop
        // with false.
        fs::create_directories(fs::path(folder_) / sub, error);
        if (error) return false;
    }
    return true;
}

// Undecodable bytes are dropped one at a time. Angle brackets, which the database's tags use,
// become parentheses, and control characters and DEL become blanks. At most 100 characters are
// kept, then blanks are trimmed, so "a<b>\n" becomes "a(b)".
std::string UserCatalogue::CleanText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < kMaxTextCharacters;) {
        const auto [c, length] = DecodeUtf8(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        if (c == '<')
            out += '(';
        else if (c == '>')
            out += ')';
        else if (c < 0x20 || c == 0x7F)
            out += ' ';
        else
            out.append(text.substr(i, length));
        i += length;
        ++characters;
    }
    return std::string(TrimBlanks(out));
}

bool UserCatalogue::Load(std::string* error) {
    groups_.clear();
    elements_.clear();
    textures_.clear();
    links_.clear();
    nextId_ = kUserIdBase + 1;
    const std::string path = DatabasePath();
    // A missing file counts as success with an empty catalogue. The root group is not added in
    // this case; GroupNamed or Save supply it later.
    if (!FileExists(path)) return true;
    FlatTextParser engine;
    if (!engine.Load(path)) {
        if (error) *error = "the database of imported models " + path + " cannot be read";
        return false;
    }
    int highest = kUserIdBase;
    // Takes the largest ID among groups, elements, textures and the stored counter.
    auto seen = [&highest](int id) { highest = std::max(highest, id); };
    ForEachRow(engine, "GRUPY", [&](auto value) {
        // A missing or unreadable ID reads as −1; rows whose ID IsUserCatalogueId rejects are
        // dropped.
        UserGroup group{ParseInt(value("ID"), -1), ParseInt(value("PARENTID"), -1), value("NAME")};
        if (!IsUserCatalogueId(group.id)) return;
        seen(group.id);
        groups_.push_back(std::move(group));
    });
    ForEachRow(engine, "ELEMENTY", [&](auto value) {
        UserElement e;
        e.id = ParseInt(value("ID"), -1);
        if (!IsUserCatalogueId(e.id)) return;
        seen(e.id);
        // An element without a readable PARENTID goes into the root group.
        e.groupId = ParseInt(value("PARENTID"), kUserRootGroupId);
        e.name = value("NAME");
        e.width = static_cast<float>(ParseNumber(value("S"), 0));
        e.depth = static_cast<float>(ParseNumber(value("G"), 0));
        e.height = static_cast<float>(ParseNumber(value("W"), 0));
        e.elevation = static_cast<float>(ParseNumber(value("WWSTAW"), 0));
        e.order = ParseInt(value("ORDER"), 0);
        e.price = static_cast<float>(ParseNumber(value("CENA"), 0));
        e.path = value("PATH");
        e.description = value("OPIS");
        elements_.push_back(std::move(e));
    });
    ForEachRow(engine, "TEKSTURY", [&](auto value) {
        UserTexture t{ParseInt(value("ID"), -1), value("PATH"), value("NAME"), ParseInt(value("W"), 0),
                      ParseInt(value("H"), 0)};
        // A texture also needs a path to be kept.
        if (!IsUserCatalogueId(t.id) || t.path.empty()) return;
        seen(t.id);
        textures_.push_back(std::move(t));
    });
    ForEachRow(engine, "WARSTWY", [&](auto value) {
        // Links are kept without any ID checks.
        links_.push_back(
            {ParseInt(value("ObjectID"), -1), ParseInt(value("TextureID"), -1), value("LayerName")});
    });
    // NEXTID minus one counts as seen, so a stored NEXTID of n keeps nextId_ at n or above even
    // after the elements holding those IDs were removed.
    ForEachRow(engine, "LICZNIK", [&](auto value) { seen(ParseInt(value("NEXTID"), kUserIdBase + 1) - 1); });
    nextId_ = highest + 1;
    // The root group goes first when the file had none.
    if (std::none_of(groups_.begin(), groups_.end(),
                     [](const UserGroup& g) { return g.id == kUserRootGroupId; }))
        groups_.insert(groups_.begin(), {kUserRootGroupId, 0, kUserRootGroupName});
    return true;
}

bool UserCatalogue::Save(std::string* error) const {
    Writer w;
    w.Table("GRUPY");
    // The root group first: a reader that sorts by PARENTID keeps it ahead of its subgroups.
    bool rootWritten = false;
    for (const UserGroup& g : groups_) {
        rootWritten = rootWritten || g.id == kUserRootGroupId;
        w.Row({{"ID", std::to_string(g.id)}, {"PARENTID", std::to_string(g.parentId)}, {"NAME", g.name}});
    }
    // When groups_ lacks the root, a root row is still written, after the other groups.
    if (!rootWritten)
        w.Row({{"ID", std::to_string(kUserRootGroupId)}, {"PARENTID", "0"}, {"NAME", kUserRootGroupName}});
    w.Table("ELEMENTY");
    for (const UserElement& e : elements_)
        w.Row({{"ID", std::to_string(e.id)},
               {"PARENTID", std::to_string(e.groupId)},
               {"NAME", e.name},
               {"PRODUCENT", ""},
               {"S", NumberText(e.width)},
               {"G", NumberText(e.depth)},
               {"W", NumberText(e.height)},
               {"WWSTAW", NumberText(e.elevation)},
               {"ORDER", std::to_string(e.order)},
               {"PATH", e.path},
               {"OPIS", e.description},
               {"CENA", NumberText(e.price)}});
    w.Table("TEKSTURY");
    for (const UserTexture& t : textures_)
        w.Row({{"ID", std::to_string(t.id)},
               {"PATH", t.path},
               {"NAME", t.name},
               {"W", std::to_string(t.width)},
               {"H", std::to_string(t.height)},
               {"GROUPT", kUserRootGroupName}});
    w.Table("WARSTWY");
    for (const UserLayerLink& l : links_)
        w.Row({{"ObjectID", std::to_string(l.elementId)},
               {"TextureID", std::to_string(l.textureId)},
               {"LayerName", l.layerName},
               {"Default", "TRUE"}});
    w.Table("LICZNIK");
    // Stored so the next Load resumes numbering past IDs taken before.
    w.Row({{"NEXTID", std::to_string(nextId_)}});
    const std::string bytes = w.Finish();
    // The folders are made before writing. Any failure gives the same message naming the file.
    if (!MakeFolders() || !WriteFileAtomically(DatabasePath(), bytes.data(), bytes.size())) {
        if (error) *error = "cannot write " + DatabasePath();
        return false;
    }
    return true;
}

// Points into elements_; any later insertion or erasure may invalidate it.
const UserElement* UserCatalogue::FindElement(int id) const {
    const auto it =
        std::find_if(elements_.begin(), elements_.end(), [id](const UserElement& e) { return e.id == id; });
    return it == elements_.end() ? nullptr : &*it;
}

int UserCatalogue::TakeId() {
    return nextId_++;
}

int UserCatalogue::GroupNamed(std::string_view name) {
    // The root group is ensured first. Empty text or the root's own name gives the root. Only
    // groups directly under the root are matched, ignoring case. Otherwise a new group under the
    // root gets a fresh ID and the cleaned name.
    const std::string clean = CleanText(name);
    if (std::none_of(groups_.begin(), groups_.end(),
                     [](const UserGroup& g) { return g.id == kUserRootGroupId; }))
        groups_.insert(groups_.begin(), {kUserRootGroupId, 0, kUserRootGroupName});
    if (clean.empty() || EqualsIgnoringCase(clean, kUserRootGroupName)) return kUserRootGroupId;
    for (const UserGroup& g : groups_)
        if (g.parentId == kUserRootGroupId && EqualsIgnoringCase(g.name, clean)) return g.id;
    const int id = TakeId();
    groups_.push_back({id, kUserRootGroupId, clean});
    return id;
}

std::string UserCatalogue::GroupName(int id) const {
    for (const UserGroup& g : groups_)
        if (g.id == id) return g.name;
    return {};
}

void UserCatalogue::AddElement(UserElement element, std::vector<UserTexture> textures,
                               std::vector<UserLayerLink> links) {
    // Nothing is checked or cleaned here; the caller supplies IDs and names.
    elements_.push_back(std::move(element));
    textures_.insert(textures_.end(), std::make_move_iterator(textures.begin()),
                     std::make_move_iterator(textures.end()));
    links_.insert(links_.end(), std::make_move_iterator(links.begin()), std::make_move_iterator(links.end()));
}

bool UserCatalogue::Rename(int id, std::string_view name) {
    const std::string clean = CleanText(name);
    auto it =
        std::find_if(elements_.begin(), elements_.end(), [id](const UserElement& e) { return e.id == id; });
    // A name that cleans to nothing returns false and leaves the old name.
    if (it == elements_.end() || clean.empty()) return false;
    it->name = clean;
    return true;
}

bool UserCatalogue::Change(const UserElement& element) {
    auto it = std::find_if(elements_.begin(), elements_.end(),
                           [&](const UserElement& e) { return e.id == element.id; });
    if (it == elements_.end()) return false;
    // The file path survives the copy. DropEmptyGroups runs afterwards because the element may
    // have moved to another group.
    const std::string path = it->path;
    *it = element;
    it->path = path;  // the files stay where they are
    it->name = CleanText(element.name);
    if (it->name.empty()) return false;
    DropEmptyGroups();
    return true;
}

void UserCatalogue::DropEmptyGroups() {
    // The root is never dropped. A group with subgroups but no elements of its own is dropped too,
    // since only elements are counted.
    std::erase_if(groups_, [this](const UserGroup& g) {
        return g.id != kUserRootGroupId &&
               std::none_of(elements_.begin(), elements_.end(),
                            [&](const UserElement& e) { return e.groupId == g.id; });
    });
}

std::vector<std::string> UserCatalogue::FilesOf(int id) const {
    std::vector<std::string> files;
    const UserElement* element = FindElement(id);
    if (!element || element->path.empty()) return files;
    // For path "chair" this gives 3d/chair.dwx and the 2d, preview and bigpreview chair.jpg files.
    // Each linked texture adds two files, repeated when a texture is linked more than once.
    for (const char* sub : {"3d/", "2d/", "preview/", "bigpreview/"})
        files.push_back(folder_ + sub + element->path + (std::string_view(sub) == "3d/" ? ".dwx" : ".jpg"));
    for (const UserLayerLink& link : links_) {
        if (link.elementId != id) continue;
        for (const UserTexture& t : textures_) {
            if (t.id != link.textureId) continue;
            files.push_back(folder_ + "kolory/" + t.path + ".jpg");
            files.push_back(folder_ + "kolory/preview/" + t.path + ".jpg");
        }
    }
    return files;
}

bool UserCatalogue::Remove(int id, std::vector<std::string>* files) {
    if (!FindElement(id)) return false;
    // The file list is taken before the links go, so the texture files are included.
    if (files) *files = FilesOf(id);
    std::vector<int> textureIds;
    for (const UserLayerLink& link : links_)
        if (link.elementId == id) textureIds.push_back(link.textureId);
    std::erase_if(links_, [id](const UserLayerLink& l) { return l.elementId == id; });
    // A texture another element still wears stays.
    std::erase_if(textures_, [&](const UserTexture& t) {
        return std::find(textureIds.begin(), textureIds.end(), t.id) != textureIds.end() &&
               std::none_of(links_.begin(), links_.end(),
                            [&](const UserLayerLink& l) { return l.textureId == t.id; });
    });
    std::erase_if(elements_, [id](const UserElement& e) { return e.id == id; });
    // The element's group goes too when it is left empty.
    DropEmptyGroups();
    return true;
}

}  // namespace ardelio
