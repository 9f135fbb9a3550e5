/*
 * Implements Design's read access over its TObjectsManager scene and the numbering of placed
 * elements. Room queries read the scene's walls, and PlanTransform converts between room
 * millimetres and plan pixels. numbered_ maps stable element numbers to scene elements, and a
 * deleted element's slot is set to null so later numbers stay put. NumberingSnapshot and
 * RestoreNumbering turn that table into positions in the scene's list and back, so a step that
 * reloads the scene can bind the numbers again. Notify sends change flags to a copy of the
 * observer list.
 */
#include "scene/Design.h"

#include <algorithm>
#include <cmath>

#include "scene/ObjectsManager.h"
#include "scene/UndoStep.h"

namespace ardelio {

// Inverse of ToPlan: subtract the offset, divide by the scale, add the wall thickness. With scale
// 0.5, offset 10 and thickness 100, pixel 60 gives (60−10)/0.5+100 = 200 mm. A scale that is zero,
// negative or NaN returns the pixel unchanged instead of dividing.
RoomPoint PlanTransform::ToRoom(double px, double py) const {
    if (!(scale > 0)) return {px, py};
    return {(px - offsetX) / scale + thickness, (py - offsetY) / scale + thickness};
}

// Forward transform, with no guard on the scale. 200 mm with thickness 100, scale 0.5 and offset
// 10 gives (200−100)×0.5+10 = 60, the pixel ToRoom started from.
void PlanTransform::ToPlan(const RoomPoint& point, double& px, double& py) const {
    px = (point.x - thickness) * scale + offsetX;
    py = (point.y - thickness) * scale + offsetY;
}

// The scene is created here and given the shared tile catalogue at once, before any room or
// project is loaded into it.
Design::Design(DesignServices services) : services_(services), scene_(std::make_unique<TObjectsManager>()) {
    scene_->SetTileCatalogue(services_.tiles);
    // Undo steps keep elements taken out of the design; their catalogues stay while they may return.
    scene_->keepRetiredCatalogues = true;
}

Design::~Design() = default;

// ---- Surfaces ----

void Design::SetPlanSurface(std::unique_ptr<DDXDraw> surface) {
    scene_->SetPlan(std::move(surface));
}

DDXDraw* Design::PlanSurface() const {
    return scene_->Plan();
}

void Design::AttachView(TMyOpenGL* view) {
    scene_->AttachView(view);
}

void Design::OwnView(std::unique_ptr<TMyOpenGL> view, std::unique_ptr<GLContextProvider> context) {
    scene_->SetView(std::move(view), std::move(context));
}

TMyOpenGL* Design::View() const {
    return scene_->View();
}

// ---- What the design holds ----

bool Design::HasRoom() const {
    // Needs both a walls object and at least one segment, since the scene can hold walls with no
    // segments. The const_cast lets this const method call Walls().
    return scene_->HasWalls() && const_cast<TObjectsManager&>(*scene_).Walls()->Count() > 0;
}

int Design::WallCount() const {
    return scene_->HasWalls() ? const_cast<TObjectsManager&>(*scene_).Walls()->Count() : 0;
}

// Gives (0, 0) without a room; otherwise the walls' largest x and y. No smallest point is
// reported.
RoomPoint Design::RoomExtent() const {
    if (!HasRoom()) return {};
    TWalls* walls = const_cast<TObjectsManager&>(*scene_).Walls();
    return {walls->MaxX(), walls->MaxY()};
}

// One line per segment in the segment list's order; the length is the segment's own Length(), not
// a distance computed here.
std::vector<WallLine> Design::WallLines() const {
    std::vector<WallLine> lines;
    if (!HasRoom()) return lines;
    TWalls* walls = const_cast<TObjectsManager&>(*scene_).Walls();
    for (const auto& segment : walls->segments)
        lines.push_back(
            {{segment->start.x, segment->start.y}, {segment->end.x, segment->end.y}, segment->Length()});
    return lines;
}

// Thickness is 0 when the scene has no walls, so ToRoom and ToPlan then apply only the scale and
// offset.
PlanTransform Design::Plan() const {
    PlanTransform plan;
    plan.scale = scene_->planScale;
    plan.offsetX = scene_->planOffsetX;
    plan.offsetY = scene_->planOffsetY;
    plan.thickness = scene_->HasWalls() ? const_cast<TObjectsManager&>(*scene_).Walls()->thickness : 0;
    return plan;
}

// Both spans are {0, 0} without a room or a plan surface, because the walls measure their range on
// that surface.
PlanSpan Design::PlanSpanX() const {
    if (!HasRoom() || !scene_->Plan()) return {};
    const PlanRange range = const_cast<TObjectsManager&>(*scene_).Walls()->PlanRangeX(scene_->Plan());
    return {range.from, range.to};
}

PlanSpan Design::PlanSpanY() const {
    if (!HasRoom() || !scene_->Plan()) return {};
    const PlanRange range = const_cast<TObjectsManager&>(*scene_).Walls()->PlanRangeY(scene_->Plan());
    return {range.from, range.to};
}

// An out-of-range number and a deleted number both give null, and HasElement and the controller's
// lookups rely on that.
TElementEx* Design::Element(int number) const {
    return number >= 0 && number < ElementNumbers() ? numbered_[static_cast<std::size_t>(number)] : nullptr;
}

const TElementDaneBazowe* Design::ElementData(int number) const {
    TElementEx* element = Element(number);
    return element ? element->BaseData() : nullptr;
}

// Linear search through the numbering. Gives −1 for null, or for an element that has no number,
// such as one held by an undo step.
int Design::NumberOf(const TElementEx* element) const {
    if (!element) return -1;
    const auto it = std::find(numbered_.begin(), numbered_.end(), element);
    return it == numbered_.end() ? -1 : static_cast<int>(it - numbered_.begin());
}

// Refuses an element with no position or with a non-finite plan coordinate, so a caller never gets
// a NaN point. The element's x and y are plan pixels, converted through the current plan
// transform.
bool Design::ElementPosition(int number, RoomPoint& at) const {
    const TElementEx* element = Element(number);
    if (!element || !element->PositionSet() || !std::isfinite(element->x) || !std::isfinite(element->y))
        return false;
    at = Plan().ToRoom(element->x, element->y);
    return true;
}

TElemBase* Design::ElementsCatalogue() const {
    return scene_->ElementsDatabase();
}

float Design::ReflectionFactor() const {
    return scene_->ReflectionFactor();
}

bool Design::CollisionControl() const {
    return scene_->collisionControl;
}

bool Design::TrackLines() const {
    return scene_->trackLines;
}

bool Design::IgnoresCatalogueVersion() const {
    return scene_->ignoreDatabaseVersion;
}

// ---- Numbering ----

void Design::NumberNewElement(TElementEx* element) {
    // The new element's number is the old size of the table; DesignController::Place reads it back
    // as ElementNumbers() − 1.
    numbered_.push_back(element);
}

// Each number becomes a position in the scene's list, so after a load number n is the n-th placed
// element and any earlier gaps are gone.
void Design::NumberAllElements() {
    numbered_.clear();
    for (const auto& element : scene_->PlacedElements())
        numbered_.push_back(element.get());
}

// A number past the end grows the table with null slots. For example, number 5 in a table of 3
// makes it 6 long with slots 3 and 4 null. A negative number is ignored.
void Design::RenumberElement(int number, TElementEx* element) {
    if (number < 0) return;
    if (number >= ElementNumbers()) numbered_.resize(static_cast<std::size_t>(number) + 1, nullptr);
    numbered_[static_cast<std::size_t>(number)] = element;
}

// Sets every slot that holds the element to null instead of erasing it, so the other elements keep
// their numbers.
void Design::ForgetElement(const TElementEx* element) {
    for (auto& entry : numbered_)
        if (entry == element) entry = nullptr;
}

// For each number, gives its element's index in the scene's placed list, or −1 for a null slot or
// an element no longer in the list. The search is linear for each number.
std::vector<int> Design::NumberingSnapshot() const {
    const auto& placed = scene_->PlacedElements();
    std::vector<int> positions;
    positions.reserve(numbered_.size());
    for (const TElementEx* element : numbered_) {
        const auto it = std::find_if(placed.begin(), placed.end(),
                                     [element](const auto& owned) { return owned.get() == element; });
        positions.push_back(element && it != placed.end() ? static_cast<int>(it - placed.begin()) : -1);
    }
    return positions;
}

// Position p binds to whatever element sits at p in the current list, so the right elements come
// back only when the list has the order it had at snapshot time. A position outside the list
// becomes null.
void Design::RestoreNumbering(const std::vector<int>& positions) {
    const auto& placed = scene_->PlacedElements();
    numbered_.clear();
    for (int position : positions)
        numbered_.push_back(position >= 0 && position < static_cast<int>(placed.size())
                                ? placed[static_cast<std::size_t>(position)].get()
                                : nullptr);
}

// ---- Observers ----

void Design::Subscribe(DesignObserver* observer) {
    // Null and already-subscribed observers are ignored, so no observer hears one change twice.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Design::Unsubscribe(DesignObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Observers are told in subscription order, each through every flagged handler in a fixed order:
// room, elements, tiles, plan transform, selection. kChangeRoom|kChangeSelection (5) gives the
// first observer RoomChanged and then SelectionChanged before the second hears anything.
// UnsavedChanged and UndoChanged are not sent from here.
void Design::Notify(unsigned changes) {
    // An observer may unsubscribe while it is told.
    const std::vector<DesignObserver*> observers = observers_;
    for (DesignObserver* observer : observers) {
        if (changes & kChangeRoom) observer->RoomChanged();
        if (changes & kChangeElements) observer->ElementsChanged();
        if (changes & kChangeTiles) observer->TilesChanged();
        if (changes & kChangePlanTransform) observer->PlanTransformChanged();
        if (changes & kChangeSelection) observer->SelectionChanged();
    }
}

}  // namespace ardelio
