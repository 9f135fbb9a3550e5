#include "app/TileDrag.h"

#include "app/CatalogueMime.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"

namespace ardelio {

bool HasTile(const QMimeData* data) {
    return data && data->hasFormat(kTileMimeType);
}

TTile* DraggedTile(const QMimeData* data, TTileTreeNode* catalogue) {
    // The payload may come from another program too: anything but a whole number names no tile.
    const std::optional<int> id = CatalogueId(data, kTileMimeType);
    return id && catalogue ? TileWithId(catalogue, *id) : nullptr;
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
