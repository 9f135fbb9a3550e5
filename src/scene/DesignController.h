#pragma once
// Every operation a user can do on a design, in model terms: room millimetres, catalogue IDs and
// tiles, element numbers, walls and surface references. The window turns pixels and keys into
// these calls, the command-line tool turns a script into them; both show what comes back. Each
// operation that changes the design is one undo step and tells the design's observers.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Jpeg.h"
#include "scene/Design.h"

namespace ardelio {

class TElementEx;
class TObject3D;
class TObject3DLayer;
class TParametryBaz;
class TTile;
namespace photo {
struct PhotoLighting;
struct PhotoScene;
}  // namespace photo
struct ElementState;
struct TilingState;
struct TSurfaceTiling;

struct OperationResult {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    // Refused: why, in a few words ("collides"); Failed: the text the window shows.
    std::string reason;
    // What a project load gave (its result code), or the number of a placed element.
    int value = 0;

    bool Succeeded() const { return kind == Kind::Done; }
    static OperationResult Done(int value = 0) { return {Kind::Done, {}, value}; }
    static OperationResult Refused(std::string why) { return {Kind::Refused, std::move(why), 0}; }
    static OperationResult Failed(std::string text, int value = 0) {
        return {Kind::Failed, std::move(text), value};
    }
};

// A free element: its centre in the room, its plan angle (turned to face its nearest wall when
// none is given) and its elevation (the catalogue's mounting height when none is given).
struct FreePlacement {
    int id = 0;
    RoomPoint at;
    std::optional<float> angle;
    std::optional<float> elevation;
    bool force = false;  // placed even where it is misplaced or collides
};

// A door or window: across the wall, its centre `at` millimetres along the wall's inner line.
struct WallPlacement {
    int id = 0;
    int wall = 0;
    double at = 0;
    std::optional<float> elevation;
    bool force = false;
};

// A tile over a whole wall band or floor layer.
struct TileLaying {
    SurfaceRef surface;  // WallBand or Floor
    TTile* tile = nullptr;
    int rotation = 0;  // 0, 90, 180, 270
    int grout = 0;     // 0, 2, 4, 6
    Colour groutColour = colours::White;
    TileLayout layout = TileLayout::Straight;
    TTileOrigin origin = {};
};

// One cell of a wall band's grid.
struct CellRef {
    int wall = 0;
    std::string band;
    int row = 0;
    int column = 0;
};

class DesignController {
public:
    // Elevation steps of raising and lowering.
    static constexpr float kRaiseStep = 100;
    // A turn on the plan.
    static constexpr float kTurnStep = 15;
    // The height a wall's three bands make up together, in millimetres.
    static constexpr int kWallHeight = 2600;

    explicit DesignController(Design& design);
    ~DesignController();
    Design& design() { return design_; }

    // ---- Catalogue ----

    // The elements catalogue of the database entry becomes the design's (placed elements keep
    // the one they came from); failed with the catalogue's load error.
    // fetched: the entry's database was fetched already (see TElemBase::Fetch).
    OperationResult UseElementsCatalogue(TParametryBaz* entry, std::optional<bool> fetched = std::nullopt);

    // ---- Room ----

    // A room of one of the editor's shapes from its five entries in centimetres; the design
    // starts anew (no elements, tiles or history).
    OperationResult NewRoom(int shape, const std::array<int, 5>& centimetres);
    // The editor's default entries of a shape (zeros for an unknown one).
    static std::array<int, 5> ShapeDefaults(int shape);
    // A wall's tiled and decor bands in millimetres (the painted band takes the rest).
    OperationResult SetBands(int wall, int tiled, int decor);

    // ---- Elements ----

    OperationResult PlaceElement(const FreePlacement& placement);
    OperationResult PlaceInWall(const WallPlacement& placement);
    // Moves the element's centre to the point under the collision rules; refused (and left where
    // it was) when it cannot get there.
    OperationResult MoveElement(int number, RoomPoint to);
    // A drag of a placed element on the plan: one undo step from begin to end. Moves follow the
    // rules of a plan drag (sliding along what blocks); the element may be left colliding.
    OperationResult BeginElementDrag(int number);
    OperationResult DragElementBy(int dxPixels, int dyPixels);
    OperationResult EndElementDrag();
    // +15° on the plan; refused for doors and windows, and when the turned element would be
    // misplaced unless keepIfMisplaced (it is then marked colliding). While the element is dragged
    // the turn is part of the drag's undo step.
    OperationResult TurnElement(int number, bool keepIfMisplaced = false);
    OperationResult RaiseElement(int number);
    OperationResult LowerElement(int number);
    OperationResult DeleteElement(int number);

