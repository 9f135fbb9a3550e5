/*
 * Builds the main window and routes its commands, the design's change reports and the background
 * work's state to the widgets. Commands are QActions created once under fixed object names:
 * Action() finds them for the menus, the toolbar and the mode switches, and each carries the
 * resources it changes, so EnableCommand and HoldBackCommands can combine what a mode wants with
 * what running work holds. SwitchTo3D and SwitchToPlan swap the stacked drawing page, the
 * toolbar's commands and the visible commands; 3D mode also adds an application-wide key filter.
 * The design calls observer methods such as RoomChanged and SelectionChanged, which repaint the
 * plan, the rulers and the 3D view, while project and room operations go through the
 * DesignController and then refresh the plan, the 3D scene, the title and the commands. Function
 * members such as chooseFile, askUnsaved, openUrl and runRoomEditor take the place of the dialogs
 * when set.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

#include "GlobalClasses/TextTable.h"
#include "app/CataloguePanel.h"
#include "app/ElementsTree.h"
#include "app/PlanWidget.h"
#include "app/ProgramIcon.h"
#include "app/RecentProjectsMenu.h"
#include "app/RoomEditor.h"
#include "app/Ruler.h"
#include "app/TilePropertiesDialog.h"
#include "app/ToolbarIcons.h"
#include "app/UiSupport.h"
#include "app/View3DWindow.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/Tile.h"
#include "catalogue/TilesDBLoader.h"
#include "net/NetModule.h"
#include "platform/RecentProjects.h"
#include "platform/Settings.h"
#include "platform/UiHooks.h"
#include "report/ReportFormat.h"
#include "scene/DesignController.h"
#include "view3d/MyOpenGLParameters.h"

namespace ardelio {

namespace {

// Fixed pixel sizes of the window's strips. The header's mode pictures are sized from
// kHeaderHeight: 44 - 8 = 36 pixels square.
constexpr int kRulerThickness = 24;
constexpr int kHeaderHeight = 44;
constexpr int kLeftColumnWidth = 220;
constexpr int kCataloguePanelHeight = 190;
// Where the logo and the header's pictures lead; the setting [ui] partnerPage changes it.
constexpr const char* kDefaultPartnerPage = "https://ardelio.example/";
const QColor kFootColour{0xC5, 0x26, 0x20};

// The ruler starts at scale 1; UpdateRulers later gives it the plan's scale and pixel span.
TRuler* MakeRuler(QWidget* parent, TRulerOrientation orientation) {
    auto* ruler = new TRuler(parent);
    ruler->SetFlat(true);
    ruler->SetBackColor(Qt::white);
    ruler->SetRulerColor(QColor(0, 0, 128));
    ruler->SetRulerOrientation(orientation);
    ruler->SetScale(1);
    return ruler;
}

// The background of a part of the window; on a dark one its texts are white.
void Fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    // lightness is the HSL value from 0 to 255. The foot colour C5 26 20 gives (197 + 32) / 2 =
    // 114, below 128, so the foot's labels are white.
    if (colour.lightness() < 128) palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
}

// A picture of the header or the left column that reacts to a click.
QToolButton* ImageButton(QWidget* parent, const char* name, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A label that reports clicks (the foot strip).
class ClickableStrip : public QWidget {
public:
    using QWidget::QWidget;
    // Left empty, a click calls nothing.
    std::function<void()> clicked;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Only a released left button counts as a click.
        if (event->button() == Qt::LeftButton && clicked) clicked();
    }
};

}  // namespace

MainWindow::MainWindow(DesignServices services, QWidget* parent)
    : QMainWindow(parent),
      design_(std::make_unique<Design>(services)),
      controller_(std::make_unique<DesignController>(*design_)) {
    // The window observes the design from here on; the destructor unsubscribes it before the
    // widgets go.
    design_->Subscribe(this);
    // This thread runs the window: a tile picture still being written is left to a later read.
    TTile::SetRetryWaitsOnThisThread(false);
    setObjectName("TMainForm1");
    work_ = std::make_unique<BackgroundWork>();
    // Each change of the background work first re-checks every command against the resources in
    // use, then updates the foot strip's cancel and retry controls.
    connect(work_.get(), &BackgroundWork::changed, this, [this] {
        HoldBackCommands();
        ShowWork();
    });
    // The actions come first because the menus and the mode setup below look them up by name.
    CreateActions();

    auto* body = new QWidget(this);
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(CreateHeader());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    middle->addWidget(CreateLeftColumn());
    auto* centre = new QVBoxLayout;
    centre->setSpacing(0);
    auto* drawingRow = new QHBoxLayout;
    drawingRow->setSpacing(0);
    drawingRow->addWidget(CreateDrawingArea(), 1);
    drawingRow->addWidget(CreateToolbar());
    centre->addLayout(drawingRow, 1);
    catalogueArea_ = new QWidget(body);
    catalogueArea_->setObjectName("cataloguePanel");
    catalogueArea_->setFixedHeight(kCataloguePanelHeight);
    Fill(catalogueArea_, QColor(0xEF, 0xEF, 0xEF));
    auto* catalogueLayout = new QVBoxLayout(catalogueArea_);
    catalogueLayout->setContentsMargins(0, 0, 0, 0);
    catalogue_ = new CataloguePanel(*design_, *controller_, catalogueArea_);
    catalogueLayout->addWidget(catalogue_);
    centre->addWidget(catalogueArea_);
    // elementsTree_ exists since CreateLeftColumn ran above; choosing a group fills the catalogue
    // list with that group's elements.
    connect(elementsTree_, &ElementsTree::groupChosen, catalogue_, &CataloguePanel::ShowGroupElements);
    connect(catalogue_, &CataloguePanel::tileDetailsRequested, this,
            [this](TTile* tile) { TTilePropertiesForm1::Run(this, tile); });
    // A right-click on the list goes to UserElementMenu with the position in the list's own
    // coordinates.
    catalogue_->ElementList()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(catalogue_->ElementList(), &QWidget::customContextMenuRequested, this,
            &MainWindow::UserElementMenu);
    connect(catalogue_, &CataloguePanel::elementDragEnded, this, [this] { plan_->EndDropPreview(); });
    // An id the catalogue does not know, or no catalogue at all, clears the info panel.
    connect(catalogue_, &CataloguePanel::elementChosen, this, [this](int id) {
        const TElemBase* catalogue = design_->ElementsCatalogue();
        TElement* element = catalogue ? catalogue->FindElement(id) : nullptr;
        ShowElementInfo(element ? element->BaseData() : nullptr);
    });
    middle->addLayout(centre, 1);
    outer->addLayout(middle, 1);
    outer->addWidget(CreateFoot());
    setCentralWidget(body);
    CreateMenus();

    // ShowPlanCommands needs the toolbar buttons and ShowMode the header pictures, so both run
    // after every part exists. UpdateCommands then sets the checks and enabled states from the
    // design.
    ShowPlanCommands();
    ShowMode(Mode::Plan);
    NameControls(this);
    UpdateTitle();
    UpdateCommands();
    resize(1280, 800);
}

MainWindow::~MainWindow() {
    // Background work stops before anything else is torn down. The event filter is removed only
    // when 3D mode installed it.
    work_->Shutdown();
    if (keysInstalled_) qApp->removeEventFilter(this);
    design_->Unsubscribe(this);
    // The view belongs to its widget: the design lets go of it before the widgets go.
    design_->AttachView(nullptr);
    // The widgets look at the design (the panel observes it, the view's objects wear its layers),
    // and the design is a member, which goes before the base class deletes its children.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Deleting the direct children also deletes their own children. The list is a copy, so each
    // deletion leaves it unchanged while qDeleteAll walks it.
    qDeleteAll(children);
}

// ---- building the window ----

namespace {

// What a command changes and whether its own state enables it, kept with the action.
constexpr const char* kChangesProperty = "changes";
constexpr const char* kWantedProperty = "wanted";

Resource ChangesOf(const QAction* action) {
    // AddAction stores the value as unsigned; an action without the property reads as 0.
    return static_cast<Resource>(action->property(kChangesProperty).toUInt());
}

bool Wanted(const QAction* action) {
    // An action whose wanted state was never set counts as wanted, so HoldBackCommands enables it
    // whenever its resources are free.
    const QVariant wanted = action->property(kWantedProperty);
    return !wanted.isValid() || wanted.toBool();
}

}  // namespace

QAction* MainWindow::AddAction(const char* name, Resource changes, const QString& text, const QString& hint,
                               const QKeySequence& shortcut, void (MainWindow::*handler)()) {
    // The action belongs to the window and is added to it, so its shortcut works in the window and
    // Action() finds it by object name.
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setProperty(kChangesProperty, static_cast<unsigned>(changes));
    if (!hint.isEmpty()) action->setToolTip(hint);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // A null handler leaves the action unconnected; empty hints and shortcuts stay unset.
    if (handler) connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
}

void MainWindow::CreateActions() {
    // The object names given here are the keys used by Action(), the menus, the toolbar lists and
    // the mode switches. A renamed action must be renamed in all of them.
    auto icon = [](QAction* action, Pictogram pictogram) { action->setIcon(PictogramIcon(pictogram)); };
    icon(AddAction("NewRoom", Resource::Design | Resource::ElementsCatalogue, UiText(152), UiText(26),
                   QKeySequence::New, &MainWindow::NewRoomCommand),
         Pictogram::NewRoom);
    QAction* collision = AddAction("SetCollisionMode", Resource::Design, UiText(28), UiText(28), Qt::Key_F2,
                                   &MainWindow::CollisionModeCommand);
    collision->setCheckable(true);
    icon(AddAction("DeleteElement", Resource::Design, UiText(27), UiText(27), Qt::Key_Delete,
                   &MainWindow::DeleteElementCommand),
         Pictogram::DeleteElement);
    icon(AddAction("SaveGLBitmap", Resource::None, UiText(90), UiText(32), {},
                   &MainWindow::SaveGLBitmapCommand),
         Pictogram::SaveView);
    icon(AddAction("Photo3D", Resource::None, UiText(1100), UiText(1101), QKeySequence(Qt::CTRL | Qt::Key_P),
                   &MainWindow::PhotoCommand),
         Pictogram::Photo);
    QAction* mirror = AddAction("MirroOnTheFloorMode", Resource::None, UiText(148), {}, Qt::Key_F4,
                                &MainWindow::MirrorCommand);
    // Checked from the start, so the view gets the floor mirror when it is created, since
    // onViewCreated reads this check.
    mirror->setCheckable(true);
    mirror->setChecked(true);
    icon(
        AddAction("SelectedUp", Resource::Design, UiText(36), UiText(36), {}, &MainWindow::SelectedUpCommand),
        Pictogram::RaiseElement);
    icon(AddAction("SelectedDown", Resource::Design, UiText(37), UiText(37), {},
                   &MainWindow::SelectedDownCommand),
         Pictogram::LowerElement);
    QAction* trackLines = AddAction("TrackLinesState1", Resource::Design, UiText(151), {}, Qt::Key_F9,
                                    &MainWindow::TrackLinesCommand);
    trackLines->setCheckable(true);
    icon(AddAction("KafleProperties1", Resource::Design, UiText(38), UiText(38), {},
                   &MainWindow::TilePropertiesCommand),
         Pictogram::TileSettings);
    icon(AddAction("ZoomGLOut", Resource::None, UiText(39), UiText(39), {}, &MainWindow::ZoomOutCommand),
         Pictogram::ZoomOut);
    icon(AddAction("ZoomGLIn", Resource::None, UiText(40), UiText(40), {}, &MainWindow::ZoomInCommand),
         Pictogram::ZoomIn);
    constexpr int kFitViewText = 1059;
    AddAction("FitView", Resource::None, UiText(kFitViewText), UiText(kFitViewText), Qt::Key_Home,
              &MainWindow::FitRoomToView);
    icon(AddAction("Raport1", Resource::None, UiText(29), UiText(29), {}, &MainWindow::ReportCommand),
         Pictogram::Report);
    AddAction("ReflectionUp1", Resource::None, UiText(149), {}, Qt::Key_F5, &MainWindow::ReflectionUpCommand);
    AddAction("ReflectionDown1", Resource::None, UiText(150), {}, Qt::Key_F6,
              &MainWindow::ReflectionDownCommand);
    icon(AddAction("SaveProject1", Resource::None, UiText(17), UiText(31), QKeySequence(Qt::CTRL | Qt::Key_S),
                   &MainWindow::SaveProjectCommand),
         Pictogram::SaveProject);
    icon(AddAction("LoadProject1", Resource::Design | Resource::ElementsCatalogue, UiText(20), UiText(30),
                   QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::LoadProjectCommand),
         Pictogram::LoadProject);
    icon(AddAction("Save2DBitmap", Resource::None, UiText(21), UiText(32), {},
                   &MainWindow::Save2DBitmapCommand),
         Pictogram::SaveView);
    AddAction("ImportModel1", Resource::ElementsCatalogue, UiText(1013), UiText(1014), {},
              &MainWindow::ImportModelCommand);
    constexpr int kExportText = 1090, kExportHint = 1091;
    AddAction("ExportGltf", Resource::None, UiText(kExportText), UiText(kExportHint), {},
              &MainWindow::ExportGltfCommand);
    icon(AddAction("Info3D", Resource::None, UiText(41), UiText(41), Qt::Key_F1, &MainWindow::HelpCommand),
         Pictogram::Help);
    AddAction("RenderInfo1", Resource::None, UiText(153), {}, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I),
              &MainWindow::RenderInfoCommand);
    AddAction("SelectedTile3DLayerDelete1", Resource::Design, UiText(159), {}, {},
              &MainWindow::DeleteSingleTileCommand);
    AddAction("IgnoreProjectDBVersion1", Resource::None, UiText(158), {},
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), &MainWindow::IgnoreDatabaseVersionCommand);
    icon(AddAction("Undo", Resource::Design, UiText(142), UiText(142), QKeySequence(Qt::CTRL | Qt::Key_Z),
                   &MainWindow::UndoCommand),
         Pictogram::Undo);
    icon(AddAction("Redo", Resource::Design, UiText(143), UiText(143),
                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainWindow::RedoCommand),
         Pictogram::Redo);
    QAction* lengths =
        AddAction("WallLengths", Resource::None, UiText(147), {}, {}, &MainWindow::WallLengthsCommand);
    lengths->setCheckable(true);
    lengths->setChecked(true);
    QAction* planMode =
        AddAction("PlanMode", Resource::None, UiText(145), UiText(82), {}, &MainWindow::PlanModeCommand);
    planMode->setIcon(PictogramIcon(Pictogram::PlanMode));
    QAction* view3DMode =
        AddAction("View3DMode", Resource::None, UiText(146), UiText(82), {}, &MainWindow::View3DModeCommand);
    view3DMode->setIcon(PictogramIcon(Pictogram::View3DMode));
    AddAction("About", Resource::None, UiText(154), {}, {}, &MainWindow::AboutCommand);
    AddAction("Quit", Resource::None, UiText(144), {}, QKeySequence(Qt::CTRL | Qt::Key_Q),
              &MainWindow::QuitCommand);
    // WindowShortcut lets each shortcut fire while any widget of this window has the focus.
    for (QAction* action : actions())
        action->setShortcutContext(Qt::WindowShortcut);
}

QAction* MainWindow::Action(const QString& name) const {
    // Linear search by object name, with null for an unknown name. The names passed by
    // EnableCommand, AssignToolbar and the mode switches must be ones created in CreateActions,
    // since they use the result directly.
    for (QAction* action : actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

QToolButton* MainWindow::ToolbarButton(int number) const {
    // Buttons are numbered from 1; 0, or anything above kToolbarButtons, gives null.
    if (number < 1 || number > kToolbarButtons) return nullptr;
    return toolbarButtons_[static_cast<std::size_t>(number - 1)];
}

QWidget* MainWindow::CreateHeader() {
    auto* header = new QWidget(this);
    header->setObjectName("headerStrip");
    header->setFixedHeight(kHeaderHeight);
    Fill(header, kHeaderColour);
    // The header's light pictures stay visible under the pointer: a hover only lightens the red.
    header->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 45);"
                       " border-radius: 6px; }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 2, 4, 2);
    // The program's name opens the partner's page, as the logo does.
    QToolButton* title = ImageButton(header, "ImageST", UiText(95));
    title->setText(UiText(0));
    title->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    title->setFont(font);
    QPalette white = title->palette();
    white.setColor(QPalette::ButtonText, Qt::white);
    title->setPalette(white);
    connect(title, &QToolButton::clicked, this, &MainWindow::OpenPartnerPage);
    row->addWidget(title);
    row->addStretch(1);
    auto modeImage = [&](const char* name) {
        QToolButton* button = ImageButton(header, name, UiText(82));
        button->setIconSize(QSize(kHeaderHeight - 8, kHeaderHeight - 8));
        row->addWidget(button);
        return button;
    };
    // Image8 is the plan's picture and Image6 the 3D one. ShowMode gives them their icons, so both
    // stay blank until the constructor calls it.
    QToolButton* plan = modeImage("Image8");
    QToolButton* view3D = modeImage("Image6");
    plan->setAccessibleName(UiText(145));
    view3D->setAccessibleName(UiText(146));
    connect(plan, &QToolButton::clicked, this, &MainWindow::SwitchToPlan);
    connect(view3D, &QToolButton::clicked, this, &MainWindow::SwitchTo3D);
    planImage_ = plan;
    view3DImage_ = view3D;
    row->addSpacing(24);
    QToolButton* minimise = ImageButton(header, "MinimizeButtonPanel1", {});
    minimise->setIcon(PictogramIcon(Pictogram::Minimise, true));
    minimise->setAccessibleName("_");
    connect(minimise, &QToolButton::clicked, this, &QWidget::showMinimized);
    QToolButton* close = ImageButton(header, "CloseButtonPanel1", UiText(137));
    close->setIcon(PictogramIcon(Pictogram::Close, true));
    // Closing goes through closeEvent and its questions, as Quit does.
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    row->addWidget(minimise);
    row->addWidget(close);
    minimiseImage_ = minimise;
    closeImage_ = close;
    return header;
}

QWidget* MainWindow::CreateLeftColumn() {
    leftColumn_ = new QWidget(this);
    leftColumn_->setObjectName("leftColumn");
    leftColumn_->setFixedWidth(kLeftColumnWidth);
    Fill(leftColumn_, kPanelGrey);
    auto* column = new QVBoxLayout(leftColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QToolButton* logo = ImageButton(leftColumn_, "LogoImage1", UiText(95));
    logo->setIcon(QIcon(ProgramIcon(64)));
    logo->setIconSize(QSize(56, 56));
    logo->setText(UiText(0));
    logo->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont logoFont = logo->font();
    logoFont.setBold(true);
    logoFont.setPointSizeF(logoFont.pointSizeF() * 1.3);
    logo->setFont(logoFont);
    QPalette logoPalette = logo->palette();
    logoPalette.setColor(QPalette::ButtonText, Qt::white);
    logo->setPalette(logoPalette);
    logo->setMinimumHeight(72);
    logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(logo, &QToolButton::clicked, this, &MainWindow::OpenPartnerPage);
    column->addWidget(logo);

    // The elements column is hidden in 3D mode and shown again on the plan; the info panel below
    // it stays in both modes.
    elementsColumn_ = new QWidget(leftColumn_);
    elementsColumn_->setObjectName("Panel7");
    auto* elements = new QVBoxLayout(elementsColumn_);
    elements->setContentsMargins(4, 0, 4, 4);
    constexpr int kFurnitureText = 1058;
    auto* heading = new QLabel(UiText(kFurnitureText), elementsColumn_);
    heading->setObjectName("elementsHeading");
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    elements->addWidget(heading);
    elementsTree_ = new ElementsTree(elementsColumn_);
    elementsTree_->setObjectName("ElementsTree1");
    elements->addWidget(elementsTree_, 1);
    // Focus given to the column goes to its tree.
    elementsColumn_->setFocusProxy(elementsTree_);
    column->addWidget(elementsColumn_, 1);

    infoPanel_ = new QWidget(leftColumn_);
    infoPanel_->setObjectName("InfoPanel1");
    auto* info = new QVBoxLayout(infoPanel_);
    info->setContentsMargins(4, 4, 4, 4);
    elementInfo_ = new QPlainTextEdit(infoPanel_);
    elementInfo_->setObjectName("Memo1");
    elementInfo_->setReadOnly(true);
    elementInfo_->setAccessibleName(UiText(84));
    elementInfo_->setMaximumHeight(180);
    info->addWidget(elementInfo_);
    column->addWidget(infoPanel_);
    return leftColumn_;
}

QWidget* MainWindow::CreateDrawingArea() {
    drawingArea_ = new QWidget(this);
    drawingArea_->setObjectName("drawingArea");
    Fill(drawingArea_, Qt::white);
    auto* layout = new QVBoxLayout(drawingArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The plan page is added first and the 3D page second, so the stack's index 0 is the plan and
    // index 1 the 3D view.
    drawingPages_ = new QStackedWidget(drawingArea_);
    layout->addWidget(drawingPages_);

    // The plan with its rulers above and to the left.
    planPage_ = new QWidget(drawingPages_);
    auto* grid = new QGridLayout(planPage_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    rulerTop_ = MakeRuler(planPage_, TRulerOrientation::TicksFromTop);
    rulerTop_->setFixedHeight(kRulerThickness);
    rulerLeft_ = MakeRuler(planPage_, TRulerOrientation::TicksFromLeft);
    rulerLeft_->setFixedWidth(kRulerThickness);
    auto* corner = new QWidget(planPage_);
    corner->setFixedSize(kRulerThickness, kRulerThickness);
    Fill(corner, Qt::white);
    plan_ = new PlanWidget(*design_, *controller_, planPage_);
    plan_->setObjectName("plan");
    plan_->setToolTip(UiText(8) + "\n" + UiText(9));
    plan_->setAccessibleName(UiText(145));
    // Each plan redraw brings the rulers to the plan's current scale and span.
    plan_->onPlanRedrawn = [this] { UpdateRulers(); };
    grid->addWidget(corner, 0, 0);
    grid->addWidget(rulerTop_, 0, 1);
    grid->addWidget(rulerLeft_, 1, 0);
    grid->addWidget(plan_, 1, 1);
    drawingPages_->addWidget(planPage_);

    if (View3DWindow::CanShow()) {
        view3D_ = new View3DWindow;
        view3DPage_ = View3DWindow::Embed(view3D_, drawingPages_);
        view3DPage_->setObjectName("view3D");
        view3DPage_->setAccessibleName(UiText(146));
        // Runs when the view's OpenGL side is made: the design gets the view, and the view takes
        // its mirror state from the menu's check.
        view3D_->onViewCreated = [this](TMyOpenGL& view) {
            design_->AttachView(&view);
            view.SetMirrorFloor(Action("MirroOnTheFloorMode")->isChecked());
            // Built in the loop's next pass: the window answers between making the view and
            // building its scene.
            QTimer::singleShot(0, this, [this] {
                // The scene is built only if a room exists and the view is still attached when the
                // timer fires. PrepareScene(true) also fits the room to the view.
                if (design_->HasRoom() && design_->View()) PrepareScene(true);
            });
            // The view comes to life with the first switch to 3D mode.
            if (mode_ == Mode::View3D) ListenToViewSelection();
        };
        // The view asks the catalogue panel at each use whether single tiles are on.
        view3D_->singleTilesOn = [this] { return catalogue_->SingleTilesOn(); };
        // Tiles dragged from the tile list are laid where they are dropped.
        view3D_->AcceptTileDrops(controller_.get(), [this] {
            // The tile tree is fetched at drop time, and is null when the design has no tile
            // service.
            return design_->Services().tiles ? design_->Services().tiles->Tree() : nullptr;
        });
    } else {
        // Where OpenGL windows cannot live the 3D page stays empty.
        view3DPage_ = new QWidget(drawingPages_);
        Fill(view3DPage_, Qt::black);
    }
    drawingPages_->addWidget(view3DPage_);
    return drawingArea_;
}

QWidget* MainWindow::CreateToolbar() {
    auto* toolbar = new QWidget(this);
    toolbar_ = toolbar;
    toolbar->setObjectName("toolbar");
    Fill(toolbar, QColor(0xEF, 0xEF, 0xEF));
    auto* column = new QVBoxLayout(toolbar);
    column->setContentsMargins(2, 4, 2, 4);
    column->setSpacing(4);
    // Creates kToolbarButtons empty buttons named SpeedButton1 onward; AssignToolbar later gives
    // each one its command for the mode.
    for (int i = 0; i < kToolbarButtons; ++i) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QString("SpeedButton%1").arg(i + 1));
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        toolbarButtons_[static_cast<std::size_t>(i)] = button;
        column->addWidget(button);
    }
    column->addStretch(1);
    return toolbar;
}

QWidget* MainWindow::CreateFoot() {
    // A click anywhere on the strip outside its buttons opens the About dialog.
    auto* foot = new ClickableStrip(this);
    foot->setObjectName("FootPanel1");
    foot->setFixedHeight(26);
    Fill(foot, kFootColour);
    foot->setCursor(Qt::PointingHandCursor);
    foot->clicked = [this] { AboutCommand(); };
    auto* row = new QHBoxLayout(foot);
    row->setContentsMargins(8, 2, 8, 2);
    onlineStatus_ = new QLabel(foot);
    onlineStatus_->setObjectName("OnlineStatusLabel1");
    downloadMeter_ = new QLabel(foot);
    downloadMeter_->setObjectName("DownloadMeterLabel1");
    downloadProgress_ = new QProgressBar(foot);
    downloadProgress_->setObjectName("DownloadProgressBar1");
    downloadProgress_->setMaximumWidth(200);
    downloadProgress_->setTextVisible(false);
    // Stays hidden until SetDownloadProgress gets a positive maximum.
    downloadProgress_->hide();
    constexpr int kTextCancel = 1130, kTextCancelHint = 1131, kTextRetry = 1132, kTextRetryHint = 1133;
    auto button = [foot](const char* name, int text, int hint) {
        auto* b = new QToolButton(foot);
        b->setObjectName(name);
        b->setText(UiText(text));
        b->setToolTip(UiText(hint));
        b->setAccessibleName(UiText(hint));
        b->setAutoRaise(true);
        b->setCursor(Qt::ArrowCursor);
        // Written as the strip's labels are.
        QPalette palette = b->palette();
        // Fill has already made the strip's WindowText white for the dark foot colour, so the
        // buttons take the same colour.
        palette.setColor(QPalette::ButtonText, foot->palette().color(QPalette::WindowText));
        b->setPalette(palette);
        b->hide();
        return b;
    };
    cancelWork_ = button("CancelWorkButton1", kTextCancel, kTextCancelHint);
    // Cancels all running work, not a single job.
    connect(cancelWork_, &QAbstractButton::clicked, this, [this] { work_->CancelAll(); });
    retry_ = button("RetryButton1", kTextRetry, kTextRetryHint);
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        // The retry button hides at once; ShowWork shows it again if the work ends with the server
        // still unreachable.
        retry_->hide();
        if (retryCatalogues) retryCatalogues();
    });
    auto* copyright = new QLabel(UiText(70), foot);
    row->addWidget(onlineStatus_);
    row->addWidget(retry_);
    row->addStretch(1);
    row->addWidget(downloadMeter_);
    row->addWidget(downloadProgress_);
    row->addWidget(cancelWork_);
    row->addSpacing(16);
    row->addWidget(copyright);
    return foot;
}

void MainWindow::CreateMenus() {
    // "-" adds a separator, and a name with no action is skipped without notice.
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (*name == '-')
                menu->addSeparator();
            else if (QAction* action = Action(name))
                menu->addAction(action);
        }
    };
    QMenu* file = menuBar()->addMenu(UiText(139));
    add(file, {"NewRoom", "LoadProject1", "SaveProject1", "-", "ImportModel1", "ExportGltf", "-",
               "Save2DBitmap", "SaveGLBitmap", "Photo3D", "-", "Raport1", "-", "Quit"});
    // The projects opened or saved last, before Quit; one is opened as Ctrl+O would open it.
    auto* recent = new RecentProjectsMenu(
        file,
        [this](const std::string& path) {
            if (KeepUnsavedChanges()) OpenProject(path);
        },
        Action("Quit"));
    // The recent projects are enabled exactly when LoadProject1 is, so they are off in 3D mode and
    // while work holds what loading changes.
    recent->SetEnabledWhen([this] { return Action("LoadProject1")->isEnabled(); });
    add(menuBar()->addMenu(UiText(140)),
        {"Undo", "Redo", "-", "DeleteElement", "SelectedUp", "SelectedDown", "-", "KafleProperties1",
         "SelectedTile3DLayerDelete1", "-", "SetCollisionMode", "IgnoreProjectDBVersion1"});
    add(menuBar()->addMenu(UiText(141)),
        {"PlanMode", "View3DMode", "-", "ZoomGLIn", "ZoomGLOut", "FitView", "MirroOnTheFloorMode",
         "ReflectionUp1", "ReflectionDown1", "-", "TrackLinesState1", "WallLengths"});
    add(menuBar()->addMenu(UiText(41)), {"Info3D", "RenderInfo1", "-", "About"});
}

// ---- modes ----

void MainWindow::AssignToolbar(Mode mode) {
    // Both lists hold kToolbarButtons names, and button i takes names[i]: button 1 holds NewRoom
    // on the plan and ZoomGLIn in 3D.
    static constexpr std::array<const char*, kToolbarButtons> kPlan = {
        "NewRoom",      "DeleteElement", "SetCollisionMode", "Raport1",
        "LoadProject1", "SaveProject1",  "Save2DBitmap"};
    static constexpr std::array<const char*, kToolbarButtons> k3D = {
        "ZoomGLIn", "ZoomGLOut", "SaveGLBitmap", "Info3D", "KafleProperties1", "SelectedUp", "SelectedDown"};
    const auto& names = mode == Mode::Plan ? kPlan : k3D;
    for (std::size_t i = 0; i < names.size(); ++i) {
        QToolButton* button = toolbarButtons_[i];
        // The glyph goes first so that the button takes the new command's picture; the command
        // of the other mode goes too, or the button would offer both as a menu.
        button->setIcon(QIcon());
        for (QAction* previous : button->actions())
            button->removeAction(previous);
        QAction* action = Action(names[i]);
        button->setDefaultAction(action);
        button->setToolTip(action->toolTip());
        button->setAccessibleName(action->toolTip());
        button->setVisible(action->isVisible());
        // This action's old connection to this button is dropped first, so repeated mode switches
        // do not stack connections.
        disconnect(action, &QAction::changed, button, nullptr);
        connect(action, &QAction::changed, button, [button, action] {
            // A connection left from another mode still fires but changes nothing. For example,
            // NewRoom's connection to button 1 does nothing while button 1's default action is
            // ZoomGLIn.
            if (button->defaultAction() == action) button->setVisible(action->isVisible());
        });
    }
    // The collision command may sit on the toolbar, so its pictogram is set again from the design.
    UpdateCollisionImage();
}

void MainWindow::ShowMode(Mode mode) {
    // The current mode's picture is drawn highlighted and its own command disabled, so only the
    // other mode can be chosen.
    planImage_->setIcon(QIcon(ModeImage(Pictogram::PlanMode, mode == Mode::Plan, 64)));
    view3DImage_->setIcon(QIcon(ModeImage(Pictogram::View3DMode, mode == Mode::View3D, 64)));
    EnableCommand("PlanMode", mode != Mode::Plan);
    EnableCommand("View3DMode", mode != Mode::View3D);
}

void MainWindow::ShowPlanCommands() {
    // Hides the 3D-only commands, turns off the reflection steps and single-tile deletion, and
    // re-enables the plan's file and delete commands before the toolbar takes its plan commands.
    for (const char* name : {"SelectedUp", "SelectedDown", "KafleProperties1", "SaveGLBitmap", "Photo3D"})
        Action(name)->setVisible(false);
    EnableCommand("ReflectionUp1", false);
    EnableCommand("ReflectionDown1", false);
    EnableCommand("SelectedTile3DLayerDelete1", false);
    for (const char* name : {"DeleteElement", "LoadProject1", "SaveProject1", "Save2DBitmap"})
        EnableCommand(name, true);
    Action("Raport1")->setVisible(true);
    AssignToolbar(Mode::Plan);
}

void MainWindow::SwitchTo3D() {
    // A call in the mode already shown does nothing.
    if (mode_ == Mode::View3D) return;
    mode_ = Mode::View3D;
    ShowMode(mode_);
    elementsColumn_->hide();
    ShowElementInfo(nullptr);
    EnableCommand("ReflectionUp1", true);
    EnableCommand("ReflectionDown1", true);
    // The 3D mode starts without a selection; the plan's element is selected again back there.
    planElement_ = SelectedElementNumber();
    controller_->Select({});
    AssignToolbar(Mode::View3D);
    Action("Raport1")->setVisible(false);
    for (const char* name : {"DeleteElement", "LoadProject1", "SaveProject1", "Save2DBitmap"})
        EnableCommand(name, false);
    EnableCommand("SelectedTile3DLayerDelete1", true);
    for (const char* name : {"ZoomGLIn", "ZoomGLOut", "SaveGLBitmap", "Photo3D"})
        Action(name)->setVisible(true);
    for (const char* name : {"KafleProperties1", "SelectedUp", "SelectedDown"})
        Action(name)->setVisible(false);
    // Without a view yet, building and listening wait for onViewCreated, which checks mode_ for
    // this case.
    if (design_->View()) {
        PrepareScene(false);
        ListenToViewSelection();
    }
    drawingPages_->setCurrentWidget(view3DPage_);
    catalogue_->Show3DMode();
    // The key filter sits on the whole application, so it sees key releases in any widget;
    // keysInstalled_ tells the destructor to remove it.
    qApp->installEventFilter(this);
    keysInstalled_ = true;
    // UpdateCommands runs last and, in this mode, disables loading and saving the project.
    UpdateCommands();
}

void MainWindow::SwitchToPlan() {
    if (mode_ == Mode::Plan) return;
    mode_ = Mode::Plan;
    ShowMode(mode_);
    qApp->removeEventFilter(this);
    keysInstalled_ = false;
    // The view stops reporting its selections to the window while the plan shows.
    if (TMyOpenGL* view = design_->View()) {
        view->onSelect = nullptr;
        view->InvalidateLists();
    }
    drawingPages_->setCurrentWidget(planPage_);
    plan_->EnsureSurface();
    // Element 3 selected on the plan, then 3D mode, leaves planElement_ at 3 and the selection
    // empty. Back on the plan, element 3 is selected again if the design still has it; otherwise
    // nothing is selected. Either way planElement_ returns to -1.
    controller_->Select(design_->HasElement(planElement_)
                            ? SurfaceRef{SurfaceKind::Element, planElement_, -1, ""}
                            : SurfaceRef{});
    planElement_ = -1;
    plan_->RedrawPlan();
    ShowPlanCommands();
    catalogue_->ShowPlanMode();
    elementsColumn_->show();
    // The info panel shows the reselected element, or is cleared when ElementData has nothing for
    // the number.
    const int number = SelectedElementNumber();
    ShowElementInfo(design_->ElementData(number));
    UpdateCommands();
}

void MainWindow::ListenToViewSelection() {
    // Needs an attached view. The view's two arguments are not used; the selection is read back
    // from the controller.
    design_->View()->onSelect = [this](int, int) { ShowSelection(controller_->SelectionOfView()); };
}

void MainWindow::ShowSelection(const SurfaceRef& selection) {
    // All three commands are hidden first, then shown according to the new selection.
    for (const char* name : {"SelectedUp", "SelectedDown", "KafleProperties1"})
        Action(name)->setVisible(false);
    const bool element =
        selection.kind == SurfaceKind::Element || selection.kind == SurfaceKind::ElementLayer;
    // Select is called only for a different selection, so a repeated report selects nothing again.
    if (design_->Selection() != selection) controller_->Select(selection);
    if (element) {
        Action("SelectedUp")->setVisible(true);
        Action("SelectedDown")->setVisible(true);
    }
    // The controller decides whether the tile settings apply to this selection.
    Action("KafleProperties1")->setVisible(controller_->TileSettingsVisible(selection));
    catalogue_->ShowSelection(selection);
    ShowElementInfo(element ? design_->ElementData(selection.element) : nullptr);
}

void MainWindow::ShowElementInfo(const TElementDaneBazowe* element) {
    // Null clears the text but leaves the panel's visibility as it is.
    if (!element) {
        elementInfo_->clear();
        return;
    }
    infoPanel_->show();
    QString text = QString::fromStdString(element->name);
    // The price line appears only for a positive price, formatted with the first character of the
    // locale's decimal point. The text is the name, the optional price, a blank line, then the
    // description.
    if (element->price > 0)
        text += "\n" + UiText(15) + ": " +
                QString::fromStdString(
                    FormatHashPattern(element->price, QLocale().decimalPoint().at(0).toLatin1()));
    text += "\n\n" + QString::fromStdString(element->description);
    elementInfo_->setPlainText(text);
}

// The keys of 3D mode, while the window (not a dialog over it) has the keyboard.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases in 3D mode get past this test, and only while this window is active with
    // no modal dialog; everything else goes on to the normal filtering.
    if (event->type() != QEvent::KeyRelease || mode_ != Mode::View3D || QApplication::activeModalWidget() ||
        QApplication::activeWindow() != this || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeated releases are ignored, so a held key acts once.
    if (key->isAutoRepeat()) return QMainWindow::eventFilter(watched, event);
    switch (key->key()) {
        case Qt::Key_Escape:
            // Escape clears the selection, redraws the view, and resets the commands and the
            // catalogue through ShowSelection.
            controller_->Select({});
            if (TMyOpenGL* view = design_->View()) view->Redraw();
            ShowSelection({});
            return true;
        case Qt::Key_Space:
            // Space acts only when the catalogue's tile-properties command is enabled; otherwise
            // the key goes on to its widget.
            if (QAction* details = catalogue_->TilePropertiesAction(); details->isEnabled()) {
                details->trigger();
                return true;
            }
            break;
        case Qt::Key_Delete:
            // Delete is always consumed here and goes to single-tile deletion. DeleteElement,
            // which also has Delete as its shortcut, is disabled in this mode.
            Action("SelectedTile3DLayerDelete1")->trigger();
            return true;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- what the design reports ----

// The 3D view has a window of its own, which nothing else repaints: every change the design reports
// draws it again (one frame for the changes of one pass).
void MainWindow::RedrawView3D() {
    if (view3D_ && mode_ == Mode::View3D) view3D_->update();
}

void MainWindow::RoomChanged() {
    // A room change repaints the rulers, the plan and, in 3D mode, the view.
    UpdateRulers();
    plan_->update();
    RedrawView3D();
}

void MainWindow::PlanTransformChanged() {
    UpdateRulers();
}

void MainWindow::ElementsChanged() {
    plan_->update();
    RedrawView3D();
}

// On the plan the element info follows the selected element.
void MainWindow::SelectionChanged() {
    RedrawView3D();
    if (mode_ != Mode::Plan) return;
    // The info is replaced only when the selection has element data; a selection without it keeps
    // the previous text.
    const int number = SelectedElementNumber();
    if (const TElementDaneBazowe* data = design_->ElementData(number)) ShowElementInfo(data);
}

void MainWindow::TilesChanged() {
    RedrawView3D();
    // In 3D the selection is shown again, so the tile-settings command and the catalogue follow
    // the changed tiles.
    if (mode_ == Mode::View3D) ShowSelection(design_->Selection());
}

void MainWindow::UnsavedChanged(bool) {
    // The flag is not read here; UpdateTitle takes it from the design.
    UpdateTitle();
}

void MainWindow::UndoChanged(bool canUndo, bool canRedo) {
    EnableCommand("Undo", canUndo);
    EnableCommand("Redo", canRedo);
}

void MainWindow::UpdateTitle() {
    // The design's name first, then the program's (the window manager adds nothing to it).
    constexpr int kTextUntitled = 1001;
    const std::string& file = design_->FileName();
    const QString name =
        file.empty() ? UiText(kTextUntitled) : QFileInfo(QString::fromStdString(file)).fileName();
    // "[*]" is where Qt puts its modified mark while setWindowModified is true. "kitchen.npf"
    // gives "kitchen.npf[*] – " plus the program name, shown with an asterisk when unsaved.
    setWindowTitle(name + "[*] – " + UiText(0));
    setWindowModified(design_->Unsaved());
}

void MainWindow::UpdateCommands() {
    UndoChanged(design_->CanUndo(), design_->CanRedo());
    Action("SetCollisionMode")->setChecked(design_->CollisionControl());
    Action("TrackLinesState1")->setChecked(design_->TrackLines());
    // In 3D mode the loop below enables NewRoom and IgnoreProjectDBVersion1 but disables
    // LoadProject1; on the plan it enables all three.
    const bool plan = mode_ == Mode::Plan;
    // Only opening a project waits for the plan; a new room and the ignore flag work in both modes.
    for (const char* name : {"NewRoom", "LoadProject1", "IgnoreProjectDBVersion1"})
        EnableCommand(name, plan || std::string_view(name) != "LoadProject1");
    EnableCommand("SaveProject1", plan);
    // An import opens a group of the plan's elements.
    EnableCommand("ImportModel1", plan);
    // One export at a time; its pictures are taken from the view before the worker writes.
    EnableCommand("ExportGltf", !exporting_);
    UpdateCollisionImage();
}

void MainWindow::UpdateCollisionImage() {
    QAction* collision = Action("SetCollisionMode");
    collision->setIcon(
        PictogramIcon(design_->CollisionControl() ? Pictogram::CollisionOn : Pictogram::CollisionOff));
}

void MainWindow::UpdateRulers() {
    // Returns until there is a room, a plan surface and the rulers; rulerTop_ is null before
    // CreateDrawingArea has run.
    if (!design_->HasRoom() || !design_->PlanSurface() || !rulerTop_) return;
    const float scale = design_->Plan().scale;
    for (auto [ruler, span] :
         {std::pair{rulerTop_, design_->PlanSpanX()}, std::pair{rulerLeft_, design_->PlanSpanY()}}) {
        ruler->SetScale(scale);
        // The range is first set to -1, -1 and then to the span cast to int, which drops the
        // fraction: 12.7 to 340.2 becomes 12 to 340.
        ruler->SetPixelsRange(-1, -1);
        ruler->SetPixelsRange(static_cast<int>(span.from), static_cast<int>(span.to));
    }
}

void MainWindow::Build3D(bool centreCamera) {
    if (!design_->View()) return;
    controller_->Build3D(centreCamera);
    // A room centred in the view also fills it.
    if (centreCamera) FitRoomToView();
    // The lists are invalidated after the controller's build, so the redraw shows the new scene.
    design_->View()->InvalidateLists();
    design_->View()->Redraw();
}

void MainWindow::FitRoomToView() {
    TMyOpenGL* view = design_->View();
    // A view without a size has nothing to fit into, so the camera stays.
    if (!view || !design_->HasRoom() || view->width <= 0 || view->height <= 0) return;
    // The room's box in the view's millimetres (x mirrored), walls and their height included.
    const RoomPoint extent = design_->RoomExtent();
    const double t = design_->Plan().thickness;
    std::vector<Vector3f> corners;
    // These are the box's eight corners. With an extent of 4000 by 3000 and a thickness of 100, x
    // is -4100 or 100, y is -100 or 3100, and z is 0 or the wall height.
    for (double x : {-(extent.x + t), t})
        for (double y : {-t, extent.y + t})
            for (double z : {0.0, static_cast<double>(DesignController::kWallHeight)})
                corners.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    TMyOpenGLParameters& camera = *view->parameters;
    // The eye keeps its angle down to the room: its height follows the distance.
    const float rise = camera.distance > 0 ? camera.eye.z / camera.distance : camera.heightRatio;
    // Margins are 4% of each side: a 1000 by 800 view keeps corners 40 pixels from the left and
    // right edges and 32 from the top and bottom.
    const double marginX = view->width * 0.04, marginY = view->height * 0.04;
    // fits moves the camera to the trial distance as a side effect, and a corner that does not
    // project counts as outside.
    auto fits = [&](float distance) {
        camera.distance = distance;
        camera.eye.z = rise * distance;
        for (const Vector3f& corner : corners) {
            double x = 0, y = 0;
            if (!view->ScreenPointOf(corner, x, y) || x < marginX || x > view->width - marginX ||
                y < marginY || y > view->height - marginY)
                return false;
        }
        return true;
    };
    const auto fitDistance = [&] {
        // If the nearest distance fits, it is taken. Otherwise, if the farthest fits, 30 halvings
        // keep far fitting and near not, shrinking the gap to about a billionth of its start. If
        // even the farthest does not fit, far stays at the maximum.
        float near = TMyOpenGLParameters::kMinDistance, far = TMyOpenGLParameters::kMaxDistance;
        if (fits(near)) {
            far = near;
        } else if (fits(far)) {
            for (int i = 0; i < 30; ++i) {
                const float middle = (near + far) / 2;
                (fits(middle) ? far : near) = middle;
            }
        }
        // This last call leaves the camera at the chosen distance, since fits changes it.
        fits(far);
    };
    // The room's box looked at from above fills more above its middle than below: the view's own
    // pan (its controls keep it) moves it up to the middle, and the room comes closer.
    const auto offMiddle = [&] {
        // The corners' screen rows are used whether or not ScreenPointOf succeeds. The result is
        // how far their middle lies from the view's middle.
        double top = view->height, bottom = 0;
        for (const Vector3f& corner : corners) {
            double x = 0, y = 0;
            view->ScreenPointOf(corner, x, y);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
        return (top + bottom) / 2 - view->height / 2.0;
    };
    // Pan starts at zero. Three rounds each move the box to the middle and fit the distance again,
    // since a pan changes what fits.
    camera.panY = 0;
    fitDistance();
    for (int round = 0; round < 3; ++round) {
        for (int step = 0; step < 6; ++step) {
            const double off = offMiddle();
            // Each step measures how far one unit of panY moves the box, then jumps by off divided
            // by that. An off of 20 that becomes 18 after +1 gives perUnit -2, so panY rises by
            // 10. Steps end below a pixel, or at a flat or NaN rate.
            if (std::abs(off) < 1) break;
            camera.panY += 1;
            const double perUnit = offMiddle() - off;
            camera.panY -= 1;
            if (!(std::abs(perUnit) > 1e-6)) break;
            camera.panY -= static_cast<float>(off / perUnit);
        }
        fitDistance();
    }
    view->Redraw();
}

void MainWindow::PrepareScene(bool centreCamera) {
    // The optional preparingScene hook is told true before the build and false after it, inside
    // the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (preparingScene) preparingScene(true);
    Build3D(centreCamera);
    if (preparingScene) preparingScene(false);
    QApplication::restoreOverrideCursor();
}

void MainWindow::Redraw3D(bool rebuildLists) {
    TMyOpenGL* view = design_->View();
    if (!view) return;
    // true marks the lists for rebuilding; false only redraws what they hold.
    if (rebuildLists) view->InvalidateLists();
    view->Redraw();
}

// After a change that may touch anything: the plan, and the 3D view when it shows.
void MainWindow::RefreshAfterChange() {
    plan_->RedrawPlan();
    if (mode_ == Mode::View3D) Build3D();
    UpdateTitle();
    UpdateCommands();
}

int MainWindow::SelectedElementNumber() const {
    const SurfaceRef& selection = design_->Selection();
    // An element or one of its layers gives the element's number; any other selection gives -1,
    // which callers test with < 0.
    if (selection.kind == SurfaceKind::Element || selection.kind == SurfaceKind::ElementLayer)
        return selection.element;
    return -1;
}

// ---- the foot strip ----

void MainWindow::SetOnlineStatus(const QString& text) {
    onlineStatus_->setText(text);
}

void MainWindow::SetMeterText(const QString& text) {
    downloadMeter_->setText(text);
}

void MainWindow::SetDownloadProgress(long long position, long long maximum) {
    // A maximum of zero or less hides the bar, which is how SetTransferring(false) removes it.
    if (maximum <= 0) {
        downloadProgress_->hide();
        return;
    }
    // The bar counts in thousandths so that large files fit its int range.
    downloadProgress_->setRange(0, 1000);
    // 1,500,000,000 of 3,000,000,000 bytes gives 500, and a position past the maximum is clamped
    // to 1000; the long long product does not overflow for file sizes.
    downloadProgress_->setValue(static_cast<int>(std::min(position, maximum) * 1000 / maximum));
    downloadProgress_->show();
}

// The transfer's own progress comes through SetDownloadProgress; the bar hides when it ends.
void MainWindow::SetTransferring(bool transferring) {
    transferring_ = transferring;
    if (!transferring) SetDownloadProgress(0, 0);
    ShowWork();
}

void MainWindow::EnableCommand(const char* name, bool enabled) {
    QAction* action = Action(name);
    // The wanted state is kept on the action, so HoldBackCommands can restore it. For example,
    // NewRoom stays disabled while work holds the elements catalogue, and comes back on when the
    // work's change signal shows the catalogue free.
    action->setProperty(kWantedProperty, enabled);
    action->setEnabled(enabled && !Overlaps(ChangesOf(action), work_->InUse()));
}

void MainWindow::HoldBackCommands() {
    const Resource inUse = work_->InUse();
    // Reapplies every action's wanted state against the resources in use now.
    for (QAction* action : actions())
        action->setEnabled(Wanted(action) && !Overlaps(ChangesOf(action), inUse));
}

// The foot strip: the running work with a cancel control, or the retry after a silent server.
void MainWindow::ShowWork() {
    const bool busy = work_->Busy();
    // The tooltip lists the running work's titles, one per line.
    const QStringList titles = work_->Titles();
    downloadProgress_->setToolTip(titles.join("\n"));
    cancelWork_->setVisible(busy || transferring_);
    TNetModule* module = NetModule();
    // Retry shows only when nothing runs, the network module reports the server unreachable, and a
    // retry hook is set.
    retry_->setVisible(!busy && !transferring_ && module && module->ServerUnreachable() && retryCatalogues);
}

// ---- files and questions ----

QString MainWindow::ChooseFile(const QString& title, const QString& filter, bool save,
                               const QString& suggested) {
    // The chooseFile hook replaces the dialogs when set; an empty result means cancelled.
    if (chooseFile) return chooseFile(title, filter, save, suggested);
    return save ? QFileDialog::getSaveFileName(this, title, suggested, filter)
                : QFileDialog::getOpenFileName(this, title, suggested, filter);
}

bool MainWindow::OpenProjectAsking(const std::string& path) {
    // True only when the unsaved changes were settled and OpenProject gave a code of 0 or more.
    return KeepUnsavedChanges() && OpenProject(path) >= 0;
}

bool MainWindow::KeepUnsavedChanges() {
    // Without unsaved changes or without a room there is nothing to lose, so no question is asked.
    if (!design_->Unsaved() || !design_->HasRoom()) return true;
    int answer = QMessageBox::Cancel;
    if (askUnsaved) {
        // The askUnsaved hook answers with a QMessageBox button code instead of showing the box.
        answer = askUnsaved();
    } else {
        QMessageBox box(QMessageBox::Question, UiText(12), UiText(155), QMessageBox::NoButton, this);
        box.setObjectName("unsavedQuestion");
        QPushButton* save = box.addButton(UiText(156), QMessageBox::AcceptRole);
        QPushButton* discard = box.addButton(UiText(157), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(UiText(7), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        // Closing the box or choosing cancel leaves the answer at Cancel.
        if (box.clickedButton() == save) answer = QMessageBox::Save;
        if (box.clickedButton() == discard) answer = QMessageBox::Discard;
    }
    // After Save, the caller goes on only if the save dialog was not cancelled and the save
    // succeeded. Discard goes on, and anything else stops the caller.
    if (answer == QMessageBox::Save) return SaveProjectWithDialog();
    return answer == QMessageBox::Discard;
}

bool MainWindow::ConfirmClose() {
    // Unsaved changes are the question then; a user who answered it wants to go.
    if (design_->Unsaved() && design_->HasRoom()) return KeepUnsavedChanges();
    // Without unsaved changes in a room, the plain quit question is asked.
    return Ui().ShowMessage(Text(11), Text(12), MessageIcon::Question, MessageButtons::YesNo) ==
           MessageResult::Yes;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // closeConfirmed_ keeps a later close event from asking again once the user has agreed.
    if (closeConfirmed_ || ConfirmClose()) {
        closeConfirmed_ = true;
        // Running transfers end at once; what they would have brought is not waited for.
        work_->Shutdown();
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
}

void MainWindow::OpenPartnerPage() {
    const QUrl url(QString::fromStdString(ReadSetting("ui", "partnerPage", kDefaultPartnerPage)));
    // The openUrl hook, when set, takes the place of the desktop's URL handler.
    if (openUrl)
        openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

// ---- rooms and projects ----

bool MainWindow::UseElementsCatalogue(TParametryBaz* entry, std::optional<bool> fetched) {
    // Whatever the controller answers, the panel is cleared and the tree refilled from the
    // catalogue the design now holds, or emptied when it holds none.
    const bool used = controller_->UseElementsCatalogue(entry, fetched).Succeeded();
    catalogue_->Clear();
    ShowElementInfo(nullptr);
    const TElemBase* catalogue = design_->ElementsCatalogue();
    elementsTree_->FillGroupsTree(catalogue ? catalogue->Groups() : std::vector<TGroupItem>{});
    return used;
}

void MainWindow::TilesLoaded() {
    catalogue_->TilesLoaded();
    // In 3D the panel returns to its 3D content after taking the new tiles.
    if (mode_ == Mode::View3D) catalogue_->Show3DMode();
    // A design's floor tiles found in the catalogue now show their joints on the plan.
    if (design_->HasRoom()) plan_->RedrawPlan();
}

bool MainWindow::NewRoom(int shape, const std::array<int, 5>& centimetres) {
    // The plan's surface is made before the controller builds the room. On failure nothing is
    // redrawn and false is returned.
    plan_->EnsureSurface();
    if (!controller_->NewRoom(shape, centimetres).Succeeded()) return false;
    ShowElementInfo(nullptr);
    plan_->RedrawPlan();
    // Build3D(true) centres the new room and fits it to the view when a view exists.
    if (design_->View()) Build3D(true);
    UpdateTitle();
    UpdateCommands();
    return true;
}

bool MainWindow::RunNewRoom(bool firstRoom) {
    TWallsEditor1 editor(this);
    TListaBaz* databases = design_->Services().databases;
    // The active entry is preselected and flagged in the list the editor shows.
    TParametryBaz* current = databases ? databases->ActiveEntry() : nullptr;
    editor.chosenDatabase = current;
    std::vector<RoomEditorDatabase> list;
    for (int i = 0; databases && i < databases->Count(); ++i) {
        TParametryBaz* entry = databases->EntryAt(i);
        list.push_back({entry->displayName, entry, entry == current});
    }
    editor.SetDatabases(list);
    if (firstRoom) editor.SetFirstRoom();
    // runRoomEditor replaces the modal exec when set.
    if (runRoomEditor)
        runRoomEditor(editor);
    else
        editor.exec();
    if (editor.Cancelled()) return false;
    NewRoom(editor.Shape(), editor.Entries());
    TParametryBaz* chosen = editor.chosenDatabase;
    // The catalogue is switched when another entry was picked, when the entry is not loaded yet,
    // or when the design has no elements catalogue. useDatabase, when set, replaces the switch.
    if (chosen && (chosen != current || !chosen->IsLoaded() || !design_->ElementsCatalogue())) {
        if (useDatabase)
            useDatabase(chosen);
        else
            UseElementsCatalogue(chosen);
        // Focus goes to the elements column and, through its focus proxy, to the tree.
        elementsColumn_->setFocus();
    }
    return true;
}

int MainWindow::OpenProject(const std::string& path) {
    plan_->EnsureSurface();
    OperationResult loaded = controller_->LoadProject(path);
    // A load that needs another catalogue is retried with the second argument true only after a
    // Yes. A No returns without an error box.
    if (loaded.value == DesignController::kLoadOtherCatalogue &&
        Ui().ShowMessage(loaded.reason, Text(12), MessageIcon::Question, MessageButtons::YesNo) ==
            MessageResult::Yes)
        loaded = controller_->LoadProject(path, true);
    if (!loaded.Succeeded() && loaded.value != DesignController::kLoadOtherCatalogue)
        Ui().ShowMessage(loaded.reason, Text(12), MessageIcon::Error, MessageButtons::Ok);
    const int code = loaded.value;
    // A failure returns the controller's code when it is negative and -1 otherwise, so a failed
    // load is always below 0.
    if (!loaded.Succeeded()) return code < 0 ? code : -1;
    RememberRecentProject(path);
    ShowElementInfo(nullptr);
    plan_->RedrawPlan();
    if (design_->View()) Build3D(true);
    // In 3D the selection display is reset for the newly loaded design.
    if (mode_ == Mode::View3D) ShowSelection({});
    UpdateTitle();
    UpdateCommands();
    return code;
}

bool MainWindow::SaveProject(const std::string& path) {
    // The folder is created first, so a path into a missing folder can still be saved.
    const QString file = WithExtension(QString::fromStdString(path), ".npf");
    QDir().mkpath(QFileInfo(file).absolutePath());
    const OperationResult saved = controller_->SaveProject(file.toStdString());
    if (saved.Succeeded()) RememberRecentProject(file.toStdString());
    // A message box reports the result either way; only a success enters the recent projects.
    if (saved.Succeeded())
        Ui().ShowMessage(Text(18), Text(12), MessageIcon::Information, MessageButtons::Ok);
    else
        Ui().ShowMessage(Text(19), Text(12), MessageIcon::Error, MessageButtons::Ok);
    plan_->update();
    UpdateTitle();
    return saved.Succeeded();
}

bool MainWindow::SaveProjectWithDialog() {
    const QString path =
        ChooseFile(UiText(17), UiText(16) + " (*.npf)", true, QString::fromStdString(design_->FileName()));
    if (path.isEmpty()) return false;
    return SaveProject(path.toStdString());
}

void MainWindow::ShowSampleDesign(TParametryBaz* entry) {
    UseElementsCatalogue(entry);
    // Shape 0 with its default sizes.
    NewRoom(0, DesignController::ShapeDefaults(0));
    // A few elements along the room's middle, as dropped from the catalogue.
    const TElemBase* catalogue = design_->ElementsCatalogue();
    if (!catalogue) return;
    const double thickness = design_->Plan().thickness;
    int placed = 0;
    for (TElement* element : catalogue->Elements()) {
        const TElementDaneBazowe& data = *element->BaseData();
        // Elements placed in walls or resting on others are skipped, and after four placements the
        // remaining elements are passed over.
        if (data.placementKind == kPlacementInWall || data.restsOnOthers || placed == 4) continue;
        FreePlacement placement{
            data.ID, {thickness + 900.0 * (placed + 1), thickness + 1500}, 0.0f, {}, true};
        if (controller_->PlaceElement(placement).Succeeded()) ++placed;
    }
    // The history is dropped, so the sample's placements cannot be undone.
    controller_->ForgetHistory();
    plan_->RedrawPlan();
    if (design_->View()) Build3D(true);
    UpdateTitle();
}

}  // namespace ardelio
