// The sample tile catalogue that ships with Ardelio, installed into a fresh data root, and
// ardelio-cli tiles list on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "TileTestSupport.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TileTree.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Installs the generated sample catalogue into each test's fresh data root and checks it: its
// producers, nesting, tile kinds, sizes, prices and boxes; that every picture is scrambled and
// builds its bitmaps; that the generator gives the same output every time; and the output and exit
// codes of the command-line tile listing. SetUp removes the tiles folder first, so the install
// always fills an empty one. AllTiles walks the tree the loader built, and Cli runs the listing
// with the test's own config folder and the C locale.
const std::string kCli = std::string(ARDELIO_BINARY_DIR) + "/src/cli/ardelio-cli";

class TileSampleTest : public TilesFixture {
protected:
    void SetUp() override {
        TilesFixture::SetUp();
        // Removing the tiles folder makes the install below really copy, since it only installs
        // what is missing.
        fs::remove_all(TilesFolder());
        ASSERT_FALSE(SampleCatalogueSource().empty())
            << "the sample catalogue was not generated (target sample-data)";
        ASSERT_TRUE(InstallSampleCatalogueIfMissing(DataRoot()));
    }
    // Collects every tile of every node, the root included. LoadTiles must have run first.
    std::vector<TTile*> AllTiles() {
        std::vector<TTile*> tiles;
        TTilesDBLoader::Instance().Manager()->Tree()->ForEachNode([&](TTileTreeNode& node) {
            for (const auto& tile : node.Tiles())
                tiles.push_back(tile.get());
        });
        return tiles;
    }
    ProgramResult Cli() {
        // LC_ALL=C keeps the output independent of the locale of the machine running the tests.
        return RunProgram({kCli, "tiles", "list", "--data", DataRoot()},
                          {"ARDELIO_CONFIG=" + (temp / "config"), "LC_ALL=C"});
    }
};

TEST_F(TileSampleTest, CoversProducersNestingKindsMethodsSizesAndPrices) {
    ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
    TTileTreeNode* root = TTilesDBLoader::Instance().Tree();
    EXPECT_EQ(root->Name(), "Płytki Orvanta");
    std::set<std::string> producers;
    int collections = 0, deepest = 0;
    // The root is skipped, so collections counts only the nodes below it, and deepest takes the
    // largest Level among them.
    TTilesDBLoader::Instance().Manager()->Tree()->ForEachNode([&](TTileTreeNode& node) {
        if (&node == root) return;
        ++collections;
        producers.insert(node.Producer());
        deepest = std::max(deepest, node.Level());
    });
    EXPECT_GE(producers.size(), 3u);
    EXPECT_GE(collections, 8);
    EXPECT_GE(deepest, 3);  // below the root: collection, sub-collection, and one more
    EXPECT_EQ(TTilesDBLoader::Instance().FindTile("", "Wycofane", ""), nullptr);

    const std::vector<TTile*> tiles = AllTiles();
    EXPECT_GE(tiles.size(), 80u);
    std::set<int> kinds, methods;
    // minArea starts at 2^30, so the first tile's area always replaces it.
    int minArea = 1 << 30, maxArea = 0;
    for (const TTile* t : tiles) {
        kinds.insert(t->kind);
        methods.insert(t->countingMethod);
        minArea = std::min(minArea, t->width * t->height);
        maxArea = std::max(maxArea, t->width * t->height);
        EXPECT_GT(t->price, 0) << t->name;
    }
    // All four kinds from 0 to 3 and both counting methods occur, and tile areas range from 100 by
    // 100 up to 600 by 1200.
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(methods, (std::set<int>{0, 1}));
    EXPECT_EQ(minArea, 100 * 100);
    EXPECT_EQ(maxArea, 600 * 1200);

    // Prices are written both ways in the file.
    FlatTextParser db;
    // The raw file is parsed directly to see how each value is written as text.
    ASSERT_TRUE(db.Load(TilesFolder() + "tilesorv.db"));
    ASSERT_TRUE(db.SelectTable("tiles"));
    bool comma = false, point = false;
    for (int row = 0; row < db.RecordCount(); ++row) {
        const std::string price = db.GetValue("PRICE", row);
        comma |= price.find(',') != std::string::npos;
        point |= price.find('.') != std::string::npos;
    }
    EXPECT_TRUE(comma);
    EXPECT_TRUE(point);

    // Boxes: by pieces, by area written both ways, and none.
    int pieces = 0, commaArea = 0, pointArea = 0, none = 0;
    for (int row = 0; row < db.RecordCount(); ++row) {
        const std::string boxPieces = db.GetValue("BOX_PIECES", row), boxArea = db.GetValue("BOX_AREA", row);
        pieces += !boxPieces.empty();
        commaArea += boxArea.find(',') != std::string::npos;
        pointArea += boxArea.find('.') != std::string::npos;
        none += boxPieces.empty() && boxArea.empty();
    }
    EXPECT_GE(pieces, 10);
    EXPECT_GE(commaArea, 5);
    EXPECT_GE(pointArea, 5);
    EXPECT_GE(none, 5);
    int boxed = 0;
    // A loaded tile has at most one of box pieces and box area, and more than half of the tiles
    // have one of them.
    for (const TTile* t : tiles) {
        boxed += t->boxPieces > 0 || t->boxArea > 0;
        EXPECT_FALSE(t->boxPieces > 0 && t->boxArea > 0) << t->name;
    }
    EXPECT_GT(boxed, static_cast<int>(tiles.size()) / 2);
}

