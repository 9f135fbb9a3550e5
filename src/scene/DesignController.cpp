/*
 * Carries out the design's changes and records most of them as undo steps. Cheap steps keep only
 * what changed: ElementChange one element's placement, TilingChange one wall's or the floor's
 * tiling, PlacementChange the removed element itself, and ReflectionChange two factors.
 * SnapshotChange keeps the whole project as saved bytes with its numbering, for texture and
 * element-tile changes. Operations check their input and return Refused or Failed before touching
 * the scene, then record a step and notify the flags. A drag keeps an open ElementChange in drag_
 * until EndElementDrag records it; undo, redo, loads and new rooms drop it.
 */
#include "scene/DesignController.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/TextTable.h"
#include "GlobalClasses/UtilFunctions.h"
#include "catalogue/Tile.h"
#include "photo/PhotoScene.h"
#include "photo/SceneFromView.h"
#include "room/RoomShapes.h"
#include "scene/ObjectsManager.h"
#include "scene/ProjectFile.h"
#include "scene/TiledSurfaces.h"
#include "scene/TilingController.h"
#include "scene/UndoStep.h"

namespace ardelio {

// What an element's own undo step restores.
struct ElementState {
    // x and y are plan pixels as SetPlanPosition takes them, not room millimetres.
    float x = 0;
    float y = 0;
    float angle = 0;
    float elevation = 0;
    // Restored with the rest, so taking a step back also restores the misplaced marking.
    bool colliding = false;

    // Captures the fields that operator== compares; EndElementDrag uses that comparison to skip a
    // drag that changed nothing.
    static ElementState Of(const TElementEx& element) {
        return {element.x, element.y, element.angle, element.elevation, element.colliding};
    }
    bool operator==(const ElementState&) const = default;
};

// What a tile operation changes: one wall's tiles with its band heights, or the floor's tiles.
struct TilingState {
    // The wall's record entry; left default in a floor state (wall < 0).
    TWallTiling wall;
    // Every floor layer's tiling; empty in a wall's state.
    std::vector<TFloorTiling> floor;
    // The segment's band heights, kept so SetBands and ApplyTileSettings undo together with the
    // tiles they relaid. Both stay 0 for the floor and for a wall index past the count.
    float tiledHeight = 0;
    float decorHeight = 0;
    // The defaulted equality lets FinishTiling, ApplyTileSettings and SetTileOrigin skip a step
    // when the surface ends as it began.
    bool operator==(const TilingState&) const = default;
};

namespace {

// The order matters: entry i is named by text kGroutColourFirstText + i in GroutColourNamed, and
// GroutColours hands out the same order.
constexpr std::array<Colour, 11> kGroutColours = {
    RgbColour(255, 255, 255), RgbColour(0, 0, 0),       RgbColour(128, 128, 128), RgbColour(160, 160, 164),
    RgbColour(192, 192, 192), RgbColour(226, 183, 148), RgbColour(0, 0, 255),     RgbColour(0, 128, 0),
    RgbColour(255, 0, 0),     RgbColour(255, 255, 0),   RgbColour(133, 49, 33)};
constexpr int kGroutColourFirstText = 98;

// Sets the angle, elevation and collision flag first, and remakes the plan picture only when the
// angle changed and a picture exists. It then places the element and marks its model dirty so the
// 3D object is rebuilt.
void ApplyState(TElementEx& element, const ElementState& state) {
    const bool turned = element.angle != state.angle;
    element.SetAngle(state.angle);
    element.elevation = state.elevation;
    element.colliding = state.colliding;
    // The picture and regions follow the angle before the position puts them in place.
    if (turned && element.CurrentPlanBitmap()) element.PlanBitmap(element.cachedScale);
    element.SetPlanPosition(state.x, state.y);
    element.modelDirty = true;
}

// Raw pointers in the scene's placed order; PutBackElement hands this order back so InsertElement
// can restore the element's drawing position.
std::vector<TElementEx*> PlacedOrder(const TObjectsManager& scene) {
    std::vector<TElementEx*> order;
    for (const auto& element : scene.PlacedElements())
        order.push_back(element.get());
    return order;
}

int PlacementKindOf(TElementEx& element) {
    return PlacementKind(element);
}

// Whether the element stands in conflict with another, as far as the collision control is on.
bool CollidesAtAll(TObjectsManager& scene, TElementEx& element) {
    return scene.collisionControl && PlacementKindOf(element) != kPlacementNoCollision &&
           scene.CollidesWithElements(&element);
}

// The band's own spelling, "" for a name that is no band.
std::string BandName(std::string_view name) {
    // Resolves any accepted spelling of a band to its index and returns the canonical name from
    // kGridBandNames, which the record and layer lookups then use.
    const int index = TWallSegment::BandIndex(name);
    return index < 0 ? std::string() : std::string(kGridBandNames[static_cast<std::size_t>(index)]);
}

}  // namespace

// ---- Undo steps ----

// A whole-design step: the project's bytes before and after, with the element numbering of each.
class DesignController::SnapshotChange : public UndoStep {
public:
    SnapshotChange(std::string before, std::vector<int> numberingBefore, std::string after,
                   std::vector<int> numberingAfter, unsigned changes)
        : before_(std::move(before)),
          after_(std::move(after)),
          numberingBefore_(std::move(numberingBefore)),
          numberingAfter_(std::move(numberingAfter)),
          changes_(changes) {}
    void Undo(DesignController& controller) override;
    void Redo(DesignController& controller) override;
    unsigned Changes() const override { return changes_; }

    // Full project bytes from Snapshot(); the numbering lists hold each number's scene position
    // from NumberingSnapshot.
    std::string before_, after_;
    std::vector<int> numberingBefore_, numberingAfter_;
    unsigned changes_;
};

// One element's position, angle and elevation before and after a move, turn, raise or lower:
// cheap to record and to take back, whatever the size of the design.
class DesignController::ElementChange : public UndoStep {
public:
    // after_ starts as a copy of before_ and is filled in by RecordElementChange. While the step
    // waits in drag_ it is not in the history.
    ElementChange(int number, const ElementState& before)
        : number_(number), before_(before), after_(before) {}
    void Undo(DesignController& controller) override { Apply(controller, before_); }
    void Redo(DesignController& controller) override { Apply(controller, after_); }
    unsigned Changes() const override { return kChangeElements; }

    // Does nothing when the number no longer has an element. The 3D scene is rebuilt only when the
    // elevation differs, since plan moves leave it to the next build. ElementMoved also attaches a
    // wall element to the walls again.
    void Apply(DesignController& controller, const ElementState& state) {
        TElementEx* element = controller.design_.Element(number_);
        if (!element) return;
        const bool raised = element->elevation != state.elevation;
        ApplyState(*element, state);
        controller.ElementMoved(*element, raised);
        controller.design_.Scene().RedrawPlan();
    }

    // A number rather than a pointer, so the step still finds the element after a delete and an
    // undo bring it back under the same number.
    int number_;
    ElementState before_;
    ElementState after_;
};

// The tiles of one wall or of the floor before and after: cheap to record, and taking it back
// lays only that surface's tiles again.
class DesignController::TilingChange : public UndoStep {
public:
    TilingChange(int wall, TilingState before, TilingState after, unsigned changes)
        : wall_(wall), before_(std::move(before)), after_(std::move(after)), changes_(changes) {}
    void Undo(DesignController& controller) override { Apply(controller, before_); }
    void Redo(DesignController& controller) override { Apply(controller, after_); }
    // Adds kChangeSelection when the last Apply moved the selection, for example a selected single
    // tile that disappeared when the wall was laid again.
    unsigned Changes() const override { return changes_ | (selectionChanged_ ? kChangeSelection : 0u); }

private:
    // The selection is compared around the apply because ApplyTilingState, through
    // KeepSelectionOnWall, may clear a selected single-tile layer.
    void Apply(DesignController& controller, const TilingState& state) {
        const SurfaceRef selection = controller.design_.Selection();
        controller.ApplyTilingState(wall_, state);
        selectionChanged_ = !(selection == controller.design_.Selection());
    }
    int wall_;
    TilingState before_;
    TilingState after_;
    unsigned changes_;
    bool selectionChanged_ = false;
};

// A placement or a deletion: the element itself is kept while it is out of the design, and
// comes back under its number, in its drawing order, with everything it wore.
class DesignController::PlacementChange : public UndoStep {
public:
    // placed is true for a placement step (undo takes the element out, redo puts it back) and
    // false for a deletion (undo puts it back).
    PlacementChange(int number, bool placed, unsigned changes)
        : number_(number), placed_(placed), changes_(changes) {}
    void Undo(DesignController& controller) override { Apply(controller, !placed_); }
    void Redo(DesignController& controller) override { Apply(controller, placed_); }
    unsigned Changes() const override { return changes_ | (selectionChanged_ ? kChangeSelection : 0u); }

