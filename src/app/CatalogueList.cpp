/*
 * Converts between the program's 24-bit Bitmap and Qt images, and runs the sideways picture lists
 * of the catalogue. The delegate asks its PictureOf function for each item's picture while
 * painting, and the panel's functions go through PictureCache::Get. Get queues a load, StartLoads
 * keeps at most kMaxLoads on the thread pool, and Arrived, run back on the cache's thread, stores
 * the pixmap and emits pictureArrived. The owner forwards that signal to
 * CatalogueListModel::PictureArrived so the item is painted again. A generation counter lets Clear
 * discard results still in flight, and the view sizes every item to its viewport's height.
 */
#include "app/CatalogueList.h"

#include <algorithm>
#include <cstring>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "platform/Bitmap.h"
#include "scene/CatalogueOffer.h"

namespace ardelio {

// The first QImage only wraps the bitmap's rows with its stride and copies nothing.
// convertToFormat then yields an RGB32 image with its own pixels, so the result does not point
// into the Bitmap once the Bitmap is gone.
QImage ToQImage(const Bitmap& bitmap) {
    if (bitmap.IsEmpty()) return {};
    const QImage view(bitmap.Bits(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                      QImage::Format_BGR888);
    return view.convertToFormat(QImage::Format_RGB32);
}

// QImage scanlines are padded to 4 bytes, and the Bitmap keeps its own stride, so rows are copied
// one at a time. Only width × 3 bytes are copied per row: a 5-pixel-wide image copies 15 bytes of
// its 16-byte scanline.
Bitmap ToBitmap(const QImage& image) {
    if (image.isNull()) return Bitmap();
    const QImage rows = image.convertToFormat(QImage::Format_BGR888);
    Bitmap bitmap(rows.width(), rows.height());
    const auto rowBytes = static_cast<std::size_t>(rows.width()) * 3;
    for (int y = 0; y < rows.height(); ++y)
        std::memcpy(bitmap.Bits() + static_cast<std::size_t>(y) * bitmap.Stride(), rows.constScanLine(y),
                    rowBytes);
    return bitmap;
}

// ---- PictureCache ----

PictureCache::PictureCache(QObject* parent) : QObject(parent) {
    // The pool's thread limit is the same bound that StartLoads keeps on running_.
    pool_.setMaxThreadCount(kMaxLoads);
}

PictureCache::~PictureCache() {
    // Requests not yet started are dropped first, so waitForDone waits only for workers that are
    // already running.
    queue_.clear();
    // The workers hand their results to this object: it outlives them.
    pool_.waitForDone();
}

// The checks run in this order. A cached entry returns at once, including a null pixmap that
// stands for no picture or a failed load. An object already asked for only gets its Wanted
// replaced, if it is still queued, and returns none. Otherwise makeLoad is called now, on this
// thread. The first paint of an item returns none and draws a frame; the paint after the load
// arrives gets the pixmap.
std::optional<QPixmap> PictureCache::Get(const void* object, const std::function<Load()>& makeLoad,
                                         Wanted wanted) {
    if (auto found = Find(object)) return found;
    if (asked_.contains(object)) {
        // Drawn again, maybe in a list filled anew: the latest drawing says whether it is wanted.
        const auto queued = std::find_if(queue_.begin(), queue_.end(), [object](const Request& request) {
            return request.object == object;
        });
        if (queued != queue_.end()) queued->wanted = std::move(wanted);
        return std::nullopt;
    }
    // Without makeLoad nothing is cached or queued, so the next call asks again.
    if (!makeLoad) return std::nullopt;
    Load load = makeLoad();
    if (!load) {
        // Nothing to load from: no picture, at once.
        pictures_.insert(object, QPixmap());
        return QPixmap();
    }
    // The mark stays until Arrived or a drop in StartLoads removes it, so repeated paints during a
    // load do not queue the object twice.
    asked_.insert(object, true);
    queue_.push_back({object, std::move(load), std::move(wanted)});
    StartLoads();
    return std::nullopt;
}

std::optional<QPixmap> PictureCache::Find(const void* object) const {
    const auto it = pictures_.constFind(object);
    if (it == pictures_.cend()) return std::nullopt;
    return it.value();
}

void PictureCache::Clear() {
    // Results of loads started before this call carry the old generation, and Arrived discards
    // them. running_ is not reset, because those workers still hold pool threads and decrement it
    // when they report back.
    ++generation_;
    pictures_.clear();
    asked_.clear();
    queue_.clear();
}

void PictureCache::StartLoads() {
    // Loads already running for a cleared generation still count: the bound is on workers.
    while (running_ < kMaxLoads && !queue_.empty()) {
        Request request = std::move(queue_.front());
        queue_.pop_front();
        if (request.wanted && !request.wanted()) {
            asked_.remove(request.object);
            continue;
        }
        ++running_;
        pool_.start(
            [this, object = request.object, load = std::move(request.load), generation = generation_] {
                Loaded loaded;
                try {
                    loaded = load();
                } catch (const std::exception&) {
                    // A load that fails in any way is a missing picture.
                    loaded = {};
                }
                QMetaObject::invokeMethod(
                    this, [this, object, generation, loaded] { Arrived(object, generation, loaded); },
                    Qt::QueuedConnection);
            });
    }
}

void PictureCache::Arrived(const void* object, quint64 generation, Loaded loaded) {
    // A slot is freed for every result, stale or not, before the generation check.
    --running_;
    if (generation == generation_) {
        asked_.remove(object);
        // A null image is stored as a null pixmap: the delegate then draws no picture and no
        // frame, and Get does not load it again.
        pictures_.insert(object, loaded.picture.isNull() ? QPixmap() : QPixmap::fromImage(loaded.picture));
        // onArrival runs before pictureArrived, so whatever it records is in place when listeners
        // repaint.
        if (loaded.onArrival) loaded.onArrival();
        emit pictureArrived(object);
    }
    StartLoads();
}

// ---- CatalogueListModel ----

int CatalogueListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Item& item = items_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
        case Qt::ToolTipRole:
            return item.name;
        case kObjectRole:
            // The pointer travels as a quintptr, and the delegate turns it back with
            // reinterpret_cast.
            return QVariant::fromValue(reinterpret_cast<quintptr>(item.object));
        default:
            return {};
    }
}

