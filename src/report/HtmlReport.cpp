/*
 * Builds the bill as HTML lines and saves them as a file. BuildHtmlReport writes a fixed head,
 * then the element table when there are element lines and the tile table when there are tile
 * lines, then a closing line with the date. Every report cell passes through HtmlEscape.
 * WriteHtmlReport converts each line to Windows-1250 and writes the whole file at once.
 * SaveHtmlReport runs PrivateReportFolder, then BuildHtmlReport with locale numbers and today's
 * date, then the write, and opens the file when asked; the folder made by mkdtemp is kept in a
 * mutex-guarded static and reused across calls.
 */
#include "report/HtmlReport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/Encoding.h"
#include "GlobalClasses/TextTable.h"
#include "platform/System.h"
#include "report/OrderLines.h"

namespace ardelio {

namespace {

// Header and total labels come from the program's text table by number; only report texts go
// through HtmlEscape.
std::string Bold(int text) {
    return "<B>" + Text(text) + "</B>";
}

// Opens a bordered table and writes its header row, one bold cell per text number in the given
// order; the caller adds the rows and the closing </TABLE>.
void AddTableStart(std::vector<std::string>& lines, std::initializer_list<int> headers) {
    lines.push_back("<TABLE border=\"1\">");
    lines.push_back("<TR>");
    for (int header : headers) {
        lines.push_back("<TD>");
        lines.push_back(Bold(header));
        lines.push_back("</TD>");
    }
    lines.push_back("</TR>");
}

// Cells can be any range of strings, such as TReportCells or TOrderCells, and each one is escaped.
template <typename Cells>
void AddRow(std::vector<std::string>& lines, const Cells& cells) {
    lines.push_back("<TR>");
    for (const std::string& cell : cells) {
        lines.push_back("<TD>");
        lines.push_back(HtmlEscape(cell));
        lines.push_back("</TD>");
    }
    lines.push_back("</TR>");
}

// One cell spans span columns and holds the right-aligned bold label; the total goes in the next
// cell. With the default of 4 the total sits under the fifth column of the five-column tables. No
// row is written when the total text is empty, which the total-text functions return for totals of
// 0 or below.
void AddTotalRow(std::vector<std::string>& lines, const std::string& total, int span = 4) {
    if (total.empty()) return;
    lines.insert(lines.end(), {"<TR>", "<TD COLSPAN=\"" + std::to_string(span) + "\" ALIGN=\"right\">",
                               Bold(136), "</TD>", "<TD>", HtmlEscape(total), "</TD>", "</TR>"});
}

// The header row is built from OrderHeaders' ready-made strings, escaped here, because
// AddTableStart takes text numbers.
void AddOrder(std::vector<std::string>& lines, const TOrder& order, ReportNumbers numbers) {
    lines.push_back("<BR><HR><P>" + HtmlEscape(OrderTitle(order.wastePercent)) + "</P>");
    lines.push_back("<TABLE border=\"1\">");
    lines.push_back("<TR>");
    for (const std::string& header : OrderHeaders())
        lines.insert(lines.end(), {"<TD>", "<B>" + HtmlEscape(header) + "</B>", "</TD>"});
    lines.push_back("</TR>");
    for (const TOrderLine& line : order.lines)
        AddRow(lines, OrderCells(line, numbers));
    // The value is the sixth of the eight columns.
    AddTotalRow(lines, OrderTotalText(order, numbers), 5);
    lines.push_back("</TABLE>");
}

// True only for an absolute path that lstat reports as a directory (a symbolic link is not
// followed, so S_ISDIR fails for it), owned by the effective user, with no group or other
// permission bits. An empty path gives false, so the first call below goes on to mkdtemp.
bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && path.front() == '/' && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works one UTF-8 character at a time; i moves on by that character's byte length.
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = DecodeUtf8(text, i);
        if (length == 0) {  // not UTF-8: left to the encoder, which makes it '?'
            out += '?';
            ++i;
            continue;
        }
        const std::string_view bytes = text.substr(i, length);
        i += length;
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&#39;";
                continue;
            default:
                break;
        }
        // ASCII stays as it is. Other characters stay as UTF-8 bytes when Utf8ToCp1250 maps them
        // to something other than "?", because WriteHtmlReport converts them later. The rest
        // become decimal references: U+4E2D becomes "&#20013;".
        if (c < 0x80 || Utf8ToCp1250(bytes) != "?")
            out += bytes;
        else
            out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    }
    return out;
}

