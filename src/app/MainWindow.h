#pragma once

#include <QMainWindow>

#include <array>
#include <memory>
#include <string>

namespace ardelio {

class PlanWidget;
class TObjectsManager;
class TParametryBaz;
class TRuler;
class View3DWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* DrawingArea() const { return drawingArea_; }
    // The 3D view beside the plan; none where OpenGL widgets cannot live.
    View3DWidget* View3D() const { return view3D_; }
    PlanWidget* Plan() const { return plan_; }
    TRuler* RulerTop() const { return rulerTop_; }
    TRuler* RulerLeft() const { return rulerLeft_; }
    TObjectsManager& Scene() { return *scene_; }

    // Loads the elements catalogue of the entry and shows the default rectangular room with a few
    // of its elements on the plan and in 3D.
    void ShowSampleDesign(TParametryBaz* entry);

    // Replaces the design by a new room of the room editor's shape and entries (centimetres);
    // false for an unknown shape, which changes nothing.
    bool NewRoom(int shape, const std::array<int, 5>& centimetres);
    // Loads a project file as the open command does, with its questions and messages; the load's
    // result code (below 0: the design stays as it was).
    int OpenProject(const std::string& path);

private:
    void UpdateRulers();
    void Build3D();
    void ShowNewDesign();

    // Declared first: the widgets below borrow it and go before it.
    std::unique_ptr<TObjectsManager> scene_;
    QWidget* drawingArea_ = nullptr;
    PlanWidget* plan_ = nullptr;
    TRuler* rulerTop_ = nullptr;
    TRuler* rulerLeft_ = nullptr;
    View3DWidget* view3D_ = nullptr;
};

}  // namespace ardelio
