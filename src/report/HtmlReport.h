#pragma once
// The bill as an HTML page: built line by line from the report's lines, written in Windows-1250
// with CR LF line ends into a folder private to the user, and opened in the default browser.

#include <string>
#include <string_view>
#include <vector>

#include "report/Report.h"

namespace ardelio {

struct TOrder;

inline constexpr std::string_view kHtmlReportName = "ard_report.htm";

// The page's lines (without line ends); date is the text shown in the closing line. Cell texts
// are escaped: names come from downloaded catalogues.
std::vector<std::string> BuildHtmlReport(const TReport& report, ReportNumbers numbers, std::string_view date);
// The same page with the order part as one more table after the tile part; none when order is
// null or has no lines.
std::vector<std::string> BuildHtmlReport(const TReport& report, const TOrder* order, ReportNumbers numbers,
                                         std::string_view date);

// &, <, >, " and ' as entities, characters Windows-1250 lacks as numeric references.
std::string HtmlEscape(std::string_view text);

// The lines in Windows-1250, each followed by CR LF; replaces the file as a whole.
bool WriteHtmlReport(const std::vector<std::string>& lines, const std::string& path);

// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may enter, otherwise a
// folder made for this process with mkdtemp in the temporary folder. "" when there is none.
std::string PrivateReportFolder();

// Writes the page of the report (process locale, today's date) as kHtmlReportName in the private
// folder and, when open is set, opens it with the system. The file's path, "" on failure.
std::string SaveHtmlReport(const TReport& report, bool open);

}  // namespace ardelio
