#pragma once
// Database texts and files for the flat-text engine's tests.

#include <zlib.h>

#include <string>
#include <string_view>
#include <vector>

#include "GlobalClasses/Encoding.h"

namespace ardelio::testing {

// A database text around the body, in Windows-1250 as the files are; the body is UTF-8.
inline std::string Db(std::string_view body) {
    return Utf8ToCp1250("<DATABASE>\n" + std::string(body) + "\n</DATABASE>\n");
}

// Writes bytes gzip-compressed; false when zlib refused.
inline bool WriteGzip(const std::string& path, std::string_view bytes, const char* mode = "wb6") {
    gzFile file = gzopen(path.c_str(), mode);
    if (!file) return false;
    const bool ok = bytes.empty() || gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                                         static_cast<int>(bytes.size());
    return gzclose(file) == Z_OK && ok;
}

// The sample of the examples: groups, elements with Polish names, a date.
inline std::string SampleDb() {
    return Db(R"(<DATE>2026-11-30</DATE>
<TABLE "GRUPY">
<TR>
<TD "ID">1</TD>
<TD "PARENTID">0</TD>
<TD "NAME">MEBLE</TD>
</TR>
<TR>
<TD "ID">2</TD>
<TD "PARENTID">1</TD>
<TD "NAME">Szafki łazienkowe</TD>
</TR>
</TABLE>
<TABLE "ELEMENTY">
<TR>
<TD "ID">10</TD>
<TD "NAME">Żółta komoda</TD>
<TD "CENA">1250.50</TD>
</TR>
<TR>
<TD "ID">9</TD>
<TD "NAME">Biurko</TD>
<TD "CENA">99</TD>
</TR>
<TR>
<TD "ID">11</TD>
<TD "NAME">Ława</TD>
<TD "CENA">x</TD>
</TR>
</TABLE>
)");
}

// Rows of a table: each row's cells as "FIELD=value" texts.
inline std::string Table(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    std::string text = "<TABLE \"" + name + "\">\n";
    for (const auto& row : rows) {
        text += "<TR>\n";
        for (const auto& cell : row) {
            const auto eq = cell.find('=');
            text += "<TD \"" + cell.substr(0, eq) + "\">" + cell.substr(eq + 1) + "</TD>\n";
        }
        text += "</TR>\n";
    }
    return text + "</TABLE>\n";
}

}  // namespace ardelio::testing
