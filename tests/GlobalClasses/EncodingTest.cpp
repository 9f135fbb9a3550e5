/*
 * Tests conversion between UTF-8 and the Windows-1250 and ISO-8859-2 code pages, along with UTF-8
 * validation, decoding and appending. Each conversion replaces whatever it cannot represent or
 * read. A character missing from the target page, or a malformed UTF-8 sequence, becomes one '?'.
 * A Windows-1250 byte with no character becomes a three-byte UTF-8 replacement sequence.
 */
#include <gtest/gtest.h>

#include <string>

#include "GlobalClasses/Encoding.h"

namespace ardelio {
namespace {

std::string Byte(unsigned b) {
    return std::string(1, static_cast<char>(b));
}

// The two code pages agree on twelve of the eighteen letters; ą, Ą, ś, Ś, ź and Ź have different
// bytes in each.
TEST(Encoding, EveryPolishLetterBothWays) {
    const struct {
        const char* letter;
        unsigned cp1250;
        unsigned iso88592;
    } cases[] = {
        {"ą", 0xB9, 0xB1}, {"Ą", 0xA5, 0xA1}, {"ć", 0xE6, 0xE6}, {"Ć", 0xC6, 0xC6}, {"ę", 0xEA, 0xEA},
        {"Ę", 0xCA, 0xCA}, {"ł", 0xB3, 0xB3}, {"Ł", 0xA3, 0xA3}, {"ń", 0xF1, 0xF1}, {"Ń", 0xD1, 0xD1},
        {"ó", 0xF3, 0xF3}, {"Ó", 0xD3, 0xD3}, {"ś", 0x9C, 0xB6}, {"Ś", 0x8C, 0xA6}, {"ź", 0x9F, 0xBC},
        {"Ź", 0x8F, 0xAC}, {"ż", 0xBF, 0xBF}, {"Ż", 0xAF, 0xAF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1250(c.letter), Byte(c.cp1250)) << c.letter;
        EXPECT_EQ(Cp1250ToUtf8(Byte(c.cp1250)), c.letter) << c.letter;
        EXPECT_EQ(Utf8ToIso88592(c.letter), Byte(c.iso88592)) << c.letter;
    }
    // A whole sentence converted at once, with Polish letters mixed among plain ASCII.
    EXPECT_EQ(Cp1250ToUtf8("Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1"), "Zażółć gęślą jaźń");
}

TEST(Encoding, EveryDefinedWindows1250ByteGoesAndComesBack) {
    // Byte 0 is left out here; an embedded zero byte is checked separately below.
    for (unsigned b = 1; b <= 0xFF; ++b) {
        const std::string utf8 = Cp1250ToUtf8(Byte(b));
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) {
            EXPECT_EQ(utf8, "\xEF\xBF\xBD") << std::hex << b;  // no character there
            continue;
        }
        // Every defined byte converts to valid UTF-8 and back to itself, so the mapping is
        // one-to-one in both directions.
        EXPECT_TRUE(IsValidUtf8(utf8)) << std::hex << b;
        EXPECT_EQ(Utf8ToCp1250(utf8), Byte(b)) << std::hex << b;
    }
}

TEST(Encoding, UndefinedAndUnmappableGiveDefinedResults) {
    const struct {
        const char* name;
        std::string in;
        std::string cp1250;
    } toCp1250[] = {
        {"not in the code page", "a日b", "a?b"},
        {"four-byte character", "x\xF0\x9F\x98\x80y", "x?y"},
        {"stray byte",
         "a\xFF"
         "b",
         "a?b"},
        {"stray continuation",
         "a\x80"
         "b",
         "a?b"},
        {"bad continuation",
         "\xC4"
         "A",
         "?A"},
        {"cut at the end", "ab\xC4", "ab?"},
        {"three-byte cut at the end", "ab\xE2\x82", "ab?"},
        {"overlong", "\xC0\x80z", "?z"},
        {"surrogate", "\xED\xA0\x80z", "?z"},
        {"euro sign fits", "€", "\x80"},
    };
    // Each bad sequence costs exactly one '?'. In "\xC4" followed by "A", the A that breaks the
    // sequence is still kept, and a cut sequence at the end gives a single '?'.
    for (const auto& c : toCp1250)
        EXPECT_EQ(Utf8ToCp1250(c.in), c.cp1250) << c.name;

    // The euro sign has a byte in Windows-1250 but none in ISO-8859-2.
    EXPECT_EQ(Utf8ToIso88592("€ 5"), "? 5");
    EXPECT_EQ(Utf8ToIso88592("a\xFF"), "a?");
    EXPECT_EQ(Cp1250ToUtf8("a\x81"
                           "b\x98"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    // A zero byte passes through unchanged instead of ending the string.
    EXPECT_EQ(Cp1250ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Encoding, LongTextsCrossTheConversionBuffer) {
    std::string utf8, cp1250;
    // 5000 repeats make 25000 UTF-8 bytes. 日 has no Windows-1250 byte and becomes '?', which then
    // reads back as a plain '?'.
    for (int i = 0; i < 5000; ++i) {
        utf8 += "ż日";
        cp1250 += "\xBF?";
    }
    EXPECT_EQ(Utf8ToCp1250(utf8), cp1250);
    std::string back;
    for (int i = 0; i < 5000; ++i)
        back += "ż?";
    EXPECT_EQ(Cp1250ToUtf8(cp1250), back);
}

TEST(Encoding, Utf8Validation) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"żółć", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xFF", false},
        {"\xC4", false},
        {"\xC0\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"a\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    // Decoding starts at byte offset 1 and returns the code point together with its length in
    // bytes.
    const auto [c, length] = DecodeUtf8("xŁ", 1);
    EXPECT_EQ(c, U'Ł');
    EXPECT_EQ(length, 2u);
    std::string out;
    for (const char32_t ch : {U'a', U'ł', U'€', U'😀'})
        AppendUtf8(out, ch);
    EXPECT_EQ(out, "ał€😀");
}

}  // namespace
}  // namespace ardelio
