// ardelio-cli export on the example designs: both formats pass the Khronos validator without an
// error, the model's box is the room's to a millimetre, and every laid tile is one material.

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "GltfValidation.h"
#include "RequireGl.h"

namespace {

namespace fs = std::filesystem;
using ardelio::testing::CliOutcome;
using ardelio::testing::ReadWhole;
using ardelio::testing::TempFolder;

// Run points the CLI's data and config at paths inside this test's temporary folder, so every run
// sees only what the test put there.
class ExportCommand : public ::testing::Test {
protected:
    CliOutcome Run(const std::vector<std::string>& args) {
        return ardelio::testing::RunCli(
            args, {"ARDELIO_DATA=" + folder.File("data"), "ARDELIO_CONFIG=" + folder.File("config")});
    }
    // The example script as a project file.
    std::string Project(const std::string& example) {
        // Project runs the design command on an example script and returns the project path even
        // when that run failed; a failed run is then reported again by the export that follows.
        const std::string project = folder.File(example + ".npf");
        const CliOutcome made =
            Run({"design", (fs::path(ARDELIO_SOURCE_DIR) / "examples" / (example + ".json")).string(),
                 "--out", project});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return project;
    }
    TempFolder folder;
};

// The outer box of a room of the editor's shapes along the plan's x and y, in mm.
std::array<double, 2> RoomOuterSize(const CliOutcome& room) {
    // Matches entries such as "outer-start=(0, 0)" or "outer-end=3450;2600": two numbers after the
    // name, with an optional opening parenthesis and separated by spaces, commas or semicolons.
    static const std::regex point(R"((?:outer-start|outer-end)=\(?(-?[0-9.]+)[ ,;]+(-?[0-9.]+))");
    // Lows start at the largest double and highs at the lowest, so the first matched point sets
    // both for each axis.
    double low[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double high[2] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (auto it = std::sregex_iterator(room.out.begin(), room.out.end(), point);
         it != std::sregex_iterator(); ++it)
        for (int axis = 0; axis < 2; ++axis) {
            const double v = std::stod((*it)[axis + 1].str());
            low[axis] = std::min(low[axis], v);
            high[axis] = std::max(high[axis], v);
        }
    // For example, outer points with x from −10 to 3440 give a width of 3450 mm.
    return {high[0] - low[0], high[1] - low[1]};
}

// The model's box over every position accessor (the exporter leaves nodes untransformed), in mm.
std::array<double, 3> ModelSize(const tinygltf::Model& model) {
    // any marks whether a primitive has been seen yet; the first one seeds low and high with its
    // own accessor bounds, and later ones only widen them.
    std::array<double, 3> low{}, high{};
    bool any = false;
    for (const auto& node : model.nodes) {
        // The box is taken from the accessors' min and max alone, which only equals the scene's
        // box while nodes carry no matrix, translation or rotation.
        EXPECT_TRUE(node.matrix.empty() && node.translation.empty() && node.rotation.empty());
        for (const auto& primitive : model.meshes.at(node.mesh).primitives) {
            const auto& accessor = model.accessors.at(primitive.attributes.at("POSITION"));
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] =
                    any ? std::min(low[axis], accessor.minValues.at(axis)) : accessor.minValues.at(axis);
                high[axis] =
                    any ? std::max(high[axis], accessor.maxValues.at(axis)) : accessor.maxValues.at(axis);
            }
            any = true;
        }
    }
    // Accessor values are in metres; the room is compared in millimetres.
    return {(high[0] - low[0]) * 1000, (high[1] - low[1]) * 1000, (high[2] - low[2]) * 1000};
}

