// The tile catalogue's tree as the loader builds it from the local database: where collections
// hang, cycles, pruning, sorting, prices, the database file, FindTile and the tree view.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TileTestSupport.h"
#include "catalogue/TileTree.h"

namespace ardelio::testing {
namespace {

// Each test writes its own database and reloads it through the loader singleton. Tree and manager
// pointers are therefore fetched again after every load, never kept across one.
class TileTreeTest : public TilesFixture {
protected:
    // Loads collections and tiles; the root, or null when the load failed.
    TTileTreeNode* Load(const std::vector<std::vector<std::string>>& collections,
                        const std::vector<std::vector<std::string>>& tiles, const std::string& extra = "") {
        // The extra tables, such as base_info, are written ahead of the collections and tiles
        // tables.
        WriteDatabase(extra + Table("t_collections", collections) + Table("tiles", tiles));
        if (!TTilesDBLoader::Instance().LoadTiles()) return nullptr;
        return TTilesDBLoader::Instance().Tree();
    }
    static std::vector<std::string> ChildNames(const TTileTreeNode* node) {
        std::vector<std::string> names;
        for (const auto& child : node->Children())
            names.push_back(child->Name());
        return names;
    }
    static std::vector<std::string> TileNames(const TTileTreeNode* node) {
        std::vector<std::string> names;
        for (const auto& tile : node->Tiles())
            names.push_back(tile->name);
        return names;
    }
    // Every collection in pre-order as "name" indented by two spaces per level below the root.
    static std::vector<std::string> Outline(TTileTreeNode* root) {
        std::vector<std::string> lines;
        // std::function lets the lambda call itself. The root is not listed; its children sit at
        // level 0 with no indent.
        std::function<void(const TTileTreeNode*, int)> walk = [&](const TTileTreeNode* node, int level) {
            for (const auto& child : node->Children()) {
                lines.push_back(std::string(static_cast<std::size_t>(level) * 2, ' ') + child->Name());
                walk(child.get(), level + 1);
            }
        };
        walk(root, 0);
        return lines;
    }
};

using Lines = std::vector<std::string>;

// Parents "0", "-3", an empty one and "abc" all count as top level. "Child" (parent 1) goes under
// "Zero". "Orphan" names parent 99, which no row carries, so neither it nor its tile "e" can be
// reached, and FindTile returns null for "e".
TEST_F(TileTreeTest, TopLevelCollectionsAreThoseWithParentBelowOneAndOrphansAreNeverShown) {
    TTileTreeNode* root = Load({Collection("1", "0", "Zero"), Collection("2", "-3", "Negative"),
                                Collection("3", "", "Empty parent"), Collection("4", "abc", "Not a number"),
                                Collection("5", "99", "Orphan"), Collection("6", "1", "Child")},
                               {TileRow("1", "a"), TileRow("2", "b"), TileRow("3", "c"), TileRow("4", "d"),
                                TileRow("5", "e"), TileRow("6", "f")});
    ASSERT_NE(root, nullptr);
    // Without a base_info table the root keeps the default name.
    EXPECT_EQ(root->Name(), "PŁYTKI");  // no base_info
    EXPECT_EQ(Outline(root), (Lines{"Empty parent", "Negative", "Not a number", "Zero", "  Child"}));
    EXPECT_EQ(TTilesDBLoader::Instance().FindTile("e", "", ""), nullptr);
}

// "Self" has parent 5, so it goes under "Top", which carries ID 5. It is not repeated below
// itself. "Alone" (7 under 7) and "Below alone" never reach the top, so neither appears.
TEST_F(TileTreeTest, ACollectionThatIsItsOwnParentIsListedOnceBelowItsNamesake) {
    TTileTreeNode* root = Load({Collection("5", "0", "Top"), Collection("5", "5", "Self"),
                                Collection("7", "7", "Alone"), Collection("8", "7", "Below alone")},
                               {TileRow("5", "five"), TileRow("7", "seven"), TileRow("8", "eight")});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Outline(root), (Lines{"Top", "  Self"}));
    // Both carry ID 5, so both hold the tiles of collection 5.
    EXPECT_EQ(TileNames(root->ChildAt(0)), Lines{"five"});
    EXPECT_EQ(TileNames(root->ChildAt(0)->ChildAt(0)), Lines{"five"});
}

// Ring A and Ring B name each other as parent, and neither is top level, so both vanish. Top(1) →
// Middle(2) → Leaf(3) is shown.
TEST_F(TileTreeTest, CyclesEndWhereAnAncestorRepeatsAndUnreachableCyclesVanish) {
    TTileTreeNode* root = Load(
        {Collection("10", "11", "Ring A"), Collection("11", "10", "Ring B"), Collection("1", "0", "Top"),
         Collection("2", "1", "Middle"), Collection("1", "2", "Back to top"), Collection("3", "2", "Leaf")},
        {TileRow("10", "ra"), TileRow("11", "rb"), TileRow("1", "t"), TileRow("2", "m"), TileRow("3", "l")});
    ASSERT_NE(root, nullptr);
    // "Back to top" has the ID of Middle's parent: skipped below Middle.
    EXPECT_EQ(Outline(root), (Lines{"Top", "  Middle", "    Leaf"}));
}

// "Empty", its child and "Empty sibling" hold no tiles anywhere below, so they are removed.
// "Holder" stays only because "Full" under it has tile x.
TEST_F(TileTreeTest, CollectionsWithoutTilesAnywhereBelowThemArePruned) {
    TTileTreeNode* root = Load({Collection("1", "0", "Empty"), Collection("2", "1", "Empty child"),
                                Collection("3", "0", "Holder"), Collection("4", "3", "Full"),
                                Collection("5", "3", "Empty sibling"), Collection("6", "0", "Own tiles")},
                               {TileRow("4", "x"), TileRow("6", "y")});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Outline(root), (Lines{"Holder", "  Full", "Own tiles"}));

