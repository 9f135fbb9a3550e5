// ardelio-cli report: the bill of quantities of a project file, as the report window lists it.

#include <clocale>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "platform/Paths.h"
#include "report/HtmlReport.h"
#include "report/Report.h"
#include "report/TileReportItem.h"
#include "scene/ProjectFile.h"

namespace ardelio::cli {

namespace {

constexpr const char* kReportUsage = "usage: ardelio-cli report FILE.npf [--data DIR] [--html OUT.htm]\n";

int ReportUsageError(std::string_view message) {
    return UsageError("report", message, kReportUsage);
}

// Names come from catalogues: a tab or line break in one would break the line into wrong cells.
std::string Cell(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

void PrintCells(std::string_view kind, const TReportCells& cells) {
    std::cout << kind;
    for (const std::string& cell : cells)
        std::cout << '\t' << Cell(cell);
    std::cout << '\n';
}

void PrintReport(const TReport& report) {
    constexpr ReportNumbers plain = ReportNumbers::kPlain;
    for (const TReportElementLine& line : report.elements)
        PrintCells("element", report.ElementCells(line, plain));
    std::cout << "elements-total\t" << FormatMoney(report.elementsTotal, plain) << '\n';
    for (const TReportTileLine& line : report.tiles)
        PrintCells("tile", report.TileCells(line, plain));
    std::cout << "tiles-total\t" << FormatMoney(report.tilesTotal, plain) << '\n';
}

}  // namespace

int RunReport(const Args& args) {
    std::string file, html;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--data" && hasValue) {
            SetDataRoot(args[++i]);
        } else if (args[i] == "--html" && hasValue) {
            html = args[++i];
            if (html.empty()) return ReportUsageError("--html wants a file name");
        } else if (args[i].starts_with("--") || !file.empty()) {
            return ReportUsageError("unexpected argument " + args[i]);
        } else {
            file = args[i];
        }
    }
    if (file.empty()) return ReportUsageError("missing FILE.npf");

    std::string error;
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, 64, 64, error);
    if (!session) {
        std::cerr << "ardelio-cli report: " << error << '\n';
        return 1;
    }
    TObjectsManager& scene = session->Scene();
    const int code = LoadProjectFile(scene, file);
    if (code < 0) {
        std::cerr << "ardelio-cli report: cannot load " << file << " (code " << code << ")\n";
        return 1;
    }
    // The tiles are counted on the built walls and floor, as the main window has them.
    scene.BuildScene();
    const TReport report = BuildReport(scene);
    PrintReport(report);

    if (!html.empty()) {
        // The page is the user's: money and date as the user's locale writes them.
        std::setlocale(LC_MONETARY, "");
        std::setlocale(LC_NUMERIC, "");
        std::setlocale(LC_TIME, "");
        const bool written =
            WriteHtmlReport(BuildHtmlReport(report, ReportNumbers::kLocale, ShortDateToday()), html);
        std::setlocale(LC_ALL, "C");
        if (!written) {
            std::cerr << "ardelio-cli report: cannot write " << html << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace ardelio::cli
