/*
 * Saves a design to the project file format and loads it back. Loading first reads everything into
 * ProjectData. ReadRequired covers the header, walls and elements, and any failure refuses the
 * file with a code. ReadOptional covers floor textures, reflection, tiles and tile layouts, and
 * damage there only stops reading. Only then is the scene cleared and rebuilt, so a refused file
 * leaves the scene as it was. Saving builds the scene when needed, then writes tagged sections
 * whose sizes and counts Patch fills in afterwards. FindLoadedTile runs through a scene hook
 * during a build and lays the tiles kept from a load.
 */
#include "scene/ProjectFile.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>

#include "GlobalClasses/Encoding.h"
#include "catalogue/CatalogueText.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTexture.h"
#include "catalogue/TilesDBLoader.h"
#include "catalogue/UserCatalogue.h"
#include "scene/TilingController.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TileObject3DLayer.h"
#include "view3d/Object3DLayer.h"

namespace ardelio {

namespace {

// Values are written and read in their native byte order, so the format holds only on
// little-endian machines.
static_assert(std::endian::native == std::endian::little, "the project file is little-endian");

// Section tags are written as strings. Reading matches them exactly, or peeks for them with
// ReadOptionalTag.
constexpr std::string_view kWallsData = "WALLS_DATA";
constexpr std::string_view kElemsData = "ELEMS_DATA";
constexpr std::string_view kColoursSection = "COLOURS_SECTION";
constexpr std::string_view kFloorTextures = "FLOOR_TEXTURES";
constexpr std::string_view kReflectionFactor = "REFLECTION_FACTOR";
constexpr std::string_view kTilesSection = "TILES_SECTION";
constexpr std::string_view kFloorTiles = "TILESONTHEFLOOR";
constexpr std::string_view kWallTiles = "TILESONTHEWALLS";
constexpr std::string_view kSingleTiles = "INSERTTILESONTHEWALLS";
constexpr std::string_view kTileLayouts = "TILE_LAYOUTS";

// The smallest number of bytes each kind of entry takes: counts above what remains / this are
// damaged and nothing is made for them.
constexpr std::uint64_t kElementRecordMin = 4 + 4 + 8 * 4 + 4 + 4;  // id, name, 8 floats, tag, size
// A floor entry: layer and tile names, counting 4 bytes for each text, then rotation, grout width
// and grout colour.
constexpr std::uint64_t kFloorTileMin = 4 + 4 + 3 * 4;
// A tiled wall: its index and its band count.
constexpr std::uint64_t kWallTilesMin = 4 + 4;
// A band: its name and a presence byte.
constexpr std::uint64_t kBandMin = 4 + 1;
// A single tile: wall, band name, row, column and tile name.
constexpr std::uint64_t kSingleTileMin = 4 + 4 + 4 + 4 + 4;
// A layout: wall, layer, pattern name and origin text.
constexpr std::uint64_t kLayoutMin = 4 + 4 + 4 + 4;
// No room reaches this far (10 km) from its origin: a coordinate or size beyond it, or one that is
// not a number, marks a damaged file. The 3D and plan engines get only values they can take.
constexpr double kMaxCoordinate = 1e7;

bool Reasonable(double value) {
    // isfinite rejects NaN and infinities. For example, 2e7 fails and -1e7 passes.
    return std::isfinite(value) && std::abs(value) <= kMaxCoordinate;
}

bool ReasonableRoom(const TWalls& walls) {
    // Every wall's end coordinates and both heights are checked; one bad value refuses the whole
    // room.
    for (const auto& wall : walls.segments)
        for (double value : {wall->start.x, wall->start.y, wall->start.z, wall->end.x, wall->end.y,
                             wall->end.z, double{wall->tiledHeight}, double{wall->decorHeight}})
            if (!Reasonable(value)) return false;
    return true;
}

// ---- Writing ----

void WriteText(ByteStream& stream, std::string_view utf8) {
    // Text is UTF-8 in memory and CP1250 in the file.
    WriteString(stream, Utf8ToCp1250(utf8));
}

// A size (or count) placeholder whose value is written when the section is complete.
class Patch {
public:
    // Remembers where the placeholder starts and writes a zero int32 there. ok_ tracks whether
    // that write and the later value both succeeded.
    explicit Patch(ByteStream& stream) : stream_(stream), at_(stream.Position()) {
        ok_ = stream.WriteValue(std::int32_t{0});
    }
    // The bytes written after the placeholder.
    std::int32_t Size() const { return static_cast<std::int32_t>(stream_.Position() - at_ - 4); }
    // Seeks back, overwrites the placeholder, then returns to the end so later writes continue
    // after the section. A failure of the first zero write stays in the result.
    bool Write(std::int32_t value) {
        const std::uint64_t end = stream_.Position();
        stream_.Seek(at_);
        ok_ = stream_.WriteValue(value) && ok_;
        stream_.Seek(end);
        return ok_;
    }

private:
    ByteStream& stream_;
    std::uint64_t at_;
    bool ok_ = true;
};

bool WriteTextureEntry(ByteStream& stream, const TObject3DLayer& layer) {
    const std::string texture = FileStem(layer.TextureName());
    // A layer without a texture writes nothing, so the floor section can be empty. The texture is
    // stored by its file stem only.
    if (texture.empty()) return true;
    WriteText(stream, layer.Name());
    WriteText(stream, texture);
    return stream.WriteValue(static_cast<std::int32_t>(layer.textureWidth)) &&
           stream.WriteValue(static_cast<std::int32_t>(layer.textureHeight));
}

// Tile name, then rotation, grout width and grout colour as int32s, in the order ReadVariant reads
// them.
bool WriteVariant(ByteStream& stream, const TSurfaceTiling& tiling) {
    WriteText(stream, tiling.tileName);
    return stream.WriteValue(static_cast<std::int32_t>(tiling.rotation)) &&
           stream.WriteValue(static_cast<std::int32_t>(tiling.groutWidth)) &&
           stream.WriteValue(static_cast<std::int32_t>(tiling.groutColour));
}

bool WriteTilesSection(TObjectsManager& scene, ByteStream& stream) {
    WriteString(stream, kTilesSection);
    Patch section(stream);
    bool ok = true;
    const TTilingRecord& record = scene.Tiling();
    TWalls* walls = scene.HasWalls() ? scene.Walls() : nullptr;
    // Limited to the smaller of the room's and the record's wall counts, so record entries for
    // walls the room lacks are not written.
    const int tiledWalls = walls ? std::min(walls->Count(), record.WallCount()) : 0;
    bool surfaceTiles = !record.Floor().empty();
    for (int i = 0; i < tiledWalls; ++i)
        surfaceTiles = surfaceTiles || record.Wall(i).HasSurfaceTile();
    // Tiles read while no tile catalogue was loaded are written again all the same.
    if (scene.HasTileCatalogue() || surfaceTiles) {
        // Each floor entry is the layer name followed by its variant; the count is patched in
        // after the loop.
        WriteString(stream, kFloorTiles);
        Patch floorCount(stream);
        std::int32_t count = 0;
        for (const TFloorTiling& floor : record.Floor()) {
            WriteText(stream, floor.layer);
            ok = WriteVariant(stream, floor.tiling) && ok;
            ++count;
        }
        ok = floorCount.Write(count) && ok;

        WriteString(stream, kWallTiles);
        Patch wallCount(stream);
        count = 0;
        // Walls without a surface tile are skipped. Each tiled wall is written as its index, the
        // band count, then every wall layer name with a presence byte and, when present, its
        // variant.
        for (int i = 0; i < tiledWalls; ++i) {
            const TWallTiling& tiling = record.Wall(i);
            if (!tiling.HasSurfaceTile()) continue;
            ok = stream.WriteValue(std::int32_t{i}) && stream.WriteValue(std::int32_t{4}) && ok;
            for (std::size_t band = 0; band < kWallLayerNames.size(); ++band) {
                WriteText(stream, kWallLayerNames[band]);
                const auto& entry = tiling.bands[band];
                ok = stream.WriteValue(static_cast<std::uint8_t>(entry ? 1 : 0)) && ok;
                if (entry) ok = WriteVariant(stream, *entry) && ok;
            }
            ++count;
        }
        ok = wallCount.Write(count) && ok;
    }
    // The single-tile section is written even without a tile catalogue and even with no entries.
    // Singles are grouped band by band within each wall, so a single whose band matches no grid
    // band name is not written.
    WriteString(stream, kSingleTiles);
    Patch singleCount(stream);
    std::int32_t count = 0;
    for (int i = 0; i < tiledWalls; ++i)
        for (std::string_view band : kGridBandNames)
            for (const TSingleTilePlace& place : record.Wall(i).singles) {
                if (!EqualsIgnoringCase(place.band, band)) continue;
                ok = stream.WriteValue(std::int32_t{i}) && ok;
                WriteText(stream, band);
                ok = stream.WriteValue(static_cast<std::int32_t>(place.row)) &&
                     stream.WriteValue(static_cast<std::int32_t>(place.column)) && ok;
                WriteText(stream, place.tileName);
                ++count;
            }
    ok = singleCount.Write(count) && ok;
    // The placeholder already holds zero, so it is rewritten only for a positive size.
    if (section.Size() > 0) ok = section.Write(section.Size()) && ok;
    return ok;
}

// Every surface laid other than as the straight grid from its corner: (wall or -1, layer, tiling).
std::vector<std::tuple<int, std::string, const TSurfaceTiling*>> PatternedSurfaces(TObjectsManager& scene) {
    // The pointers point into the scene's tiling record and must be used before that record
    // changes.
    std::vector<std::tuple<int, std::string, const TSurfaceTiling*>> surfaces;
    const TTilingRecord& record = scene.Tiling();
    for (const TFloorTiling& floor : record.Floor())
        if (floor.tiling.LaidInPattern()) surfaces.emplace_back(-1, floor.layer, &floor.tiling);
    const int walls = scene.HasWalls() ? std::min(scene.Walls()->Count(), record.WallCount()) : 0;
    for (int i = 0; i < walls; ++i)
        for (std::size_t band = 0; band < kWallLayerNames.size(); ++band)
            if (const auto& entry = record.Wall(i).bands[band]; entry && entry->LaidInPattern())
                surfaces.emplace_back(i, std::string(kWallLayerNames[band]), &*entry);
    return surfaces;
}

// Patterns and start points, after the tiles: wall (-1 the floor), layer, pattern name, start.
bool WriteLayoutsSection(ByteStream& stream,
                         const std::vector<std::tuple<int, std::string, const TSurfaceTiling*>>& surfaces) {
    // Entry count, then one entry per surface; -1 as the wall marks the floor, and the origin is
    // written as text.
    WriteString(stream, kTileLayouts);
    Patch section(stream);
    bool ok = stream.WriteValue(static_cast<std::int32_t>(surfaces.size()));
    for (const auto& [wall, layer, tiling] : surfaces) {
        ok = stream.WriteValue(static_cast<std::int32_t>(wall)) && ok;
        WriteText(stream, layer);
        WriteString(stream, LayoutName(tiling->layout));
        WriteString(stream, OriginText(tiling->origin));
    }
    return section.Write(section.Size()) && ok;
}

bool WriteThumbnail(ByteStream& stream, const JpegImage& thumbnail) {
    // Trailer layout: the tag, the JPEG bytes, the tag again, then the int32 position where the
    // JPEG starts. ReadProjectThumbnail finds that position from the file's end.
    WriteString(stream, kThumbnailTag);
    const std::uint64_t start = stream.Position();
    bool ok = thumbnail.SaveToStream(stream);
    ok = stream.WriteAll(kThumbnailTag.data(), kThumbnailTag.size()) && ok;
    return stream.WriteValue(static_cast<std::int32_t>(start)) && ok;
}

// ---- Reading ----

bool ReadText(ByteStream& stream, std::string& utf8) {
    std::string raw;
    if (!ReadString(stream, raw)) return false;
    utf8 = Cp1250ToUtf8(raw);
    return true;
}

// Peeks only: the position is restored whether or not the tag was there.
bool NextIsTag(ByteStream& stream, std::string_view tag) {
    const std::uint64_t at = stream.Position();
    const bool found = ReadOptionalTag(stream, tag);
    stream.Seek(at);
    return found;
}

// A count that fits in what remains of the stream at minEntry bytes each.
bool ReadCount(ByteStream& stream, std::uint64_t minEntry, std::int32_t& count) {
    // A negative count fails. The upper bound is remaining / minEntry: with 100 bytes left and
    // kFloorTileMin of 20, counts up to 5 pass and 6 is refused.
    if (!stream.ReadValue(count) || count < 0) return false;
    return static_cast<std::uint64_t>(count) <= stream.Remaining() / minEntry;
}

// Where a section of that size ends; none when it claims more than the stream holds.
std::optional<std::uint64_t> SectionEnd(ByteStream& stream, std::int32_t size) {
    // With 50 bytes left, a size of 60 gives none. A negative size gives none too.
    if (size < 0 || static_cast<std::uint64_t>(size) > stream.Remaining()) return std::nullopt;
    return stream.Position() + static_cast<std::uint64_t>(size);
}

// Texture entries (layer, texture, width, height) up to the section's end, as numbered names.
void ReadTextureEntries(ByteStream& stream, std::uint64_t end, std::vector<std::string>& list) {
    // Stops at the section's end or at the first incomplete entry. The caller seeks to the end
    // either way. Each entry adds two names: the layer paired with the width, and the texture with
    // the height.
    while (stream.Position() < end) {
        std::string layer, texture;
        std::int32_t width = 0, height = 0;
        if (!ReadText(stream, layer) || !ReadText(stream, texture) || !stream.ReadValue(width) ||
            !stream.ReadValue(height))
            break;
        list.push_back(NumberedName(layer, width));
        list.push_back(NumberedName(texture, height));
    }
}

// Fields in file order. colours stays null when there is no colour section or its size is zero.
struct ElementRecord {
    std::int32_t id = -1;
    std::string name;
    float angle = 0, previousAngle = 0, width = 0, depth = 0, height = 0, x = 0, y = 0, elevation = 0;
    std::unique_ptr<std::vector<std::string>> colours;
};

bool ReadElementRecord(ByteStream& stream, ElementRecord& record) {
    if (!stream.ReadValue(record.id) || !ReadText(stream, record.name)) return false;
    // All eight floats must be Reasonable; one bad value makes the record, and so the file,
    // damaged.
    for (float* value : {&record.angle, &record.previousAngle, &record.width, &record.depth, &record.height,
                         &record.x, &record.y, &record.elevation})
        if (!stream.ReadValue(*value) || !Reasonable(*value)) return false;
    if (!ReadOptionalTag(stream, kColoursSection)) return true;
    std::int32_t size = 0;
    if (!stream.ReadValue(size)) return false;
    const auto end = SectionEnd(stream, size);
    if (!end) return false;
    if (size != 0) {
        record.colours = std::make_unique<std::vector<std::string>>();
        ReadTextureEntries(stream, *end, *record.colours);
    }
    // Seeks to the section's declared end however many entries parsed, so the next record starts
    // in the right place.
    stream.Seek(*end);
    return true;
}

bool ReadVariant(ByteStream& stream, TLoadedTileTextureListItem& item) {
    std::int32_t rotation = 0, grout = 0, colour = 0;
    if (!ReadText(stream, item.tileName) || !stream.ReadValue(rotation) || !stream.ReadValue(grout) ||
        !stream.ReadValue(colour))
        return false;
    item.rotation = rotation;
    item.groutWidth = grout;
    item.groutColour = colour;
    return true;
}

// The tiles section's entries, read until something is missing (what was read stays).
void ReadTileEntries(ByteStream& stream, TLoadedTileTextureListManager& tiles) {
    // kind 1 is a floor entry, 2 a wall band and 3 a single tile, the numbers RecordOf and
    // FindLoadedTile switch on.
    std::int32_t count = 0;
    if (ReadOptionalTag(stream, kFloorTiles)) {
        if (!ReadCount(stream, kFloorTileMin, count)) return;
        // When the wall tag follows the floor count directly, no floor entries are read, whatever
        // the count says.
        if (!NextIsTag(stream, kWallTiles))
            for (std::int32_t i = 0; i < count; ++i) {
                auto item = std::make_unique<TLoadedTileTextureListItem>();
                item->kind = 1;
                if (!ReadText(stream, item->name) || !ReadVariant(stream, *item)) return;
                tiles.push_back(std::move(item));
            }
    }
    if (ReadOptionalTag(stream, kWallTiles)) {
        if (!ReadCount(stream, kWallTilesMin, count)) return;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t wall = 0, bands = 0;
            // The band count is also bounded by what remains of the stream.
            if (!stream.ReadValue(wall) || !ReadCount(stream, kBandMin, bands)) return;
            for (std::int32_t b = 0; b < bands; ++b) {
                std::string band;
                std::uint8_t present = 0;
                if (!ReadText(stream, band) || !stream.ReadValue(present)) return;
                // An absent band carries no variant, so nothing more is read for it.
                if (!present) continue;
                auto item = std::make_unique<TLoadedTileTextureListItem>();
                item->kind = 2;
                item->index = wall;
                item->name = band;
                if (!ReadVariant(stream, *item)) return;
                tiles.push_back(std::move(item));
            }
        }
    }
    if (ReadOptionalTag(stream, kSingleTiles)) {
        if (!ReadCount(stream, kSingleTileMin, count)) return;
        for (std::int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<TLoadedTileTextureListItem>();
            item->kind = 3;
            std::int32_t wall = 0, row = 0, column = 0;
            if (!stream.ReadValue(wall) || !ReadText(stream, item->name) || !stream.ReadValue(row) ||
                !stream.ReadValue(column) || !ReadText(stream, item->tileName))
                return;
            item->index = wall;
            item->row = row;
            item->column = column;
            tiles.push_back(std::move(item));
        }
    }
}

// The tiles a file names, as the design's record: the first entry of a surface or cell counts,
// rotation and grout as the band dialog offers them; entries of walls the room lacks and of
// layers that are no floor or wall layer are left out, as a build leaves them.
TTilingRecord RecordOf(const TLoadedTileTextureListManager& items, int wallCount) {
    // Only the first entry of a surface or cell is kept, because each case first checks whether
    // the record already holds one. Of two floor entries, the second is ignored.
    TTilingRecord record;
    for (const auto& item : items) {
        TSurfaceTiling tiling;
        tiling.tileName = item->tileName;
        // Rotation and grout are reduced to the values the band dialog offers before they enter
        // the record.
        tiling.rotation = NormalisedRotation(item->rotation);
        tiling.groutWidth = NormalisedGrout(item->groutWidth);
        tiling.groutColour = static_cast<Colour>(item->groutColour);
        // onWall requires an index in [0, wallCount); with 3 walls, index 3 or -1 is left out.
        const bool onWall = item->index >= 0 && item->index < wallCount;
        switch (item->kind) {
            case 1:
                // Only the layer named kFloorName is taken, matched without regard to case and
                // stored under the canonical name.
                if (EqualsIgnoringCase(item->name, kFloorName) && !record.FloorTile(item->name))
                    record.SetFloorTile(kFloorName, tiling);
                break;
            case 2: {
                // Wall bands are stored under the canonical name at their position in
                // kWallLayerNames; unknown names give -1 and are left out.
                const int position = WallLayerPosition(item->name);
                if (onWall && position >= 0 && !record.BandTile(item->index, item->name))
                    record.SetBandTile(item->index, kWallLayerNames[static_cast<std::size_t>(position)],
                                       tiling);
                break;
            }
            case 3: {
                // Single tiles need a known grid band and a non-negative row and column, and are
                // stored under the canonical band name.
                const int band = TWallSegment::BandIndex(item->name);
                if (onWall && band >= 0 && item->row >= 0 && item->column >= 0 &&
                    !record.SingleTile(item->index, item->name, item->row, item->column))
                    record.SetSingleTile(
                        item->index, {std::string(kGridBandNames[static_cast<std::size_t>(band)]), item->row,
                                      item->column, item->tileName, nullptr});
                break;
            }
            default:
                break;
        }
    }
    return record;
}

// Everything a file holds, read before the scene is touched.
struct ProjectData {
    ProjectHeader header;
    std::unique_ptr<TWalls> walls;
    // The element count as read from the file; loading returns it even when some records find no
    // catalogue element.
    std::int32_t elementCount = 0;
    std::vector<ElementRecord> elements;
    std::unique_ptr<std::vector<std::string>> floorTextures;
    std::optional<float> reflection;
    bool hasTiles = false;                // a tiles section read with the tile catalogue loaded
    TLoadedTileTextureListManager tiles;  // every entry of the tiles section
    struct Layout {
        int wall = -1;
        std::string layer;
        TileLayout layout = TileLayout::Straight;
        TTileOrigin origin;
    };
    std::vector<Layout> layouts;
};

// Entries whose pattern or origin text is not recognised are skipped. Reading stops at the first
// incomplete entry.
void ReadLayouts(ByteStream& stream, std::vector<ProjectData::Layout>& layouts) {
    std::int32_t count = 0;
    if (!ReadCount(stream, kLayoutMin, count)) return;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t wall = 0;
        std::string layer, pattern, origin;
        if (!stream.ReadValue(wall) || !ReadText(stream, layer) || !ReadString(stream, pattern) ||
            !ReadString(stream, origin))
            return;
        const auto layout = LayoutNamed(pattern);
        const auto start = OriginFromText(origin);
        if (layout && start) layouts.push_back({wall, layer, *layout, *start});
    }
}

