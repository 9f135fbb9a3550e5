#include "app/MainWindow.h"

#include <QGridLayout>
#include <QPalette>
#include <QSplitter>
#include <QVBoxLayout>

#include "GlobalClasses/TextTable.h"
#include "app/PlanWidget.h"
#include "app/Ruler.h"
#include "app/View3DWidget.h"
#include "platform/UiHooks.h"
#include "room/RoomShapes.h"
#include "scene/ObjectsManager.h"
#include "scene/ProjectFile.h"
#include "view3d/SceneSamples.h"

namespace ardelio {

namespace {

constexpr int kRulerThickness = 24;

TRuler* MakeRuler(QWidget* parent, TRulerOrientation orientation) {
    auto* ruler = new TRuler(parent);
    ruler->SetFlat(true);
    ruler->SetBackColor(Qt::white);
    ruler->SetRulerColor(QColor(0, 0, 128));
    ruler->SetRulerOrientation(orientation);
    ruler->SetScale(1);
    return ruler;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), scene_(std::make_unique<TObjectsManager>()) {
    setWindowTitle(QString::fromStdString(Text(0)));
    drawingArea_ = new QWidget(this);
    drawingArea_->setObjectName("drawingArea");
    drawingArea_->setAutoFillBackground(true);
    QPalette palette = drawingArea_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    drawingArea_->setPalette(palette);
    setCentralWidget(drawingArea_);

    auto* layout = new QVBoxLayout(drawingArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(drawingArea_);
    layout->addWidget(splitter);

    // The plan with its rulers above and to the left.
    auto* planPanel = new QWidget(splitter);
    auto* grid = new QGridLayout(planPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    rulerTop_ = MakeRuler(planPanel, TRulerOrientation::TicksFromTop);
    rulerTop_->setFixedHeight(kRulerThickness);
    rulerLeft_ = MakeRuler(planPanel, TRulerOrientation::TicksFromLeft);
    rulerLeft_->setFixedWidth(kRulerThickness);
    plan_ = new PlanWidget(*scene_, planPanel);
    plan_->setObjectName("plan");
    plan_->onPlanRedrawn = [this] { UpdateRulers(); };
    grid->addWidget(rulerTop_, 0, 1);
    grid->addWidget(rulerLeft_, 1, 0);
    grid->addWidget(plan_, 1, 1);
    splitter->addWidget(planPanel);

    if (View3DWidget::CanShow()) {
        view3D_ = new View3DWidget(splitter);
        view3D_->onViewCreated = [this](TMyOpenGL& view) {
            scene_->AttachView(&view);
            if (scene_->HasWalls() && scene_->Walls()->Count() > 0)
                Build3D();
            else
                AddSampleRoom(view);
        };
        splitter->addWidget(view3D_);
    }
    resize(1280, 800);
}

MainWindow::~MainWindow() {
    // The view belongs to its widget: the scene lets go of it before the widgets go.
    scene_->AttachView(nullptr);
}

void MainWindow::UpdateRulers() {
    if (!scene_->HasWalls() || !scene_->Plan()) return;
    const TWalls* room = scene_->Walls();
    const PlanRange x = room->PlanRangeX(scene_->Plan()), y = room->PlanRangeY(scene_->Plan());
    for (auto [ruler, range] : {std::pair{rulerTop_, x}, std::pair{rulerLeft_, y}}) {
        ruler->SetScale(scene_->planScale);
        ruler->SetPixelsRange(-1, -1);
        ruler->SetPixelsRange(static_cast<int>(range.from), static_cast<int>(range.to));
    }
}

void MainWindow::Build3D() {
    TMyOpenGL* view = scene_->View();
    if (!view) return;
    const TWalls* room = scene_->Walls();
    view->SetTarget(-room->MaxX() / 2, room->MaxY() / 2, 0);
    scene_->BuildScene();
}

void MainWindow::ShowSampleDesign(TParametryBaz* entry) {
    scene_->LoadElementsDatabase(entry);
    BuildRoomShape(*scene_->Walls(), 0, RoomShape(0).defaults);
    plan_->EnsureSurface();
    plan_->RedrawPlan();
    // A few elements along the room's middle, as dropped from the catalogue.
    const int left = static_cast<int>(scene_->planOffsetX), top = static_cast<int>(scene_->planOffsetY);
    const float s = scene_->planScale;
    int placed = 0;
    for (TElement* element : scene_->ElementsDatabase()->Elements()) {
        const TElementDaneBazowe& data = *element->BaseData();
        if (data.placementKind == kPlacementInWall || data.restsOnOthers || placed == 4) continue;
        TElementEx* added = scene_->AddElement(element, false);
        added->x = left + s * (900 + 900 * placed);
        added->y = top + s * 1500;
        ++placed;
    }
    plan_->RedrawPlan();
    if (TMyOpenGL* view = scene_->View()) {
        // The view came up before the design: the sample room it shows makes way.
        view->ClearObjects();
        scene_->AttachView(view);
        Build3D();
    }
}

void MainWindow::ShowNewDesign() {
    plan_->RedrawPlan();
    if (TMyOpenGL* view = scene_->View()) {
        // The view may have come up before the design: what it shows makes way.
        view->ClearObjects();
        scene_->AttachView(view);
        Build3D();
    }
}

bool MainWindow::NewRoom(int shape, const std::array<int, 5>& centimetres) {
    if (shape < 0 || shape >= kRoomShapeCount) return false;
    auto room = std::make_unique<TWalls>();
    BuildRoomShape(*room, shape, centimetres);
    plan_->EnsureSurface();
    scene_->Clear();
    scene_->SetWalls(std::move(room));
    ShowNewDesign();
    return true;
}

int MainWindow::OpenProject(const std::string& path) {
    plan_->EnsureSurface();
    int code = LoadProjectFile(*scene_, path);
    if (code == kProjectOtherCatalogue &&
        Ui().ShowMessage(Text(24) + "\r\n" + Text(138), Text(12), MessageIcon::Question,
                         MessageButtons::YesNo) == MessageResult::Yes) {
        scene_->ignoreDatabaseVersion = true;
        code = LoadProjectFile(*scene_, path);
        scene_->ignoreDatabaseVersion = false;
    }
    if (code == kProjectFromNewerProgram)
        Ui().ShowMessage(Text(22) + ".\n" + Text(23), Text(12), MessageIcon::Error, MessageButtons::Ok);
    else if (code < 0 && code != kProjectOtherCatalogue)
        Ui().ShowMessage(Text(22) + ".\n" + Text(25), Text(12), MessageIcon::Error, MessageButtons::Ok);
    if (code >= 0) ShowNewDesign();
    return code;
}

}  // namespace ardelio
