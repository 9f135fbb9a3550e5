/*
 * Drives the dialog that imports a model file into the user's catalogue or edits an element
 * already there, with all model reading and importing run on the thread pool through
 * RunInBackground. Run reads the chosen file once behind a cancellable progress box, then opens
 * the dialog with the model summary and preview. Inside the dialog, a change of axes, unit or
 * sizes starts a new Read whose answer is kept only while it is the newest, and OK starts the
 * import. Each job takes a cancel flag from NewCancel and counts itself in running_ through
 * SetWorking, so OK, the axis box and the unit box stay disabled until every job has answered.
 * Edit and Delete work on the catalogue directly, without RunInBackground.
 */
#include "app/ImportModelDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <filesystem>

#include "GlobalClasses/TextTable.h"
#include "app/UiSupport.h"
#include "catalogue/ElementPictures.h"
#include "catalogue/UserCatalogue.h"
#include "platform/Jpeg.h"
#include "platform/UiHooks.h"

namespace ardelio {

namespace {

namespace fs = std::filesystem;

// Copies a Bitmap into a 24-bit RGB image, three bytes per pixel in red, green, blue order; each
// row is reached through scanLine because QImage rows may be padded past three times the width.
QImage ToImage(const Bitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* line = image.scanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            const Colour c = bitmap.Pixel(x, y);
            line[3 * x] = RedOf(c);
            line[3 * x + 1] = GreenOf(c);
            line[3 * x + 2] = BlueOf(c);
        }
    }
    return image;
}

// A spin box for whole millimetres from 0 up to maximum.
QSpinBox* MillimetreBox(int maximum, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setSuffix(" mm");
    return box;
}

int WholeMillimetres(float value) {
    return std::clamp(static_cast<int>(std::lround(value)), static_cast<int>(ImportLimits::kMinSideMm),
                      static_cast<int>(ImportLimits::kMaxSideMm));
}

// The caption of a length unit; millimetre, and any value the switch does not list, fall through
// to the last text.
std::string UnitName(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Metre:
            return Text(1049);
        case LengthUnit::Decimetre:
            return Text(1083);
        case LengthUnit::Inch:
            return Text(1084);
        case LengthUnit::Centimetre:
            return Text(1050);
        case LengthUnit::Millimetre:
            break;
    }
    return Text(1051);
}

// A failure shown with only an OK button, the message following a fixed prefix text.
void ShowError(const std::string& message) {
    Ui().ShowMessage(Text(1052) + message, Text(12), MessageIcon::Error, MessageButtons::Ok);
}

// A failure of the worker: what happened, that nothing changed, and whether to try again.
bool AskToRetry(const std::string& message) {
    // True only when the Retry/Cancel box answers MessageResult::Yes; any other answer means
    // giving up.
    return Ui().ShowMessage(Text(1052) + message + "\n" + Text(1080), Text(12), MessageIcon::Error,
                            MessageButtons::RetryCancel) == MessageResult::Yes;
}

// Loads the worker's preview file as JPEG; a missing or unreadable file gives a null image, which
// callers test with isNull before showing it.
QImage ReadPreview(const QString& file) {
    QImage image;
    image.load(file, "JPG");
    return image;
}

// Runs work on the thread pool and hands its result to done on the receiver's thread; nothing
// arrives once the receiver is gone.
template <typename Work, typename Done>
void RunInBackground(QObject* receiver, Work work, Done done) {
    using Result = decltype(work());
    // The watcher is a child of receiver, so destroying the receiver deletes the watcher and its
    // connection, and done never runs for a receiver that is gone; deleteLater frees the watcher
    // once the result has been handed over.
    auto* watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, receiver, [watcher, done]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    // The connection is made before setFuture, so even a future that has already finished still
    // reports finished to done.
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

}  // namespace

