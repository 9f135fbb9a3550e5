/*
 * Builds what the catalogue panels list for one surface of the design. TextureSetOf picks the
 * texture set that a wall band, the floor or an element's layer draws from, and OfferedTextures
 * keeps the entries that match the surface's layer name. TextureGroups, TexturesOfGroup and
 * SortByTextureName then narrow and order that list. TileOnSurface reads a wall's or the floor's
 * tile from the scene's tiling record, and an element layer's tile from the 3D tile registry.
 * LoadTexturePreview finds a preview file, downloads it once when it is missing and scales it to a
 * square, and BreakName splits a long name into two lines.
 */
#include "scene/CatalogueOffer.h"

#include <algorithm>
#include <filesystem>

#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/Element.h"
#include "catalogue/TileTree.h"
#include "net/NetModule.h"
#include "platform/Paths.h"
#include "platform/Picture.h"
#include "scene/ObjectsManager.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio {

namespace {

// A floor reference with an empty layer stands for the layer named kFloorName, the same name that
// Select and SetSurfaceTexture use. Every other reference passes its layer through unchanged,
// whether or not it is empty.
std::string LayerNameOf(const SurfaceRef& surface) {
    if (surface.kind == SurfaceKind::Floor && surface.layer.empty()) return std::string(kFloorName);
    return surface.layer;
}

// Returns null for an out-of-range wall, an unknown element number or SurfaceKind::None. All wall
// bands share the walls' roomTextures, so the wall index is only range-checked and never picks a
// set. The const_casts hand a mutable set out of a const design; OfferedTextures only reads it.
TTeksturyObiektu* TextureSetOf(const Design& design, const SurfaceRef& surface) {
    const TObjectsManager& scene = design.Scene();
    switch (surface.kind) {
        case SurfaceKind::WallBand:
            if (surface.wall < 0 || surface.wall >= design.WallCount()) return nullptr;
            return const_cast<TObjectsManager&>(scene).Walls()->roomTextures.get();
        case SurfaceKind::Floor:
            return const_cast<TTeksturyObiektu*>(&scene.floorTextures);
        case SurfaceKind::Element:
        case SurfaceKind::ElementLayer: {
            TElementEx* element = design.Element(surface.element);
            if (!element) return nullptr;
            // An element wears its own set once it has one, else its catalogue element's.
            if (element->ObjectTextures().TextureCount() > 0 || !element->CatalogueElement())
                return &element->ObjectTextures();
            return &element->CatalogueElement()->ObjectTextures();
        }
        case SurfaceKind::None:
            break;
    }
    return nullptr;
}

// Both sorts below compare NameSortKey of each text rather than its raw bytes. The key is built
// again on every comparison.
std::u32string SortKey(std::string_view text) {
    return NameSortKey(text);
}

}  // namespace

// Walks the set in its own order and keeps each entry whose layer name is empty, "*", or the
// surface's layer compared without case. With entries for "*", "tiles" and "paint" and a surface
// layer "TILES", the first two are kept. A texture is matched to earlier ones by pointer with a
// linear scan, and the first entry that links it is the one offered.
std::vector<OfferedTexture> OfferedTextures(const Design& design, const SurfaceRef& surface) {
    std::vector<OfferedTexture> offer;
    const TTeksturyObiektu* set = TextureSetOf(design, surface);
    if (!set) return offer;
    const std::string layer = LayerNameOf(surface);
    for (int i = 0; i < set->TextureCount(); ++i) {
        TDaneTeksturyObiektu* entry = set->Entry(i);
        // An entry without a texture has nothing to show or apply, so it is skipped.
        if (!entry || !entry->texture) continue;
        const std::string_view name = entry->layerName;
        if (!(name.empty() || name == "*" || EqualsIgnoringCase(name, layer))) continue;
        // A texture linked twice to the layer is offered once.
        const bool listed = std::any_of(offer.begin(), offer.end(), [entry](const OfferedTexture& o) {
            return o.texture == entry->texture;
        });
        if (!listed) offer.push_back({entry, entry->texture});
    }
    return offer;
}

// Group names are trimmed, empty ones are dropped, and names are compared without case, so "Stone
// " and "stone" make one group. That group is spelled as the first texture gave it. stable_sort
// keeps first-seen order among names whose sort keys are equal.
std::vector<std::string> TextureGroups(const std::vector<OfferedTexture>& offer) {
    std::vector<std::string> groups;
    for (const OfferedTexture& item : offer) {
        const std::string_view group = TrimBlanks(item.texture->group);
        if (group.empty()) continue;
        const bool known = std::any_of(groups.begin(), groups.end(),
                                       [&](const std::string& g) { return EqualsIgnoringCase(g, group); });
        if (!known) groups.emplace_back(group);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const std::string& a, const std::string& b) { return SortKey(a) < SortKey(b); });
    return groups;
}

// Both sides are trimmed before the case-blind compare, so a name taken from TextureGroups also
// finds textures whose group carries extra blanks. The offer's order is kept. An empty or blank
// group selects the textures that have no group.
std::vector<OfferedTexture> TexturesOfGroup(const std::vector<OfferedTexture>& offer,
                                            std::string_view group) {
    std::vector<OfferedTexture> chosen;
    for (const OfferedTexture& item : offer)
        if (EqualsIgnoringCase(TrimBlanks(item.texture->group), TrimBlanks(group))) chosen.push_back(item);
    return chosen;
}