    // No tiles at all: the root stays, with nothing below it.
    TTileTreeNode* bare = Load({Collection("1", "0", "Empty")}, {});
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->HasChildren());
}

// Every collection gets a tile so none is pruned, and collection 4 ("Alpha") receives the tiles to
// be sorted. Case is ignored: "A" < "a2" < "b" < "C". Polish letters sort after their base letter:
// "Lato" before "Łódź", and "zebra" before "Żółta".
TEST_F(TileTreeTest, CollectionsAndTilesAreSortedByNameIgnoringCase) {
    TTileTreeNode* root =
        Load({Collection("1", "0", "zeta"), Collection("2", "0", "Łódź"), Collection("3", "0", "beta"),
              Collection("4", "0", "Alpha"), Collection("5", "0", "Lato"), Collection("6", "4", "b"),
              Collection("7", "4", "A")},
             {TileRow("1", "z"), TileRow("2", "z"), TileRow("3", "z"), TileRow("5", "z"), TileRow("6", "z"),
              TileRow("7", "z"), TileRow("4", "b"), TileRow("4", "Żółta"), TileRow("4", "C"),
              TileRow("4", "a2"), TileRow("4", "A"), TileRow("4", "zebra")});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildNames(root), (Lines{"Alpha", "beta", "Lato", "Łódź", "zeta"}));
    EXPECT_EQ(ChildNames(root->ChildAt(0)), (Lines{"A", "b"}));
    EXPECT_EQ(TileNames(root->ChildAt(0)), (Lines{"A", "a2", "b", "C", "zebra", "Żółta"}));
}

