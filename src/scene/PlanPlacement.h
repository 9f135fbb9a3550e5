#pragma once
// The plan's side of placing an element dragged from the catalogue list: a preview that follows
// the pointer (free, snapped to the nearest wall, or set into a wall), whether a drop is allowed
// where it stands, and the drop itself as one operation of the controller.

#include "scene/DesignController.h"

namespace ardelio {

class TElement;

class PlanElementDrop {
public:
    PlanElementDrop(Design& design, DesignController& controller);
    ~PlanElementDrop();
    PlanElementDrop(const PlanElementDrop&) = delete;
    PlanElementDrop& operator=(const PlanElementDrop&) = delete;

    // Starts the preview of the catalogue element; false when the catalogue has no such element
    // or it has no plan picture (it cannot be placed on the plan).
    bool Begin(int catalogueId);
    bool Active() const { return element_ != nullptr; }
    // The pointer over plan pixel (x, y); free: Ctrl held (ignored for doors and windows).
    // True when a drop there is allowed.
    bool Over(int x, int y, bool free);
    bool DropAllowed() const { return dropAllowed_; }
    // Places the element where the preview stands when the drop is allowed; the result of the
    // placement (its value is the new element's number), refused otherwise. The preview ends.
    OperationResult Drop();
    // The preview goes (the drag left the plan or was cancelled).
    void End();

private:
    Design& design_;
    DesignController& controller_;
    TElement* element_ = nullptr;
    bool placed_ = false;
    bool dropAllowed_ = false;
};

// The element whose plan picture covers plan pixel (x, y), the top one where several do; -1 when
// none does.
int ElementAtPixel(const Design& design, int x, int y);
// The element selected on the plan, -1 when none is.
int SelectedElement(const Design& design);

// Whether the element stands misplaced (outside the room, or a door or window not in a wall).
bool ElementMisplaced(Design& design, int number);
// The element's placement kind (0 when it has none or is not there).
int ElementPlacementKind(const Design& design, int number);

}  // namespace ardelio
