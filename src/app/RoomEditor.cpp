/*
 * Builds a fixed-size dialog by hand from absolute geometry: a database list on the left, four
 * checkable shape pictures and a preview on the right, and the side entry fields below. Each typed
 * entry, chosen shape or double-clicked database feeds back into the dialog. A field edit or shape
 * choice runs Rebuild, which passes the shape and all entries to RoomDraft, colours the fields by
 * the marks it returns and redraws the preview from its canvas. The quiet_ flag lets code write a
 * field without starting another rebuild. closeAllowed_ decides whether Cancel, Escape and the
 * window's close are refused.
 */
#include "app/RoomEditor.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "app/ProgramIcon.h"
#include "app/UiSupport.h"
#include "platform/Canvas.h"

namespace ardelio {

namespace {

constexpr int kWidth = 591, kHeight = 386;
constexpr int kLeftColumn = 153, kHeaderHeight = 24, kBottomBar = 41;
constexpr int kPreviewSide = 194;
// Both roles are stored on each list item: kIconRole holds 1 for the chosen database and 0
// otherwise, and kEntryRole holds the database pointer as a void*.
constexpr int kIconRole = Qt::UserRole + 1;
constexpr int kEntryRole = Qt::UserRole + 2;
// Shape number of each picture in the 2 × 2 grid: top left, top right, bottom left, bottom right.
constexpr std::array<int, 4> kGridShape = {0, 2, 1, 3};
const QColor kListBackground{239, 239, 239};

// Copies the widget's palette, changes one role and sets it back, so the other roles keep their
// inherited colours.
void SetColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = w->palette();
    palette.setColor(role, colour);
    w->setPalette(palette);
}

QLabel* MakeHeader(QWidget* parent, const QString& text, const QRect& geometry) {
    auto* header = new QLabel(text, parent);
    header->setGeometry(geometry);
    header->setAlignment(Qt::AlignCenter);
    header->setAutoFillBackground(true);
    QFont font("Trebuchet MS");
    font.setPixelSize(13);
    font.setBold(true);
    header->setFont(font);
    SetColour(header, QPalette::WindowText, Qt::white);
    return header;
}

}  // namespace

// The preview starts as a white 194 × 194 image, which Rebuild keeps showing if the canvas gives
// no pixels.
TWallsEditor1::TWallsEditor1(QWidget* parent) : QDialog(parent) {
    setObjectName("WallsEditor1");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(UiText(1));
    previewBitmap_ = QImage(kPreviewSide, kPreviewSide, QImage::Format_RGB32);
    previewBitmap_.fill(Qt::white);
    BuildControls();
    NameControls(this);
    listView_->setFocus();
}

TWallsEditor1::~TWallsEditor1() = default;

