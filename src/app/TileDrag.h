#pragma once
// A tile dragged from the tile list carries its catalogue ID (see CatalogueMime.h); the 3D view
// looks the tile up in the catalogue it holds.

class QMimeData;

namespace ardelio {

class TTile;
class TTileTreeNode;

// Whether the data carries a tile.
bool HasTile(const QMimeData* data);
// The tile the data names, found in the catalogue tree; null when there is none.
TTile* DraggedTile(const QMimeData* data, TTileTreeNode* catalogue);
// The first tile with that ID below the node, in pre-order; null when there is none.
TTile* TileWithId(TTileTreeNode* node, int id);

}  // namespace ardelio
