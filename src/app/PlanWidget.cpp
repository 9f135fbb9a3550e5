/*
 * Shows the design's plan in a panel and turns mouse and drag-and-drop input into edits through
 * the controller. The plan is drawn into a DDXDraw surface whose present callback copies each
 * frame into frame_ and asks for a repaint; paintEvent draws that frame and, when on, the wall
 * lengths over it. A press selects or turns an element and starts holding it: StartHolding opens
 * the controller's element drag, each move past the threshold drags by the pointer's step, and
 * StopHolding closes the drag. Elements dragged in from the catalogue go through PlanElementDrop,
 * which holds the preview until the drop.
 */
#include "app/PlanWidget.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "app/CatalogueMime.h"
#include "app/WallLengths.h"
#include "catalogue/Element.h"
#include "plan2d/DDX.h"
#include "scene/Design.h"
#include "scene/DesignController.h"
#include "scene/PlanPlacement.h"

namespace ardelio {

namespace {

// A press becomes a drag once the pointer has gone this far along x or y.
constexpr int kDragThreshold = 3;

}  // namespace

PlanWidget::PlanWidget(Design& design, DesignController& controller, QWidget* parent)
    : QWidget(parent), design_(design), controller_(controller) {
    // paintEvent fills its whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    setAcceptDrops(true);
    drop_ = std::make_unique<PlanElementDrop>(design_, controller_);
}

PlanWidget::~PlanWidget() = default;

void PlanWidget::resizeEvent(QResizeEvent*) {
    MakeSurface();
    RedrawPlan();
}

void PlanWidget::EnsureSurface() {
    if (!design_.PlanSurface()) MakeSurface();
}

void PlanWidget::MakeSurface() {
    // The pixels belong to the surface, so they are copied into frame_ before the repaint is
    // scheduled.
    auto present = [this](const CanvasPixels& pixels) {
        const QImage view(pixels.bits, pixels.width, pixels.height,
                          static_cast<qsizetype>(pixels.bytesPerLine), QImage::Format_RGB32);
        frame_ = view.copy();
        update();
        return ddresult::Ok;
    };
    // Sizes are kept at 1 or more, for the widget can be 0 wide or high before it is laid out.
    design_.SetPlanSurface(std::make_unique<DDXDraw>(std::max(width(), 1), std::max(height(), 1), present));
}

void PlanWidget::RedrawPlan() {
    controller_.RedrawPlan();
    if (onPlanRedrawn) onPlanRedrawn();
}

void PlanWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    // The frame is stretched to the widget; since the surface is made at the widget's size this is
    // normally one to one.
    if (!frame_.isNull()) painter.drawImage(rect(), frame_);
    if (wallLengths_) PaintWallLengths(painter, design_);
}

void PlanWidget::SetWallLengthsShown(bool shown) {
    wallLengths_ = shown;
    update();
}

bool PlanWidget::ShowsDropPreview() const {
    return drop_->Active();
}

int PlanWidget::SelectedNumber() const {
    return SelectedElement(design_);
}

void PlanWidget::mousePressEvent(QMouseEvent* event) {
    // While an element is held the press handler is off: its release decides.
    if (holding_ || drop_->Active()) return;
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        PressLeft(at);
    else if (event->button() == Qt::RightButton)
        PressRight(at);
    update();
}

void PlanWidget::PressLeft(QPoint at) {
    const int number = ElementAtPixel(design_, at.x(), at.y());
    if (number < 0) {
        // The selection is cleared only when something, an element or a surface, is selected.
        if (SelectedNumber() >= 0 || design_.Selection().kind != SurfaceKind::None) controller_.Select({});
        RedrawPlan();
        return;
    }
    controller_.Select({SurfaceKind::Element, number, -1, {}});
    // Collision checks are paused for an element that already collides, so it can be dragged out
    // of the collision.
    controller_.PauseCollisionChecksIfColliding(number);
    StartHolding(number, at);
    pressed_ = true;
    RedrawPlan();
}

