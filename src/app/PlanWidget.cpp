#include "app/PlanWidget.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "app/WallLengths.h"
#include "plan2d/DDX.h"
#include "scene/Design.h"
#include "scene/DesignController.h"

namespace ardelio {

PlanWidget::PlanWidget(Design& design, DesignController& controller, QWidget* parent)
    : QWidget(parent), design_(design), controller_(controller) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
}

void PlanWidget::resizeEvent(QResizeEvent*) {
    MakeSurface();
    RedrawPlan();
}

void PlanWidget::EnsureSurface() {
    if (!design_.PlanSurface()) MakeSurface();
}

void PlanWidget::MakeSurface() {
    auto present = [this](const CanvasPixels& pixels) {
        const QImage view(pixels.bits, pixels.width, pixels.height,
                          static_cast<qsizetype>(pixels.bytesPerLine), QImage::Format_RGB32);
        frame_ = view.copy();
        update();
        return ddresult::Ok;
    };
    design_.SetPlanSurface(std::make_unique<DDXDraw>(std::max(width(), 1), std::max(height(), 1), present));
}

void PlanWidget::RedrawPlan() {
    controller_.RedrawPlan();
    if (onPlanRedrawn) onPlanRedrawn();
}

void PlanWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!frame_.isNull()) painter.drawImage(rect(), frame_);
    if (wallLengths_) PaintWallLengths(painter, design_);
}

void PlanWidget::SetWallLengthsShown(bool shown) {
    wallLengths_ = shown;
    update();
}

}  // namespace ardelio
