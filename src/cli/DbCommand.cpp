// ardelio-cli db: inspecting catalogue database files.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "GlobalClasses/Crc32Dynamic.h"
#include "GlobalClasses/GzipReader.h"
#include "catalogue/FlatTextParser.h"
#include "cli/CliCommands.h"

namespace ardelio::cli {

namespace {

// Inspects catalogue database files. RunDb sends "info" to Info, which prints the file's format,
// load result, CRC-32, date and each table's record count and field names. It sends "dump" to
// Dump, which prints whole tables as tab-separated rows, optionally sorted. Both first compute the
// CRC with FileCrc, so an unreadable file stops them with exit code 1 before FlatTextParser sees
// it. Both reuse one parser, with tables selected by name or by position before they are printed.
constexpr const char* kUsage =
    "Usage: ardelio-cli db info FILE\n"
    "       ardelio-cli db dump FILE [TABLE ...] [--sort FIELD] [--numeric]\n";

int UsageError(std::string_view message) {
    return cli::UsageError("db", message, kUsage);
}

// The file's CRC-32, or nullopt with a message on stderr when it cannot be read.
bool FileCrc(const std::string& path, std::uint32_t& crc) {
    // The lookup table has to be built before FileCrc32 is called; a return of 0 is treated as
    // success.
    CCrc32Dynamic crc32;
    crc32.BuildTable();
    if (crc32.FileCrc32(path, crc) == 0) return true;
    std::cerr << "ardelio-cli db: cannot read " << path << '\n';
    return false;
}

std::string Joined(const std::vector<std::string>& parts, char separator) {
    std::string text;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (k) text += separator;
        text += parts[k];
    }
    return text;
}

// A file that exists but fails to parse still has its format, CRC and whatever the parser reports
// printed. Only the exit code, 1, shows the failure.
int Info(const std::string& path) {
    std::uint32_t crc = 0;
    if (!FileCrc(path, crc)) return 1;
    FlatTextParser parser;
    const bool loaded = parser.Load(path);
    // Eight hex digits and NUL.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    std::cout << "file: " << path << '\n'
              << "format: " << (IsGzipFile(path) ? "gzip" : "plain") << '\n'
              << "loaded: " << (loaded ? "yes" : "no") << '\n'
              << "crc32: " << hex << '\n'
              << "date: " << parser.Date() << '\n';
    for (int t = 0; t < parser.TableCount(); ++t)
        std::cout << "table " << parser.TableName(t).value_or("<unnamed>") << ": "
                  << parser.TableRecordCount(t)
                  << " records; fields: " << Joined(parser.TableFieldNames(t), '|') << '\n';
    return loaded ? 0 : 1;
}

// Prints whichever table is currently selected in the parser. Sorting happens on that table just
// before printing. A field's value is read by column then row through GetValueAt.
void DumpSelected(FlatTextParser& parser, const std::string* sortField, bool numeric) {
    if (sortField) parser.SortBy(*sortField, numeric);
    std::cout << '[' << parser.TableName(parser.SelectedTable()).value_or("<unnamed>") << "]\n";
    std::cout << Joined(parser.FieldNames(), '\t') << '\n';
    for (int row = 0; row < parser.RecordCount(); ++row) {
        std::string line;
        for (int field = 0; field < parser.FieldCount(); ++field) {
            if (field) line += '\t';
            line += parser.GetValueAt(field, row);
        }
        std::cout << line << '\n';
    }
}

// args[0] is "dump", so parsing starts at index 1. The first argument not starting with "--" is
// the file and every later one is a table name. For example "dump a.db T1 T2 --sort ID" prints T1
// then T2, each sorted by ID. A name given twice is printed twice.
int Dump(const Args& args) {
    std::string path;
    std::vector<std::string> tables;
    std::string sortField;
    bool sort = false, numeric = false;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--sort") {
            if (k + 1 >= args.size()) return UsageError("--sort needs a field name");
            sortField = args[++k];
            sort = true;
        } else if (arg == "--numeric") {
            numeric = true;
        } else if (arg.starts_with("--")) {
            return UsageError("unknown option " + arg);
        } else if (path.empty()) {
            path = arg;
        } else {
            tables.push_back(arg);
        }
    }
    if (path.empty()) return UsageError("dump needs a FILE");
    // This is checked after the loop, so "--numeric --sort ID" in that order is accepted.
    if (numeric && !sort) return UsageError("--numeric goes with --sort");
    std::uint32_t crc = 0;
    // The CRC is not printed here; the call only proves that the file can be read.
    if (!FileCrc(path, crc)) return 1;
    FlatTextParser parser;
    if (!parser.Load(path)) {
        std::cerr << "ardelio-cli db: " << path << " is not a database\n";
        return 1;
    }
    // Every name is checked before anything is printed.
    for (const std::string& table : tables) {
        if (!parser.SelectTable(table)) {
            std::cerr << "ardelio-cli db: no table " << table << " in " << path << '\n';
            return 1;
        }
    }
    const std::string* sortBy = sort ? &sortField : nullptr;
    // With no names given, every table is dumped by position; otherwise only the named ones are
    // dumped, in the order given.
    const int count = tables.empty() ? parser.TableCount() : static_cast<int>(tables.size());
    for (int k = 0; k < count; ++k) {
        // A blank line separates consecutive tables.
        if (k) std::cout << '\n';
        if (tables.empty())
            parser.SelectTableAt(k);
        else
            parser.SelectTable(tables[static_cast<std::size_t>(k)]);
        DumpSelected(parser, sortBy, numeric);
    }
    return 0;
}

}  // namespace

int RunDb(const Args& args) {
    if (args.empty()) return UsageError("missing subcommand");
    const std::string& sub = args[0];
    if (sub == "info") {
        // "info" with no file or with extra arguments is a usage error (exit code 2).
        if (args.size() != 2) return UsageError("info takes one FILE");
        return Info(args[1]);
    }
    if (sub == "dump") return Dump(args);
    return UsageError("unknown subcommand " + sub);
}

}  // namespace ardelio::cli
