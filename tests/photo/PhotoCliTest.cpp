// ardelio-cli photo: the examples pictured in a moment look like their long renders, and bad
// arguments are refused with a message.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "CliRunner.h"
#include "RequireGl.h"
#include "photo/PhotoPicture.h"
#include "platform/Jpeg.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder. Run points --data inside it, so the command line never
// touches the user's data root.
class PhotoCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A random suffix keeps test runs that happen at the same time from sharing a folder.
        folder = fs::temp_directory_path() / ("ardelio-photo-cli-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The error_code overload keeps TearDown from throwing when removal fails.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    CliOutcome Run(std::vector<std::string> args) {
        // --data is added after the test's own arguments, so it follows the command and its
        // options.
        args.insert(args.end(), {"--data", (folder / "data").string()});
        return RunCli(args);
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }

    fs::path folder;
};

// Designs a project from each bundled example, renders it with 8 and with 256 samples at the same
// size, and requires the quick picture to resemble the slow one with SSIM above 0.8.
TEST_F(PhotoCliTest, TheExamplesPicturedInAMomentLookLikeTheirLongRenders) {
    for (const std::string name : {"bathroom", "kitchen"}) {
        SCOPED_TRACE(name);
        const std::string project = Path(name + ".npf");
        const CliOutcome design =
            Run({"design", std::string(ARDELIO_SOURCE_DIR "/examples/") + name + ".json", "--out", project});
        // Exit code 1 with "need OpenGL" means this machine has no offscreen OpenGL, so the test
        // is skipped rather than failed.
        if (design.exitCode == 1 && design.err.find("need OpenGL") != std::string::npos)
            ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL here: " << design.err;
        ASSERT_EQ(design.exitCode, 0) << design.err;

        const std::string quick = Path(name + "-quick.jpg"), slow = Path(name + "-slow.jpg");
        const CliOutcome shortRun = Run({"photo", project, quick, "--size", "96x72", "--samples", "8"});
        ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
        // rfind with position 0 returns 0 only when the output starts with the given text.
        EXPECT_EQ(shortRun.out.rfind("samples: 8\nseconds: ", 0), 0u) << shortRun.out;
        EXPECT_NE(shortRun.out.find("\nsaved: " + quick + "\n"), std::string::npos) << shortRun.out;
        const CliOutcome longRun = Run({"photo", project, slow, "--size", "96x72", "--samples", "256"});
        ASSERT_EQ(longRun.exitCode, 0) << longRun.err;

        Bitmap a, b;
        ASSERT_TRUE(ReadJpegFile(quick, a));
        ASSERT_TRUE(ReadJpegFile(slow, b));
        EXPECT_EQ(a.Width(), 96);
        EXPECT_EQ(a.Height(), 72);
        EXPECT_GT(photo::Ssim(a, b), 0.8);
    }
}

// Every malformed argument list exits with code 2, and its message names what was wrong.
TEST_F(PhotoCliTest, RefusesWhatItCannotDo) {
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"photo", "a.npf"}, 2, "wants FILE.npf and the picture to write"},
        {{"photo", "a.npf", "out.bmp"}, 2, "must be .jpg, .jpeg or .png"},
        {{"photo", "a.npf", "out.png", "--samples", "0"}, 2, "--samples wants a whole number"},
        {{"photo", "a.npf", "out.png", "--samples", "2.5"}, 2, "--samples wants a whole number"},
        {{"photo", "a.npf", "out.png", "--seconds", "-1"}, 2, "--seconds wants a number"},
        {{"photo", "a.npf", "out.png", "--seconds", "1", "--samples", "4"}, 2, "exclude each other"},
        {{"photo", "a.npf", "out.png", "--sun", "90"}, 2, "--sun wants AZIMUTH,ELEVATION"},
        {{"photo", "a.npf", "out.png", "--size", "0x5"}, 2, "--size wants WxH"},
    };
    for (const auto& c : cases) {
        const CliOutcome outcome = Run(c.args);
        EXPECT_EQ(outcome.exitCode, c.code) << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
    // A project file that does not exist gives exit code 1. Its message is checked only when the
    // error does not report a lack of OpenGL.
    const CliOutcome missing = Run({"photo", Path("none.npf"), Path("out.png"), "--samples", "1"});
    EXPECT_EQ(missing.exitCode, 1);
    if (missing.err.find("no OpenGL") == std::string::npos) {
        EXPECT_NE(missing.err.find("none.npf: not loaded"), std::string::npos) << missing.err;
    }
}

}  // namespace
}  // namespace ardelio::testing
