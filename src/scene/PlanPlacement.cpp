/*
 * Drives the drag preview of a catalogue element over the plan and turns its release into one
 * placement by the controller. Begin starts the scene's drag for the element. Over places or moves
 * the preview on each pointer move and records whether a drop is allowed there. Drop takes the
 * preview's room position and angle, or for in-wall kinds the wall under it and the distance along
 * that wall, ends the drag, then asks the controller to place the element. element_ marks a drag
 * as active; the free functions report scene elements by their design numbers.
 */
#include "scene/PlanPlacement.h"

#include <cmath>
#include <limits>

#include "catalogue/ElemBase.h"
#include "scene/ObjectsManager.h"

namespace ardelio {

namespace {

// The one lookup by design number shared by ElementMisplaced and ElementPlacementKind; both treat
// a null result as an element that is not there.
TElementEx* PlacedElement(const Design& design, int number) {
    return design.Element(number);
}

// The wall a door or window preview stands in, and where along its inner line its centre lies
// (millimetres from the wall's start); the nearest wall it touches, else the nearest of all.
bool WallUnderPreview(Design& design, TElementEx& preview, int& wallIndex, double& along) {
    TObjectsManager& scene = design.Scene();
    if (!scene.HasWalls()) return false;
    // The preview's position is in plan pixels; converting it to room coordinates lets it be
    // compared with the walls' millimetre coordinates.
    const RoomPoint centre = design.Plan().ToRoom(preview.x, preview.y);
    double best = std::numeric_limits<double>::infinity();
    bool bestTouches = false;
    // Reset before the loop, so a room whose walls all have zero length leaves -1 and the function
    // returns false.
    wallIndex = -1;
    const auto& segments = scene.Walls()->segments;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const TWallSegment& wall = *segments[i];
        const double wx = wall.end.x - wall.start.x, wy = wall.end.y - wall.start.y;
        const double length = std::hypot(wx, wy);
        // The negated comparison skips zero-length walls and also a length that is not a number,
        // which would otherwise poison t.
        if (!(length > 0)) continue;
        // t is the projection of the centre onto the wall's direction, in millimetres from its
        // start, clamped to the wall. For a wall from (0,0) to (4000,0) and a centre at
        // (5000,300), t is 5000 clamped to 4000, the nearest point is the wall's end and the
        // distance is hypot(1000,300), about 1044.
        const double t = std::clamp(
            ((centre.x - wall.start.x) * wx + (centre.y - wall.start.y) * wy) / length, 0.0, length);
        const double px = wall.start.x + wx * t / length, py = wall.start.y + wy * t / length;
        const double distance = std::hypot(centre.x - px, centre.y - py);
        // A collision in either axis with the wall's plan region counts as touching.
        const auto [hx, hy] = preview.CollisionWith(wall.PlanRegion(), nullptr, 0, 0);
        const bool touches = hx || hy;
        // A touching wall beats any wall that does not touch, however near that one is. Among
        // walls of the same kind the nearer wins, and the strict comparison keeps the earlier
        // index on a tie.
        if ((touches && !bestTouches) || (touches == bestTouches && distance < best)) {
            best = distance;
            bestTouches = touches;
            wallIndex = static_cast<int>(i);
            along = t;
        }
    }
    return wallIndex >= 0;
}

}  // namespace

PlanElementDrop::PlanElementDrop(Design& design, DesignController& controller)
    : design_(design), controller_(controller) {}

PlanElementDrop::~PlanElementDrop() {
    End();
}

bool PlanElementDrop::Begin(int catalogueId) {
    // Any drag already running is torn down first, so only one preview exists at a time.
    End();
    TObjectsManager& scene = design_.Scene();
    TElemBase* catalogue = scene.ElementsDatabase();
    TElement* element = catalogue ? catalogue->FindElement(catalogueId) : nullptr;
    // The element must have base data and a plan picture, and the design must have a room. On
    // refusal nothing is started, though a previous drag has already ended.
    if (!element || !element->BaseData() || !element->PlanPicture() || !design_.HasRoom()) return false;
    // The selection is cleared before the preview appears.
    controller_.Select({});
    scene.StartDrag(element);
    element_ = element;
    placed_ = false;
    dropAllowed_ = false;
    return true;
}