    // ---- Selection ----

    OperationResult Select(const SurfaceRef& selection);
    // After the view picked: what it selected as a reference.
    SurfaceRef SelectionOfView() const;

    // ---- Textures ----

    // A catalogue texture (by its ID) on a wall band, the floor or an element's layer in 3D; with
    // everyLikeIt (Ctrl held) on that band of every wall, or that layer of every placed element.
    // A tile on the surface is forgotten, and a band's single tiles go.
    OperationResult SetSurfaceTexture(const SurfaceRef& surface, int textureId, bool everyLikeIt = false);

    // ---- Tiles ----

    OperationResult LayTile(const TileLaying& laying);
    // The tile on a cell of a band that has a tile laid; an existing single tile is replaced.
    OperationResult LaySingleTile(const CellRef& cell, TTile* tile);
    OperationResult RemoveSingleTile(const CellRef& cell);
    // A tile dropped at a pixel of the 3D view: over the band or floor there, or with singleTile
    // on the band's cell there (replacing a single tile of another size); dropped on a single
    // tile, the band's own tile removes it and another replaces it. The surface's rotation and
    // grout are kept. Refused, with nothing recorded, when the drop changed nothing.
    OperationResult DropTile(TTile* tile, int x, int y, bool singleTile);
    // The wall band or floor under a pixel of the 3D view (what a tile dragged there would go
    // on); kind None elsewhere.
    SurfaceRef SurfaceAt(int x, int y);
    // The wall band or floor layer an object and layer of the 3D view show; kind None for others.
    SurfaceRef SurfaceOf(const TObject3D* object, const TObject3DLayer* layer) const;
    // The selected single tile goes; refused when the selection is no single tile.
    OperationResult DeleteSelectedSingleTile();
    // Whether the tile settings command is offered for a selection (the design's by default): a
    // wall, or the floor with a tile laid on it.
    bool TileSettingsVisible();
    bool TileSettingsVisible(const SurfaceRef& selection);
    // The tile settings dialog's values for a wall band or the floor, and applying them.
    bool TileSettingsOf(const SurfaceRef& surface, TTileSettings& settings);
    OperationResult ApplyTileSettings(const SurfaceRef& surface, const TTileSettings& settings);
    // The start point of a tiled band's or the floor's pattern (dragged in the 3D view).
    OperationResult SetTileOrigin(const SurfaceRef& surface, const TTileOrigin& origin);
    // The tiled band or floor under a pixel of the 3D view and the point there in the surface's
    // millimetres (as a start point takes it); false where no tile is laid.
    bool SurfacePointAt(int x, int y, SurfaceRef& surface, TPoint2& at);
    // The floor mirror's factor, 0 to 1.
    OperationResult SetReflectionFactor(float factor);
    // One step of the factor in single precision: up takes 0.02 off (never below 0.84), down
    // adds 0.02 (0.99 once past 1). The value is 1 when the view's mirror is to be switched on.
    OperationResult StepReflection(bool up);

    // ---- Settings of the session (not part of the design, no undo step) ----

    void SetCollisionControl(bool on);
    // A press on an element that already collides turns the collision tests against other
    // elements off, so that it can be pulled out; they come back once it is free (the collision
    // control stays as the user set it).
    void PauseCollisionChecksIfColliding(int number);
    void ResumeCollisionChecksWhenFree(int number);
    // Guide lines of the selected element on the plan; the plan is drawn again.
    void SetTrackLines(bool on);
    void SetIgnoreCatalogueVersion(bool on);

    // ---- Files and pictures ----

