/*
 * Single tiles are kept here, each as its own layer built from one cell of a band's virtual grid
 * and sized to the tile. Each entry pairs a record of where the tile lies (creator, row, column,
 * size, segment, band name) with the layer it owns, and the record points back at that layer.
 * FindOrCreate looks a tile up by creator and cell. When there is none, it builds a quad through
 * BuildSingleCell (or picking quads) and keeps the layer only if a face remains. Every removal
 * path first takes the layer out of its wall segment's scene object and only then lets the
 * unique_ptr delete it.
 */
#include "tiling/TileLayer3DList.h"

#include <chrono>
#include <cmath>

#include "room/Walls.h"

namespace ardelio {

namespace {

// The name starts with kSingleTilePrefix, which IsSingleTileName tests, followed by the steady
// clock's millisecond count.
std::string NewSingleTileName() {
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    return std::string(kSingleTilePrefix) + "_" + std::to_string(static_cast<unsigned long>(ticks));
}

void AddPickingQuads(TTileObject3DLayer& layer, const TVirtualGridCreator& creator) {
    const int rows = creator.RowCount(), columns = creator.ColumnCount();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const auto cell = creator.GetCell(i, j);
            if (!cell) continue;
            // For each cell that exists, the corners run in plan from the cell's first point to
            // its second, at the top and bottom heights.
            const Point3 topStart(cell->first.x, cell->first.y, cell->second.z, true);
            const Point3 topEnd(cell->second.x, cell->second.y, cell->second.z, true);
            const Point3 bottomEnd(cell->second.x, cell->second.y, cell->first.z, true);
            const Point3 bottomStart(cell->first.x, cell->first.y, cell->first.z, true);
            layer.AddQuad(topStart, topEnd, bottomEnd, bottomStart);
            // The same corners in reverse order give the opposite winding, so the two quads of a
            // pair face opposite ways.
            layer.AddQuad(bottomStart, bottomEnd, topEnd, topStart);
        }
}

// A tile still shown by its wall's object leaves it before it is deleted, so the object never
// holds a deleted layer. The wall itself must still exist.
void Detach(const TTileLayer3DList::Entry& entry) {
    const TWallSegment* segment = entry.data->segment;
    if (segment && segment->sceneObject) segment->sceneObject->RemoveLayer(entry.layer.get());
}

}  // namespace

double RoundHalfTowardZero(double value) {
    const double whole = std::trunc(value);
    const double rest = value - whole;
    if (rest > 0.5) return whole + 1;
    if (rest < -0.5) return whole - 1;
    return whole;
}

TTileLayer3DList::TTileLayer3DList() = default;
TTileLayer3DList::~TTileLayer3DList() = default;

TTileObject3DLayer* TTileLayer3DList::FindOrCreate(TVirtualGridCreator* creator, int row, int column,
                                                   int tileWidth, int tileHeight, bool create,
                                                   TWallSegment* segment, std::string_view bandName) {
    // Linear search on creator and cell only; the size is checked after.
    const TTileLayer3DListIdData* found = nullptr;
    for (const Entry& e : entries_)
        if (e.data->creator == creator && e.data->row == row && e.data->column == column) {
            found = e.data.get();
            break;
        }
    // A match counts only at the same tile size; otherwise a new layer is made, and only when
    // create is set and a creator is given.
    if (found && found->tileWidth == tileWidth && found->tileHeight == tileHeight) return found->layer;
    if (!create || !creator) return nullptr;

    // Row and column must both be -1 for a picking layer; a single -1 falls into the bounds check
    // and gets nothing.
    const bool picking = row == -1 && column == -1;
    std::unique_ptr<TVirtualGridCell> cell;
    if (!picking) {
        // The grid would answer a column past the last with a cell of the next row.
        if (row < 0 || column < 0 || row >= creator->RowCount() || column >= creator->ColumnCount())
            return nullptr;
        cell = creator->GetCell(row, column);
        // A cell that is not there cannot be made a tile; a picking layer has no cell.
        if (!cell) return nullptr;
    }

    auto data = std::make_unique<TTileLayer3DListIdData>();
    data->creator = creator;
    data->row = row;
    data->column = column;
    data->tileWidth = tileWidth;
    data->tileHeight = tileHeight;
    data->bandName = bandName;
    data->segment = segment;
    auto layer = std::make_unique<TTileObject3DLayer>();
    data->layer = layer.get();

    if (cell)
        BuildSingleCell(*layer, *cell, data.get());
    else
        AddPickingQuads(*layer, *creator);
    // A layer left without faces is dropped here: the segment trimmed the quad away, or the grid
    // had no cells. Both unique_ptrs free it on return, and nothing enters the list.
    if (layer->faces.empty()) return nullptr;

    layer->SetName(NewSingleTileName());
    TTileObject3DLayer* result = layer.get();
    // The returned pointer stays valid while its entry lives, since entries own layers through
    // unique_ptr and vector growth moves only the pointers.
    entries_.push_back({std::move(data), std::move(layer)});
    return result;
}

