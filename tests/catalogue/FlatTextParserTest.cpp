// How the engine reads the tag text: tags, texts, alignment, sorting and searching.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalogue/FlatTextParser.h"
#include "catalogue/FlatTextTestSupport.h"

namespace ardelio {
namespace {

using testing::Db;
using Rows = std::vector<std::vector<std::string>>;

// The selected table's values are collected in the current row order, with fields taken by index.
Rows AllRows(const FlatTextParser& parser) {
    Rows rows;
    for (int row = 0; row < parser.RecordCount(); ++row) {
        std::vector<std::string> values;
        for (int field = 0; field < parser.FieldCount(); ++field)
            values.push_back(parser.GetValueAt(field, row));
        rows.push_back(values);
    }
    return rows;
}

// The rows may be shorter than the field list. The test pads each row with empty strings before
// comparing, and the date defaults to empty.
struct ReadCase {
    const char* what;
    std::string text;  // the whole content, Windows-1250
    const char* table;
    std::vector<std::string> fields;
    Rows rows;
    const char* date = "";
};

// One record, ID 1 and NAME A, reused wherever a table needs content.
const std::string kRecord = "<TR>\n<TD \"ID\">1</TD>\n<TD \"NAME\">A</TD>\n</TR>\n";

// The expectations show how the engine recognises tags. A field name containing DATE (UPDATED)
// becomes Date() and leaves the record. A name containing TR (STREET) opens a new record. A table
// name with "/" or containing DATE (UPDATES) does not start a table, so its record joins T. A
// lowercase td is ignored. A "|" inside a value splits it into the next field, so "z" is lost. A
// tag whose ">" is the text's last byte is dropped.
std::vector<ReadCase> ReadCases() {
    return {
        {"minimal database",
         Db("<TABLE \"GRUPY\">\n<TR>\n<TD \"ID\">1</TD>\n<TD \"PARENTID\">0</TD>\n"
            "<TD \"NAME\">MEBLE</TD>\n</TR>\n</TABLE>"),
         "GRUPY",
         {"ID", "PARENTID", "NAME"},
         {{"1", "0", "MEBLE"}}},
        {"names looked up ignoring case, Polish letters too",
         Db("<TABLE \"ŁAWY\">\n" + kRecord + "</TABLE>"),
         "ławy",
         {"ID", "NAME"},
         {{"1", "A"}}},
        {"a field whose name holds DATE is a date element",
         Db("<TABLE \"T\">\n<TR>\n<TD \"ID\">1</TD>\n<TD \"UPDATED\">2026</TD>\n<TD \"NAME\">A</TD>\n</TR>"),
         "T",
         {"ID", "NAME"},
         {{"1", "A"}},
         "2026"},
        {"a field whose name holds TR starts a record",
         Db("<TABLE \"T\">\n<TR>\n<TD \"ID\">1</TD>\n<TD \"STREET\">Main</TD>\n</TR>"),
         "T",
         {"ID"},
         {{"1"}, {""}}},
        {"a table tag with / is a closing tag",
         Db("<TABLE \"T\">\n" + kRecord + "<TABLE \"A/B\">\n" + kRecord),
         "T",
         {"ID", "NAME"},
         {{"1", "A"}, {"1", "A"}}},
        {"a table whose name holds DATE is a date element",
         Db("<TABLE \"T\">\n" + kRecord + "<TABLE \"UPDATES\">\n" + kRecord),
         "T",
         {"ID", "NAME"},
         {{"1", "A"}, {"1", "A"}}},
        {"tags are case-sensitive",
         Db("<TABLE \"T\">\n<TR>\n<td \"ID\">1</td>\n<TD \"NAME\">A</TD>\n</TR>"),
         "T",
         {"NAME"},
         {{"A"}}},
        {"a record without a trailing field gives an empty value",
         Db("<TABLE \"T\">\n" + kRecord + "<TR>\n<TD \"ID\">2</TD>\n</TR>"),
         "T",
         {"ID", "NAME"},
         {{"1", "A"}, {"2", ""}}},
        {"names come from the first record only",
         Db("<TABLE \"T\">\n<TR>\n<TD \"ID\">1</TD>\n</TR>\n<TR>\n<TD \"X\">2</TD>\n<TD "
            "\"NAME\">B</TD>\n</TR>"),
         "T",
         {"ID"},
         {{"1"}, {"2"}}},
        {"spaces kept, tab and line breaks removed",
         Db("<TABLE \"T\">\n<TR>\n<TD \"NAME\">  Szafka\r\n dębowa\t </TD>\n</TR>"),
         "T",
         {"NAME"},
         {{"  Szafka dębowa "}}},
        {"an empty value before a line end keeps its place",
         Db("<TABLE \"T\">\n<TR>\n<TD \"A\"></TD>\n<TD \"B\">2</TD>\n</TR>"),
         "T",
         {"A", "B"},
         {{"", "2"}}},
        {"an empty value right before the next tag takes the next value",
         Db("<TABLE \"T\">\n<TR>\n<TD \"A\"></TD><TD \"B\">2</TD>\n</TR>"),
         "T",
         {"A", "B"},
         {{"2", ""}}},
        {"a record tag before any table is ignored",
         Db(kRecord + "<TABLE \"T\">\n<TR>\n<TD \"ID\">5</TD>\n</TR>"),
         "T",
         {"ID"},
         {{"5"}}},
        {"a field before any record is ignored",
         Db("<TABLE \"T\">\n<TD \"X\">9</TD>\n<TR>\n<TD \"ID\">5</TD>\n</TR>"),
         "T",
         {"ID"},
         {{"5"}}},
        {"a field without a quoted name is ignored",
         Db("<TABLE \"T\">\n<TR>\n<TD>7</TD>\n<TD \"\">8</TD>\n<TD \"ID\">5</TD>\n</TR>"),
         "T",
         {"ID"},
         {{"5"}}},
        {"a | splits a value (there is no escaping)",
         Db("<TABLE \"T\">\n<TR>\n<TD \"A\">x|y</TD>\n<TD \"B\">z</TD>\n</TR>"),
         "T",
         {"A", "B"},
         {{"x", "y"}}},
        {"the name runs from the first to the last double quote",
         Db("<TABLE \"T\" \"U\">\n<TR>\n<TD \"ID\" id>1</TD>\n</TR>"),
         "T\" \"U",
         {"ID"},
         {{"1"}}},
        {"a tag ending at the very last byte is lost",
         "<DATABASE><TABLE \"T\"><TR><TD \"ID\">1</TD><TR>",
         "T",
         {"ID"},
         {{"1"}}},
        {"a tag before the last byte counts",
         "<DATABASE><TABLE \"T\"><TR><TD \"ID\">1</TD><TR>\n",
         "T",
         {"ID"},
         {{"1"}, {}}},
        {"other tags and texts serve as comments",
         Db("<!-- comment -->\n<TABLE \"T\">\nloose text\n<TR>\n<NOTE x>\n<TD \"ID\">1</TD>\n</TR>"),
         "T",
         {"ID"},
         {{"1"}}},
    };
}

// Each case loads from memory and selects its table by the case's name, which may differ in letter
// case. It then checks the names, the padded rows and the date.
TEST(FlatTextParser, ReadsTagsAndTextsAsTheFormatSays) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.what);
        FlatTextParser parser;
        ASSERT_TRUE(parser.LoadFromMemory(c.text));
        EXPECT_TRUE(parser.IsLoaded());
        ASSERT_TRUE(parser.SelectTable(c.table));
        EXPECT_EQ(parser.FieldNames(), c.fields);
        // Cases list only the values they care about; missing trailing fields are expected to read
        // as empty.
        Rows expected = c.rows;
        for (auto& row : expected)
            row.resize(c.fields.size());
        EXPECT_EQ(AllRows(parser), expected);
        EXPECT_EQ(parser.Date(), c.date);
    }
}