// The sort is stable, so textures with equal sort keys keep the order they came in, such as the
// set's order from OfferedTextures or a group's order from TexturesOfGroup.
void SortByTextureName(std::vector<OfferedTexture>& offer) {
    std::stable_sort(offer.begin(), offer.end(), [](const OfferedTexture& a, const OfferedTexture& b) {
        return SortKey(a.texture->name) < SortKey(b.texture->name);
    });
}

// A wall band or the floor is read from the scene's tiling record by wall index and layer name. An
// element's layer is looked up in the tile registry by element pointer, so it gives a tile only
// while the registry holds an entry for that element. Element and None have no single layer and
// give null.
TTile* TileOnSurface(Design& design, const SurfaceRef& surface) {
    TObjectsManager& scene = design.Scene();
    const TTileObject3DLayerManager& registry = scene.TileRegistry();
    const std::string layer = LayerNameOf(surface);
    switch (surface.kind) {
        // Walls and the floor: what the design's record holds.
        case SurfaceKind::WallBand: {
            if (surface.wall < 0 || surface.wall >= design.WallCount()) return nullptr;
            const TSurfaceTiling* tiling = scene.Tiling().BandTile(surface.wall, layer);
            return tiling ? tiling->tile : nullptr;
        }
        case SurfaceKind::Floor: {
            const TSurfaceTiling* tiling = scene.Tiling().FloorTile(layer);
            return tiling ? tiling->tile : nullptr;
        }
        case SurfaceKind::ElementLayer: {
            const TElementEx* element = design.Element(surface.element);
            const TTileAndTextureParameters* entry =
                element ? registry.FindSurfaceTile(element, layer) : nullptr;
            return entry ? entry->tile : nullptr;
        }
        default:
            return nullptr;
    }
}

// Passes the texture's own previewFetchFailed by reference, so a failed download is remembered on
// the texture and is not tried again for it.
bool LoadTexturePreview(TTeksturaElementu& texture, Bitmap& picture, int side) {
    return LoadTexturePreview(texture.previewPath, texture.previewFetchFailed, picture, side);
}

// Gives false for an empty path. The file is looked for under its exact name first, then by a
// case-blind search in its folder. Only when both miss and no earlier fetch failed does it make
// the folder and download into the exact path. A picture that is already side×side is kept as
// read; any other is resampled with Lanczos3. An unreadable or empty picture gives false and
// leaves picture unchanged.
bool LoadTexturePreview(const std::string& path, bool& fetchFailed, Bitmap& picture, int side) {
    if (path.empty()) return false;
    const std::filesystem::path file(path);
    std::string local = path;
    if (!FileExists(local)) {
        // Catalogue files were named on a system that ignores letter case.
        if (auto found = FindFileIgnoringCase(file.parent_path().string(), file.filename().string()))
            local = *found;
    }
    // create_directories reports through error instead of throwing, so a folder that cannot be
    // made only lets the download below fail.
    if (!FileExists(local) && !fetchFailed) {
        TNetModule* module = NetModule();
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        // The remote name is the file name upper-cased by UpperCasePolish behind the fixed prefix.
        // A Download that reports success counts only when the file then exists at the path.
        const bool fetched =
            module && module->Download("KOLORY/PREVIEW/" + UpperCasePolish(file.filename().string()), path) &&
            FileExists(path);
        if (!fetched) fetchFailed = true;
        // The read goes to the exact path, where the download writes.
        local = path;
    }
    Bitmap read;
    if (!FileExists(local) || !ReadPictureFile(local, read) || read.IsEmpty()) return false;
    if (read.Width() == side && read.Height() == side)
        picture = std::move(read);
    else
        picture = ResampledLanczos3(read, side, side);
    return true;
}

// Returns the name whole when width says it fits itemWidth. Otherwise words move into the first
// line one at a time, each ending with its separator, while that line stays strictly narrower than
// itemWidth. For example, with "Grey " measuring 40 and "Grey wall " 100 in an item 100 wide,
// "Grey wall tile" gives "Grey " and "wall tile". A name with no separator, or whose first word is
// already too wide, gives an empty first line and the whole name as the second.
std::vector<std::string> BreakName(std::string_view name, int itemWidth,
                                   const std::function<int(std::string_view)>& width) {
    if (width(name) <= itemWidth) return {std::string(name)};
    std::string first;
    std::string_view rest = name;
    for (;;) {
        // The separator is chosen again on each pass: once the rest holds no space, its
        // underscores become the break points.
        const char separator = rest.find(' ') != std::string_view::npos   ? ' '
                               : rest.find('_') != std::string_view::npos ? '_'
                                                                          : '\0';
        if (!separator) break;
        const std::size_t end = rest.find(separator) + 1;
        const std::string candidate = first + std::string(rest.substr(0, end));
        // Using >= keeps the first line strictly narrower than the item; the word that would reach
        // the width stays in the rest.
        if (width(candidate) >= itemWidth) break;
        first = candidate;
        rest.remove_prefix(end);
    }
    return {first, std::string(rest)};
}

}  // namespace ardelio