// Used by Run once the first read has succeeded; the name comes from the file's stem, cleaned the
// same way as catalogue text.
ImportModelDialog::ImportModelDialog(std::string path, ModelSummary model, QImage preview,
                                     std::string dataRoot, QWidget* parent)
    : QDialog(parent), path_(std::move(path)), dataRoot_(std::move(dataRoot)) {
    Build();
    setWindowTitle(UiText(1030));
    name_->setText(QString::fromStdString(UserCatalogue::CleanText(fs::path(path_).stem().string())));
    {
        // Signals are blocked so setting the default axis does not fire ChangeAxes and read the
        // file a second time; the model passed in was already read with ZUpByDefault in Run.
        const QSignalBlocker blocker(zUp_);
        zUp_->setChecked(ZUpByDefault(path_));
    }
    // TakeModel sets the unit box, the sizes and the notes from the model.
    TakeModel(std::move(model));
    if (!preview.isNull()) preview_->setPixmap(QPixmap::fromImage(preview));
    NameControls(this);
}

// Raises every cancel flag still kept, so workers whose answers would now have no receiver can
// stop early.
ImportModelDialog::~ImportModelDialog() {
    for (const auto& cancel : cancels_)
        *cancel = true;
}

std::shared_ptr<std::atomic<bool>> ImportModelDialog::NewCancel() {
    // A flag whose only owner is this list is no longer held by any job, so it is dropped before
    // the new one is added; the list keeps only flags some job still holds.
    std::erase_if(cancels_, [](const auto& cancel) { return cancel.use_count() == 1; });
    return cancels_.emplace_back(std::make_shared<std::atomic<bool>>(false));
}

ImportModelDialog::ReadOutcome ImportModelDialog::ReadWithPreview(const std::string& path, bool zUp,
                                                                  const std::optional<Vector3f>& size,
                                                                  const std::atomic<bool>* cancel) {
    // The preview goes into a temporary folder that is removed when this function returns, so it
    // is loaded into memory before then; when the folder could not be made, the worker gets an
    // empty preview path.
    ReadOutcome outcome;
    QTemporaryDir folder;
    const QString previewFile = folder.filePath("preview.jpg");
    outcome.model = ReadModelInWorker(ModelWorker::FromSettings(), path, zUp, size,
                                      folder.isValid() ? previewFile.toStdString() : std::string(),
                                      outcome.error, cancel);
    // A preview is looked for only when the model was read.
    if (outcome.model) outcome.preview = ReadPreview(previewFile);
    return outcome;
}

// The edit form hides the axis, unit and notes rows because the element keeps the axes and size it
// was imported with.
ImportModelDialog::ImportModelDialog(int elementId, std::string dataRoot, QWidget* parent)
    : QDialog(parent), dataRoot_(std::move(dataRoot)), editedId_(elementId) {
    Build();
    setWindowTitle(UiText(1031));
    if (auto* form = findChild<QFormLayout*>()) {
        form->setRowVisible(zUp_, false);
        form->setRowVisible(unit_, false);
        form->setRowVisible(notes_, false);
    }
    UserCatalogue catalogue(dataRoot_);
    const UserElement* element = catalogue.Load() ? catalogue.FindElement(elementId) : nullptr;
    if (element) {
        name_->setText(QString::fromStdString(element->name));
        // The root group is the combo box's first item and already current, so only other groups
        // are set by name.
        if (element->groupId != kUserRootGroupId)
            group_->setCurrentText(QString::fromStdString(catalogue.GroupName(element->groupId)));
        // Stored sizes pass through WholeMillimetres, so they show rounded and inside the import
        // limits.
        for (auto [box, value] :
             {std::pair{width_, element->width}, {depth_, element->depth}, {height_, element->height}})
            box->setValue(WholeMillimetres(value));
        // PlacementKindOfOrder turns the stored order into an index of the kind box, the same
        // index that Settings reads back as placementKind.
        kind_->setCurrentIndex(PlacementKindOfOrder(element->order));
        elevation_->setValue(static_cast<int>(std::lround(element->elevation)));
        price_->setValue(element->price);
        Bitmap picture;
        // The large preview saved at import is read from the bigpreview folder under the element's
        // path; without it, the preview stays empty.
        if (ReadJpegFile(catalogue.Folder() + "bigpreview/" + element->path + ".jpg", picture))
            preview_->setPixmap(QPixmap::fromImage(ToImage(picture)));
    } else {
        // An element that cannot be found leaves the form empty with OK disabled, so nothing can
        // be saved.
        ok_->setEnabled(false);
    }
    NameControls(this);
}

