#include "app/MainWindow.h"

#include <QGridLayout>
#include <QPalette>
#include <QSplitter>
#include <QVBoxLayout>

#include "GlobalClasses/TextTable.h"
#include "app/PlanWidget.h"
#include "app/Ruler.h"
#include "app/View3DWidget.h"
#include "catalogue/ElemBase.h"
#include "platform/UiHooks.h"
#include "scene/DesignController.h"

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

MainWindow::MainWindow(DesignServices services, QWidget* parent)
    : QMainWindow(parent),
      design_(std::make_unique<Design>(services)),
      controller_(std::make_unique<DesignController>(*design_)) {
    design_->Subscribe(this);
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
    plan_ = new PlanWidget(*design_, *controller_, planPanel);
    plan_->setObjectName("plan");
    plan_->onPlanRedrawn = [this] { UpdateRulers(); };
    grid->addWidget(rulerTop_, 0, 1);
    grid->addWidget(rulerLeft_, 1, 0);
    grid->addWidget(plan_, 1, 1);
    splitter->addWidget(planPanel);

    if (View3DWidget::CanShow()) {
        view3D_ = new View3DWidget(splitter);
        view3D_->onViewCreated = [this](TMyOpenGL& view) {
            design_->AttachView(&view);
            if (design_->HasRoom()) Build3D();
        };
        splitter->addWidget(view3D_);
    }
    resize(1280, 800);
}

MainWindow::~MainWindow() {
    design_->Unsubscribe(this);
    // The view belongs to its widget: the design lets go of it before the widgets go.
    design_->AttachView(nullptr);
}

void MainWindow::RoomChanged() {
    UpdateRulers();
}

void MainWindow::PlanTransformChanged() {
    UpdateRulers();
}

void MainWindow::ElementsChanged() {
    if (plan_) plan_->update();
}

void MainWindow::UpdateRulers() {
    if (!design_->HasRoom() || !design_->PlanSurface() || !rulerTop_) return;
    const float scale = design_->Plan().scale;
    for (auto [ruler, span] :
         {std::pair{rulerTop_, design_->PlanSpanX()}, std::pair{rulerLeft_, design_->PlanSpanY()}}) {
        ruler->SetScale(scale);
        ruler->SetPixelsRange(-1, -1);
        ruler->SetPixelsRange(static_cast<int>(span.from), static_cast<int>(span.to));
    }
}

void MainWindow::Build3D() {
    if (!design_->View()) return;
    controller_->Build3D(true);
}

bool MainWindow::UseElementsCatalogue(TParametryBaz* entry) {
    return controller_->UseElementsCatalogue(entry).Succeeded();
}

bool MainWindow::NewRoom(int shape, const std::array<int, 5>& centimetres) {
    plan_->EnsureSurface();
    if (!controller_->NewRoom(shape, centimetres).Succeeded()) return false;
    plan_->RedrawPlan();
    if (design_->View()) Build3D();
    return true;
}

int MainWindow::OpenProject(const std::string& path) {
    plan_->EnsureSurface();
    OperationResult loaded = controller_->LoadProject(path);
    if (loaded.value == DesignController::kLoadOtherCatalogue &&
        Ui().ShowMessage(loaded.reason, Text(12), MessageIcon::Question, MessageButtons::YesNo) ==
            MessageResult::Yes)
        loaded = controller_->LoadProject(path, true);
    if (!loaded.Succeeded() && loaded.value != DesignController::kLoadOtherCatalogue)
        Ui().ShowMessage(loaded.reason, Text(12), MessageIcon::Error, MessageButtons::Ok);
    const int code = loaded.value;
    if (code < 0) return code;
    plan_->RedrawPlan();
    if (design_->View()) Build3D();
    return code;
}

void MainWindow::ShowSampleDesign(TParametryBaz* entry) {
    UseElementsCatalogue(entry);
    NewRoom(0, DesignController::ShapeDefaults(0));
    // A few elements along the room's middle, as dropped from the catalogue.
    const TElemBase* catalogue = design_->ElementsCatalogue();
    if (!catalogue) return;
    const double thickness = design_->Plan().thickness;
    int placed = 0;
    for (TElement* element : catalogue->Elements()) {
        const TElementDaneBazowe& data = *element->BaseData();
        if (data.placementKind == kPlacementInWall || data.restsOnOthers || placed == 4) continue;
        FreePlacement placement{
            data.ID, {thickness + 900.0 * (placed + 1), thickness + 1500}, 0.0f, {}, true};
        if (controller_->PlaceElement(placement).Succeeded()) ++placed;
    }
    controller_->ForgetHistory();
    plan_->RedrawPlan();
    if (design_->View()) Build3D();
}

}  // namespace ardelio
