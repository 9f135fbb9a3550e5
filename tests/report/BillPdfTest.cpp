// The bill as a PDF, read back with pdftotext: both lists, the order part, totals, the note and
// the closing line, Polish letters included, rows kept whole across pages.

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>

#include "CliRunner.h"
#include "GlobalClasses/TempFolder.h"
#include "GlobalClasses/TextTable.h"
#include "report/BillDocument.h"
#include "report/ReportTestSupport.h"
#include "report/TileReportItem.h"

namespace ardelio {
namespace {

using testing::MakeTile;
using testing::PdfText;
using testing::ReadWhole;
using testing::TempFolder;

// Splits on any run of whitespace.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Collapses whitespace runs to single spaces and trims both ends; blank text gives an empty
// string.
std::string JoinWords(const std::string& text) {
    std::string joined;
    for (const std::string& word : Words(text))
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

// The PDF's lines, each as its words joined by single spaces.
std::vector<std::string> PdfLines(const std::string& pdf) {
    const testing::CliOutcome text = PdfText(pdf);
    // A non-zero exit code fails the test, but the lines read so far are still returned.
    EXPECT_EQ(text.exitCode, 0) << "pdftotext (poppler-utils, installed by scripts/setup): " << text.err;
    std::vector<std::string> lines;
    std::istringstream in(text.out);
    for (std::string line; std::getline(in, line);)
        if (const std::string joined = JoinWords(line); !joined.empty()) lines.push_back(joined);
    return lines;
}

template <typename Cells>
std::string Row(const Cells& cells) {
    std::string all;
    for (const std::string& cell : cells)
        all += cell + " ";
    return JoinWords(all);
}

class BillPdf : public ::testing::Test {
protected:
    // The C locale makes numbers use '.' as the decimal point, which "Razem: 2401.00" relies on.
    void SetUp() override { std::setlocale(LC_ALL, "C"); }

    TTileTree tree;
    // The tiles that each test makes hang under this child of the tree's root.
    TTileTreeNode* collection = tree.Root()->AddChild();
    TempFolder folder;
};

TEST_F(BillPdf, HoldsEveryLineTotalTheNoteAndTheDate) {
    collection->Data().producer = "Ceramika Wiślana";
    TTile* wall = MakeTile(collection, "Żółta Łazienka 250x400", 250, 400, 44.6f);
    wall->boxArea = 1.5;
    TTile* decor = MakeTile(collection, "Dekor Kwiat źdźbło", 250, 400, 19.9f, kCountedInPieces);
    decor->boxPieces = 5;
    TElement element;
    element.BaseData()->name = "Wanna narożna ęą";
    element.BaseData()->group = "3";
    element.BaseData()->price = 1200.5f;
    std::vector<std::unique_ptr<TElementEx>> placed;
    placed.push_back(std::make_unique<TElementEx>(&element));
    // Two placements of the same element: 2 × 1200.5 = 2401.00, the element total checked below.
    placed.push_back(std::make_unique<TElementEx>(&element));
    const std::vector<TGroupItem> groups = {{"Wanny", {3, 0}}};

    TReport report;
    FillElementLines(report, placed, &groups);
    TTileReportItemManager items;
    items.Add(wall, 12.3, 123);
    items.Add(decor, 0.3, 3);
    items.RoundItemsUp();
    FillTileLines(report, items);
    report.tiles[0].whole = 110;
    report.tiles[0].cut = 13;
    const TOrder order = BuildOrder(report, 10);

    const std::string pdf = folder.File("bill.pdf");
    ASSERT_TRUE(WriteBillPdf(report, &order, ReportNumbers::kPlain, "13.12.2026", pdf));
    EXPECT_TRUE(ReadWhole(pdf).starts_with("%PDF-"));
    const std::vector<std::string> lines = PdfLines(pdf);
    // has needs an exact whole-line match; all joins every line for substring checks and failure
    // messages.
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    std::string all;
    for (const std::string& line : lines)
        all += line + " ";

    EXPECT_TRUE(has(Text(50))) << all;
    EXPECT_TRUE(has(Text(48))) << all;
    EXPECT_TRUE(has(Row(report.ElementCells(report.elements[0], ReportNumbers::kPlain)))) << all;
    EXPECT_TRUE(has("Razem: 2401.00")) << all;
    EXPECT_TRUE(has(Text(80))) << all;
    for (const TReportTileLine& line : report.tiles)
        EXPECT_TRUE(has(Row(report.TileCells(line, ReportNumbers::kPlain)))) << all;
    EXPECT_TRUE(has("Razem: " + report.TilesTotalText(ReportNumbers::kPlain))) << all;
    ASSERT_EQ(order.lines.size(), 2u);
    for (const TOrderLine& line : order.lines)
        EXPECT_TRUE(has(Row(OrderCells(line, ReportNumbers::kPlain)))) << all;
    EXPECT_TRUE(has("Razem: " + OrderTotalText(order, ReportNumbers::kPlain))) << all;
    // The note and the order's title may wrap.
    EXPECT_NE(all.find(JoinWords(Text(111))), std::string::npos) << all;
    EXPECT_NE(all.find(JoinWords(OrderTitle(10))), std::string::npos) << all;
    EXPECT_TRUE(has(Text(58) + " (13.12.2026)")) << all;
    // Headers may wrap, but each of their words is there.
    for (const std::string& header : OrderHeaders())
        for (const std::string& word : Words(header))
            EXPECT_NE(all.find(word), std::string::npos) << word;
}

TEST_F(BillPdf, LongListsGoOnOverPagesAndNothingIsLost) {
    TReport report;
    TTileReportItemManager items;
    std::vector<TTile*> tiles;
    // 150 tiles with Polish letters and rising prices, enough to run the lists over several pages.
    for (int i = 0; i < 150; ++i) {
        TTile* tile = MakeTile(collection, "Płytka ąćęłńóśźż nr " + std::to_string(i), 200, 200, 10.0f + i);
        items.Add(tile, i + 0.5, 2 * i);
    }
    items.RoundItemsUp();
    FillTileLines(report, items);
    const TOrder order = BuildOrder(report, 0);
    const std::string pdf = folder.File("long.pdf");
    ASSERT_TRUE(WriteBillPdf(report, &order, ReportNumbers::kPlain, "d", pdf));
    const std::vector<std::string> lines = PdfLines(pdf);
    for (const TReportTileLine& line : report.tiles)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), Row(report.TileCells(line, ReportNumbers::kPlain))),
                  1)
            << line.name;
    for (const TOrderLine& line : order.lines)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), Row(OrderCells(line, ReportNumbers::kPlain))), 1)
            << line.name;
    // The tile list's header comes again on each page it runs over.
    const std::string header =
        Row(std::vector<std::string>{Text(109), Text(52), Text(15), Text(110), Text(122)});
    // Two or more copies show that the header was repeated on a later page.
    EXPECT_GE(std::count(lines.begin(), lines.end(), header), 2);
}

TEST_F(BillPdf, AnEmptyBillAndAFileThatCannotBeWritten) {
    const std::string pdf = folder.File("empty.pdf");
    // A null order is accepted, and an empty report still produces two lines.
    ASSERT_TRUE(WriteBillPdf(TReport(), nullptr, ReportNumbers::kPlain, "d", pdf));
    const std::vector<std::string> lines = PdfLines(pdf);
    EXPECT_EQ(lines, (std::vector<std::string>{Text(50), Text(58) + " (d)"}));

    // Nowhere to write: false, and nothing made.
    const std::string file = folder.Write("file", "old");
    // A path under a regular file cannot be created, and the missing folders are not created
    // either; the existing file keeps its content.
    EXPECT_FALSE(WriteBillPdf(TReport(), nullptr, ReportNumbers::kPlain, "d", file + "/bill.pdf"));
    EXPECT_FALSE(
        WriteBillPdf(TReport(), nullptr, ReportNumbers::kPlain, "d", folder.File("no/such/bill.pdf")));
    EXPECT_EQ(ReadWhole(file), "old");
}

}  // namespace
}  // namespace ardelio
