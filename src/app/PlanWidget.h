#pragma once
// The plan panel: gives the design a plan surface of the panel's size and shows every frame the
// surface presents. A new size makes a new surface and redraws the plan; the elements keep their
// places in the room.

#include <QImage>
#include <QWidget>

#include <functional>

namespace ardelio {

class Design;
class DesignController;

class PlanWidget : public QWidget {
    Q_OBJECT
public:
    PlanWidget(Design& design, DesignController& controller, QWidget* parent = nullptr);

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void MakeSurface();

    Design& design_;
    DesignController& controller_;
    QImage frame_;
    bool wallLengths_ = true;
};

}  // namespace ardelio
