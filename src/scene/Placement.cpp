// Putting elements on the plan and moving them: the drag preview, free and wall placement,
// turning to the nearest wall, collision-controlled moves, attaching wall elements, selection.
// Every test is made with plan regions in plan pixels; only the height rule uses millimetres.

#include <cmath>

#include "GlobalClasses/UtilFunctions.h"
#include "scene/ObjectsManager.h"

namespace ardelio {

namespace {

// A missing region: no hit, and nothing lies inside it.
const Region& Missing() {
    // A single default Region shared by all callers for the whole run, so a reference to it never
    // dangles.
    static const Region none;
    return none;
}

// Lets every test take a room region by reference even when the room has none of that kind.
const Region& OrMissing(const Region* region) {
    return region ? *region : Missing();
}

}  // namespace

// Plan overlap is checked by the caller; this decides only by elevations and heights in
// millimetres. Example: s at 0 with height 800 and p at 800 gives sTop 800 <= 800, so no conflict;
// s at 1000 with height 500 and p at 0 with height 1500 share a top of 1500, so no conflict
// either.
bool TObjectsManager::HeightConflict(const TElementEx& s, const TElementEx& p) {
    if (s.elevation == p.elevation) return true;
    const float sTop = s.elevation + s.height, pTop = p.elevation + p.height;
    if (sTop <= p.elevation || sTop == pTop) return false;
    return true;
}

void TObjectsManager::StartDrag(TElement* catalogueElement) {
    // Any earlier preview is dropped first, so only one drag preview exists at a time.
    EndDrag();
    if (!catalogueElement) return;
    dragElement_ = std::make_unique<TElementEx>(catalogueElement);
    // The preview counts as colliding until a placement test clears it, and dragNotPlaced makes
    // the next Place or Move call position it first.
    dragElement_->colliding = true;
    dragNotPlaced = true;
}

void TObjectsManager::EndDrag() {
    dragElement_.reset();
}

float TObjectsManager::PreviewScale() const {
    // With a plan surface and a room, the room computes the scale for that surface; otherwise the
    // stored planScale is used.
    return plan_ && walls_ ? walls_->PlanScale(plan_.get()) : planScale;
}

bool TObjectsManager::PositionPreviewFirst(int x, int y) {
    // Only the first call after StartDrag takes the pointer position as is and builds the plan
    // picture; callers then return false without testing.
    if (!dragNotPlaced) return false;
    dragElement_->x = static_cast<float>(x);
    dragElement_->y = static_cast<float>(y);
    dragElement_->PlanBitmap(PreviewScale());
    dragNotPlaced = false;
    return true;
}

void TObjectsManager::MoveBy(TElementEx& element, int dx, int dy) {
    element.x += static_cast<float>(dx);
    element.y += static_cast<float>(dy);
    // Coordinates and region shift by the same whole-pixel delta, so the region stays in step with
    // x and y.
    element.MoveRegion(dx, dy);
}

const Region& TObjectsManager::Outside(const TElementEx& element) const {
    // Wall elements are tested against the outer-outside region, all others against the
    // inner-outside region.
    const bool inWall = PlacementKind(const_cast<TElementEx&>(element)) == kPlacementInWall;
    return OrMissing(inWall ? walls_->OutsideOuterRegion() : walls_->OutsideInnerRegion());
}

bool TObjectsManager::PlaceFree(int x, int y) {
    if (!walls_ || !dragElement_) return false;
    if (PositionPreviewFirst(x, y)) return false;
    TElementEx& preview = *dragElement_;
    // Deltas are truncated: pointer x 105 with preview x 100.7 gives dx 4.
    const int dx = TruncateToInt(x - preview.x), dy = TruncateToInt(y - preview.y);
    preview.colliding = false;
    const bool ok = preview.InsideRegion(OrMissing(walls_->FloorRegion()), dx, dy);
    if (!ok) preview.colliding = true;
    // The preview follows the pointer even when the test fails; only its colliding flag shows the
    // failure.
    MoveBy(preview, dx, dy);
    return ok;
}

bool TObjectsManager::PlaceInWall(int x, int y) {
    if (!walls_ || !dragElement_) return false;
    if (PositionPreviewFirst(x, y)) return false;
    TElementEx& preview = *dragElement_;
    const int dx = TruncateToInt(x - preview.x), dy = TruncateToInt(y - preview.y);
    preview.colliding = false;
    const auto [hx, hy] = preview.CollisionWith(OrMissing(walls_->OutsideOuterRegion()), nullptr, dx, dy);
    // Accepted only when neither axis hits the region beyond the walls' outer side.
    const bool ok = !hx && !hy;
    if (!ok) preview.colliding = true;
    MoveBy(preview, dx, dy);
    return ok;
}

bool TObjectsManager::MovePreview(int x, int y) {
    if (!walls_ || !dragElement_) return false;
    if (PositionPreviewFirst(x, y)) return false;
    TElementEx& preview = *dragElement_;
    const int dx = TruncateToInt(x - preview.x), dy = TruncateToInt(y - preview.y);
    const auto [hx, hy] = preview.CollisionWith(Outside(preview), nullptr, dx, dy);
    bool result;
    if (PlacementKind(preview) == kPlacementInWall) {
        // A wall element wholly inside the room stands in no wall: misplaced.
        result = preview.InsideRegion(OrMissing(walls_->FloorRegion()), dx, dy);
        // For a wall element, both the result and colliding are true when the moved preview lies
        // wholly in the floor region.
        preview.colliding = result;
    } else {
        result = !hx && !hy;
    }
    // An axis that hit is frozen, so the preview slides along an obstacle: with hx set and dx 7,
    // dy 3, only y moves.
    MoveBy(preview, hx ? 0 : dx, hy ? 0 : dy);
    return result;
}

bool TObjectsManager::TurnToNearestWall(TElementEx& element) {
    if (!walls_ || !element.PositionSet() || !std::isfinite(element.x) || !std::isfinite(element.y))
        return false;
    const IntPoint p{TruncateToInt(element.x), TruncateToInt(element.y)};
    // A segment replaces the current best only when it is more than kSnapMargin pixels nearer,
    // measured to its label point; a label point exactly at the element is skipped.
    auto nearer = [&p](TWallSegment* segment, int& best, TWallSegment*& wall) {
        const PlanPoint label = segment->LabelPoint();
        const double ddx = static_cast<double>(p.x) - label.x, ddy = static_cast<double>(p.y) - label.y;
        const double squared = ddx * ddx + ddy * ddy;
        if (squared == 0) return;
        const double d = std::sqrt(squared);
        if (best < 0 || best - d > kSnapMargin) {
            best = TruncateToInt(d);
            wall = segment;
        }
    };
    int best = -1;
    TWallSegment* w1 = nullptr;
    for (const auto& segment : walls_->segments)
        nearer(segment.get(), best, w1);
    best = -1;
    TWallSegment* w2 = nullptr;
    // The reverse pass keeps the last of near ties where the forward pass keeps the first.
    // Distances 100 for A then 80 for B give A forward and B backward, so no turn happens; only a
    // clearly nearest wall agrees.
    for (auto it = walls_->segments.rbegin(); it != walls_->segments.rend(); ++it)
        nearer(it->get(), best, w2);
    if (!w1 || w1 != w2) return false;
    // The element faces against the wall angle: 90 gives 270, 0 gives 360, which wraps to 0, and
    // 90.5 truncates to 269.
    int a = TruncateToInt(360 - w1->angle);
    if (a == 360) a = 0;
    // Returns false when the angle is already right, so callers mark nothing as changed.
    if (static_cast<float>(a) == element.angle) return false;
    element.SetAngle(static_cast<float>(a));
    // The picture and regions follow the new angle at once, so the next test sees them.
    if (element.CurrentPlanBitmap()) element.PlanBitmap(element.cachedScale);
    return true;
}

bool TObjectsManager::SnapPreviewToWall() {
    return dragElement_ && TurnToNearestWall(*dragElement_);
}

bool TObjectsManager::SnapToWall(TElementEx* element) {
    if (!element || !TurnToNearestWall(*element)) return false;
    // Only a placed element gets its model flagged; the drag preview is never flagged.
    element->modelDirty = true;
    return true;
}

bool TObjectsManager::CollidesWithElements(TElementEx* element) {
    if (!element) return false;
    for (const auto& owned : placedElements_) {
        TElementEx* other = owned.get();
        if (other == element || PlacementKind(*other) == kPlacementNoCollision) continue;
        const Region* region = other->PlacedRegion();
        if (!region) continue;
        // A zero move tests the current position; a hit counts only with a height conflict, and
        // elements without a placed region or of the no-collision kind are skipped.
        const auto [hx, hy] = element->CollisionWith(*region, other, 0, 0);
        if ((hx || hy) && HeightConflict(*element, *other)) return true;
    }
    return false;
}

bool TObjectsManager::MoveElement(TElementEx* element, int dx, int dy) {
    if (!element) return false;
    bool ok = true;
    int hitsX = 0, hitsY = 0;
    // An element already marked colliding is not tested and moves by the full delta.
    if (!element->colliding) {
        if (walls_) {
            const auto [hx, hy] = element->CollisionWith(Outside(*element), nullptr, dx, dy);
            if (hx || hy) ok = false;
            hitsX += hx;
            hitsY += hy;
        }
        // With checks off, only the room's outside region can stop the move.
        if (collisionChecksActive) {
            for (const auto& owned : placedElements_) {
                TElementEx* other = owned.get();
                if (other == element || PlacementKind(*other) == kPlacementNoCollision) continue;
                const Region* region = other->PlacedRegion();
                if (!region) continue;
                const auto [hx, hy] = element->CollisionWith(*region, other, dx, dy);
                if (!(hx || hy) || !HeightConflict(*element, *other)) continue;
                ok = false;
                hitsX += hx;
                hitsY += hy;
            }
        }
    }
    // An axis hit by any obstacle is cancelled, while the other axis still moves; ok is false
    // after any hit.
    MoveBy(*element, hitsX > 0 ? 0 : dx, hitsY > 0 ? 0 : dy);
    element->modelDirty = true;
    return ok;
}

bool TObjectsManager::IsMisplaced(TElementEx* element) {
    if (!walls_ || !element) return false;
    const Region* placed = element->PlacedRegion();
    const bool inside = placed && placed->LiesEntirelyInside(OrMissing(walls_->FloorRegion()));
    // A wall element is misplaced when it lies wholly on the floor; any other element is misplaced
    // when it does not, including when it has no placed region.
    return PlacementKind(*element) == kPlacementInWall ? inside : !inside;
}

void TObjectsManager::AttachToWalls(TElementEx* element) {
    if (!element || !walls_) return;
    TWallSegment* previous = WallOfElement(element);
    // During a drag the preview's position decides which walls the element joins.
    TElementEx& tested = dragElement_ ? *dragElement_ : *element;
    for (const auto& segment : walls_->segments) {
        const auto [hx, hy] = tested.CollisionWith(segment->PlanRegion(), nullptr, 0, 0);
        if (!(hx || hy) || segment.get() == previous) continue;
        // Listed once: a second entry would cut the same opening twice.
        if (segment->elements.IndexOf(element) < 0) segment->elements.Add(element);
        // The element leaves its previous wall only when another wall is hit; with no new hit it
        // stays where it was.
        if (previous) previous->elements.Remove(element);
    }
}

void TObjectsManager::AttachAllWallElements() {
    for (const auto& element : placedElements_)
        if (PlacementKind(*element) == kPlacementInWall) AttachToWalls(element.get());
}

TElementEx* TObjectsManager::ElementAt(int x, int y) const {
    if (!walls_) return nullptr;
    // Searched from the end of the drawing order, so the element drawn on top wins.
    for (auto it = placedElements_.rbegin(); it != placedElements_.rend(); ++it)
        if ((*it)->HitTest(x, y)) return it->get();
    return nullptr;
}

void TObjectsManager::DeselectAll() {
    for (const auto& element : placedElements_)
        element->selected = false;
    // Clears every element's flag as well as the pointer, so no stale selection remains.
    selectedElement = nullptr;
}

void TObjectsManager::Select(TElementEx* element) {
    DeselectAll();
    if (!element) return;
    element->selected = true;
    selectedElement = element;
}

}  // namespace ardelio
