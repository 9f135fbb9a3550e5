/*
 * Lays a row-major grid of tile cells over a band and maps its cells into the room.
 * TVirtualGridCustom1::Build cuts the plane into cells from the origin, trimming the last column
 * and the top row. TVirtualGridCreator keeps the band's origin, normal and run from SetPlane, and
 * each size setter rebuilds its grid once all four sizes are positive. GetCell then turns a flat
 * cell into room coordinates from what SetPlane stored.
 */
#include "room/VirtualGrid.h"

#include <algorithm>
#include <cmath>

#include "GlobalClasses/UtilFunctions.h"

namespace ardelio {

namespace {

// max(value, 0), with NaN counting as 0 so that nonsense never reaches a cell count.
float NotNegative(float value) {
    return value > 0 ? value : 0;
}

// ⌈size / cell⌉, less the last one when it would be a sliver under 1 mm.
int CellsAlong(float size, float cell) {
    int n = TruncateToInt(std::ceil(size / cell));
    // Example with a cell of 300: a size of 1000 gives 4 cells, the last 100 wide. A size of
    // 1200.5 first gives 5, but the fifth would be 0.5 mm, so 4 remain.
    if (static_cast<float>(n) * cell - size > cell - 1) --n;
    return std::max(n, 0);
}

}  // namespace

void TVirtualGridCell::SetWidth(float value) {
    width = NotNegative(value);
}

void TVirtualGridCell::SetHeight(float value) {
    height = NotNegative(value);
}

TVirtualGrid::~TVirtualGrid() {
    Clear();
}

void TVirtualGrid::Clear() {
    cells.clear();
    count = 0;
}

const TVirtualGridCell* TVirtualGrid::CellAt(int row, int column) const {
    // The index is computed in long long so a large row cannot overflow int. Only the flat index
    // is checked, so a column past the last lands in the next row.
    const long long index = static_cast<long long>(row) * columns + column;
    if (index < 0 || index >= static_cast<long long>(cells.size())) return nullptr;
    return cells[static_cast<std::size_t>(index)].get();
}

const TVirtualGridCell* TVirtualGrid::CellAtIndex(unsigned index) const {
    return index < cells.size() ? cells[index].get() : nullptr;
}

void TVirtualGridCustom1::Build(float planeWidth, float planeHeight, float cellWidth_, float cellHeight_) {
    Clear();
    width = planeWidth;
    height = planeHeight;
    cellWidth = cellWidth_;
    cellHeight = cellHeight_;
    columns = CellsAlong(planeWidth, cellWidth_);
    rows = CellsAlong(planeHeight, cellHeight_);
    // The size is checked before reserving. An oversized grid keeps its plane and cell sizes but
    // has no rows, columns or cells.
    if (static_cast<long long>(rows) * columns > kMaxCells) {
        rows = columns = 0;
        return;
    }
    cells.reserve(static_cast<std::size_t>(rows) * columns);
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            auto cell = std::make_unique<TVirtualGridCell>();
            const float x = static_cast<float>(j) * cellWidth_;
            const float y = static_cast<float>(i) * cellHeight_;
            cell->column = j;
            cell->row = i;
            cell->first = {x, y, 0};
            // Example: with a plane of 1000 and a cell of 300, the fourth column starts at 900 and
            // is cut to 100, so second ends at the plane's edge.
            cell->SetWidth(std::min(cellWidth_, planeWidth - x));
            cell->SetHeight(std::min(cellHeight_, planeHeight - y));
            cell->second = {x + cell->width, y + cell->height, 0};
            cells.push_back(std::move(cell));
        }
    }
    count = static_cast<int>(cells.size());
}

TVirtualGridCreator::~TVirtualGridCreator() {
    plane.reset();
    grid.reset();
}

bool TVirtualGridCreator::SetPlane(const Point3& a, const Point3& o, const Point3& b) {
    origin = {static_cast<float>(o.x), static_cast<float>(o.y), static_cast<float>(o.z)};
    // The normal is (a − o) × (b − o). Collinear points give a zero vector, which is kept, so
    // GetCell then adds no offset.
    Point3 n((a.y - o.y) * (b.z - o.z) - (a.z - o.z) * (b.y - o.y),
             (a.z - o.z) * (b.x - o.x) - (a.x - o.x) * (b.z - o.z),
             (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x));
    const double squares = n.x * n.x + n.y * n.y + n.z * n.z;
    if (squares != 0) {
        const double length = std::sqrt(squares);
        if (length != 0) {
            n.x /= length;
            n.y /= length;
            n.z /= length;
        }
    }
    normal = n;
    // The band's bottom run; GetCell scales it by column × tileWidth / planeWidth to step along
    // the band.
    runX = b.x - o.x;
    runY = b.y - o.y;
    plane = std::make_unique<Plaszczyzna>();
    plane->FromNormalAndPoint(normal, o);
    return true;
}

int TVirtualGridCreator::SetTileWidth(float value) {
    tileWidth = NotNegative(value);
    return Rebuild();
}

int TVirtualGridCreator::SetTileHeight(float value) {
    tileHeight = NotNegative(value);
    return Rebuild();
}

int TVirtualGridCreator::SetPlaneWidth(float value) {
    planeWidth = NotNegative(value);
    return Rebuild();
}

int TVirtualGridCreator::SetPlaneHeight(float value) {
    planeHeight = NotNegative(value);
    return Rebuild();
}

int TVirtualGridCreator::Rebuild() {
    // A failed check leaves any earlier grid as it was, so its counts and cells still describe the
    // previous sizes.
    if (!(tileWidth > 0 && tileHeight > 0 && planeWidth > 0 && planeHeight > 0)) return 0;
    if (!grid) grid = std::make_unique<TVirtualGridCustom1>();
    grid->Build(planeWidth, planeHeight, tileWidth, tileHeight);
    return 1;
}

int TVirtualGridCreator::RowCount() const {
    return grid ? grid->Rows() : 0;
}

int TVirtualGridCreator::ColumnCount() const {
    return grid ? grid->Columns() : 0;
}

std::unique_ptr<TVirtualGridCell> TVirtualGridCreator::GetCell(int row, int column) const {
    if (!grid || planeWidth == 0) return nullptr;
    const TVirtualGridCell* flat = grid->CellAt(row, column);
    if (!flat) return nullptr;
    const double u = tileWidth, v = tileHeight, along = planeWidth;
    const auto corner = [&](int c, int r) {
        // Example: with run (3000, 0), planeWidth 3000, tileWidth 300 and column 2, x is origin.x
        // + 600 plus twice the normal's x. The corners use the nominal tile size, while width and
        // height come from the flat cell, cut where it was cut.
        return Vector3f{static_cast<float>(runX / along * c * u + origin.x + 2 * normal.x),
                        static_cast<float>(runY / along * c * u + origin.y + 2 * normal.y),
                        static_cast<float>(r * v + origin.z + 2 * normal.z)};
    };
    auto cell = std::make_unique<TVirtualGridCell>();
    cell->first = corner(column, row);
    cell->second = corner(column + 1, row + 1);
    cell->SetWidth(flat->width);
    cell->SetHeight(flat->height);
    cell->row = row;
    cell->column = column;
    return cell;
}

std::unique_ptr<TVirtualGridCell> TVirtualGridCreator::GetCellByIndex(int index) const {
    if (!grid) return nullptr;
    const TVirtualGridCell* flat = grid->CellAtIndex(static_cast<unsigned>(index));
    return flat ? GetCell(flat->row, flat->column) : nullptr;
}

void TVirtualGridCreator::DeleteGrid() {
    grid.reset();
}

}  // namespace ardelio
