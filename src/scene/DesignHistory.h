#pragma once
// The undo history of a design: the steps done and undone, where the file stands among them, and
// telling the design's observers what each step changed and what can be undone and redone.

#include <memory>
#include <vector>

namespace ardelio {

class Design;
class DesignController;
class UndoStep;

class DesignHistory {
public:
    // The history keeps at least this many steps.
    static constexpr int kLimit = 200;

    explicit DesignHistory(Design& design);
    ~DesignHistory();
    DesignHistory(const DesignHistory&) = delete;
    DesignHistory& operator=(const DesignHistory&) = delete;

    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < static_cast<int>(steps_.size()); }
    int StepsDone() const { return done_; }
    // Whether the design differs from what was last loaded, saved or made new.
    bool Unsaved() const { return done_ != savedAt_; }

    // A finished step; redo steps after the present one are dropped.
    void Record(std::unique_ptr<UndoStep> step);
    // The last step taken back, or the next done again, with the plan drawn again and the
    // observers told; false when there is none.
    bool Undo(DesignController& controller);
    bool Redo(DesignController& controller);
    // A new room or a load: the history starts again, with nothing unsaved.
    void Reset();
    void MarkSaved();
    // A design restored from a copy differs from its file whatever its history says.
    void MarkUnsaved();

private:
    void Tell(bool wasUnsaved) const;
    void RedrawPlanAfter(const UndoStep& step) const;

    Design& design_;
    std::vector<std::unique_ptr<UndoStep>> steps_;
    int done_ = 0;
    // The position that matches the file; −1 when no position does.
    int savedAt_ = 0;
};

}  // namespace ardelio
