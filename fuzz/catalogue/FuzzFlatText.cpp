// Any bytes as a database file: load, then select, sort and search every table.
// Seeds: corpus_flattext/ beside this file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "catalogue/FlatTextParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ardelio::FlatTextParserCustom1 parser;
    // The load result is not checked; whatever tables it leaves are walked below.
    parser.LoadFromMemory(std::string_view(reinterpret_cast<const char*>(data), size));
    const int tables = parser.TableCount();
    for (int t = 0; t < tables; ++t) {
        parser.TableName(t);
        parser.TableFieldNames(t);
        if (!parser.SelectTableAt(t)) continue;
        const auto names = parser.FieldNames();
        // A table with no fields still gets a field name, so sorting and searching run on it.
        const std::string field = names.empty() ? std::string("ID") : names.back();
        // Takes the value from the middle row, which is row 0 of an empty table.
        const std::string value = parser.GetValueAt(0, parser.RecordCount() / 2);
        // Sorts twice in opposite directions, alternating by table parity, the second time by an
        // empty name when there are no fields.
        parser.SortBy(field, t % 2 == 0);
        parser.SortBy(names.empty() ? "" : names.front(), t % 2 != 0);
        const int first = parser.FindFirstRow(field, value, true);
        // Capped at 64 steps so that a chain of rows that never ends cannot hang the run.
        for (int row = first, steps = 0; row >= 0 && steps < 64; ++steps)
            row = parser.FindNextRow(row, value);
        parser.FindFirstRow(std::nullopt, value, false);
        for (int row = 0; row < parser.RecordCount() && row < 64; ++row)
            for (int f = -1; f <= parser.FieldCount(); ++f)
                parser.GetValueAt(f, row);
        if (auto name = parser.TableName(t)) parser.SelectTable(*name);
    }
    parser.Date();
    return 0;
}
