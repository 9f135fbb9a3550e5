/*
 * Keeps recorded undo steps with a cursor, done_, that separates done steps from redoable ones,
 * and savedAt_, the cursor value that matches the file. Record, Undo and Redo move the cursor,
 * then Tell reports to every observer. Undo and Redo first redraw the plan and notify the design
 * of the step's changes.
 */
#include "scene/DesignHistory.h"

#include "scene/Design.h"
#include "scene/ObjectsManager.h"
#include "scene/UndoStep.h"

namespace ardelio {

DesignHistory::DesignHistory(Design& design) : design_(design) {}

DesignHistory::~DesignHistory() = default;

void DesignHistory::Tell(bool wasUnsaved) const {
    for (DesignObserver* observer : design_.Observers()) {
        observer->UndoChanged(CanUndo(), CanRedo());
        // Unsaved is reported only when it flipped; undo availability is sent every time.
        if (wasUnsaved != Unsaved()) observer->UnsavedChanged(Unsaved());
    }
}

void DesignHistory::RedrawPlanAfter(const UndoStep& step) const {
    // Tiles do not show on the plan.
    if (step.Changes() & (kChangeRoom | kChangeElements | kChangePlanTransform)) design_.Scene().RedrawPlan();
}

void DesignHistory::Record(std::unique_ptr<UndoStep> step) {
    const bool wasUnsaved = Unsaved();
    // Truncating to done_ drops the redo steps: 5 steps with done_ 3 keeps 3.
    steps_.resize(static_cast<std::size_t>(done_));
    // The saved position is gone when it lay among the dropped redo steps.
    if (savedAt_ > done_) savedAt_ = -1;
    steps_.push_back(std::move(step));
    ++done_;
    // Past the limit the oldest step goes and both positions shift down; a saved position of 0
    // becomes -1, so the design counts as unsaved.
    if (static_cast<int>(steps_.size()) > kLimit) {
        steps_.erase(steps_.begin());
        --done_;
        if (savedAt_ >= 0) --savedAt_;
    }
    Tell(wasUnsaved);
}

bool DesignHistory::Undo(DesignController& controller) {
    if (!CanUndo()) return false;
    const bool wasUnsaved = Unsaved();
    // The pre-decrement makes done_ index the last done step.
    UndoStep& step = *steps_[static_cast<std::size_t>(--done_)];
    step.Undo(controller);
    RedrawPlanAfter(step);
    design_.Notify(step.Changes());
    Tell(wasUnsaved);
    return true;
}

bool DesignHistory::Redo(DesignController& controller) {
    if (!CanRedo()) return false;
    const bool wasUnsaved = Unsaved();
    UndoStep& step = *steps_[static_cast<std::size_t>(done_++)];
    step.Redo(controller);
    RedrawPlanAfter(step);
    design_.Notify(step.Changes());
    Tell(wasUnsaved);
    return true;
}

void DesignHistory::Reset() {
    steps_.clear();
    done_ = 0;
    // savedAt_ equals done_ at 0, so Unsaved is false.
    savedAt_ = 0;
    for (DesignObserver* observer : design_.Observers()) {
        observer->UndoChanged(false, false);
        observer->UnsavedChanged(false);
    }
}

void DesignHistory::MarkSaved() {
    const bool wasUnsaved = Unsaved();
    savedAt_ = done_;
    if (wasUnsaved)
        for (DesignObserver* observer : design_.Observers())
            observer->UnsavedChanged(false);
}

void DesignHistory::MarkUnsaved() {
    const bool wasUnsaved = Unsaved();
    savedAt_ = -1;
    if (!wasUnsaved)
        for (DesignObserver* observer : design_.Observers())
            observer->UnsavedChanged(true);
}

}  // namespace ardelio