TEST_F(ExportCommand, ExamplesExportValidModelsOfTheRoomsSize) {
    for (const std::string example : {"bathroom", "kitchen"}) {
        SCOPED_TRACE(example);
        const nlohmann::json script = nlohmann::json::parse(
            ReadWhole((fs::path(ARDELIO_SOURCE_DIR) / "examples" / (example + ".json")).string()));
        const std::string project = Project(example);
        std::string dims;
        // The script's dims array is joined with commas, e.g. [450, 450, 0, 0, 0] becomes
        // "450,450,0,0,0", the form the room command takes.
        for (const auto& d : script["room"]["dims"])
            dims += (dims.empty() ? "" : ",") + std::to_string(d.get<int>());
        const CliOutcome room =
            Run({"room", "--shape", std::to_string(script["room"]["shape"].get<int>()), "--dims", dims});
        ASSERT_EQ(room.exitCode, 0) << room.err;
        const auto outer = RoomOuterSize(room);

        for (const std::string extension : {".glb", ".gltf"}) {
            SCOPED_TRACE(extension);
            const std::string out = folder.File(example + extension);
            const CliOutcome exported = Run({"export", project, out});
            // An export that failed and names OpenGL means the machine has no context to draw
            // with, so the test skips rather than fails.
            if (exported.exitCode != 0 && exported.err.find("OpenGL") != std::string::npos)
                ARDELIO_SKIP_WITHOUT_GL() << exported.err;
            ASSERT_EQ(exported.exitCode, 0) << exported.err;
            EXPECT_NE(exported.out.find("saved: " + out), std::string::npos) << exported.out;

            const auto validation = ardelio::testing::ValidateGltf(out);
            ASSERT_TRUE(validation.ran) << validation.report;
            EXPECT_EQ(validation.errors, 0) << validation.report;

            tinygltf::Model model;
            tinygltf::TinyGLTF loader;
            std::string error, warning;
            ASSERT_TRUE(extension == ".glb" ? loader.LoadBinaryFromFile(&model, &error, &warning, out)
                                            : loader.LoadASCIIFromFile(&model, &error, &warning, out))
                << error;
            // Width along x, the walls' height up y, depth along z.
            const auto size = ModelSize(model);
            EXPECT_NEAR(size[0], outer[0], 1.0);
            // The height of the walls is expected to be 2600 mm for both examples, whatever their
            // plan size.
            EXPECT_NEAR(size[1], 2600, 1.0);
            EXPECT_NEAR(size[2], outer[1], 1.0);

            // Walls, the floor and every element are nodes; every laid tile is one material with its
            // picture.
            EXPECT_GE(model.nodes.size(), script["elements"].size() + 2);
            // A set so that a tile laid on several surfaces is checked once, and must still appear
            // as exactly one material.
            std::set<std::string> tiles;
            for (const auto& tile : script["tiles"])
                tiles.insert(tile["tile"].get<std::string>());
            for (const auto& tile : tiles) {
                const auto count = std::count_if(model.materials.begin(), model.materials.end(),
                                                 [&](const tinygltf::Material& m) { return m.name == tile; });
                EXPECT_EQ(count, 1) << tile;
                const auto material =
                    std::find_if(model.materials.begin(), model.materials.end(),
                                 [&](const tinygltf::Material& m) { return m.name == tile; });
                if (material != model.materials.end()) {
                    // The single material of a tile must reference a texture, i.e. its picture was
                    // exported with it.
                    EXPECT_GE(material->pbrMetallicRoughness.baseColorTexture.index, 0) << tile;
                }
            }
        }
    }
}

// Argument errors end with exit code 2 before any project is read; the .obj case shows the
// extension is checked before the unreadable project. Projects that cannot be loaded end with exit
// code 1.
TEST_F(ExportCommand, WrongArgumentsAndUnreadableProjectsLeaveNoModel) {
    const std::string earlier = folder.Write("earlier.glb", "earlier");
    const std::string notProject = folder.Write("not.npf", "not a project");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"export"}, 2, "Usage: ardelio-cli export"},
        {{"export", notProject}, 2, "Usage: ardelio-cli export"},
        {{"export", notProject, folder.File("x.obj")}, 2, ".glb or .gltf"},
        {{"export", notProject, earlier, "--frobnicate"}, 2, "unexpected argument --frobnicate"},
        {{"export", folder.File("missing.npf"), earlier}, 1, "not loaded"},
        {{"export", notProject, earlier}, 1, "not loaded"},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = Run(c.args);
        // Only the loading cases get far enough to need OpenGL, so only they may skip for its
        // lack.
        if (c.exitCode == 1 && outcome.err.find("OpenGL") != std::string::npos)
            ARDELIO_SKIP_WITHOUT_GL() << outcome.err;
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.args.back() << ": " << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    }
    // None of the failing runs may overwrite the existing model or create the refused .obj file.
    EXPECT_EQ(ReadWhole(earlier), "earlier");
    EXPECT_FALSE(fs::exists(folder.File("x.obj")));
}

}  // namespace