// The patterns onto the record's surfaces that have a tile.
void ApplyLayouts(TTilingRecord& record, const std::vector<ProjectData::Layout>& layouts) {
    // Only surfaces that already hold a tile take a pattern, so RecordOf must have built the
    // record first. A pattern for a surface without a tile is dropped.
    for (const ProjectData::Layout& entry : layouts) {
        const TSurfaceTiling* held =
            entry.wall < 0 ? record.FloorTile(entry.layer) : record.BandTile(entry.wall, entry.layer);
        if (!held) continue;
        TSurfaceTiling tiling = *held;
        tiling.layout = entry.layout;
        tiling.origin = entry.origin;
        if (entry.wall < 0)
            record.SetFloorTile(entry.layer, tiling);
        else
            record.SetBandTile(entry.wall, entry.layer, tiling);
    }
}

// Steps that can refuse the file; 0 when it may be loaded.
int ReadRequired(TObjectsManager& scene, ByteStream& stream, ProjectData& data) {
    // Order: header, plan transform, catalogue checksum, walls, elements. The first failure
    // returns its code and nothing later is read.
    if (const int code = ReadProjectHeader(stream, data.header); code != 0) return code;
    const ProjectHeader& h = data.header;
    // The negated comparison also refuses a scale that is not a number.
    if (!(h.planScale > 0) || !Reasonable(h.planScale) || !Reasonable(h.planOffsetX) ||
        !Reasonable(h.planOffsetY))
        return kProjectDamaged;
    const TElemBase* catalogue = scene.ElementsDatabase();
    // Unless ignoreDatabaseVersion is set, a missing catalogue or a checksum of another catalogue
    // refuses the file.
    if (!scene.ignoreDatabaseVersion && !(catalogue && catalogue->IsSameDatabase(data.header.checksum)))
        return kProjectOtherCatalogue;
    std::string tag;
    if (!ReadString(stream, tag) || tag != kWallsData) return kProjectDamaged;
    data.walls = std::make_unique<TWalls>();
    if (!data.walls->LoadFromStream(&stream) || !ReasonableRoom(*data.walls)) return kProjectDamaged;
    if (!ReadString(stream, tag) || tag != kElemsData) return kProjectDamaged;
    // kElementRecordMin is 48 bytes, so 480 bytes left allow at most 10 records.
    if (!ReadCount(stream, kElementRecordMin, data.elementCount)) return kProjectDamaged;
    data.elements.resize(static_cast<std::size_t>(data.elementCount));
    // One failing record refuses the whole file.
    for (ElementRecord& record : data.elements)
        if (!ReadElementRecord(stream, record)) return kProjectDamaged;
    return 0;
}

