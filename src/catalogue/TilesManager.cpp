/*
 * Builds the tile collections tree from the catalogue database. Small helpers read numbers, box
 * sizes and dates from catalogue text. TTilesManager_DatabaseVersion1 reads base_info, then
 * t_collections (the top-level rows first, then each one's sub-collections depth first), then the
 * tiles of each collection, and finally prunes and sorts the tree. TTilesManagerCustom2 picks the
 * first .db file in the tiles folder, loads it into the engine and wraps LoadDatabase in progress
 * calls. TTilesManagerCustom3 first downloads the server's copy into the local folder, records the
 * outcome in lastFetch, then runs Custom2's load. Budgets of 16 nodes per row plus 1024 end loads
 * whose tables nest IDs without end.
 */
#include "catalogue/TilesManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "GlobalClasses/GlobalParameters.h"
#include "GlobalClasses/TextTable.h"
#include "catalogue/CatalogueText.h"
#include "net/NetModule.h"
#include "platform/Paths.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

// The current day by the system clock, cut to a whole day; LoadDatabase falls back to it when
// LAST_CHANGES is missing or unreadable.
std::chrono::sys_days Today() {
    return std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
}

// Empty text counts as not all digits, so a date with an empty part such as "2024--03" is
// rejected.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers pass only text that AllDigits accepted. A number too large for int leaves value at 0,
// because from_chars writes nothing on overflow.
int ParseInt(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// Errors are reported through error_code, so a missing or unreadable folder ends the loop and
// gives "" instead of throwing. For example, "tiles.DB" and "base.db" give "base.db".
std::string FirstTilesDatabaseFile(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // An entry whose type cannot be read is skipped as well.
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        // The size must exceed 3, so a file named just ".db" does not count. The extension is
        // lowered first, so "x.DB" does.
        if (name.size() > 3 && LowerAscii(name.substr(name.size() - 3)) == ".db") names.push_back(name);
    }
    if (names.empty()) return {};
    // Byte order, so upper-case names come before lower-case ones.
    std::sort(names.begin(), names.end());
    return (fs::path(folder) / names.front()).string();
}

namespace {

// StrToIntDef with a quick way for the plain digits most columns hold.
int IntDef(std::string_view text, int fallback) {
    // Nine digits at most (999999999) cannot overflow int. Signs, blanks and longer numbers go to
    // StrToIntDef.
    if (!text.empty() && text.size() <= 9 && AllDigits(text)) {
        int value = 0;
        for (const char c : text)
            value = value * 10 + (c - '0');
        return value;
    }
    return StrToIntDef(text, fallback);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Folding with 0x20 counts only for letters: '@' and '`' fold to the same byte but lie outside
    // a–z, so they stay unequal. Bytes above 0x7F must match exactly.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return p == q || ((p | 0x20) == (q | 0x20) && (p | 0x20) >= 'a' && (p | 0x20) <= 'z');
           });
}

// Collections reached more often than this many times the rows of the table repeat each other
// (the same IDs under several parents, nested again and again): the tree would never end.
constexpr long long kNodesPerRow = 16;

}  // namespace

int StrToIntStrict(std::string_view text) {
    // Two fallbacks: only a text that is no number gives each of them back.
    const int value = StrToIntDef(text, 0);
    // "12" gives 12 both times. "x" gives 0 and then 1, so it throws.
    if (value != StrToIntDef(text, 1))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

double StrToFloatWithSeparator(std::string_view text, char separator, double fallback) {
    // With separator ',', "12,5" becomes "12.5" and reads 12.5, but "12.5" gives the fallback.
    // With separator '.', points are accepted because the separator test comes first. Any other
    // character also gives the fallback.
    text = TrimBlanks(text);
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        if (c == separator)
            plain += '.';
        else if (c == '.' || c == ' ')
            return fallback;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')
            plain += c;
        else
            return fallback;
    }
    std::string_view digits = plain;
    // from_chars does not accept a leading '+', so one is dropped. A bare "+" or a second '+'
    // ("++1") gives the fallback, as does empty text.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return fallback;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be used: "1e" stops after "1" and gives the fallback. An overflow such
    // as "1e999" fails here too.
    if (error != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value))
        return fallback;
    return value;
}

