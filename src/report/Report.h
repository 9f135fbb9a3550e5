#pragma once
// The bill of quantities as the report window shows it: element lines (per group and name) and
// tile lines (per catalogue tile), each list in the window's order, with their totals, and the
// cell texts of both lists.

#include <array>
#include <string>
#include <vector>

#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "report/ReportFormat.h"

namespace ardelio {

class Design;
class TTile;
class TObjectsManager;
class TTileReportItemManager;

struct TReportElementLine {
    std::string group;
    std::string name;
    int quantity = 0;
    double price = 0;  // 0: the line shows no price and no value
    double value = 0;
    TElementDaneBazowe* data = nullptr;  // the catalogue data whose price the line shows
};

struct TReportTileLine {
    std::string producer;  // "Nieznany" for a tile outside the catalogue tree
    std::string name;
    double price = 0;
    bool inPieces = false;
    double quantity = 0;  // pieces or m², whole numbers
    double value = 0;
    TTile* tile = nullptr;
    double exactQuantity = 0;  // the quantity before it was rounded up
    // Pieces laid whole and cut on the grids of the floor and the bands; -1 when the tile lies
    // on a surface without a grid (the reveals) or nowhere at all.
    int whole = -1;
    int cut = -1;
    int offcutsSave = -1;  // cut tiles the offcuts of others give; -1 when not worked out
};

using TReportCells = std::array<std::string, 5>;

class TReport {
public:
    std::vector<TReportElementLine> elements;  // sorted by group, as the window lists them
    std::vector<TReportTileLine> tiles;        // sorted by producer
    double elementsTotal = 0;
    double tilesTotal = 0;

    // Group, name, quantity, price, value.
    TReportCells ElementCells(const TReportElementLine& line, ReportNumbers numbers) const;
    // Producer, name, price, quantity with unit, value.
    TReportCells TileCells(const TReportTileLine& line, ReportNumbers numbers) const;
    // The totals as the window shows them: empty unless above 0.
    std::string ElementsTotalText(ReportNumbers numbers) const;
    std::string TilesTotalText(ReportNumbers numbers) const;

    // The price dialog's answer for a line: a price above 0 becomes the catalogue element's price
    // (for the rest of the run) and the line's; anything else leaves the line. The elements'
    // total is recomputed either way. False when nothing changed.
    bool SetElementPrice(std::size_t line, double price);
};

// The elements' half from placed elements in scene order, group names from the catalogue's groups
// (the group tree's text for the element's group number; empty when the tree has no such group).
void FillElementLines(TReport& report, const std::vector<std::unique_ptr<TElementEx>>& placed,
                      const std::vector<TGroupItem>* groups);
// The tiles' half from counted items.
void FillTileLines(TReport& report, const TTileReportItemManager& items);
// The whole bill of a scene: its tiles counted into items (a manager of its own by default), from
// its tiling record and room, whether its 3D objects are built or not.
TReport BuildReport(TObjectsManager& scene, TTileReportItemManager* items = nullptr);
// The bill of a design with the whole and cut pieces of its tiles.
TReport BuildReport(Design& design);

// The producer a tile is listed under.
std::string TileProducer(const TTile& tile);

}  // namespace ardelio