// The optional sections after the elements; a damaged one ends the reading, keeping what was read.
void ReadOptional(ByteStream& stream, ProjectData& data, bool tilesLoaded) {
    // Sections are looked for in the order they are saved. The first damage returns, and what was
    // read stays in data.
    if (ReadOptionalTag(stream, kFloorTextures)) {
        std::int32_t size = 0;
        if (!stream.ReadValue(size)) return;
        const auto end = SectionEnd(stream, size);
        if (!end) return;
        if (size != 0) {
            data.floorTextures = std::make_unique<std::vector<std::string>>();
            ReadTextureEntries(stream, *end, *data.floorTextures);
        }
        stream.Seek(*end);
    }
    if (ReadOptionalTag(stream, kReflectionFactor)) {
        float factor = 0;
        if (!stream.ReadValue(factor)) return;
        // Stored as read; the load keeps it only when finite and clamps it to [0, 1].
        data.reflection = factor;
    }
    if (ReadOptionalTag(stream, kTilesSection)) {
        std::int32_t size = 0;
        if (!stream.ReadValue(size)) return;
        const auto end = SectionEnd(stream, size);
        // Read even without a tile catalogue: the design keeps its tiles for a later save.
        data.hasTiles = tilesLoaded;
        // With a size the stream can hold, entries are read from a copy of exactly those bytes.
        // Otherwise they are read straight from the stream, bounded only by ReadCount against what
        // remains of the file.
        MemoryStream section;
        if (end) {
            // Entries never run past the section's own bytes.
            section.Data().resize(static_cast<std::size_t>(size));
            if (!stream.ReadExact(section.Data().data(), section.Data().size())) return;
            ReadTileEntries(section, data.tiles);
        } else {
            ReadTileEntries(stream, data.tiles);
        }
    }
    // Only files of kProjectLayoutsVersion or later are looked at for a layouts section.
    if (data.header.version >= kProjectLayoutsVersion && ReadOptionalTag(stream, kTileLayouts)) {
        std::int32_t size = 0;
        if (!stream.ReadValue(size)) return;
        const auto end = SectionEnd(stream, size);
        if (!end) return;
        MemoryStream section;
        section.Data().resize(static_cast<std::size_t>(size));
        if (!stream.ReadExact(section.Data().data(), section.Data().size())) return;
        ReadLayouts(section, data.layouts);
    }
}