double BoxSizeOf(std::string_view text, char separator) {
    // Shops write a decimal comma or point whatever the locale.
    std::string plain(text);
    // With separator ',', "1.5" fails the first pass and "1,5" passes the second, giving 1.5. A
    // negative value such as "-2" fails both passes and ends as 0.
    std::replace(plain.begin(), plain.end(), ',', separator);
    double value = StrToFloatWithSeparator(plain, separator, -1);
    if (value < 0) {
        plain.assign(text);
        std::replace(plain.begin(), plain.end(), '.', separator);
        value = StrToFloatWithSeparator(plain, separator, -1);
    }
    return value > 0 && std::isfinite(value) ? value : 0;
}

std::optional<std::chrono::sys_days> ParseCatalogueDate(std::string_view text) {
    text = TrimBlanks(text);
    // A time after a blank or 'T' is cut off, so "2024-03-15T10:00" becomes "2024-03-15".
    if (const std::size_t blank = text.find_first_of(" T"); blank != std::string_view::npos)
        text = text.substr(0, blank);
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The loop runs to i == size to close the last part. Separators may be mixed, so "15.03/2024"
    // is accepted.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '-' || text[i] == '.' || text[i] == '/') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (parts.size() != 3 || !std::all_of(parts.begin(), parts.end(), AllDigits)) return std::nullopt;
    int y, m, d;
    // The part with four digits decides the order. "15.03.24" has none and is rejected.
    if (parts[0].size() == 4) {
        y = ParseInt(parts[0]), m = ParseInt(parts[1]), d = ParseInt(parts[2]);
    } else if (parts[2].size() == 4) {
        d = ParseInt(parts[0]), m = ParseInt(parts[1]), y = ParseInt(parts[2]);
    } else {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                           std::chrono::day(static_cast<unsigned>(d))};
    // Dates that do not exist, such as 31.02.2024 or month 13, give nullopt.
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date);
}

// ---- TTilesManager ----

TTilesManager::TTilesManager() = default;
TTilesManager::~TTilesManager() = default;

// Created lazily. LoadDatabase resets the tree and then calls this only when t_collections has
// rows.
TTileTree& TTilesManager::EnsureTree() {
    if (!tree_) tree_ = std::make_unique<TTileTree>();
    return *tree_;
}

// The three progress calls do nothing when no sink is set.
void TTilesManager::CallBeginProgress(int minimum, int maximum, const std::string& text) const {
    if (progress_) progress_->Begin(minimum, maximum, text);
}

void TTilesManager::CallStepProgress(int position, const std::string& text) const {
    if (progress_) progress_->Step(position, text);
}

void TTilesManager::CallEndProgress(const std::string& text) const {
    if (progress_) progress_->End(text);
}

// ---- TTilesManager_DatabaseVersion1 ----

struct TTilesManager_DatabaseVersion1::CollectionColumns {
    int id, name, producer;
};

// picturesFolder is built from tilesFolder, which works only because tilesFolder is declared first
// in the class.
TTilesManager_DatabaseVersion1::TTilesManager_DatabaseVersion1()
    : tilesFolder(DataRoot() + "/TILES/"),
      picturesFolder(tilesFolder + "TILESPICT/"),
      decimalSeparator(1, DecimalSeparator()),
      lastChanges(Today()) {}