void TWallsEditor1::BuildControls() {
    setAutoFillBackground(true);
    SetColour(this, QPalette::Window, QColor(250, 250, 250));

    // Left column: the databases.
    panel6_ = MakeHeader(this, UiText(2) + ":", QRect(0, 0, kLeftColumn, kHeaderHeight));
    panel6_->setObjectName("Panel6");
    listView_ = new QListWidget(this);
    listView_->setObjectName("ListView1");
    // The list fills the column between the header and the bottom bar: 386 − 41 − 24 = 321 pixels
    // high.
    listView_->setGeometry(0, kHeaderHeight, kLeftColumn, kHeight - kBottomBar - kHeaderHeight);
    listView_->setViewMode(QListView::IconMode);
    listView_->setIconSize(QSize(32, 32));
    listView_->setGridSize(QSize(kLeftColumn - 8, 72));
    listView_->setWordWrap(true);
    listView_->setMovement(QListView::Static);
    listView_->setResizeMode(QListView::Adjust);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setFrameShape(QFrame::NoFrame);
    // Sorting is on, so the list order can differ from the order SetDatabases receives.
    listView_->setSortingEnabled(true);
    SetColour(listView_, QPalette::Base, kListBackground);
    // The tooltip is set only when that text has something besides white space.
    if (const QString hint = UiText(73); !hint.trimmed().isEmpty()) listView_->setToolTip(hint);
    listView_->setAccessibleName(UiText(2));
    connect(listView_, &QListWidget::itemDoubleClicked, this, [this] { ChooseSelectedDatabase(); });

    // Right: the shapes and the preview.
    const int right = kLeftColumn;
    panel7_ = MakeHeader(this, UiText(3) + ":", QRect(right, 0, kWidth - right, kHeaderHeight));
    panel7_->setObjectName("Panel7");
    // The buttons are laid out by cell, but stored and tagged by shape. For example, cell 1 (top
    // right) holds shape 2 at x = 153 + 12 + 98 = 263, y = 32, is named Image2 and goes into
    // images_[2].
    for (int cell = 0; cell < 4; ++cell) {
        const int shape = kGridShape[cell];
        auto* image = new QToolButton(this);
        // The name follows the cell, not the shape: cells 0 to 3 become Image1 to Image4.
        image->setObjectName(QString("Image%1").arg(cell == 0 ? 1 : cell == 1 ? 2 : cell == 2 ? 3 : 4));
        image->setGeometry(right + 12 + (cell % 2) * 98, kHeaderHeight + 8 + (cell / 2) * 96, 94, 92);
        image->setIconSize(QSize(94, 92));
        image->setAutoRaise(true);
        image->setCheckable(true);
        image->setToolTip(UiText(5));
        image->setAccessibleName(UiText(5) + QString(" %1").arg(shape));
        image->setProperty("tag", shape);
        connect(image, &QToolButton::clicked, this, [this, shape] { ChooseShape(shape); });
        images_[shape] = image;
    }
    auto* previewFrame = new QFrame(this);
    // The frame sits to the right of the 2 × 2 grid at x = 371 and leaves a 7-pixel border around
    // the 194-pixel preview.
    previewFrame->setGeometry(right + 218, kHeaderHeight + 8, kPreviewSide + 14, kPreviewSide + 14);
    previewFrame->setFrameShape(QFrame::Box);
    previewFrame->setAutoFillBackground(true);
    SetColour(previewFrame, QPalette::Window, Qt::white);
    preview_ = new QLabel(previewFrame);
    preview_->setObjectName("Image5");
    preview_->setGeometry(7, 7, kPreviewSide, kPreviewSide);

    // Below: the entries.
    const int panelTop = kHeaderHeight + 8 + kPreviewSide + 14 + 8;
    panel3_ = new QLabel(this);
    panel3_->setObjectName("Panel3");
    panel3_->setGeometry(right, panelTop, kWidth - right, kHeight - kBottomBar - panelTop);
    panel3_->setAutoFillBackground(true);
    auto* label7 = new QLabel(UiText(4) + ":", panel3_);
    label7->setObjectName("Label7");
    label7->setGeometry(12, 6, kWidth - right - 24, 20);
    SetColour(label7, QPalette::WindowText, Qt::white);
    QFont labelFont("Arial Black");
    labelFont.setPixelSize(13);
    label7->setFont(labelFont);
    QFont editFont("Arial Black");
    editFont.setPixelSize(13);
    // Every field is created here and ChooseShape later hides the ones the shape does not use.
    // Each pair is 84 pixels apart: field i's letter sits at x = 12 + 84·i and its edit 26 pixels
    // further right.
    for (int i = 0; i < kRoomDraftFields; ++i) {
        const QString letter(QChar('A' + i));
        auto* label = new QLabel(letter, panel3_);
        label->setObjectName(QString("Label%1").arg(i + 1));
        label->setGeometry(12 + i * 84, 36, 22, 24);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setAutoFillBackground(true);
        label->setFont(labelFont);
        SetColour(label, QPalette::WindowText, Qt::white);
        auto* edit = new QLineEdit(panel3_);
        edit->setObjectName(QString("Edit%1").arg(i + 1));
        edit->setGeometry(12 + i * 84 + 26, 36, 49, 24);
        // Three characters and the digit filter limit what can be typed.
        edit->setMaxLength(3);
        edit->setFont(editFont);
        edit->setAccessibleName(UiText(4) + ": " + letter);
        SetColour(edit, QPalette::Base, Qt::white);
        SetColour(edit, QPalette::Text, Qt::black);
        label->setBuddy(edit);
        DigitKeyFilter::Install(edit);
        // Every text change, whether from the user or from code, goes through FieldChanged, so
        // code that should not rebuild has to use SetFieldText.
        connect(edit, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
        labels_[i] = label;
        edits_[i] = edit;
    }

    // The bottom bar.
    auto* bar = new QWidget(this);
    bar->setGeometry(0, kHeight - kBottomBar, kWidth, kBottomBar);
    bar->setAutoFillBackground(true);
    SetColour(bar, QPalette::Window, Qt::white);
    button1_ = new QPushButton(UiText(6), bar);
    button1_->setObjectName("Button1");
    button1_->setGeometry(kWidth - 2 * 88 - 8, 8, 80, 26);
    // No default button: Enter in a size field is a key the field ignores, not an OK.
    button1_->setAutoDefault(false);
    button2_ = new QPushButton(UiText(7), bar);
    button2_->setObjectName("Button2");
    button2_->setGeometry(kWidth - 88, 8, 80, 26);
    button2_->setAutoDefault(false);
    connect(button1_, &QPushButton::clicked, this, &TWallsEditor1::Accept);
    connect(button2_, &QPushButton::clicked, this, &TWallsEditor1::reject);
    // Before the first show activated_ is false, so no picture is highlighted yet; only the check
    // state follows shape_.
    DrawShapes();
}

void TWallsEditor1::SetDatabases(const std::vector<RoomEditorDatabase>& databases) {
    listView_->clear();
    QListWidgetItem* active = nullptr;
    for (const RoomEditorDatabase& database : databases) {
        auto* item = new QListWidgetItem(QString::fromStdString(database.name), listView_);
        item->setData(kEntryRole, QVariant::fromValue(static_cast<void*>(database.entry)));
        // The item's flag, its icon and the active item all come from the same active value. If
        // several are active, the last one becomes the current item.
        item->setData(kIconRole, database.active ? 1 : 0);
        item->setIcon(QIcon(DatabaseIcon(database.active)));
        if (database.active) active = item;
    }
    if (active) listView_->setCurrentItem(active);
}

void TWallsEditor1::SetFirstRoom() {
    // With the cancel button hidden and closeAllowed_ false, reject and closeEvent refuse to
    // close; only Accept sets closeAllowed_ again.
    button2_->hide();
    closeAllowed_ = false;
}

int TWallsEditor1::IconOf(const QListWidgetItem* item) {
    // A null item counts as not chosen.
    return item ? item->data(kIconRole).toInt() : 0;
}

std::array<int, kRoomDraftFields> TWallsEditor1::Entries() const {
    std::array<int, kRoomDraftFields> entries{};
    for (int i = 0; i < kRoomDraftFields; ++i)
        entries[i] = RoomDraft::EntryValue(edits_[i]->text().toStdString());
    return entries;
}

void TWallsEditor1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per dialog: a later activation must not throw away what the user typed.
    if (activated_) return;
    // The colours and the switch to shape 0 with its defaults happen on the first show only, after
    // the caller has set the dialog up.
    activated_ = true;
    SetColour(panel6_, QPalette::Window, kHeaderColour);
    SetColour(panel7_, QPalette::Window, kHeaderColour);
    SetColour(panel3_, QPalette::Window, kPanelGrey);
    for (QLabel* label : labels_)
        SetColour(label, QPalette::Window, kPanelGrey);
    edits_[0]->setFocus();
    ChooseShape(0);
}

