#pragma once
// What the catalogue panels offer for a surface of the design: the textures a wall band, the
// floor or an element's layer may wear, their groups, the tile that lies on the surface, and the
// small pictures of textures. Read-only towards the design.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "scene/Design.h"

namespace ardelio {

struct TDaneTeksturyObiektu;
class TTeksturaElementu;
class TTile;

// One texture a surface may wear, with the entry it comes from.
struct OfferedTexture {
    TDaneTeksturyObiektu* entry = nullptr;
    TTeksturaElementu* texture = nullptr;
};

// The textures the surface's texture set offers for its layer: entries whose layer is the
// surface's layer (ignoring case), "*" or empty, in the set's order, each texture once. A wall band offers
// the room's textures, the floor the floor's, an element's layer the element's own.
std::vector<OfferedTexture> OfferedTextures(const Design& design, const SurfaceRef& surface);

// The distinct groups of the textures (trimmed, empty ones left out, letter case ignored), sorted
// alphabetically; the spelling of the first texture of each group.
std::vector<std::string> TextureGroups(const std::vector<OfferedTexture>& offer);

// Only the textures of the group (letter case ignored).
std::vector<OfferedTexture> TexturesOfGroup(const std::vector<OfferedTexture>& offer, std::string_view group);

// Sorted by texture name, letter case ignored (stable).
void SortByTextureName(std::vector<OfferedTexture>& offer);

// The tile laid over the surface (a wall band, the floor or an element's layer); none when no
// tile lies there or the 3D objects it is registered with are not built.
TTile* TileOnSurface(Design& design, const SurfaceRef& surface);

// A texture's picture for the lists, side × side: the preview file, fetched from the catalogue's
// server once when it is missing (a failed fetch is not repeated in this run); false when there
// is none or it cannot be read.
bool LoadTexturePreview(TTeksturaElementu& texture, Bitmap& picture, int side = 64);
// The same from a copy of the texture's preview path, safe on any thread: fetchFailed says
// whether a fetch was already refused, and comes back true when this one failed.
bool LoadTexturePreview(const std::string& previewPath, bool& fetchFailed, Bitmap& picture, int side = 64);

// Breaks a name too wide for its item into two lines: words are taken from the front, each with
// the separator that ends it (a space, or "_" when the rest holds no space), while the first line
// stays narrower than the item. width measures a text. A name that fits is one line.
std::vector<std::string> BreakName(std::string_view name, int itemWidth,
                                   const std::function<int(std::string_view)>& width);

}  // namespace ardelio
