// ardelio-cli plan through the built program: drops as the plan does them, the pictures it saves
// and its exit codes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "SceneTestSupport.h"
#include "platform/Jpeg.h"

namespace ardelio::testing {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string output;  // standard output, then standard error
};

// ardelio-cli plan with the test's data root and settings.
CliRun Plan(std::vector<std::string> args) {
    args.insert(args.begin(), "plan");
    const CliOutcome outcome = RunCli(
        args, {"ARDELIO_DATA=" + DataRoot(), "ARDELIO_CONFIG=" + DataRoot() + "/../config", "LC_ALL=C"});
    return {outcome.exitCode, outcome.out + outcome.err};
}

std::string Out(const std::string& name) {
    return (std::filesystem::path(DataRoot()).parent_path() / name).string();
}

TEST(PlanCommand, DropsElementsAsThePlanDoesAndSavesThePictures) {
    ASSERT_TRUE(SampleDataEnvironment::Available());
    const std::string png = Out("plan.png"), jpg = Out("plan3d.jpg");
    // A door in the top wall, a cabinet in the room, a door in the middle of the room (refused),
    // a cabinet beyond the walls (refused) and an element the catalogue does not have.
    const CliRun run =
        Plan({png, "--shape", "0", "--dims", "450,400", "--place", "172,1500,-75", "--place", "102,600,600,0",
              "--place", "172,2250,2000", "--place", "102,-400,600", "--place", "999999,1,1", "--3d", jpg});
    EXPECT_EQ(run.exitCode, 1) << run.output;  // the unknown element
    EXPECT_NE(run.output.find("plan: 1000x800 scale=0.1500 offset=162.5,100.0\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("element 0: id=172 kind=3 at=387,88 angle=0 placed wall=0 Drzwi 80\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("element 1: id=102 kind=0 at=252,190 angle=0 placed Szafka dolna 60\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("element 2: id=172 kind=3 at=500,400 refused\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("element 3: id=102 kind=0 at=102,190 refused\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("element 4: id=999999 unknown\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(png + " 1000x800\n"), std::string::npos) << run.output;
    ASSERT_TRUE(std::filesystem::exists(png));
    if (run.output.find("no offscreen OpenGL") == std::string::npos) {
        // Floor, its dark copy, four walls and the two elements placed.
        EXPECT_NE(run.output.find(jpg + " 8 objects\n"), std::string::npos) << run.output;
        EXPECT_TRUE(std::filesystem::exists(jpg));
    }
}

TEST(PlanCommand, WrongArgumentsAndUnwritablePictures) {
    ASSERT_TRUE(SampleDataEnvironment::Available());
    const std::string picture = Out("a.png");
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{picture}, 2},
        {{"--shape", "0"}, 2},
        {{picture, "--shape", "4"}, 2},
        {{picture, "--shape", "0", "--dims", "450,x"}, 2},
        {{picture, "--shape", "0", "--place", "1,2"}, 2},
        {{picture, "--shape", "0", "--size", "10x10"}, 2},
        {{picture, "--shape", "0", "--bogus"}, 2},
        {{Out("missing/dir/a.png"), "--shape", "0"}, 1},
        {{picture, "--shape", "2"}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plan(c.args).exitCode, c.exitCode) << ::testing::PrintToString(c.args);
}

}  // namespace
}  // namespace ardelio::testing
