// ardelio-cli render-model run as a user would: a model file in, a JPEG of the asked size out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "RequireGl.h"
#include "platform/Jpeg.h"
#include "view3d/DwxWriter.h"
#include "view3d/OffscreenContext.h"
#include "view3d/SceneSamples.h"

namespace ardelio {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder in the system temp directory named after the process id. It is made in
// SetUp and removed, with everything in it, in TearDown.
class RenderModel : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("ardelio-render-model-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Prepends the subcommand and returns only the CLI's exit code. args is taken by value, so the
    // caller's list is not changed.
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "render-model");
        return testing::RunCli(args).exitCode;
    }

    // Writes a 600 × 500 × 850 box named szafka to the same path on every call, so later calls
    // overwrite it. A failed save is recorded, but the path is still returned.
    std::string Model() {
        auto box = MakeBoxObject("szafka", Vector3f{600, 500, 850}, Vector3f{1, 1, 1}, 2);
        const std::string path = (folder_ / "szafka.dwx").string();
        EXPECT_TRUE(SaveDwxFile(*box, path, true));
        return path;
    }

    fs::path folder_;
};

TEST_F(RenderModel, DrawsTheModelAtTheAskedSize) {
    std::string why;
    // The 8 × 8 offscreen context is only a probe. Without one the test is skipped and the reason
    // is given.
    if (!OffscreenGLContext::Create(8, 8, &why))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL context: " << why;
    const std::string out = (folder_ / "szafka.jpg").string();
    ASSERT_EQ(Run({Model(), out, "--size", "240x180"}), 0);
    JpegImage jpeg;
    ASSERT_TRUE(jpeg.LoadFromFile(out));
    EXPECT_EQ(jpeg.Width(), 240);
    EXPECT_EQ(jpeg.Height(), 180);
    Bitmap picture;
    ASSERT_TRUE(jpeg.ToBitmap(picture));
    // The model stands in the middle, lit; the floor around it is grey.
    const Colour centre = picture.Pixel(120, 90);
    // The three channels at the centre must sum above 120, an average above 40.
    EXPECT_GT(RedOf(centre) + GreenOf(centre) + BlueOf(centre), 3 * 40);

    // Without --size the picture comes out 800 × 600.
    ASSERT_EQ(Run({Model(), out}), 0);
    ASSERT_TRUE(jpeg.LoadFromFile(out));
    EXPECT_EQ(jpeg.Width(), 800);
    EXPECT_EQ(jpeg.Height(), 600);
}

TEST_F(RenderModel, WrongArgumentsAndUnreadableModels) {
    const std::string out = (folder_ / "x.jpg").string();
    // Argument errors expect exit code 2: no arguments, no output path, --size without a value, a
    // zero width, no height, and a width of 9000. A model file that does not exist expects 1.
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{"only.dwx"}, 2},
        {{Model(), out, "--size"}, 2},
        {{Model(), out, "--size", "0x10"}, 2},
        {{Model(), out, "--size", "100x"}, 2},
        {{Model(), out, "--size", "9000x100"}, 2},
        {{(folder_ / "missing.dwx").string(), out}, 1},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        EXPECT_EQ(Run(c.args), c.exitCode) << joined;
    }
    // A plain text file stands for an unreadable model and must give 1. After all these failing
    // runs, the output JPEG must not exist.
    std::ofstream(folder_ / "bad.dwx") << "not a model";
    EXPECT_EQ(Run({(folder_ / "bad.dwx").string(), out}), 1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace ardelio
