#pragma once
// Single tiles: each is a tile layer of its own with one quad, 2 mm in front of its wall band,
// centred in a cell of the band's grid at the tile's own size, cut back to the wall and its band
// and never laid over an opening. The list owns every single tile and remembers where it lies so
// that it can be laid again after the wall changes, replaced, removed, counted and saved.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "room/VirtualGrid.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio {

class TWallSegment;

// The place of one single tile.
struct TTileLayer3DListIdData {
    TVirtualGridCreator* creator = nullptr;  // the band's
    TTileObject3DLayer* layer = nullptr;
    TWallSegment* segment = nullptr;  // trims the tile; none lays it uncut
    int row = -1;                     // -1 for a picking layer
    int column = -1;
    int tileWidth = 0;  // mm
    int tileHeight = 0;
    std::string bandName;
};

class TTileLayer3DList {
public:
    struct Entry {
        std::unique_ptr<TTileLayer3DListIdData> data;
        std::unique_ptr<TTileObject3DLayer> layer;
    };

    TTileLayer3DList();
    ~TTileLayer3DList();
    TTileLayer3DList(const TTileLayer3DList&) = delete;
    TTileLayer3DList& operator=(const TTileLayer3DList&) = delete;

    // The tile of that creator, row, column and size, made when asked and missing. Row and column
    // -1 make a picking layer: two opposite quads per cell of the creator's grid (the second of
    // each pair faces the band's front), uncut. None when nothing was found and nothing could be
    // made (no creator, no grid, a cell covered by an opening).
    TTileObject3DLayer* FindOrCreate(TVirtualGridCreator* creator, int row, int column, int tileWidth,
                                     int tileHeight, bool create, TWallSegment* segment,
                                     std::string_view bandName);
    // Lays the layer's one quad in the cell: centred at the record's tile size, cut by its segment.
    // True when the layer has a face afterwards.
    static bool BuildSingleCell(TTileObject3DLayer& layer, const TVirtualGridCell& cell,
                                TTileLayer3DListIdData* record);
    TTileLayer3DListIdData* FindIdData(const TObject3DLayer* layer) const;
    // The first layer of that creator after previous (from the start for none).
    TTileObject3DLayer* NextOfCreator(const TObject3DLayer* previous,
                                      const TVirtualGridCreator* creator) const;
    // These take a tile out of its wall's object before deleting it; its wall must still exist
    // (a scene forgets its tiles before its room goes). Other objects must have let go of it.
    bool Remove(const TObject3DLayer* layer);
    bool RemoveByCreator(const TVirtualGridCreator* creator);
    void Clear();

    const std::vector<Entry>& Entries() const { return entries_; }
    int Count() const { return static_cast<int>(entries_.size()); }

private:
    std::vector<Entry> entries_;
};

// Rounds to the nearest whole number, halves toward zero.
double RoundHalfTowardZero(double value);

}  // namespace ardelio