void TWallsEditor1::ChooseShape(int shape) {
    // An out-of-range shape is ignored and nothing changes.
    if (shape < 0 || shape >= kRoomDraftShapes) return;
    const int used = RoomDraft::FieldCount(shape);
    for (int i = 0; i < kRoomDraftFields; ++i) {
        labels_[i]->setHidden(i >= used);
        edits_[i]->setHidden(i >= used);
    }
    const auto defaults = RoomDraft::Defaults(shape);
    for (int i = 0; i < used; ++i)
        SetFieldText(i, QString::number(defaults[i]), true);
    shape_ = shape;
    DrawShapes();
    Rebuild();
}

void TWallsEditor1::DrawShapes() {
    for (int shape = 0; shape < 4; ++shape) {
        // Only the chosen shape gets the highlighted picture, and only once the dialog has been
        // shown.
        images_[shape]->setIcon(QIcon(ShapePicture(shape, activated_ && shape == shape_)));
        images_[shape]->setChecked(shape == shape_);
    }
}

void TWallsEditor1::SetFieldText(int index, const QString& text, bool rebuild) {
    const bool wasQuiet = quiet_;
    // The previous flag is restored instead of being cleared, so a write made during another quiet
    // write leaves the outer one quiet.
    quiet_ = !rebuild;
    edits_[index]->setText(text);
    quiet_ = wasQuiet;
}

