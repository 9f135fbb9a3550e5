// The sample elements catalogue that ships with Ardelio, installed into a fresh data root, and
// ardelio-cli catalogue list on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "ElementTestSupport.h"
#include "catalogue/SampleCatalogue.h"
#include "view3d/Object3DLayer.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Fixture whose SetUp installs the sample catalogue into each test's own data root. Every test
// here can assume the DATAORV folder is present. If the generated source is missing or
// installation fails, the test stops before its body runs.
class ElementSampleTest : public ElementsFixture {
protected:
    void SetUp() override {
        ElementsFixture::SetUp();
        // An empty source path means the sample data was never generated by the build, so there is
        // nothing to install.
        ASSERT_FALSE(SampleCatalogueSource().empty())
            << "the sample catalogue was not generated (target sample-data)";
        // Installing before the body runs is what lets the first test expect orv.db to exist
        // already.
        ASSERT_TRUE(InstallSampleCatalogueIfMissing(DataRoot()));
    }
};

// A second install call on a root that already holds the catalogue must still report success. It
// must leave the user's database as it found it and must not leave a DATAORV.installing folder
// behind.
TEST_F(ElementSampleTest, InstallsOnceAndNeverOverwrites) {
    const std::string db = DataRoot() + "/DATAORV/orv.db";
    ASSERT_TRUE(fs::exists(db));
    // Writing a marker over the installed file lets the test tell whether the second call copied
    // the sample again.
    WriteFile(db, "mine");
    EXPECT_TRUE(InstallSampleCatalogueIfMissing(DataRoot()));
    EXPECT_EQ(ReadFile(db), "mine");
    EXPECT_FALSE(fs::exists(DataRoot() + "/DATAORV.installing"));
}

TEST_F(ElementSampleTest, CoversEveryPlacementKindAndTheRoomLinks) {
    // The default entry must point at the installed DATAORV folder with an empty server, so
    // TElemBase loads everything from disk.
    TParametryBaz* entry = AddDefaultDatabaseEntry(databases);
    EXPECT_EQ(entry->databaseName, "DATAORV");
    EXPECT_EQ(entry->fileName, "orv.db");
    EXPECT_EQ(entry->path, "/projektowanie/dataorv/");
    EXPECT_EQ(entry->port, "80");
    EXPECT_EQ(entry->server, "");  // no server in the settings: offline
    TElemBase base(entry);
    EXPECT_TRUE(base.LoadError().empty());
    // Loading must not send any message through the scripted UI hooks.
    EXPECT_TRUE(ui->shown.empty());

    std::set<int> topLevel;
    int nested = 0;
    // A group with PARENTID 0 is top level and any other counts as nested. The checks below
    // therefore need at least two roots and four children.
    for (const TGroupItem& group : base.Groups())
        group.group.PARENTID == 0 ? static_cast<void>(topLevel.insert(group.group.ID))
                                  : static_cast<void>(++nested);
    EXPECT_GE(topLevel.size() + nested, 6u);
    EXPECT_GE(topLevel.size(), 2u);
    EXPECT_GE(nested, 4);

    ASSERT_GE(base.Elements().Count(), 40);
    std::set<int> kinds;
    bool rests = false, mounted = false, inactiveListed = false;
    for (TElement* element : base.Elements()) {
        const TElementDaneBazowe& d = *element->BaseData();
        kinds.insert(d.placementKind);
        rests |= d.restsOnOthers;
        // Only a kind 1 element with a positive mountingHeight counts as mounted, and at least one
        // such element must exist.
        mounted |= d.mountingHeight > 0 && d.placementKind == 1;
        // This name must not appear among the elements that Elements() lists.
        inactiveListed |= d.name == "Szafka wycofana";
        EXPECT_GT(d.price, 0) << d.name;
        // A zero in any dimension makes the product zero, so every element must have all three
        // sizes positive.
        EXPECT_GT(d.width * d.depth * d.height, 0) << d.name;
    }
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3}));
    EXPECT_TRUE(rests);
    EXPECT_TRUE(mounted);
    EXPECT_FALSE(inactiveListed);

    EXPECT_GE(base.Textures().size(), 20u);
    std::set<std::string> linkLayers;
    // Each room layer named below must be covered by at least one layer link.
    for (const auto& link : base.LayerLinks())
        linkLayers.insert(link->layerName);
    for (const char* layer : {"FLOOR", "WALLS", "WALLS0", "WALLS1", "WALLS2"})
        EXPECT_TRUE(linkLayers.count(layer)) << layer;
    TTeksturyObiektu floor, walls;
    // Applying the links to empty texture sets must give at least two floor textures and at least
    // eight wall textures.
    base.ApplyFloorTextures(&floor);
    base.ApplyWallTextures(&walls);
    EXPECT_GE(floor.TextureCount(), 2);
    EXPECT_GE(walls.TextureCount(), 8);
}