    // Stores the element and the drawing order. giveNumberBack is placed_, so undoing a placement
    // frees the last number for reuse, while a deletion keeps its number as a null slot.
    void TakeOut(DesignController& controller) {
        kept_ = controller.TakeOutElement(number_, order_, placed_);
    }
    // Moves kept_ into the scene, which leaves it empty until the next TakeOut.
    void PutBack(DesignController& controller) {
        controller.PutBackElement(number_, std::move(kept_), order_);
    }

private:
    void Apply(DesignController& controller, bool in) {
        const SurfaceRef selection = controller.design_.Selection();
        in ? PutBack(controller) : TakeOut(controller);
        selectionChanged_ = !(selection == controller.design_.Selection());
    }
    bool selectionChanged_ = false;
    int number_;
    bool placed_;
    unsigned changes_;
    std::vector<TElementEx*> order_;  // the drawing order with the element
    // Owns the element while it is out of the scene; it is destroyed with the step if it is never
    // put back.
    std::unique_ptr<TElementEx> kept_;
};

class DesignController::ReflectionChange : public UndoStep {
public:
    ReflectionChange(float before, float after) : before_(before), after_(after) {}
    void Undo(DesignController& controller) override { Apply(controller, before_); }
    void Redo(DesignController& controller) override { Apply(controller, after_); }
    // Zero flags: changing the factor only redraws the 3D view, and no observer is told.
    unsigned Changes() const override { return 0; }

private:
    static void Apply(DesignController& controller, float factor) {
        TObjectsManager& scene = controller.design_.Scene();
        scene.SetReflectionFactor(factor);
        if (TMyOpenGL* view = scene.View()) view->Redraw();
    }
    float before_;
    float after_;
};

void DesignController::SnapshotChange::Undo(DesignController& controller) {
    controller.RestoreSnapshot(before_, numberingBefore_);
}

void DesignController::SnapshotChange::Redo(DesignController& controller) {
    controller.RestoreSnapshot(after_, numberingAfter_);
}

// ---- Helpers ----

std::optional<Colour> GroutColourNamed(std::string_view name) {
    // Scripts name a colour in either language, whichever the program speaks.
    for (std::size_t i = 0; i < kGroutColours.size(); ++i)
        for (Language language : {Language::Polish, Language::English})
            if (name == Text(language, kGroutColourFirstText + static_cast<int>(i))) return kGroutColours[i];
    // Failing a name, the text must be "#" and six hex digits read as RRGGBB, so "#FF8000" gives
    // red 255, green 128, blue 0. The character check turns away forms the stream would still
    // parse, such as a sign or a "0x" prefix.
    if (name.size() == 7 && name[0] == '#') {
        unsigned value = 0;
        std::istringstream in{std::string(name.substr(1))};
        if ((in >> std::hex >> value) && in.eof() &&
            name.substr(1).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos)
            return RgbColour(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value));
    }
    return std::nullopt;
}

// The same table, in the order that the colour names follow.
const std::array<Colour, 11>& GroutColours() {
    return kGroutColours;
}

DesignController::DesignController(Design& design) : design_(design) {}

DesignController::~DesignController() = default;

// Saves the whole project into memory with the thumbnail pointer cleared for the call and put back
// after it, so the save sees no thumbnail. DropOnElement compares two of these snapshots to tell
// whether a drop changed anything.
std::string DesignController::Snapshot() const {
    MemoryStream stream;
    TObjectsManager& scene = design_.Scene();
    const JpegImage* thumbnail = scene.thumbnail;
    scene.thumbnail = nullptr;
    SaveProjectToStream(scene, &stream);
    scene.thumbnail = thumbnail;
    return std::string(stream.Chars(), stream.Data().size());
}

// Reloads the scene from saved bytes with the catalogue-version check off for the load, and puts
// the setting back afterwards. The numbering comes from the saved list rather than
// NumberAllElements, so numbers with gaps keep them. The 3D scene is built again only if it was
// built before.
void DesignController::RestoreSnapshot(const std::string& bytes, const std::vector<int>& numbering) {
    TObjectsManager& scene = design_.Scene();
    const bool built = scene.sceneBuilt;
    MemoryStream stream{std::string_view(bytes)};
    const bool ignore = scene.ignoreDatabaseVersion;
    scene.ignoreDatabaseVersion = true;
    const int code = LoadProjectFromStream(scene, &stream, true);
    scene.ignoreDatabaseVersion = ignore;
    FinishProjectLoad(scene, code);
    design_.RestoreNumbering(numbering);
    if (built) scene.BuildScene();
    // The selection keeps to what still exists.
    const SurfaceRef selection = design_.Selection();
    if ((selection.kind == SurfaceKind::Element || selection.kind == SurfaceKind::ElementLayer) &&
        !design_.Element(selection.element))
        design_.SetSelection({});
    else if (selection.kind == SurfaceKind::WallBand && selection.wall >= design_.WallCount())
        design_.SetSelection({});
    // The scene's selected element follows the design's selection. Wall and floor selections carry
    // element −1, which gives null here.
    if (TElementEx* element = design_.Element(design_.Selection().element)) scene.Select(element);
    scene.RedrawPlan();
}

// The after-snapshot and its numbering are taken here, once the operation has changed the scene,
// and paired with the before state the caller took earlier.
OperationResult DesignController::FinishSnapshot(std::string before, const std::vector<int>& numbering,
                                                 unsigned changes) {
    design_.History().Record(std::make_unique<SnapshotChange>(std::move(before), numbering, Snapshot(),
                                                              design_.NumberingSnapshot(), changes));
    design_.Notify(changes);
    return OperationResult::Done();
}

// Fills refusal only when the number has no element; on success refusal is left untouched.
TElementEx* DesignController::Placed(int number, OperationResult& refusal) const {
    TElementEx* element = design_.Element(number);
    if (!element) refusal = OperationResult::Refused("no element " + std::to_string(number));
    return element;
}

// wall < 0 means the floor. For a wall index past the segment count, the record's entry is still
// read but the band heights stay 0.
TilingState DesignController::TilingStateOf(int wall) {
    TilingState state;
    const TTilingRecord& record = design_.Scene().Tiling();
    if (wall < 0) {
        state.floor = record.Floor();
        return state;
    }
    state.wall = record.Wall(wall);
    if (wall < design_.WallCount()) {
        const TWallSegment& segment = *design_.Scene().Walls()->SegmentAt(static_cast<unsigned>(wall));
        state.tiledHeight = segment.tiledHeight;
        state.decorHeight = segment.decorHeight;
    }
    return state;
}

// Writes a state back and lays only that surface's tiles again. Band heights are set only when
// they differ, and then every grid band is configured again. A wall index past the count is
// ignored. The record is set before RelayWallTiling reads it, and the selection check runs last,
// on the newly laid object.
void DesignController::ApplyTilingState(int wall, const TilingState& state) {
    TObjectsManager& scene = design_.Scene();
    if (wall < 0) {
        scene.Tiling().SetFloor(state.floor);
        scene.RelayFloorTiling();
        return;
    }
    if (wall >= design_.WallCount()) return;
    TWallSegment& segment = *scene.Walls()->SegmentAt(static_cast<unsigned>(wall));
    if (segment.tiledHeight != state.tiledHeight || segment.decorHeight != state.decorHeight) {
        segment.SetBandHeights(state.tiledHeight, state.decorHeight);
        // The bands' grids follow the heights; a tiled band's takes its tile's size when laid.
        for (std::string_view band : kGridBandNames)
            segment.ConfigureBand(band);
    }
    scene.Tiling().SetWall(wall, state.wall);
    scene.RelayWallTiling(wall);
    KeepSelectionOnWall(wall);
}

// Records nothing and tells no one when the surface ends as it began, for example when the same
// grout is set again. Otherwise it records a TilingChange with the caller's before state.
OperationResult DesignController::FinishTiling(int wall, const TilingState& before, unsigned changes) {
    TilingState after = TilingStateOf(wall);
    if (after == before) return OperationResult::Done();
    design_.History().Record(std::make_unique<TilingChange>(wall, before, std::move(after), changes));
    design_.Notify(changes);
    return OperationResult::Done();
}

// Acts only when the selection is a band of this wall. A selected single-tile layer that the new
// laying no longer has is cleared back to the wall. The view's pick base and layer are then looked
// up again by name, since the layer's index may differ on the rebuilt object.
void DesignController::KeepSelectionOnWall(int wall) {
    SurfaceRef selection = design_.Selection();
    if (selection.kind != SurfaceKind::WallBand || selection.wall != wall) return;
    TObject3D* object = design_.Scene().Walls()->SegmentAt(static_cast<unsigned>(wall))->sceneObject;
    if (IsSingleTileName(selection.layer) && (!object || object->FindLayer(selection.layer) < 0))
        selection.layer.clear();
    design_.SetSelection(selection);
    if (TMyOpenGL* view = design_.Scene().View()) {
        view->selectedBase = object ? object->firstPickName : -1;
        view->selectedLayer = object && !selection.layer.empty() ? object->FindLayer(selection.layer) : -1;
        view->InvalidateLists();
    }
}

// Ends any drag of this element, saves the drawing order before the removal, clears a selection on
// it and takes ownership from the scene. The number's slot becomes null. With giveNumberBack, a
// last slot is dropped so the next placement gets the same number.
std::unique_ptr<TElementEx> DesignController::TakeOutElement(int number, std::vector<TElementEx*>& order,
                                                             bool giveNumberBack) {
    TElementEx* element = design_.Element(number);
    if (!element) return nullptr;
    TObjectsManager& scene = design_.Scene();
    if (drag_ && drag_->number_ == number) drag_.reset();
    order = PlacedOrder(scene);
    const bool inWall = PlacementKindOf(*element) == kPlacementInWall;
    if (design_.Selection().element == number) design_.SetSelection({});
    std::unique_ptr<TElementEx> taken = scene.TakeElement(element);
    design_.ForgetElement(element);
    // An unplaced newest element's number is given again, as before it was placed.
    if (giveNumberBack && number == design_.ElementNumbers() - 1) design_.numbered_.pop_back();
    // A wall loses the opening the element cut.
    if (inWall && scene.sceneBuilt) scene.BuildScene();
    return taken;
}

// Reinserts the element at the saved drawing order and binds its number again; RenumberElement
// grows the table when numbers were given back meanwhile. A wall element rebuilds a built scene so
// its opening returns.
void DesignController::PutBackElement(int number, std::unique_ptr<TElementEx> element,
                                      const std::vector<TElementEx*>& order) {
    if (!element || number < 0) return;
    TObjectsManager& scene = design_.Scene();
    TElementEx* back = element.get();
    scene.InsertElement(std::move(element), order);
    design_.RenumberElement(number, back);
    if (PlacementKindOf(*back) == kPlacementInWall && scene.sceneBuilt) scene.BuildScene();
}

// Marks the model for rebuilding and attaches a wall element to the walls again, before any
// rebuild below uses that attachment.
void DesignController::ElementMoved(TElementEx& element, bool rebuild3D) {
    TObjectsManager& scene = design_.Scene();
    element.modelDirty = true;
    const bool inWall = PlacementKindOf(element) == kPlacementInWall;
    if (inWall) scene.AttachToWalls(&element);
    // Plan moves leave the element's 3D object to the next build; a change made in 3D (raising,
    // lowering) shows at once, and so does the opening a door or window cuts into its wall.
    if ((rebuild3D || inWall) && scene.sceneBuilt && scene.View()) scene.BuildScene();
}