// Each price is loaded under both decimal separators, so the result must not depend on the
// setting. Either '.' or ',' is accepted and surrounding spaces are trimmed. Text, empty cells,
// thousand groups and units give 0.
TEST_F(TileTreeTest, PricesReadWithEitherSeparatorOnEitherLocale) {
    struct Case {
        const char* text;
        float price;
    };
    const Case cases[] = {{"12.50", 12.5f}, {"12,50", 12.5f}, {"7", 7.0f},        {" 3,25 ", 3.25f},
                          {"abc", 0.0f},    {"", 0.0f},       {"1.234,50", 0.0f}, {"12 zł", 0.0f}};
    for (const char separator : {'.', ','}) {
        // The outer loop runs everything once with '.' and once with ',' as the decimal separator.
        SetDecimalSeparator(separator);
        std::vector<std::vector<std::string>> tiles;
        for (std::size_t i = 0; i < std::size(cases); ++i)
            tiles.push_back(TileRow("1", "t" + std::to_string(i), "t.jpg", cases[i].text));
        TTileTreeNode* root = Load({Collection("1", "0", "C")}, tiles);
        ASSERT_NE(root, nullptr);
        const TTileTreeNode* collection = root->ChildAt(0);
        ASSERT_EQ(collection->TileCount(), static_cast<int>(std::size(cases)));
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_FLOAT_EQ(collection->TileAt(static_cast<int>(i))->price, cases[i].price)
                << "'" << cases[i].text << "' with separator " << separator;
    }
}

// The columns are added as "NAME=value" cells and judged each on its own. Pieces must be a whole
// positive number: "12.0" gives 12, while "5.5", "-4" and "1e99" give 0. Area must be a positive
// finite decimal with either separator: "0,000001" gives 1e-6, while "inf" and "1.234,5" give 0.
TEST_F(TileTreeTest, BoxColumnsAreReadWhereTheyMakeABox) {
    struct Case {
        const char* pieces;
        const char* area;
        int boxPieces;
        double boxArea;
    };
    const Case cases[] = {
        {"12", "1,44", 12, 1.44}, {"8", "1.44", 8, 1.44},
        {"", "", 0, 0},           {"0", "0", 0, 0},
        {"-4", "-1,5", 0, 0},     {"x", "abc", 0, 0},
        {"5.5", " 2,5 ", 0, 2.5}, {"12.0", "1.234,5", 12, 0},
        {"1e99", "inf", 0, 0},    {"10", "0,000001", 10, 1e-6},
    };
    for (const char separator : {'.', ','}) {
        SetDecimalSeparator(separator);
        std::vector<std::vector<std::string>> tiles;
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            std::vector<std::string> row = TileRow("1", "t" + std::to_string(i));
            row.push_back(std::string("BOX_PIECES=") + cases[i].pieces);
            row.push_back(std::string("BOX_AREA=") + cases[i].area);
            tiles.push_back(row);
        }
        // A catalogue without the columns sells by the quantity, as before.
        tiles.push_back(TileRow("1", "z"));
        TTileTreeNode* root = Load({Collection("1", "0", "C")}, tiles);
        ASSERT_NE(root, nullptr);
        const TTileTreeNode* collection = root->ChildAt(0);
        ASSERT_EQ(collection->TileCount(), static_cast<int>(std::size(cases)) + 1);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const TTile* tile = collection->TileAt(static_cast<int>(i));
            SCOPED_TRACE(std::string("'") + cases[i].pieces + "', '" + cases[i].area + "' with separator " +
                         separator);
            EXPECT_EQ(tile->boxPieces, cases[i].boxPieces);
            EXPECT_DOUBLE_EQ(tile->boxArea, cases[i].boxArea);
        }
        const TTile* plain = collection->TileAt(static_cast<int>(std::size(cases)));
        EXPECT_EQ(plain->boxPieces, 0);
        EXPECT_EQ(plain->boxArea, 0);
    }
}

