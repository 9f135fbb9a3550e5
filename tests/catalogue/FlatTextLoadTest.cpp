// Loading database files: gzip and plain, and every kind of bad input.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "GlobalClasses/GzipReader.h"
#include "GlobalClasses/TempFolder.h"
#include "catalogue/FlatTextParser.h"
#include "catalogue/FlatTextTestSupport.h"

namespace ardelio {
namespace {

using testing::Db;
using testing::TempFolder;

// Everything the engine built, as text, to compare two loads.
std::string Describe(FlatTextParser& parser) {
    // Each table is written as its name ("-" when it has none), its field names and then every
    // value with each piece ended by "|". Two parsers therefore describe alike only when the date,
    // table order, names and every value all match.
    std::string text = "date=" + parser.Date() + "\n";
    for (int t = 0; t < parser.TableCount(); ++t) {
        // The record and field counts read below belong to the selected table, so the select has
        // to succeed for every index under TableCount.
        EXPECT_TRUE(parser.SelectTableAt(t));
        text += "[" + parser.TableName(t).value_or("-") + "]";
        for (const auto& name : parser.FieldNames())
            text += name + "|";
        text += "\n";
        for (int row = 0; row < parser.RecordCount(); ++row) {
            for (int field = 0; field < parser.FieldCount(); ++field)
                text += parser.GetValueAt(field, row) + "|";
            text += "\n";
        }
    }
    return text;
}

// The same sample is loaded three ways: as a plain file, as a gzip file, and as the gzip file's
// raw bytes handed to LoadFromMemory. Describe must give one text for all three, so the gzip path
// and the memory path have to build exactly what the plain path builds.
TEST(FlatTextLoad, GzipAndPlainCopiesBuildTheSameTables) {
    TempFolder folder;
    const std::string text = testing::SampleDb();
    const std::string plain = folder.Write("plain.db", text);
    const std::string packed = folder.File("packed.db");
    ASSERT_TRUE(testing::WriteGzip(packed, text));

    FlatTextParser fromPlain, fromGzip, fromMemory;
    ASSERT_TRUE(fromPlain.Load(plain));
    ASSERT_TRUE(fromGzip.Load(packed));
    // ReadWhole returns the compressed bytes, not the text, so this expects LoadFromMemory to
    // recognise and inflate gzip input on its own.
    ASSERT_TRUE(fromMemory.LoadFromMemory(testing::ReadWhole(packed)));
    EXPECT_TRUE(fromPlain.IsLoaded());
    EXPECT_TRUE(fromGzip.IsLoaded());
    const std::string described = Describe(fromGzip);
    EXPECT_EQ(Describe(fromPlain), described);
    EXPECT_EQ(Describe(fromMemory), described);
    // The literal is UTF-8, while Db stored the file in Windows-1250, so this match expects the
    // values to come back as UTF-8. ELEMENTY is the second table, and its first record holds ID
    // 10.
    EXPECT_NE(described.find("[ELEMENTY]ID|NAME|CENA|\n10|Żółta komoda|1250.50|"), std::string::npos)
        << described;
    // TextSize counts the inflated text, which equals the plain sample's length and not the
    // compressed file's.
    EXPECT_EQ(fromGzip.TextSize(), text.size());
}

// A load replaces everything: the selection is reset, the old tables and the old date are gone,
// and a failed load leaves the parser empty and unloaded instead of keeping the previous content.
TEST(FlatTextLoad, ALoadReplacesTheWholeContent) {
    TempFolder folder;
    FlatTextParser parser;
    ASSERT_TRUE(parser.LoadFromMemory(testing::SampleDb()));
    ASSERT_TRUE(parser.SelectTable("GRUPY"));
    ASSERT_TRUE(
        parser.Load(folder.Write("other.db", Db("<TABLE \"INNE\">\n<TR>\n<TD \"ID\">1</TD>\n</TR>"))));
    EXPECT_EQ(parser.SelectedTable(), -1);
    EXPECT_EQ(parser.TableCount(), 1);
    EXPECT_FALSE(parser.SelectTable("GRUPY"));
    // The new text has no DATE element, so the sample's date must not carry over.
    EXPECT_EQ(parser.Date(), "");
    EXPECT_FALSE(parser.Load(folder.File("missing.db")));
    EXPECT_FALSE(parser.IsLoaded());
    EXPECT_EQ(parser.TableCount(), 0);
}

// One bad input with what Load must answer and how many tables it must still build.
struct BadCase {
    const char* what;
    std::string bytes;
    bool gzip;    // written compressed
    bool loaded;  // Load's answer
    int tables;   // tables built
};

// The fixed seed makes the bytes the same on every run, so a failing case can be reproduced.
std::string Garbage(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// WriteGzip only writes to a path, so the bytes go through a temporary file and are read back
// while the folder still exists.
std::string Gzipped(const std::string& text) {
    TempFolder folder;
    const std::string file = folder.File("x.gz");
    EXPECT_TRUE(testing::WriteGzip(file, text));
    return testing::ReadWhole(file);
}

TEST(FlatTextLoad, BadInputGivesTheDocumentedResult) {
    const std::string sample = testing::SampleDb();
    const std::string packed = Gzipped(sample);
    // The cases pin down the rule: input loads only when the word DATABASE appears before any zero
    // byte. Explicit length 21 keeps the embedded zero and the text after it. Cutting 12 bytes
    // drops the 8-byte gzip trailer plus 4 bytes of compressed data, and both sample tables must
    // still come out. A cut inside the 10-byte header fails instead.
    const std::vector<BadCase> cases = {
        {"zero bytes", "", false, false, 0},
        {"binary garbage", Garbage(5000, 1), false, false, 0},
        {"garbage with a gzip signature", "\x1f\x8b" + Garbage(5000, 2), false, false, 0},
        {"plain text without the word", "<TABLE \"T\">\n<TR>\n<TD \"ID\">1</TD>\n</TR>\n", false, false, 0},
        {"a gzip stream without the word", "<TABLE \"T\">\n<TR>\n<TD \"ID\">1</TD>\n</TR>\n", true, false, 0},
        {"the word only after a zero byte", std::string("<TABLE \"T\">\0DATABASE\n", 21), false, false, 0},
        {"a gzip stream cut in its header", packed.substr(0, 6), false, false, 0},
        {"only the word", "DATABASE", false, true, 0},
        {"a truncated gzip stream keeps what was read", packed.substr(0, packed.size() - 12), false, true, 2},
        {"garbage after the word", "DATABASE<TABLE \"T\"><TR><TD \"A\">" + Garbage(3000, 3), false, true, 1},
        {"unclosed tags and quotes", Db("<TABLE \"T><TR <TD \"A\"\n>>>>>> <<<<<< \"\"\"<"), false, true, 1},
    };
    TempFolder folder;
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case writes to the same name, so each write replaces the previous case's file.
        const std::string file = folder.File("bad.db");
        if (c.gzip)
            ASSERT_TRUE(testing::WriteGzip(file, c.bytes));
        else
            folder.Write("bad.db", c.bytes);
        FlatTextParser parser;
        EXPECT_EQ(parser.Load(file), c.loaded);
        EXPECT_EQ(parser.IsLoaded(), c.loaded);
        EXPECT_EQ(parser.TableCount(), c.tables);
        for (int t = 0; t < parser.TableCount(); ++t) {
            ASSERT_TRUE(parser.SelectTableAt(t));
            // The sort runs on a field that may not exist, to check that it copes with whatever
            // half-built table the input left.
            parser.SortBy("A", true);
            for (int row = 0; row < parser.RecordCount(); ++row)
                for (int field = 0; field <= parser.FieldCount(); ++field)
                    parser.GetValueAt(field, row);
        }
        FlatTextParser fromMemory;
        // The memory load is given the same bytes the file held: gzip cases are compressed again,
        // and an empty input passes through unchanged.
        EXPECT_EQ(fromMemory.LoadFromMemory(c.bytes.empty() || !c.gzip ? c.bytes : Gzipped(c.bytes)),
                  c.loaded);
        EXPECT_EQ(fromMemory.TableCount(), c.tables);
    }
}

// 40,000 tables check that lookup still works at scale. "t39999" finds T39999 because names are
// compared without letter case.
TEST(FlatTextLoad, TensOfThousandsOfTables) {
    std::string body;
    for (int t = 0; t < 40000; ++t)
        body += "<TABLE \"T" + std::to_string(t) + "\"><TR><TD \"ID\">" + std::to_string(t) + "</TD></TR>\n";
    FlatTextParser parser;
    ASSERT_TRUE(parser.LoadFromMemory(Db(body)));
    EXPECT_EQ(parser.TableCount(), 40000);
    ASSERT_TRUE(parser.SelectTable("t39999"));
    EXPECT_EQ(parser.GetValue("ID", 0), "39999");
    ASSERT_TRUE(parser.SelectTable("T0"));
    EXPECT_EQ(parser.GetValue("ID", 0), "0");
}

// A table, then filler up to past the reader's limit, then a table that must not be reached.
constexpr std::string_view kHead = "<DATABASE>\n<TABLE \"A\">\n<TR>\n<TD \"ID\">1</TD>\n</TR>\n";
constexpr std::string_view kTail = "<TABLE \"B\">\n<TR>\n<TD \"ID\">2</TD>\n</TR>\n";
// The test expects the reader's limit, kGzipLimit, to fall before this offset, so the tail lies
// beyond it.
constexpr std::size_t kBeyondLimit = 120'000'000;

// "wb1" asks zlib for its fastest level. About 120 MB of spaces is written in 1 MiB blocks, about
// 115 of them, between the head and table B. The load must stop exactly at kGzipLimit of inflated
// text, so B is never parsed.
TEST(FlatTextLoad, AGzipFileIsCutAtTheReadersLimit) {
    TempFolder folder;
    const std::string file = folder.File("huge.db");
    gzFile out = gzopen(file.c_str(), "wb1");
    ASSERT_NE(out, nullptr);
    gzwrite(out, kHead.data(), static_cast<unsigned>(kHead.size()));
    const std::string filler(1 << 20, ' ');
    for (std::size_t written = kHead.size(); written < kBeyondLimit; written += filler.size())
        gzwrite(out, filler.data(), static_cast<unsigned>(filler.size()));
    gzwrite(out, kTail.data(), static_cast<unsigned>(kTail.size()));
    ASSERT_EQ(gzclose(out), Z_OK);

    FlatTextParser parser;
    ASSERT_TRUE(parser.Load(file));
    EXPECT_EQ(parser.TextSize(), kGzipLimit);
    EXPECT_EQ(parser.TableCount(), 1);
    EXPECT_TRUE(parser.SelectTable("A"));
    EXPECT_FALSE(parser.SelectTable("B"));
}

TEST(FlatTextLoad, APlainFileIsCutAtTheSameLimit) {
    TempFolder folder;
    // The plain file gets the same shape: the head, then zero bytes made by growing the file, then
    // table B at offset kBeyondLimit.
    const std::string file = folder.Write("huge.txt", kHead);
    // Sparse: the zero bytes cost no disk.
    std::filesystem::resize_file(file, kBeyondLimit);
    {
        // Opening with in|out does not truncate, so the head and the grown size are kept while the
        // tail is written at the end.
        std::ofstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(kBeyondLimit));
        out.write(kTail.data(), static_cast<std::streamsize>(kTail.size()));
    }
    FlatTextParser parser;
    ASSERT_TRUE(parser.Load(file));
    // The plain reader applies the same cap as the gzip one. DATABASE appears in the head before
    // the zeros, so the load still succeeds.
    EXPECT_EQ(parser.TextSize(), kGzipLimit);
    EXPECT_EQ(parser.TableCount(), 1);
    EXPECT_FALSE(parser.SelectTable("B"));
}

}  // namespace
}  // namespace ardelio
