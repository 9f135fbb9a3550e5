// ardelio-cli db info and db dump, run as a user would.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRunner.h"
#include "GlobalClasses/Crc32Dynamic.h"
#include "GlobalClasses/TempFolder.h"
#include "catalogue/FlatTextTestSupport.h"

namespace ardelio {
namespace {

using testing::CliOutcome;
using testing::Db;
using testing::ReadWhole;
using testing::RunCli;
using testing::TempFolder;

// Builds the expected crc32 of a file as eight lowercase hex digits, in the form of the CLI's
// crc32 line. The nine-byte buffer holds the digits plus the terminator.
std::string Crc(const std::string& file) {
    CCrc32Dynamic crc32;
    crc32.BuildTable();
    std::uint32_t crc = 0;
    crc32.FileCrc32(file, crc);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    return hex;
}

// GRUPY has three records, the last without NAME. Then come a table with no name and an empty
// Kolory table, covering each case the commands print.
const std::string kDb = Db(R"(<DATE>2026-11-30</DATE>
<TABLE "GRUPY">
<TR>
<TD "ID">2</TD>
<TD "NAME">Szafki łazienkowe</TD>
</TR>
<TR>
<TD "ID">10</TD>
<TD "NAME">Biurka</TD>
</TR>
<TR>
<TD "ID">9</TD>
</TR>
</TABLE>
<TABLE>
<TR>
<TD "X">x</TD>
</TR>
</TABLE>
<TABLE "Kolory">
</TABLE>
)");

TEST(DbCommand, InfoDescribesTheFile) {
    TempFolder folder;
    const std::string file = folder.File("orv.db");
    ASSERT_TRUE(testing::WriteGzip(file, kDb));
    const CliOutcome outcome = RunCli({"db", "info", file});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    // Each table line gives the record count and the field names joined by "|". A record that
    // lacks a field still counts.
    EXPECT_EQ(outcome.out, "file: " + file + "\nformat: gzip\nloaded: yes\ncrc32: " + Crc(file) +
                               "\ndate: 2026-11-30\n"
                               "table GRUPY: 3 records; fields: ID|NAME\n"
                               "table <unnamed>: 1 records; fields: X\n"
                               "table Kolory: 0 records; fields: \n");
    EXPECT_EQ(outcome.err, "");

    // The same text written without gzip must be reported as plain and still load.
    const std::string plain = folder.Write("plain.db", kDb);
    const CliOutcome plainOutcome = RunCli({"db", "info", plain});
    EXPECT_EQ(plainOutcome.exitCode, 0);
    EXPECT_NE(plainOutcome.out.find("format: plain\nloaded: yes\n"), std::string::npos) << plainOutcome.out;
}

TEST(DbCommand, InfoOnFilesThatAreNoDatabase) {
    TempFolder folder;
    const std::string empty = folder.Write("empty.db", "");
    const CliOutcome outcome = RunCli({"db", "info", empty});
    EXPECT_EQ(outcome.exitCode, 1);
    // An empty file still prints its lines, with crc32 00000000 and an empty date, yet the exit
    // code is 1 because it did not load.
    EXPECT_EQ(outcome.out, "file: " + empty + "\nformat: plain\nloaded: no\ncrc32: 00000000\ndate: \n");

    const CliOutcome missing = RunCli({"db", "info", folder.File("missing.db")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    // A missing file prints nothing on standard output, and the error text names the file.
    EXPECT_NE(missing.err.find("missing.db"), std::string::npos);

    // Exit code 2 marks usage errors: a missing file argument or an unknown subcommand.
    EXPECT_EQ(RunCli({"db", "info"}).exitCode, 2);
    EXPECT_EQ(RunCli({"db", "nothing", empty}).exitCode, 2);
}

TEST(DbCommand, DumpPrintsTablesAsTabSeparatedRows) {
    TempFolder folder;
    const std::string file = folder.File("orv.db");
    ASSERT_TRUE(testing::WriteGzip(file, kDb));
    const CliOutcome all = RunCli({"db", "dump", file});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    // Each table prints as a bracketed name, a tab-separated header and its rows, with a blank
    // line after it. A missing field prints as an empty cell.
    EXPECT_EQ(all.out,
              "[GRUPY]\nID\tNAME\n2\tSzafki łazienkowe\n10\tBiurka\n9\t\n"
              "\n[<unnamed>]\nX\nx\n"
              "\n[Kolory]\n\n");

    // Table names match regardless of case. --sort compares as text, so "10" comes before "2" and
    // "9".
    const CliOutcome sorted = RunCli({"db", "dump", file, "grupy", "--sort", "ID"});
    EXPECT_EQ(sorted.exitCode, 0) << sorted.err;
    EXPECT_EQ(sorted.out, "[GRUPY]\nID\tNAME\n10\tBiurka\n2\tSzafki łazienkowe\n9\t\n");

    const CliOutcome numeric = RunCli({"db", "dump", file, "--sort", "id", "--numeric", "GRUPY", "kolory"});
    EXPECT_EQ(numeric.exitCode, 0) << numeric.err;
    // --numeric sorts by value, 2, 9, 10. Options and table names may appear in any order.
    EXPECT_EQ(numeric.out, "[GRUPY]\nID\tNAME\n2\tSzafki łazienkowe\n9\t\n10\tBiurka\n\n[Kolory]\n\n");
}

TEST(DbCommand, DumpRefusesWhatItCannotShow) {
    TempFolder folder;
    const std::string file = folder.Write("orv.db", kDb);
    const CliOutcome unknown = RunCli({"db", "dump", file, "GRUPY", "MEBLE"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.out, "");
    // One unknown table fails the whole command, so even the existing GRUPY is not printed.
    EXPECT_NE(unknown.err.find("MEBLE"), std::string::npos);

    const CliOutcome notDb = RunCli({"db", "dump", folder.Write("garbage.db", "no tables here")});
    EXPECT_EQ(notDb.exitCode, 1);
    EXPECT_EQ(notDb.out, "");
    EXPECT_EQ(RunCli({"db", "dump"}).exitCode, 2);
    // --sort without a field and an unknown option are both usage errors.
    EXPECT_EQ(RunCli({"db", "dump", file, "--sort"}).exitCode, 2);
    EXPECT_EQ(RunCli({"db", "dump", file, "--fast"}).exitCode, 2);
}

}  // namespace
}  // namespace ardelio