// Lays out the preview on the left and the form with the buttons on the right; both constructors
// call it before filling any field.
void ImportModelDialog::Build() {
    auto* layout = new QHBoxLayout(this);
    preview_ = new QLabel(this);
    preview_->setFixedSize(kLargePreviewSide, kLargePreviewSide);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setAccessibleName(UiText(1032));
    layout->addWidget(preview_);

    auto* right = new QVBoxLayout;
    auto* form = new QFormLayout;
    name_ = new QLineEdit(this);
    name_->setMaxLength(100);
    form->addRow(UiText(1033) + ":", name_);
    group_ = new QComboBox(this);
    group_->setEditable(true);
    // The root group name is always the first item; Settings turns it back into an empty group.
    group_->addItem(kUserRootGroupName);
    UserCatalogue catalogue(dataRoot_);
    if (catalogue.Load())
        for (const UserGroup& g : catalogue.Groups())
            if (g.id != kUserRootGroupId) group_->addItem(QString::fromStdString(g.name));
    form->addRow(UiText(1034) + ":", group_);
    width_ = MillimetreBox(static_cast<int>(ImportLimits::kMaxSideMm), this);
    depth_ = MillimetreBox(static_cast<int>(ImportLimits::kMaxSideMm), this);
    height_ = MillimetreBox(static_cast<int>(ImportLimits::kMaxSideMm), this);
    form->addRow(UiText(1036) + ":", width_);
    form->addRow(UiText(1037) + ":", depth_);
    form->addRow(UiText(1038) + ":", height_);
    sizeWarning_ = new QLabel(this);
    sizeWarning_->setWordWrap(true);
    sizeWarning_->setStyleSheet("color: #b00000;");
    sizeWarning_->hide();
    form->addRow(QString(), sizeWarning_);
    unit_ = new QComboBox(this);
    // Each unit item carries the enum's integer as its data, which TakeModel finds with findData
    // and ChooseUnit reads back.
    for (const LengthUnit unit : kAllLengthUnits)
        unit_->addItem(QString::fromStdString(UnitName(unit)), static_cast<int>(unit));
    form->addRow(UiText(1039) + ":", unit_);
    zUp_ = new QCheckBox(UiText(1040), this);
    form->addRow(QString(), zUp_);
    kind_ = new QComboBox(this);
    kind_->addItems({UiText(1045), UiText(1046), UiText(1047), UiText(1048)});
    form->addRow(UiText(1041) + ":", kind_);
    elevation_ = MillimetreBox(static_cast<int>(ImportLimits::kMaxElevationMm), this);
    form->addRow(UiText(1043) + ":", elevation_);
    price_ = new QDoubleSpinBox(this);
    price_->setRange(0, 1e9);
    price_->setDecimals(2);
    form->addRow(UiText(1044) + ":", price_);
    right->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    right->addStretch();
    right->addWidget(buttons);
    layout->addLayout(right);

    // Form labels are not the fields' own captions: screen readers get the names here.
    name_->setAccessibleName(UiText(1033));
    group_->setAccessibleName(UiText(1034));
    group_->lineEdit()->setAccessibleName(UiText(1034));
    group_->view()->setAccessibleName(UiText(1035));
    width_->setAccessibleName(UiText(1036));
    depth_->setAccessibleName(UiText(1037));
    height_->setAccessibleName(UiText(1038));
    kind_->setAccessibleName(UiText(1041));
    kind_->view()->setAccessibleName(UiText(1042));
    elevation_->setAccessibleName(UiText(1043));
    price_->setAccessibleName(UiText(1044));
    unit_->setAccessibleName(UiText(1039));
    notes_ = new QLabel(this);
    notes_->setWordWrap(true);
    notes_->setAccessibleName(UiText(1087));
    notes_->hide();
    // Index 1 puts the notes right under the form, above the stretch and the buttons.
    right->insertWidget(1, notes_);

    connect(ok_, &QPushButton::clicked, this, &ImportModelDialog::Accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(zUp_, &QCheckBox::toggled, this, &ImportModelDialog::ChangeAxes);
    connect(unit_, &QComboBox::activated, this, &ImportModelDialog::ChooseUnit);
    // Plausibility follows every value change, but a new preview, which costs a worker read, waits
    // until editing of a box has finished.
    for (QSpinBox* box : {width_, depth_, height_}) {
        connect(box, &QSpinBox::editingFinished, this, &ImportModelDialog::UpdatePreview);
        connect(box, &QSpinBox::valueChanged, this, &ImportModelDialog::ShowPlausibility);
    }
}

// The unit box moves to the model's own unit and the sizes become those it gives in that unit; the
// notes label lists the reader's warnings under a heading, or is hidden when there are none.
void ImportModelDialog::TakeModel(ModelSummary model) {
    model_ = std::move(model);
    unit_->setCurrentIndex(unit_->findData(static_cast<int>(model_.unit)));
    SetSizes(model_.SizeMmIn(model_.unit));
    QStringList notes;
    for (const std::string& warning : model_.warnings)
        notes << QString::fromStdString(warning);
    notes_->setText(notes.isEmpty() ? QString() : UiText(1087) + ":\n" + notes.join("\n"));
    notes_->setVisible(!notes.isEmpty());
}

void ImportModelDialog::SetSizes(const Vector3f& sizeMm) {
    // Signals are blocked so the three setValue calls do not run ShowPlausibility three times; it
    // runs once after all sizes are in.
    for (auto [box, value] : {std::pair{width_, sizeMm.x}, {depth_, sizeMm.y}, {height_, sizeMm.z}}) {
        const QSignalBlocker blocker(box);
        box->setValue(WholeMillimetres(value));
    }
    ShowPlausibility();
}

// Sizes no piece of furniture has are marked, with the units by which the model would have one.
void ImportModelDialog::ShowPlausibility() {
    // The edit form has no model that was read to judge, so nothing is marked.
    if (editedId_ >= 0) return;
    const bool plausible = PlausibleFurnitureSize(Settings().sizeMm);
    for (QSpinBox* box : {width_, depth_, height_}) {
        box->setProperty("implausible", !plausible);
        box->setStyleSheet(plausible ? QString() : QString("QSpinBox { background: #ffd8d8; }"));
    }
    QStringList units;
    // PlausibleUnits works from the model's extents, so the warning names the units in which the
    // file gives a furniture size, or a fixed text when no unit does.
    for (const LengthUnit unit : PlausibleUnits(model_.extents))
        units << QString::fromStdString(UnitName(unit));
    sizeWarning_->setText(UiText(1085) + (units.isEmpty() ? UiText(1086) : units.join(", ")));
    sizeWarning_->setVisible(!plausible);
}

void ImportModelDialog::ChooseUnit(int index) {
    // activated fires only on a user's choice, not on the setCurrentIndex in TakeModel, so only a
    // chosen unit resizes from the model and renders a new preview.
    const LengthUnit unit = static_cast<LengthUnit>(unit_->itemData(index).toInt());
    SetSizes(model_.SizeMmIn(unit));
    UpdatePreview();
}

void ImportModelDialog::UpdatePreview() {
    // There is nothing to render when editing or when no file path is known.
    if (editedId_ >= 0 || path_.empty()) return;
    const ImportSettings settings = Settings();
    // A side of 0 mm is rendered as 1 mm, so a width box cleared to 0 with 600 and 720 in the
    // others asks for {1, 600, 720}.
    Read(Vector3f{std::max<float>(1, settings.sizeMm.x), std::max<float>(1, settings.sizeMm.y),
                  std::max<float>(1, settings.sizeMm.z)});
}

void ImportModelDialog::ChangeAxes(bool) {
    // Without a size the worker reads the model anew under the current axis box, and its answer
    // replaces the model through TakeModel.
    Read(std::nullopt);
}

void ImportModelDialog::Read(std::optional<Vector3f> size) {
    // Each read gets a new number, and an answer whose number is no longer previewRequest_ has
    // been overtaken and is ignored: if reads 3 and 4 both run and 3 answers last, only 4's result
    // is shown.
    const int request = ++previewRequest_;
    auto cancel = NewCancel();
    SetWorking(true);
    RunInBackground(
        this,
        [path = path_, zUp = zUp_->isChecked(), size, cancel] {
            return ReadWithPreview(path, zUp, size, cancel.get());
        },
        [this, request, size](ReadOutcome outcome) {
            // SetWorking(false) runs for every answer, stale ones included, and before the
            // staleness check, so running_ always returns to zero.
            SetWorking(false);
            if (request != previewRequest_) return;
            if (!outcome.model) {
                // A cancelled read says nothing; any failure keeps the current model and preview.
                if (outcome.error != "cancelled") ShowError(outcome.error);
                return;
            }
            // Only an axis read replaces the model; a size read brings just a new picture.
            if (!size) TakeModel(std::move(*outcome.model));
            if (!outcome.preview.isNull()) preview_->setPixmap(QPixmap::fromImage(outcome.preview));
        });
}

void ImportModelDialog::SetWorking(bool working) {
    // running_ counts open jobs, so with two jobs running the controls stay disabled until both
    // have answered.
    running_ += working ? 1 : -1;
    const bool busy = running_ > 0;
    ok_->setEnabled(!busy);
    zUp_->setEnabled(!busy);
    unit_->setEnabled(!busy);
    setCursor(busy ? Qt::BusyCursor : Qt::ArrowCursor);
}

ImportSettings ImportModelDialog::Settings() const {
    ImportSettings settings;
    settings.name = name_->text().toStdString();
    const std::string group = group_->currentText().toStdString();
    // The root group's name stands for no group, stored as an empty string.
    settings.group = group == kUserRootGroupName ? std::string() : group;
    settings.sizeMm = {static_cast<float>(width_->value()), static_cast<float>(depth_->value()),
                       static_cast<float>(height_->value())};
    settings.placementKind = kind_->currentIndex();
    settings.elevation = static_cast<float>(elevation_->value());
    settings.price = static_cast<float>(price_->value());
    return settings;
}

void ImportModelDialog::Accept() {
    // Refused while any job runs, matching the disabled OK button.
    if (Busy()) return;
    const ImportSettings settings = Settings();
    // Editing saves at once on this thread, and the result carries the cleaned name and the sizes
    // from the boxes.
    if (editedId_ >= 0) {
        std::string error;
        if (!ChangeUserElement(dataRoot_, editedId_, settings, error))
            return FinishImport(std::nullopt, error);
        return FinishImport(
            ImportedElement{editedId_, -1, UserCatalogue::CleanText(settings.name), settings.sizeMm}, {});
    }
    // Settings are checked before any worker starts; a failure here is shown and leaves the dialog
    // open.
    if (std::string error = CheckImportSettings(settings); !error.empty())
        return FinishImport(std::nullopt, error);
    auto cancel = NewCancel();
    SetWorking(true);
    struct Imported {
        std::optional<ImportedElement> element;
        std::string error;
    };
    RunInBackground(
        this,
        [path = path_, zUp = zUp_->isChecked(), settings, root = dataRoot_, cancel] {
            Imported imported;
            imported.element = ImportInWorker(ModelWorker::FromSettings(), path, zUp, settings, root,
                                              imported.error, cancel.get());
            return imported;
        },
        [this](Imported imported) {
            // After a Retry, Accept starts over from the values the fields hold at that moment.
            SetWorking(false);
            if (imported.element) return FinishImport(std::move(imported.element), {});
            // A worker's failure is told with the offer to try again; a cancel needs no word.
            if (imported.error != "cancelled" && AskToRetry(imported.error)) return Accept();
            // told is true because either the retry question has already shown the error or a
            // cancel needs no word; lastError_ still records it.
            FinishImport(std::nullopt, imported.error, true);
        });
}

void ImportModelDialog::FinishImport(std::optional<ImportedElement> element, const std::string& error,
                                     bool told) {
    // On failure the dialog stays open with the message kept in lastError_ and shown unless told
    // is set; on success accept() closes it as Accepted with result_ set, which Run and Edit read.
    result_ = std::move(element);
    if (!result_) {
        lastError_ = QString::fromStdString(error);
        if (!told) ShowError(error);
        return;
    }
    lastError_.clear();
    accept();
}

// Filters are separated by ";;", each a caption followed by its patterns in parentheses.
QString ImportModelDialog::FileFilter() {
    constexpr int kTextModels = 1136, kTextAllFiles = 1137;
    return UiText(kTextModels) + " (*.obj *.3ds *.dae *.gltf *.glb *.fbx *.ply *.stl *.off *.zip);;" +
           UiText(kTextAllFiles) + " (*)";
}

std::optional<ImportedElement> ImportModelDialog::Run(QWidget* parent, const std::string& dataRoot) {
    const QString file =
        QFileDialog::getOpenFileName(parent, UiText(kTextImportTitle), QString(), FileFilter());
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) return std::nullopt;
    return Run(parent, dataRoot, file.toStdString());
}

