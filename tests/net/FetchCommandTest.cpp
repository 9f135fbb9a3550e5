// ardelio-cli fetch against the local server and proxy.

#include <gtest/gtest.h>

#include "TestServers.h"

namespace ardelio {
namespace {

using testing::ReadFile;
using testing::WriteFile;

// Each test gets its own temporary folder holding a config file, one served file under root, an
// old local file, and an HTTP server rooted at temp/root that is already running.
class FetchCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fetch passes this folder to the child process through ARDELIO_CONFIG, so the
        // command-line program reads this network setting.
        WriteFile(temp / "config/ardelio.ini", "[network]\nonline=online\n");
        WriteFile(temp / "root/cat/tiles.db", "tiles");
        WriteFile(temp / "local/old.db", "old");
        ASSERT_TRUE(server.Start());
    }
    testing::ProgramResult Fetch(std::vector<std::string> args) {
        // Puts the program path and the "fetch" subcommand in front, so callers give only the URL,
        // the local path and an optional "--proxy host:port".
        args.insert(args.begin(), {std::string(ARDELIO_BINARY_DIR) + "/src/cli/ardelio-cli", "fetch"});
        return testing::RunProgram(args, {"ARDELIO_CONFIG=" + temp.Path() + "/config"});
    }
    std::string Url(const std::string& path) const { return "http://" + server.Host() + path; }

    // temp is declared before server so it exists when server is built from temp / "root"; members
    // are destroyed in reverse, so the server stops before the folder goes.
    testing::TempDir temp;
    testing::TestHttpServer server{temp / "root"};
};

TEST_F(FetchCommandTest, PrintsOkOrFailedAndKeepsTheOldFile) {
    auto result = Fetch({Url("/cat/tiles.db"), temp / "local/new.db"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "ok\n");
    EXPECT_EQ(ReadFile(temp / "local/new.db"), "tiles");
    EXPECT_EQ(server.Requests().back().path, "/cat/tiles.db");

    // A path starting with /404/ makes the test server fail the request: exit code 1, "failed"
    // printed, and the old contents stay.
    result = Fetch({Url("/404/cat/tiles.db"), temp / "local/old.db"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "failed\n");
    EXPECT_EQ(ReadFile(temp / "local/old.db"), "old");
    // An underscore appended to the local path is the backup name; none may be left after a
    // failure.
    EXPECT_FALSE(testing::FileExists(temp / "local/old.db_"));
}

TEST_F(FetchCommandTest, WrongArgumentsGiveUsage) {
    // Each case must exit with code 2 and print nothing: no arguments, a URL without a local path,
    // a non-http scheme, and a proxy given without a port.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {Url("/x")}, {"ftp://host/x", "local"}, {Url("/x"), "local", "--proxy", "noport"}}) {
        const auto result = Fetch(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.output, "");
    }
}

TEST_F(FetchCommandTest, ProxyGivenOnTheCommandLine) {
    testing::TestProxy proxy(temp / "proxy");
    if (!proxy.Start())
        GTEST_SKIP() << "tinyproxy is not installed or did not start (scripts/setup installs it)";
    // The request path is in mixed case, yet the server records it in lower case.
    const auto result = Fetch({Url("/Cat/Tiles.DB"), temp / "local/old.db", "--proxy",
                               "127.0.0.1:" + std::to_string(proxy.Port())});
    EXPECT_EQ(result.output, "ok\n");
    EXPECT_EQ(ReadFile(temp / "local/old.db"), "tiles");
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests().back().path, "/cat/tiles.db");
    // The proxy adds its name to the Via header, so this shows the request really went through it.
    EXPECT_NE(server.Requests().back().via.find("ardelio-test"), std::string::npos);
}

}  // namespace
}  // namespace ardelio