bool TTileLayer3DList::BuildSingleCell(TTileObject3DLayer& layer, const TVirtualGridCell& cell,
                                       TTileLayer3DListIdData* record) {
    layer.faces.clear();
    double x0 = cell.first.x, y0 = cell.first.y, z0 = cell.first.z;
    double x1 = cell.second.x, y1 = cell.second.y, z1 = cell.second.z;
    double inset = 0;
    if (record) {
        // Plan coordinates are cut to whole millimetres, then both ends move in by half the spare
        // length along the cell's direction. Example: a cell from x 0 to 310 with a 300 mm tile
        // gives spare 10 and f = 5/310, so dx is 5 and the quad runs from 5 to 305. A spare under
        // 1 mm either way leaves the ends as they are, and a negative spare widens the quad.
        x0 = std::trunc(x0);
        y0 = std::trunc(y0);
        x1 = std::trunc(x1);
        y1 = std::trunc(y1);
        const double length = std::hypot(x1 - x0, y1 - y0);
        const double spare = length - record->tileWidth;
        if (length > 0 && (spare <= -1 || spare >= 1)) {
            const double f = spare * 0.5 / length;
            const double dx = RoundHalfTowardZero(f * (x1 - x0)), dy = RoundHalfTowardZero(f * (y1 - y0));
            x0 += dx;
            y0 += dy;
            x1 -= dx;
            y1 -= dy;
        }
        // Heights are not truncated; a 310 mm high cell with a 300 mm tile gives an inset of 5 at
        // top and bottom.
        inset = ((z1 - z0) - record->tileHeight) * 0.5;
    }
    auto quad = std::make_unique<TFace3D>(Point3(x0, y0, z0 + inset, true), Point3(x1, y1, z0 + inset, true),
                                          Point3(x1, y1, z1 - inset, true), Point3(x0, y0, z1 - inset, true));
    quad->ComputeNormal();
    // TrimTile may reshape the quad or leave none, in which case the layer ends empty; the normal
    // is computed again for the trimmed shape.
    if (record && record->segment) {
        int count = 0;
        record->segment->TrimTile(quad, count, record->bandName);
        if (quad) quad->ComputeNormal();
    }
    if (quad) layer.AddFace(std::move(quad));
    return !layer.faces.empty();
}

TTileLayer3DListIdData* TTileLayer3DList::FindIdData(const TObject3DLayer* layer) const {
    if (!layer) return nullptr;
    for (const Entry& e : entries_)
        if (e.layer.get() == layer) return e.data.get();
    return nullptr;
}

TTileObject3DLayer* TTileLayer3DList::NextOfCreator(const TObject3DLayer* previous,
                                                    const TVirtualGridCreator* creator) const {
    // Feeding each result back in as previous, starting from null, walks all layers of a creator;
    // a previous that is not in the list ends the walk.
    auto it = entries_.begin();
    if (previous) {
        while (it != entries_.end() && it->layer.get() != previous)
            ++it;
        if (it == entries_.end()) return nullptr;
        ++it;
    }
    for (; it != entries_.end(); ++it)
        if (it->data->creator == creator) return it->layer.get();
    return nullptr;
}

bool TTileLayer3DList::Remove(const TObject3DLayer* layer) {
    // Compared by address only: the list holds nothing but tile layers, and a stale pointer is
    // simply not found.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->layer.get() == layer) {
            Detach(*it);
            entries_.erase(std::next(it).base());
            return true;
        }
    return false;
}

bool TTileLayer3DList::RemoveByCreator(const TVirtualGridCreator* creator) {
    const auto before = entries_.size();
    // The predicate detaches each matching layer before erase_if destroys it; the size comparison
    // reports whether any entry went.
    std::erase_if(entries_, [&](const Entry& e) {
        if (e.data->creator != creator) return false;
        Detach(e);
        return true;
    });
    return entries_.size() != before;
}

void TTileLayer3DList::Clear() {
    for (const Entry& e : entries_)
        Detach(e);
    entries_.clear();
}

}  // namespace ardelio
