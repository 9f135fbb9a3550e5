// ardelio-cli report: the bill of quantities of a project file, as the report window lists it.

#include <clocale>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cli/CliCommands.h"
#include "cli/ProjectSupport.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "report/BillDocument.h"
#include "report/CutTiles.h"
#include "report/HtmlReport.h"
#include "report/OrderLines.h"
#include "report/Report.h"
#include "report/TileReportItem.h"
#include "scene/ProjectFile.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio::cli {

namespace {

// Loads a project file into a scene session, builds the scene and its bill, and prints the bill to
// stdout as tab-separated lines tagged element and tile, each group followed by its total. With
// --order or --pdf it also counts cut tiles and builds an order, which is printed only with
// --order. HTML and PDF files are written afterwards inside WriteInUserLocale, so their numbers
// follow the user's locale while stdout stays plain. Any usage error ends the run before the scene
// is opened.
constexpr const char* kReportUsage =
    "usage: ardelio-cli report FILE.npf [--data DIR] [--html OUT.htm] [--order [--waste P]] [--pdf "
    "OUT.pdf]\n";

int ReportUsageError(std::string_view message) {
    return UsageError("report", message, kReportUsage);
}

// Names come from catalogues: a tab or line break in one would break the line into wrong cells.
std::string Cell(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// Each call writes one output line: the kind, then each cell after a tab, e.g. "tile\tA\tB". Cells
// may be any range of std::string.
template <typename Cells>
void PrintCells(std::string_view kind, const Cells& cells) {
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

void PrintOrder(const TOrder& order) {
    constexpr ReportNumbers plain = ReportNumbers::kPlain;
    for (const TOrderLine& line : order.lines)
        PrintCells("order", OrderCells(line, plain));
    std::cout << "order-total\t" << FormatMoney(order.total, plain) << '\n';
}

// The user's documents show money and dates as the user's locale writes them.
bool WriteInUserLocale(const std::function<bool()>& write) {
    // setlocale changes the whole process. Only the money, number and time categories are taken
    // from the environment, and afterwards every category is set back to "C", whatever it was
    // before.
    std::setlocale(LC_MONETARY, "");
    std::setlocale(LC_NUMERIC, "");
    std::setlocale(LC_TIME, "");
    const bool written = write();
    std::setlocale(LC_ALL, "C");
    return written;
}

}  // namespace

int RunReport(const Args& args) {
    std::string file, html, pdf;
    bool withOrder = false;
    std::optional<double> waste;
    // An option whose value is missing falls through to the starts_with test and is reported as
    // unexpected. --data takes effect at once, before the session opens, and a second file name is
    // an error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--data" && hasValue) {
            SetDataRoot(args[++i]);
        } else if (args[i] == "--html" && hasValue) {
            html = args[++i];
            if (html.empty()) return ReportUsageError("--html wants a file name");
        } else if (args[i] == "--pdf" && hasValue) {
            pdf = args[++i];
            if (pdf.empty()) return ReportUsageError("--pdf wants a file name");
        } else if (args[i] == "--order") {
            withOrder = true;
        } else if (args[i] == "--waste" && hasValue) {
            waste = ParseWastePercent(args[++i]);
            if (!waste) return ReportUsageError("--waste wants a percentage from 0 to 1000, not " + args[i]);
        } else if (args[i].starts_with("--") || !file.empty()) {
            return ReportUsageError("unexpected argument " + args[i]);
        } else {
            file = args[i];
        }
    }
    if (file.empty()) return ReportUsageError("missing FILE.npf");
    // The waste percentage only feeds BuildOrder, which runs just for --order or --pdf.
    if (waste && !withOrder && pdf.empty()) return ReportUsageError("--waste goes with --order or --pdf");

    std::string error;
    auto session = OpenSceneSession(kPlanWidth, kPlanHeight, 64, 64, error);
    if (!session) {
        std::cerr << "ardelio-cli report: " << error << '\n';
        return 1;
    }
    TObjectsManager& scene = session->Scene();
    const int code = LoadProjectFile(scene, file);
    // Only a negative code counts as a load failure, and it is printed as it is.
    if (code < 0) {
        std::cerr << "ardelio-cli report: cannot load " << file << " (code " << code << ")\n";
        return 1;
    }
    // The tiles are counted on the built walls and floor, as the main window has them.
    scene.BuildScene();
    TReport report = BuildReport(scene);
    PrintReport(report);

    TOrder order;
    // FillCutCounts updates the report before BuildOrder reads it; the report lines above were
    // printed before this. Waste comes from --waste, else from the stored setting.
    if (withOrder || !pdf.empty()) {
        FillCutCounts(report, CountCutTiles(TiledSurfacesOf(scene), BillReusesOffcuts()));
        order = BuildOrder(report, waste.value_or(BillWastePercent()));
    }
    if (withOrder) PrintOrder(order);

    if (!html.empty()) {
        const bool written = WriteInUserLocale([&] {
            // The HTML gets the order only with --order, even though a --pdf run has built one.
            return WriteHtmlReport(BuildHtmlReport(report, withOrder ? &order : nullptr,
                                                   ReportNumbers::kLocale, ShortDateToday()),
                                   html);
        });
        if (!written) {
            std::cerr << "ardelio-cli report: cannot write " << html << '\n';
            return 1;
        }
    }
    // HTML is written first, so a failed HTML write returns 1 before any PDF is written.
    if (!pdf.empty()) {
        const bool written = WriteInUserLocale([&] {
            const std::vector<TSurfacePlan> plans = SurfacePlans(scene);
            // The order here has always been built, since a non-empty pdf path took the branch
            // that fills it.
            return WriteBillPdf(report, &order, ReportNumbers::kLocale, ShortDateToday(), pdf, {}, &plans);
        });
        if (!written) {
            std::cerr << "ardelio-cli report: cannot write " << pdf << '\n';
            return 1;
        }
    }
    return 0;
}

}  // namespace ardelio::cli
