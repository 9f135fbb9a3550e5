// The handlers of the main window's commands.

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <cstdlib>

#include "GlobalClasses/TextTable.h"
#include "app/AboutDialog.h"
#include "app/CatalogueList.h"
#include "app/CataloguePanel.h"
#include "app/ElementsTree.h"
#include "app/HelpDialog.h"
#include "app/ImportModelDialog.h"
#include "app/MainWindow.h"
#include "app/PhotoDialog.h"
#include "app/PlanWidget.h"
#include "app/ReportWindow.h"
#include "app/TileSettingsDialog.h"
#include "app/UiSupport.h"
#include "app/View3DWindow.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/UserCatalogue.h"
#include "export/DesignExport.h"
#include "export/GltfWriter.h"
#include "platform/Jpeg.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "scene/DesignController.h"

namespace ardelio {

namespace {

// The camera steps of the zoom commands.
constexpr int kZoomStep = 5;

// Filter entry for the picture-saving dialogs: a text from the UI table followed by " (*.jpg)",
// the form QFileDialog expects for one entry.
QString JpegFilter() {
    return UiText(13) + " (*.jpg)";
}

// Shared by both picture-saving commands, so a failed capture and a failed write show the same
// error box.
void SayPictureNotSaved() {
    Ui().ShowMessage(Text(166), Text(12), MessageIcon::Error, MessageButtons::Ok);
}

constexpr int kTextExportTitle = 1090, kTextGlb = 1092, kTextGltf = 1093, kTextExportFailed = 1094,
              kTextNothingToExport = 1095;

// The message is the failure text, then the path, then a reason line only when reason is non-zero.
// SayNotExported({}, kTextNothingToExport) gives the failure text, an empty path line and the
// reason. ExportFinished passes 0 and gets just two lines.
void SayNotExported(const std::string& path, int reason) {
    Ui().ShowMessage(Text(kTextExportFailed) + "\n" + path + (reason ? "\n" + Text(reason) : ""), Text(12),
                     MessageIcon::Error, MessageButtons::Ok);
}

}  // namespace

void MainWindow::NewRoomCommand() {
    // A cancelled unsaved-changes question leaves the current room untouched. RunNewRoom(false)
    // opens the room editor in its normal, not first-room, form.
    if (!KeepUnsavedChanges()) return;
    RunNewRoom(false);
}

void MainWindow::CollisionModeCommand() {
    // The new state is the design's flag inverted, not the action's check. UpdateCommands then
    // sets the check and the collision pictogram from the design.
    controller_->SetCollisionControl(!design_->CollisionControl());
    UpdateCommands();
}

void MainWindow::DeleteElementCommand() {
    // Deletion works only on the plan, and only when the selection is an element or element layer,
    // since SelectedElementNumber gives -1 otherwise. The info panel is cleared because its
    // element is gone.
    if (mode_ != Mode::Plan) return;
    const int number = SelectedElementNumber();
    if (number < 0) return;
    if (controller_->DeleteElement(number).Succeeded()) {
        ShowElementInfo(nullptr);
        plan_->RedrawPlan();
    }
}

void MainWindow::SaveGLBitmapCommand() {
    JpegImage picture;
    // The view is captured before the file dialog opens, and a failed capture is reported only
    // once a file is chosen; a cancelled dialog reports nothing.
    const OperationResult captured = controller_->Capture3D(picture, 100);
    const QString chosen = ChooseFile(UiText(90), JpegFilter(), true);
    if (!chosen.isEmpty()) {
        if (!captured.Succeeded() || !picture.SaveToFile(WithExtension(chosen, ".jpg").toStdString()))
            SayPictureNotSaved();
    }
    // Runs whether or not a file was chosen, rebuilding the view's lists before the redraw.
    Redraw3D(true);
}

void MainWindow::ExportGltfCommand() {
    if (exporting_) return;
    if (!design_->HasRoom()) {
        SayNotExported({}, kTextNothingToExport);
        return;
    }
    // The suggestion comes from the project file: "kitchen.v2.npf" has completeBaseName
    // "kitchen.v2" and so gives "kitchen.v2.glb". An unsaved design suggests nothing.
    const QString base =
        design_->FileName().empty()
            ? QString()
            : QFileInfo(QString::fromStdString(design_->FileName())).completeBaseName() + ".glb";
    const QString chosen =
        ChooseFile(UiText(kTextExportTitle),
                   UiText(kTextGlb) + " (*.glb);;" + UiText(kTextGltf) + " (*.gltf)", true, base);
    if (chosen.isEmpty()) return;
    std::string path = chosen.toStdString();
    // A path the exporter does not take as glTF gets ".glb" appended, so "room" becomes
    // "room.glb".
    if (!exporter::IsGltfPath(path)) path += ".glb";
    // The objects and their pictures are copied here, where the view's context lives; the worker
    // owns the copy and never touches the design.
    std::string error;
    // The shared_ptr is captured by the worker's lambda, so the copy stays alive after this method
    // returns.
    auto model = std::make_shared<const exporter::ExportModel>(exporter::SnapshotOf(*design_, error));
    // Any snapshot error is reported with the nothing-to-export text, and nothing is written.
    if (!error.empty()) {
        SayNotExported(path, kTextNothingToExport);
        return;
    }
    // The flag is set and the command disabled before the thread starts, so a second click cannot
    // begin another export; only ExportFinished clears the flag.
    exporting_ = true;
    UpdateCommands();
    // By the time exporting_ is false again, the previous worker has already posted its result, so
    // this join waits at most for that thread's last step.
    if (exportWorker_.joinable()) exportWorker_.join();
    exportWorker_ = std::jthread([this, model, path] {
        std::string failure = exporter::WriteGltf(*model, path);
        // The result is queued to the window's thread, so ExportFinished updates the widgets there
        // and not on the worker.
        QMetaObject::invokeMethod(
            this, [this, path, failure = std::move(failure)] { ExportFinished(path, failure); },
            Qt::QueuedConnection);
    });
}

void MainWindow::ExportFinished(const std::string& path, const std::string& error) {
    // Runs on the window's thread through the queued call; reason 0 leaves only the failure text
    // and the path in the box.
    exporting_ = false;
    UpdateCommands();
    if (!error.empty()) SayNotExported(path, 0);
}

void MainWindow::PhotoCommand() {
    photo::PhotoScene scene;
    const OperationResult taken = controller_->Photo3D(scene);
    // On failure the controller's reason goes into the %1 place of the warning text, and no dialog
    // opens.
    if (!taken.Succeeded()) {
        QMessageBox::warning(this, UiText(1102), UiText(1115).arg(QString::fromStdString(taken.reason)));
        return;
    }
    const TMyOpenGL* view = design_->View();
    // The dialog takes the scene by move along with the view's current pixel size. It is non-modal
    // and deletes itself when closed.
    auto* dialog = new PhotoDialog(std::move(scene), QSize(view->width, view->height), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

void MainWindow::MirrorCommand() {
    if (TMyOpenGL* view = design_->View()) {
        // The action's check has already been toggled when triggered fires, so the view follows
        // the menu entry.
        view->SetMirrorFloor(Action("MirroOnTheFloorMode")->isChecked());
        Redraw3D(true);
    }
}

void MainWindow::SelectedUpCommand() {
    const int number = SelectedElementNumber();
    // The view is rebuilt only when the controller reports that the element moved; without a
    // selected element nothing is asked.
    if (number >= 0 && controller_->RaiseElement(number).Succeeded()) Redraw3D(true);
}

void MainWindow::SelectedDownCommand() {
    const int number = SelectedElementNumber();
    if (number >= 0 && controller_->LowerElement(number).Succeeded()) Redraw3D(true);
}

void MainWindow::TrackLinesCommand() {
    controller_->SetTrackLines(!design_->TrackLines());
    UpdateCommands();
}

void MainWindow::TilePropertiesCommand() {
    // The dialog works on the current selection and reports whether it changed anything; only then
    // is the view rebuilt.
    if (TKaflePropForm1::Run(this, *controller_, design_->Selection())) Redraw3D(true);
}

void MainWindow::ZoomInCommand() {
    if (TMyOpenGL* view = design_->View()) {
        // Zooming in and out use the same step with opposite signs, +5 and -5. Only a redraw
        // follows, and the scene's lists are kept.
        view->Zoom(kZoomStep);
        view->Redraw();
    }
}

void MainWindow::ZoomOutCommand() {
    if (TMyOpenGL* view = design_->View()) {
        view->Zoom(-kZoomStep);
        view->Redraw();
    }
}

void MainWindow::ReportCommand() {
    TRaportForm1::Run(this, *controller_);
}

void MainWindow::StepReflection(bool up) {
    // Reflection steps work only in 3D mode, and an unsuccessful step leaves the view as it was.
    if (mode_ != Mode::View3D) return;
    const OperationResult stepped = controller_->StepReflection(up);
    if (!stepped.Succeeded()) return;
    // A result value of 1 switches the floor mirror on in both the action and the view, so the
    // menu check and the picture agree.
    if (stepped.value == 1) {
        Action("MirroOnTheFloorMode")->setChecked(true);
        if (TMyOpenGL* view = design_->View()) view->SetMirrorFloor(true);
    }
    Redraw3D(true);
}

void MainWindow::ReflectionUpCommand() {
    StepReflection(true);
}

void MainWindow::ReflectionDownCommand() {
    StepReflection(false);
}

void MainWindow::SaveProjectCommand() {
    SaveProjectWithDialog();
}

void MainWindow::LoadProjectCommand() {
    // The unsaved-changes question comes before the file dialog; load errors are reported inside
    // OpenProject.
    if (!KeepUnsavedChanges()) return;
    const QString path = ChooseFile(UiText(20), UiText(16) + " (*.npf)", false);
    if (path.isEmpty()) return;
    OpenProject(path.toStdString());
}

void MainWindow::Save2DBitmapCommand() {
    // The selection is cleared and the plan redrawn so the picture carries no selection marks.
    // processEvents lets that repaint run before grab(). The selection is not restored afterwards.
    controller_->Select({});
    plan_->RedrawPlan();
    QApplication::processEvents();
    // What the plan shows, as the user sees it: the drawing with the walls' dimension lines.
    const Bitmap picture = ToBitmap(plan_->grab().toImage());
    const QString chosen = ChooseFile(UiText(21), JpegFilter(), true);
    if (chosen.isEmpty()) return;
    if (picture.IsEmpty() || !WriteJpegFile(WithExtension(chosen, ".jpg").toStdString(), picture, 100))
        SayPictureNotSaved();
}

void MainWindow::HelpCommand() {
    TForm6 help(this);
    help.exec();
}

void MainWindow::AboutCommand() {
    TAboutForm1 about(this);
    about.exec();
}

namespace {

struct DriverStrings {
    QString vendor, renderer, version;
};

DriverStrings StringsOf(QOpenGLContext& context) {
    QOpenGLFunctions* gl = context.functions();
    // glGetString may answer null, which becomes an empty string. The context must be current when
    // this runs.
    auto text = [gl](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(gl->glGetString(name));
        return value ? QString::fromLatin1(value) : QString();
    };
    return {text(GL_VENDOR), text(GL_RENDERER), text(GL_VERSION)};
}

}  // namespace

void MainWindow::RenderInfoCommand() {
    DriverStrings strings;
    // The view's own context is made current around the queries once the view has one.
    if (view3D_ && view3D_->context()) {
        view3D_->makeCurrent();
        strings = StringsOf(*view3D_->context());
        view3D_->doneCurrent();
    } else {
        // Before the 3D view's first showing the driver answers through a context of its own.
        QOffscreenSurface surface;
        surface.create();
        QOpenGLContext context;
        // If the surface or the context cannot be made, the strings stay empty and the message
        // still shows, with blank parts.
        if (surface.isValid() && context.create() && context.makeCurrent(&surface)) {
            strings = StringsOf(context);
            context.doneCurrent();
        }
    }
    const QString message = UiText(161) + strings.vendor + UiText(162) + strings.renderer + UiText(163) +
                            strings.version + "\n\n" + UiText(165);
    Ui().ShowMessage(message.toStdString(), Text(160), MessageIcon::Information, MessageButtons::Ok);
}

void MainWindow::DeleteSingleTileCommand() {
    if (controller_->DeleteSelectedSingleTile().Succeeded()) Redraw3D(true);
}

void MainWindow::IgnoreDatabaseVersionCommand() {
    // The question shows the current flag as "1" or "0" after " = "; only a Yes inverts it.
    const std::string question =
        Text(158) + " = " + (design_->IgnoresCatalogueVersion() ? "1" : "0") + Text(164);
    if (Ui().ShowMessage(question, Text(12), MessageIcon::Question, MessageButtons::YesNo) ==
        MessageResult::Yes)
        controller_->SetIgnoreCatalogueVersion(!design_->IgnoresCatalogueVersion());
}

void MainWindow::UndoCommand() {
    // Undo and redo may touch any part of the design, so the plan, the 3D scene in 3D mode, the
    // title and the command states are all refreshed.
    if (controller_->Undo().Succeeded()) RefreshAfterChange();
}

void MainWindow::RedoCommand() {
    if (controller_->Redo().Succeeded()) RefreshAfterChange();
}

void MainWindow::WallLengthsCommand() {
    plan_->SetWallLengthsShown(Action("WallLengths")->isChecked());
}

void MainWindow::QuitCommand() {
    // close() goes through closeEvent, so the same questions as the header's close button are
    // asked.
    close();
}

// ---- the user's own models ----

void MainWindow::ImportModelCommand() {
    // A cancelled file dialog ends the command. The import dialog's result, when present, names
    // the group whose elements are then shown.
    const QString file =
        ChooseFile(UiText(ImportModelDialog::kTextImportTitle), ImportModelDialog::FileFilter(), false);
    if (file.isEmpty()) return;
    const auto added = ImportModelDialog::Run(this, DataRoot(), file.toStdString());
    if (added) ShowUserElements(added->groupId);
}

// The imported elements as they now stand, with the group opened.
void MainWindow::ShowUserElements(int groupId) {
    TElemBase* catalogue = design_->ElementsCatalogue();
    if (!catalogue) return;
    // User elements are reloaded before the tree is refilled, and the group's item is looked up in
    // the refilled tree. The list still shows the group when no item is found.
    catalogue->RefreshUserElements();
    elementsTree_->FillGroupsTree(catalogue->Groups());
    if (QTreeWidgetItem* item = elementsTree_->ItemOfGroup(groupId)) {
        elementsTree_->setCurrentItem(item);
        elementsTree_->scrollToItem(item);
    }
    catalogue_->ShowGroupElements(groupId);
}

// An imported element of the list is changed or deleted from its context menu.
void MainWindow::UserElementMenu(QPoint at) {
    CatalogueListView& list = *catalogue_->ElementList();
    // Only elements of the user catalogue get a menu; a click on an empty row or on another
    // element does nothing.
    const int row = list.RowAt(at);
    TElement* element = row >= 0 ? catalogue_->ElementAt(row) : nullptr;
    if (!element || !IsUserCatalogueId(element->BaseData()->ID)) return;
    const int id = element->BaseData()->ID;
    // The group is read with atoi, so "12" gives 12, while an empty or non-numeric group gives 0,
    // which falls back to kUserRootGroupId below.
    const int group = std::atoi(element->BaseData()->group.c_str());
    QMenu menu(this);
    menu.setObjectName("UserElementMenu");
    bool changed = false;
    // The lambdas write changed by reference. menu.exec blocks until the menu closes, so the flag
    // is set before it is read.
    menu.addAction(UiText(1031), this, [&] { changed = ImportModelDialog::Edit(this, DataRoot(), id); });
    menu.addAction(UiText(1057), this, [&] { changed = ImportModelDialog::Delete(this, DataRoot(), id); });
    menu.exec(list.viewport()->mapToGlobal(at));
    if (changed) ShowUserElements(group > 0 ? group : kUserRootGroupId);
}

}  // namespace ardelio
