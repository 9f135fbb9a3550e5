#pragma once
// The room: a closed outline of straight wall segments seen from above (x right, y down, z up,
// millimetres). TWalls keeps the segments in order, works out the outer outline from the inner one
// and the wall thickness, draws it on the plan and in the room editor's preview, and gives the plan
// its hit regions. A TWallSegment is one wall with its three bands, the elements set into it, and
// the 3D object built for it with its openings (WallGeometry.cpp).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/Geometry.h"
#include "GlobalClasses/PlanPoint.h"
#include "catalogue/Element.h"
#include "platform/Region.h"
#include "room/VirtualGrid.h"
#include "view3d/Face3D.h"
#include "view3d/Object3D.h"

namespace ardelio {

class Canvas;
class DDXDraw;

// Surface names of a wall object; compared ignoring case.
inline constexpr std::string_view kWallObjectName = "SCIANA";
inline constexpr std::string_view kBandTiled = "SCIANA_PLYTKI";
inline constexpr std::string_view kBandDecor = "SCIANA_DECOR";
inline constexpr std::string_view kBandPainted = "SCIANA_KOLOR";
inline constexpr std::string_view kBandReveals = "SCIANA_FRAMUGA";
// The bands that take tiles on a grid, in height order, and every textured layer of a wall.
inline constexpr std::array<std::string_view, 3> kGridBandNames{kBandTiled, kBandDecor, kBandPainted};
inline constexpr std::array<std::string_view, 4> kWallLayerNames{kBandTiled, kBandDecor, kBandPainted,
                                                                 kBandReveals};
// The position of a wall layer name in kWallLayerNames (letter case ignored), −1 for another.
int WallLayerPosition(std::string_view layerName);
inline constexpr std::string_view kWallBack = "_SCIANA_TYL";
// The painted band always ends here, whatever the wall's height.
inline constexpr int kPaintedBandTop = 2600;

// One piece of a wall between two cuts. Only x and y of the corners count. Each band has two solid
// height ranges [low1, high1], [low2, high2]: below and above the opening of an opening piece, the
// whole band twice for a plain piece; an empty range is [0, 0] or of zero height.
struct TPoints3DSet {
    Point3 innerFrom{0, 0, 0};
    Point3 innerTo{0, 0, 0};
    Point3 outerFrom{0, 0, 0};
    Point3 outerTo{0, 0, 0};
    float tiledRanges[4] = {};
    float decorRanges[4] = {};
    float paintedRanges[4] = {};
};

// Where an opening cuts a wall: the cut corners on the inner and outer lines, and its heights.
struct TOpeningEdges {
    DoublePoint left, right;  // on the wall line through the centre, towards start and end
    DoublePoint innerL, innerR, outerL, outerR;
    float bottom = 0, top = 0;
};

class TWallSegment {
public:
    TWallSegment();
    ~TWallSegment();
    TWallSegment(const TWallSegment&) = delete;
    TWallSegment& operator=(const TWallSegment&) = delete;

    Point3 outerStart{0, 0, 0};
    Point3 outerEnd{0, 0, 0};
    float thickness = 0;
    bool outerStartSet = false;
    bool outerEndSet = false;
    // The object of the last BuildObject; its owner is whoever took it from BuildObject.
    TObject3D* builtObject = nullptr;
    Region planRegion;       // the footprint on the plan; missing until drawn
    Region innerEdgeRegion;  // the strip 1 pixel into the room along the inner face
    bool planDirty = true;
    std::vector<PlanPoint> planPoints;  // closed polygon of 5 points, empty when none
    float angle = 0;                    // whole degrees, 0..359, start towards end
    int labelX = 0;
    int labelY = 0;
    std::vector<TFace3D> revealFaces;  // only during a build
    float planOffsetX = 0;
    float planOffsetY = 0;
    float planScale = 1;
    std::vector<TDaneTeksturyObiektu*> textures;  // the scene's records, per band name
    Point3 start{0, 0, 0};
    Point3 end{0, 0, 0};
    float tiledHeight = 1200;
    float decorHeight = 100;
    float wallHeight = 2600;
    TObject3D* sceneObject = nullptr;  // the scene's
    TElementLista elements;            // borrowed TElementEx, each cutting an opening
    // Band texture names with their texture numbers read from a project, until applied.
    std::optional<std::vector<std::pair<std::string, int>>> pendingTextures;
    // One per band in the order tiled, decor, painted; none before the first Reset.
    std::array<std::unique_ptr<TVirtualGridCreator>, 3> gridCreators;

    void Reset();
    // start, end, outerEnd, outerStart.
    std::array<Point3, 4> Footprint() const;
    // Between the truncated end points; 0 below 1 mm.
    float Length() const;
    void MakePlanPolygon(float scale, float offsetX, float offsetY);
    const Region& PlanRegion() const { return planRegion; }
    const Region& InnerEdgeRegion() const { return innerEdgeRegion; }
    PlanPoint LabelPoint() const { return {labelX, labelY}; }