std::vector<std::string> BuildHtmlReport(const TReport& report, ReportNumbers numbers,
                                         std::string_view date) {
    return BuildHtmlReport(report, nullptr, numbers, date);
}

// The head declares Windows-1250 because that is the encoding WriteHtmlReport writes.
std::vector<std::string> BuildHtmlReport(const TReport& report, const TOrder* order, ReportNumbers numbers,
                                         std::string_view date) {
    std::vector<std::string> lines = {
        "<HTML>",
        "<HEAD> <META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Windows-1250\"></HEAD>",
        "<BODY>",
    };
    if (!report.elements.empty()) {
        lines.push_back("<HR><P>" + Text(48) + "</P>");
        AddTableStart(lines, {51, 52, 53, 15, 54});
        for (const TReportElementLine& line : report.elements)
            AddRow(lines, report.ElementCells(line, numbers));
        AddTotalRow(lines, report.ElementsTotalText(numbers));
        lines.push_back("</TABLE>");
    }
    if (!report.tiles.empty()) {
        lines.push_back("<BR><HR><P>" + Text(80) + "</P>");
        AddTableStart(lines, {109, 52, 15, 110, 122});
        for (const TReportTileLine& line : report.tiles)
            AddRow(lines, report.TileCells(line, numbers));
        AddTotalRow(lines, report.TilesTotalText(numbers));
        lines.push_back("</TABLE>");
        lines.push_back("<P><B>" + Text(111) + "</B></P>");
        // The order table is nested in the tile part, so a report without tile lines shows no
        // order even when one is passed.
        if (order && !order->lines.empty()) AddOrder(lines, *order, numbers);
    }
    lines.push_back("<BR><HR><P>" + Text(58) + " (" + HtmlEscape(date) + ")</P>");
    lines.push_back("</HTML>");
    return lines;
}

// Each line is converted on its own and followed by CR LF, the last one too; the result is
// whatever WriteFileAtomically returns.
bool WriteHtmlReport(const std::vector<std::string>& lines, const std::string& path) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToCp1250(line);
        bytes += "\r\n";
    }
    return WriteFileAtomically(path, bytes.data(), bytes.size());
}

// XDG_RUNTIME_DIR is checked on every call. Otherwise the folder remembered in made is checked
// again, so a folder that was removed or opened up to others is replaced by a new one. The mutex
// lets concurrent callers share a single folder.
std::string PrivateReportFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && IsPrivateFolder(runtime))
        return runtime;
    static std::mutex mutex;
    static std::string made;
    std::lock_guard lock(mutex);
    if (IsPrivateFolder(made)) return made;
    std::error_code error;
    // If the temporary folder cannot be found, /tmp is used instead. mkdtemp fills in the XXXXXX
    // of pattern's own buffer; on failure made keeps its old value and "" is returned.
    std::string pattern = (std::filesystem::temp_directory_path(error) / "ardelio-report-XXXXXX").string();
    if (error) pattern = "/tmp/ardelio-report-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
    made = pattern;
    return made;
}

std::string SaveHtmlReport(const TReport& report, bool open) {
    const std::string folder = PrivateReportFolder();
    if (folder.empty()) return {};
    std::string path = folder;
    // Trailing slashes are dropped, but a lone "/" is kept, so "dir/" gives "dir/ard_report.htm"
    // with one separator.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    path += "/";
    path += kHtmlReportName;
    // Uses the overload without an order, so the saved page has no order part.
    if (!WriteHtmlReport(BuildHtmlReport(report, ReportNumbers::kLocale, ShortDateToday()), path)) return {};
    if (open) OpenWithSystem(path);
    return path;
}

}  // namespace ardelio
