/*
 * Tests the recent-projects list. It covers the pure list functions WithRecentProject and
 * WithoutMissing, and the stored list kept in the settings under kRecentSection with keys file1,
 * file2 and so on. The fixture points the config and state directories into a temporary folder for
 * each test and resets them afterwards, so nothing written here touches the real settings. Project
 * creates a real one-byte file, so its path survives the existence check when the list is read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "GlobalClasses/TempFolder.h"
#include "platform/Paths.h"
#include "platform/RecentProjects.h"
#include "platform/Settings.h"

namespace ardelio {
namespace {

using List = std::vector<std::string>;

TEST(RecentProjects, NewestFirstOnceEachAtMostEight) {
    const struct {
        List before;
        std::string added;
        List after;
    } cases[] = {
        {{}, "/a.npf", {"/a.npf"}},
        {{"/a.npf", "/b.npf"}, "/c.npf", {"/c.npf", "/a.npf", "/b.npf"}},
        {{"/a.npf", "/b.npf", "/c.npf"}, "/b.npf", {"/b.npf", "/a.npf", "/c.npf"}},
        {{"/a.npf"}, "/x/../a.npf", {"/a.npf"}},
        {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"},
         "/9",
         {"/9", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
        {{"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"},
         "/8",
         {"/8", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}},
    };
    // Adding puts the path first and removes any earlier copy. It normalises "..", so /x/../a.npf
    // equals /a.npf, and trims the list to eight entries. Re-adding the eighth entry only moves it
    // to the front.
    for (const auto& c : cases)
        EXPECT_EQ(WithRecentProject(c.before, c.added), c.after) << c.added;
    // A relative name is made absolute.
    const List relative = WithRecentProject({}, "pokoj.npf");
    ASSERT_EQ(relative.size(), 1u);
    // The relative name is resolved to an absolute path beginning with '/' and ending in the given
    // name.
    EXPECT_EQ(relative[0].front(), '/');
    EXPECT_TRUE(relative[0].ends_with("/pokoj.npf"));
}

TEST(RecentProjects, MissingFilesAreDropped) {
    const List list = {"/a", "/b", "/c", "/d"};
    // The predicate says whether a path still exists; the survivors keep their order.
    EXPECT_EQ(WithoutMissing(list, [](const std::string& path) { return path != "/b" && path != "/d"; }),
              (List{"/a", "/c"}));
}

class RecentProjectsStore : public ::testing::Test {
protected:
    void SetUp() override {
        SetConfigDir(folder.File("config"));
        SetStateDir(folder.File("state"));
    }
    void TearDown() override {
        // Empty strings reset both directories after each test.
        SetConfigDir("");
        SetStateDir("");
    }
    std::string Project(const std::string& name) {
        const std::string path = folder.File(name);
        std::ofstream(path) << "x";
        return path;
    }
    testing::TempFolder folder;
};

TEST_F(RecentProjectsStore, KeptInTheSettingsAndPrunedWhenRead) {
    EXPECT_TRUE(RecentProjects().empty());
    List expected;
    for (int i = 1; i <= 10; ++i) {
        const std::string path = Project("p" + std::to_string(i) + ".npf");
        ASSERT_TRUE(RememberRecentProject(path));
        expected.insert(expected.begin(), path);
    }
    // After ten additions only the eight newest remain, newest first.
    expected.resize(8);
    EXPECT_EQ(RecentProjects(), expected);
    // The newest path is stored under file1.
    EXPECT_EQ(ReadSetting(kRecentSection, "file1", ""), expected[0]);

    std::filesystem::remove(expected[1]);
    std::filesystem::remove(expected[5]);
    const List pruned = {expected[0], expected[2], expected[3], expected[4], expected[6], expected[7]};
    // StoredRecentProjects returns the entries as stored without checking them. RecentProjects
    // drops the missing files and writes the pruned list back, as the next two checks show.
    EXPECT_EQ(StoredRecentProjects().size(), 8u);
    EXPECT_EQ(RecentProjects(), pruned);
    EXPECT_EQ(StoredRecentProjects(), pruned);
    // With six entries left, file7 reads as an empty string rather than the default, so the slot
    // is emptied, not removed.
    EXPECT_EQ(ReadSetting(kRecentSection, "file7", "gone"), "");
}

TEST_F(RecentProjectsStore, NamesTheSettingsCannotKeepAndAutosavedCopiesAreNotRemembered) {
    const std::string kept = Project("kuchnia.npf");
    ASSERT_TRUE(RememberRecentProject(kept));
    // Refused in turn: a name with a newline, a name with a trailing space, an empty name, and an
    // autosave-style file inside the state folder.
    for (const std::string& refused : {folder.File("a\nb.npf"), folder.File("spacja.npf "), std::string(),
                                       folder.File("state/autosave-1-0.npf")})
        EXPECT_FALSE(RememberRecentProject(refused)) << refused;
    EXPECT_EQ(StoredRecentProjects(), List{kept});
    // A settings file edited by hand: repeated and empty entries count once or not at all.
    ASSERT_TRUE(WriteSetting(kRecentSection, "file2", kept));
    ASSERT_TRUE(WriteSetting(kRecentSection, "file3", ""));
    EXPECT_EQ(StoredRecentProjects(), List{kept});
}

}  // namespace
}  // namespace ardelio