void TWallsEditor1::FieldChanged() {
    if (!quiet_) Rebuild();
}

void TWallsEditor1::Mark(int index, DraftFieldMark mark) {
    QLineEdit* edit = edits_[index];
    switch (mark) {
        // Unchanged keeps the field's current colour.
        case DraftFieldMark::Unchanged:
            return;
        case DraftFieldMark::Normal:
            SetColour(edit, QPalette::Text, QColor(Qt::darkBlue));
            return;
        case DraftFieldMark::Zero:
            SetColour(edit, QPalette::Text, QColor(Qt::red));
            // A hidden field cannot be typed in: it keeps its colour for when it shows again.
            if (!edit->isHidden()) edit->setFocus();
            return;
    }
}

void TWallsEditor1::Rebuild() {
    const RoomDraftOutcome outcome = draft_.Rebuild(shape_, Entries());
    for (int i = 0; i < kRoomDraftFields; ++i) {
        Mark(i, outcome.marks[i]);
        // The corrected C is written quietly, so setting it cannot start another Rebuild from
        // inside this one.
        if (i == 2 && outcome.correctedC >= 0) SetFieldText(2, QString::number(outcome.correctedC), false);
    }
    Canvas canvas(kPreviewSide, kPreviewSide);
    draft_.DrawPreview(canvas);
    const CanvasPixels pixels = canvas.Pixels();
    // With no pixels from the canvas, the last preview stays on screen.
    if (pixels.bits)
        previewBitmap_ = QImage(pixels.bits, pixels.width, pixels.height,
                                static_cast<qsizetype>(pixels.bytesPerLine), QImage::Format_RGB32)
                             .copy();
    preview_->setPixmap(QPixmap::fromImage(previewBitmap_));
}

void TWallsEditor1::ChooseSelectedDatabase() {
    // With nothing selected nothing changes. Otherwise the first selected item becomes the only
    // item flagged 1, and every other item is cleared.
    const auto selected = listView_->selectedItems();
    if (selected.isEmpty()) return;
    for (int i = 0; i < listView_->count(); ++i) {
        QListWidgetItem* item = listView_->item(i);
        const bool chosen = item == selected.front();
        item->setData(kIconRole, chosen ? 1 : 0);
        item->setIcon(QIcon(DatabaseIcon(chosen)));
    }
}

void TWallsEditor1::Accept() {
    // The first item flagged 1 becomes chosenDatabase. When no item is flagged, the value the
    // caller set is kept.
    for (int i = 0; i < listView_->count(); ++i) {
        const QListWidgetItem* item = listView_->item(i);
        if (IconOf(item) == 1) {
            chosenDatabase = static_cast<TParametryBaz*>(item->data(kEntryRole).value<void*>());
            break;
        }
    }
    // cancelled_ starts true, so a dialog closed any other way still reports itself as cancelled.
    cancelled_ = false;
    closeAllowed_ = true;
    accept();
}

void TWallsEditor1::reject() {
    if (closeAllowed_) QDialog::reject();
}

void TWallsEditor1::closeEvent(QCloseEvent* event) {
    if (!closeAllowed_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace ardelio