// Out-of-range and unknown lookups must give "" or -1 rather than fail. Before any table is
// selected, RecordCount is 0.
TEST(FlatTextParser, LooksUpFieldsAndValuesSafely) {
    FlatTextParser parser;
    ASSERT_TRUE(parser.LoadFromMemory(testing::SampleDb()));
    EXPECT_EQ(parser.Date(), "2026-11-30");
    EXPECT_EQ(parser.RecordCount(), 0);
    EXPECT_EQ(parser.GetValue("ID", 0), "");
    ASSERT_TRUE(parser.SelectTable("grupy"));
    EXPECT_EQ(parser.RecordCount(), 2);
    // FieldIndex ignores letter case; "name" is GRUPY's third field (ID 0, PARENTID 1, NAME 2),
    // hence 2.
    EXPECT_EQ(parser.FieldIndex("name"), 2);
    EXPECT_EQ(parser.FieldIndex("PRICE"), -1);
    EXPECT_EQ(parser.GetValue("Name", 1), "Szafki łazienkowe");
    EXPECT_EQ(parser.GetValue("PRICE", 1), "");
    // GRUPY has two records, so row 2 is one past the end.
    EXPECT_EQ(parser.GetValue("NAME", 2), "");
    EXPECT_EQ(parser.GetValue("NAME", -1), "");
    // A failed select also drops the table selected before it.
    EXPECT_FALSE(parser.SelectTable("NIEMA"));
    EXPECT_EQ(parser.RecordCount(), 0);
    EXPECT_EQ(parser.SelectedTable(), -1);
    ASSERT_TRUE(parser.SelectTable("ELEMENTY"));
    // ReleaseTable clears the selection, but the per-index accessors below still read any table
    // without selecting it.
    parser.ReleaseTable();
    EXPECT_EQ(parser.RecordCount(), 0);
    EXPECT_EQ(parser.FieldIndex("ID"), -1);
    EXPECT_EQ(parser.TableCount(), 2);
    EXPECT_EQ(parser.TableName(1), "ELEMENTY");
    EXPECT_EQ(parser.TableRecordCount(1), 3);
    EXPECT_EQ(parser.TableFieldNames(1), (std::vector<std::string>{"ID", "NAME", "CENA"}));
    // Index 2 is past the two tables, so there is no name.
    EXPECT_EQ(parser.TableName(2), std::nullopt);
    parser.Clear();
    EXPECT_FALSE(parser.IsLoaded());
    EXPECT_EQ(parser.TableCount(), 0);
    EXPECT_EQ(parser.Date(), "");
    EXPECT_FALSE(parser.SelectTable("GRUPY"));
}