// Loads every sample element's model, small and large previews and plan picture. Each element is
// then placed to check that it yields a plan bitmap and a non-empty shape region.
TEST_F(ElementSampleTest, ElementsHaveModelsPicturesAndGlassOrMirrorLayers) {
    TElemBase base(AddDefaultDatabaseEntry(databases));
    int glass = 0, mirrors = 0;
    for (TElement* element : base.Elements()) {
        const std::string& name = element->BaseData()->name;
        ASSERT_NE(element->Model(), nullptr) << name;
        ASSERT_TRUE(element->LoadPreview(64, 64)) << name;
        // The larger side of the preview must not exceed the 64-pixel box that was asked for.
        EXPECT_LE(std::max(element->Preview()->Width(), element->Preview()->Height()), 64);
        ASSERT_NE(element->PlanPicture(), nullptr) << name;
        auto large = element->LoadLargePreview();
        ASSERT_TRUE(large) << name;
        glass += element->Model()->HasGlassLayer();
        for (const auto& layer : element->Model()->layers)
            mirrors += IsMirrorLayerName(layer->Name());
        // The model's target width must match the catalogue width within 1.
        EXPECT_NEAR(element->Model()->targetSize.x, element->BaseData()->width, 1) << name;
        // A placed element draws its plan bitmap from the plan picture.
        TElementEx placed(element);
        placed.x = placed.y = 500;
        EXPECT_NE(placed.PlanBitmap(0.1f), nullptr) << name;
        EXPECT_FALSE(placed.ShapeRegion()->IsEmpty()) << name;
    }
    // Across all models there must be at least five with a glass layer and at least two mirror
    // layers in total.
    EXPECT_GE(glass, 5);
    EXPECT_GE(mirrors, 2);
    // Element 142's files lie only in its numbered folder.
    EXPECT_TRUE(fs::exists(DataRoot() + "/DATAORV/142/3D/3D.DWX"));
    EXPECT_NE(base.FindElement(142)->Model(), nullptr);
}

TEST_F(ElementSampleTest, CliListsTheCatalogue) {
    // Runs the built CLI as a separate process, with ARDELIO_CONFIG pointing into the test's temp
    // folder.
    const std::string cli = std::string(ARDELIO_BINARY_DIR) + "/src/cli/ardelio-cli";
    const auto result = RunProgram({cli, "catalogue", "list", "--data", DataRoot()},
                                   {"ARDELIO_CONFIG=" + (temp / "config"), "LC_ALL=C"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::string line;
    std::getline(lines, line);
    // The output starts with an eight-digit lowercase hex checksum line, followed by "groups: N"
    // and then exactly N group lines.
    EXPECT_TRUE(std::regex_match(line, std::regex("checksum: [0-9a-f]{8}"))) << line;
    std::getline(lines, line);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex("groups: (\\d+)"))) << line;
    // This count decides how many of the following lines are read as groups, so a wrong count
    // shifts every later check.
    const int groups = std::stoi(m[1]);
    for (int i = 0; i < groups; ++i) {
        std::getline(lines, line);
        EXPECT_TRUE(std::regex_match(line, std::regex("group -?\\d+ parent=-?\\d+ .+"))) << line;
    }
    std::getline(lines, line);
    ASSERT_TRUE(std::regex_match(line, m, std::regex("elements: (\\d+)"))) << line;
    const int elements = std::stoi(m[1]);
    EXPECT_GE(elements, 40);
    // Each element line must carry id, group, a kind from 0 to 3, a three-part size, elevation, a
    // 0 or 1 rests flag, price, model yes or no and a texture count, and it ends with the name.
    const std::regex elementLine(
        "element -?\\d+ group=-?\\d+ kind=[0-3] size=[0-9.]+x[0-9.]+x[0-9.]+ "
        "elevation=[0-9.]+ rests=[01] price=[0-9.]+ model=(yes|no) textures=\\d+ .+");
    bool sawDecimalPrice = false;
    for (int i = 0; i < elements; ++i) {
        std::getline(lines, line);
        EXPECT_TRUE(std::regex_match(line, elementLine)) << line;
        // The trailing space makes 549.99 the whole price, so at least one price must keep its two
        // decimals.
        sawDecimalPrice |= line.find("price=549.99 ") != std::string::npos;
    }
    EXPECT_TRUE(sawDecimalPrice);
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_match(line, std::regex("textures: \\d+"))) << line;
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_match(line, std::regex("layer-links: \\d+"))) << line;
    // Nothing may follow the layer-links line.
    EXPECT_FALSE(std::getline(lines, line));
}

// When orv.db holds text that is not a database, the CLI must exit with 1 and produce empty
// output.
TEST_F(ElementSampleTest, CliFailsWhenTheDatabaseCannotBeLoaded) {
    WriteFile(DataRoot() + "/DATAORV/orv.db", "not a database");
    const std::string cli = std::string(ARDELIO_BINARY_DIR) + "/src/cli/ardelio-cli";
    const auto result =
        RunProgram({cli, "catalogue", "list", "--data", DataRoot()}, {"ARDELIO_CONFIG=" + (temp / "config")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "");
}

}  // namespace
}  // namespace ardelio::testing