bool TTilesManager_DatabaseVersion1::LoadDatabase(FlatTextParserCustom1* engine) {
    // Reset first, so a load that fails or throws leaves no stale tree behind.
    tree_.reset();
    if (!engine) return false;

    std::string baseName = "PŁYTKI";
    if (engine->SelectTable("base_info") && engine->RecordCount() > 0) {
        baseName = engine->GetValue("BASE_NAME", 0);
        // An unreadable date counts as today rather than failing the load.
        lastChanges = ParseCatalogueDate(engine->GetValue("LAST_CHANGES", 0)).value_or(Today());
        engine->ReleaseTable();
    }

    if (engine->SelectTable("t_collections") && engine->RecordCount() > 0) {
        TTileTreeNode* root = EnsureTree().Root();
        // AddSubCollections looks up children by PARENTID in this sorted table.
        engine->SortBy("PARENTID", false);
        root->Data().name = baseName;
        const CollectionColumns columns{engine->FieldIndex("ID"), engine->FieldIndex("NAME"),
                                        engine->FieldIndex("PRODUCER")};
        const int parentColumn = engine->FieldIndex("PARENTID");
        // One budget for the whole table, passed on by reference. For example, 100 rows allow 2624
        // nodes before ETilesLoadError.
        long long nodeBudget = kNodesPerRow * engine->RecordCount() + 1024;
        for (int row = 0; row < engine->RecordCount(); ++row) {
            // With topLevelLimit 1, rows whose PARENTID is 0, negative, missing or not a number
            // hang under the root.
            if (StrToIntDef(engine->ValueBytes(parentColumn, row), 0) >= topLevelLimit) continue;
            // Top-level IDs that are not numbers read as 0, while sub-collection IDs go through
            // StrToIntStrict and throw.
            const int id = StrToIntDef(engine->ValueBytes(columns.id, row), 0);
            TTileTreeNode* node = root->AddChildWithId(id);
            node->Data().name = engine->GetValueAt(columns.name, row);
            node->Data().producer = engine->GetValueAt(columns.producer, row);
            node->Data().ID = id;
            // The top-level node itself also uses up the budget.
            --nodeBudget;
            AddSubCollections(*engine, node, columns, nodeBudget);
        }
        engine->ReleaseTable();
        // Tiles are read only when collections were loaded. Sorting by COLLECTION makes each
        // collection's tiles one run of rows for AddTiles.
        if (engine->SelectTable("tiles") && engine->RecordCount() > 0) {
            engine->SortBy("COLLECTION", false);
            AddTiles(*engine);
            engine->ReleaseTable();
        }
        tree_->PruneEmpty();
        tree_->SortChildren(TCompareByNameAsc());
    }
    // True exactly when t_collections had rows, since only that branch creates the tree.
    return tree_ != nullptr;
}

void TTilesManager_DatabaseVersion1::AddSubCollections(FlatTextParserCustom1& engine, TTileTreeNode* top,
                                                       const CollectionColumns& columns,
                                                       long long& nodeBudget) {
    // Depth first by an explicit stack; ancestors counts the IDs of the ancestors of the node on
    // top of the stack, that node excluded. A row whose ID is among them would close a cycle.
    std::unordered_map<int, int> ancestors;
    // Seeded with every ID above top (the root's included), so a row naming one of them is
    // skipped.
    for (const TTileTreeNode* p = top->Parent(); p; p = p->Parent())
        ++ancestors[p->ID];
    struct Frame {
        TTileTreeNode* node;
        std::string key;
        int row;  // the last row visited, -2 before the first
    };
    std::vector<Frame> stack;
    stack.push_back({top, std::to_string(top->ID), -2});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // The first lookup searches PARENTID for the key. Later ones continue from the last row
        // found.
        const int row = frame.row == -2 ? engine.FindFirstRow("PARENTID", frame.key, false)
                                        : engine.FindNextRow(frame.row, frame.key);
        // The frame is used up, so its node leaves the path. The node now on top stops being an
        // ancestor once no child of it is on the stack; its count was raised when the child was
        // pushed. Erasing at zero keeps contains() exact.
        if (row < 0) {
            stack.pop_back();
            if (!stack.empty()) {
                const auto it = ancestors.find(stack.back().node->ID);
                if (--it->second == 0) ancestors.erase(it);
            }
            continue;
        }
        // Recorded before the cycle check, so a skipped row is not found again.
        frame.row = row;
        // An ID that is not a number throws EConvertError and ends the whole load.
        const int id = StrToIntStrict(engine.GetValueAt(columns.id, row));
        if (ancestors.contains(id)) continue;
        // For example, an ID listed under two parents that each nest again doubles the work on
        // every level; the shared budget stops it.
        if (--nodeBudget < 0)
            throw ETilesLoadError("the collections of the tile database repeat each other without end");
        TTileTreeNode* parent = frame.node;
        TTileTreeNode* child = parent->AddChildWithId(id);
        child->Data().name = engine.GetValueAt(columns.name, row);
        child->Data().producer = engine.GetValueAt(columns.producer, row);
        child->Data().ID = id;
        // The parent counts as an ancestor while its child's frame is on the stack. frame is not
        // used after the push below, which may reallocate the stack.
        ++ancestors[parent->ID];
        stack.push_back({child, std::to_string(child->ID), -2});
    }
}

