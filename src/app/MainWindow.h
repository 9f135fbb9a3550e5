#pragma once

#include <QMainWindow>

#include <array>
#include <memory>
#include <string>

#include "scene/Design.h"

namespace ardelio {

class DesignController;
class PlanWidget;
class TParametryBaz;
class TRuler;
class View3DWidget;

class MainWindow : public QMainWindow, private DesignObserver {
    Q_OBJECT
public:
    explicit MainWindow(DesignServices services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* DrawingArea() const { return drawingArea_; }
    // The 3D view beside the plan; none where OpenGL widgets cannot live.
    View3DWidget* View3D() const { return view3D_; }
    PlanWidget* Plan() const { return plan_; }
    TRuler* RulerTop() const { return rulerTop_; }
    TRuler* RulerLeft() const { return rulerLeft_; }
    Design& GetDesign() { return *design_; }
    DesignController& Controller() { return *controller_; }

    // The elements catalogue of the entry for the design.
    bool UseElementsCatalogue(TParametryBaz* entry);
    // A new room of the editor's shape and entries (centimetres), shown on the plan and in 3D.
    bool NewRoom(int shape, const std::array<int, 5>& centimetres);
    // Loads a project; the load's result code.
    int OpenProject(const std::string& path);
    // Loads the elements catalogue of the entry and shows the default rectangular room with a few
    // of its elements on the plan and in 3D.
    void ShowSampleDesign(TParametryBaz* entry);

private:
    void RoomChanged() override;
    void PlanTransformChanged() override;
    void ElementsChanged() override;
    void UpdateRulers();
    void Build3D();

    // Declared first: the widgets below borrow them and go before them.
    std::unique_ptr<Design> design_;
    std::unique_ptr<DesignController> controller_;
    QWidget* drawingArea_ = nullptr;
    PlanWidget* plan_ = nullptr;
    TRuler* rulerTop_ = nullptr;
    TRuler* rulerLeft_ = nullptr;
    View3DWidget* view3D_ = nullptr;
};

}  // namespace ardelio
