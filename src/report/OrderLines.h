#pragma once
// The order part of the bill: for each tile line the quantity with the waste allowance, the boxes
// to buy and what they hold, their value, and the pieces laid whole and cut. The report window
// shows it as a third list under the tiles with a field for the waste; the HTML page, the PDF and
// ardelio-cli show the same cells.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Settings.h"
#include "report/Report.h"
#include "report/ReportFormat.h"

namespace ardelio {

struct TOrderLine {
    std::string producer;
    std::string name;
    bool inPieces = false;
    double quantity = 0;       // with waste, rounded up once: whole pieces or m²
    int boxes = -1;            // -1: the tile has no box data and is sold by its quantity
    double boxedQuantity = 0;  // what the boxes hold; the quantity when there are no boxes
    double value = 0;          // price × boxedQuantity
    int whole = -1;            // -1: not counted on a grid
    int cut = -1;
    int offcutsSave = -1;  // of the cut tiles, how many offcuts give (-1: not worked out)
    TTile* tile = nullptr;
};

struct TOrder {
    double wastePercent = kDefaultWastePercent;
    std::vector<TOrderLine> lines;  // in the order of the report's tile lines
    double total = 0;
};

// Producer, name, quantity with waste and unit, boxes, quantity in boxes and unit, value, whole, cut.
using TOrderCells = std::array<std::string, 8>;

// What one box of the tile holds in the line's unit (pieces or m²): the catalogue's box in that
// unit, else the other one converted by the tile's size; 0 when the tile has no usable box.
double BoxContent(const TTile& tile, bool inPieces);

// One order line (an allowance that IsValidWastePercent refuses counts as the default); the waste is added to
// the exact quantity, which is then rounded up once. Boxes cover the exact quantity with its waste.
TOrderLine MakeOrderLine(const TReportTileLine& line, double wastePercent);
TOrder BuildOrder(const TReport& report, double wastePercent);

TOrderCells OrderCells(const TOrderLine& line, ReportNumbers numbers);
// The column headers and the part's title ("... (naddatek 10 %):").
TOrderCells OrderHeaders();
std::string OrderTitle(double wastePercent);
// The total as the lists show it: empty unless above 0.
std::string OrderTotalText(const TOrder& order, ReportNumbers numbers);

}  // namespace ardelio
