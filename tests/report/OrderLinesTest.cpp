// The order part of the bill: waste added to exact quantities, boxes, their value, the cells and
// the order table of the HTML page.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <limits>

#include "GlobalClasses/TextTable.h"
#include "catalogue/TilesManager.h"
#include "report/HtmlReport.h"
#include "report/OrderLines.h"
#include "report/ReportTestSupport.h"
#include "report/TileReportItem.h"

namespace ardelio {
namespace {

using testing::MakeTile;

class Order : public ::testing::Test {
protected:
    void SetUp() override { std::setlocale(LC_ALL, "C"); }

    TReportTileLine Line(TTile* tile, double exact, double price = 10) {
        TReportTileLine line;
        line.producer = "Ceramika";
        line.name = tile->name;
        line.price = price;
        line.inPieces = tile->CountedInPieces();
        line.exactQuantity = exact;
        line.quantity = RoundUpWhole(exact);
        line.value = price * line.quantity;
        line.tile = tile;
        return line;
    }

    TTileTree tree;
    TTileTreeNode* collection = tree.Root()->AddChild();
};

TEST_F(Order, WasteAndBoxesAtTheirBoundaries) {
    // 250 × 400 mm (0.1 m²) by area, box 1.5 m²; the same written with a comma in the catalogue.
    TTile* byArea = MakeTile(collection, "Biała", 250, 400, 10);
    byArea->boxArea = 1.5;
    TTile* commaArea = MakeTile(collection, "Kremowa", 300, 300, 10);
    commaArea->boxArea = BoxSizeOf("1,44", '.');
    // Counted in pieces, 20 to a box.
    TTile* byPieces = MakeTile(collection, "Listwa", 250, 100, 10, kCountedInPieces);
    byPieces->boxPieces = 20;
    // By area, sold in boxes of 8 pieces of 0.18 m² (1.44 m²).
    TTile* areaInPieces = MakeTile(collection, "Szara", 300, 600, 10);
    areaInPieces->boxPieces = 8;
    // In pieces, sold in boxes of 1 m² of 0.01 m² pieces (100 pieces).
    TTile* piecesInArea = MakeTile(collection, "Mozaika", 100, 100, 10, kCountedInPieces);
    piecesInArea->boxArea = 1;
    TTile* noBox = MakeTile(collection, "Podłoga", 330, 330, 10);

    struct Case {
        TTile* tile;
        double exact;
        double waste;
        double quantity;
        int boxes;
        double boxed;
    };
    const Case cases[] = {
        {byArea, 9, 0, 9, 6, 9},               // exactly six boxes
        {byArea, 9.0001, 0, 10, 7, 10.5},      // just over: one more box
        {byArea, 8.2, 10, 10, 7, 10.5},        // 9.02 m² with waste
        {byArea, 0, 10, 0, 0, 0},              // nothing laid, nothing bought
        {commaArea, 8.64, 0, 9, 6, 8.64},      // boxes cover the exact need, not the rounded one
        {commaArea, 8.65, 0, 9, 7, 10.08},     //
        {byPieces, 40, 0, 40, 2, 40},          // two full boxes
        {byPieces, 41, 0, 41, 3, 60},          //
        {byPieces, 40, 10, 44, 3, 60},         // 44 pieces, not 45: 40 × 1.1 is 44
        {byPieces, 20, 100, 40, 2, 40},        //
        {areaInPieces, 2.88, 0, 3, 2, 2.88},   // two boxes of 1.44 m²
        {areaInPieces, 2.9, 0, 3, 3, 4.32},    //
        {piecesInArea, 150, 0, 150, 2, 200},   // 100 pieces to a box
        {noBox, 7.5, 10, 9, -1, 9},            // 8.25 m² rounded up once
        {noBox, 7.5, 0, 8, -1, 8},             // no waste: the bill's own quantity
        {noBox, 7.5, -5, 9, -1, 9},            // a waste that is none: the default 10 %
        {noBox, 7.5, std::nan(""), 9, -1, 9},  //
        {noBox, -3, 10, 0, -1, 0},             // nonsense from a damaged project: nothing
        {byArea, std::nan(""), 10, 0, 0, 0},   //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile->name + " " + std::to_string(c.exact) + " +" + std::to_string(c.waste) + "%");
        const TOrderLine line = MakeOrderLine(Line(c.tile, c.exact), c.waste);
        EXPECT_EQ(line.quantity, c.quantity);
        EXPECT_EQ(line.boxes, c.boxes);
        EXPECT_NEAR(line.boxedQuantity, c.boxed, 1e-9);
        EXPECT_NEAR(line.value, 10 * c.boxed, 1e-9);
    }
}

TEST_F(Order, BoxContentInTheLinesUnit) {
    TTile* tile = MakeTile(collection, "T", 200, 250, 1);  // 0.05 m²
    EXPECT_EQ(BoxContent(*tile, false), 0);
    EXPECT_EQ(BoxContent(*tile, true), 0);
    tile->boxPieces = 10;
    EXPECT_NEAR(BoxContent(*tile, false), 0.5, 1e-12);
    EXPECT_EQ(BoxContent(*tile, true), 10);
    tile->boxArea = 0.52;  // both given: each unit takes its own
    EXPECT_NEAR(BoxContent(*tile, false), 0.52, 1e-12);
    EXPECT_EQ(BoxContent(*tile, true), 10);
    tile->boxPieces = 0;
    EXPECT_EQ(BoxContent(*tile, true), 10);  // 0.52 m² holds 10 whole pieces
    tile->boxArea = 0.02;                    // less than one piece: no box
    EXPECT_EQ(BoxContent(*tile, true), 0);
    TTile* flat = MakeTile(collection, "Flat", 0, 250, 1);
    flat->boxPieces = 10;
    EXPECT_EQ(BoxContent(*flat, false), 0);  // a tile without a size has no area to a box
}

TEST_F(Order, CellsTotalsAndTitle) {
    TTile* boxed = MakeTile(collection, "Listwa Fala", 250, 100, 3.5f, kCountedInPieces);
    boxed->boxPieces = 20;
    TTile* loose = MakeTile(collection, "Podłoga", 330, 330, 41.2f);
    TReport report;
    report.tiles.push_back(Line(boxed, 44, 3.5));
    report.tiles.push_back(Line(loose, 7.5, 41.2));
    report.tiles[0].whole = 40;
    report.tiles[0].cut = 4;

    const TOrder order = BuildOrder(report, 10);
    ASSERT_EQ(order.lines.size(), 2u);
    EXPECT_EQ(OrderCells(order.lines[0], ReportNumbers::kPlain),
              (TOrderCells{"Ceramika", "Listwa Fala", "49 szt", "3", "60 szt", "210.00", "40", "4"}));
    EXPECT_EQ(OrderCells(order.lines[1], ReportNumbers::kPlain),
              (TOrderCells{"Ceramika", "Podłoga", "9 m2", "-", "9 m2", "370.80", "-", "-"}));
    EXPECT_NEAR(order.total, 210 + 370.8, 1e-9);
    // With offcuts reused, the cut cell says how many tiles they save.
    report.tiles[0].offcutsSave = 3;
    EXPECT_EQ(OrderCells(BuildOrder(report, 10).lines[0], ReportNumbers::kPlain)[7],
              "4 (3 mniej dzięki resztkom)");
    EXPECT_EQ(OrderTotalText(order, ReportNumbers::kPlain), "580.80");
    EXPECT_EQ(OrderTotalText(BuildOrder(TReport(), 10), ReportNumbers::kPlain), "");
    EXPECT_EQ(OrderHeaders()[2], "Ilość z naddatkiem");
    EXPECT_EQ(OrderHeaders()[0], "Producent");
    EXPECT_NE(OrderTitle(10).find("naddatek na docinki i straty 10 %"), std::string::npos);
    EXPECT_NE(OrderTitle(7.5).find(" 7,5 %"), std::string::npos);
    EXPECT_NE(OrderTitle(0).find(" 0 %"), std::string::npos);
    EXPECT_NE(OrderTitle(0.5).find(" 0,5 %"), std::string::npos);
}

TEST_F(Order, TheHtmlPageShowsTheOrderAfterTheTilePartOnlyWhenAsked) {
    TTile* tile = MakeTile(collection, "Biała <A&B>", 250, 400, 10);
    tile->boxArea = 1.5;
    TReport report;
    report.tiles.push_back(Line(tile, 9));
    report.tilesTotal = 90;
    const TOrder order = BuildOrder(report, 0);

    const std::vector<std::string> plain = BuildHtmlReport(report, ReportNumbers::kPlain, "1.2.2026");
    EXPECT_EQ(BuildHtmlReport(report, nullptr, ReportNumbers::kPlain, "1.2.2026"), plain);
    const std::vector<std::string> withOrder =
        BuildHtmlReport(report, &order, ReportNumbers::kPlain, "1.2.2026");
    // Everything of the page stays; the order table comes after the note, before the closing line.
    const auto note = std::find(plain.begin(), plain.end(), "<P><B>" + Text(111) + "</B></P>");
    ASSERT_NE(note, plain.end());
    const std::size_t tilePart = static_cast<std::size_t>(note - plain.begin()) + 1;
    ASSERT_GT(withOrder.size(), plain.size());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + tilePart, withOrder.begin()));
    EXPECT_TRUE(
        std::equal(plain.begin() + tilePart, plain.end(), withOrder.end() - (plain.size() - tilePart)));
    const std::vector<std::string> added(withOrder.begin() + tilePart,
                                         withOrder.begin() + tilePart + (withOrder.size() - plain.size()));
    ASSERT_GE(added.size(), 3u);
    EXPECT_EQ(added[0], "<BR><HR><P>" + OrderTitle(0) + "</P>");
    EXPECT_EQ(added[1], "<TABLE border=\"1\">");
    EXPECT_EQ(added.back(), "</TABLE>");
    const std::string joined = [&] {
        std::string all;
        for (const std::string& line : added)
            all += line + "\n";
        return all;
    }();
    EXPECT_NE(joined.find("<TD>\n<B>Ilość w opakowaniach</B>\n</TD>"), std::string::npos);
    EXPECT_NE(joined.find("<TD>\nBiała &lt;A&amp;B&gt;\n</TD>"), std::string::npos);
    EXPECT_NE(joined.find("<TD>\n6\n</TD>\n<TD>\n9 m2\n</TD>\n<TD>\n90.00\n</TD>"), std::string::npos);
    EXPECT_NE(joined.find("<TD COLSPAN=\"5\" ALIGN=\"right\">\n<B>Razem:</B>\n</TD>\n<TD>\n90.00\n</TD>"),
              std::string::npos);

