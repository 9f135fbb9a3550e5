// The settings file and the online status.

#include <gtest/gtest.h>

#include <limits>

#include "TestServers.h"
#include "platform/OnlineStatus.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace ardelio {
namespace {

// Each test gets its own config folder below a fresh TempDir. TearDown points the settings back to
// "" before the member's destructor removes that folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { SetConfigDir(temp / "cfg"); }
    void TearDown() override { SetConfigDir(""); }
    testing::TempDir temp;
};

TEST_F(SettingsTest, MissingFileGivesDefaults) {
    EXPECT_EQ(ReadSetting("any", "thing"), std::nullopt);
    EXPECT_EQ(ReadSetting("any", "thing", "fallback"), "fallback");
    EXPECT_FALSE(HasSettingsSection(kProxySettingsKey));
    EXPECT_EQ(LoadProxySettings().server, "");
    EXPECT_EQ(LoadProxySettings().port, 0);
    EXPECT_EQ(ElementsServerHost(), "");
    EXPECT_EQ(TilesServerHost(), "");
    // The path is known even while no file exists: ardelio.ini directly in the config folder.
    EXPECT_EQ(SettingsFilePath(), temp / "cfg/ardelio.ini");
}

TEST_F(SettingsTest, ProxyKeepsItsKeyPathAndOtherLinesSurvive) {
    testing::WriteFile(
        SettingsFilePath(),
        "; kept comment\n[servers]\nelements = cat.example:8080\n; about other\n[other]\nx=1\n");
    // The proxy lands in its own section whose name is written in upper case with backslashes. The
    // later lookup with the lower-case name shows that section names are matched without regard to
    // case.
    ASSERT_TRUE(StoreProxySettings({"proxy.local", 3128}));
    ASSERT_TRUE(WriteSetting("servers", "tiles", "tiles.example"));
    // This rewrites the existing x=1 line of [other] in place and keeps the file's own spelling of
    // the section. So both section and key match without regard to case.
    ASSERT_TRUE(WriteSetting("OTHER", "X", "2"));
    const std::string text = testing::ReadFile(SettingsFilePath());
    EXPECT_NE(text.find("; kept comment\n"), std::string::npos);
    EXPECT_NE(text.find("[SOFTWARE\\QUENFELD\\ZRV\\PROXY]\nserver=proxy.local\nport=3128\n"),
              std::string::npos)
        << text;
    // The new key goes straight after the last key of [servers], before the comment that precedes
    // [other], so that comment stays with its section. Spaces around "=" in existing lines are
    // kept and still read.
    EXPECT_NE(text.find("elements = cat.example:8080\ntiles=tiles.example\n; about other\n[other]\nx=2\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(ReadSetting("other", "x"), "2");
    EXPECT_EQ(ElementsServerHost(), "cat.example:8080");
    EXPECT_EQ(TilesServerHost(), "tiles.example");
    EXPECT_TRUE(HasSettingsSection("software\\quenfeld\\zrv\\proxy"));
    EXPECT_EQ(LoadProxySettings().server, "proxy.local");
    EXPECT_EQ(LoadProxySettings().port, 3128);
}

TEST_F(SettingsTest, TheBillsWasteAllowance) {
    EXPECT_EQ(BillWastePercent(), kDefaultWastePercent);
    struct Case {
        const char* stored;
        double percent;
    };
    // Surrounding spaces are trimmed and a comma counts as the decimal point. Only plain decimals
    // from 0 to 1000 are taken. Anything else reads as 10, such as 1001, a negative value, an
    // empty value, an exponent, hex or a trailing "%".
    const Case cases[] = {{"5", 5},     {" 7,5 ", 7.5}, {"0", 0},     {"12.25", 12.25}, {"1000", 1000},
                          {"1001", 10}, {"-1", 10},     {"lots", 10}, {"", 10},         {"nan", 10},
                          {"1e3", 10},  {"5%", 10},     {"0x10", 10}, {".5", 0.5}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteSetting(kBillSection, "waste", c.stored));
        EXPECT_EQ(BillWastePercent(), c.percent) << "'" << c.stored << "'";
    }
    // The stored text is the short form "12.5". It is found again through differently cased
    // section and key names.
    EXPECT_TRUE(StoreBillWastePercent(12.5));
    EXPECT_EQ(ReadSetting("BILL", "Waste"), "12.5");
    EXPECT_EQ(BillWastePercent(), 12.5);
    // Rejected values leave the stored 12.5 untouched.
    EXPECT_FALSE(StoreBillWastePercent(-3));
    EXPECT_FALSE(StoreBillWastePercent(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(BillWastePercent(), 12.5);
}

// An empty section, or a section or key holding "]", "=" or a newline, is refused. Newlines in a
// value become spaces, so a value can never start a new line.
TEST_F(SettingsTest, BadInputNeverBreaksTheFile) {
    EXPECT_FALSE(WriteSetting("", "a", "b"));
    EXPECT_FALSE(WriteSetting("s", "a=b", "c"));
    EXPECT_FALSE(WriteSetting("s]", "a", "c"));
    EXPECT_FALSE(WriteSetting("s", "a\nb", "c"));
    ASSERT_TRUE(WriteSetting("s", "a", "line1\nline2"));
    EXPECT_EQ(ReadSetting("s", "a"), "line1 line2");
    // A port that is no number reads as 0, a garbled file as nothing.
    testing::WriteFile(SettingsFilePath(), "[SOFTWARE\\QUENFELD\\ZRV\\PROXY]\nserver=p\nport=12ab\n");
    EXPECT_EQ(LoadProxySettings().port, 0);
    EXPECT_EQ(LoadProxySettings().server, "p");
    // The explicit length of 14 keeps the leading NUL byte, which construction from a plain C
    // string would cut off.
    testing::WriteFile(SettingsFilePath(), std::string("\0\xFF[\n=\n[[]]\nport\n", 14));
    EXPECT_EQ(LoadProxySettings().port, 0);
    EXPECT_EQ(ReadSetting("", ""), std::nullopt);
}

TEST_F(SettingsTest, OnlineStatusCanBeForced) {
    EXPECT_EQ(OnlineModeSetting(), OnlineMode::Auto);
    // In Auto mode the answer comes from the interface check.
    EXPECT_EQ(IsMachineOnline(), HasNonLoopbackAddressUp());
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "offline"));
    EXPECT_EQ(OnlineModeSetting(), OnlineMode::ForceOffline);
    EXPECT_FALSE(IsMachineOnline());
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "online"));
    EXPECT_TRUE(IsMachineOnline());
    // An unrecognised value falls back to Auto.
    ASSERT_TRUE(WriteSetting(kNetworkSection, "online", "maybe"));
    EXPECT_EQ(OnlineModeSetting(), OnlineMode::Auto);
}

}  // namespace
}  // namespace ardelio
