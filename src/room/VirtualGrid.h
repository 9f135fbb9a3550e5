#pragma once
// Tile-sized cells of one wall band. A grid never draws: it tells single tiles and decor tiles how
// many rows and columns a band holds and where the tile of a row and column lies in the room.
// Lengths are millimetres; float-to-int conversions truncate toward zero.

#include <memory>
#include <vector>

#include "GlobalClasses/Geometry.h"

namespace ardelio {

struct TVirtualGridCell {
    // The usable size; the setters keep both at 0 or above.
    float width = 0;
    float height = 0;
    Vector3f first{};   // one corner
    Vector3f second{};  // the opposite corner
    int column = -1;
    int row = -1;

    void SetWidth(float value);
    void SetHeight(float value);
};

class TVirtualGrid {
public:
    TVirtualGrid() = default;
    virtual ~TVirtualGrid();
    TVirtualGrid(const TVirtualGrid&) = delete;
    TVirtualGrid& operator=(const TVirtualGrid&) = delete;

    virtual void Build(float planeWidth, float planeHeight, float cellWidth, float cellHeight) = 0;

    // Drops every cell; rows, columns and sizes keep their values.
    void Clear();
    // row × columns + column; none outside the cell list.
    const TVirtualGridCell* CellAt(int row, int column) const;
    const TVirtualGridCell* CellAtIndex(unsigned index) const;
    int Rows() const { return rows; }
    int Columns() const { return columns; }

    std::vector<std::unique_ptr<TVirtualGridCell>> cells;  // row-major
    int rows = 0;
    int columns = 0;
    float cellWidth = 0;
    float cellHeight = 0;
    float width = 0;
    float height = 0;
    int count = 0;
};

// The grid by dimensions: cells of the nominal size from the plane's origin, the last column and
// the top row cut to what is left; a sliver under 1 mm is not laid.
class TVirtualGridCustom1 : public TVirtualGrid {
public:
    // More cells than this would only come from nonsense sizes; such a grid stays empty.
    static constexpr long long kMaxCells = 1'000'000;

    void Build(float planeWidth, float planeHeight, float cellWidth, float cellHeight) override;
};

// One band's plane in the room and the grid laid on it.
class TVirtualGridCreator {
public:
    TVirtualGridCreator() = default;
    ~TVirtualGridCreator();
    TVirtualGridCreator(const TVirtualGridCreator&) = delete;
    TVirtualGridCreator& operator=(const TVirtualGridCreator&) = delete;

    // topAtStart, bottomAtStart, bottomAtEnd of the band; always true.
    bool SetPlane(const Point3& topAtStart, const Point3& bottomAtStart, const Point3& bottomAtEnd);
    // Each stores max(value, 0) and returns Rebuild().
    int SetTileWidth(float value);
    int SetTileHeight(float value);
    int SetPlaneWidth(float value);
    int SetPlaneHeight(float value);
    // 1 when the grid was built; 0 (grid untouched) while any size is 0.
    int Rebuild();
    int RowCount() const;
    int ColumnCount() const;
    // The cell in the room, 2 mm off the band towards its normal; none without such a cell.
    std::unique_ptr<TVirtualGridCell> GetCell(int row, int column) const;
    std::unique_ptr<TVirtualGridCell> GetCellByIndex(int index) const;
    void DeleteGrid();

    std::unique_ptr<TVirtualGridCustom1> grid;
    float tileWidth = 0;
    float tileHeight = 0;
    float planeWidth = 0;
    float planeHeight = 0;
    std::unique_ptr<Plaszczyzna> plane;
    Vector3f origin{};
    double runX = 0;
    double runY = 0;
    Point3 normal{0, 0, 0};
};

}  // namespace ardelio