void TTilesManager_DatabaseVersion1::AddTiles(FlatTextParserCustom1& engine) {
    const int picture = engine.FieldIndex("PICTURE"), name = engine.FieldIndex("NAME"),
              id = engine.FieldIndex("ID"), x = engine.FieldIndex("X"), y = engine.FieldIndex("Y"),
              price = engine.FieldIndex("PRICE"), type = engine.FieldIndex("TYPE"),
              method = engine.FieldIndex("COUNTING_METHOD"), boxPieces = engine.FieldIndex("BOX_PIECES"),
              boxArea = engine.FieldIndex("BOX_AREA");
    // The locale's separator, or '.' when it gives none.
    const char separator = decimalSeparator.empty() ? '.' : decimalSeparator.front();
    const int rows = engine.RecordCount();
    // Collections that share an ID share its tiles; beyond reason that would never end either.
    long long tileBudget = kNodesPerRow * rows + 1024;
    std::string priceText;
    // Every node, collections with the same ID included, looks up its tiles by the text of its ID.
    tree_->ForEachNode([&](TTileTreeNode& node) {
        const std::string key = std::to_string(node.ID);
        int row = engine.FindFirstRow("COLLECTION", key, false);
        // The rows are sorted by COLLECTION: the collection's tiles follow one another.
        const int collection = engine.SearchField();
        for (; row >= 0 && row < rows; ++row) {
            // Rows up to LastFound are taken without a check. Past it, the run goes on only while
            // COLLECTION equals the key, ignoring ASCII case. A negative first row means no tiles.
            if (row > engine.LastFound() && !EqualIgnoringAsciiCase(engine.ValueBytes(collection, row), key))
                break;
            // Rows without a picture are skipped and do not use up the budget.
            if (engine.ValueBytes(picture, row).empty()) continue;
            if (--tileBudget < 0)
                throw ETilesLoadError("the collections of the tile database repeat each other without end");
            TTile* tile = node.AddTile();
            tile->name = engine.GetValueAt(name, row);
            tile->ID = IntDef(engine.ValueBytes(id, row), 0);
            tile->width = IntDef(engine.ValueBytes(x, row), 0);
            tile->height = IntDef(engine.ValueBytes(y, row), 0);
            // Either separator: first read with commas taken for the decimal separator, then
            // (when that gives nothing) with points.
            const std::string_view raw = engine.ValueBytes(price, row);
            priceText.assign(raw);
            std::replace(priceText.begin(), priceText.end(), ',', separator);
            // With separator ',', "12.50" fails the first pass and "12,50" gives 12.5. Unlike box
            // sizes, a negative price is kept, because the second pass returns it.
            double value = StrToFloatWithSeparator(priceText, separator, -1);
            if (value < 0) {
                priceText.assign(raw);
                std::replace(priceText.begin(), priceText.end(), '.', separator);
                value = StrToFloatWithSeparator(priceText, separator, 0);
            }
            tile->price = static_cast<float>(value);
            tile->kind = IntDef(engine.ValueBytes(type, row), 0);
            tile->countingMethod = IntDef(engine.ValueBytes(method, row), 0);
            // A box of a fraction of a piece is no box.
            const double pieces = BoxSizeOf(engine.ValueBytes(boxPieces, row), separator);
            // 12 pieces stay 12; 1.5 or more than 1e6 give 0, and the cap keeps the int cast in
            // range.
            tile->boxPieces = pieces == std::floor(pieces) && pieces <= 1e6 ? static_cast<int>(pieces) : 0;
            tile->boxArea = BoxSizeOf(engine.ValueBytes(boxArea, row), separator);
            tile->SetPicture(picturesFolder, engine.GetValueAt(picture, row));
            // Custom3::Load sets these before LoadDatabase runs, so every tile carries the server
            // it came from.
            tile->server = server;
            tile->remotePicturesPath = remotePicturesPath;
        }
        // Each node's tiles are sorted once its whole run has been read.
        node.SortTiles();
    });
}

