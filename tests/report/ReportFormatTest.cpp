// Numbers of the bill: the "#.##" quantities, money in the C locale and in a Polish one.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "report/ReportFormat.h"

namespace ardelio {
namespace {

// The "#.##" pattern rounds to at most two decimals (1.005001 → "1.01", 1.999 → "2"), drops
// trailing zeros (12.10 → "12.1") and the zero before the separator (0.25 → ".25"), and yields an
// empty string for zero and for anything that rounds to it, such as 0.001 and -0.001.
TEST(ReportFormat, HashPattern) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {13, "13"},         {138, "138"},         {2.5, "2.5"},    {0.25, ".25"},  {0.5, ".5"},
        {1.005001, "1.01"}, {1.999, "2"},         {0, ""},         {0.001, ""},    {-2.5, "-2.5"},
        {-0.001, ""},       {1234567, "1234567"}, {12.10, "12.1"}, {100.0, "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatHashPattern(c.value, '.'), c.text) << c.value;
    // The second argument is the decimal separator written in place of the point.
    EXPECT_EQ(FormatHashPattern(2.5, ','), "2,5");
    // Plain quantities follow the same pattern with a point: 60 stays whole and 0.75 loses its
    // leading zero.
    EXPECT_EQ(FormatQuantity(60, ReportNumbers::kPlain), "60");
    EXPECT_EQ(FormatQuantity(0.75, ReportNumbers::kPlain), ".75");
}

// Plain money keeps two decimals, a point and no grouping of thousands, whatever the locale.
TEST(ReportFormat, PlainMoneyAndFloatPrices) {
    EXPECT_EQ(FormatMoney(12.5, ReportNumbers::kPlain), "12.50");
    EXPECT_EQ(FormatMoney(0, ReportNumbers::kPlain), "0.00");
    EXPECT_EQ(FormatMoney(1234567.891, ReportNumbers::kPlain), "1234567.89");
    EXPECT_EQ(FormatMoney(-3, ReportNumbers::kPlain), "-3.00");
    // A price read into a float is billed as the number it was written as.
    EXPECT_EQ(PriceOf(19.99f), 19.99);
    // With the double 19.99 from PriceOf, 19.99 × 138 = 2758.62 to the cent.
    EXPECT_EQ(FormatMoney(PriceOf(19.99f) * 138, ReportNumbers::kPlain), "2758.62");
}

TEST(ReportFormat, LocaleMoneyInTheCLocale) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    // Locale money follows the current C locale; under "C" it reads like plain money, 123456.785
    // giving "123456.79".
    EXPECT_EQ(FormatMoney(12.5, ReportNumbers::kLocale), "12.50");
    EXPECT_EQ(FormatMoney(123456.785, ReportNumbers::kLocale), "123456.79");
    EXPECT_EQ(FormatQuantity(2.5, ReportNumbers::kLocale), "2.5");
    // Only non-empty here; the date's shape is checked under the Polish locale.
    EXPECT_FALSE(ShortDateToday().empty());
}

// The Polish locale, compiled into a folder of the test's own when the system lacks it.
bool UsePolishLocale(std::string& whyNot, std::filesystem::path& folder) {
    // When the system has the locale, the folder stays empty and nothing needs removing.
    if (std::setlocale(LC_ALL, "pl_PL.UTF-8")) return true;
    // A random suffix keeps runs at the same time from sharing one folder.
    folder =
        std::filesystem::temp_directory_path() / ("ardelio-locale-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder);
    // localedef compiles the pl_PL definition in UTF-8 into the folder, its output silenced; a
    // non-zero status means the test is skipped.
    const std::string command =
        "localedef -i pl_PL -f UTF-8 '" + (folder / "pl_PL.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        whyNot = "the pl_PL locale is not installed and localedef could not make it";
        return false;
    }
    // LOCPATH points the C library at the freshly compiled locale before setlocale is tried a
    // second time.
    setenv("LOCPATH", folder.c_str(), 1);
    if (std::setlocale(LC_ALL, "pl_PL.UTF-8")) return true;
    whyNot = "the pl_PL locale could not be loaded";
    return false;
}

TEST(ReportFormat, LocaleMoneyInPolish) {
    std::string whyNot;
    std::filesystem::path folder;
    const bool polish = UsePolishLocale(whyNot, folder);
    // The locale stays loaded once set; its files are not needed any more.
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The skip comes after the cleanup, so a folder made by a failed attempt is still removed.
    if (!polish) GTEST_SKIP() << whyNot;
    // Everything is formatted before the C locale is restored, so later tests run under "C" and
    // the checks below compare stored strings.
    const std::string money = FormatMoney(12.5, ReportNumbers::kLocale);
    const std::string big = FormatMoney(1234.5, ReportNumbers::kLocale);
    const std::string quantity = FormatQuantity(2.5, ReportNumbers::kLocale);
    const std::string date = ShortDateToday();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(money, "12,50 zł");
    // Thousands are grouped with a narrow no-break space and the currency follows the number.
    EXPECT_EQ(big, "1\u202f234,50 zł");
    EXPECT_EQ(quantity, "2,5");
    // dd.mm.yyyy
    ASSERT_EQ(date.size(), 10u) << date;
    EXPECT_EQ(date[2], '.');
    EXPECT_EQ(date[5], '.');
}

}  // namespace
}  // namespace ardelio