void PlanWidget::PressRight(QPoint at) {
    const int number = SelectedNumber();
    // Acts on the selected element, not on the one under the pointer; elements placed in a wall
    // are not turned.
    if (number < 0 || ElementPlacementKind(design_, number) == kPlacementInWall) return;
    // The turn and a drag that may follow it are one undo step.
    controller_.BeginElementDrag(number);
    const bool turned = controller_.TurnElement(number, true).Succeeded();
    RedrawPlan();
    // A failed turn, or one that leaves the element where it fits, closes the undo step at once.
    if (!turned || !ElementMisplaced(design_, number)) {
        controller_.EndElementDrag();
        return;
    }
    // Turned into a wall: it follows the pointer until it is released where it fits.
    rotatedOnPress_ = true;
    controller_.PauseCollisionChecksIfColliding(number);
    // The drag was begun above, so it is not begun again.
    StartHolding(number, at, false);
    pressed_ = true;
}

void PlanWidget::StartHolding(int number, QPoint at, bool beginDrag) {
    holding_ = true;
    held_ = number;
    pressAt_ = at;
    if (beginDrag) controller_.BeginElementDrag(number);
    // Moves with no button held reach the plan too: an element released where it is misplaced
    // stays on the pointer.
    setMouseTracking(true);
}

void PlanWidget::StopHolding() {
    holding_ = false;
    pressed_ = false;
    held_ = -1;
    setMouseTracking(false);
    // Ends the drag begun in StartHolding or PressRight, closing its undo step.
    controller_.EndElementDrag();
    RedrawPlan();
}

void PlanWidget::TurnSelected() {
    // Turns the held element, whatever is selected.
    const int number = held_;
    if (number < 0 || !design_.HasElement(number)) return;
    controller_.TurnElement(number, true);
    RedrawPlan();
}

void PlanWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!holding_) return;
    if (!design_.HasElement(held_)) {
        StopHolding();
        return;
    }
    const QPoint at = event->position().toPoint();
    // Press at (100,100): a move to (102,101) is ignored, one to (103,100) starts the drag with dx
    // 3, because pressAt_ is still the press point; after that pressAt_ follows each move so only
    // the step since the last move is applied.
    if (pressed_) {
        if (std::abs(at.x() - pressAt_.x()) < kDragThreshold &&
            std::abs(at.y() - pressAt_.y()) < kDragThreshold)
            return;
        pressed_ = false;
    }
    const int dx = at.x() - pressAt_.x(), dy = at.y() - pressAt_.y();
    controller_.ResumeCollisionChecksWhenFree(held_);
    controller_.DragElementBy(dx, dy);
    RedrawPlan();
    pressAt_ = at;
}

void PlanWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!holding_) return;
    if (event->button() == Qt::RightButton) {
        // While an element is held a right press is ignored, so the right release is the turn;
        // after a press that already turned it the release only clears the flag.
        if (rotatedOnPress_)
            rotatedOnPress_ = false;
        else
            TurnSelected();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A left release where the element is misplaced keeps it held and tracked.
    if (design_.HasElement(held_) && ElementMisplaced(design_, held_)) return;
    rotatedOnPress_ = false;
    StopHolding();
}

void PlanWidget::dragEnterEvent(QDragEnterEvent* event) {
    const std::optional<int> id = CatalogueId(event->mimeData(), kElementMimeType);
    // The drag is refused when it carries no element id, an element is already held, or the
    // preview cannot begin.
    if (!id || holding_ || !drop_->Begin(*id)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QPoint at = event->position().toPoint();
    drop_->Over(at.x(), at.y(), event->modifiers().testFlag(Qt::ControlModifier));
    if (onPlanRedrawn) onPlanRedrawn();
}

void PlanWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (!drop_->Active()) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    const bool allowed = drop_->Over(at.x(), at.y(), event->modifiers().testFlag(Qt::ControlModifier));
    if (onPlanRedrawn) onPlanRedrawn();
    // Ignoring the move tells Qt a drop is not allowed at this point.
    if (allowed)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PlanWidget::dragLeaveEvent(QDragLeaveEvent*) {
    // The preview is kept; only a repaint is asked for.
    update();
}

void PlanWidget::EndDropPreview() {
    drop_->End();
    update();
}

void PlanWidget::dropEvent(QDropEvent* event) {
    if (!drop_->Active()) {
        event->ignore();
        return;
    }
    const OperationResult placed = drop_->Drop();
    if (placed.Succeeded())
        event->acceptProposedAction();
    else
        event->ignore();
    // The plan is redrawn whether or not the element was placed.
    RedrawPlan();
}

}  // namespace ardelio
