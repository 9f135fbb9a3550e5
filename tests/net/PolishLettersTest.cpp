// Letter conversion between the code pages and the address helpers.

#include <gtest/gtest.h>

#include "net/NetModule.h"

namespace ardelio {
namespace {

// Ą Ć Ę Ł Ń Ó Ś Ź Ż ą ć ę ł ń ó ś ź ż in each code page.
const std::string kIso = "\xA1\xC6\xCA\xA3\xD1\xD3\xA6\xAC\xAF\xB1\xE6\xEA\xB3\xF1\xF3\xB6\xBC\xBF";
const std::string kWin = "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF";

TEST(ConvertPolishLetters, IsoToWinAndBackKeepsEveryLetter) {
    const std::string win = TNetModule::ConvertPolishLetters(kIso, "ISO2WIN");
    EXPECT_EQ(win, kWin);  // letter by letter, the same letter in the other code page
    EXPECT_EQ(TNetModule::ConvertPolishLetters(win, "WIN2ISO"), kIso);
    const std::string text = "Za\xBF\xF3\xB3\xE6 g\xEA\xB6l\xB1 ja\xBC\xF1 (ISO)";
    EXPECT_EQ(TNetModule::ConvertPolishLetters(TNetModule::ConvertPolishLetters(text, "ISO2WIN"), "WIN2ISO"),
              text);
}

TEST(ConvertPolishLetters, ModesToPlainLetters) {
    struct Case {
        std::string text, mode, expected;
    };
    const std::vector<Case> cases = {
        {kWin, "PL2BRAK", "ACELNOSZZacelnoszz"},
        {kIso, "PL2BRAK", "ACELNOSZZacelnoszz"},
        {kWin, "WIN2BRAK", "ACELNOSZZacelnoszz"},
        {kIso, "ISO2BRAK", "ACELNOSZZacelnoszz"},
        {"abc XYZ 123 \x80\xFF", "PL2BRAK", "abc XYZ 123 \x80\xFF"},
        {kWin, "UNKNOWN", kWin},
        {kWin, "win2iso", kWin},  // modes are exact
        {"", "WIN2ISO", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TNetModule::ConvertPolishLetters(c.text, c.mode), c.expected) << c.mode;
    // A byte that is one letter in Windows-1250 and another in ISO goes by the first match.
    EXPECT_EQ(TNetModule::ConvertPolishLetters("\xA5\xB1", "PL2BRAK"), "Aa");
}

TEST(AddressHelpers, PercentEncoding) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"/a b.jpg", "/a%20b.jpg"},
        {"/x*#%<>y", "/x%2A%23%25%3C%3Ey"},
        {"/\xB3\xF3\x64\xBC", "/%B3%F3d%BC"},
        {"/tab\there\x7F", "/tab%09here%7F"},
        {"/plain/path-1_2.txt?q=1", "/plain/path-1_2.txt?q=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncodeAddress(c.in), c.out);
}

TEST(AddressHelpers, LowerCaseKnowsTheCodePageLetters) {
    EXPECT_EQ(LowerCaseCp1250("ABC/xyz.DWX"), "abc/xyz.dwx");
    const std::string upper = "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";
    EXPECT_EQ(LowerCaseCp1250(upper), "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
    EXPECT_EQ(LowerCaseCp1250("\xD7\xF7"), "\xD7\xF7");  // multiplication and division signs
}

TEST(AddressHelpers, ServerNames) {
    for (const char* good :
         {"example.com", "cat-1.example.com:8080", "127.0.0.1", "127.0.0.1:1", "[::1]", "[::1]:80"})
        EXPECT_TRUE(IsValidServer(good)) << good;
    for (const char* bad :
         {"", ":80", "a:", "a:0", "a:65536", "a:8o", "a b", "a/b", "u@h", "h?x", "[::1", "[]", "[::1]x"})
        EXPECT_FALSE(IsValidServer(bad)) << bad;
}

}  // namespace
}  // namespace ardelio
