// ardelio-cli import-model, and an imported element in the catalogue list, a design, its
// project file and its bill.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "CliRunner.h"
#include "ModelFixtures.h"
#include "catalogue/ModelImport.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Each test runs the CLI with its own data and config folders under a random temp folder, so
// imports never reach a real catalogue and runs never share one.
class ImportModelCommand : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ardelio-import-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    CliOutcome Run(const std::vector<std::string>& args) {
        // The two variables point the CLI at the test's folders; every command in these tests goes
        // through here.
        return RunCli(args, {"ARDELIO_DATA=" + (folder / "data").string(),
                             "ARDELIO_CONFIG=" + (folder / "config").string()});
    }
    // Writes a 60 × 80 × 40 box with a picture-textured body material and a plain grey handle
    // material; each call rewrites the same files and returns the same path.
    std::string Box() {
        WriteTexturePicture(folder / "models/okleina.bmp", RgbColour(180, 140, 90), RgbColour(170, 130, 80),
                            false);
        return WriteBoxObj(folder / "models", "szafka", 60, 80, 40,
                           {{"korpus", 1, 1, 1, "okleina.bmp"}, {"uchwyt", 0.3, 0.3, 0.3}});
    }
    fs::path folder;
};

TEST_F(ImportModelCommand, ImportsAndListsTheElementAfterTheCataloguesOwn) {
    // This listing, taken before any import, supplies the catalogue's own group lines that the
    // later listing is compared with.
    const CliOutcome before = Run({"catalogue", "list"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    // Before any import the user group is not listed at all.
    EXPECT_EQ(before.out.find("Moje modele"), std::string::npos);

    // 60 × 80 × 40 units are centimetres: 600 wide, 400 deep, 800 high.
    const CliOutcome imported = Run({"import-model", Box(), "--price", "450.5"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The size printed is width × depth × height in millimetres, with the file's y taken as
    // height.
    EXPECT_EQ(imported.out, "imported: 2000000001 szafka 600x400x800\n");
    const CliOutcome named =
        Run({"import-model", Box(), "--name", "Szafka wisząca", "--size", "800x350x700.5", "--kind", "1",
             "--elevation", "1400", "--data", (folder / "data").string()});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    // The second element's id is 2000000004, not the next number after the first element's
    // 2000000001.
    EXPECT_EQ(named.out, "imported: 2000000004 Szafka wisząca 800x350x700.5\n");

    const CliOutcome after = Run({"catalogue", "list"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    // The catalogue's own lines come first and unchanged, counts aside.
    const auto groupsAt = before.out.find("groups: "), elementsAt = before.out.find("elements: ");
    ASSERT_NE(groupsAt, std::string::npos);
    // ownGroups is the text from the line after the groups header up to the elements header, that
    // is, the catalogue's own group lines without the header and its count.
    const std::string ownGroups = before.out.substr(before.out.find('\n', groupsAt) + 1,
                                                    elementsAt - before.out.find('\n', groupsAt) - 1);
    // The user group must follow those lines directly, just before the elements header, with the
    // id 2000000000 and parent 0.
    EXPECT_NE(after.out.find(ownGroups + "group 2000000000 parent=0 Moje modele\nelements: "),
              std::string::npos)
        << after.out;
    // By name as the catalogue sorts, byte by byte.
    EXPECT_NE(
        after.out.find("element 2000000004 group=2000000000 kind=1 size=800x350x700.5 elevation=1400 "
                       "rests=0 price=0 model=yes textures=2 Szafka wisząca\n"
                       "element 2000000001 group=2000000000 kind=0 size=600x400x800 elevation=0 rests=0 "
                       "price=450.5 model=yes textures=2 szafka\ntextures: "),
        std::string::npos)
        << after.out;
}

TEST_F(ImportModelCommand, AProjectWithAnImportedElementSavesLoadsAndBillsIt) {
    const CliOutcome imported = Run({"import-model", Box(), "--name", "Komoda", "--price", "1200"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    // The design places the imported element by its id in a 300 × 250 room; the remaining room
    // dims are zero.
    WriteText(folder / "design.json",
              R"({"room": {"shape": 0, "dims": [300, 250, 0, 0, 0]},
                  "elements": [{"id": 2000000001, "x": 1000, "y": 1000, "angle": 0, "elevation": 0}]})");
    const std::string project = (folder / "pokoj.npf").string();
    // The design's project file is written to pokoj.npf, which info, report and render all read
    // back.
    const CliOutcome design = Run({"design", (folder / "design.json").string(), "--out", project});
    ASSERT_EQ(design.exitCode, 0) << design.err << design.out;
    const CliOutcome info = Run({"project", "info", project});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("Komoda"), std::string::npos) << info.out;
    const CliOutcome report = Run({"report", project});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("Komoda"), std::string::npos) << report.out;
    // The --price given at import must appear in the bill.
    EXPECT_NE(report.out.find("1200"), std::string::npos) << report.out;
    const CliOutcome render = Run({"render", project, (folder / "pokoj.jpg").string(), "--size", "160x120"});
    // Only the exit code is checked; the rendered picture is not inspected.
    EXPECT_EQ(render.exitCode, 0) << render.err;

    // Renamed, the element is still the project's.
    std::string error;
    // The rename goes straight to the data folder, bypassing the CLI; the unchanged project file
    // then reports the new name, so the name comes from the catalogue.
    ASSERT_TRUE(RenameUserElement((folder / "data").string(), 2000000001, "Komoda dębowa", error)) << error;
    const CliOutcome renamed = Run({"report", project});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.err;
    EXPECT_NE(renamed.out.find("Komoda dębowa"), std::string::npos) << renamed.out;
    // Deleted, it is left out as any element the catalogue no longer has.
    ASSERT_TRUE(DeleteUserElement((folder / "data").string(), 2000000001, error)) << error;
    const CliOutcome deleted = Run({"report", project});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    // The report still succeeds after the deletion and simply lacks the element.
    EXPECT_EQ(deleted.out.find("Komoda"), std::string::npos) << deleted.out;
}

TEST_F(ImportModelCommand, AMissingPictureIsAWarningAUnitIsTakenAndTheElementIsPlacedByItsId) {
    // In decimetres 5.267 × 5.733 × 6.048 becomes 527 wide, 605 deep from the file's z and 573
    // high from its y, rounded to whole millimetres.
    WriteBoxObj(folder / "models", "fotel", 5.267, 5.733, 6.048,
                {{"obicie", 0.5, 0.1, 0.1, "C:\\x\\brak.jpg"}});
    const CliOutcome imported = Run({"import-model", (folder / "models/fotel.obj").string(), "--unit", "dm"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "imported: 2000000001 fotel 527x605x573\n");
    // The picture path points at another machine's drive; its absence is only a warning on stderr,
    // and the import still succeeds.
    EXPECT_NE(imported.err.find("warning: the texture picture C:\\x\\brak.jpg is missing"), std::string::npos)
        << imported.err;
    const CliOutcome plan = Run({"plan", (folder / "plan.png").string(), "--shape", "0", "--dims", "300,250",
                                 "--place", "2000000001,1000,1000"});
    ASSERT_EQ(plan.exitCode, 0) << plan.err;
    EXPECT_NE(plan.out.find("2000000001"), std::string::npos) << plan.out;
    EXPECT_NE(plan.out.find("placed"), std::string::npos) << plan.out;
    // 2147483648 is one above the largest signed 32-bit value, and placing it must end with a
    // nonzero exit.
    EXPECT_NE(Run({"plan", (folder / "plan.png").string(), "--shape", "0", "--place", "2147483648,1000,1000"})
                  .exitCode,
              0);
}

TEST_F(ImportModelCommand, BadFilesAndArgumentsWriteNothing) {
    // zepsuty has a vertex with two coordinates and a face pointing at vertices that do not exist.
    WriteText(folder / "models/zepsuty.obj", "v 1 1\nf 7 8 9\n");
    // The temporary stream creates an empty file and closes it at once.
    std::ofstream(folder / "models/pusty.obj");
    // plaski's only triangle lies in the plane y = 0, so it has no height.
    WriteText(folder / "models/plaski.obj", "v 0 0 0\nv 1 0 0\nv 1 0 1\nf 1 2 3\n");
    // An armchair drawn in units of about 14 cm: in metres it would be over 5 m each way.
    WriteBoxObj(folder / "models", "wielki", 5.267, 5.733, 6.048, {});
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const std::string models = (folder / "models").string();
    // In these cases, missing, malformed or conflicting arguments exit with 2, while files that
    // cannot be used and values the import refuses exit with 1.
    const Case cases[] = {
        {{"import-model"}, 2, "missing model file"},
        {{"import-model", models + "/pusty.obj", "--size", "10x10"}, 2, "--size wants WxDxH"},
        {{"import-model", models + "/pusty.obj", "--kind", "5"}, 2, "--kind"},
        {{"import-model", models + "/pusty.obj", "--price"}, 2, "wants a value"},
        {{"import-model", models + "/nie_ma.obj"}, 1, "there is no model file"},
        {{"import-model", models + "/pusty.obj"}, 1, "is empty"},
        {{"import-model", models + "/zepsuty.obj"}, 1, "cannot be read"},
        {{"import-model", models + "/plaski.obj"}, 1, "no size"},
        {{"import-model", models + "/wielki.obj"}, 1, "--unit dm: 527x605x573 mm"},
        {{"import-model", models + "/wielki.obj", "--unit", "ft"}, 2, "--unit wants m, dm, cm, in or mm"},
        {{"import-model", models + "/wielki.obj", "--unit", "dm", "--size", "1x1x1"}, 2, "not both"},
        {{"import-model", Box(), "--size", "0x10x10"}, 1, "between 1 and 20000"},
        {{"import-model", Box(), "--name", " "}, 1, "needs a name"},
    };
    for (const Case& c : cases) {
        const CliOutcome outcome = Run(c.args);
        // The last argument identifies the failing case in the output.
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.args.back() << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
        // Nothing on stdout means no case printed an imported line.
        EXPECT_TRUE(outcome.out.empty());
    }
    // Across every failing case the user database was never created.
    EXPECT_FALSE(fs::exists(folder / "data/MOJE_MODELE/moje.db"));
}

}  // namespace
}  // namespace ardelio::testing
