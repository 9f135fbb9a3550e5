#pragma once
// The picture lists of the catalogue panel: one row of columns, each item a small picture with its
// name in a strip below. The model holds names and the catalogue objects; pictures come from a
// cache that loads each one on a worker the first time it is drawn (the item shows a frame until
// it arrives) and never tries again after a failure, so that a long list scrolls without waiting
// for a file or the network.

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace ardelio {

class Bitmap;

// Pictures by the catalogue object they show, loaded on workers; a failed load is remembered as
// a null pixmap. Objects are only keys here: loads work on copies made when they are asked for,
// and Clear (another catalogue, whose objects may reuse the addresses) makes every load still
// under way forgotten.
class PictureCache : public QObject {
    Q_OBJECT
public:
    // What a load hands back: the picture (null: none) and what to do with it on the window's
    // thread when it arrives before the cache is cleared.
    struct Loaded {
        QImage picture;
        std::function<void()> onArrival;
    };
    // Runs on a worker: it must touch nothing but what it captured by value.
    using Load = std::function<Loaded()>;
    // Asked on the window's thread before a waiting load starts: false drops it (the item was
    // scrolled away or its list emptied); it is asked for again when drawn again.
    using Wanted = std::function<bool()>;
    static constexpr int kMaxLoads = 2;

    explicit PictureCache(QObject* parent = nullptr);
    // Waits for the loads under way.
    ~PictureCache() override;

    // The object's picture when it has been loaded; else none, and makeLoad (called now, on this
    // thread, to copy what the load needs) is queued unless it already is.
    std::optional<QPixmap> Get(const void* object, const std::function<Load()>& makeLoad, Wanted wanted = {});
    // The picture when loaded, without asking for it.
    std::optional<QPixmap> Find(const void* object) const;
    bool Has(const void* object) const { return pictures_.contains(object); }
    void Clear();
    int Size() const { return static_cast<int>(pictures_.size()); }
    // Loads queued and not started, and loads running on workers (results not yet back).
    int Queued() const { return static_cast<int>(queue_.size()); }
    int Running() const { return running_; }

signals:
    // The object's picture is in the cache now.
    void pictureArrived(const void* object);

private:
    struct Request {
        const void* object;
        Load load;
        Wanted wanted;
    };
    void StartLoads();
    void Arrived(const void* object, quint64 generation, Loaded loaded);

    QHash<const void*, QPixmap> pictures_;
    QHash<const void*, bool> asked_;  // queued or running in this generation
    std::deque<Request> queue_;
    int running_ = 0;
    quint64 generation_ = 0;
    QThreadPool pool_;
};

class CatalogueListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The catalogue object of an item (TElement*, TDaneTeksturyObiektu*, TTile*).
    static constexpr int kObjectRole = Qt::UserRole + 1;

    struct Item {
        QString name;
        void* object = nullptr;
        const void* pictureKey = nullptr;  // what the picture is cached by, when not the object
    };

    explicit CatalogueListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void SetItems(std::vector<Item> items);
    const std::vector<Item>& Items() const { return items_; }
    void* ObjectAt(int row) const;
    // The items whose picture is cached by the key are drawn again.
    void PictureArrived(const void* key);

private:
    std::vector<Item> items_;
};

// Draws an item: white ground, the picture centred above a strip as high as its lines + 6 pixels,
// filled with the selection colour for the selected item, the name centred in it; a picture not
// loaded yet is a grey frame. Names may break into two lines (textures and tiles).
class CatalogueItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The object's picture (null: it has none), none while it is loading; wanted tells whether
    // the item is still shown.
    using PictureOf = std::function<std::optional<QPixmap>(void* object, PictureCache::Wanted wanted)>;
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
    const CatalogueListModel& Model() const { return *model_; }
    CatalogueItemDelegate& Delegate() { return *delegate_; }
    // The item under a point of the viewport (existing items only), -1 when none.
    int RowAt(QPoint viewportPoint) const;
    // The item is in the list and at least partly in sight.
    bool Shows(const QPersistentModelIndex& index) const;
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