// ---- Catalogue ----

OperationResult DesignController::UseElementsCatalogue(TParametryBaz* entry, std::optional<bool> fetched) {
    TObjectsManager& scene = design_.Scene();
    // A drag in progress ends without a step.
    drag_.reset();
    // Elements an undo step keeps may come back: their catalogue stays until the design is cleared.
    scene.LoadElementsDatabase(entry, design_.CanUndo() || design_.CanRedo(), fetched);
    design_.Notify(kChangeElements);
    // Observers have already been told, so they hear of the load whether it failed or not.
    const std::string& error = scene.ElementsDatabase()->LoadError();
    return error.empty() ? OperationResult::Done() : OperationResult::Failed(error);
}

// ---- Room ----

std::array<int, 5> DesignController::ShapeDefaults(int shape) {
    // All zeros for a shape index out of range.
    if (shape < 0 || shape >= kRoomShapeCount) return {};
    return RoomShape(shape).defaults;
}

// The walls are built apart from the scene first, so a shape with fewer than three walls is
// refused without touching the current design. Then the tiling, elements and walls are cleared,
// and numbering, selection, file name and history are reset. All five change flags are sent.
OperationResult DesignController::NewRoom(int shape, const std::array<int, 5>& centimetres) {
    if (shape < 0 || shape >= kRoomShapeCount)
        return OperationResult::Refused("no shape " + std::to_string(shape));
    auto walls = std::make_unique<TWalls>();
    BuildRoomShape(*walls, shape, centimetres);
    if (walls->Count() < 3) return OperationResult::Refused("has no walls");
    TObjectsManager& scene = design_.Scene();
    drag_.reset();
    TTilingController(scene).ClearTiling();
    scene.Clear();
    scene.SetWalls(std::move(walls));
    scene.RedrawPlan();
    design_.numbered_.clear();
    design_.SetSelection({});
    design_.fileName_.clear();
    design_.History().Reset();
    // With the history reset, no step can bring back a retired element, so the catalogues kept for
    // such elements are let go.
    scene.ReleaseRetiredCatalogues();
    design_.Notify(kChangeRoom | kChangeElements | kChangeTiles | kChangePlanTransform | kChangeSelection);
    return OperationResult::Done();
}

// Refuses a missing wall, or heights that are negative or add up past kPaintedBandTop; the painted
// band is whatever remains below it. Unchanged heights give Done without a step. The change goes
// through ApplyTilingState so the grids follow, and the step keeps the tiling together with the
// heights.
OperationResult DesignController::SetBands(int wall, int tiled, int decor) {
    TWallSegment* segment = wall >= 0 && wall < design_.WallCount()
                                ? design_.Scene().Walls()->SegmentAt(static_cast<unsigned>(wall))
                                : nullptr;
    if (!segment) return OperationResult::Refused("no wall " + std::to_string(wall));
    if (tiled < 0 || decor < 0 || tiled + decor > kPaintedBandTop)
        return OperationResult::Refused("bands must be at least 0 and together at most 2600");
    if (segment->tiledHeight == static_cast<float>(tiled) &&
        segment->decorHeight == static_cast<float>(decor))
        return OperationResult::Done();
    const TilingState before = TilingStateOf(wall);
    TilingState after = before;
    after.tiledHeight = static_cast<float>(tiled);
    after.decorHeight = static_cast<float>(decor);
    ApplyTilingState(wall, after);
    return FinishTiling(wall, before, kChangeRoom | kChangeTiles);
}

// ---- Elements ----

OperationResult DesignController::Place(TElementEx* placed, bool force, bool inWall) {
    // Finishes an element the caller already added to the scene, and any refusal deletes it again
    // so nothing is left behind. force skips the misplaced and collision refusals, but colliding
    // still records the misplacement. On success the element gets the next number, which comes
    // back in Done, and a PlacementChange with placed true is recorded.
    TObjectsManager& scene = design_.Scene();
    // The drawing sort is stable: taking the element out leaves the others as they were.
    auto undo = [&](std::string why) {
        scene.DeleteElement(placed);
        scene.RedrawPlan();
        return OperationResult::Refused(std::move(why));
    };
    if (!placed->PlanBitmap(scene.planScale)) return undo("the element has no plan picture");
    if (inWall) scene.AttachToWalls(placed);
    const bool misplaced = scene.IsMisplaced(placed);
    // This test ignores collisionControl, unlike CollidesAtAll; only kPlacementNoCollision
    // elements are exempt from it.
    const bool collides =
        PlacementKindOf(*placed) != kPlacementNoCollision && scene.CollidesWithElements(placed);
    placed->colliding = misplaced;
    if (!force && misplaced) return undo("misplaced");
    if (!force && collides) return undo("collides");
    design_.NumberNewElement(placed);
    scene.RedrawPlan();
    const int number = design_.ElementNumbers() - 1;
    // A wall element also flags the room, since its opening changes the wall.
    const unsigned changes = kChangeElements | (inWall ? kChangeRoom : 0u);
    design_.History().Record(std::make_unique<PlacementChange>(number, true, changes));
    design_.Notify(changes);
    return OperationResult::Done(number);
}

// Places a free-standing catalogue element at a room point; wall elements are refused here and go
// through PlaceInWall. The position must be finite. The elevation defaults to the catalogue's
// mounting height.
OperationResult DesignController::PlaceElement(const FreePlacement& placement) {
    TObjectsManager& scene = design_.Scene();
    if (!design_.HasRoom()) return OperationResult::Refused("there is no room");
    TElement* catalogueElement =
        scene.ElementsDatabase() ? scene.ElementsDatabase()->FindElement(placement.id) : nullptr;
    if (!catalogueElement || !catalogueElement->BaseData())
        return OperationResult::Refused("no element " + std::to_string(placement.id) + " in the catalogue");
    const TElementDaneBazowe& data = *catalogueElement->BaseData();
    if (data.placementKind == kPlacementInWall)
        return OperationResult::Refused("a wall element (placement kind 3) stands in a wall");
    if (!std::isfinite(placement.at.x) || !std::isfinite(placement.at.y))
        return OperationResult::Refused("the position is not a number");
    TElementEx* placed = scene.AddElement(catalogueElement, false);
    double px = 0, py = 0;
    design_.Plan().ToPlan(placement.at, px, py);
    placed->SetPlanPosition(static_cast<float>(px), static_cast<float>(py));
    const float angle = placement.angle.value_or(0);
    // Folds the angle into [0, 360): −90 gives fmod(−90, 360) + 360 = 270, and fmod(270, 360) =
    // 270. A non-finite angle becomes 0.
    placed->SetAngle(std::isfinite(angle) ? std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f) : 0.0f);
    placed->elevation = placement.elevation.value_or(data.mountingHeight);
    // Without an angle given, the plan picture is made and the element is snapped to the walls
    // before the tests in Place.
    if (!placement.angle) {
        placed->PlanBitmap(scene.planScale);
        scene.SnapToWall(placed);
    }
    return Place(placed, placement.force, false);
}

// Puts a wall element at a distance of at millimetres from the wall's start, from 0 up to the
// wall's length. The !(…) form also refuses a NaN. On a 4000 mm wall, at 1000 puts the centre a
// quarter of the way along, then half the outward offset across, which is the middle of the wall's
// thickness.
OperationResult DesignController::PlaceInWall(const WallPlacement& placement) {
    TObjectsManager& scene = design_.Scene();
    if (!design_.HasRoom()) return OperationResult::Refused("there is no room");
    TElement* catalogueElement =
        scene.ElementsDatabase() ? scene.ElementsDatabase()->FindElement(placement.id) : nullptr;
    if (!catalogueElement || !catalogueElement->BaseData())
        return OperationResult::Refused("no element " + std::to_string(placement.id) + " in the catalogue");
    const TElementDaneBazowe& data = *catalogueElement->BaseData();
    if (data.placementKind != kPlacementInWall)
        return OperationResult::Refused("only wall elements (placement kind 3) stand in a wall");
    if (placement.wall < 0 || placement.wall >= design_.WallCount())
        return OperationResult::Refused("no wall " + std::to_string(placement.wall));
    TWallSegment* wall = scene.Walls()->SegmentAt(static_cast<unsigned>(placement.wall));
    const double length = std::hypot(wall->end.x - wall->start.x, wall->end.y - wall->start.y);
    if (!(placement.at >= 0 && placement.at <= length))
        return OperationResult::Refused("\"at\" lies outside the wall");
    TElementEx* placed = scene.AddElement(catalogueElement, false);
    // Across the wall: on the middle line of its thickness, turned to it.
    const IntPoint out =
        OutwardOffset({TruncateToInt(wall->start.x), TruncateToInt(wall->start.y)},
                      {TruncateToInt(wall->end.x), TruncateToInt(wall->end.y)}, scene.Walls()->thickness);
    const RoomPoint centre{
        wall->start.x + (wall->end.x - wall->start.x) * placement.at / length + out.x / 2.0,
        wall->start.y + (wall->end.y - wall->start.y) * placement.at / length + out.y / 2.0};
    double px = 0, py = 0;
    design_.Plan().ToPlan(centre, px, py);
    placed->SetPlanPosition(static_cast<float>(px), static_cast<float>(py));
    // The element's angle is 360 minus the wall's angle, truncated; a wall at 0 gives 360, which
    // is stored as 0.
    const int angle = TruncateToInt(360 - wall->angle);
    placed->SetAngle(static_cast<float>(angle == 360 ? 0 : angle));
    placed->elevation = placement.elevation.value_or(data.mountingHeight);
    return Place(placed, placement.force, true);
}

// Opens an ElementChange with the element's present state. DragElementBy moves the element, and
// EndElementDrag records one step for the whole drag. Calling this again replaces an open drag
// without recording it.
OperationResult DesignController::BeginElementDrag(int number) {
    OperationResult refusal;
    TElementEx* element = Placed(number, refusal);
    if (!element) return refusal;
    drag_ = std::make_unique<ElementChange>(number, ElementState::Of(*element));
    return OperationResult::Done();
}

