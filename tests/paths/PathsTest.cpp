/*
 * Tests the path helpers and the swappable UI hooks. SafeJoin must refuse any name that leaves its
 * folder, and the case-blind lookups must match Polish letters without folding them to ASCII. The
 * data and config folders are chosen by precedence: an explicit setter, then the program's own
 * variable, then the XDG variable, then HOME. These tests change the process environment through
 * ScopedEnv and change global settings and hooks, and they restore each one before returning so
 * that later tests see the usual state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "GlobalClasses/TempFolder.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"

namespace ardelio {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Sets (or with nullptr removes) an environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is saved before anything is changed so that the destructor can put it back.
    // Only the name pointer is kept, so the string passed in must outlive the object; every caller
    // here passes a literal.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // A variable that was absent at construction is unset again rather than set to an empty
    // string.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    // An empty optional records that the variable was absent, which is not the same as a variable
    // set to an empty value.
    std::optional<std::string> old_;
};

TEST(Paths, SafeJoinRefusesNamesThatLeaveTheFolder) {
    // Backslashes count as separators, and "." parts and doubled separators collapse away. A ".."
    // inside a name is kept, but a ".." part that climbs out is refused. Empty names, absolute
    // paths, drive letters and names that resolve to the folder itself give nullopt.
    const struct {
        const char* name;
        std::optional<std::string> joined;
    } cases[] = {
        {"TILES/a.jpg", "/data/TILES/a.jpg"},
        {"TILES\\TILESPICT\\b.jpg", "/data/TILES/TILESPICT/b.jpg"},
        {"./x//y.db", "/data/x/y.db"},
        {"a..b.db", "/data/a..b.db"},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"\\windows\\x", std::nullopt},
        {"C:\\x.db", std::nullopt},
        {"../x.db", std::nullopt},
        {"TILES/../../x.db", std::nullopt},
        {"TILES\\..\\x.db", std::nullopt},
        {".", std::nullopt},
        {"./", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeJoin("/data", c.name), c.joined) << c.name;
    // A trailing slash on the folder is not doubled in the result.
    EXPECT_EQ(SafeJoin("/data/", "a.db"), "/data/a.db");
    // The explicit length keeps the embedded NUL, which a plain C string would cut off; a name
    // holding NUL is refused.
    EXPECT_EQ(SafeJoin("/data", std::string("a\0b", 3)), std::nullopt);
}

TEST(Paths, FindFileIgnoringCaseKnowsPolishLetters) {
    const TempFolder folder;
    fs::create_directories(folder.Path() / "TILES" / "Łazienka");
    folder.Write("TILES/Łazienka/Żółta.JPG", "x");
    folder.Write("exact.db", "x");
    const std::string root = folder.Path().string();
    const std::string expected = root + "/TILES/Łazienka/Żółta.JPG";
    // The found path carries the names' spelling on disk, not the spelling asked for. Backslashes
    // are accepted as separators, and letters with diacritics match only their own upper or lower
    // case.
    const struct {
        const char* name;
        std::optional<std::string> found;
    } cases[] = {
        {"TILES/Łazienka/Żółta.JPG", expected},
        {"tiles/łazienka/żółta.jpg", expected},
        {"Tiles\\ŁAZIENKA\\ŻÓŁTA.jpg", expected},
        {"exact.db", root + "/exact.db"},
        {"EXACT.DB", root + "/exact.db"},
        {"tiles/lazienka/zolta.jpg", std::nullopt},  // no letter stands for another
        {"tiles/łazienka", std::nullopt},            // a folder is not a file
        {"missing.db", std::nullopt},
        {"../exact.db", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindFileIgnoringCase(root, c.name), c.found) << c.name;
}

// Takes a whole path. The part that exists exactly is kept, and only the rest is looked up without
// regard to case; a missing folder part gives nullopt.
TEST(Paths, FindPathIgnoringCaseBelowTheDeepestExistingFolder) {
    const TempFolder folder;
    fs::create_directories(folder.Path() / "kolory" / "Drewno");
    folder.Write("kolory/Drewno/Dąb.JPG", "x");
    const std::string root = folder.Path().string(), expected = root + "/kolory/Drewno/Dąb.JPG";
    const struct {
        std::string path;
        std::optional<std::string> found;
    } cases[] = {
        {expected, expected},
        {root + "/kolory/drewno/dąb.jpg", expected},
        {root + "/kolory/DREWNO/DĄB.jpg", expected},
        {root + "/kolory/drewno/buk.jpg", std::nullopt},
        {root + "/brak/drewno/dąb.jpg", std::nullopt},
        {root + "/kolory/drewno", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPathIgnoringCase(c.path), c.found) << c.path;
}

TEST(Paths, DataRootAndConfigDirPrecedence) {
    // HOME stays fixed for all three blocks. Each inner block's ScopedEnv objects restore their
    // variables when the block ends.
    const ScopedEnv home("HOME", "/home/u");
    {
        const ScopedEnv data("ARDELIO_DATA", nullptr), xdg("XDG_DATA_HOME", nullptr);
        const ScopedEnv config("ARDELIO_CONFIG", nullptr), xdgConfig("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(DataRoot(), "/home/u/.local/share/ardelio");
        EXPECT_EQ(ConfigDir(), "/home/u/.config/ardelio");
    }
    {
        const ScopedEnv data("ARDELIO_DATA", nullptr), xdg("XDG_DATA_HOME", "/xdg/data");
        const ScopedEnv config("ARDELIO_CONFIG", nullptr), xdgConfig("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(DataRoot(), "/xdg/data/ardelio");
        EXPECT_EQ(ConfigDir(), "/xdg/config/ardelio");
    }
    {
        const ScopedEnv data("ARDELIO_DATA", "/opt/catalogue/"), xdg("XDG_DATA_HOME", "/xdg/data");
        const ScopedEnv config("ARDELIO_CONFIG", "/etc/ardelio//"),
            xdgConfig("XDG_CONFIG_HOME", "/xdg/config");
        EXPECT_EQ(DataRoot(), "/opt/catalogue");
        EXPECT_EQ(ConfigDir(), "/etc/ardelio");
        SetDataRoot("/given/by/--data/");
        SetConfigDir("/given/config");
        EXPECT_EQ(DataRoot(), "/given/by/--data");
        EXPECT_EQ(ConfigDir(), "/given/config");
        // An empty string clears the override, so the environment rules apply again. Without this,
        // the global override would leak into later tests.
        SetDataRoot("");
        SetConfigDir("");
        EXPECT_EQ(DataRoot(), "/opt/catalogue");
        EXPECT_EQ(ConfigDir(), "/etc/ardelio");
    }
}

TEST(UiHooks, ScriptedHooksAnswerAndRecord) {
    auto scripted = std::make_unique<ScriptedUiHooks>();
    ScriptedUiHooks* hooks = scripted.get();
    hooks->answer = MessageResult::No;
    // A default hooks object is always installed, so the previous one is never null, and the test
    // keeps it to put back at the end.
    auto previous = InstallUiHooks(std::move(scripted));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(&Ui(), hooks);

    // With Ok as the only button, the result is Ok whatever the scripted answer. With Yes and No
    // buttons, the scripted No comes back.
    EXPECT_EQ(Ui().ShowMessage("Plik jest uszkodzony !", "UWAGA", MessageIcon::Error, MessageButtons::Ok),
              MessageResult::Ok);
    EXPECT_EQ(Ui().ShowMessage("Czy na pewno?", "UWAGA", MessageIcon::Question, MessageButtons::YesNo),
              MessageResult::No);
    Ui().ProcessPendingEvents();
    Ui().SetMeterText("Pobieranie");
    ASSERT_EQ(hooks->shown.size(), 2u);
    EXPECT_EQ(hooks->shown[0].text, "Plik jest uszkodzony !");
    EXPECT_EQ(hooks->shown[1].icon, MessageIcon::Question);
    EXPECT_EQ(hooks->pendingEventCalls, 1);
    EXPECT_EQ(hooks->meterText, "Pobieranie");

    // Installing nothing restores a default that answers Yes.
    InstallUiHooks(nullptr);
    EXPECT_NE(&Ui(), hooks);
    EXPECT_EQ(Ui().ShowMessage("?", "UWAGA", MessageIcon::Question, MessageButtons::YesNo),
              MessageResult::Yes);
    // Reinstalls the original hooks so that later tests do not run against the default.
    InstallUiHooks(std::move(previous));
}

}  // namespace
}  // namespace ardelio