// A TABLE tag with no name or with an empty quoted name gives a table whose name is absent.
// SelectTable("") must not match it, so only SelectTableAt reaches it.
TEST(FlatTextParser, UnnamedTablesAreReachedOnlyByPosition) {
    FlatTextParser parser;
    ASSERT_TRUE(parser.LoadFromMemory(Db("<TABLE>\n" + kRecord + "<TABLE \"\">\n" + kRecord)));
    EXPECT_EQ(parser.TableCount(), 2);
    EXPECT_EQ(parser.TableName(0), std::nullopt);
    EXPECT_EQ(parser.TableName(1), std::nullopt);
    EXPECT_FALSE(parser.SelectTable(""));
    ASSERT_TRUE(parser.SelectTableAt(1));
    EXPECT_EQ(parser.GetValue("NAME", 0), "A");
    EXPECT_FALSE(parser.SelectTableAt(2));
    EXPECT_FALSE(parser.SelectTableAt(-1));
}

// A table of one field K and a payload P per record, in the given order.
std::string KeyedTable(const std::vector<std::string>& keys) {
    // Payload P is each key's original position, so reading P after a sort shows where every
    // record went.
    std::string body = "<TABLE \"T\">\n";
    for (std::size_t k = 0; k < keys.size(); ++k)
        body += "<TR>\n<TD \"K\">" + keys[k] + "</TD>\n<TD \"P\">" + std::to_string(k) + "</TD>\n</TR>\n";
    return Db(body);
}

// One field read by name for every row, in the current order.
std::vector<std::string> Column(const FlatTextParser& parser, const char* field) {
    std::vector<std::string> values;
    for (int row = 0; row < parser.RecordCount(); ++row)
        values.push_back(parser.GetValue(field, row));
    return values;
}

struct SortCase {
    const char* what;
    std::vector<std::string> keys;
    const char* field;
    bool numeric;
    std::vector<std::string> payloads;  // order after the sort
};

// Text keys compare as bytes. In the first case this gives "-2", "10", "9", "Abc", "abc", that is
// payloads 4, 1, 0, 3, 2. In the numeric case "abc" counts as -1, giving -2, -1, 0, 9, 10. Polish
// capitals in Windows-1250 lie above 0x7F, so "Łódź" sorts after "Zamość". "1e1" is expected last,
// as ten.
TEST(FlatTextParser, SortsLikeTheClassicPartitionSort) {
    const std::vector<SortCase> cases = {
        {"text: bytes, 10 before 9", {"9", "10", "abc", "Abc", "-2"}, "K", false, {"4", "1", "0", "3", "2"}},
        {"numbers: no number counts as -1",
         {"10", "9", "abc", "0", "-2"},
         "K",
         true,
         {"4", "2", "3", "1", "0"}},
        {"equal keys end as the partition leaves them",
         {"b", "a", "b", "a", "b"},
         "K",
         false,
         {"3", "1", "4", "0", "2"}},
        {"an unknown field sorts by the first", {"3", "1", "2"}, "NONE", false, {"1", "2", "0"}},
        {"numbers with spaces and a sign",
         {" 5 ", "+3", "1e1", "2.5", "1,5"},
         "K",
         true,
         {"4", "3", "1", "0", "2"}},
        {"one record stays", {"z"}, "K", false, {"0"}},
        {"Windows-1250 bytes order after ASCII", {"Łódź", "Lublin", "Zamość"}, "K", false, {"1", "2", "0"}},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTextParser parser;
        ASSERT_TRUE(parser.LoadFromMemory(KeyedTable(c.keys)));
        ASSERT_TRUE(parser.SelectTable("T"));
        parser.SortBy(c.field, c.numeric);
        EXPECT_EQ(Column(parser, "P"), c.payloads);
    }
}

