#include "app/ImportModelDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QOpenGLContext>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>

#include "GlobalClasses/TextTable.h"
#include "app/UiSupport.h"
#include "catalogue/ElementPictures.h"
#include "catalogue/UserCatalogue.h"
#include "platform/Jpeg.h"
#include "platform/UiHooks.h"

namespace ardelio {

namespace {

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

std::string UnitName(LengthUnit unit) {
    switch (unit) {
        case LengthUnit::Metre:
            return Text(1049);
        case LengthUnit::Centimetre:
            return Text(1050);
        case LengthUnit::Millimetre:
            break;
    }
    return Text(1051);
}

// The pictures are rendered in a context of their own, current for a while: the window's context
// is let go first, so that Qt makes it current again before it next draws.
void ReleaseWindowContext() {
    if (QOpenGLContext* current = QOpenGLContext::currentContext()) current->doneCurrent();
}

void ShowError(const std::string& message) {
    Ui().ShowMessage(Text(1052) + message, Text(12), MessageIcon::Error, MessageButtons::Ok);
}

}  // namespace

ImportModelDialog::ImportModelDialog(std::string path, ImportedModel model, std::string dataRoot,
                                     QWidget* parent)
    : QDialog(parent), path_(std::move(path)), dataRoot_(std::move(dataRoot)) {
    Build();
    setWindowTitle(UiText(1030));
    name_->setText(QString::fromStdString(UserCatalogue::CleanText(model.fileStem)));
    TakeModel(std::move(model));
    NameControls(this);
}

ImportModelDialog::ImportModelDialog(int elementId, std::string dataRoot, QWidget* parent)
    : QDialog(parent), dataRoot_(std::move(dataRoot)), editedId_(elementId) {
    Build();
    setWindowTitle(UiText(1031));
    if (auto* form = findChild<QFormLayout*>()) {
        form->setRowVisible(zUp_, false);
        form->setRowVisible(unit_, false);
    }
    UserCatalogue catalogue(dataRoot_);
    const UserElement* element = catalogue.Load() ? catalogue.FindElement(elementId) : nullptr;
    if (element) {
        name_->setText(QString::fromStdString(element->name));
        if (element->groupId != kUserRootGroupId)
            group_->setCurrentText(QString::fromStdString(catalogue.GroupName(element->groupId)));
        for (auto [box, value] :
             {std::pair{width_, element->width}, {depth_, element->depth}, {height_, element->height}})
            box->setValue(WholeMillimetres(value));
        kind_->setCurrentIndex(PlacementKindOfOrder(element->order));
        elevation_->setValue(static_cast<int>(std::lround(element->elevation)));
        price_->setValue(element->price);
        Bitmap picture;
        if (ReadJpegFile(catalogue.Folder() + "bigpreview/" + element->path + ".jpg", picture))
            preview_->setPixmap(QPixmap::fromImage(ToImage(picture)));
    } else {
        ok_->setEnabled(false);
    }
    NameControls(this);
}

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
    unit_ = new QLabel(this);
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

    connect(ok_, &QPushButton::clicked, this, &ImportModelDialog::Accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(zUp_, &QCheckBox::toggled, this, &ImportModelDialog::ChangeAxes);
    for (QSpinBox* box : {width_, depth_, height_})
        connect(box, &QSpinBox::editingFinished, this, &ImportModelDialog::UpdatePreview);
}

void ImportModelDialog::TakeModel(ImportedModel model) {
    model_ = std::move(model);
    const Vector3f size = model_.GuessedSizeMm();
    for (auto [box, value] : {std::pair{width_, size.x}, {depth_, size.y}, {height_, size.z}}) {
        const QSignalBlocker blocker(box);
        box->setValue(WholeMillimetres(value));
    }
    unit_->setText(QString::fromStdString(UnitName(model_.unit)));
    UpdatePreview();
}

void ImportModelDialog::UpdatePreview() {
    if (!model_.object) return;
    TObject3D fitted;
    fitted.CopyFrom(model_.object.get());
    const ImportSettings settings = Settings();
    FitToSize(fitted, {std::max<float>(1, settings.sizeMm.x), std::max<float>(1, settings.sizeMm.y),
                       std::max<float>(1, settings.sizeMm.z)});
    // The renderer reads texture pictures from files: the materials' pictures go to a folder of
    // their own for as long as the preview is drawn.
    QTemporaryDir folder;
    std::vector<std::string> layerTextures;
    std::vector<std::string> written(model_.materials.size());
    for (std::size_t k = 0; k < model_.materials.size(); ++k) {
        if (!model_.materials[k].texture || !folder.isValid()) continue;
        const std::string file = folder.filePath(QString("t%1.jpg").arg(k)).toStdString();
        if (WriteJpegFile(file, *model_.materials[k].texture, 90)) written[k] = file;
    }
    for (const auto& layer : fitted.layers) {
        std::string file;
        for (std::size_t k = 0; k < model_.materials.size(); ++k)
            if (model_.materials[k].layerName == layer->Name()) file = written[k];
        layerTextures.push_back(file);
    }
    ReleaseWindowContext();
    const ElementPictures pictures = RenderElementPictures(fitted, layerTextures);
    preview_->setPixmap(QPixmap::fromImage(ToImage(pictures.largePreview)));
}

void ImportModelDialog::ChangeAxes(bool zUp) {
    std::string error;
    auto model = ReadModelFile(path_, zUp, error);
    if (!model) {
        ShowError(error);
        return;
    }
    TakeModel(std::move(*model));
}

ImportSettings ImportModelDialog::Settings() const {
    ImportSettings settings;
    settings.name = name_->text().toStdString();
    const std::string group = group_->currentText().toStdString();
    settings.group = group == kUserRootGroupName ? std::string() : group;
    settings.sizeMm = {static_cast<float>(width_->value()), static_cast<float>(depth_->value()),
                       static_cast<float>(height_->value())};
    settings.placementKind = kind_->currentIndex();
    settings.elevation = static_cast<float>(elevation_->value());
    settings.price = static_cast<float>(price_->value());
    return settings;
}

void ImportModelDialog::Accept() {
    std::string error;
    if (editedId_ >= 0) {
        const ImportSettings settings = Settings();
        if (ChangeUserElement(dataRoot_, editedId_, settings, error))
            result_ =
                ImportedElement{editedId_, -1, UserCatalogue::CleanText(settings.name), settings.sizeMm};
        else
            result_.reset();
    } else {
        ReleaseWindowContext();
        result_ = ImportIntoUserCatalogue(model_, Settings(), dataRoot_, error);
    }
    if (!result_) {
        lastError_ = QString::fromStdString(error);
        ShowError(error);
        return;
    }
    lastError_.clear();
    accept();
}

std::optional<ImportedElement> ImportModelDialog::Run(QWidget* parent, const std::string& dataRoot) {
    const QString file = QFileDialog::getOpenFileName(
        parent, "Importuj model", QString(),
        "Modele 3D (*.obj *.3ds *.dae *.gltf *.glb *.fbx *.ply *.stl *.off);;Wszystkie pliki (*)");
    if (file.isEmpty()) return std::nullopt;
    std::string error;
    auto model = ReadModelFile(file.toStdString(), false, error);
    if (!model) {
        ShowError(error);
        return std::nullopt;
    }
    ImportModelDialog dialog(file.toStdString(), std::move(*model), dataRoot, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Result();
}

bool ImportModelDialog::Edit(QWidget* parent, const std::string& dataRoot, int elementId) {
    ImportModelDialog dialog(elementId, dataRoot, parent);
    return dialog.exec() == QDialog::Accepted && dialog.Result();
}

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