// Moves by plan pixels through the scene's MoveElement, which may stop at a collision. A wall
// element is snapped to its wall first. The misplaced flag is updated and observers hear of every
// step, but nothing enters the history until EndElementDrag.
OperationResult DesignController::DragElementBy(int dx, int dy) {
    if (!drag_) return OperationResult::Refused("no element is being dragged");
    TElementEx* element = design_.Element(drag_->number_);
    if (!element) return OperationResult::Refused("the element is gone");
    TObjectsManager& scene = design_.Scene();
    if (PlacementKindOf(*element) == kPlacementInWall) scene.SnapToWall(element);
    const bool moved = scene.MoveElement(element, dx, dy);
    element->colliding = scene.IsMisplaced(element);
    design_.Notify(kChangeElements);
    return moved ? OperationResult::Done() : OperationResult::Refused("collides");
}

OperationResult DesignController::EndElementDrag() {
    if (!drag_) return OperationResult::Refused("no element is being dragged");
    // drag_ is emptied first, so even a refusal for a vanished element ends the drag.
    std::unique_ptr<ElementChange> step = std::move(drag_);
    TElementEx* element = design_.Element(step->number_);
    if (!element) return OperationResult::Refused("the element is gone");
    // A drag that ends where it began records nothing.
    if (ElementState::Of(*element) == step->before_) return OperationResult::Done();
    return RecordElementChange(step->number_, step->before_, *element, false);
}

// Moves to a room point in one go. The target becomes a rounded pixel offset from the current plan
// position. An offset beyond a million pixels is refused before the cast to int.
OperationResult DesignController::MoveElement(int number, RoomPoint to) {
    OperationResult refusal;
    TElementEx* element = Placed(number, refusal);
    if (!element) return refusal;
    if (!std::isfinite(to.x) || !std::isfinite(to.y))
        return OperationResult::Refused("the position is not a number");
    if (!element->PositionSet()) return OperationResult::Refused("the element has no position");
    TObjectsManager& scene = design_.Scene();
    double px = 0, py = 0;
    design_.Plan().ToPlan(to, px, py);
    const double dx = std::round(px - element->x), dy = std::round(py - element->y);
    if (std::abs(dx) > 1e6 || std::abs(dy) > 1e6) return OperationResult::Refused("misplaced");
    const ElementState before = ElementState::Of(*element);
    if (PlacementKindOf(*element) == kPlacementInWall) scene.SnapToWall(element);
    // An element already in conflict before the move is not refused just for still colliding where
    // it ends; it is refused then only when MoveElement stopped it.
    const bool collidedBefore = CollidesAtAll(scene, *element);
    const bool moved = scene.MoveElement(element, static_cast<int>(dx), static_cast<int>(dy));
    const bool misplaced = scene.IsMisplaced(element);
    // The plan's moves test each axis of a small step; a move in one go is also tested where it
    // ends, so that it cannot jump over or onto another element.
    const bool collides = !moved || (!collidedBefore && CollidesAtAll(scene, *element));
    if (collides || misplaced) {
        // Any refusal restores the full state taken before the snap, so the element ends exactly
        // where it was.
        ApplyState(*element, before);
        // A free element sent off the floor is misplaced, whatever stopped it on the way.
        const Region* floor = scene.Walls()->FloorRegion();
        const bool offFloor = PlacementKindOf(*element) != kPlacementInWall && floor &&
                              !floor->Contains(static_cast<int>(px), static_cast<int>(py));
        return OperationResult::Refused(misplaced || offFloor ? "misplaced" : "collides");
    }
    return RecordElementChange(number, before, *element, false);
}

// Completes the step with the state after the change, updates the walls and 3D through
// ElementMoved, then records and notifies. Callers take the before state first and make the change
// themselves.
OperationResult DesignController::RecordElementChange(int number, const ElementState& before,
                                                      TElementEx& element, bool rebuild3D) {
    auto step = std::make_unique<ElementChange>(number, before);
    step->after_ = ElementState::Of(element);
    ElementMoved(element, rebuild3D);
    design_.History().Record(std::move(step));
    design_.Notify(kChangeElements);
    return OperationResult::Done();
}

// Turns by kTurnStep and remakes the plan picture for the new angle. Doors and windows are
// refused. A turn that misplaces the element is rolled back unless keepIfMisplaced is set; when it
// is kept, colliding marks it.
OperationResult DesignController::TurnElement(int number, bool keepIfMisplaced) {
    OperationResult refusal;
    TElementEx* element = Placed(number, refusal);
    if (!element) return refusal;
    if (PlacementKindOf(*element) == kPlacementInWall)
        return OperationResult::Refused("doors and windows turn with their wall");
    TObjectsManager& scene = design_.Scene();
    const ElementState before = ElementState::Of(*element);
    element->SetAngle(element->angle + kTurnStep);
    element->PlanBitmap(scene.planScale);
    const bool misplaced = scene.IsMisplaced(element);
    if (misplaced && !keepIfMisplaced) {
        ApplyState(*element, before);
        element->PlanBitmap(scene.planScale);
        return OperationResult::Refused("misplaced");
    }
    element->colliding = misplaced;
    // A turn while the element is dragged belongs to the drag's step.
    if (drag_ && drag_->number_ == number) {
        ElementMoved(*element, false);
        design_.Notify(kChangeElements);
        return OperationResult::Done();
    }
    return RecordElementChange(number, before, *element, false);
}

OperationResult DesignController::RaiseElement(int number) {
    OperationResult refusal;
    TElementEx* element = Placed(number, refusal);
    if (!element) return refusal;
    const ElementState before = ElementState::Of(*element);
    // Rises by kRaiseStep with no upper limit; rebuild3D is true, so the change shows in the 3D
    // view at once.
    element->elevation += kRaiseStep;
    return RecordElementChange(number, before, *element, true);
}

OperationResult DesignController::LowerElement(int number) {
    OperationResult refusal;
    TElementEx* element = Placed(number, refusal);
    if (!element) return refusal;
    // Refused at or below 0. Otherwise the step stops at 0, so an elevation smaller than one step
    // ends exactly on the floor.
    if (element->elevation <= 0) return OperationResult::Refused("already on the floor");
    const ElementState before = ElementState::Of(*element);
    element->elevation = std::max(0.0f, element->elevation - kRaiseStep);
    return RecordElementChange(number, before, *element, true);
}

OperationResult DesignController::DeleteElement(int number) {
    OperationResult refusal;
    TElementEx* element = Placed(number, refusal);
    if (!element) return refusal;
    unsigned changes = kChangeElements | (PlacementKindOf(*element) == kPlacementInWall ? kChangeRoom : 0u);
    // TakeOutElement clears a selection on the element, so the selection flag is added when it was
    // the one selected.
    if (design_.Selection().element == number) changes |= kChangeSelection;
    auto step = std::make_unique<PlacementChange>(number, false, changes);
    // Taken out before recording, so the step's kept element and drawing order are filled in
    // before the step enters the history.
    step->TakeOut(*this);
    design_.Scene().RedrawPlan();
    design_.History().Record(std::move(step));
    design_.Notify(changes);
    return OperationResult::Done();
}

// ---- Selection ----

OperationResult DesignController::Select(const SurfaceRef& selection) {
    // Resolves the reference to the 3D object and layer index that the view highlights. Only
    // element numbers and wall indices are checked; an unknown layer name gives index −1 while the
    // object stays highlighted. An empty floor layer means kFloorName. The scene's selected
    // element is set for the element kinds and cleared for the others.
    TObjectsManager& scene = design_.Scene();
    TMyOpenGL* view = scene.View();
    TObject3D* object = nullptr;
    int layer = -1;
    switch (selection.kind) {
        case SurfaceKind::None:
            break;
        case SurfaceKind::Element:
        case SurfaceKind::ElementLayer: {
            TElementEx* element = design_.Element(selection.element);
            if (!element) return OperationResult::Refused("no element " + std::to_string(selection.element));
            object = element->sceneObject;
            if (object && selection.kind == SurfaceKind::ElementLayer)
                layer = object->FindLayer(selection.layer);
            break;
        }
        case SurfaceKind::WallBand: {
            if (selection.wall < 0 || selection.wall >= design_.WallCount())
                return OperationResult::Refused("no wall " + std::to_string(selection.wall));
            object = scene.Walls()->SegmentAt(static_cast<unsigned>(selection.wall))->sceneObject;
            if (object) layer = object->FindLayer(selection.layer);
            break;
        }
        case SurfaceKind::Floor:
            object = scene.floorObject;
            if (object)
                layer =
                    object->FindLayer(selection.layer.empty() ? std::string(kFloorName) : selection.layer);
            break;
    }
    scene.Select(
        design_.Element(selection.kind == SurfaceKind::Element || selection.kind == SurfaceKind::ElementLayer
                            ? selection.element
                            : -1));
    if (view) {
        view->selectedBase = object ? object->firstPickName : -1;
        view->selectedLayer = object ? layer : -1;
        view->InvalidateLists();
    }
    design_.SetSelection(selection);
    design_.Notify(kChangeSelection);
    return OperationResult::Done();
}

// Reads the view's current pick back into a reference. Walls and the floor come through SurfaceOf;
// otherwise the element owning the object is used, as ElementLayer when a layer is picked. An
// object that is neither gives an empty reference.
SurfaceRef DesignController::SelectionOfView() const {
    TObjectsManager& scene = design_.Scene();
    TMyOpenGL* view = scene.View();
    TObject3D* object = view && view->selectedBase >= 0 ? view->FindObject(view->selectedBase) : nullptr;
    if (!object) return {};
    const TObject3DLayer* layer = object->Layer(view->selectedLayer);
    if (const SurfaceRef surface = SurfaceOf(object, layer); surface.kind != SurfaceKind::None)
        return surface;
    const std::string layerName = layer ? layer->Name() : std::string();
    if (TElementEx* element = scene.ElementOfObject(object))
        return {layer ? SurfaceKind::ElementLayer : SurfaceKind::Element, design_.NumberOf(element), -1,
                layerName};
    return {};
}

// ---- Textures ----