bool PlanElementDrop::Over(int x, int y, bool free) {
    TObjectsManager& scene = design_.Scene();
    TElementEx* preview = scene.DragElement();
    // The assignment also clears the stored flag, so DropAllowed reports false after this return
    // too.
    if (!element_ || !preview) return dropAllowed_ = false;
    const bool inWall = PlacementKind(*preview) == kPlacementInWall;
    // A fresh placement is made on this move when free placement applies to an element not set in
    // walls (Ctrl is ignored for in-wall kinds), or when SnapPreviewToWall returns true.
    const bool again = (free && !inWall) || scene.SnapPreviewToWall();
    if (!placed_ || again) {
        // placed_ records whether placement succeeded. A failed placement is tried again on the
        // next move because !placed_ still holds.
        placed_ = inWall ? scene.PlaceInWall(x, y) : scene.PlaceFree(x, y);
        dropAllowed_ = placed_;
    } else if (inWall) {
        // For in-wall kinds a drop is allowed only when MovePreview returns false.
        dropAllowed_ = !scene.MovePreview(x, y);
    } else {
        // For other kinds MovePreview's result is ignored; once placed, a drop is allowed
        // anywhere.
        scene.MovePreview(x, y);
        dropAllowed_ = true;
    }
    scene.RedrawPlan();
    return dropAllowed_;
}

OperationResult PlanElementDrop::Drop() {
    TObjectsManager& scene = design_.Scene();
    TElementEx* preview = scene.DragElement();
    // A drop with no active drag, or after an Over that disallowed it, ends the drag and is
    // refused.
    if (!element_ || !preview || !dropAllowed_) {
        End();
        return OperationResult::Refused("the element cannot be dropped there");
    }
    // Read before End, which clears element_.
    const int id = element_->BaseData()->ID;
    OperationResult result;
    if (PlacementKind(*preview) == kPlacementInWall) {
        int wall = -1;
        double along = 0;
        // The wall and the position along it are taken from the preview before End runs the
        // scene's EndDrag.
        if (!WallUnderPreview(design_, *preview, wall, along)) {
            End();
            return OperationResult::Refused("there is no wall there");
        }
        // The scene's drag ends before the controller adds the real element.
        End();
        result = controller_.PlaceInWall({id, wall, along, {}, true});
    } else {
        // Position and angle are captured from the preview before End; the position goes from plan
        // pixels to room coordinates.
        const FreePlacement placement{
            id, design_.Plan().ToRoom(preview->x, preview->y), preview->angle, {}, true};
        End();
        result = controller_.PlaceElement(placement);
    }
    // The new element's number comes back in result.value and becomes the selection.
    if (result.Succeeded()) controller_.Select({SurfaceKind::Element, result.value, -1, {}});
    scene.RedrawPlan();
    return result;
}

void PlanElementDrop::End() {
    // State is cleared before the scene is touched. The scene's EndDrag and redraw run only when a
    // drag was active, so later calls from Begin or the destructor do nothing more.
    const bool wasActive = element_ != nullptr;
    element_ = nullptr;
    placed_ = false;
    dropAllowed_ = false;
    if (!wasActive) return;
    design_.Scene().EndDrag();
    design_.Scene().RedrawPlan();
}

int ElementAtPixel(const Design& design, int x, int y) {
    const TElementEx* element = design.Scene().ElementAt(x, y);
    // -1 when no element lies under the pixel.
    return element ? design.NumberOf(element) : -1;
}

int SelectedElement(const Design& design) {
    const TElementEx* element = design.Scene().Selected();
    return element ? design.NumberOf(element) : -1;
}

bool ElementMisplaced(Design& design, int number) {
    TElementEx* element = PlacedElement(design, number);
    return element && design.Scene().IsMisplaced(element);
}

int ElementPlacementKind(const Design& design, int number) {
    TElementEx* element = PlacedElement(design, number);
    // 0 also when the design holds no element of that number.
    return element ? PlacementKind(*element) : 0;
}

}  // namespace ardelio
