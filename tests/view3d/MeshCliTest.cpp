/*
 * Runs the built ardelio-cli on a two-layer model saved as gzip and compares its "model info"
 * output and exit codes exactly. It returns 0 on success, 1 for a missing file, and 2 for a
 * missing argument or an unknown subcommand. The test is skipped when the binary cannot be run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "GlobalClasses/TempFolder.h"
#include "MeshTestSupport.h"
#include "RequireGl.h"
#include "view3d/DwxWriter.h"

namespace ardelio {
namespace {

using testing::RunCli;

// The box has area 2·(600·500 + 600·850 + 500·850) = 2470000, and the glass has 300·400 = 120000.
// hidden-edges counts the two cleared edge flags. Colour 1, 128/255, 0 prints as 255,128,0, and a
// layer with no colour set prints 0,0,0.
TEST(MeshCli, ModelInfoPrintsVersionSizeAndLayers) {
    const testing::TempFolder folder;
    const auto& dir = folder.Path();
    const std::string path = (dir / "szafka.dwx").string();

    TObject3D model;
    auto* body = model.AddLayer();
    body->SetName("korpus");
    body->parameters.colour = Vector3f{1, 128 / 255.0f, 0};
    testing::AddBox(*body, 0, 0, 0, 600, 500, 850);
    body->faces[0]->vertices[1].edge = false;
    body->faces[3]->vertices[2].edge = false;
    auto* glass = model.AddLayer();
    glass->SetName("szyba-S");
    glass->AddQuad(testing::P(0, 0, 0), testing::P(300, 0, 0), testing::P(300, 0, 400),
                   testing::P(0, 0, 400));
    ASSERT_TRUE(SaveDwxFile(model, path, true));

    const testing::CliOutcome info = RunCli({"model", "info", path});
    // RunCli gives −1 when it cannot start the binary.
    if (info.exitCode == -1) ARDELIO_SKIP_WITHOUT_GL() << "ardelio-cli is not built";
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.out, "file: " + path +
                            "\nversion: 201\nsize: 600.0 500.0 850.0\nlayers: 2\n"
                            "layer 0: name=korpus colour=255,128,0 faces=6 area=2470000 hidden-edges=2\n"
                            "layer 1: name=szyba-S colour=0,0,0 faces=1 area=120000 hidden-edges=0\n");

    EXPECT_EQ(RunCli({"model", "info", (dir / "brak.dwx").string()}).exitCode, 1);
    EXPECT_EQ(RunCli({"model", "info"}).exitCode, 2);
    EXPECT_EQ(RunCli({"model", "list", "x"}).exitCode, 2);
}

}  // namespace
}  // namespace ardelio
