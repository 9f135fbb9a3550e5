#pragma once
// "Importuj model…": a model file chosen by the user becomes an element of the user's own
// catalogue ("Moje modele"), after a look at its rendered preview and a word on its name, group,
// size, placement kind, elevation and price.

#include <QDialog>

#include <optional>
#include <string>

#include "catalogue/ModelImport.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace ardelio {

class ImportModelDialog : public QDialog {
    Q_OBJECT
public:
    // For the model file at path, already read (y up); the element goes below the data root.
    ImportModelDialog(std::string path, ImportedModel model, std::string dataRoot, QWidget* parent = nullptr);
    // For changing the imported element with that identifier: its fields as the catalogue holds
    // them and its large preview; the model's axes stay as imported.
    ImportModelDialog(int elementId, std::string dataRoot, QWidget* parent = nullptr);

    // The whole command: the file dialog, reading the file (a message on failure), this dialog.
    // The element added, or nullopt when the user cancelled or nothing could be read. The caller
    // then lets the catalogue take the element in (TElemBase::RefreshUserElements) and opens its
    // group.
    static std::optional<ImportedElement> Run(QWidget* parent, const std::string& dataRoot);
    // Changing an imported element (name, group, size, kind, elevation, price); true when OK saved
    // the change. The caller then refreshes the catalogue as after an import.
    static bool Edit(QWidget* parent, const std::string& dataRoot, int elementId);
    // Asks whether to delete the imported element, then deletes it with its files; true when it
    // was deleted. Placed copies stay in the open design until it is closed; a project that holds
    // the element loads without it.
    static bool Delete(QWidget* parent, const std::string& dataRoot, int elementId);

    const std::optional<ImportedElement>& Result() const { return result_; }
    // What the fields say now.
    ImportSettings Settings() const;

    QLabel* PreviewLabel() const { return preview_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* GroupBox() const { return group_; }
    QSpinBox* WidthBox() const { return width_; }
    QSpinBox* DepthBox() const { return depth_; }
    QSpinBox* HeightBox() const { return height_; }
    QCheckBox* ZUpBox() const { return zUp_; }
    QLabel* UnitLabel() const { return unit_; }
    QComboBox* KindBox() const { return kind_; }
    QSpinBox* ElevationBox() const { return elevation_; }
    QDoubleSpinBox* PriceBox() const { return price_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The message of the last failed OK, "" when none.
    const QString& LastError() const { return lastError_; }

private:
    void Build();
    void TakeModel(ImportedModel model);
    void UpdatePreview();
    void ChangeAxes(bool zUp);
    void Accept();

    std::string path_;
    ImportedModel model_;
    std::string dataRoot_;
    int editedId_ = -1;  // the element being changed, -1 for an import
    std::optional<ImportedElement> result_;
    QString lastError_;

    QLabel* preview_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* group_ = nullptr;
    QSpinBox* width_ = nullptr;
    QSpinBox* depth_ = nullptr;
    QSpinBox* height_ = nullptr;
    QCheckBox* zUp_ = nullptr;
    QLabel* unit_ = nullptr;
    QComboBox* kind_ = nullptr;
    QSpinBox* elevation_ = nullptr;
    QDoubleSpinBox* price_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ardelio
