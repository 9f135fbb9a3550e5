#pragma once
// The plan panel: gives the design a plan surface of the panel's size and shows every frame the
// surface presents. A new size makes a new surface and redraws the plan; the elements keep their
// places in the room.
//
// The mouse: a left press on an element selects it and drags it (after 3 pixels), one undo step
// per drag; a release where it is misplaced keeps it on the pointer. The right button turns the
// selected element by 15° (never a door or window); a turn that leaves it misplaced puts it on the
// pointer. Elements dragged from the catalogue list show a preview and are placed on the drop;
// Ctrl places freely instead of turning to the nearest wall.

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

namespace ardelio {

class Design;
class DesignController;
class PlanElementDrop;

class PlanWidget : public QWidget {
    Q_OBJECT
public:
    PlanWidget(Design& design, DesignController& controller, QWidget* parent = nullptr);
    ~PlanWidget() override;

    // The last frame presented.
    const QImage& Frame() const { return frame_; }
    // Called after every redraw of the plan (the rulers follow it).
    std::function<void()> onPlanRedrawn;
    void RedrawPlan();
    // A plan surface of the panel's present size for the design, when it has none yet.
    void EnsureSurface();
    // The length of each wall written along it, in centimetres.
    void SetWallLengthsShown(bool shown);
    bool WallLengthsShown() const { return wallLengths_; }
    // Whether an element is held by the pointer (pressed on, or left where it was misplaced).
    bool HoldsElement() const { return holding_; }
    // The element number held, -1 when none.
    int HeldElement() const { return holding_ ? held_ : -1; }
    // Whether a preview of an element dragged from the catalogue list is on the plan.
    bool ShowsDropPreview() const;
    // The drag from the elements list ended (dropped anywhere, or cancelled): its preview goes.
    // Leaving the plan keeps it, for the pointer may come back.
    void EndDropPreview();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void MakeSurface();
    void PressLeft(QPoint at);
    void PressRight(QPoint at);
    // The element follows the pointer; its drag begins unless one already has.
    void StartHolding(int number, QPoint at, bool beginDrag = true);
    void StopHolding();
    void TurnSelected();
    int SelectedNumber() const;

    Design& design_;
    DesignController& controller_;
    QImage frame_;
    bool wallLengths_ = true;

    // A press-drag: the element held, where the last move was applied, and whether the press has
    // not yet moved 3 pixels.
    bool holding_ = false;
    int held_ = -1;
    QPoint pressAt_;
    bool pressed_ = false;
    // A right press turned the element into a misplaced one and put it on the pointer: the right
    // button's release is then no turn of its own.
    bool rotatedOnPress_ = false;
    std::unique_ptr<PlanElementDrop> drop_;
};

}  // namespace ardelio
