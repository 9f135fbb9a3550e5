#pragma once
// The picture lists of the catalogue panel: one row of columns, each item a small picture with its
// name in a strip below. The model holds names and the catalogue objects; pictures come from a
// cache that loads each one the first time it is drawn and never tries again after a failure, so
// that a long list scrolls without touching a file.

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace ardelio {

class Bitmap;

// Pictures by the catalogue object they show; a failed load is remembered as a null pixmap.
class PictureCache {
public:
    using Loader = std::function<QPixmap()>;
    // The object's picture, loaded now when it was never asked for; null when it has none.
    const QPixmap& Get(const void* object, const Loader& load);
    bool Has(const void* object) const { return pictures_.contains(object); }
    void Clear() { pictures_.clear(); }
    int Size() const { return static_cast<int>(pictures_.size()); }

private:
    QHash<const void*, QPixmap> pictures_;
};

class CatalogueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The catalogue object of an item (TElement*, TDaneTeksturyObiektu*, TTile*).
    static constexpr int kObjectRole = Qt::UserRole + 1;

    struct Item {
        QString name;
        void* object = nullptr;
    };

    explicit CatalogueListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetItems(std::vector<Item> items);
    const std::vector<Item>& Items() const { return items_; }
    void* ObjectAt(int row) const;

private:
    std::vector<Item> items_;
};

// Draws an item: white ground, the picture centred above a strip as high as its lines + 6 pixels,
// filled with the selection colour for the selected item, the name centred in it. Names may break
// into two lines (textures and tiles).
class CatalogueItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using PictureOf = std::function<QPixmap(void* object)>;
    CatalogueItemDelegate(int columnWidth, bool twoLineNames, PictureOf picture, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    int ColumnWidth() const { return columnWidth_; }
    // The item height: the list's height less one.
    void SetItemHeight(int height) { itemHeight_ = height; }

private:
    int columnWidth_;
    int itemHeight_ = 100;
    bool twoLineNames_;
    PictureOf picture_;
};

// A list of picture columns side by side, scrolled sideways.
class CatalogueListView : public QListView {
    Q_OBJECT
public:
    CatalogueListView(int columnWidth, bool twoLineNames, CatalogueItemDelegate::PictureOf picture,
                      QWidget* parent = nullptr);
    CatalogueListModel& Model() { return *model_; }
    CatalogueItemDelegate& Delegate() { return *delegate_; }
    // The item under a point of the viewport (existing items only), -1 when none.
    int RowAt(QPoint viewportPoint) const;
    int SelectedRow() const;
    void SelectRow(int row);
    // The keyboard modifiers of the last mouse press on the list.
    Qt::KeyboardModifiers PressModifiers() const { return pressModifiers_; }
    // Called instead of Qt's drag start, with the row under the press; none: no dragging.
    std::function<void(int row)> onStartDrag;
    // Called for the Space key.
    std::function<void()> onSpace;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void UpdateItemHeight();

    CatalogueListModel* model_;
    CatalogueItemDelegate* delegate_;
    Qt::KeyboardModifiers pressModifiers_ = Qt::NoModifier;
    int pressRow_ = -1;
};

// Bitmap (24-bit) to QImage.
QImage ToQImage(const Bitmap& bitmap);
// A picture of the window (any format) as a 24-bit bitmap.
Bitmap ToBitmap(const QImage& image);

}  // namespace ardelio