TEST_F(TileSampleTest, EveryPictureIsScrambledAndSomeLieAcrossTheirTiles) {
    ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
    int landscape = 0, portrait = 0, across = 0;
    for (TTile* t : AllTiles()) {
        const std::string path = t->LocalPicturePath();
        ASSERT_FALSE(path.empty()) << t->name;
        const std::string bytes = ReadFile(path);
        // Bytes 6 to 9 of each stored picture hold the scramble marker.
        EXPECT_EQ(bytes.substr(6, 4), "QOR_") << t->name;
        ASSERT_TRUE(t->MakeBitmaps(TTile::kBothBitmaps)) << t->name;
        // Previews are never wider than 80 pixels.
        EXPECT_LE(t->PreviewBitmap()->Width(), 80);
        landscape += t->Aspect() > 1;
        portrait += t->Aspect() < 1;
        // Texture initialisation will turn these tiles to follow their pictures.
        across += (t->width < t->height && t->Aspect() > 1) || (t->width > t->height && t->Aspect() < 1);
    }
    EXPECT_GT(landscape, 10);
    EXPECT_GT(portrait, 10);
    EXPECT_GE(across, 5);
    // No picture in the catalogue needed the retry wait.
    EXPECT_TRUE(waits.empty());
}

TEST_F(TileSampleTest, TheGeneratorWritesTheSameCatalogueEveryTime) {
    const std::string generator =
        std::string(ARDELIO_BINARY_DIR) + "/tools/samplecatalogue/ardelio-samplecatalogue";
    // The generator writes a second catalogue into temp/again. Every file must then equal the
    // built one byte for byte.
    ASSERT_EQ(RunProgram({generator, temp / "again"}, {}).exitCode, 0);
    // Both catalogues, the elements' models and pictures as well as the tiles'.
    for (const char* catalogue : {"TILES", "DATAORV"}) {
        const fs::path built = fs::path(SampleCatalogueSource()) / catalogue;
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(built)) {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = fs::relative(entry.path(), built);
            EXPECT_EQ(ReadFile(entry.path().string()),
                      ReadFile((fs::path(temp / "again") / catalogue / relative).string()))
                << catalogue << '/' << relative;
            ++files;
        }
        // At least 81 files per catalogue, so an empty or partial output cannot pass.
        EXPECT_GE(files, 81) << catalogue;
    }
}