void ApplyElements(TObjectsManager& scene, const ProjectData& data) {
    TElemBase* catalogue = scene.ElementsDatabase();
    const float fileScale = data.header.planScale;
    const float fileX = data.header.planOffsetX, fileY = data.header.planOffsetY;
    // Records whose id finds no catalogue element, or whose name differs for a non-user id, add
    // nothing.
    for (const ElementRecord& record : data.elements) {
        TElement* element = catalogue ? catalogue->FindElement(record.id) : nullptr;
        const TElementDaneBazowe* base = element ? element->BaseData() : nullptr;
        // The user's imported elements may be renamed; their identifiers are never given twice.
        if (!base || (base->name != record.name && !IsUserCatalogueId(record.id))) continue;
        TElementEx* placed = scene.AddElement(element, false, false);
        if (!placed) continue;
        // Held to the range of plan coordinates, whatever scales the file and the plan have.
        auto convert = [&](float value, float fileOffset, float offset) {
            // Under the plan transform it was saved with, a position stays exactly as it was.
            const double converted =
                fileScale == scene.planScale && fileOffset == offset
                    ? double{value}
                    : (double{value} - fileOffset) / fileScale * scene.planScale + offset;
            return static_cast<float>(
                std::isfinite(converted) ? std::clamp(converted, -kMaxCoordinate, kMaxCoordinate) : 0.0);
        };
        placed->x = convert(record.x, fileX, scene.planOffsetX);
        placed->y = convert(record.y, fileY, scene.planOffsetY);
        // Sizes are copied as read; ReadElementRecord has already held them to the reasonable
        // range.
        placed->width = record.width;
        placed->depth = record.depth;
        placed->height = record.height;
        // The element's angle: the previous-angle field lags behind it until the plan is drawn.
        placed->SetAngle(record.angle);
        placed->elevation = record.elevation;
        // Each placed element gets its own copy of the chosen textures.
        if (record.colours)
            placed->chosenTextures = std::make_unique<std::vector<std::string>>(*record.colours);
    }
}

}  // namespace