// Tile columns by position: collection, name, picture, price, ID, width, height, kind, counting
// method. A row with an empty picture is dropped. Paths that climb out of the folder or are
// absolute keep the tile but leave picturePath empty. The four tiles left sort to Absolute, Bad
// numbers, Escapes, Full.
TEST_F(TileTreeTest, TilesCarryTheirColumnsAndRowsWithoutPictureAreSkipped) {
    TTileTreeNode* root =
        Load({Collection("1", "0", "C", "Maker")},
             {TileRow("1", "Full", "Full.JPG", "45,90", "77", "250", "400", "3", "1"),
              TileRow("1", "No picture", ""), TileRow("1", "Escapes", "../../outside.jpg"),
              TileRow("1", "Absolute", "/etc/passwd"),
              TileRow("1", "Bad numbers", "b.jpg", "x", "id", "wide", "tall", "kind", "method")});
    ASSERT_NE(root, nullptr);
    const TTileTreeNode* c = root->ChildAt(0);
    EXPECT_EQ(TileNames(c), (Lines{"Absolute", "Bad numbers", "Escapes", "Full"}));
    const TTile* full = c->TileAt(3);
    EXPECT_EQ(full->ID, 77);
    EXPECT_EQ(full->width, 250);
    EXPECT_EQ(full->height, 400);
    EXPECT_FLOAT_EQ(full->price, 45.9f);
    // Kind "3" reads as kTileDecor, and counting method "1" makes the tile counted in pieces.
    EXPECT_EQ(full->kind, kTileDecor);
    EXPECT_TRUE(full->CountedInPieces());
    EXPECT_EQ(full->collection, c);
    // The picture name keeps its case in the path.
    EXPECT_EQ(full->picturePath, PicturesFolder() + "Full.JPG");
    EXPECT_EQ(full->server, "");  // no tile server in the settings
    EXPECT_EQ(full->remotePicturesPath, "/projektowanie/tilesorv/tliespict/");
    // Picture names never lead outside the pictures folder.
    EXPECT_EQ(c->TileAt(0)->picturePath, "");
    EXPECT_EQ(c->TileAt(2)->picturePath, "");
    EXPECT_EQ(c->TileAt(2)->LoadPicture(), nullptr);
    const TTile* bad = c->TileAt(1);
    // Every numeric column that does not parse reads 0.
    EXPECT_EQ(bad->ID, 0);
    EXPECT_EQ(bad->width, 0);
    EXPECT_EQ(bad->kind, 0);
    EXPECT_EQ(bad->countingMethod, 0);
    EXPECT_FLOAT_EQ(bad->price, 0);
}

