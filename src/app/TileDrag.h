#pragma once
// Tiles travel from the tile list to the 3D view as drag data of their own type, carrying the
// tile's catalogue ID as text; the view looks the tile up in the catalogue it holds.

#include <QString>

class QMimeData;

namespace ardelio {

class TTile;
class TTileTreeNode;

inline const QString kTileMimeType = QStringLiteral("application/x-ardelio-tile");

// New drag data for the tile with that ID (the caller or the drag owns it).
QMimeData* TileMimeData(int tileId);
// Whether the data carries a tile ID.
bool HasTile(const QMimeData* data);
// The tile the data names, found in the catalogue tree; null when there is none.
TTile* DraggedTile(const QMimeData* data, TTileTreeNode* catalogue);
// The first tile with that ID below the node, in pre-order; null when there is none.
TTile* TileWithId(TTileTreeNode* node, int id);

}  // namespace ardelio
