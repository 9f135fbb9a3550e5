/*
 * Builds the element and tile lists of the bill. FillElementLines merges placed elements into one
 * line per group name and element name, ignoring letter case; group names come from
 * ShownGroupNames. FillTileLines makes one priced line per counted tile item. Both keep running
 * totals and finish with SortByCaption. BuildReport for a scene counts tiles into a given or local
 * manager; for a design it counts the tiled surfaces once and also fills the whole and cut counts.
 * SetElementPrice edits a line afterwards and recomputes elementsTotal.
 */
#include "report/Report.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "GlobalClasses/TextTable.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"
#include "platform/Settings.h"
#include "report/CutTiles.h"
#include "report/TileReportItem.h"
#include "scene/Design.h"
#include "scene/ObjectsManager.h"

namespace ardelio {

namespace {

constexpr int kTextPieces = 112;  // "szt"

// Group number → name, for the groups the tree shows: those whose parent chain reaches 0.
std::unordered_map<int, std::string> ShownGroupNames(const std::vector<TGroupItem>& groups) {
    // If two groups share an ID, emplace keeps the first one.
    std::unordered_map<int, const TGroupItem*> byId;
    for (const TGroupItem& item : groups)
        byId.emplace(item.group.ID, &item);
    std::unordered_map<int, std::string> names;
    for (const TGroupItem& item : groups) {
        // Skips an ID that already has a name, so the first item with a duplicate ID wins.
        if (names.count(item.group.ID)) continue;
        const TGroupItem* at = &item;
        std::unordered_set<const TGroupItem*> seen;
        bool shown = false;
        // seen stops the walk when parents form a cycle. A cycle, or a parent number with no
        // group, leaves the group unnamed. For example, A (parent 0) is shown; B (parent A) is
        // shown; C (parent 7, with no group 7) is not.
        while (at && seen.insert(at).second) {
            if (at->group.PARENTID == 0) {
                shown = true;
                break;
            }
            const auto parent = byId.find(at->group.PARENTID);
            at = parent == byId.end() ? nullptr : parent->second;
        }
        if (shown) names.emplace(item.group.ID, item.name);
    }
    return names;
}

// The window's lists are sorted by their first column, ignoring letter case.
template <typename Line>
void SortByCaption(std::vector<Line>& lines, std::string Line::*caption) {
    // Each key is computed once per line. The stable sort keeps equal captions in the order they
    // were added: scene order for elements, entry order for tiles.
    std::vector<std::pair<std::u32string, Line>> keyed;
    keyed.reserve(lines.size());
    for (Line& line : lines)
        keyed.emplace_back(NameSortKey(line.*caption), std::move(line));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    lines.clear();
    for (auto& [key, line] : keyed)
        lines.push_back(std::move(line));
}

std::string TotalText(double total, ReportNumbers numbers) {
    return total > 0 ? FormatMoney(total, numbers) : std::string();
}

}  // namespace

std::string TileProducer(const TTile& tile) {
    return tile.collection ? tile.collection->Producer() : std::string("Nieznany");
}

TReportCells TReport::ElementCells(const TReportElementLine& line, ReportNumbers numbers) const {
    // A price of 0 blanks both the price and the value cell; the quantity is a plain integer.
    const bool priced = line.price != 0;
    return {line.group, line.name, std::to_string(line.quantity),
            priced ? FormatMoney(line.price, numbers) : "", priced ? FormatMoney(line.value, numbers) : ""};
}

TReportCells TReport::TileCells(const TReportTileLine& line, ReportNumbers numbers) const {
    const std::string unit = line.inPieces ? " " + Text(kTextPieces) : std::string(" m2");
    return {line.producer, line.name, FormatMoney(line.price, numbers),
            FormatQuantity(line.quantity, numbers) + unit, FormatMoney(line.value, numbers)};
}

std::string TReport::ElementsTotalText(ReportNumbers numbers) const {
    return TotalText(elementsTotal, numbers);
}

std::string TReport::TilesTotalText(ReportNumbers numbers) const {
    return TotalText(tilesTotal, numbers);
}

bool TReport::SetElementPrice(std::size_t index, double price) {
    bool changed = false;
    // Zero, negative, NaN and infinite prices are refused. An accepted price is also stored as a
    // float in the catalogue data, so later reports in the same run see it.
    if (index < elements.size() && price > 0 && std::isfinite(price)) {
        TReportElementLine& line = elements[index];
        if (line.data) line.data->price = static_cast<float>(price);
        line.price = price;
        line.value = price * line.quantity;
        changed = true;
    }
    // The total is rebuilt as each line's price × quantity, not as the sum of line.value.
    elementsTotal = 0;
    for (const TReportElementLine& line : elements)
        elementsTotal += line.price * line.quantity;
    return changed;
}

void FillElementLines(TReport& report, const std::vector<std::unique_ptr<TElementEx>>& placed,
                      const std::vector<TGroupItem>* groups) {
    report.elements.clear();
    report.elementsTotal = 0;
    const auto groupNames = groups ? ShownGroupNames(*groups) : std::unordered_map<int, std::string>();
    for (const auto& element : placed) {
        if (!element) continue;
        TElementDaneBazowe* data = element->BaseData();
        if (!data) continue;
        // The group number is stored as text; text that does not parse gives -1, which names no
        // group unless the tree has one with that number.
        const auto name = groupNames.find(StrToIntDef(data->group, -1));
        const std::string group = name == groupNames.end() ? std::string() : name->second;
        const double price = PriceOf(data->price);
        const auto line = std::find_if(report.elements.begin(), report.elements.end(), [&](const auto& l) {
            return EqualsIgnoringCase(l.group, group) && EqualsIgnoringCase(l.name, data->name);
        });
        if (line != report.elements.end()) {
            ++line->quantity;
            // The value is what the line's elements cost, even should two of them differ in price.
            line->value += price;
            // The first non-zero price becomes the line's shown price and data, so a line that
            // began with an unpriced element takes the price of a later one.
            if (line->price == 0 && price != 0) {
                line->price = price;
                line->data = data;
            }
        } else {
            report.elements.push_back({group, data->name, 1, price, price, data});
        }
        // Each element adds its own price, so the total matches the sum of the line values built
        // here.
        report.elementsTotal += price;
    }
    SortByCaption(report.elements, &TReportElementLine::group);
}

void FillTileLines(TReport& report, const TTileReportItemManager& items) {
    report.tiles.clear();
    report.tilesTotal = 0;
    for (const auto& entry : items.Entries()) {
        const TTileReportItem* item = entry.second.get();
        if (!item || !item->tile) continue;
        const TTile& tile = *item->tile;
        TReportTileLine line;
        line.producer = TileProducer(tile);
        line.name = tile.name;
        line.price = PriceOf(tile.price);
        line.inPieces = tile.CountedInPieces();
        // A piece-counted tile takes the piece count; any other takes the area. The exact value is
        // the unrounded sum for the same unit.
        line.quantity = line.inPieces ? item->count : item->area;
        line.exactQuantity = line.inPieces ? item->exactCount : item->exactArea;
        line.value = line.price * line.quantity;
        line.tile = item->tile;
        report.tilesTotal += line.value;
        report.tiles.push_back(std::move(line));
    }
    SortByCaption(report.tiles, &TReportTileLine::producer);
}

TReport BuildReport(TObjectsManager& scene, TTileReportItemManager* items) {
    TTileReportItemManager own;
    // When no manager is passed, the counts go into a local one. CountTiles clears it first, so a
    // manager passed in holds only this scene's tiles.
    TTileReportItemManager& manager = items ? *items : own;
    TReport report;
    FillElementLines(report, scene.PlacedElements(), scene.GroupNames());
    manager.CountTiles(scene);
    // This overload leaves whole, cut and offcutsSave at -1, since no cut counts are filled.
    FillTileLines(report, manager);
    return report;
}

TReport BuildReport(Design& design) {
    TObjectsManager& scene = design.Scene();
    // The surfaces are computed once, so the tile counts and the cut counts come from the same
    // surfaces.
    const std::vector<TTiledSurface> surfaces = TiledSurfacesOf(scene);
    TTileReportItemManager items;
    items.CountTiles(surfaces);
    TReport report;
    FillElementLines(report, scene.PlacedElements(), scene.GroupNames());
    FillTileLines(report, items);
    FillCutCounts(report, CountCutTiles(surfaces, BillReusesOffcuts()));
    return report;
}

}  // namespace ardelio