    // A load refused for the elements catalogue it was made with; loaded again ignoring it when
    // the user agrees.
    static constexpr int kLoadOtherCatalogue = -4;
    // The project's result code is the result's value: −1 unreadable, −2 not a project, −3 from a
    // newer program, −4 other elements catalogue (unless ignored), −5 damaged; n ≥ 0 loaded. A
    // refused load leaves the design as it was.
    OperationResult LoadProject(const std::string& path, bool ignoreCatalogueVersion = false);
    // Saves with a thumbnail of the plan; an earlier file stays whole when it fails.
    OperationResult SaveProject(const std::string& path);
    // Writes the design as a project file that does not become its file (an autosaved copy): its
    // name and unsaved state stay. Refused while an element is being dragged.
    OperationResult SaveCopy(const std::string& path);
    // The design just loaded from such a copy bears fileName again (the file it was a copy of,
    // "" for a new design) and counts as unsaved.
    void MarkRestoredCopy(const std::string& fileName);
    OperationResult CapturePlan(Bitmap& picture);
    OperationResult Capture3D(JpegImage& picture, int quality = 90);
    // What a photo of the 3D view renders, copied (objects, textures, camera and lights): a worker
    // may render it while the design changes.
    OperationResult Photo3D(photo::PhotoScene& scene, const photo::PhotoLighting& lighting);
    OperationResult Photo3D(photo::PhotoScene& scene);  // with the default lights

    // ---- Drawing ----

    // The plan drawn again (positions keep their place in the room whatever the surface's size).
    void RedrawPlan();
    // The 3D objects made for what changed, and the view centred on the room when asked.
    void Build3D(bool centreCamera = false);

    // ---- Undo ----

    OperationResult Undo();
    OperationResult Redo();
    // The design as it stands is where the history starts (nothing to undo, nothing unsaved).
    void ForgetHistory() { design_.History().Reset(); }

private:
    class ElementChange;
    class SnapshotChange;
    class TilingChange;
    class PlacementChange;
    class ReflectionChange;
    OperationResult Place(TElementEx* placed, bool force, bool inWall);
    OperationResult FinishSnapshot(std::string before, const std::vector<int>& numbering, unsigned changes);
    std::string Snapshot() const;
    void RestoreSnapshot(const std::string& bytes, const std::vector<int>& numbering);
    TElementEx* Placed(int number, OperationResult& refusal) const;
    void ElementMoved(TElementEx& element, bool rebuild3D);
    bool WriteProject(const std::string& path, bool withThumbnail);
    // The element's change, already made, as one undo step.
    OperationResult RecordElementChange(int number, const ElementState& before, TElementEx& element,
                                        bool rebuild3D);

    // The tiles of a wall (by index) with its band heights, or of the floor (−1), and putting
    // them back: the record changes and the view lays that surface's tiles again.
    TilingState TilingStateOf(int wall);
    void ApplyTilingState(int wall, const TilingState& state);
    // A tile over a band of a wall (or a layer of the floor for −1) in the record, laid again in
    // the view; with dropSinglesOfOtherSize the band's single tiles go when the tile's size differs
    // from the one it replaces.
    OperationResult LaySurfaceTile(int wall, const std::string& layer, const TSurfaceTiling& tiling,
                                   bool dropSinglesOfOtherSize);
    // A single tile off a wall band's cell: the record loses it and the wall is laid again.
    OperationResult RemoveSingleTileAt(int wall, std::string_view band, int row, int column,
                                       unsigned changes);
    // The tiling of the surface a grout applies to in the state (a tiled band or floor layer).
    TSurfaceTiling* GroutedTiling(TilingState& state, const SurfaceRef& surface) const;
    // A drop on what is no wall or floor (an element's layer) as the view lays it.
    OperationResult DropOnElement(TTile* tile, int x, int y, bool singleTile);
    // A tile operation done on a wall or the floor: one small step when its tiles changed.
    OperationResult FinishTiling(int wall, const TilingState& before, unsigned changes);
    // The wall's single tiles are new layers after they were laid again: the selection keeps to
    // the wall.
    void KeepSelectionOnWall(int wall);
    // A placed element out of the design and back, under its number and in its drawing order
    // (what undoing a placement or a deletion does).
    std::unique_ptr<TElementEx> TakeOutElement(int number, std::vector<TElementEx*>& order,
                                               bool giveNumberBack);
    void PutBackElement(int number, std::unique_ptr<TElementEx> element,
                        const std::vector<TElementEx*>& order);

    Design& design_;
    // The element being dragged and its state when the drag began.
    std::unique_ptr<ElementChange> drag_;
};

// The grout colours of the band dialog, in its list's order (their names are texts 98 to 108).
const std::array<Colour, 11>& GroutColours();
// A grout colour by its name in that list (Polish or English), or #RRGGBB.
std::optional<Colour> GroutColourNamed(std::string_view name);

}  // namespace ardelio