// BASE_NAME replaces the root's default name.
TEST_F(TileTreeTest, BaseInfoNamesTheRootAndDatesTheLastChange) {
    // The manager is fetched again on every call, because each Load replaces it.
    const auto manager = [] { return TTilesDBLoader::Instance().Manager(); };
    Load({Collection("1", "0", "C")}, {TileRow("1", "t")},
         Table("base_info", {{"BASE_NAME=Płytki Testowe", "LAST_CHANGES=2024-03-15"}}));
    ASSERT_NE(manager(), nullptr);
    EXPECT_EQ(TTilesDBLoader::Instance().Tree()->Name(), "Płytki Testowe");
    // LAST_CHANGES may be year-month-day, or day.month.year with a time that is dropped; both give
    // the same day. Text that is no date gives today, floored to whole days.
    EXPECT_EQ(manager()->lastChanges, std::chrono::sys_days(std::chrono::year(2024) / 3 / 15));

    Load({Collection("1", "0", "C")}, {TileRow("1", "t")},
         Table("base_info", {{"BASE_NAME=B", "LAST_CHANGES=15.03.2024 10:20"}}));
    EXPECT_EQ(manager()->lastChanges, std::chrono::sys_days(std::chrono::year(2024) / 3 / 15));
    Load({Collection("1", "0", "C")}, {TileRow("1", "t")},
         Table("base_info", {{"BASE_NAME=B", "LAST_CHANGES=sometime"}}));
    EXPECT_EQ(manager()->lastChanges,
              std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

// Of "b.db", "a.DB" and "0.dbx", the ".dbx" file is ignored and the extension is matched without
// regard to case. "a.DB" is loaded even though it was written second.
TEST_F(TileTreeTest, OnlyTheFirstDatabaseFileIsLoaded) {
    WriteDatabase(
        Table("t_collections", {Collection("1", "0", "Second")}) + Table("tiles", {TileRow("1", "t")}),
        "b.db");
    WriteDatabase(
        Table("t_collections", {Collection("1", "0", "First")}) + Table("tiles", {TileRow("1", "t")}),
        "a.DB");
    WriteFile(TilesFolder() + "0.dbx", "not a database");
    ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
    EXPECT_EQ(ChildNames(TTilesDBLoader::Instance().Tree()), Lines{"First"});
    EXPECT_EQ(TTilesDBLoader::Instance().Manager()->LoadedFile(), TilesFolder() + "a.DB");
}

// RecordedProgress keeps each begun and ended status text. The references follow the lists as
// later loads add to them.
TEST_F(TileTreeTest, WithoutAUsableDatabaseTheLoadFailsAndTellsTheStatusWindow) {
    RecordedProgress progress;
    const std::vector<std::string>& begun = progress.begun;
    const std::vector<std::string>& ended = progress.ended;
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    loader.SetProgress(&progress);

    // With no database file, or with one that lacks t_collections, the load fails and no tree is
    // kept. Each attempt adds one begin message and one failure message.
    EXPECT_FALSE(loader.LoadTiles());  // no *.db file
    EXPECT_EQ(loader.Tree(), nullptr);
    EXPECT_EQ(loader.Manager(), nullptr);
    WriteDatabase(Table("tiles", {TileRow("1", "t")}));  // no t_collections
    EXPECT_FALSE(loader.LoadTiles());
    EXPECT_EQ(loader.Tree(), nullptr);
    // Offline: no download step, only the local load.
    EXPECT_EQ(begun, (Lines{"Ładuję dostepną bazę płytek...", "Ładuję dostepną bazę płytek..."}));
    EXPECT_EQ(ended, (Lines{"Baza płytek nie została załadowana!", "Baza płytek nie została załadowana!"}));

    WriteDatabase(Table("t_collections", {Collection("1", "0", "C")}) + Table("tiles", {TileRow("1", "t")}));
    EXPECT_TRUE(loader.LoadTiles());
    EXPECT_EQ(ended.back(), "zakończone");
}

// A collection ID that is not a whole number, below the top level, throws EConvertError. Manager
// and tree stay null, and the status window still receives the failure text.
TEST_F(TileTreeTest, ACollectionIdThatIsNoWholeNumberStopsTheLoadWithAClearError) {
    WriteDatabase(Table("t_collections", {Collection("1", "0", "Top"), Collection("x1", "1", "Broken")}) +
                  Table("tiles", {TileRow("1", "t")}));
    RecordedProgress progress;
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    loader.SetProgress(&progress);
    try {
        loader.LoadTiles();
        FAIL() << "the load went through";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'x1' is not a valid integer value");
    }
    EXPECT_EQ(loader.Manager(), nullptr);
    EXPECT_EQ(loader.Tree(), nullptr);
    ASSERT_FALSE(progress.ended.empty());
    EXPECT_EQ(progress.ended.back(), "Baza płytek nie została załadowana!");
    // At the top level the same text counts as 0 (no row names 0 as its parent here).
    WriteDatabase(Table("t_collections", {Collection("x1", "-1", "Top")}) +
                  Table("tiles", {TileRow("0", "t")}));
    ASSERT_TRUE(loader.LoadTiles());
    EXPECT_EQ(ChildNames(loader.Tree()), Lines{"Top"});
}

// 20,000 nested collections must load without overflowing the stack. The tile's collection sits at
// Level 20,000, so the root is level 0.
TEST_F(TileTreeTest, DeepAndSelfRepeatingTreesNeitherCrashNorRunAway) {
    // A chain 20,000 collections deep, its only tile at the bottom.
    constexpr int kDepth = 20000;
    std::vector<std::vector<std::string>> chain;
    for (int i = 1; i <= kDepth; ++i)
        chain.push_back(Collection(std::to_string(i), std::to_string(i - 1), "c" + std::to_string(i)));
    TTileTreeNode* root = Load(chain, {TileRow(std::to_string(kDepth), "bottom")});
    ASSERT_NE(root, nullptr);
    TTile* bottom = TTilesDBLoader::Instance().FindTile("bottom", "", "");
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->collection->Level(), kDepth);

    // Every level twice: each doubles the tree below it.
    std::vector<std::vector<std::string>> doubled;
    // Two rows per ID at every level put both copies of level i+1 under each copy of level i. That
    // means 2^40 nodes at the bottom, so the loader throws ETilesLoadError instead and keeps no
    // tree.
    for (int i = 1; i <= 40; ++i)
        for (int copy = 0; copy < 2; ++copy)
            doubled.push_back(Collection(std::to_string(i), std::to_string(i - 1), "d"));
    WriteDatabase(Table("t_collections", doubled) + Table("tiles", {TileRow("40", "t")}));
    EXPECT_THROW(TTilesDBLoader::Instance().LoadTiles(), ETilesLoadError);
    EXPECT_EQ(TTilesDBLoader::Instance().Tree(), nullptr);

    // A hundred collections of one ID: each would hold every tile of that ID.
    std::vector<std::vector<std::string>> same(100, Collection("5", "0", "same"));
    std::vector<std::vector<std::string>> tiles(100, TileRow("5", "t"));
    WriteDatabase(Table("t_collections", same) + Table("tiles", tiles));
    EXPECT_THROW(TTilesDBLoader::Instance().LoadTiles(), ETilesLoadError);
    // Twice is still fine.
    WriteDatabase(Table("t_collections", {Collection("5", "0", "a"), Collection("5", "0", "b")}) +
                  Table("tiles", tiles));
    ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
    // Two collections each hold all 100 tiles, so the tree counts 2 × 100 = 200.
    EXPECT_EQ(TTilesDBLoader::Instance().Manager()->Tree()->TileCount(), 200);
}

// The fifth tile column supplies the IDs compared below. Tile, collection and producer are each
// compared without case, and an empty key matches any value. The first hit in pre-order wins.
TEST_F(TileTreeTest, FindTileMatchesNamesIgnoringCaseAndEmptyKeysMatchAnything) {
    Load({Collection("1", "0", "Alpha", "Maker A"), Collection("2", "0", "Beta", "Maker B"),
          Collection("3", "2", "Gamma", "Maker A")},
         {TileRow("1", "Other", "t.jpg", "1", "10"), TileRow("2", "Biała", "t.jpg", "1", "20"),
          TileRow("3", "BIAŁA", "t.jpg", "1", "30"), TileRow("3", "Only here", "t.jpg", "1", "31")});
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    struct Case {
        const char *tile, *collection, *producer;
        int id;  // 0: none
    };
    const Case cases[] = {
        {"biała", "", "", 20},              // first in pre-order: Beta before its child Gamma
        {"biała", "gamma", "", 30},         // the collection picks
        {"biała", "", "maker a", 30},       // Alpha matches the producer but holds no such tile
        {"ONLY HERE", "", "", 31},          //
        {"biała", "Alpha", "", 0},          // the collection holds no such tile
        {"biała", "Beta", "Maker A", 0},    // both must match
        {"missing", "", "", 0},             //
        {"Other", "Alpha", "Maker A", 10},  //
    };
    for (const Case& c : cases) {
        const TTile* tile = loader.FindTile(c.tile, c.collection, c.producer);
        if (c.id == 0) {
            EXPECT_EQ(tile, nullptr) << c.tile << " / " << c.collection << " / " << c.producer;
        } else {
            ASSERT_NE(tile, nullptr) << c.tile << " / " << c.collection << " / " << c.producer;
            EXPECT_EQ(tile->ID, c.id) << c.tile << " / " << c.collection << " / " << c.producer;
        }
    }
}

// AddItem returns the item's index as its handle, so each recorded parent is an index into items,
// and -1 marks the root.
class RecordingTreeView : public TTileTreeView {
public:
    struct Item {
        int parent;
        std::string text;
        TTileTreeNode* node;
    };
    int AddItem(int parentItem, const std::string& text, TTileTreeNode* node) override {
        items.push_back({parentItem, text, node});
        return static_cast<int>(items.size()) - 1;
    }
    std::vector<Item> items;
};

TEST_F(TileTreeTest, FillTreeViewAddsOneItemPerCollectionInPreOrderWithTileCounts) {
    RecordingTreeView view;
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    // No catalogue is loaded yet, so nothing is added.
    loader.FillTreeView(&view);  // no catalogue yet: nothing
    EXPECT_TRUE(view.items.empty());
    // An empty LAST_CHANGES does not stop the load.
    Load({Collection("1", "0", "B"), Collection("2", "0", "A"), Collection("3", "1", "B1")},
         {TileRow("1", "x"), TileRow("1", "y"), TileRow("2", "z"), TileRow("3", "w")},
         Table("base_info", {{"BASE_NAME=Baza", "LAST_CHANGES="}}));
    loader.FillTreeView(&view);
    EXPECT_EQ(loader.TreeView(), &view);
    ASSERT_EQ(view.items.size(), 4u);
    EXPECT_EQ(view.items[0].parent, -1);
    EXPECT_EQ(view.items[0].text, "Baza");
    EXPECT_EQ(view.items[0].node, loader.Tree());
    // The number in brackets counts a collection's own tiles: "B" shows 2 (x, y), not 3 with B1's
    // w. Children come sorted, so "A" is item 1 and "B1" hangs from item 2, "B".
    EXPECT_EQ(view.items[1].text, "A (1)");
    EXPECT_EQ(view.items[1].parent, 0);
    EXPECT_EQ(view.items[2].text, "B (2)");
    EXPECT_EQ(view.items[3].text, "B1 (1)");
    EXPECT_EQ(view.items[3].parent, 2);
    EXPECT_EQ(view.items[3].node->Parent(), view.items[2].node);
}

// On a fresh tree HasRoot is false, yet Root() still returns a node with ID -1.
TEST_F(TileTreeTest, TreeOperationsOnNodesAndTheLayerManagerHook) {
    TTileTree tree;
    EXPECT_FALSE(tree.HasRoot());
    TTileTreeNode* root = tree.Root();
    EXPECT_EQ(root->ID, -1);
    // A negative ID such as -7 is stored as -1.
    TTileTreeNode* a = root->AddChildWithId(-7);
    TTileTreeNode* b = root->AddChildWithId(4);
    EXPECT_EQ(a->ID, -1);
    EXPECT_EQ(b->ID, 4);
    // NextChild and NextTile start from null and return null after the last item.
    EXPECT_EQ(root->NextChild(nullptr), a);
    EXPECT_EQ(root->NextChild(a), b);
    EXPECT_EQ(root->NextChild(b), nullptr);
    TTile* t1 = b->AddTile();
    TTile* t2 = b->AddTile();
    EXPECT_EQ(b->NextTile(nullptr), t1);
    EXPECT_EQ(b->NextTile(t1), t2);
    EXPECT_EQ(b->NextTile(t2), nullptr);
    EXPECT_EQ(t1->collection, b);
    // New tiles get a preview width of 80 and a texture width of 256. With no sizes set, Aspect
    // reads 1.
    EXPECT_EQ(t1->previewWidth, 80);
    EXPECT_EQ(t1->textureWidth, 256);
    EXPECT_FLOAT_EQ(t1->Aspect(), 1.0f);
    EXPECT_EQ(tree.CollectionCount(), 2);
    EXPECT_EQ(tree.TileCount(), 2);
    // PruneEmpty returns false here yet removes a, which holds no tiles, so only b stays.
    EXPECT_FALSE(tree.PruneEmpty());
    EXPECT_EQ(ChildNames(root).size(), 1u);

    struct Layers : TTileLayerManagerBase {};
    TTilesDBLoader& loader = TTilesDBLoader::Instance();
    EXPECT_EQ(loader.LayerManager(), nullptr);
    // The layer manager is made by the factory on first request and the same one is returned
    // afterwards. The factory is reset at the end because the loader is a singleton shared by
    // later tests.
    TTilesDBLoader::SetLayerManagerFactory([] { return std::make_unique<Layers>(); });
    TTileLayerManagerBase* layers = loader.LayerManager();
    EXPECT_NE(layers, nullptr);
    EXPECT_EQ(loader.LayerManager(), layers);
    EXPECT_NE(loader.LayerManagerAs<Layers>(), nullptr);
    TTilesDBLoader::SetLayerManagerFactory(nullptr);
}

}  // namespace
}  // namespace ardelio::testing
