/*
 * Describes the tiled surfaces of a design (floor, wall bands, reveals and single tiles) as
 * TTiledSurface records, each with its area in square metres, its faces in the surface's own
 * millimetres and its tile grid, and lays patterned tilings out as real 3D faces. TiledSurfacesOf
 * builds the list from the scene's tiling record, building wall objects only for their faces.
 * ShownTiledSurfaces builds it instead from what the 3D objects and the tile registry currently
 * show. LayoutRequestOf turns a band or floor record into a layout request; ShowPatternsOnWall and
 * ShowPatternOnFloor hand the laid pieces to LayPiecesAsFaces, which replaces the layer's faces.
 * WallFrame converts between 3D points and along-and-up wall positions in both directions.
 */
#include "scene/TiledSurfaces.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTexture.h"
#include "scene/ObjectsManager.h"
#include "scene/SurfaceFaces.h"
#include "tiling/TileLayer3DList.h"
#include "tiling/TilingRecord.h"
#include "view3d/Tessellation.h"

namespace ardelio {

namespace {

// A face's corners without the repeats a triangle stored as a quad has.
template <typename Project>
std::vector<TPoint2> Corners(const TFace3D& face, Project project) {
    // Drops each corner exactly equal to the one before it, and a last corner equal to the first;
    // for example A,B,C,C and A,B,C,A both become A,B,C.
    std::vector<TPoint2> corners;
    for (const Point3& v : face.vertices) {
        const TPoint2 p = project(v);
        if (!corners.empty() && corners.back().x == p.x && corners.back().y == p.y) continue;
        corners.push_back(p);
    }
    if (corners.size() > 1 && corners.front().x == corners.back().x && corners.front().y == corners.back().y)
        corners.pop_back();
    return corners;
}

template <typename Project>
std::vector<std::vector<TPoint2>> FacesOf(const TObject3DLayer& layer, Project project) {
    std::vector<std::vector<TPoint2>> faces;
    faces.reserve(layer.faces.size());
    // Null faces are skipped, so the result can be shorter than layer.faces and its indices need
    // not match the layer's.
    for (const auto& face : layer.faces)
        if (face) faces.push_back(Corners(*face, project));
    return faces;
}

// Positions along a wall: the distance from its start along it, and the height. The scene keeps
// its walls mirrored (x taken as -x); which way a layer lies shows in how far its corners are from
// the wall's line.
class WallFrame {
public:
    // A wall of zero length falls back to the direction (1,0), so Along stays finite. The mirror
    // is chosen by summing every vertex's distance from the wall with x as it is and with x
    // negated; the smaller sum wins, and a tie keeps the wall unmirrored.
    WallFrame(const TWallSegment& segment, const TObject3DLayer& layer)
        : sx_(segment.start.x), sy_(segment.start.y) {
        const double dx = segment.end.x - sx_, dy = segment.end.y - sy_;
        length_ = std::hypot(dx, dy);
        ux_ = length_ > 0 ? dx / length_ : 1;
        uy_ = length_ > 0 ? dy / length_ : 0;
        double plain = 0, mirrored = 0;
        for (const auto& face : layer.faces)
            for (const Point3& v : face->vertices) {
                plain += Off(v.x, v.y);
                mirrored += Off(-v.x, v.y);
            }
        mirror_ = mirrored < plain;
    }
    // Undoes the mirror, then gives the distance along the wall from its start and the vertex's z
    // as the height.
    TPoint2 operator()(const Point3& v) const {
        const double x = mirror_ ? -v.x : v.x;
        return {Along(x, v.y), v.z};
    }
    // The point on the wall's face at that distance along it and that height.
    Point3 At(TPoint2 p) const {
        // The inverse of operator() for points on the wall's line: step along the unit direction
        // from the start, mirror again if needed, and use p.y as z.
        const double x = sx_ + p.x * ux_, y = sy_ + p.x * uy_;
        return Point3(mirror_ ? -x : x, y, p.y, false);
    }

private:
    // Signed projection onto the wall's direction: 0 at the start and length_ at the end.
    double Along(double x, double y) const { return (x - sx_) * ux_ + (y - sy_) * uy_; }
    // How far a point lies from the wall's inner line between its ends.
    double Off(double x, double y) const {
        // Example: on a 1000 mm wall along x, the point (1200, 30) is 30 from the line plus 200
        // past the end, which gives 230.
        const double t = Along(x, y);
        return std::fabs((x - sx_) * uy_ - (y - sy_) * ux_) + std::max(0.0, -t) + std::max(0.0, t - length_);
    }
    double sx_, sy_, length_ = 0, ux_ = 1, uy_ = 0;
    bool mirror_ = false;
};

// Layer areas are in square millimetres; dividing by this gives square metres.
constexpr double kSquareMillimetres = 1'000'000.0;

// The span of a floor tile's texture, as the texture works it out from the tile and its picture.
std::pair<int, int> FloorSpan(TTile& tile, int rotation) {
    // Which way the picture lies decides for an oblong tile: its picture is read for that.
    if (tile.width != tile.height) tile.TextureBitmap();
    int w = tile.width, h = tile.height;
    const float aspect = tile.Aspect();
    // If the tile's sides disagree with its picture's aspect, they are swapped first. A picture
    // that follows the sides then spans (w, h) unrotated and (h, w) at 90 or 270 degrees; one that
    // does not follow gives the reverse. Example: a 300 × 600 tile that follows, turned 90
    // degrees, spans 600 across and 300 up.
    if (!SidesFollowPicture(w, h, aspect, false)) std::swap(w, h);
    const bool follows = SidesFollowPicture(w, h, aspect, true);
    const bool quarter = rotation == 90 || rotation == 270;
    const int across = follows != quarter ? w : h;
    const int up = follows != quarter ? h : w;
    return {across, up};
}

// The floor's tiles start at the corner of its faces' box, a picture's span apart, as the
// floor's texture is mapped.
TCellGrid FloorGrid(const LayerBox& box, int w, int h) {
    TCellGrid grid;
    grid.originX = box.x0;
    grid.originY = box.y0;
    grid.cellWidth = w;
    grid.cellHeight = h;
    // Cells under 1 mm leave the counts unset, and LayoutRequestOf rejects such a grid. Counts
    // round up, so a part tile at the far edge counts, and are capped at 1e7; for example, a 2450
    // mm box with 300 mm cells has ceil(8.17) = 9 columns.
    if (grid.cellWidth >= 1 && grid.cellHeight >= 1) {
        grid.columns = static_cast<int>(
            std::clamp(std::ceil((static_cast<double>(box.x1) - box.x0) / grid.cellWidth), 0.0, 1e7));
        grid.rows = static_cast<int>(
            std::clamp(std::ceil((static_cast<double>(box.y1) - box.y0) / grid.cellHeight), 0.0, 1e7));
    }
    return grid;
}

// The pattern of a band or floor; a pattern other than the grid counts a tile sold by the piece by
// the tiles it lays.
void SetLayout(TTiledSurface& surface, const TSurfaceTiling& tiling) {
    surface.layout = tiling.layout;
    surface.origin = tiling.origin;
    surface.rotation = tiling.rotation;
    // Only patterned bands are recounted; a floor, a reveal or a straight band keeps gridCells as
    // it was.
    if (surface.kind != TTiledSurface::Kind::Band || tiling.layout == TileLayout::Straight) return;
    TLayoutRequest request;
    if (!LayoutRequestOf(surface, request)) return;
    // Only the whole and cut counts are needed here, not the piece outlines.
    request.wantPieces = false;
    const TSurfaceLayout laid = LayOutSurface(request);
    // A refused layout keeps the grid's cell count; otherwise whole plus cut tiles replace it.
    if (laid.refusal.empty()) surface.gridCells = laid.whole + laid.cut;
}

// A wall layer with its area; a band's with its faces on the grid of its creator (none: no cells).
TTiledSurface WallLayerSurface(const TWallSegment& segment, std::string_view band,
                               const TObject3DLayer& layer, const TVirtualGridCreator* grid) {
    TTiledSurface surface;
    surface.layer = std::string(band);
    surface.area = layer.Area() / kSquareMillimetres;
    // Reveals get only their area, with no faces or grid.
    if (band == kBandReveals) {
        surface.kind = TTiledSurface::Kind::Reveal;
        return surface;
    }
    surface.kind = TTiledSurface::Kind::Band;
    int bottom = 0, top = 0;
    // The band's grid starts at the band's bottom height. Without a creator or a band range,
    // gridCells is 0, but faces are still filled in.
    if (grid && segment.BandRange(band, bottom, top)) {
        surface.gridCells = static_cast<double>(grid->RowCount()) * grid->ColumnCount();
        surface.grid.originY = bottom;
        surface.grid.cellWidth = grid->tileWidth;
        surface.grid.cellHeight = grid->tileHeight;
        surface.grid.columns = grid->ColumnCount();
        surface.grid.rows = grid->RowCount();
    } else {
        surface.gridCells = 0;
    }
    surface.faces = WallFaces(segment, layer);
    return surface;
}

void AddFloor(TObjectsManager& scene, std::vector<TTiledSurface>& out) {
    const TTilingRecord& record = scene.Tiling();
    // Nothing is added when there are no floor entries, no walls, or no floor polygon.
    if (record.Floor().empty() || !scene.HasWalls()) return;
    const std::vector<TFace3D> polygon = scene.Walls()->FloorPolygon();
    if (polygon.empty()) return;
    // Laid out as the floor's 3D object is: its faces mirrored into the view's coordinates.
    TObject3D floor;
    floor.Reset();
    TObject3DLayer* layer = floor.AddLayer();
    for (const TFace3D& face : polygon)
        layer->AddFace(face);
    // Mirrored about x = 0 like the view's floor, so faces and box are in view coordinates;
    // LayoutRequestOf flips x back.
    floor.MirrorX(0);
    const LayerBox box = layer->Box();
    for (const TFloorTiling& entry : record.Floor()) {
        TTile* tile = entry.tiling.tile;
        // Only entries that have a tile and sit on the layer named kFloorName (compared ignoring
        // case) are used, and each matching entry adds its own surface.
        if (!tile || !EqualsIgnoringCase(entry.layer, kFloorName)) continue;
        TTiledSurface surface;
        surface.kind = TTiledSurface::Kind::Floor;
        surface.tile = tile;
        surface.layer = entry.layer;
        surface.area = layer->Area() / kSquareMillimetres;
        surface.faces = FloorFaces(*layer);
        // A stored span is used when both of its sides are positive; otherwise the span is worked
        // out from the tile, and a non-positive side falls back to the tile's own side.
        auto [w, h] = entry.tiling.spanWidth > 0 && entry.tiling.spanHeight > 0
                          ? std::pair{entry.tiling.spanWidth, entry.tiling.spanHeight}
                          : FloorSpan(*tile, entry.tiling.rotation);
        surface.grid = FloorGrid(box, w > 0 ? w : tile->width, h > 0 ? h : tile->height);
        SetLayout(surface, entry.tiling);
        out.push_back(std::move(surface));
    }
}

// The band's grid for the tile that sets it: the band's own tile, else (single tiles left on a band
// whose tile went) the size the band's grid last had.
std::unique_ptr<TVirtualGridCreator> GridOf(const TWallSegment& segment, std::string_view band,
                                            const TSurfaceTiling* tiling) {
    float w = 0, h = 0;
    if (tiling && tiling->tile) {
        w = static_cast<float>(tiling->tile->width);
        h = static_cast<float>(tiling->tile->height);
    } else if (const TVirtualGridCreator* own = segment.GridCreator(band)) {
        w = own->tileWidth;
        h = own->tileHeight;
    }
    if (!(w > 0 && h > 0)) return nullptr;
    // The grid comes back owned by the caller, wherever its size came from.
    return segment.BandGrid(band, w, h);
}

void AddSingles(TWallSegment& segment, int wall, const TWallTiling& tiling, std::vector<TTiledSurface>& out) {
    // The grid is made at most once per band, and only when a single tile names that band; if it
    // cannot be made, all of that band's singles are skipped.
    for (std::string_view band : kGridBandNames) {
        std::unique_ptr<TVirtualGridCreator> grid;
        bool gridMade = false;
        for (const TSingleTilePlace& place : tiling.singles) {
            if (!place.tile || !EqualsIgnoringCase(place.band, band)) continue;
            if (!gridMade) {
                grid = GridOf(segment, band,
                              tiling.bands[static_cast<std::size_t>(WallLayerPosition(band))]
                                  ? &*tiling.bands[static_cast<std::size_t>(WallLayerPosition(band))]
                                  : nullptr);
                gridMade = true;
            }
            // Places outside the grid are skipped; for example, row 5 on a grid of 5 rows.
            if (!grid || place.row < 0 || place.column < 0 || place.row >= grid->RowCount() ||
                place.column >= grid->ColumnCount())
                continue;
            const auto cell = grid->GetCell(place.row, place.column);
            if (!cell) continue;
            TTileLayer3DListIdData data;
            data.segment = &segment;
            data.row = place.row;
            data.column = place.column;
            data.tileWidth = place.tile->width;
            data.tileHeight = place.tile->height;
            data.bandName = std::string(band);
            TTileObject3DLayer laid;
            // The cell is laid as a layer only to measure its area; a cell that cannot be laid
            // adds no surface.
            if (!TTileLayer3DList::BuildSingleCell(laid, *cell, &data)) continue;
            TTiledSurface surface;
            surface.kind = TTiledSurface::Kind::Single;
            surface.tile = place.tile;
            surface.wall = wall;
            surface.layer = std::string(band);
            surface.area = laid.Area() / kSquareMillimetres;
            surface.tileWidth = data.tileWidth;
            surface.tileHeight = data.tileHeight;
            out.push_back(std::move(surface));
        }
    }
}

void AddBands(TObjectsManager& scene, TWallSegment& segment, int wall, const TWallTiling& tiling,
              std::vector<TTiledSurface>& out) {
    const int ox = TruncateToInt(scene.planOffsetX), oy = TruncateToInt(scene.planOffsetY);
    // The wall as its 3D object is built, with nobody to show it: only its faces are wanted.
    std::unique_ptr<TObject3D> object =
        segment.BuildObject(static_cast<float>(ox), static_cast<float>(oy), scene.planScale,
                            segment.tiledHeight, segment.decorHeight);
    // Cleared so that the segment keeps no pointer to this object, which is owned here and freed
    // on return.
    segment.builtObject = nullptr;
    if (!object) return;
    // Mirrored about x = 0, as AddFloor does for the floor.
    object->MirrorX(0);
    for (std::size_t position = 0; position < kWallLayerNames.size(); ++position) {
        const auto& entry = tiling.bands[position];
        if (!entry || !entry->tile) continue;
        const std::string_view name = kWallLayerNames[position];
        const int index = object->FindLayer(name);
        const TObject3DLayer* layer = index < 0 ? nullptr : object->Layer(index);
        if (!layer) continue;
        TTiledSurface surface = WallLayerSurface(
            segment, name, *layer, name == kBandReveals ? nullptr : GridOf(segment, name, &*entry).get());
        surface.tile = entry->tile;
        surface.wall = wall;
        SetLayout(surface, *entry);
        out.push_back(std::move(surface));
    }
}

// The pieces as the layer's faces, each tile's picture spread over its tile: s along the tile's side
// the picture's width lies on, t along the other. Faces keep the side the layer's faces showed.
template <typename To3D>
void LayPiecesAsFaces(TObject3DLayer& layer, const TSurfaceLayout& laid, double cellWidth, To3D to3D) {
    // The first face with a non-zero normal decides which side is the front; the new faces are
    // turned to match it.
    Point3 front(0, 0, 0);
    for (const auto& face : layer.faces)
        if (face) {
            face->ComputeNormal();
            front = face->normal;
            if (front.x != 0 || front.y != 0 || front.z != 0) break;
        }
    std::vector<std::unique_ptr<TFace3D>> faces;
    for (const TLayoutPiece& piece : laid.pieces) {
        const TPoint2 o = piece.corners[0];
        // a and b are the edges from corner 0 to corners 1 and 3. The one closer in length to
        // cellWidth becomes a, the picture's width side; for example, edges of 300 and 600 with
        // cellWidth 600 are swapped so that a is the 600 edge.
        TPoint2 a{piece.corners[1].x - o.x, piece.corners[1].y - o.y};
        TPoint2 b{piece.corners[3].x - o.x, piece.corners[3].y - o.y};
        if (std::fabs(std::hypot(b.x, b.y) - cellWidth) < std::fabs(std::hypot(a.x, a.y) - cellWidth))
            std::swap(a, b);
        const double aa = a.x * a.x + a.y * a.y, bb = b.x * b.x + b.y * b.y;
        // Pieces with a zero-length edge, or with fewer than three outline points, are dropped.
        if (!(aa > 0 && bb > 0) || piece.outline.size() < 3) continue;
        std::vector<Point3> corners;
        for (const TPoint2& p : piece.outline)
            corners.push_back(to3D(p));
        std::vector<TFace3D> made;
        // Four outline points make one quad directly; any other count goes through tessellation.
        if (corners.size() == 4) {
            made.emplace_back(corners[0], corners[1], corners[2], corners[3]);
        } else {
            made = TessellateToFaces(corners.data(), corners.size());
        }
        for (TFace3D& face : made) {
            face.ComputeNormal();
            // A face pointing away from the front is reversed by swapping vertex 0 with 3 and
            // vertex 1 with 2.
            if (face.normal.x * front.x + face.normal.y * front.y + face.normal.z * front.z < 0) {
                std::swap(face.vertices[0], face.vertices[3]);
                std::swap(face.vertices[1], face.vertices[2]);
                face.ComputeNormal();
            }
            for (int c = 0; c < 4; ++c) {
                // Back to the surface's millimetres through the piece's own corners.
                const Point3& v = face.vertices[c];
                // Tessellated vertices are matched back to outline points by exact equality; a
                // vertex that is not found uses the first outline point.
                const auto at = std::find_if(corners.begin(), corners.end(), [&](const Point3& k) {
                    return k.x == v.x && k.y == v.y && k.z == v.z;
                });
                const TPoint2 p = at != corners.end()
                                      ? piece.outline[static_cast<std::size_t>(at - corners.begin())]
                                      : piece.outline.front();
                const TPoint2 d{p.x - o.x, p.y - o.y};
                // s and t are the projections onto a and b divided by their squared lengths, so
                // corner 0 is (0,0), the far end of a is (1,0), and a point halfway along a is
                // (0.5,0).
                face.texCoords[c] =
                    Point3((d.x * a.x + d.y * a.y) / aa, (d.x * b.x + d.y * b.y) / bb, 0, false);
                face.vertices[c].edge = false;
            }
            faces.push_back(std::make_unique<TFace3D>(face));
        }
    }
    // All the old faces go; if no piece was usable, the layer is left with no faces.
    layer.faces = std::move(faces);
}

}  // namespace

bool SurfacePointOf(const TWallSegment* segment, std::string_view layerName, const TObject3DLayer& layer,
                    const Point3& point, TPoint2& at) {
    // Without a segment the point is a floor point, and x is negated back out of the mirrored
    // view.
    if (!segment) {
        at = {-point.x, point.y};
        return true;
    }
    int bottom = 0, top = 0;
    // A layer with no band range gives false. Heights are measured from the band's bottom, so a
    // point 1200 mm up on a band starting at 900 gets y = 300.
    if (!segment->BandRange(layerName, bottom, top)) return false;
    const TPoint2 along = WallFrame(*segment, layer)(point);
    at = {along.x, along.y - bottom};
    return true;
}

bool ShowPatternsOnWall(TObjectsManager& scene, TWallSegment& segment, int wall) {
    TObject3D* object = segment.sceneObject;
    // False when there is no scene object or the wall index is outside the tiling record.
    if (!object || wall < 0 || wall >= scene.Tiling().WallCount()) return false;
    const TWallTiling& tiling = scene.Tiling().Wall(wall);
    bool shown = false;
    for (std::size_t position = 0; position < kGridBandNames.size(); ++position) {
        const auto& entry = tiling.bands[position];
        // Only bands laid in a pattern are rebuilt; straight ones keep the faces they were built
        // with.
        if (!entry || !entry->tile || !entry->LaidInPattern()) continue;
        const std::string_view name = kWallLayerNames[position];
        const int index = object->FindLayer(name);
        TObject3DLayer* layer = index < 0 ? nullptr : object->Layer(index);
        if (!layer || layer->faces.empty()) continue;
        // Uses the band's existing grid creator, not a grid sized from the tile as AddBands does.
        TTiledSurface surface = WallLayerSurface(segment, name, *layer, segment.GridCreator(name));
        surface.layout = entry->layout;
        surface.origin = entry->origin;
        TLayoutRequest request;
        if (!LayoutRequestOf(surface, request)) continue;
        const TSurfaceLayout laid = LayOutSurface(request);
        if (!laid.refusal.empty()) continue;
        const WallFrame frame(segment, *layer);
        // Layout points are relative to the band's bottom, so the bottom is added back before
        // mapping onto the wall.
        const double bottom = surface.grid.originY;
        LayPiecesAsFaces(*layer, laid, request.tileWidth, [&](TPoint2 p) {
            return frame.At({p.x, p.y + bottom});
        });
        shown = true;
    }
    // Normals are reset once for the whole object, and only when some layer changed.
    if (shown) object->SetNormals(false);
    return shown;
}

bool FloorLayoutRequest(TObjectsManager& scene, TLayoutRequest& request) {
    std::vector<TTiledSurface> surfaces;
    AddFloor(scene, surfaces);
    // Only the first floor surface is turned into a request.
    return !surfaces.empty() && LayoutRequestOf(surfaces.front(), request);
}

bool ShowPatternOnFloor(TObjectsManager& scene, TObject3D& floor) {
    const int index = floor.FindLayer(kFloorName);
    TObject3DLayer* layer = index < 0 ? nullptr : floor.Layer(index);
    const TSurfaceTiling* tiling = scene.Tiling().FloorTile(kFloorName);
    if (!layer || layer->faces.empty() || !tiling || !tiling->tile || !tiling->LaidInPattern()) return false;
    std::vector<TTiledSurface> surfaces;
    AddFloor(scene, surfaces);
    if (surfaces.empty()) return false;
    TLayoutRequest request;
    if (!LayoutRequestOf(surfaces.front(), request)) return false;
    const TSurfaceLayout laid = LayOutSurface(request);
    if (!laid.refusal.empty()) return false;
    // All pieces are placed at the height of the layer's first vertex, and x is negated into the
    // view's mirrored coordinates.
    const double z = layer->faces.front()->vertices[0].z;
    LayPiecesAsFaces(*layer, laid, request.tileWidth, [&](TPoint2 p) { return Point3(-p.x, p.y, z, false); });
    floor.SetNormals(false);
    return true;
}

bool LayoutRequestOf(const TTiledSurface& surface, TLayoutRequest& request) {
    const TCellGrid& grid = surface.grid;
    const bool band = surface.kind == TTiledSurface::Kind::Band;
    // Only bands and floors whose grid has cells of at least 1 mm and positive counts can be laid
    // out.
    if (!(band || surface.kind == TTiledSurface::Kind::Floor) ||
        !(grid.cellWidth >= 1 && grid.cellHeight >= 1) || grid.columns <= 0 || grid.rows <= 0)
        return false;
    request = {};
    request.faces = surface.faces;
    // The floor's faces lie mirrored, as the 3D view has them: back into room millimetres, where
    // the grid's first tile ends at the corner it started from.
    for (TPolygon2& face : request.faces)
        for (TPoint2& p : face) {
            // Band faces are shifted so the band's bottom is y = 0; floor faces are unmirrored.
            if (band)
                p.y -= grid.originY;
            else
                p.x = -p.x;
        }
    request.tileWidth = grid.cellWidth;
    request.tileHeight = grid.cellHeight;
    request.layout = surface.layout;
    request.origin = surface.origin;
    // For a floor, negating x turns the cell's left edge into its right edge, so one cell width is
    // taken off; for example, originX -2000 with 300 mm cells gives a corner x of 1700. A band
    // starts at its x origin on its bottom edge.
    request.corner = band ? TPoint2{grid.originX, 0} : TPoint2{-grid.originX - grid.cellWidth, grid.originY};
    request.keepBottomRow = band;
    return true;
}

std::vector<std::vector<TPoint2>> FloorFaces(const TObject3DLayer& layer) {
    return FacesOf(layer, [](const Point3& v) { return TPoint2{v.x, v.y}; });
}

std::vector<std::vector<TPoint2>> WallFaces(const TWallSegment& segment, const TObject3DLayer& layer) {
    return FacesOf(layer, WallFrame(segment, layer));
}

std::vector<TTiledSurface> ShownTiledSurfaces(const TWalls* walls, const TObject3D* floor,
                                              const TTileObject3DLayerManager& registry,
                                              const TTileLayer3DList& singleTiles) {
    std::vector<TTiledSurface> out;
    if (floor)
        for (const auto& layer : floor->layers) {
            // A floor layer counts only when the registry has a tile for it; its grid uses the
            // layer's texture span when set, else the tile's sides.
            const TTileAndTextureParameters* entry =
                layer ? registry.FindSurfaceTile(layer.get(), layer->Name()) : nullptr;
            if (!entry || !entry->tile) continue;
            TTiledSurface surface;
            surface.kind = TTiledSurface::Kind::Floor;
            surface.tile = entry->tile;
            surface.layer = layer->Name();
            surface.area = layer->Area() / kSquareMillimetres;
            surface.faces = FloorFaces(*layer);
            surface.grid =
                FloorGrid(layer->Box(), layer->textureWidth > 0 ? layer->textureWidth : entry->tile->width,
                          layer->textureHeight > 0 ? layer->textureHeight : entry->tile->height);
            out.push_back(std::move(surface));
        }
    if (!walls) return out;
    for (int wall = 0; wall < walls->Count(); ++wall) {
        const TWallSegment& segment = *walls->segments[static_cast<std::size_t>(wall)];
        const TObject3D* object = segment.sceneObject;
        if (!object) continue;
        // Single tiles still lie where the band lost its registered tile to a plain texture.
        for (std::string_view band : kGridBandNames) {
            const TVirtualGridCreator* creator = segment.GridCreator(band);
            if (!creator) continue;
            for (const auto& single : singleTiles.Entries()) {
                if (!single.data || !single.layer || !single.layer->tile || single.data->creator != creator)
                    continue;
                TTiledSurface surface;
                surface.kind = TTiledSurface::Kind::Single;
                surface.tile = single.layer->tile;
                surface.wall = wall;
                surface.layer = std::string(band);
                surface.area = single.layer->Area() / kSquareMillimetres;
                surface.tileWidth = single.data->tileWidth;
                surface.tileHeight = single.data->tileHeight;
                out.push_back(std::move(surface));
            }
        }
        if (!registry.HasKey(&segment)) continue;
        for (std::string_view name : kWallLayerNames) {
            const int index = object->FindLayer(name);
            const TTileAndTextureParameters* entry =
                index < 0 ? nullptr : registry.FindSurfaceTile(&segment, name);
            const TObject3DLayer* layer = entry && entry->tile ? object->Layer(index) : nullptr;
            if (!layer) continue;
            TTiledSurface surface = WallLayerSurface(segment, name, *layer, segment.GridCreator(name));
            surface.tile = entry->tile;
            surface.wall = wall;
            out.push_back(std::move(surface));
        }
    }
    return out;
}

std::vector<TTiledSurface> TiledSurfacesOf(TObjectsManager& scene) {
    // The record is resolved against the tile catalogue before any of its tiles are read.
    scene.Tiling().Resolve(scene.TileCatalogue());
    std::vector<TTiledSurface> surfaces;
    AddFloor(scene, surfaces);
    if (!scene.HasWalls()) return surfaces;
    TWalls& walls = *scene.Walls();
    const TTilingRecord& record = scene.Tiling();
    // Only walls present in both the scene and the record are visited; extra walls on either side
    // are ignored.
    for (int wall = 0; wall < std::min(walls.Count(), record.WallCount()); ++wall) {
        const TWallTiling& tiling = record.Wall(wall);
        if (tiling.Empty()) continue;
        TWallSegment& segment = *walls.segments[static_cast<std::size_t>(wall)];
        AddSingles(segment, wall, tiling, surfaces);
        // Singles are added for every non-empty wall, but bands only when there is a surface tile,
        // because AddBands builds a whole wall object.
        if (tiling.HasSurfaceTile()) AddBands(scene, segment, wall, tiling, surfaces);
    }
    return surfaces;
}

}  // namespace ardelio