// ---- TTilesManagerCustom2 ----

bool TTilesManagerCustom2::Load() {
    CallBeginProgress(0, 1, Text(77));
    // The engine is dropped first, so with no database file LoadDatabase gets null and returns
    // false.
    engine_.reset();
    loadedFile_ = FirstTilesDatabaseFile(tilesFolder);
    if (!loadedFile_.empty()) {
        engine_ = std::make_unique<FlatTextParserCustom1>();
        // Plain text serves as well as gzip, so the result is not looked at.
        engine_->Load(loadedFile_);
    }
    bool loaded = false;
    // A throw still closes the progress with the failure text before it passes to the caller.
    try {
        loaded = LoadDatabase(engine_.get());
    } catch (...) {
        CallEndProgress(Text(76));
        throw;
    }
    CallEndProgress(Text(loaded ? 75 : 76));
    return loaded;
}

// ---- TTilesManagerCustom3 ----

TTilesManagerCustom3::TTilesManagerCustom3() {
    // The base constructors have already set tilesFolder, so the download goes into the folder
    // Custom2 reads from.
    onlineParameters.localFolder = tilesFolder;
}

bool TTilesManagerCustom3::Load() {
    // Copied before the load so that AddTiles stamps them onto every tile.
    remotePicturesPath = onlineParameters.picturesPath;
    server = onlineParameters.server;
    // Reset on each load. With no network module it stays NotAsked, though the progress still
    // begins and ends.
    lastFetch = TilesDatabaseFetch::NotAsked;
    if (!onlineParameters.offline) {
        CallBeginProgress(0, 1, Text(74));
        if (TNetModule* module = NetModule()) {
            std::error_code error;
            // Creates the download's destination folder; a failure is ignored here.
            fs::create_directories(onlineParameters.localFolder, error);
            // A failed download leaves the local database as it was.
            const bool fetched = module->DownloadFrom(
                onlineParameters.server, onlineParameters.databasePath + onlineParameters.remoteFileName,
                onlineParameters.localFolder + onlineParameters.localFileName);
            // An offline machine (or a user who said no) makes the module refuse: nothing was asked.
            lastFetch = fetched                       ? TilesDatabaseFetch::Fetched
                        : GlobalParameters().declined ? TilesDatabaseFetch::NotAsked
                                                      : TilesDatabaseFetch::Failed;
        }
        CallEndProgress(Text(75));
    }
    // Always loads the local file, whether or not the fetch succeeded.
    return TTilesManagerCustom2::Load();
}

}  // namespace ardelio