OperationResult DesignController::SetSurfaceTexture(const SurfaceRef& surface, int textureId,
                                                    bool everyLikeIt) {
    // Textures go onto built 3D objects, so the view is required and the scene is built first. The
    // texture must be the set's entry for that layer and id, in the same set OfferedTextures
    // lists. The whole design is snapshotted first. everyLikeIt spreads the texture to every
    // wall's, or every placed element's, layer of that name.
    TObjectsManager& scene = design_.Scene();
    if (!scene.View()) return OperationResult::Failed("textures need the 3D view");
    if (!scene.sceneBuilt) scene.BuildScene();
    TObject3D* object = nullptr;
    TTeksturyObiektu* set = nullptr;
    TElementEx* element = nullptr;
    TWallSegment* segment = nullptr;
    switch (surface.kind) {
        case SurfaceKind::WallBand:
            if (surface.wall < 0 || surface.wall >= design_.WallCount())
                return OperationResult::Refused("no wall " + std::to_string(surface.wall));
            segment = scene.Walls()->SegmentAt(static_cast<unsigned>(surface.wall));
            object = segment->sceneObject;
            set = scene.Walls()->roomTextures.get();
            break;
        case SurfaceKind::Floor:
            object = scene.floorObject;
            set = &scene.floorTextures;
            break;
        case SurfaceKind::ElementLayer:
            element = design_.Element(surface.element);
            if (!element) return OperationResult::Refused("no element " + std::to_string(surface.element));
            object = element->sceneObject;
            // The same choice as TextureSetOf: an element's own set once it has entries, otherwise
            // its catalogue element's set.
            set = element->ObjectTextures().TextureCount() > 0 || !element->CatalogueElement()
                      ? &element->ObjectTextures()
                      : &element->CatalogueElement()->ObjectTextures();
            break;
        default:
            return OperationResult::Refused("textures go on a wall band, the floor or an element's layer");
    }
    const std::string layerName =
        surface.layer.empty() && surface.kind == SurfaceKind::Floor ? std::string(kFloorName) : surface.layer;
    // Without a built object the layer index is −1, and the request is refused as having no layer.
    const int layerIndex = object ? object->FindLayer(layerName) : -1;
    if (layerIndex < 0) return OperationResult::Refused("no layer " + layerName);
    TDaneTeksturyObiektu* record = set ? set->FindByLayerAndId(layerName, textureId) : nullptr;
    if (!record || !record->texture)
        return OperationResult::Refused("texture " + std::to_string(textureId) +
                                        " is not one of that surface");
    TTextureManager* manager = scene.CurrentTextureManager();
    if (!manager) return OperationResult::Failed("textures need OpenGL");
    std::string before = Snapshot();
    const std::vector<int> numbering = design_.NumberingSnapshot();
    const TTeksturaElementu& texture = *record->texture;
    const int width = TruncateToInt(std::round(texture.width)),
              height = TruncateToInt(std::round(texture.height));
    // Applies the texture to every layer of the target whose name matches without case; a target
    // without such a layer is left as it was.
    auto putOn = [&](TObject3D& target) {
        for (int i = 0; i < static_cast<int>(target.layers.size()); ++i)
            if (EqualsIgnoringCase(target.layers[i]->Name(), layerName))
                target.SetLayerTextureByName(manager, i, texture.picturePath, width, height);
    };
    // The chosen layer is tried first; if its picture cannot be loaded, the snapshot taken above
    // puts the design back before Failed is returned.
    if (!object->SetLayerTextureByName(manager, layerIndex, texture.picturePath, width, height)) {
        RestoreSnapshot(before, numbering);
        return OperationResult::Failed("the texture's picture cannot be had");
    }
    TTilingController tiling(scene);
    if (surface.kind == SurfaceKind::WallBand) {
        // The band's tile and single tiles make way for the texture.
        std::vector<TWallSegment*> walls;
        for (const auto& owned : scene.Walls()->segments)
            if (everyLikeIt || owned.get() == segment) walls.push_back(owned.get());
        // position indexes wall->textures by the layer's place among the wall layers. A layer with
        // no place (−1) sets no texture record, and the vector is grown with nulls to reach the
        // position.
        const int position = WallLayerPosition(layerName);
        for (TWallSegment* wall : walls) {
            // Each chosen wall loses the band's tile from the registry and the record, and its
            // single tiles from the record and the 3D object, so that laying the wall again does
            // not put them back over the texture.
            tiling.registry.SetSurfaceTile(wall, nullptr, nullptr, layerName);
            const int index = scene.Walls()->IndexOf(wall);
            scene.Tiling().SetBandTile(index, layerName, std::nullopt);
            scene.Tiling().RemoveSingleTiles(index, layerName);
            if (wall->sceneObject) tiling.RemoveSingleTiles(wall->sceneObject, nullptr, layerName);
            if (position >= 0) {
                if (static_cast<int>(wall->textures.size()) <= position)
                    wall->textures.resize(position + 1, nullptr);
                wall->textures[static_cast<std::size_t>(position)] = record;
            }
            if (wall->sceneObject) putOn(*wall->sceneObject);
        }
    } else if (surface.kind == SurfaceKind::Floor) {
        // The floor's registry key is the layer object, not the floor object, as in
        // LaySurfaceTile.
        tiling.registry.SetSurfaceTile(object->layers[static_cast<std::size_t>(layerIndex)].get(), nullptr,
                                       nullptr, layerName);
        scene.Tiling().SetFloorTile(layerName, std::nullopt);
    } else {
        std::vector<TElementEx*> targets;
        for (const auto& placed : scene.PlacedElements())
            if (everyLikeIt || placed.get() == element) targets.push_back(placed.get());
        for (TElementEx* target : targets) {
            tiling.registry.SetSurfaceTile(target, nullptr, nullptr, layerName);
            if (target->sceneObject) putOn(*target->sceneObject);
            // The element's object is built again from its model when it moves: the model wears it too.
            if (TObject3D* model = target->Model()) putOn(*model);
        }
    }
    scene.PendingTilesFollowRecord();
    if (TMyOpenGL* view = scene.View()) {
        view->InvalidateLists();
        view->Redraw();
    }
    return FinishSnapshot(std::move(before), numbering, kChangeTiles);
}

// ---- Tiles ----

OperationResult DesignController::LayTile(const TileLaying& laying) {
    // Checks the rotation (0, 90, 180 or 270), the grout (even, 0 to 6) and the pattern against
    // the tile's size before anything else. The target must be the floor layer, or a known band on
    // a built wall object. The texture is made with the band's base flags so that a missing
    // picture fails before the record changes.
    TObjectsManager& scene = design_.Scene();
    if (!laying.tile) return OperationResult::Refused("no tile");
    if (laying.rotation % 90 != 0 || laying.rotation < 0 || laying.rotation > 270)
        return OperationResult::Refused("rotation must be 0, 90, 180 or 270");
    if (laying.grout < 0 || laying.grout > 6 || laying.grout % 2 != 0)
        return OperationResult::Refused("grout must be 0, 2, 4 or 6");
    if (const std::string why = PatternRefusal(laying.layout, laying.tile->width, laying.tile->height);
        !why.empty())
        return OperationResult::Refused(why);
    if (!scene.sceneBuilt) scene.BuildScene();
    TObject3D* object = nullptr;
    std::string band;
    if (laying.surface.kind == SurfaceKind::Floor) {
        band = std::string(kFloorName);
        object = scene.floorObject;
        if (!object || object->FindLayer(band) < 0) return OperationResult::Refused("the room has no floor");
    } else if (laying.surface.kind == SurfaceKind::WallBand) {
        if (laying.surface.wall < 0 || laying.surface.wall >= design_.WallCount())
            return OperationResult::Refused("no wall " + std::to_string(laying.surface.wall));
        band = BandName(laying.surface.layer);
        if (band.empty()) return OperationResult::Refused("no band " + laying.surface.layer);
        object = scene.Walls()->SegmentAt(static_cast<unsigned>(laying.surface.wall))->sceneObject;
        if (!object || object->FindLayer(band) < 0)
            return OperationResult::Refused("the wall has no band " + band);
    } else {
        return OperationResult::Refused("tiles go on a wall band or the floor");
    }
    TTilingController tiling(scene);
    TTextureManager* manager = tiling.TextureManager();
    if (!manager) return OperationResult::Failed("tiles need OpenGL");
    const TileBaseFlags flags = BaseFlagsFor(band);
    TTileTexture* texture = laying.tile->Texture(manager, laying.rotation, laying.grout, laying.groutColour,
                                                 flags.turn90, flags.mirrorHorizontally, false);
    if (!texture) return OperationResult::Failed("the tile's picture cannot be had");
    // −1 selects the floor in TilingStateOf, ApplyTilingState and LaySurfaceTile.
    const int wall = laying.surface.kind == SurfaceKind::Floor ? -1 : laying.surface.wall;
    TSurfaceTiling laid = SurfaceTiling(laying.tile, laying.rotation, laying.grout, laying.groutColour);
    laid.layout = laying.layout;
    laid.origin = laying.origin;
    // false keeps single tiles even when their size differs from the new tile.
    return LaySurfaceTile(wall, band, laid, false);
}

// Writes the tile into the record and lays that surface again. It then checks the tile registry
// under the surface's key (the wall segment, or the floor's layer object) to see that the view
// really laid it. If not, the earlier state is put back and Failed returned; without a view the
// check is skipped.
OperationResult DesignController::LaySurfaceTile(int wall, const std::string& layer,
                                                 const TSurfaceTiling& tiling, bool dropSinglesOfOtherSize) {
    TObjectsManager& scene = design_.Scene();
    TTilingRecord& record = scene.Tiling();
    const TilingState before = TilingStateOf(wall);
    const TSurfaceTiling* previous = wall < 0 ? record.FloorTile(layer) : record.BandTile(wall, layer);
    // Compares the old and new tile sizes; going from 300×600 to 200×200 counts as another size,
    // and swapping to a different 300×600 tile does not.
    const bool otherSize =
        previous && previous->tile && tiling.tile &&
        (previous->tile->width != tiling.tile->width || previous->tile->height != tiling.tile->height);
    // The record takes the tile; the view lays that wall's or the floor's tiles again from it.
    if (wall < 0) {
        record.SetFloorTile(layer, tiling);
        scene.RelayFloorTiling();
    } else {
        record.SetBandTile(wall, layer, tiling);
        if (dropSinglesOfOtherSize && otherSize) record.RemoveSingleTiles(wall, layer);
        scene.RelayWallTiling(wall);
        KeepSelectionOnWall(wall);
    }
    const void* key = nullptr;
    if (wall >= 0)
        key = scene.Walls()->SegmentAt(static_cast<unsigned>(wall));
    else if (TObject3D* floor = scene.floorObject; floor && floor->FindLayer(layer) >= 0)
        key = floor->Layer(floor->FindLayer(layer));
    if (scene.View() && !scene.TileRegistry().FindSurfaceTile(key, layer)) {
        ApplyTilingState(wall, before);
        return OperationResult::Failed("the tile was not laid");
    }
    return FinishTiling(wall, before, kChangeTiles);
}

