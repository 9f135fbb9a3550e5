#pragma once
// One step of a design's undo history: what an operation changed, and how to take it back and do
// it again.

namespace ardelio {

class DesignController;

class UndoStep {
public:
    virtual ~UndoStep() = default;
    virtual void Undo(DesignController& controller) = 0;
    virtual void Redo(DesignController& controller) = 0;
    // What observers are told after either (DesignChange flags).
    virtual unsigned Changes() const = 0;
};

}  // namespace ardelio