// ---- Header ----

int ReadProjectHeader(ByteStream& stream, ProjectHeader& header) {
    // The header is reset, and fieldsRead counts the fields read so far. A header that ends after
    // the version leaves 4, and a full one leaves 8.
    header = ProjectHeader{};
    std::string text;
    if (!ReadString(stream, text) || text != kProjectMagic) return kProjectBadHeader;
    if (!ReadString(stream, text) || text != kProjectHeaderText) return kProjectBadHeader;
    header.fieldsRead = 2;
    if (!stream.ReadValue(header.savedAt)) return kProjectBadHeader;
    header.fieldsRead = 3;
    if (!stream.ReadValue(header.version)) return kProjectBadHeader;
    header.fieldsRead = 4;
    // A newer version refuses the file before its checksum is read.
    if (header.version >= kProjectNewerVersion) return kProjectFromNewerProgram;
    if (!stream.ReadValue(header.checksum)) return kProjectBadHeader;
    header.fieldsRead = 5;
    for (float* value : {&header.planScale, &header.planOffsetX, &header.planOffsetY}) {
        if (!stream.ReadValue(*value)) return kProjectBadHeader;
        ++header.fieldsRead;
    }
    return 0;
}

// ---- Saving ----

bool SaveProjectToStream(TObjectsManager& scene, ByteStream* stream) {
    if (!stream) return false;
    // A design not built since it was loaded still holds its textures and tiles in pending lists,
    // which only the build applies to the surfaces written below; an element placed since the
    // last build wears its textures only once built, and is saved as a load would build it.
    const auto& placed = scene.PlacedElements();
    // An element without a scene object has been placed since the last build.
    const bool unbuilt =
        std::any_of(placed.begin(), placed.end(), [](const auto& e) { return !e->sceneObject; });
    // The build runs only when a view exists.
    if (scene.View() && (!scene.sceneBuilt || unbuilt)) scene.BuildScene();
    ByteStream& out = *stream;
    WriteString(out, kProjectMagic);
    WriteString(out, kProjectHeaderText);
    const auto patterned = PatternedSurfaces(scene);
    // Each write is placed before && ok, so it still runs after an earlier failure; ok only
    // collects the results.
    bool ok = out.WriteValue(DaysSince1899(std::time(nullptr)));
    // The version is raised to kProjectLayoutsVersion only when a layouts section follows,
    // matching the loader's version check.
    ok = out.WriteValue(patterned.empty() ? kProjectVersion : kProjectLayoutsVersion) && ok;
    const TElemBase* catalogue = scene.ElementsDatabase();
    // 0 when no element catalogue is loaded.
    ok = out.WriteValue(static_cast<std::uint32_t>(catalogue ? catalogue->DatabaseChecksum() : 0)) && ok;
    ok = out.WriteValue(scene.planScale) && out.WriteValue(scene.planOffsetX) &&
         out.WriteValue(scene.planOffsetY) && ok;

    WriteString(out, kWallsData);
    if (scene.HasWalls())
        ok = scene.Walls()->SaveToStream(&out) && ok;
    else
        ok = out.WriteValue(std::int32_t{0}) && ok;

    WriteString(out, kElemsData);
    const auto& elements = scene.PlacedElements();
    ok = out.WriteValue(static_cast<std::int32_t>(elements.size())) && ok;
    for (const auto& element : elements)
        ok = element->SaveToStream(&out) && ok;

    // The floor texture section is written on every save, with a size of zero when no layer has a
    // texture.
    WriteString(out, kFloorTextures);
    Patch floorSize(out);
    if (scene.floorObject)
        for (const auto& layer : scene.floorObject->layers)
            ok = WriteTextureEntry(out, *layer) && ok;
    ok = floorSize.Write(floorSize.Size()) && ok;

    WriteString(out, kReflectionFactor);
    ok = out.WriteValue(scene.ReflectionFactor()) && ok;

    // The sections follow the order the loader looks for them. The thumbnail comes last because it
    // is found from the file's end.
    ok = WriteTilesSection(scene, out) && ok;
    if (!patterned.empty()) ok = WriteLayoutsSection(out, patterned) && ok;
    if (scene.thumbnail && !scene.thumbnail->IsEmpty()) ok = WriteThumbnail(out, *scene.thumbnail) && ok;
    return ok;
}