std::optional<ImportedElement> ImportModelDialog::Run(QWidget* parent, const std::string& dataRoot,
                                                      const std::string& path) {
    // Each pass reads the file once; a failure the user wants retried starts the loop again with a
    // fresh progress box and cancel flag.
    while (true) {
        // The window stays live while the worker reads; the progress box only offers to cancel.
        QProgressDialog progress(UiText(1081), UiText(7), 0, 0, parent);
        progress.setWindowModality(Qt::WindowModal);
        // A range of 0 to 0 makes the box a busy indicator, and it appears only once the read has
        // taken longer than 300 ms.
        progress.setMinimumDuration(300);
        progress.setAccessibleName(UiText(1081));
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        QObject::connect(&progress, &QProgressDialog::canceled, [cancel] { *cancel = true; });
        // exec returns only after done has stored the outcome and quit this loop, so outcome is
        // filled when it is tested below.
        QEventLoop wait;
        ReadOutcome outcome;
        RunInBackground(
            &progress,
            [path, cancel] { return ReadWithPreview(path, ZUpByDefault(path), std::nullopt, cancel.get()); },
            [&](ReadOutcome read) {
                outcome = std::move(read);
                wait.quit();
            });
        wait.exec();
        // reset hides the box before the dialog or the retry question opens.
        progress.reset();
        // A model that was read opens the dialog even when Cancel was pressed too late to stop the
        // read.
        if (outcome.model) {
            ImportModelDialog dialog(path, std::move(*outcome.model), outcome.preview, dataRoot, parent);
            if (dialog.exec() != QDialog::Accepted) return std::nullopt;
            return dialog.Result();
        }
        // A pressed Cancel ends the command silently; otherwise the failure is shown with the
        // offer to try again.
        if (*cancel || !AskToRetry(outcome.error)) return std::nullopt;
    }
}

bool ImportModelDialog::Edit(QWidget* parent, const std::string& dataRoot, int elementId) {
    ImportModelDialog dialog(elementId, dataRoot, parent);
    // True only when the dialog closed with OK and a result was set.
    return dialog.exec() == QDialog::Accepted && dialog.Result();
}

// Nothing happens for an element the catalogue cannot find; the user must confirm before
// DeleteUserElement runs, and a failure of the deletion is reported.
bool ImportModelDialog::Delete(QWidget* parent, const std::string& dataRoot, int elementId) {
    UserCatalogue catalogue(dataRoot);
    const UserElement* element = catalogue.Load() ? catalogue.FindElement(elementId) : nullptr;
    if (!element) return false;
    if (Ui().ShowMessage(Text(1053) + element->name + Text(1054) + kUserRootGroupName + Text(1055), Text(12),
                         MessageIcon::Question, MessageButtons::YesNo) != MessageResult::Yes)
        return false;
    std::string error;
    if (!DeleteUserElement(dataRoot, elementId, error)) {
        Ui().ShowMessage(Text(1056) + error, Text(12), MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    return true;
}

}  // namespace ardelio