TEST_F(TileSampleTest, CliListsCollectionsInPreOrderWithTheirTilesFirst) {
    const ProgramResult result = Cli();
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // The first line is the root, with an empty producer and no tiles.
    EXPECT_EQ(line, "Płytki Orvanta [] (0)");
    // The groups are the indent, name, producer and tile count. The tile pattern captures the
    // indent, then name, id, size, kind, method, a price with two decimals, the picture flag, and
    // an optional box-pieces or box-area field.
    const std::regex collectionLine("( *)(.+) \\[(.+)\\] \\((\\d+)\\)");
    const std::regex tileLine(
        "( *)- (.+) id=(\\d+) size=(\\d+)x(\\d+) kind=[0-3] method=[01] price=\\d+\\.\\d\\d "
        "picture=(yes|no)( box-pieces=[1-9]\\d*)?( box-area=\\d+(\\.\\d+)?)?");
    // indent is the current collection's indent and expectedTiles is how many tile lines it still
    // owes. Tile lines sit two spaces deeper than their collection.
    std::size_t indent = 0;
    int expectedTiles = 0, tiles = 0, collections = 0, byPieces = 0, byArea = 0;
    bool sawLandscapeTile = false;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, tileLine)) {
            EXPECT_EQ(m[1].length(), static_cast<long>(indent + 2)) << line;
            EXPECT_EQ(m[6], "yes") << line;
            ASSERT_GT(expectedTiles, 0) << "tile after the children: " << line;
            --expectedTiles;
            ++tiles;
            sawLandscapeTile |= line.find(" size=600x1200 ") != std::string::npos;
            byPieces += m[7].matched;
            byArea += m[8].matched;
        } else {
            // A collection line may come only after the previous collection's tiles are all
            // listed, and at most two spaces deeper than that collection. A tile after a child
            // collection fails the count check above, so the listing is pre-order with each node's
            // tiles first.
            ASSERT_TRUE(std::regex_match(line, m, collectionLine)) << line;
            EXPECT_EQ(expectedTiles, 0) << "the previous collection lists fewer tiles than it says";
            ASSERT_GE(m[1].length(), 2) << line;
            EXPECT_LE(static_cast<std::size_t>(m[1].length()), indent + 2) << line;
            indent = static_cast<std::size_t>(m[1].length());
            expectedTiles = std::stoi(m[4]);
            ++collections;
        }
    }
    EXPECT_EQ(expectedTiles, 0);
    EXPECT_GE(tiles, 80);
    EXPECT_GE(collections, 8);
    EXPECT_TRUE(sawLandscapeTile);
    EXPECT_GE(byPieces, 10);
    EXPECT_GE(byArea, 10);
    EXPECT_LT(byPieces + byArea, tiles);  // some tiles come without a box
    EXPECT_NE(
        result.output.find("- Bianco Classic Biała 250x400 id=1001 size=250x400 kind=2 method=0 price="),
        std::string::npos);
    EXPECT_NE(result.output.find(" picture=yes box-area=1.5\n"), std::string::npos);
    // A sub-collection at indent two is followed directly by its first tile at indent four.
    EXPECT_NE(result.output.find(
                  "\n  Bianco Classic [Ceramika Vistula] (8)\n    - Bianco Classic Biała 250x400 id="),
              std::string::npos);
    EXPECT_NE(result.output.find(" price=44.60 "), std::string::npos);
}

TEST_F(TileSampleTest, CliFailsWithExitOneWhenTheCatalogueDoesNotLoad) {
    // An unparsable database, and below it a collection with a non-numeric id, each make the
    // listing exit with 1 and print nothing.
    WriteFile(TilesFolder() + "tilesorv.db", "not a database");
    ProgramResult result = Cli();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");

    WriteDatabase(Table("t_collections", {Collection("1", "0", "Top"), Collection("x", "1", "Broken")}) +
                  Table("tiles", {TileRow("1", "t")}));
    result = Cli();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
    // A missing subcommand or an unknown option exits with 2.
    EXPECT_EQ(RunProgram({kCli, "tiles"}, {}).exitCode, 2);
    EXPECT_EQ(RunProgram({kCli, "tiles", "list", "--bogus"}, {}).exitCode, 2);
}

}  // namespace
}  // namespace ardelio::testing
