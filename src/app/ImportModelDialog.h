#pragma once
// "Importuj model…": a model file chosen by the user becomes an element of the user's own
// catalogue ("Moje modele"), after a look at its rendered preview and a word on its name, group,
// size, placement kind, elevation and price. The file is read, its preview drawn and the element
// added by the model worker, a process of its own, while the window stays live.

#include <QDialog>
#include <QImage>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/ModelWorker.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
template <typename T>
class QFutureWatcher;

namespace ardelio {

class ImportModelDialog : public QDialog {
    Q_OBJECT
public:
    // For the model file at path, already read (y up) with its preview; the element goes below the
    // data root.
    ImportModelDialog(std::string path, ModelSummary model, QImage preview, std::string dataRoot,
                      QWidget* parent = nullptr);
    // For changing the imported element with that identifier: its fields as the catalogue holds
    // them and its large preview; the model's axes stay as imported.
    ImportModelDialog(int elementId, std::string dataRoot, QWidget* parent = nullptr);
    // Work still running is cancelled: its worker ends.
    ~ImportModelDialog() override;

    // What the worker reads of a model file, with its preview at the size (the guessed one when
    // none is given); the message of a failure.
    struct ReadOutcome {
        std::optional<ModelSummary> model;
        QImage preview;
        std::string error;
    };
    static ReadOutcome ReadWithPreview(const std::string& path, bool zUp, const std::optional<Vector3f>& size,
                                       const std::atomic<bool>* cancel);

    // The whole command: the file dialog, reading the file (a message on failure), this dialog.
    // The element added, or nullopt when the user cancelled or nothing could be read. The caller
    // then lets the catalogue take the element in (TElemBase::RefreshUserElements) and opens its
    // group.
    static std::optional<ImportedElement> Run(QWidget* parent, const std::string& dataRoot);
    // The same for a file already chosen.
    static std::optional<ImportedElement> Run(QWidget* parent, const std::string& dataRoot,
                                              const std::string& path);
    // The file dialog's title and its filter of model files.
    static constexpr int kTextImportTitle = 1030;
    static QString FileFilter();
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
    // The unit of the model file: choosing one sets the sizes it gives.
    QComboBox* UnitBox() const { return unit_; }
    // Shown when the sizes are not those of a piece of furniture, naming the units that give one.
    QLabel* SizeWarning() const { return sizeWarning_; }
    // The reader's notes on the model (a texture picture missing), hidden when there are none.
    QLabel* ModelNotes() const { return notes_; }
    // True while the worker reads, draws or imports.
    bool Busy() const { return running_ > 0; }
    QComboBox* KindBox() const { return kind_; }
    QSpinBox* ElevationBox() const { return elevation_; }
    QDoubleSpinBox* PriceBox() const { return price_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    // The message of the last failed OK, "" when none.
    const QString& LastError() const { return lastError_; }

private:
    void Build();
    void TakeModel(ModelSummary model);
    void SetSizes(const Vector3f& sizeMm);
    void ShowPlausibility();
    void ChooseUnit(int index);
    void UpdatePreview();
    void ChangeAxes(bool zUp);
    // Reads the model again in the worker: with a size only its preview changes, without one the
    // model itself (its axes turned).
    void Read(std::optional<Vector3f> size);
    void Accept();
    void FinishImport(std::optional<ImportedElement> element, const std::string& error, bool told = false);
    void SetWorking(bool working);
    std::shared_ptr<std::atomic<bool>> NewCancel();

    std::string path_;
    ModelSummary model_;
    int previewRequest_ = 0;  // the newest preview asked for; older answers are dropped
    int running_ = 0;
    std::vector<std::shared_ptr<std::atomic<bool>>> cancels_;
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
    QComboBox* unit_ = nullptr;
    QLabel* sizeWarning_ = nullptr;
    QLabel* notes_ = nullptr;
    QComboBox* kind_ = nullptr;
    QSpinBox* elevation_ = nullptr;
    QDoubleSpinBox* price_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ardelio
