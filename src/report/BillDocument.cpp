/*
 * Builds the bill as a list of print blocks: a title, then an element table, then a tile table
 * with its note and the order table under it, each only when it has rows, then the dated closing
 * paragraph and one drawing block per laid surface plan. Each table gets its header, per-column
 * right alignment, rows converted to strings and a total placed under one column. WriteBillPdf
 * only builds the document and passes it on to WritePdfDocument.
 */
#include "report/BillDocument.h"

#include "GlobalClasses/TextTable.h"

namespace ardelio {

namespace {

TPrintBlock Block(TPrintBlock::Kind kind, std::string text) {
    TPrintBlock block;
    block.kind = kind;
    block.text = std::move(text);
    return block;
}

// Copies any range of cells (what ElementCells, TileCells, OrderCells or OrderHeaders return) into
// the string row a table takes.
template <typename Cells>
std::vector<std::string> Row(const Cells& cells) {
    return {cells.begin(), cells.end()};
}

// totalColumn is the index of the column the total text goes under; every table built here shares
// the same total label.
TPrintBlock Table(std::vector<std::string> header, std::vector<bool> rightAligned, std::string total,
                  int totalColumn) {
    TPrintBlock block;
    block.kind = TPrintBlock::Kind::Table;
    block.table.header = std::move(header);
    block.table.rightAligned = std::move(rightAligned);
    block.table.totalLabel = Text(136);
    block.table.total = std::move(total);
    block.table.totalColumn = totalColumn;
    return block;
}

std::vector<std::string> Texts(std::initializer_list<int> numbers) {
    std::vector<std::string> texts;
    for (int number : numbers)
        texts.push_back(Text(number));
    return texts;
}

}  // namespace

TPrintDocument BuildBillDocument(const TReport& report, const TOrder* order, ReportNumbers numbers,
                                 std::string_view date, const std::vector<TSurfacePlan>* plans) {
    TPrintDocument document;
    document.title = Text(50);
    document.blocks.push_back(Block(TPrintBlock::Kind::Title, Text(50)));
    if (!report.elements.empty()) {
        document.blocks.push_back(Block(TPrintBlock::Kind::Heading, Text(48)));
        TPrintBlock table = Table(Texts({51, 52, 53, 15, 54}), {false, false, true, true, true},
                                  report.ElementsTotalText(numbers), 4);
        for (const TReportElementLine& line : report.elements)
            table.table.rows.push_back(Row(report.ElementCells(line, numbers)));
        document.blocks.push_back(std::move(table));
    }
    if (!report.tiles.empty()) {
        document.blocks.push_back(Block(TPrintBlock::Kind::Heading, Text(80)));
        TPrintBlock table = Table(Texts({109, 52, 15, 110, 122}), {false, false, true, true, true},
                                  report.TilesTotalText(numbers), 4);
        for (const TReportTileLine& line : report.tiles)
            table.table.rows.push_back(Row(report.TileCells(line, numbers)));
        document.blocks.push_back(std::move(table));
        document.blocks.push_back(Block(TPrintBlock::Kind::Note, Text(111)));
        // The order table sits inside the tile branch, so it appears only when the report has tile
        // lines, even if an order with lines is given.
        if (order && !order->lines.empty()) {
            document.blocks.push_back(Block(TPrintBlock::Kind::Heading, OrderTitle(order->wastePercent)));
            // Eight alignment flags, one per order header; the order total goes under column 5,
            // where the other two tables use column 4.
            TPrintBlock lines = Table(Row(OrderHeaders()), {false, false, true, true, true, true, true, true},
                                      OrderTotalText(*order, numbers), 5);
            for (const TOrderLine& line : order->lines)
                lines.table.rows.push_back(Row(OrderCells(line, numbers)));
            document.blocks.push_back(std::move(lines));
        }
    }
    document.blocks.push_back(Block(TPrintBlock::Kind::Paragraph, Text(58) + " (" + std::string(date) + ")"));
    if (plans)
        for (const TSurfacePlan& plan : *plans) {
            // Plans whose layout was refused get no drawing page; their surface is simply left out
            // of the document.
            if (!plan.laid.refusal.empty()) continue;
            TPrintBlock page = Block(TPrintBlock::Kind::Drawing, PlanTitle(plan));
            page.drawing = CuttingPlanDrawing(plan);
            document.blocks.push_back(std::move(page));
        }
    return document;
}

bool WriteBillPdf(const TReport& report, const TOrder* order, ReportNumbers numbers, std::string_view date,
                  const std::string& path, const TPageSetup& page, const std::vector<TSurfacePlan>* plans) {
    return WritePdfDocument(BuildBillDocument(report, order, numbers, date, plans), path, page);
}

}  // namespace ardelio