// A single tile goes on a cell of a band that already has a tile, with row and column checked
// against that band's grid. After the record and the new laying, the band's tile layers are
// searched for one at that row and column wearing this tile. If none is found, the cell could not
// take it and the earlier state is restored.
OperationResult DesignController::LaySingleTile(const CellRef& cell, TTile* tile) {
    TObjectsManager& scene = design_.Scene();
    if (!tile) return OperationResult::Refused("no tile");
    if (cell.wall < 0 || cell.wall >= design_.WallCount())
        return OperationResult::Refused("no wall " + std::to_string(cell.wall));
    const std::string band = BandName(cell.band);
    if (band.empty()) return OperationResult::Refused("no band " + cell.band);
    if (!scene.sceneBuilt) scene.BuildScene();
    TWallSegment* wall = scene.Walls()->SegmentAt(static_cast<unsigned>(cell.wall));
    TTilingController tiling(scene);
    if (!tiling.registry.FindSurfaceTile(wall, band))
        return OperationResult::Refused("the band has no tile laid");
    TVirtualGridCreator* creator = wall->GridCreator(band);
    if (!creator || cell.row < 0 || cell.column < 0 || cell.row >= creator->RowCount() ||
        cell.column >= creator->ColumnCount())
        return OperationResult::Refused("no such cell in the band");
    const TilingState before = TilingStateOf(cell.wall);
    // On its cell (one already there makes way), in the band's variant.
    scene.Tiling().SetSingleTile(cell.wall, {band, cell.row, cell.column, tile->name, tile});
    scene.RelayWallTiling(cell.wall);
    KeepSelectionOnWall(cell.wall);
    // The grid creator is fetched again after laying, since the laying may have replaced it.
    creator = wall->GridCreator(band);
    bool laid = false;
    for (TTileObject3DLayer* layer = creator ? tiling.list.NextOfCreator(nullptr, creator) : nullptr; layer;
         layer = tiling.list.NextOfCreator(layer, creator)) {
        const TTileLayer3DListIdData* record = tiling.list.FindIdData(layer);
        laid = laid ||
               (record && record->row == cell.row && record->column == cell.column && layer->tile == tile);
    }
    if (!laid) {
        ApplyTilingState(cell.wall, before);
        return OperationResult::Refused("cannot be laid there (an opening or outside the wall)");
    }
    return FinishTiling(cell.wall, before, kChangeTiles);
}

// Refused unless the record holds a single tile on that cell; this is checked before the scene is
// built.
OperationResult DesignController::RemoveSingleTile(const CellRef& cell) {
    TObjectsManager& scene = design_.Scene();
    if (cell.wall < 0 || cell.wall >= design_.WallCount())
        return OperationResult::Refused("no wall " + std::to_string(cell.wall));
    const std::string band = BandName(cell.band);
    if (band.empty()) return OperationResult::Refused("no band " + cell.band);
    if (!scene.Tiling().SingleTile(cell.wall, band, cell.row, cell.column))
        return OperationResult::Refused("no single tile on that cell");
    if (!scene.sceneBuilt) scene.BuildScene();
    return RemoveSingleTileAt(cell.wall, band, cell.row, cell.column, kChangeTiles);
}

// Shared by RemoveSingleTile and DeleteSelectedSingleTile. It changes the record, lays the wall
// again, keeps the selection valid and records the step with the caller's flags.
OperationResult DesignController::RemoveSingleTileAt(int wall, std::string_view band, int row, int column,
                                                     unsigned changes) {
    TObjectsManager& scene = design_.Scene();
    const TilingState before = TilingStateOf(wall);
    scene.Tiling().RemoveSingleTile(wall, band, row, column);
    scene.RelayWallTiling(wall);
    KeepSelectionOnWall(wall);
    return FinishTiling(wall, before, changes);
}

// Lays a tile dropped at view pixel (x, y); the picked object decides the path. Anything that is
// no wall or floor goes to DropOnElement. A picked single tile is removed when the dropped tile is
// its band's own, and replaced otherwise. With singleTile, one tile goes on the band cell under
// the point; otherwise the tile covers the whole band or floor layer.
OperationResult DesignController::DropTile(TTile* tile, int x, int y, bool singleTile) {
    TObjectsManager& scene = design_.Scene();
    if (!tile) return OperationResult::Refused("no tile");
    TMyOpenGL* view = scene.View();
    if (!view) return OperationResult::Failed("tiles need the 3D view");
    if (!scene.sceneBuilt) scene.BuildScene();
    const OperationResult nothing = OperationResult::Refused("nothing to lay a tile on there");
    // A tile whose picture is neither local nor loadable cannot be laid anywhere, so the drop is
    // refused before any picking.
    if (tile->LocalPicturePath().empty() && !tile->LoadPicture()) return nothing;
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    if (!view->PickSurface(x, y, object, layer) || !layer) return nothing;
    TTilingController tiling(scene);
    const SurfaceRef target = SurfaceOf(object, layer);
    if (target.kind == SurfaceKind::None) return DropOnElement(tile, x, y, singleTile);
    TWallSegment* segment = scene.WallOfObject(object);
    const int wall = target.wall;
    const bool floor = target.kind == SurfaceKind::Floor;
    const TilingState before = TilingStateOf(wall);
    const TTilingRecord& record = scene.Tiling();
    // Turns a success that left the surface's state unchanged into the "nothing there" refusal, so
    // the caller sees that the drop had no effect.
    auto changed = [&](const OperationResult& result) {
        return result.Succeeded() && !(TilingStateOf(wall) == before) ? result : nothing;
    };
    // On a single tile: the band's own tile takes it away, another replaces it.
    if (const TTileLayer3DListIdData* place = segment ? tiling.list.FindIdData(layer) : nullptr) {
        const CellRef cell{wall, place->bandName, place->row, place->column};
        const TSurfaceTiling* own = record.BandTile(wall, place->bandName);
        return changed(own && own->tile == tile ? RemoveSingleTile(cell) : LaySingleTile(cell, tile));
    }
    if (singleTile) {
        // On the band's cell there; the floor takes no single tiles.
        CellRef cell;
        TWallSegment* under = nullptr;
        // The cell must lie on the wall that was picked; a point over another wall's cell counts
        // as nothing.
        if (!segment || !tiling.BandCellAt(x, y, under, cell.band, cell.row, cell.column) || under != segment)
            return nothing;
        cell.wall = wall;
        const TSurfaceTiling* own = record.BandTile(wall, cell.band);
        if (own && own->tile == tile) return nothing;
        return changed(LaySingleTile(cell, tile));
    }
    const std::string name = layer->Name();
    // On a wall only layers with a tiled position take a whole-surface tile; on the floor only the
    // kFloorName layer does.
    if (floor ? !EqualsIgnoringCase(name, kFloorName) : TiledLayerPosition(name) < 0) return nothing;
    // The surface keeps its rotation, grout and pattern (a pattern the new tile cannot be laid
    // in gives way to the straight grid).
    const TSurfaceTiling* previous = floor ? record.FloorTile(name) : record.BandTile(wall, name);
    TSurfaceTiling laid = SurfaceTiling(tile);
    if (previous) {
        laid.rotation = previous->rotation;
        laid.groutWidth = previous->groutWidth;
        laid.groutColour = previous->groutColour;
        if (PatternRefusal(previous->layout, tile->width, tile->height).empty()) {
            laid.layout = previous->layout;
            laid.origin = previous->origin;
        }
    }
    // A wall layer's name becomes the kWallLayerNames spelling for its position before the record
    // is written.
    const std::string surface =
        floor ? name : std::string(kWallLayerNames[static_cast<std::size_t>(TiledLayerPosition(name))]);
    return changed(LaySurfaceTile(wall, surface, laid, true));
}

// The tiling controller carries out the drop itself. Identical snapshot bytes before and after
// mean nothing changed, which gives a refusal with no step. Otherwise the selection is taken from
// the view, since the drop may have picked another layer.
OperationResult DesignController::DropOnElement(TTile* tile, int x, int y, bool singleTile) {
    TObjectsManager& scene = design_.Scene();
    // An element's tiles are no part of the record: the step keeps the whole design.
    std::string before = Snapshot();
    const std::vector<int> numbering = design_.NumberingSnapshot();
    TTilingController(scene).TileDragDrop(tile, x, y, singleTile);
    if (Snapshot() == before) return OperationResult::Refused("nothing to lay a tile on there");
    const SurfaceRef selection = SelectionOfView();
    unsigned changes = kChangeTiles;
    if (!(selection == design_.Selection())) {
        design_.SetSelection(selection);
        changes |= kChangeSelection;
    }
    return FinishSnapshot(std::move(before), numbering, changes);
}

// Empty without a view or built scene, for a miss, and for element objects, since SurfaceOf only
// recognises walls and the floor.
SurfaceRef DesignController::SurfaceAt(int x, int y) {
    TObjectsManager& scene = design_.Scene();
    TMyOpenGL* view = scene.View();
    if (!view || !scene.sceneBuilt) return {};
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    if (!view->PickSurface(x, y, object, layer)) return {};
    return SurfaceOf(object, layer);
}

