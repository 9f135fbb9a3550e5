#pragma once
// The one main window: a header strip with the two mode images, a left column (logo, the elements
// tree, the element info), the drawing area with the plan and its rulers or the 3D view, a
// vertical toolbar of seven buttons whose commands change with the mode, the bottom panel for the
// catalogue lists and a foot strip with the online status and the download meter. Every command
// is a QAction named as in the program's action list, shared by the toolbar and the menu bar.

#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/BackgroundWork.h"
#include "scene/Design.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;

namespace ardelio {

class CataloguePanel;
class DesignController;
class ElementsTree;
class PlanWidget;
class TElementDaneBazowe;
class TParametryBaz;
class TRuler;
class View3DWindow;

class MainWindow : public QMainWindow, private DesignObserver {
    Q_OBJECT
public:
    enum class Mode { Plan, View3D };
    static constexpr int kToolbarButtons = 7;

    explicit MainWindow(DesignServices services = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* DrawingArea() const { return drawingArea_; }
    // The 3D view; none where OpenGL windows cannot live.
    View3DWindow* View3D() const { return view3D_; }
    PlanWidget* Plan() const { return plan_; }
    TRuler* RulerTop() const { return rulerTop_; }
    TRuler* RulerLeft() const { return rulerLeft_; }
    Design& GetDesign() { return *design_; }
    DesignController& Controller() { return *controller_; }

    // ---- Parts of the window ----

    // A command by its name (the object name of its QAction), or none.
    QAction* Action(const QString& name) const;
    // Toolbar button 1 to 7.
    QToolButton* ToolbarButton(int number) const;
    QAbstractButton* PlanModeImage() const { return planImage_; }
    QAbstractButton* View3DModeImage() const { return view3DImage_; }
    QAbstractButton* CloseImage() const { return closeImage_; }
    QAbstractButton* MinimiseImage() const { return minimiseImage_; }
    // The column that holds the elements tree (hidden in 3D mode), and the element info.
    QWidget* ElementsColumn() const { return elementsColumn_; }
    QWidget* InfoPanel() const { return infoPanel_; }
    QPlainTextEdit* ElementInfo() const { return elementInfo_; }
    // The bottom panel that holds the catalogue lists, and the lists.
    QWidget* CatalogueArea() const { return catalogueArea_; }
    CataloguePanel* Catalogue() const { return catalogue_; }
    ElementsTree* GroupsTree() const { return elementsTree_; }
    QLabel* OnlineStatusLabel() const { return onlineStatus_; }
    QLabel* DownloadMeterLabel() const { return downloadMeter_; }
    QProgressBar* DownloadProgressBar() const { return downloadProgress_; }
    Mode CurrentMode() const { return mode_; }

    // ---- What the window does ----

    // The elements catalogue of the entry for the design (fetched: its database was fetched
    // already by background work; nullopt: fetched now).
    bool UseElementsCatalogue(TParametryBaz* entry, std::optional<bool> fetched = {});
    // The tile catalogue has loaded: its collections in the tiles tree.
    void TilesLoaded();
    // A new room of the editor's shape and entries (centimetres), shown on the plan and in 3D.
    bool NewRoom(int shape, const std::array<int, 5>& centimetres);
    // The room editor for a new room, then the room; for the first room only OK closes the
    // editor. False when cancelled.
    bool RunNewRoom(bool firstRoom);
    // Loads a project, asking before it loads one made with another elements catalogue; the
    // load's result code.
    int OpenProject(const std::string& path);
    // Opens the project unless the user keeps the design's unsaved changes (asked as before any
    // replacement); false when it was not opened.
    bool OpenProjectAsking(const std::string& path);
    // Saves under the path (its extension becomes .npf) and says how it went; true when saved.
    bool SaveProject(const std::string& path);
    // Loads the elements catalogue of the entry and shows the default rectangular room with a few
    // of its elements on the plan and in 3D.
    void ShowSampleDesign(TParametryBaz* entry);
    // The two header images: a click on the mode already shown does nothing.
    void SwitchTo3D();
    void SwitchToPlan();
    // What a double click in the 3D view selected (None when the selection was cleared): the
    // commands that fit it and the element info.
    void ShowSelection(const SurfaceRef& selection);
    // The element info: name, price and description of the element, or empty.
    void ShowElementInfo(const TElementDaneBazowe* element);

    // ---- The foot strip ----

    void SetOnlineStatus(const QString& text);
    void SetMeterText(const QString& text);
    // Download progress; a maximum of 0 hides the bar.
    void SetDownloadProgress(long long position, long long maximum);
    // A transfer runs (its progress shows in the foot strip).
    void SetTransferring(bool transferring);
    // The work that runs beside the window: transfers and catalogue loads.
    BackgroundWork& Work() { return *work_; }
    QAbstractButton* CancelWorkButton() const { return cancelWork_; }
    QAbstractButton* RetryButton() const { return retry_; }
    // A command's own state; it is enabled when that allows and no running work uses anything
    // it changes.
    void EnableCommand(const char* name, bool enabled);
    // Asks the catalogue servers again (the foot strip's retry).
    std::function<void()> retryCatalogues;

    // ---- What the window asks outside itself (tests answer instead of the user) ----

    // A file name from a file dialog; empty when cancelled.
    std::function<QString(const QString& title, const QString& filter, bool save, const QString& suggested)>
        chooseFile;
    // Unsaved changes before they would be lost: QMessageBox::Save, Discard or Cancel.
    std::function<int()> askUnsaved;
    // Makes the entry's elements catalogue current, loading it with the status window shown.
    std::function<void(TParametryBaz* entry)> useDatabase;
    // Opens a web page in the desktop's browser.
    std::function<void(const QUrl& url)> openUrl;
    // Runs the room editor modally; for tests that answer it.
    std::function<void(QDialog& editor)> runRoomEditor;
    // The status window's wait message while the 3D scene is prepared (true), and gone (false).
    std::function<void(bool preparing)> preparingScene;
    // Whether a glTF export is being written.
    bool Exporting() const { return exportWorker_.joinable() && exporting_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Design observer.
    void RoomChanged() override;
    void PlanTransformChanged() override;
    void ElementsChanged() override;
    void SelectionChanged() override;
    void TilesChanged() override;
    void UnsavedChanged(bool unsaved) override;
    void UndoChanged(bool canUndo, bool canRedo) override;

    // Building the window.
    void CreateActions();
    QWidget* CreateHeader();
    QWidget* CreateLeftColumn();
    QWidget* CreateDrawingArea();
    QWidget* CreateToolbar();
    QWidget* CreateFoot();
    void CreateMenus();
    QAction* AddAction(const char* name, Resource changes, const QString& text, const QString& hint,
                       const QKeySequence& shortcut, void (MainWindow::*handler)());
    void AssignToolbar(Mode mode);
    void ShowPlanCommands();
    void ListenToViewSelection();
    void RedrawView3D();
    void ShowMode(Mode mode);
    // Holds back the commands that change what running work uses; releases the others.
    void HoldBackCommands();
    void ShowWork();

    // Commands.
    void NewRoomCommand();
    void CollisionModeCommand();
    void DeleteElementCommand();
    void SaveGLBitmapCommand();
    void PhotoCommand();
    void MirrorCommand();
    void SelectedUpCommand();
    void SelectedDownCommand();
    void TrackLinesCommand();
    void TilePropertiesCommand();
    void ZoomInCommand();
    void ZoomOutCommand();
    void ReportCommand();
    void ReflectionUpCommand();
    void ReflectionDownCommand();
    void SaveProjectCommand();
    void LoadProjectCommand();
    // "Importuj model…": a model file into the user's own catalogue, its group opened.
    void ImportModelCommand();
    void ExportGltfCommand();
    // Back on the window's thread when the export's worker has written the file (error empty) or not.
    void ExportFinished(const std::string& path, const std::string& error);
    void Save2DBitmapCommand();
    void HelpCommand();
    void RenderInfoCommand();
    void DeleteSingleTileCommand();
    void IgnoreDatabaseVersionCommand();
    void UndoCommand();
    void RedoCommand();
    void WallLengthsCommand();
    void AboutCommand();
    void QuitCommand();
    void ShowUserElements(int groupId);
    void UserElementMenu(QPoint at);
    void PlanModeCommand() { SwitchToPlan(); }
    void View3DModeCommand() { SwitchTo3D(); }

    bool SaveProjectWithDialog();
    // Before the design is replaced: false when the user keeps it (Cancel, or a save that failed).
    bool KeepUnsavedChanges();
    bool ConfirmClose();
    void StepReflection(bool up);
    void RefreshAfterChange();
    void UpdateRulers();
    void UpdateTitle();
    void UpdateCommands();
    void UpdateCollisionImage();
    void Build3D(bool centreCamera = false);
    // The 3D scene built for the 3D mode, with the wait cursor and the status window's message.
    void PrepareScene(bool centreCamera);
    // The camera as near as the whole room fits the view (its angles stay).
    void FitRoomToView();
    void Redraw3D(bool rebuildLists);
    int SelectedElementNumber() const;
    QString ChooseFile(const QString& title, const QString& filter, bool save, const QString& suggested = {});
    void OpenPartnerPage();

    // Declared first: the widgets below borrow them and go before them.
    std::unique_ptr<Design> design_;
    std::unique_ptr<DesignController> controller_;
    Mode mode_ = Mode::Plan;
    bool transferring_ = false;
    bool closeConfirmed_ = false;
    QWidget* drawingArea_ = nullptr;
    QStackedWidget* drawingPages_ = nullptr;
    QWidget* planPage_ = nullptr;
    QWidget* view3DPage_ = nullptr;
    PlanWidget* plan_ = nullptr;
    TRuler* rulerTop_ = nullptr;
    TRuler* rulerLeft_ = nullptr;
    View3DWindow* view3D_ = nullptr;
    QAbstractButton* planImage_ = nullptr;
    QAbstractButton* view3DImage_ = nullptr;
    QAbstractButton* closeImage_ = nullptr;
    QAbstractButton* minimiseImage_ = nullptr;
    QWidget* leftColumn_ = nullptr;
    QWidget* elementsColumn_ = nullptr;
    QWidget* infoPanel_ = nullptr;
    QPlainTextEdit* elementInfo_ = nullptr;
    QWidget* catalogueArea_ = nullptr;
    CataloguePanel* catalogue_ = nullptr;
    // The element selected on the plan when the 3D mode began (−1: none).
    int planElement_ = -1;
    ElementsTree* elementsTree_ = nullptr;
    QWidget* toolbar_ = nullptr;
    std::array<QToolButton*, kToolbarButtons> toolbarButtons_{};
    QLabel* onlineStatus_ = nullptr;
    QAbstractButton* cancelWork_ = nullptr;
    QAbstractButton* retry_ = nullptr;
    QLabel* downloadMeter_ = nullptr;
    QProgressBar* downloadProgress_ = nullptr;
    bool keysInstalled_ = false;
    bool exporting_ = false;
    // Writes an export model; last, so that it is joined before the widgets go.
    std::jthread exportWorker_;
    // Shut down first thing in the destructor: no finish runs against a half-destroyed window.
    std::unique_ptr<BackgroundWork> work_;
};

}  // namespace ardelio
