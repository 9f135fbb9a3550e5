/*
 * Tests how the interface language is chosen and checks the two text tables behind Text.
 * ChooseLanguage weighs the command-line option first, then the stored setting, then LC_ALL,
 * LC_MESSAGES and LANG, passing over values that name no language. The table tests check that
 * Polish and English cover the same numbers with matching end marks. A regex-based scanner then
 * finds every text number used in src and tools and checks that both languages have it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/LanguageChoice.h"
#include "GlobalClasses/TextTable.h"

namespace ardelio {
namespace {

namespace fs = std::filesystem;

// Sets a language for one scope and restores the previous one in its destructor, so a failing
// check cannot leave the global choice changed for later tests. Copying is deleted so the restore
// runs only once.
class ScopedLanguage {
public:
    explicit ScopedLanguage(Language language) : before_(CurrentLanguage()) { SetLanguage(language); }
    ~ScopedLanguage() { SetLanguage(before_); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    Language before_;
};

TEST(LanguageChoice, OptionThenSettingThenLocale) {
    // Fields run option, setting, LC_ALL, LC_MESSAGES, LANG. The locales pl_PL.UTF-8 and pl give
    // Polish, while en, de, C and empty give English. A setting is trimmed and case-insensitive,
    // but "english" or "de" is skipped and the locale decides.
    const struct {
        LanguageSources sources;
        Language expected;
    } cases[] = {
        {{"", "", "", "", "pl_PL.UTF-8"}, Language::Polish},
        {{"", "", "", "", "en_GB.UTF-8"}, Language::English},
        {{"", "", "", "", "de_DE.UTF-8"}, Language::English},
        {{"", "", "", "", "pl"}, Language::Polish},
        {{"", "", "", "", "C"}, Language::English},
        {{"", "", "", "", ""}, Language::English},
        // LC_ALL before LC_MESSAGES before LANG.
        {{"", "", "", "pl_PL.UTF-8", "en_US.UTF-8"}, Language::Polish},
        {{"", "", "", "en_US.UTF-8", "pl_PL.UTF-8"}, Language::English},
        {{"", "", "en_US.UTF-8", "pl_PL.UTF-8", "pl_PL.UTF-8"}, Language::English},
        {{"", "", "pl_PL", "en_US", ""}, Language::Polish},
        // The setting beats the locale, the option beats both.
        {{"", "en", "", "", "pl_PL.UTF-8"}, Language::English},
        {{"", "pl", "", "", "en_GB.UTF-8"}, Language::Polish},
        {{"", " EN ", "", "", "pl_PL.UTF-8"}, Language::English},
        {{"en", "pl", "pl_PL", "pl_PL", "pl_PL"}, Language::English},
        {{"pl", "en", "", "", "en_GB"}, Language::Polish},
        // Values that name no language are passed over.
        {{"", "de", "", "", "pl_PL.UTF-8"}, Language::Polish},
        {{"", "english", "", "", "pl_PL.UTF-8"}, Language::Polish},
        {{"xx", "", "", "", "pl_PL.UTF-8"}, Language::Polish},
    };
    for (const auto& c : cases) {
        const LanguageSources& s = c.sources;
        EXPECT_EQ(ChooseLanguage(s), c.expected)
            << "option '" << s.option << "' setting '" << s.setting << "' LC_ALL '" << s.lcAll
            << "' LC_MESSAGES '" << s.lcMessages << "' LANG '" << s.lang << "'";
    }
}

// Names are only the two-letter codes, in any case. A locale string such as pl_PL is not a name.
TEST(LanguageChoice, Names) {
    EXPECT_EQ(ParseLanguageName("pl"), Language::Polish);
    EXPECT_EQ(ParseLanguageName("PL"), Language::Polish);
    EXPECT_EQ(ParseLanguageName("en"), Language::English);
    EXPECT_EQ(ParseLanguageName("En"), Language::English);
    EXPECT_EQ(ParseLanguageName(""), std::nullopt);
    EXPECT_EQ(ParseLanguageName("e n"), std::nullopt);
    EXPECT_EQ(ParseLanguageName("pl_PL"), std::nullopt);
}

TEST(TextTable, FollowsTheChosenLanguage) {
    {
        ScopedLanguage english(Language::English);
        EXPECT_EQ(Text(7), "Cancel");
        EXPECT_EQ(Text(12), "WARNING");
        EXPECT_EQ(Text(139), "File");
        EXPECT_EQ(Text(167), "No translation");
        EXPECT_EQ(Text(Language::Polish, 7), "Anuluj");
    }
    // Once the scope ends the language is Polish again, so the test expects Polish to be in force
    // when tests start.
    EXPECT_EQ(CurrentLanguage(), Language::Polish);
    EXPECT_EQ(Text(7), "Anuluj");
    // Text with an explicit language ignores the current choice.
    EXPECT_EQ(Text(Language::English, 138), "Do you really want it to be loaded?");
}

// The two tables cover the same numbers, every text is there in both, fits the encoding files
// use, and ends with the same mark (a shifted table gives itself away here).
TEST(TextTable, BothLanguagesHaveEveryNumber) {
    const std::vector<int> numbers = TextNumbers();
    ASSERT_GE(numbers.size(), 139u);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()).size(), numbers.size());
    // The table runs without gaps from 0; then nothing until the added texts.
    int tableEnd = 0;
    while (tableEnd < static_cast<int>(numbers.size()) &&
           numbers[static_cast<std::size_t>(tableEnd)] == tableEnd)
        ++tableEnd;
    EXPECT_GE(tableEnd, 139);
    // Between the end of the contiguous run and kFirstAddedText, no number may have a text in
    // either language.
    for (int n = tableEnd; n < kFirstAddedText; ++n)
        EXPECT_FALSE(HasText(Language::Polish, n) || HasText(Language::English, n)) << n;
    for (int n : numbers) {
        for (Language language : {Language::Polish, Language::English}) {
            ASSERT_TRUE(HasText(language, n)) << n;
            const std::string text = Text(language, n);
            EXPECT_TRUE(IsValidUtf8(text)) << n;
            // A round trip through Windows-1250 returns the same text only when every character
            // has a byte there.
            EXPECT_EQ(Cp1250ToUtf8(Utf8ToCp1250(text)), text) << n;
        }
        const std::string polish = Text(Language::Polish, n);
        const std::string english = Text(Language::English, n);
        // The final character if it is one of : . ! ?, otherwise a space, so texts ending in
        // anything else still match each other.
        const auto mark = [](const std::string& text) {
            const char last = text.back();
            return std::string(":.!?").find(last) != std::string::npos ? last : ' ';
        };
        EXPECT_EQ(mark(polish), mark(english)) << n << ": " << polish << " / " << english;
    }
}

// ---- every number the code uses has its texts ----

struct Use {
    // File name and line of the look-up, shown in failure messages.
    std::string where;
    int number;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int LineOf(const std::string& text, std::size_t offset) {
    // Counting the newlines before offset gives a 1-based line number.
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

// The argument text of the call whose '(' is at open; empty when it does not close.
std::string ArgumentOf(const std::string& text, std::size_t open) {
    // Depth counts nested parentheses, so Text(Font(14)) closes at the outer ')'. Parentheses
    // inside string literals are counted too.
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')' && --depth == 0) return text.substr(open + 1, i - open - 1);
    }
    return {};
}

bool HasTopLevelComma(const std::string& argument) {
    // Braces count as nesting as well, so a comma inside an initializer list is not top-level.
    int depth = 0;
    for (char c : argument) {
        if (c == '(' || c == '{') ++depth;
        if (c == ')' || c == '}') --depth;
        if (c == ',' && depth == 0) return true;
    }
    return false;
}

// Text numbers in one source file: literal and named arguments of the text look-ups (a
// language and a number, or a number alone), and the tables of numbers that are handed to them.
std::vector<Use> TextUses(const fs::path& path) {
    const std::string text = ReadAll(path);
    std::vector<Use> uses;
    // Each use is placed at the call's '(' or at the start of the matched table.
    const auto add = [&](std::size_t offset, int number) {
        uses.push_back({path.filename().string() + ":" + std::to_string(LineOf(text, offset)), number});
    };
    // Takes the first "name = digits" anywhere in the same file. A named argument therefore
    // resolves only when it is defined there with a literal value.
    const auto constant = [&](const std::string& name) -> std::optional<int> {
        std::smatch found;
        if (std::regex_search(text, found, std::regex("\\b" + name + "\\s*=\\s*(\\d+)\\b")))
            return std::stoi(found[1]);
        return std::nullopt;
    };
    // Matches Text( and UiText( only as whole words; the '(' sits at the match end minus one.
    static const std::regex call(R"(\b(?:Ui)?Text\()");
    // Literal numbers, and names in the k-prefixed constant style; other identifiers such as
    // number are not counted.
    static const std::regex numberOrName(R"(\b(\d+|k[A-Z]\w*)\b)");
    // A leading language argument, whether a Language:: value or a variable called language, is
    // removed so Text(Language::English, 45) reads as a one-argument call.
    static const std::regex language(R"(^\s*(?:Language::\w+|language)\s*,)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        const std::size_t open = static_cast<std::size_t>(it->position() + it->length() - 1);
        std::string argument = ArgumentOf(text, open);
        std::smatch prefix;
        if (std::regex_search(argument, prefix, language)) argument = prefix.suffix();
        if (HasTopLevelComma(argument)) continue;  // another function of that name
        for (auto n = std::sregex_iterator(argument.begin(), argument.end(), numberOrName);
             n != std::sregex_iterator(); ++n) {
            const std::string token = (*n)[1];
            // A token starting with a digit is a literal; otherwise it is looked up as a constant
            // and dropped when no value is found. Every number in the argument counts, so
            // Text(loaded ? 75 : 76) yields both 75 and 76.
            if (std::isdigit(static_cast<unsigned char>(token[0]))) {
                add(open, std::stoi(token));
            } else if (const auto value = constant(token)) {
                add(open, *value);
            }
        }
    }
    // Lists of numbers handed to helpers that look each one up.
    static const std::regex list(R"(\b(?:Texts|AddTableStart)\([^;{]*\{([-\d\s,]+)\})");
    // The help's table: {heading number or -1, fixed heading, action number}.
    static const std::regex helpLine(R"(\{\s*(-?\d+)\s*,\s*(?:nullptr|"[^"]*")\s*,\s*(\d+)\s*\})");
    // Matches nothing in a file with content, so outside HelpDialog.cpp only the list pattern
    // runs.
    static const std::regex none("$^");
    const bool help = path.filename() == "HelpDialog.cpp";
    // Both the heading and the action number of each help line are captured; -1 headings are
    // dropped by the non-negative check.
    for (const std::regex* table : {&list, help ? &helpLine : &none})
        for (auto it = std::sregex_iterator(text.begin(), text.end(), *table); it != std::sregex_iterator();
             ++it)
            for (std::size_t group = 1; group < it->size(); ++group) {
                const std::string numbers = (*it)[group];
                static const std::regex integer(R"(-?\d+)");
                for (auto n = std::sregex_iterator(numbers.begin(), numbers.end(), integer);
                     n != std::sregex_iterator(); ++n)
                    if (const int number = std::stoi(n->str()); number >= 0)
                        add(static_cast<std::size_t>(it->position()), number);
            }
    return uses;
}

TEST(TextTable, EveryNumberTheCodeUsesHasBothTexts) {
    std::vector<Use> uses;
    for (const char* folder : {"src", "tools"}) {
        const fs::path root = fs::path(ARDELIO_SOURCE_DIR) / folder;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string extension = entry.path().extension().string();
            // Only regular .cpp and .h files are scanned.
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            if (entry.path().filename() == "TextTable.cpp") continue;
            for (Use& use : TextUses(entry.path()))
                uses.push_back(std::move(use));
        }
    }
    // The scan must see the look-ups it is meant to watch.
    ASSERT_GT(uses.size(), 50u);
    std::set<int> seen;
    for (const Use& use : uses) {
        seen.insert(use.number);
        EXPECT_TRUE(HasText(Language::Polish, use.number)) << use.where << " uses text " << use.number;
        EXPECT_TRUE(HasText(Language::English, use.number)) << use.where << " uses text " << use.number;
    }
    // Numbers known to be looked up in the real sources must appear, showing the scanner reached
    // those look-ups.
    for (int sample : {0, 12, 61, 98, 112, 136})
        EXPECT_TRUE(seen.count(sample)) << sample;
}

// The scanner itself: what counts as a use and what does not.
TEST(TextTable, ScannerFindsUses) {
    // A folder named after the process id keeps parallel runs apart. The file is called
    // HelpDialog.cpp so that the help-table pattern applies to it.
    const fs::path folder = fs::temp_directory_path() / ("ardelio-scan-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "HelpDialog.cpp";
    {
        std::ofstream out(file);
        // Text(block.text, Font(14, true)) has a top-level comma and is skipped, so 14 is absent,
        // and Text(number) gives nothing. 9999 is collected even though no table has it, and the
        // -1 heading is dropped.
        out << "constexpr int kTextPieces = 112;\n"
               "auto a = Text(12) + UiText( 7 ) + Text(Language::English, 45);\n"
               "auto b = Text(loaded ? 75 : 76) + Text(kTextPieces);\n"
               "auto c = Text(block.text, Font(14, true));\n"
               "auto d = Texts({109, 52});\n"
               "constexpr HelpLine kLines[] = {{60, nullptr, 61}, {-1, \"ESC:\", 64}};\n"
               "auto e = Text(number) + Text(9999);\n";
    }
    std::vector<int> numbers;
    for (const Use& use : TextUses(file))
        numbers.push_back(use.number);
    fs::remove_all(folder);
    // Uses are found pass by pattern, not in file order, so the list is sorted before comparing.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{7, 12, 45, 52, 60, 61, 64, 75, 76, 109, 112, 9999}));
}

}  // namespace
}  // namespace ardelio