// Finds where a view pixel lands on a grouted wall band or floor. The ray is met with the plane of
// the layer's first face, moved into world space by the object's position: t = n·(p − near) /
// n·(far − near), where p is the face's first vertex. A ray parallel to the plane (denominator
// under 1e−12) fails. The hit is moved back into object space for SurfacePointOf.
bool DesignController::SurfacePointAt(int x, int y, SurfaceRef& surface, TPoint2& at) {
    TObjectsManager& scene = design_.Scene();
    TMyOpenGL* view = scene.View();
    if (!view || !scene.sceneBuilt) return false;
    TObject3D* object = nullptr;
    TObject3DLayer* layer = nullptr;
    if (!view->PickSurface(x, y, object, layer) || !layer || layer->faces.empty()) return false;
    surface = SurfaceOf(object, layer);
    // Any surface that is not a wall band takes the floor state. GroutedTiling then needs a tile
    // in it, so untiled surfaces and elements return false.
    TilingState state = TilingStateOf(surface.kind == SurfaceKind::WallBand ? surface.wall : -1);
    if (surface.kind == SurfaceKind::None || !GroutedTiling(state, surface)) return false;
    // The line of sight meets the plane of the layer's faces (which lie flat on the surface).
    Vector3f nearPoint, farPoint;
    if (!view->RayAt(x, y, nearPoint, farPoint)) return false;
    const TFace3D& face = *layer->faces.front();
    TFace3D plane = face;
    plane.ComputeNormal();
    const Point3 n = plane.normal;
    const Vector3f& at3 = object->position;
    const double px = face.vertices[0].x + at3.x, py = face.vertices[0].y + at3.y,
                 pz = face.vertices[0].z + at3.z;
    const double dx = farPoint.x - nearPoint.x, dy = farPoint.y - nearPoint.y, dz = farPoint.z - nearPoint.z;
    const double along = n.x * dx + n.y * dy + n.z * dz;
    if (std::fabs(along) < 1e-12) return false;
    const double t = (n.x * (px - nearPoint.x) + n.y * (py - nearPoint.y) + n.z * (pz - nearPoint.z)) / along;
    const Point3 local(nearPoint.x + t * dx - at3.x, nearPoint.y + t * dy - at3.y,
                       nearPoint.z + t * dz - at3.z, false);
    return SurfacePointOf(scene.WallOfObject(object), layer->Name(), *layer, local, at);
}

// Maps a picked object to a wall band by its segment's index, or to the floor; elements and
// anything else give an empty reference. The layer name is empty when no layer was picked.
SurfaceRef DesignController::SurfaceOf(const TObject3D* object, const TObject3DLayer* layer) const {
    const TObjectsManager& scene = design_.Scene();
    if (!object) return {};
    const std::string layerName = layer ? layer->Name() : std::string();
    if (const TWallSegment* segment = scene.WallOfObject(object))
        return {SurfaceKind::WallBand, -1, design_.Scene().Walls()->IndexOf(segment), layerName};
    if (object == scene.floorObject) return {SurfaceKind::Floor, -1, -1, layerName};
    return {};
}

// Works from the selected layer name: the wall's object is looked up, the layer found by name, and
// its cell read from the scene's single-tile list.
OperationResult DesignController::DeleteSelectedSingleTile() {
    const SurfaceRef selection = design_.Selection();
    if (selection.kind != SurfaceKind::WallBand || !IsSingleTileName(selection.layer))
        return OperationResult::Refused("no single tile selected");
    TObjectsManager& scene = design_.Scene();
    if (!scene.View()) return OperationResult::Failed("single tiles need the 3D view");
    if (!scene.sceneBuilt) scene.BuildScene();
    if (selection.wall < 0 || selection.wall >= design_.WallCount())
        return OperationResult::Refused("no single tile selected");
    // The selected layer tells the cell; the record loses the tile there.
    TObject3D* object = scene.Walls()->SegmentAt(static_cast<unsigned>(selection.wall))->sceneObject;
    const int index = object ? object->FindLayer(selection.layer) : -1;
    const TTileLayer3DListIdData* place =
        index >= 0 ? scene.SingleTiles().FindIdData(object->Layer(index)) : nullptr;
    if (!place) return OperationResult::Refused("no single tile selected");
    // Copies: laying the wall again replaces the layer and its place.
    const std::string band = place->bandName;
    return RemoveSingleTileAt(selection.wall, band, place->row, place->column,
                              kChangeTiles | kChangeSelection);
}

bool DesignController::TileSettingsVisible() {
    return TileSettingsVisible(design_.Selection());
}

// Any existing wall shows the settings; the floor shows them only once its kFloorName layer has a
// tile in the record.
bool DesignController::TileSettingsVisible(const SurfaceRef& selection) {
    if (selection.kind == SurfaceKind::WallBand)
        return selection.wall >= 0 && selection.wall < design_.WallCount();
    return selection.kind == SurfaceKind::Floor && design_.Scene().Tiling().FloorTile(kFloorName);
}

// Returns a pointer into the given state, not into the record, so callers edit a copy and apply it
// through ApplyTilingState. Gives null without a tile catalogue, for frame and single-tile layers,
// for a floor layer missing from the state, and for a wall layer with no tiled position or no tile
// in that slot.
TSurfaceTiling* DesignController::GroutedTiling(TilingState& state, const SurfaceRef& surface) const {
    // Window frames and single tiles take no grout of their own.
    if (!design_.Scene().HasTileCatalogue() || surface.layer.find("FRAMUGA") != std::string::npos ||
        surface.layer.find("INSERT") != std::string::npos)
        return nullptr;
    if (surface.kind == SurfaceKind::Floor) {
        const std::string layer = surface.layer.empty() ? std::string(kFloorName) : surface.layer;
        for (TFloorTiling& entry : state.floor)
            if (EqualsIgnoringCase(entry.layer, layer)) return &entry.tiling;
        return nullptr;
    }
    const int position = TiledLayerPosition(surface.layer);
    if (position < 0) return nullptr;
    auto& band = state.wall.bands[static_cast<std::size_t>(position)];
    return band ? &*band : nullptr;
}

// Fills settings for a wall band, which needs a layer name, or for the floor. Heights are
// truncated and kept at least 0, and the painted band is the rest up to kPaintedBandTop: tiled
// 1200 and decor 200 leave 1200 under 2600. Grout, pattern and origin are filled only for a
// surface with a grouted tile.
bool DesignController::TileSettingsOf(const SurfaceRef& surface, TTileSettings& settings) {
    const bool wall = surface.kind == SurfaceKind::WallBand;
    if (wall ? surface.wall < 0 || surface.wall >= design_.WallCount() || surface.layer.empty()
             : surface.kind != SurfaceKind::Floor)
        return false;
    TilingState state = TilingStateOf(wall ? surface.wall : -1);
    settings = {};
    if (wall) {
        settings.wall = true;
        settings.tiledBand = std::max(0, TruncateToInt(state.tiledHeight));
        settings.decorBand = std::max(0, TruncateToInt(state.decorHeight));
        settings.paintedBand = std::max(0, kPaintedBandTop - settings.tiledBand - settings.decorBand);
    }
    if (const TSurfaceTiling* tiling = GroutedTiling(state, surface)) {
        settings.groutShown = true;
        settings.groutWidth = tiling->groutWidth;
        settings.groutColour = tiling->groutColour;
        settings.layout = tiling->layout;
        settings.origin = tiling->origin;
    }
    return true;
}

// Edits a copy of the state: band heights come from a wall's settings, then grout, layout and
// origin go onto the surface's tile if it has one. A layout the tile cannot take refuses the whole
// change, heights included. Nothing is recorded when the result equals the state before.
OperationResult DesignController::ApplyTileSettings(const SurfaceRef& surface,
                                                    const TTileSettings& settings) {
    if (settings.wall && (settings.tiledBand < 0 || settings.decorBand < 0 ||
                          settings.tiledBand + settings.decorBand > kPaintedBandTop))
        return OperationResult::Refused("bands must be at least 0 and together at most 2600");
    if (settings.groutWidth < 0 || settings.groutWidth > 6 || settings.groutWidth % 2 != 0)
        return OperationResult::Refused("grout must be 0, 2, 4 or 6");
    const bool onWall = surface.kind == SurfaceKind::WallBand;
    if (onWall ? surface.wall < 0 || surface.wall >= design_.WallCount() : surface.kind != SurfaceKind::Floor)
        return OperationResult::Refused("tile settings are a wall's or the floor's");
    const int wall = onWall ? surface.wall : -1;
    const TilingState before = TilingStateOf(wall);
    TilingState after = before;
    if (onWall && settings.wall) {
        after.tiledHeight = static_cast<float>(settings.tiledBand);
        after.decorHeight = static_cast<float>(settings.decorBand);
    }
    if (TSurfaceTiling* tiling = GroutedTiling(after, surface)) {
        if (tiling->tile)
            if (const std::string why =
                    PatternRefusal(settings.layout, tiling->tile->width, tiling->tile->height);
                !why.empty())
                return OperationResult::Refused(why);
        tiling->groutWidth = settings.groutWidth;
        tiling->groutColour = settings.groutColour;
        tiling->layout = settings.layout;
        tiling->origin = settings.origin;
    }
    if (after == before) return OperationResult::Done();
    ApplyTilingState(wall, after);
    return FinishTiling(wall, before, kChangeTiles | kChangeRoom);
}

// A point origin must be finite and within 1e7 of zero on each axis; other kinds pass unchecked.
// The surface must have a tile laid.
OperationResult DesignController::SetTileOrigin(const SurfaceRef& surface, const TTileOrigin& origin) {
    const bool onWall = surface.kind == SurfaceKind::WallBand;
    if (onWall ? surface.wall < 0 || surface.wall >= design_.WallCount() : surface.kind != SurfaceKind::Floor)
        return OperationResult::Refused("a start point is a wall band's or the floor's");
    if (origin.kind == TTileOrigin::Kind::Point &&
        !(std::isfinite(origin.x) && std::isfinite(origin.y) && std::fabs(origin.x) <= 1e7 &&
          std::fabs(origin.y) <= 1e7))
        return OperationResult::Refused("the start point lies beyond the room");
    const int wall = onWall ? surface.wall : -1;
    const TilingState before = TilingStateOf(wall);
    TilingState after = before;
    TSurfaceTiling* tiling = GroutedTiling(after, surface);
    if (!tiling) return OperationResult::Refused("no tile is laid there");
    tiling->origin = origin;
    if (after == before) return OperationResult::Done();
    ApplyTilingState(wall, after);
    return FinishTiling(wall, before, kChangeTiles);
}

