/*
 * Turns the report's tile lines into the order part and renders it. BuildOrder settles the waste
 * allowance once, builds one line per tile line with MakeOrderLine, and sums the values into the
 * total. MakeOrderLine adds the waste to the exact quantity and rounds it up, then derives boxes
 * and their content from BoxContent. OrderCells, OrderHeaders, OrderTitle and OrderTotalText give
 * the eight text cells, the title and the total that the other outputs show.
 */
#include "report/OrderLines.h"

#include <cmath>

#include "GlobalClasses/TextTable.h"
#include "catalogue/Tile.h"
#include "report/TileReportItem.h"

namespace ardelio {

namespace {

constexpr int kTextPieces = 112;  // "szt"
constexpr int kTextWithAllowance = 1006;
constexpr int kTextBoxes = 1007;
constexpr int kTextInBoxes = 1008;
constexpr int kTextWhole = 1009;
constexpr int kTextCut = 1010;
constexpr int kTextFewerByOffcuts = 1072;
constexpr int kTextOrderTitle = 1011;
// Beyond this many boxes a quantity is nonsense from a damaged project.
constexpr double kMostBoxes = 1e9;

std::string WithUnit(double quantity, bool inPieces, ReportNumbers numbers) {
    return FormatQuantity(quantity, numbers) + (inPieces ? " " + Text(kTextPieces) : std::string(" m2"));
}

// A -1 (no box data, not counted on a grid) shows as "-".
std::string CountOrDash(int count) {
    return count < 0 ? std::string("-") : std::to_string(count);
}

}  // namespace

// For a 300×600 mm tile of 0.18 m²: a 1.44 m² box counted in pieces holds round(8) = 8 pieces, and
// a 10-piece box counted in m² holds 1.8 m². Fewer than one piece, or no size at all, gives 0,
// meaning no usable box.
double BoxContent(const TTile& tile, bool inPieces) {
    const double tileArea = static_cast<double>(tile.width) * tile.height * 1e-6;
    if (inPieces) {
        if (tile.boxPieces > 0) return tile.boxPieces;
        // A box sold by its area holds whole pieces.
        const double pieces = tileArea > 0 ? std::round(tile.boxArea / tileArea) : 0;
        return pieces >= 1 ? pieces : 0;
    }
    if (tile.boxArea > 0) return tile.boxArea;
    return tile.boxPieces > 0 && tileArea > 0 ? tile.boxPieces * tileArea : 0;
}

TOrderLine MakeOrderLine(const TReportTileLine& line, double wastePercent) {
    if (!IsValidWastePercent(wastePercent)) wastePercent = kDefaultWastePercent;
    TOrderLine order;
    order.producer = line.producer;
    order.name = line.name;
    order.inPieces = line.inPieces;
    order.whole = line.whole;
    order.cut = line.cut;
    order.offcutsSave = line.offcutsSave;
    order.tile = line.tile;
    // Quantities from a damaged project may be anything; those are nothing to order.
    const double exact = std::isfinite(line.exactQuantity) && line.exactQuantity > 0 ? line.exactQuantity : 0;
    // Example: exact 12.3 m² with 10 % waste needs 13.53, so quantity is 14. With 1.44 m² boxes,
    // 13.53/1.44 = 9.40, so 10 boxes holding 14.4 m². Boxes come from needed, not from the rounded
    // quantity, so rounding happens only once.
    const double needed = exact * (1 + wastePercent / 100);
    order.quantity = RoundUpWhole(needed);
    order.boxedQuantity = order.quantity;
    const double content = line.tile ? BoxContent(*line.tile, line.inPieces) : 0;
    // Content 0 gives -1. The bound is checked before the cast, so the int cast only sees values
    // up to kMostBoxes; outside it, boxes stays -1 and boxedQuantity stays the quantity.
    const double boxes = content > 0 ? RoundUpWhole(needed / content) : -1;
    if (boxes >= 0 && boxes <= kMostBoxes) {
        order.boxes = static_cast<int>(boxes);
        order.boxedQuantity = boxes * content;
    }
    // The value is priced on what the whole boxes hold, not on the exact need.
    order.value = line.price * order.boxedQuantity;
    return order;
}

TOrder BuildOrder(const TReport& report, double wastePercent) {
    TOrder order;
    // The allowance is checked here and stored for the title; MakeOrderLine checks it again
    // because it can also be called on its own.
    order.wastePercent = IsValidWastePercent(wastePercent) ? wastePercent : kDefaultWastePercent;
    for (const TReportTileLine& line : report.tiles) {
        order.lines.push_back(MakeOrderLine(line, order.wastePercent));
        order.total += order.lines.back().value;
    }
    return order;
}

// When offcuts save tiles and cuts were counted, the cut count is followed by that saving in
// parentheses.
TOrderCells OrderCells(const TOrderLine& line, ReportNumbers numbers) {
    return {line.producer,
            line.name,
            WithUnit(line.quantity, line.inPieces, numbers),
            CountOrDash(line.boxes),
            WithUnit(line.boxedQuantity, line.inPieces, numbers),
            FormatMoney(line.value, numbers),
            CountOrDash(line.whole),
            line.offcutsSave > 0 && line.cut >= 0
                ? CountOrDash(line.cut) + " (" + std::to_string(line.offcutsSave) + " " +
                      Text(kTextFewerByOffcuts) + ")"
                : CountOrDash(line.cut)};
}

TOrderCells OrderHeaders() {
    // The order part's own texts; the columns it shares with the tile list keep that list's texts.
    return {Text(109),          Text(52),  Text(kTextWithAllowance), Text(kTextBoxes),
            Text(kTextInBoxes), Text(122), Text(kTextWhole),         Text(kTextCut)};
}

// FormatHashPattern returns "" for 0 and drops the leading zero below 1. Putting "0" back makes 0
// show as "0 %" and 0.5 as "0,5 %".
std::string OrderTitle(double wastePercent) {
    std::string percent = FormatHashPattern(wastePercent, ',');
    if (percent.empty() || percent.front() == ',') percent.insert(0, "0");
    return Text(kTextOrderTitle) + " " + percent + " %):";
}

std::string OrderTotalText(const TOrder& order, ReportNumbers numbers) {
    return order.total > 0 ? FormatMoney(order.total, numbers) : std::string();
}

}  // namespace ardelio
