#pragma once
// The room editor: the user picks one of four room outlines, types its sides in centimetres,
// watches the walls in a small preview and marks the elements database to work with.

#include <QDialog>
#include <QImage>

#include <array>
#include <string>
#include <vector>

#include "scene/RoomDraft.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace ardelio {

class TParametryBaz;

// One database of the list: its display name, and whether it is the active one.
struct RoomEditorDatabase {
    std::string name;
    TParametryBaz* entry = nullptr;
    bool active = false;
};

class TWallsEditor1 : public QDialog {
    Q_OBJECT
public:
    explicit TWallsEditor1(QWidget* parent = nullptr);
    ~TWallsEditor1() override;

    // The caller's part before showing: the current database, the list, and for the first room
    // no cancel button and no closing except by OK.
    TParametryBaz* chosenDatabase = nullptr;
    void SetDatabases(const std::vector<RoomEditorDatabase>& databases);
    void SetFirstRoom();

    bool Cancelled() const { return cancelled_; }
    int Shape() const { return draft_.Shape(); }
    // The five entries in centimetres as the fields show them (hidden ones included).
    std::array<int, kRoomDraftFields> Entries() const;
    const RoomDraft& Draft() const { return draft_; }

    void ChooseShape(int shape);
    // Cancel and Escape: refused for the first room.
    void reject() override;
    QLineEdit* Field(int index) const { return edits_[index]; }
    QToolButton* ShapeImage(int shape) const { return images_[shape]; }
    QLabel* Preview() const { return preview_; }
    QListWidget* DatabaseList() const { return listView_; }
    QPushButton* OkButton() const { return button1_; }
    QPushButton* CancelButton() const { return button2_; }
    // The icon of a list item: 1 chosen, 0 not.
    static int IconOf(const QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    void Rebuild();
    void FieldChanged();
    void SetFieldText(int index, const QString& text, bool rebuild);
    void Mark(int index, DraftFieldMark mark);
    void DrawShapes();
    void ChooseSelectedDatabase();
    void Accept();

    RoomDraft draft_;
    int shape_ = 1;
    bool cancelled_ = true;
    bool closeAllowed_ = true;
    bool activated_ = false;
    bool quiet_ = false;  // a field's text set without rebuilding
    QImage previewBitmap_;
    QListWidget* listView_ = nullptr;
    std::array<QToolButton*, 4> images_{};
    QLabel* preview_ = nullptr;
    std::array<QLabel*, kRoomDraftFields> labels_{};
    std::array<QLineEdit*, kRoomDraftFields> edits_{};
    QLabel* panel3_ = nullptr;
    QLabel* panel6_ = nullptr;
    QLabel* panel7_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
};

}  // namespace ardelio