    // Band 0 tiled, 1 decor, 2 painted for the band's name ignoring case; -1 for any other name.
    static int BandIndex(std::string_view bandName);
    // The creator of a band, or none.
    TVirtualGridCreator* GridCreator(std::string_view bandName) const;
    // The band's integer heights above the floor; false (nothing set) for a name that is no band.
    bool BandRange(std::string_view bandName, int& bottom, int& top) const;
    // Sets the band's plane and sizes and the tile as the cell size; false for a name that is no
    // band. The second form keeps the cell size of the last tile (used when the heights change).
    bool ConfigureBand(std::string_view bandName, float tileX, float tileY);
    bool ConfigureBand(std::string_view bandName);
    // A grid set up as ConfigureBand sets the band's own, for that tile size, leaving the band's
    // grid alone; none for a name that is no band.
    std::unique_ptr<TVirtualGridCreator> BandGrid(std::string_view bandName, float tileX, float tileY) const;
    // Stores max(0, value) in each; nothing is rebuilt here.
    void SetBandHeights(float tiled, float decor);

    // The opening cut by an element in this wall, for the plan offset and scale given.
    TOpeningEdges OpeningEdges(const TElementEx& element, float offsetX, float offsetY, float scale) const;
    // The wall cut at its openings; sorts the element list nearest-first and leaves the reveal
    // faces in revealFaces. revealCount is 4 per opening.
    std::vector<TPoints3DSet> SplitAtOpenings(float offsetX, float offsetY, float scale, float low,
                                              float high, int& revealCount);
    // The tops of the tiled and the decor band (low, high) a build uses for those band heights.
    std::pair<float, float> BuildHeights(float tiled, float decor) const;
    // The wall's 3D object, named "SCIANA", with its layers in the order back, tiled, decor, painted,
    // reveals. Also stored (borrowed) in builtObject.
    std::unique_ptr<TObject3D> BuildObject(float offsetX, float offsetY, float scale, float tiledHeight_,
                                           float decorHeight_);
    // Cuts a single tile's quad (corners bottom-start, bottom-end, top-end, top-start) back to the
    // wall's ends, 0..2600 and the band; resets the pointer when an opening covers the tile.
    // count is always set to 0.
    void TrimTile(std::unique_ptr<TFace3D>& quad, int& count, std::string_view bandName);

private:
    TPoints3DSet WholeBands(float low, float high) const;
    void SortElementsByDistance(float offsetX, float offsetY, float scale);
    std::vector<TElementEx*> Openings() const;
};

struct PlanRange {
    float from = 0;
    float to = 0;
};

class TWalls {
public:
    TWalls();
    ~TWalls();
    TWalls(const TWalls&) = delete;
    TWalls& operator=(const TWalls&) = delete;

    std::vector<std::unique_ptr<TWallSegment>> segments;
    float thickness = 150;
    bool regionsDirty = true;
    Region floorRegion;         // missing until made
    Region outsideInnerRegion;  // the screen less the inner outline
    Region outsideOuterRegion;  // the screen less the outer outline
    std::unique_ptr<TTeksturyObiektu> roomTextures;
    // The "screen" the outside regions are cut from; the program sets the display's size.
    int screenWidth = 7680;
    int screenHeight = 4320;

    void Clear();
    TWallSegment* AddSegment(const Point3& start, const Point3& end);
    // Outer corners of every segment from the inner outline: offset lines meeting at the corners.
    void Rebuild();
    // Moves the room so that the outer outline's bounding box starts at (0, 0), then rebuilds.
    void Normalize();
    float MaxX() const;
    float MaxY() const;
    int Count() const { return static_cast<int>(segments.size()); }
    TWallSegment* SegmentAt(unsigned index) const;
    int IndexOf(const TWallSegment* segment) const;
    // The first segment for none; the one after the given segment; none after the last or when absent.
    TWallSegment* NextSegment(const TWallSegment* segment) const;
    // The inner outline tessellated into triangles (fourth corner repeating the third).
    std::vector<TFace3D> FloorPolygon() const;
    void MakePlanRegions(float scale, float offsetX, float offsetY);
    // None when the region does not exist.
    const Region* FloorRegion() const;
    const Region* OutsideInnerRegion() const;
    const Region* OutsideOuterRegion() const;
    void DrawPreview(Canvas* canvas) const;
    void DrawPlan(DDXDraw* surface);
    float PlanScale(const DDXDraw* surface) const;
    PlanRange PlanRangeX(const DDXDraw* surface) const;
    PlanRange PlanRangeY(const DDXDraw* surface) const;
    static std::unique_ptr<TVirtualGridCreator> NewGridCreator();

    // The walls block of a project file. Loading replaces the segments; each segment's band
    // textures wait in pendingTextures. False for a missing stream, and when loading, for a block
    // that ends before its walls do (what was read stays).
    bool SaveToStream(ByteStream* stream) const;
    bool LoadFromStream(ByteStream* stream);

private:
    struct PlanPlacement {
        float scale, offsetX, offsetY;
    };
    PlanRange PlanRange1(const DDXDraw* surface, float maximum, int side) const;
    bool ReadSegments(ByteStream& stream);

    std::optional<PlanPlacement> lastPlacement_;  // of the last DrawPlan
};

// The outward offset of the wall from start to end for a thickness: to the left of the walking
// direction on the plan (outside a clockwise room), components truncated to whole millimetres.
IntPoint OutwardOffset(IntPoint start, IntPoint end, float thickness);

}  // namespace ardelio