bool SaveProjectFile(TObjectsManager& scene, const std::string& path, std::string* error) {
    // The whole project is serialised in memory first, so the file is written only after
    // serialisation succeeded.
    MemoryStream bytes;
    if (!SaveProjectToStream(scene, &bytes)) {
        if (error) *error = "the project could not be written";
        return false;
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A failure to create the folder is ignored here and shows up as a failed write.
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    if (!WriteFileAtomically(path, bytes.Data().data(), bytes.Data().size())) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

// ---- Loading ----

int LoadProjectFromStream(TObjectsManager& scene, ByteStream* stream, bool keepElementOrder) {
    if (!stream) return kProjectNoStream;
    // Reading starts from the stream's beginning, wherever it was left.
    stream->Seek(0);
    ProjectData data;
    if (const int code = ReadRequired(scene, *stream, data); code != 0) return code;
    ReadOptional(*stream, data, scene.HasTileCatalogue());

    // The file is accepted: from here the scene changes.
    if (scene.HasTileCatalogue()) {
        scene.SingleTiles().Clear();
        scene.TileRegistry().ClearAll();
    }
    scene.Clear();
    scene.SetWalls(std::move(data.walls));
    // The plan is redrawn only when the loaded room has walls and a plan exists.
    if (scene.Walls()->Count() > 0 && scene.Plan()) scene.RedrawPlan();
    // A project's single tiles are laid again by the tiling operations when the scene is built.
    if (!scene.tileHooks.restoreSingleTiles) TTilingController::InstallSceneHooks(scene);
    if (!scene.tileHooks.findLoadedTile)
        scene.tileHooks.findLoadedTile = [](TObjectsManager& s, int kind, int index, std::string_view name) {
            return FindLoadedTile(s, kind, index, name);
        };

    ApplyElements(scene, data);
    // The file's element order is kept when asked or when there are no elements; otherwise the
    // scene sorts them for drawing.
    if (data.elementCount != 0 && !keepElementOrder) scene.SortForDrawingOrder();
    // Floor textures wait in the pending list until the scene is built.
    scene.pendingFloorTextures = std::move(data.floorTextures);
    if (data.reflection && std::isfinite(*data.reflection))
        scene.SetReflectionFactor(std::clamp(*data.reflection, 0.0f, 1.0f));
    // The record is rebuilt from the loaded entries for the room's wall count. Then layouts are
    // applied, then tile names are resolved against the tile catalogue.
    scene.Tiling() = RecordOf(data.tiles, scene.Walls()->Count());
    ApplyLayouts(scene.Tiling(), data.layouts);
    scene.Tiling().Resolve(scene.TileCatalogue());
    if (data.hasTiles)
        scene.loadedTiles = std::make_unique<TLoadedTileTextureListManager>(std::move(data.tiles));
    // Marked unbuilt so the next save builds the scene first.
    scene.sceneBuilt = false;
    return data.elementCount;
}

int LoadProjectFile(TObjectsManager& scene, const std::string& path) {
    FileStream file;
    if (!file.Open(path, FileStream::Mode::Read)) return kProjectNoStream;
    const int code = LoadProjectFromStream(scene, &file);
    file.Close();
    // The file is closed before the redraws and wall attachment, which run only for a load that
    // did not fail.
    FinishProjectLoad(scene, code);
    return code;
}

void FinishProjectLoad(TObjectsManager& scene, int code) {
    // A negative code does nothing. A code of 0 redraws the plan. A positive code also attaches
    // the wall elements and redraws again.
    if (code < 0) return;
    scene.RedrawPlan();
    if (code > 0) {
        scene.AttachAllWallElements();
        scene.RedrawPlan();
    }
}

bool TObjectsManager::SaveToStream(ByteStream* stream) {
    return SaveProjectToStream(*this, stream);
}

int TObjectsManager::LoadFromStream(ByteStream* stream) {
    return LoadProjectFromStream(*this, stream);
}

// ---- Thumbnail ----

bool ReadProjectThumbnail(ByteStream& stream, JpegImage& picture) {
    // The picture is cleared first, so every refusal leaves it empty.
    picture.Clear();
    const std::uint64_t size = stream.Size();
    if (size < kThumbnailTrailerSize) return false;
    stream.Seek(size - kThumbnailTrailerSize);
    char tag[9];
    std::int32_t start = 0;
    if (!stream.ReadExact(tag, sizeof tag) || std::string_view(tag, sizeof tag) != kThumbnailTag ||
        !stream.ReadValue(start))
        return false;
    // The JPEG must start before the trailer. A start of 3000 with the trailer at 4987 gives 1987
    // JPEG bytes.
    if (start < 0 || static_cast<std::uint64_t>(start) >= size - kThumbnailTrailerSize) return false;
    std::vector<std::uint8_t> bytes(size - kThumbnailTrailerSize - static_cast<std::uint64_t>(start));
    stream.Seek(static_cast<std::uint64_t>(start));
    if (!stream.ReadExact(bytes.data(), bytes.size())) return false;
    return picture.LoadFromBytes(std::move(bytes));
}

bool MakeProjectThumbnail(const Bitmap& plan, JpegImage& thumbnail) {
    // An empty plan gives no thumbnail. Otherwise the plan is resampled to 90 by 90 with Lanczos-3
    // and stored at JPEG quality 80.
    if (plan.Width() <= 0 || plan.Height() <= 0) return false;
    const Bitmap small = ResampledLanczos3(plan, 90, 90);
    thumbnail.quality = 80;
    return thumbnail.Assign(small);
}

bool MakeProjectThumbnail(const Canvas& plan, JpegImage& thumbnail) {
    return MakeProjectThumbnail(plan.ToBitmap(), thumbnail);
}

// ---- Dates ----

double DaysSince1899(std::time_t time) {
    std::tm local{};
    // The local UTC offset is added, so the number counts local days. Time 0 in UTC+1 gives 25569
    // + 3600/86400, about 25569.0417.
    localtime_r(&time, &local);
    // 25569 days lie between 30 December 1899 and 1 January 1970.
    const double seconds = static_cast<double>(time) + static_cast<double>(local.tm_gmtoff);
    return 25569.0 + seconds / 86400.0;
}

std::string DaysSince1899ToIso(double days) {
    // Non-finite days, or days outside the accepted range, give an empty string.
    if (!std::isfinite(days) || days < -657434.0 || days > 2958465.0) return {};
    // The day count already holds local time, so converting it back with gmtime_r shows that local
    // time without another shift. 25569.5 gives 1970-01-01T12:00:00.
    const double secondsLocal = std::round((days - 25569.0) * 86400.0);
    const std::time_t t = static_cast<std::time_t>(secondsLocal);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// ---- Restoring tiles ----

TDaneTeksturyObiektu* FindLoadedTile(TObjectsManager& scene, int kind, int index, std::string_view name) {
    // The first loaded entry matching kind, index and name (without regard to case) is used.
    if (!scene.loadedTiles) return nullptr;
    TLoadedTileTextureListItem* item = nullptr;
    for (const auto& candidate : *scene.loadedTiles)
        if (candidate->kind == kind && candidate->index == index &&
            EqualsIgnoringCase(candidate->name, name)) {
            item = candidate.get();
            break;
        }
    if (!item) return nullptr;
    auto* tile = static_cast<TTile*>(item->tile);
    // The catalogue tile is looked up once and cached in the entry for later calls.
    if (!tile) {
        tile = scene.TileCatalogue() ? scene.TileCatalogue()->FindTile(item->tileName, "", "") : nullptr;
        item->tile = tile;
    }
    if (!tile) return nullptr;

    // The surface: the wall segment for walls, the floor's layer of that name for the floor.
    const void* key = nullptr;
    TWallSegment* segment = nullptr;
    // Wall bands are keyed by their wall segment; other kinds look for a floor layer of that name.
    if (kind == 2) {
        segment =
            scene.HasWalls() && index >= 0 ? scene.Walls()->SegmentAt(static_cast<unsigned>(index)) : nullptr;
        key = segment;
    } else if (scene.floorObject) {
        for (const auto& layer : scene.floorObject->layers)
            if (EqualsIgnoringCase(layer->Name(), name)) {
                key = layer.get();
                break;
            }
    }
    if (!key) return nullptr;

    // The band dialog's variants only: quarter turns and a narrow grout.
    item->rotation = ((item->rotation % 360 + 360) % 360) / 90 * 90;
    item->groutWidth = std::clamp(item->groutWidth, 0, 64);
    TTileTextureParameters variant;
    variant.rotation = item->rotation;
    variant.borderWidth = item->groutWidth;
    variant.borderColour = static_cast<Colour>(item->groutColour);
    variant.width = tile->width;
    variant.height = tile->height;
    TTileTexture* texture = nullptr;
    // Without a texture manager no texture is made, and the variant keeps the values set above.
    if (TTextureManager* manager = scene.CurrentTextureManager()) {
        const TileBaseFlags flags = BaseFlagsFor(name);
        texture = tile->Texture(manager, item->rotation, item->groutWidth, variant.borderColour, flags.turn90,
                                flags.mirrorHorizontally, false);
        if (texture)
            if (const TTileTextureParameters* shown = texture->CurrentParameters()) variant = *shown;
    }
    // Registered, and the band's grid made from the tile's own size (as the texture left it),
    // even without a texture (no OpenGL): the tile still counts, its band takes single tiles, and
    // both are saved again.
    TTileObject3DLayerManager& registry = scene.TileRegistry();
    registry.SetSurfaceTile(key, tile, &variant, name);
    // The record holds what is laid, with the span the texture shows.
    TSurfaceTiling laid = SurfaceTiling(tile, item->rotation, item->groutWidth, variant.borderColour);
    laid.spanWidth = variant.width;
    laid.spanHeight = variant.height;
    const TSurfaceTiling* held =
        kind == 2 ? scene.Tiling().BandTile(index, name) : scene.Tiling().FloorTile(name);
    // When the record already holds the same tile, its name, layout and origin are kept, so
    // patterns applied at load survive the build.
    if (held && held->tile == tile) {
        laid.tileName = held->tileName;
        laid.layout = held->layout;
        laid.origin = held->origin;
    }
    if (kind == 2)
        scene.Tiling().SetBandTile(index, name, laid);
    else
        scene.Tiling().SetFloorTile(name, laid);
    // Only wall bands get a grid, sized from the tile's width and height.
    if (segment)
        segment->ConfigureBand(name, static_cast<float>(tile->width), static_cast<float>(tile->height));
    // Null when no texture was made, even though the tile was registered and recorded.
    return texture ? registry.FindOrAddTextureData(name, texture) : nullptr;
}

}  // namespace ardelio