Qt::ItemFlags CatalogueListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void CatalogueListModel::SetItems(std::vector<Item> items) {
    // A reset makes every persistent index invalid. A queued load's Wanted, which checks one
    // through Shows, then answers false, so loads for the old items are dropped before they start.
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

void* CatalogueListModel::ObjectAt(int row) const {
    return row >= 0 && row < rowCount() ? items_[static_cast<std::size_t>(row)].object : nullptr;
}

// Items whose pictureKey is set are matched by that key and the rest by their object. Textures are
// cached by texture while the item holds the entry, so several rows can share a key, and each of
// them is repainted.
void CatalogueListModel::PictureArrived(const void* key) {
    for (std::size_t row = 0; row < items_.size(); ++row) {
        const Item& item = items_[row];
        if ((item.pictureKey ? item.pictureKey : item.object) != key) continue;
        const QModelIndex changed = index(static_cast<int>(row));
        emit dataChanged(changed, changed, {Qt::DecorationRole});
    }
}

// ---- CatalogueItemDelegate ----

CatalogueItemDelegate::CatalogueItemDelegate(int columnWidth, bool twoLineNames, PictureOf picture,
                                             QObject* parent)
    : QStyledItemDelegate(parent),
      columnWidth_(columnWidth),
      twoLineNames_(twoLineNames),
      picture_(std::move(picture)) {}

// Every item has the same size: the column width by the height the view sets. The option and index
// are not used.
QSize CatalogueItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {columnWidth_, itemHeight_};
}

void CatalogueItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QRect rect = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->fillRect(rect, Qt::white);
    const QString name = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    const int textHeight = metrics.height();
    std::vector<std::string> lines{name.toStdString()};
    // With two-line names, the whole name is replaced by BreakName's pieces, measured in pixels
    // against the item width. Only the first two pieces are drawn.
    if (twoLineNames_)
        lines = BreakName(lines.front(), rect.width(), [&metrics](std::string_view text) {
            // The UTF-8 pieces are turned back into a QString so the font can measure their width.
            return metrics.horizontalAdvance(
                QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        });
    const bool twoLines = lines.size() > 1;
    // The strip is the lines' height plus 6, or plus 3 when there are two lines. With a text
    // height of 15, one line gives 21 and two lines give 2 × 15 + 3 = 33.
    const int stripHeight =
        static_cast<int>(static_cast<int>(lines.size()) * textHeight + 6 * (twoLines ? 0.5 : 1.0));

    auto* object = reinterpret_cast<void*>(index.data(CatalogueListModel::kObjectRole).value<quintptr>());
    PictureCache::Wanted wanted;
    // A Wanted is built only when a CatalogueListView paints. The QPointer answers false once the
    // view is deleted, and the persistent index answers false once the list is refilled.
    if (const auto* view = qobject_cast<const CatalogueListView*>(option.widget))
        wanted = [view = QPointer<const CatalogueListView>(view), shown = QPersistentModelIndex(index)] {
            return view && view->Shows(shown);
        };
    // Without a PictureOf function or an object, the item gets a null pixmap: no frame and no
    // picture.
    const std::optional<QPixmap> picture =
        picture_ && object ? picture_(object, std::move(wanted)) : std::optional<QPixmap>(QPixmap());
    // Element previews are centred in the whole item, the small square pictures above the text.
    const int area = twoLineNames_ ? rect.height() - textHeight - 6 : rect.height();
    if (!picture) {
        // Still loading: a frame where the picture will be.
        const int side = std::max(1, std::min(rect.width(), area) * 6 / 10);
        painter->setPen(QColor(0xC8, 0xC8, 0xC8));
        painter->drawRect(rect.left() + (rect.width() - side) / 2, rect.top() + (area - side) / 2, side - 1,
                          side - 1);
    } else if (!picture->isNull()) {
        // The picture is centred at its own size and is not scaled to the item.
        const int x = rect.left() + (rect.width() - picture->width()) / 2;
        const int y = rect.top() + (area - picture->height()) / 2;
        painter->drawPixmap(x, y, *picture);
    }
    // The strip sits on the item's bottom edge and is filled after the picture, so it covers any
    // part of the picture that reaches that low.
    const QRect strip(rect.left(), rect.bottom() + 1 - stripHeight, rect.width(), stripHeight);
    const QPalette& palette = option.palette;
    painter->fillRect(strip, selected ? palette.color(QPalette::Highlight) : QColor(Qt::white));
    painter->setPen(selected ? palette.color(QPalette::HighlightedText) : QColor(Qt::black));
    painter->setFont(option.font);
    // What still does not fit its column ends in an ellipsis (the tooltip has the whole name).
    const auto line = [&](std::size_t i) {
        // Four pixels are taken off the width, which leaves 2 on each side of the text.
        return metrics.elidedText(QString::fromStdString(lines[i]), Qt::ElideRight, strip.width() - 4);
    };
    if (!twoLines) {
        // A single line starts 3 pixels into its strip, with 3 pixels above and below. With two
        // lines, the first starts 1 pixel in and the second follows after a 2-pixel gap, ending at
        // the strip's bottom.
        painter->drawText(QRect(strip.left(), strip.top() + 3, strip.width(), textHeight), Qt::AlignHCenter,
                          line(0));
    } else {
        painter->drawText(QRect(strip.left(), strip.top() + 1, strip.width(), textHeight), Qt::AlignHCenter,
                          line(0));
        painter->drawText(QRect(strip.left(), strip.top() + textHeight + 3, strip.width(), textHeight),
                          Qt::AlignHCenter, line(1));
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(palette.color(QPalette::Highlight), 1, Qt::DotLine));
        // The focus frame is drawn one pixel inside the item, so its right and bottom edges stay
        // within the rect.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// ---- CatalogueListView ----

CatalogueListView::CatalogueListView(int columnWidth, bool twoLineNames,
                                     CatalogueItemDelegate::PictureOf picture, QWidget* parent)
    : QListView(parent),
      model_(new CatalogueListModel(this)),
      delegate_(new CatalogueItemDelegate(columnWidth, twoLineNames, std::move(picture), this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    // Flowing left to right without wrapping keeps all items in one row, which only the horizontal
    // bar scrolls. Uniform sizes let the view take every item's size from one sizeHint.
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    QFont font(QStringLiteral("Arial"));
    setFont(font);
    // Sets the item height from the viewport as it is now; later resizes set it again.
    UpdateItemHeight();
}

// The item height is the viewport height less one, and at least 1. The early return skips a
// relayout when nothing changed. A relayout can show or hide the scroll bar, which resizes the
// viewport and calls this again.
void CatalogueListView::UpdateItemHeight() {
    const int height = std::max(1, viewport()->height() - 1);
    if (delegate_->sizeHint({}, {}).height() == height) return;
    delegate_->SetItemHeight(height);
    doItemsLayout();
}

bool CatalogueListView::viewportEvent(QEvent* event) {
    const bool handled = QListView::viewportEvent(event);
    // The sideways scroll bar takes its height off the items.
    if (event->type() == QEvent::Resize) UpdateItemHeight();
    return handled;
}

void CatalogueListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    UpdateItemHeight();
}

int CatalogueListView::RowAt(QPoint viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    // Empty space after the last item gives -1.
    return index.isValid() ? index.row() : -1;
}

bool CatalogueListView::Shows(const QPersistentModelIndex& index) const {
    // Answers false for an index from a reset model, an index of another model, or a hidden view.
    // Otherwise a single pixel of overlap between the item and the viewport counts as shown.
    if (!index.isValid() || index.model() != model_ || !isVisible()) return false;
    return viewport()->rect().intersects(visualRect(index));
}

int CatalogueListView::SelectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // With single selection at most one row is selected; none gives -1.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CatalogueListView::SelectRow(int row) {
    // An out-of-range row, -1 included, clears the selection instead.
    if (row < 0 || row >= model_->rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex index = model_->index(row);
    // The current index and the selection are both set, so keyboard moves start from this row, and
    // scrollTo brings it into sight.
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void CatalogueListView::mousePressEvent(QMouseEvent* event) {
    // The modifiers and row are kept from the press because startDrag and click handlers run
    // later, when the cursor may have moved onto another item.
    pressModifiers_ = event->modifiers();
    pressRow_ = RowAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void CatalogueListView::keyPressEvent(QKeyEvent* event) {
    // Space goes to onSpace only when one is set; otherwise the list handles it as usual.
    if (event->key() == Qt::Key_Space && onSpace) {
        onSpace();
        return;
    }
    QListView::keyPressEvent(event);
}

void CatalogueListView::startDrag(Qt::DropActions) {
    // Qt's own drag is replaced: without onStartDrag nothing is dragged, and the row is the one
    // under the press.
    if (onStartDrag) onStartDrag(pressRow_);
}

}  // namespace ardelio