// The negated range test also refuses NaN. The step is recorded before the factor changes, with
// the current factor as its before value. No observer is notified.
OperationResult DesignController::SetReflectionFactor(float factor) {
    if (!(factor >= 0 && factor <= 1)) return OperationResult::Refused("must lie from 0 to 1");
    TObjectsManager& scene = design_.Scene();
    if (scene.ReflectionFactor() == factor) return OperationResult::Done();
    design_.History().Record(std::make_unique<ReflectionChange>(scene.ReflectionFactor(), factor));
    scene.SetReflectionFactor(factor);
    if (TMyOpenGL* view = scene.View()) view->Redraw();
    return OperationResult::Done();
}

// Moves the factor by 0.02 within [0.84, 0.99], where up lowers it: 0.85 up gives 0.83, which is
// clamped to 0.84. Going down, a sum past 1 becomes 0.99, so 0.99 down gives 0.99 again. The
// result's value is 1 when the factor ended on a mirror: going up, any factor below 1; going down,
// only exactly 0.99.
OperationResult DesignController::StepReflection(bool up) {
    constexpr float kStep = 0.02f, kLowest = 0.84f, kHighest = 0.99f;
    float factor = design_.ReflectionFactor();
    bool mirror = false;
    if (up) {
        factor -= kStep;
        if (factor < kLowest) factor = kLowest;
        mirror = factor < 1.0f;
    } else {
        factor += kStep;
        if (factor > 1.0f) factor = kHighest;
        mirror = factor == kHighest;
    }
    // Past 1 the factor is no mirror's; a step that gets there is refused rather than saved.
    OperationResult set = SetReflectionFactor(std::min(factor, 1.0f));
    if (!set.Succeeded()) return set;
    return OperationResult::Done(mirror ? 1 : 0);
}

// Both flags follow the switch, so turning control on also resumes checks that were paused.
void DesignController::SetCollisionControl(bool on) {
    TObjectsManager& scene = design_.Scene();
    scene.collisionControl = on;
    scene.collisionChecksActive = on;
}

// Pauses checks only while control is on, checks are active, and the element already collides,
// which lets it move while still in conflict. ResumeCollisionChecksWhenFree turns the checks back
// on once the element is free.
void DesignController::PauseCollisionChecksIfColliding(int number) {
    TObjectsManager& scene = design_.Scene();
    TElementEx* element = design_.Element(number);
    if (element && scene.collisionControl && scene.collisionChecksActive &&
        scene.CollidesWithElements(element))
        scene.collisionChecksActive = false;
}

void DesignController::ResumeCollisionChecksWhenFree(int number) {
    TObjectsManager& scene = design_.Scene();
    TElementEx* element = design_.Element(number);
    if (element && scene.collisionControl && !scene.collisionChecksActive &&
        !scene.CollidesWithElements(element))
        scene.collisionChecksActive = true;
}

// Goes through the controller's RedrawPlan, so a plan transform that changed is announced.
void DesignController::SetTrackLines(bool on) {
    design_.Scene().trackLines = on;
    RedrawPlan();
}

// LoadProject ORs its own argument with this setting, and RestoreSnapshot saves and restores it
// around a load.
void DesignController::SetIgnoreCatalogueVersion(bool on) {
    design_.Scene().ignoreDatabaseVersion = on;
}

// ---- Files and pictures ----

static_assert(DesignController::kLoadOtherCatalogue == kProjectOtherCatalogue);
// Ties the controller's public constants to the project and wall values, so the two cannot drift
// apart without a compile error.
static_assert(DesignController::kWallHeight == kPaintedBandTop);

// The version check is relaxed when either the argument or the design's setting asks for it, and
// the setting is put back afterwards. A negative code fails with a message from the program's
// texts and leaves numbering, selection, file name and history alone. Success numbers the elements
// afresh, resets the history and returns the load's code in Done.
OperationResult DesignController::LoadProject(const std::string& path, bool ignoreCatalogueVersion) {
    TObjectsManager& scene = design_.Scene();
    drag_.reset();
    const bool ignore = scene.ignoreDatabaseVersion;
    scene.ignoreDatabaseVersion = ignoreCatalogueVersion || ignore;
    const int code = LoadProjectFile(scene, path);
    scene.ignoreDatabaseVersion = ignore;
    if (code < 0) {
        switch (code) {
            case kProjectFromNewerProgram:
                return OperationResult::Failed(Text(22) + ".\n" + Text(23), code);
            case kProjectOtherCatalogue:
                return OperationResult::Failed(Text(24) + "\r\n" + Text(138), code);
            default:
                return OperationResult::Failed(Text(22) + ".\n" + Text(25), code);
        }
    }
    design_.NumberAllElements();
    design_.SetSelection({});
    design_.fileName_ = path;
    design_.History().Reset();
    scene.ReleaseRetiredCatalogues();
    design_.Notify(kChangeRoom | kChangeElements | kChangeTiles | kChangePlanTransform | kChangeSelection);
    return OperationResult::Done(code);
}

// For a thumbnail, the selection is cleared and the plan redrawn so the picture has no highlight.
// The JPEG lives in this frame, so the scene's pointer to it is cleared right after the save. The
// 3D scene is built before saving, and the selection is put back only when a thumbnail was asked
// for.
bool DesignController::WriteProject(const std::string& path, bool withThumbnail) {
    TObjectsManager& scene = design_.Scene();
    TElementEx* selected = scene.Selected();
    JpegImage thumbnail;
    if (withThumbnail) {
        // The thumbnail shows the plan without a selection.
        scene.DeselectAll();
        scene.RedrawPlan();
    }
    if (!scene.sceneBuilt) scene.BuildScene();
    if (withThumbnail && scene.Plan() && MakeProjectThumbnail(scene.Plan()->BackBuffer(), thumbnail))
        scene.thumbnail = &thumbnail;
    std::string error;
    const bool saved = SaveProjectFile(scene, path, &error);
    scene.thumbnail = nullptr;
    if (withThumbnail) {
        if (selected) scene.Select(selected);
        scene.RedrawPlan();
    }
    return saved;
}

// Only a successful save takes the path and marks the history saved.
OperationResult DesignController::SaveProject(const std::string& path) {
    if (!WriteProject(path, true)) return OperationResult::Failed(Text(19), 0);
    design_.fileName_ = path;
    design_.History().MarkSaved();
    return OperationResult::Done();
}

// Refused during a drag. Writes without a thumbnail and leaves the file name and saved state as
// they were.
OperationResult DesignController::SaveCopy(const std::string& path) {
    if (drag_) return OperationResult::Refused("an element is being dragged");
    if (!WriteProject(path, false)) return OperationResult::Failed(Text(19), 0);
    return OperationResult::Done();
}

// Takes the file name but marks the design unsaved, so it counts as changed from that file until
// the next save.
void DesignController::MarkRestoredCopy(const std::string& fileName) {
    design_.fileName_ = fileName;
    design_.History().MarkUnsaved();
}

// Redraws first so the picture is current, then copies the back buffer.
OperationResult DesignController::CapturePlan(Bitmap& picture) {
    TObjectsManager& scene = design_.Scene();
    if (!scene.Plan()) return OperationResult::Failed("there is no plan");
    scene.RedrawPlan();
    picture = scene.Plan()->BackBuffer().ToBitmap();
    return OperationResult::Done();
}

// Builds the scene first; a missing or empty capture fails and leaves picture unchanged.
OperationResult DesignController::Capture3D(JpegImage& picture, int quality) {
    TObjectsManager& scene = design_.Scene();
    TMyOpenGL* view = scene.View();
    if (!view) return OperationResult::Failed("there is no 3D view");
    if (!scene.sceneBuilt) scene.BuildScene();
    std::unique_ptr<JpegImage> captured = view->Capture(quality);
    if (!captured || captured->IsEmpty()) return OperationResult::Failed("the 3D view cannot be pictured");
    picture = std::move(*captured);
    return OperationResult::Done();
}

// Converts what the view shows under the given lighting; a result with no triangles fails.
OperationResult DesignController::Photo3D(photo::PhotoScene& photoScene,
                                          const photo::PhotoLighting& lighting) {
    TObjectsManager& scene = design_.Scene();
    TMyOpenGL* view = scene.View();
    if (!view) return OperationResult::Failed("there is no 3D view");
    if (!scene.sceneBuilt) scene.BuildScene();
    photoScene = photo::SceneFromView(*view, lighting);
    if (photoScene.triangles.empty()) return OperationResult::Failed("the 3D view shows nothing");
    return OperationResult::Done();
}

OperationResult DesignController::Photo3D(photo::PhotoScene& photoScene) {
    return Photo3D(photoScene, photo::PhotoLighting{});
}

// ---- Drawing ----

void DesignController::RedrawPlan() {
    // Compares scale and offsets around the redraw and sends kChangePlanTransform only when one of
    // them moved; thickness is not compared.
    TObjectsManager& scene = design_.Scene();
    const PlanTransform before = design_.Plan();
    scene.RedrawPlan();
    const PlanTransform after = design_.Plan();
    if (before.scale != after.scale || before.offsetX != after.offsetX || before.offsetY != after.offsetY)
        design_.Notify(kChangePlanTransform);
}

// Centres the camera before the build when asked, so the build uses the centred camera.
void DesignController::Build3D(bool centreCamera) {
    TObjectsManager& scene = design_.Scene();
    if (centreCamera) scene.CentreCamera();
    scene.BuildScene();
}

// ---- Undo ----

OperationResult DesignController::Undo() {
    // Ends any drag without recording it before stepping back, so drag_ never refers to a state
    // the undo replaced.
    drag_.reset();
    return design_.History().Undo(*this) ? OperationResult::Done()
                                         : OperationResult::Refused("nothing to undo");
}

OperationResult DesignController::Redo() {
    // Drops an open drag before stepping forward, as Undo does.
    drag_.reset();
    return design_.History().Redo(*this) ? OperationResult::Done()
                                         : OperationResult::Refused("nothing to redo");
}

}  // namespace ardelio