    // No tiles: no order either.
    const TReport empty;
    const TOrder none = BuildOrder(empty, 10);
    EXPECT_EQ(BuildHtmlReport(empty, &none, ReportNumbers::kPlain, "d"),
              BuildHtmlReport(empty, ReportNumbers::kPlain, "d"));
}

// The page a person reads speaks the program's language; the tiles' own names stay as they are.
TEST_F(Order, TheHtmlPageSpeaksTheChosenLanguage) {
    TTile* tile = MakeTile(collection, "Biała", 250, 400, 10);
    tile->boxArea = 1.5;
    TReport report;
    report.tiles.push_back(Line(tile, 9));
    report.tilesTotal = 90;
    const TOrder order = BuildOrder(report, 10);
    const auto page = [&] {
        std::string all;
        for (const std::string& line : BuildHtmlReport(report, &order, ReportNumbers::kPlain, "1.2.2026"))
            all += line + "\n";
        return all;
    };
    const std::string polish = page();
    SetLanguage(Language::English);
    const std::string english = page();
    SetLanguage(Language::Polish);
    EXPECT_EQ(page(), polish);
    for (const char* text :
         {"Tiles used in the project:", "Quantity in boxes", "allowance for cuts and waste 10 %",
          "Total:", "Generated automatically by Ardelio", "<TD>\nBiała\n</TD>"})
        EXPECT_NE(english.find(text), std::string::npos) << text;
    for (const char* text : {"Razem:", "Ilość w opakowaniach", "Zestawienie płytek"})
        EXPECT_EQ(english.find(text), std::string::npos) << text;
}

}  // namespace
}  // namespace ardelio