// The partition sort written out plainly, to compare the engine's order of equal keys with.
void ReferenceSort(std::vector<std::pair<std::string, int>>& rows, int low, int high) {
    int i = low, j = high;
    const std::string pivot = rows[(low + high) / 2].first;
    do {
        while (rows[i].first < pivot)
            ++i;
        while (pivot < rows[j].first)
            --j;
        if (i <= j) {
            std::swap(rows[i], rows[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (low < j) ReferenceSort(rows, low, j);
    if (i < high) ReferenceSort(rows, i, high);
}

TEST(FlatTextParser, SortLeavesEqualKeysWhereThePartitionSortDoes) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        // Between 1 and 300 keys are drawn from only 12 values (4 letters × 3 digits), so
        // duplicates are plentiful. Equal keys are where partition sorts differ from stable ones.
        std::vector<std::string> keys(1 + random() % 300);
        for (auto& key : keys)
            key = std::string(1, static_cast<char>('a' + random() % 4)) + std::to_string(random() % 3);
        std::vector<std::pair<std::string, int>> reference;
        for (std::size_t k = 0; k < keys.size(); ++k)
            reference.emplace_back(keys[k], static_cast<int>(k));
        ReferenceSort(reference, 0, static_cast<int>(reference.size()) - 1);
        FlatTextParser parser;
        ASSERT_TRUE(parser.LoadFromMemory(KeyedTable(keys)));
        ASSERT_TRUE(parser.SelectTable("T"));
        parser.SortBy("K", false);
        std::vector<std::string> expected;
        for (const auto& [key, payload] : reference)
            expected.push_back(std::to_string(payload));
        ASSERT_EQ(Column(parser, "P"), expected) << "round " << round;
    }
}

// Selecting a table again restores its file order, even when the name differs only in letter case,
// so a sort lasts only until the next select.
TEST(FlatTextParser, SelectingAgainStartsFromFileOrder) {
    FlatTextParser parser;
    ASSERT_TRUE(parser.LoadFromMemory(KeyedTable({"c", "a", "b"})));
    ASSERT_TRUE(parser.SelectTable("T"));
    parser.SortBy("K", false);
    EXPECT_EQ(Column(parser, "K"), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(parser.SelectTable("t"));
    EXPECT_EQ(Column(parser, "K"), (std::vector<std::string>{"c", "a", "b"}));
}

// The keys are written already in the order the search halves over, except where sortFirst asks
// FindFirstRow to sort by the field as text first. Each pair in next is a row passed to
// FindNextRow and the row expected back, which is -1 once the following row no longer matches.
struct SearchCase {
    const char* what;
    std::vector<std::string> keys;  // already in search order
    std::optional<std::string_view> field, value;
    bool sortFirst;
    int first;
    std::vector<std::pair<int, int>> next;  // current row → expected next row
};

TEST(FlatTextParser, FindsRowsByHalving) {
    const std::vector<SearchCase> cases = {
        {"the first of equal rows, then the next ones",
         {"1", "2", "2", "2", "3"},
         "K",
         "2",
         false,
         1,
         {{1, 2}, {2, 3}, {3, -1}, {4, -1}}},
        {"no match", {"1", "2", "4"}, "K", "3", false, -1, {{0, -1}}},
        {"ignoring letter case", {"abc", "ABD", "łódź"}, "k", "ŁÓDŹ", false, 2, {{1, 2}}},
        {"sorted first by the field as text", {"3", "1", "2", "1"}, "K", "1", true, 0, {{0, 1}, {1, -1}}},
        {"an absent value finds nothing", {"1"}, "K", std::nullopt, false, -1, {{-1, -1}}},
        {"an absent field finds nothing", {"1"}, std::nullopt, "1", false, -1, {}},
        {"an unknown field searches the first", {"1", "7"}, "NONE", "7", false, 1, {}},
        {"an empty table", {}, "K", "1", false, -1, {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        FlatTextParserCustom1 parser;
        // An empty case still needs a table named T to select, so a bare TABLE tag makes one with
        // no records.
        ASSERT_TRUE(parser.LoadFromMemory(c.keys.empty() ? Db("<TABLE \"T\">") : KeyedTable(c.keys)));
        ASSERT_TRUE(parser.SelectTable("T"));
        const std::optional<std::string> value =
            c.value ? std::optional<std::string>(std::string(*c.value)) : std::nullopt;
        EXPECT_EQ(parser.FindFirstRow(c.field, value, c.sortFirst), c.first);
        // LastFound must echo FindFirstRow's answer, -1 included.
        EXPECT_EQ(parser.LastFound(), c.first);
        for (const auto& [current, next] : c.next)
            EXPECT_EQ(parser.FindNextRow(current, value), next) << current;
    }
}

}  // namespace
}  // namespace ardelio
