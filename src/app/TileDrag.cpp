#include "app/TileDrag.h"

#include <QMimeData>

#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"

namespace ardelio {

QMimeData* TileMimeData(int tileId) {
    auto* data = new QMimeData;
    data->setData(kTileMimeType, QByteArray::number(tileId));
    return data;
}

bool HasTile(const QMimeData* data) {
    return data && data->hasFormat(kTileMimeType);
}

TTile* DraggedTile(const QMimeData* data, TTileTreeNode* catalogue) {
    if (!HasTile(data) || !catalogue) return nullptr;
    bool ok = false;
    // The payload comes from outside the program too: anything but a whole number names no tile.
    const int id = QString::fromLatin1(data->data(kTileMimeType)).trimmed().toInt(&ok);
    return ok ? TileWithId(catalogue, id) : nullptr;
}

TTile* TileWithId(TTileTreeNode* node, int id) {
    if (!node) return nullptr;
    for (const auto& tile : node->Tiles())
        if (tile->ID == id) return tile.get();
    for (const auto& child : node->Children())
        if (TTile* found = TileWithId(child.get(), id)) return found;
    return nullptr;
}

}  // namespace ardelio
