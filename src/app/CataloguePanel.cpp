/*
 * Builds and drives the catalogue panel, which shows an element list in plan mode. In 3D mode it
 * shows a colours page of the textures offered for the selected surface, and, for walls and floors
 * with a tile catalogue, a tiles page of a collections tree and a tile list filtered by kind. All
 * three lists share one PictureCache whose pictureArrived is forwarded to every model. Pictures
 * are kept by object address, so the cache is cleared when the catalogue's identity changes or
 * tiles are loaded again. Clicks, drags, keys and menus become controller calls, signals, drags
 * carrying CatalogueMimeData, or dialogs run through the runDialog and runDrag members.
 */
#include "app/CataloguePanel.h"

#include <QAction>
#include <QDrag>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <stdexcept>

#include "app/BigPreview.h"
#include "app/CatalogueMime.h"
#include "app/ToolbarIcons.h"
#include "app/UiSupport.h"
#include "catalogue/ElemBase.h"
#include "catalogue/Element.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/DesignController.h"

namespace ardelio {

namespace {

// The left panel holding the texture groups or the collections tree keeps this width.
constexpr int kTextureTypePanelWidth = 203;
constexpr int kTabHeight = 20;
// The role under which TreeFiller stores each tree item's collection node.
constexpr int kCollectionRole = CataloguePanel::kCollectionRole;

// Texts of the panel by number.
constexpr int kTextureKindText = 33;
constexpr int kTilesText = 78;
constexpr int kColoursText = 81;
constexpr int kTileListHint = 83;
constexpr int kElementsText = 88;
constexpr int kTileInfoText = 125;

// The kind filters: object name and text, by tile kind.
struct KindFilter {
    const char* objectName;
    int text;
};
// Entries are indexed by tile kind number, as kindActions_ is. The tiles menu adds them in floor,
// wall, decor, universal order instead.
constexpr KindFilter kKindFilters[4] = {
    {"ShowUniversalTiles1", 129},
    {"ShowFloorTiles1", 126},
    {"ShowWallTiles1", 127},
    {"ShowDecorTiles1", 128},
};

// Turns the quintptr that TreeFiller stored back into the node. A null item, or an item with no
// such data, gives null because the value is read as zero.
TTileTreeNode* CollectionOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<TTileTreeNode*>(item->data(0, kCollectionRole).value<quintptr>())
                : nullptr;
}

// An iterative walk that sets the given item and every item below it.
void SetExpandedBelow(QTreeWidgetItem* item, bool expanded) {
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        QTreeWidgetItem* next = stack.back();
        stack.pop_back();
        next->setExpanded(expanded);
        for (int i = 0; i < next->childCount(); ++i)
            stack.push_back(next->child(i));
    }
}

// Fills the collections tree the way the tile catalogue walks it.
class TreeFiller : public TTileTreeView {
public:
    explicit TreeFiller(QTreeWidget& tree) : tree_(tree) {}
    // parentItem is an index returned by an earlier call; an index out of range, such as -1, makes
    // a top-level item. The returned index lets later calls hang children under this item.
    int AddItem(int parentItem, const std::string& text, TTileTreeNode* node) override {
        QTreeWidgetItem* parent =
            parentItem >= 0 && parentItem < static_cast<int>(items_.size()) ? items_[parentItem] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree_);
        item->setText(0, QString::fromStdString(text));
        item->setData(0, kCollectionRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
        items_.push_back(item);
        return static_cast<int>(items_.size()) - 1;
    }

private:
    QTreeWidget& tree_;
    std::vector<QTreeWidgetItem*> items_;
};

// A checkable, text-only tab of the fixed tab height; ApplyLayout sets which tab is checked.
QToolButton* MakeTab(QWidget* parent, const QString& name) {
    auto* tab = new QToolButton(parent);
    tab->setObjectName(name);
    tab->setCheckable(true);
    tab->setAutoRaise(false);
    tab->setFixedHeight(kTabHeight);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return tab;
}

}  // namespace

// The order of construction matters. BuildTileActions connects to tileList_, so it follows
// BuildLists, and ApplyLayout touches every widget, so it comes after all of them. Recording the
// current catalogue's identity keeps the first Refresh from clearing the cache.
CataloguePanel::CataloguePanel(Design& design, DesignController& controller, QWidget* parent)
    : QWidget(parent), design_(design), controller_(controller) {
    setObjectName(QStringLiteral("CataloguePanel"));
    qRegisterMetaType<TTile*>();
    // By default dialogs and drags run modally with exec; other code can replace these members.
    runDialog = [](QDialog& dialog) { return dialog.exec(); };
    runDrag = [](QDrag& drag) { drag.exec(Qt::CopyAction); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(this);
    BuildTabs(strip);
    layout->addWidget(strip);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(16);
    textureTypePanel_ = new QFrame(body);
    BuildTextureTypePanel();
    bodyLayout->addWidget(textureTypePanel_);
    layout->addWidget(body, 1);
    BuildLists();
    for (QWidget* list : {static_cast<QWidget*>(elementList_), static_cast<QWidget*>(textureList_),
                          static_cast<QWidget*>(tileList_)})
        bodyLayout->addWidget(list, 1);
    BuildTileActions();
    // A key may be listed in any of the three lists, so each model is told, and models that do not
    // hold it do nothing.
    connect(&pictures_, &PictureCache::pictureArrived, this, [this](const void* object) {
        for (CatalogueListView* list : {elementList_, textureList_, tileList_})
            list->Model().PictureArrived(object);
    });
    ApplyLayout();
    picturesCatalogue_ =
        design_.ElementsCatalogue() ? design_.ElementsCatalogue()->CatalogueIdentity().ToString() : "";
    design_.Subscribe(this);
}

CataloguePanel::~CataloguePanel() {
    design_.Unsubscribe(this);
}

void CataloguePanel::Refresh() {
    // After a catalogue change, the element list's items point into the old catalogue, so the list
    // is emptied.
    if (ForgetPicturesOfOtherCatalogues()) elementList_->Model().SetItems({});
    if (planMode_ || surface_.kind == SurfaceKind::None) return;
    // A surface that went (an undone element, another room) leaves nothing selected.
    const bool element = surface_.kind == SurfaceKind::Element || surface_.kind == SurfaceKind::ElementLayer;
    // For example, an undo that removes the selected element, or a wall index now at or past the
    // wall count, counts as gone. The same surface is otherwise shown again, and ShowSelection can
    // then keep the user's group.
    const bool gone = (element && !design_.HasElement(surface_.element)) ||
                      (surface_.kind == SurfaceKind::WallBand && surface_.wall >= design_.WallCount());
    ShowSelection(gone ? SurfaceRef{} : surface_);
}

// ---- Building ----

void CataloguePanel::BuildTabs(QWidget* strip) {
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    firstTab_ = MakeTab(strip, QStringLiteral("ListBoxSectionHeader1"));
    tilesTab_ = MakeTab(strip, QStringLiteral("ListBoxSectionHeader2"));
    tilesTab_->setText(UiText(kTilesText));
    tilesTab_->setAccessibleName(UiText(kTilesText));
    layout->addWidget(firstTab_);
    layout->addWidget(tilesTab_);
    layout->addStretch(1);
    // Makes a checkable pictogram button of tab height, with its hint as both tooltip and
    // accessible name.
    auto image = [&](const QString& name, Pictogram pictogram, int hint, bool on) {
        auto* button = new QToolButton(strip);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(on);
        button->setIcon(PictogramIcon(pictogram));
        button->setFixedSize(kTabHeight, kTabHeight);
        button->setToolTip(UiText(hint));
        button->setAccessibleName(UiText(hint));
        layout->addWidget(button);
        return button;
    };
    constexpr int kAllTilesHint = 123, kSingleTileHint = 124;
    allTiles_ = image(QStringLiteral("AllTilesCheck1"), Pictogram::WholeSurfaceTiles, kAllTilesHint, true);
    singleTile_ = image(QStringLiteral("SingleTileCheck1"), Pictogram::SingleTile, kSingleTileHint, false);
    // A click on either image turns both over: exactly one is on.
    for (QToolButton* button : {allTiles_, singleTile_})
        connect(button, &QToolButton::clicked, this, [this, button] {
            QToolButton* other = button == allTiles_ ? singleTile_ : allTiles_;
            other->setChecked(!other->isChecked());
        });
    connect(firstTab_, &QToolButton::clicked, this, [this] {
        // ApplyLayout runs even when the page does not change, so a click that cannot switch pages
        // still leaves the tabs' checks matching the page.
        if (firstTabReacts_) SelectColoursPage();
        ApplyLayout();
    });
    connect(tilesTab_, &QToolButton::clicked, this, [this] {
        // SelectTilesPage does nothing when the tab is hidden or its page is already shown;
        // ApplyLayout restores the checks either way.
        SelectTilesPage();
        ApplyLayout();
    });
}

void CataloguePanel::BuildTextureTypePanel() {
    textureTypePanel_->setObjectName(QStringLiteral("TextureTypePanel1"));
    textureTypePanel_->setFixedWidth(kTextureTypePanelWidth);
    auto* layout = new QVBoxLayout(textureTypePanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    textureTypeHeader_ = new QLabel(textureTypePanel_);
    textureTypeHeader_->setObjectName(QStringLiteral("Panel12"));
    textureTypeHeader_->setAlignment(Qt::AlignCenter);
    layout->addWidget(textureTypeHeader_);
    textureGroups_ = new QListWidget(textureTypePanel_);
    textureGroups_->setObjectName(QStringLiteral("TextureGroupsList1"));
    textureGroups_->setAccessibleName(UiText(kTextureKindText));
    layout->addWidget(textureGroups_, 1);
    connect(textureGroups_, &QListWidget::itemClicked, this, [this] { TextureGroupChosen(); });
    tilesTree_ = new QTreeWidget(textureTypePanel_);
    tilesTree_->setObjectName(QStringLiteral("TilesTreeView1"));
    tilesTree_->setHeaderHidden(true);
    tilesTree_->setIndentation(16);
    tilesTree_->setAccessibleName(UiText(kTilesText));
    tilesTree_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(tilesTree_, 1);
    connect(tilesTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // Passing null makes ShowCollectionTiles read the tree's current item, which the click has
        // set.
        if (item) ShowCollectionTiles(nullptr, nullptr);
    });
    treePopup_ = new QMenu(this);
    treePopup_->setObjectName(QStringLiteral("PopupMenu1"));
    treePopup_->addAction(UiText(1026), this, [this] { ExpandProducers(); });
    treePopup_->addAction(UiText(1027), this, [this] { ExpandCollections(); });
    treePopup_->addAction(UiText(1028), this, [this] { CollapseAll(); });
    // The menu opens at the click, mapped from the tree's viewport to screen coordinates.
    connect(tilesTree_, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { treePopup_->popup(tilesTree_->viewport()->mapToGlobal(at)); });
}

void CataloguePanel::BuildLists() {
    // Each list's PictureOf casts the void* back to what its model holds: TElement for elements,
    // TDaneTeksturyObiektu entries for colours and TTile for tiles.
    elementList_ =
        new CatalogueListView(kElementColumn, false, [this](void* object, PictureCache::Wanted wanted) {
            return ElementPicture(static_cast<TElement*>(object), std::move(wanted));
        });
    elementList_->setObjectName(QStringLiteral("ListBox1"));
    elementList_->setAccessibleName(UiText(kElementsText));
    elementList_->setDragEnabled(true);
    elementList_->onStartDrag = [this](int row) { StartElementDrag(row); };
    connect(elementList_, &QListView::clicked, this, [this] { ElementClicked(); });
    connect(elementList_, &QListView::doubleClicked, this, [this] { ElementDoubleClicked(); });

    // The texture column is 1.2 times the picture size; a 100-pixel picture would give a 120-pixel
    // column.
    const int textureColumn = static_cast<int>(kTexturePicture * 1.2);
    textureList_ =
        new CatalogueListView(textureColumn, true, [this](void* object, PictureCache::Wanted wanted) {
            return TexturePicture(static_cast<TDaneTeksturyObiektu*>(object), std::move(wanted));
        });
    textureList_->setObjectName(QStringLiteral("ListBox3"));
    textureList_->setAccessibleName(UiText(kColoursText));
    textureList_->setToolTip(UiText(1029));
    connect(textureList_, &QListView::clicked, this,
            [this] { TextureClicked(textureList_->PressModifiers().testFlag(Qt::ControlModifier)); });

    tileList_ = new CatalogueListView(kTileColumn, true, [this](void* object, PictureCache::Wanted wanted) {
        return TilePicture(static_cast<TTile*>(object), std::move(wanted));
    });
    tileList_->setObjectName(QStringLiteral("ListBox2"));
    tileList_->setAccessibleName(UiText(kTilesText));
    tileList_->setToolTip(UiText(kTileListHint));
    QFont tileFont(QStringLiteral("Arial"));
    tileFont.setPointSize(9);
    tileList_->setFont(tileFont);
    tileList_->setDragEnabled(true);
    tileList_->setContextMenuPolicy(Qt::CustomContextMenu);
    tileList_->onStartDrag = [this](int row) { StartTileDrag(row); };
    // Space and double-click both go to ShowTileDetails, which does nothing unless the details
    // action is enabled.
    tileList_->onSpace = [this] { ShowTileDetails(); };
    connect(tileList_, &QListView::clicked, this, [this] { TileListClicked(); });
    connect(tileList_, &QListView::doubleClicked, this, [this] { ShowTileDetails(); });
}

void CataloguePanel::BuildTileActions() {
    tileProperties_ = new QAction(UiText(kTileInfoText), this);
    tileProperties_->setObjectName(QStringLiteral("TileProperties1"));
    connect(tileProperties_, &QAction::triggered, this, [this] { ShowTileDetails(); });
    // The four kind filters start checked, so a first listing shows every kind.
    for (int kind = 0; kind < 4; ++kind) {
        auto* action = new QAction(UiText(kKindFilters[kind].text), this);
        action->setObjectName(QString::fromLatin1(kKindFilters[kind].objectName));
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::triggered, this, [this, action] { KindFilterUsed(action); });
        kindActions_[kind] = action;
    }
    tilesPopup_ = new QMenu(this);
    tilesPopup_->setObjectName(QStringLiteral("TilesPopupMenu1"));
    tilesPopup_->addAction(tileProperties_);
    tilePropertiesSpacer_ = tilesPopup_->addSeparator();
    tilePropertiesSpacer_->setObjectName(QStringLiteral("TilePropertiesMenuSpacer1"));
    for (int kind : {kTileFloor, kTileWall, kTileDecor, kTileUniversal})
        tilesPopup_->addAction(kindActions_[kind]);
    // The caption gains the selected tile's name only when a tile is selected; otherwise the menu
    // keeps its last text.
    connect(tilesPopup_, &QMenu::aboutToShow, this, [this] {
        if (TTile* tile = SelectedTile())
            tileProperties_->setText(UiText(kTileInfoText) + QLatin1Char(' ') +
                                     QString::fromStdString(tile->name));
    });
    connect(tileList_, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // The menu pops up only over a list with tiles.
        if (tileList_->Model().rowCount() == 0) return;
        // Updates the details item for the row under the menu before the menu shows.
        TileListClicked();
        tilesPopup_->popup(tileList_->viewport()->mapToGlobal(at));
    });
}

// ---- Layout ----

void CataloguePanel::ApplyLayout() {
    // Every visibility and check is derived from planMode_, tilesPage_ and tilesTabShown_, so
    // callers change those and then call this. Plan mode shows only the element list. The colours
    // page shows the group list only when ShowSelection filled it, and the left panel is hidden
    // when there are no groups.
    firstTab_->setText(UiText(planMode_ ? kElementsText : kColoursText));
    firstTab_->setAccessibleName(firstTab_->text());
    firstTab_->setChecked(!tilesPage_);
    tilesTab_->setChecked(tilesPage_);
    tilesTab_->setVisible(tilesTabShown_);
    allTiles_->setVisible(tilesTabShown_);
    singleTile_->setVisible(tilesTabShown_);
    const bool colours = !planMode_ && !tilesPage_;
    const bool tiles = !planMode_ && tilesPage_;
    elementList_->setVisible(planMode_);
    textureList_->setVisible(colours);
    tileList_->setVisible(tiles);
    tilesTree_->setVisible(tiles);
    textureGroups_->setVisible(colours && textureGroups_->count() > 0);
    textureTypePanel_->setVisible(tiles || (colours && textureGroups_->count() > 0));
    textureTypeHeader_->setText(UiText(tiles ? kTilesText : kTextureKindText));
    UpdateTileProperties();
}

void CataloguePanel::SetTilesTabShown(bool shown) {
    // The signal is emitted only when the shown state actually changes.
    if (tilesTabShown_ == shown) return;
    tilesTabShown_ = shown;
    emit tilesTabShownChanged(shown);
}

bool CataloguePanel::HasTileCatalogue() const {
    const TTilesDBLoader* tiles = design_.Services().tiles;
    return tiles && tiles->Manager();
}

// The panel's own height; the element preview size and the large preview's dialog are based on it.
int CataloguePanel::ListPanelHeight() const {
    return height();
}

QAction* CataloguePanel::KindAction(int kind) const {
    // Kinds outside 0 to 3 give null.
    return kind >= 0 && kind < 4 ? kindActions_[kind] : nullptr;
}

void CataloguePanel::SelectColoursPage() {
    if (!tilesPage_) return;
    tilesPage_ = false;
    ApplyLayout();
}

bool CataloguePanel::SingleTilesOn() const {
    return singleTile_->isChecked();
}

void CataloguePanel::ShortenTilesCaption() {
    constexpr int kShortTilesText = 79;
    tilesTab_->setText(UiText(kShortTilesText));
    tilesTab_->setAccessibleName(UiText(kShortTilesText));
}

void CataloguePanel::SelectTilesPage() {
    if (tilesPage_ || !tilesTabShown_) return;
    tilesPage_ = true;
    ApplyLayout();
}

// ---- Modes and selection ----

void CataloguePanel::ShowPlanMode() {
    // Leaves 3D state: the surface, its offer and the texture list are dropped, and the tiles tab
    // is hidden. The element list is left as it is.
    planMode_ = true;
    SetTilesTabShown(false);
    tilesPage_ = false;
    firstTabReacts_ = false;
    surface_ = {};
    offer_.clear();
    listed_.clear();
    textureList_->Model().SetItems({});
    textureGroups_->clear();
    ApplyLayout();
}

void CataloguePanel::Show3DMode() {
    planMode_ = false;
    textureList_->setEnabled(true);
    textureGroups_->clear();
    tilesPopup_->setEnabled(true);
    // The tiles page opens only when the tab was hidden and a tile catalogue exists; a tab already
    // shown keeps its page.
    if (!tilesTabShown_ && HasTileCatalogue()) {
        SetTilesTabShown(true);
        tilesPage_ = true;
        firstTabReacts_ = true;
    }
    ApplyLayout();
}

void CataloguePanel::ShowSelection(const SurfaceRef& surface) {
    // The texture list stays disabled while it is rebuilt and is enabled again on every path out.
    textureList_->setEnabled(false);
    const bool sameSurface = surface == surface_;
    surface_ = surface;
    const bool wallOrFloor = surface.kind == SurfaceKind::WallBand || surface.kind == SurfaceKind::Floor;
    // With nothing selected, the offer is dropped. The tiles page opens when a tile catalogue
    // exists; otherwise the colours page is shown, now empty.
    if (surface.kind == SurfaceKind::None) {
        firstTabReacts_ = false;
        offer_.clear();
        listed_.clear();
        textureList_->Model().SetItems({});
        textureGroups_->clear();
        if (HasTileCatalogue()) {
            SetTilesTabShown(true);
            tilesPage_ = true;
            firstTabReacts_ = true;
        } else {
            SetTilesTabShown(false);
            tilesPage_ = false;
        }
        ApplyLayout();
        textureList_->setEnabled(true);
        return;
    }
    ForgetPicturesOfOtherCatalogues();
    std::vector<OfferedTexture> offer = OfferedTextures(design_, surface);
    // The same surface offering the same again (its tiles or colours changed) keeps the group the
    // user chose and the list as it stands.
    const bool sameOffer = sameSurface && std::equal(offer.begin(), offer.end(), offer_.begin(), offer_.end(),
                                                     [](const OfferedTexture& a, const OfferedTexture& b) {
                                                         return a.entry == b.entry;
                                                     });
    offer_ = std::move(offer);
    if (!wallOrFloor) {
        // An element wears colours only: no tiles page.
        SetTilesTabShown(false);
        tilesPage_ = false;
        firstTabReacts_ = false;
    } else if (!tilesTabShown_ && HasTileCatalogue()) {
        SetTilesTabShown(true);
        tilesPage_ = true;
        firstTabReacts_ = true;
    }
    if (!sameOffer) {
        const std::vector<std::string> groups = TextureGroups(offer_);
        textureGroups_->clear();
        std::vector<OfferedTexture> shown = offer_;
        // A group list appears only with two or more groups, and the first group is then listed.
        // With one group or none, everything offered is listed and the group list stays empty, so
        // ApplyLayout hides it.
        if (groups.size() >= 2) {
            for (const std::string& group : groups)
                textureGroups_->addItem(QString::fromStdString(group));
            textureGroups_->setCurrentRow(0);
            shown = TexturesOfGroup(offer_, groups.front());
        }
        ListTextures(shown);
    }
    if (TTile* tile = wallOrFloor ? TileOnSurface(design_, surface) : nullptr) {
        SelectTilesPage();
        if (QTreeWidgetItem* item = ItemOfCollection(tile->collection)) {
            // The tree's signals are blocked while its current item is set; ShowCollectionTiles is
            // then called directly, with the tile to select, whose kind it checks.
            const QSignalBlocker quiet(tilesTree_);
            tilesTree_->setCurrentItem(item);
            ShowCollectionTiles(item, tile);
        }
    }
    ApplyLayout();
    textureList_->setEnabled(true);
}

void CataloguePanel::ListTextures(const std::vector<OfferedTexture>& offer) {
    // Each item's object is the entry, but its picture key is the texture, so entries sharing a
    // texture share one cached picture.
    listed_ = offer;
    SortByTextureName(listed_);
    std::vector<CatalogueListModel::Item> items;
    items.reserve(listed_.size());
    for (const OfferedTexture& texture : listed_)
        items.push_back({QString::fromStdString(texture.texture->name), texture.entry, texture.texture});
    textureList_->Model().SetItems(std::move(items));
}

void CataloguePanel::TextureGroupChosen() {
    const QListWidgetItem* item = textureGroups_->currentItem();
    if (!item || surface_.kind == SurfaceKind::None) return;
    const std::string group = item->text().toStdString();
    // An item with empty text changes nothing.
    if (group.empty()) return;
    textureList_->setEnabled(false);
    ListTextures(TexturesOfGroup(offer_, group));
    textureList_->setEnabled(true);
}

void CataloguePanel::TextureClicked(bool everyLikeIt) {
    // With no selection, ObjectAt(-1) gives null and the click does nothing.
    const auto* entry =
        static_cast<TDaneTeksturyObiektu*>(textureList_->Model().ObjectAt(textureList_->SelectedRow()));
    if (!entry || !entry->texture || surface_.kind == SurfaceKind::None) return;
    textureList_->setEnabled(false);
    controller_.SetSurfaceTexture(surface_, entry->texture->ID, everyLikeIt);
    textureList_->setEnabled(true);
}

// ---- Elements ----

void CataloguePanel::Clear() {
    // Empties every list and the cache; mode and page flags are kept, and ApplyLayout shows the
    // lists empty.
    elementList_->Model().SetItems({});
    textureList_->Model().SetItems({});
    tileList_->Model().SetItems({});
    textureGroups_->clear();
    offer_.clear();
    listed_.clear();
    surface_ = {};
    pictures_.Clear();
    ApplyLayout();
}

// Returns true only when it cleared. No catalogue gives an empty identity, so going from none to a
// catalogue, or the reverse, clears too.
bool CataloguePanel::ForgetPicturesOfOtherCatalogues() {
    // Pictures are kept by the address of what they show: another catalogue may reuse addresses
    // (its own among them), so it is told by its identity.
    const TElemBase* catalogue = design_.ElementsCatalogue();
    const std::string identity = catalogue ? catalogue->CatalogueIdentity().ToString() : std::string();
    if (identity == picturesCatalogue_) return false;
    pictures_.Clear();
    picturesCatalogue_ = identity;
    return true;
}

void CataloguePanel::ShowGroupElements(int groupId) {
    ForgetPicturesOfOtherCatalogues();
    elementList_->setEnabled(false);
    std::vector<CatalogueListModel::Item> items;
    const TElemBase* catalogue = design_.ElementsCatalogue();
    // A negative group ID asks for every group ("*").
    const std::unique_ptr<TElementLista> elements =
        catalogue ? catalogue->GetElements("*", groupId < 0 ? std::string("*") : std::to_string(groupId))
                  : nullptr;
    if (elements) {
        elements->SortNatural();
        elements->CapitalizeNames();
        items.reserve(static_cast<std::size_t>(elements->Count()));
        for (TElement* element : *elements)
            items.push_back({QString::fromStdString(element->BaseData()->name), element});
    }
    // The height is fixed here, before the items are listed, so every preview for this filling is
    // asked for at one size.
    previewHeight_ = std::max(1, ListPanelHeight() - kTabHeight);
    elementList_->Model().SetItems(std::move(items));
    elementList_->setEnabled(true);
}

TElement* CataloguePanel::ElementAt(int row) const {
    return static_cast<TElement*>(elementList_->Model().ObjectAt(row));
}

void CataloguePanel::ElementClicked() {
    TElement* element = ElementAt(elementList_->SelectedRow());
    if (!element) return;
    // Its plan picture decides whether it can be dragged onto the plan.
    element->PlanPicture();
    emit elementChosen(element->BaseData()->ID);
}

// The large preview is read (and fetched when missing) on a worker from what the element holds
// now; the window shows it when it arrives, one at a time.
void CataloguePanel::ElementDoubleClicked() {
    TElement* element = ElementAt(elementList_->SelectedRow());
    // largePreview_ is set while a load runs, so further double-clicks are ignored until it
    // finishes.
    if (!element || largePreview_) return;
    const QString name = QString::fromStdString(element->BaseData()->name);
    largePreview_ = new QFutureWatcher<QImage>(this);
    connect(largePreview_, &QFutureWatcher<QImage>::finished, this, [this, name] {
        // The watcher is released and reset before the dialog runs, so another preview can be
        // asked for after this one. A null result shows no dialog.
        const QImage picture = largePreview_->result();
        largePreview_->deleteLater();
        largePreview_ = nullptr;
        if (picture.isNull()) return;
        TBigPrevForm1 preview(name, picture, ListPanelHeight(), this);
        runDialog(preview);
    });
    // The source is copied now, on the window's thread; the worker uses only that copy.
    largePreview_->setFuture(QtConcurrent::run([source = element->SourceOfLargePreview()]() mutable {
        const std::unique_ptr<Bitmap> picture = TElement::LoadLargePreview(source);
        return picture && !picture->IsEmpty() ? ToQImage(*picture) : QImage();
    }));
}

void CataloguePanel::StartElementDrag(int row) {
    TElement* element = ElementAt(row);
    // Without a plan picture an element has nothing to show on the plan: it is not dragged.
    if (!element || !element->PlanPicture()) return;
    auto* drag = new QDrag(elementList_);
    drag->setMimeData(CatalogueMimeData(kElementMimeType, element->BaseData()->ID).release());
    // A cached picture goes on the drag, scaled to fit 64 by 64 with its aspect kept; without one
    // the drag has no pixmap.
    if (const std::optional<QPixmap> picture = pictures_.Find(element); picture && !picture->isNull())
        drag->setPixmap(picture->scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    runDrag(*drag);
    // Emitted after runDrag returns, whatever the drag's outcome.
    emit elementDragEnded();
}

// The loads below copy what they need from the catalogue object now: on the worker the object
// may already be gone. What they learnt goes back only to objects still listed.

std::optional<QPixmap> CataloguePanel::ElementPicture(TElement* element, PictureCache::Wanted wanted) {
    // A null element has no picture, which is not the same as one still loading.
    if (!element) return QPixmap();
    return pictures_.Get(
        element,
        [this, element]() -> PictureCache::Load {
            const int base =
                previewHeight_ > 0 ? previewHeight_ : std::max(1, ListPanelHeight() - kTabHeight);
            // Both sides lose a tenth. A 200-pixel previewHeight_ asks for 180, and a 100-pixel
            // column would give 90. Before any listing sets previewHeight_, the panel height less
            // the tab height is used.
            const int width = kElementColumn - kElementColumn / 10;
            const int height = base - base / 10;
            return [source = element->SourceOfPreview(), width, height]() mutable -> PictureCache::Loaded {
                const std::unique_ptr<Bitmap> preview = TElement::LoadPreview(source, width, height);
                return {preview ? ToQImage(*preview) : QImage(), {}};
            };
        },
        std::move(wanted));
}

std::optional<QPixmap> CataloguePanel::TexturePicture(TDaneTeksturyObiektu* entry,
                                                      PictureCache::Wanted wanted) {
    if (!entry || !entry->texture) return QPixmap();
    TTeksturaElementu* texture = entry->texture;
    return pictures_.Get(
        texture,
        [this, texture]() -> PictureCache::Load {
            // The path and the failure flag are copied, and the load may set the flag. onArrival
            // writes it back to the texture only while a listed offer still names that texture.
            return [this, texture, path = texture->previewPath,
                    failed = texture->previewFetchFailed]() mutable -> PictureCache::Loaded {
                Bitmap picture;
                const bool loaded = LoadTexturePreview(path, failed, picture, kTexturePicture);
                PictureCache::Loaded result{loaded ? ToQImage(picture) : QImage(), {}};
                if (failed)
                    result.onArrival = [this, texture] {
                        for (const OfferedTexture& offered : listed_)
                            if (offered.texture == texture) texture->previewFetchFailed = true;
                    };
                return result;
            };
        },
        std::move(wanted));
}

std::optional<QPixmap> CataloguePanel::TilePicture(TTile* tile, PictureCache::Wanted wanted) {
    if (!tile) return QPixmap();
    return pictures_.Get(
        tile,
        [this, tile]() -> PictureCache::Load {
            // The tile's source is copied when the load is asked for. What the load learnt, a
            // failed download and an unreadable stamp, reaches the tile through Adopt only if the
            // tile is still in a list when the result arrives.
            return [this, tile, source = tile->Source()]() -> PictureCache::Loaded {
                const TTile::PictureOutcome outcome = TTile::LoadPreview(source);
                // A tile without a picture is shown by its name alone.
                PictureCache::Loaded result{outcome.picture ? ToQImage(*outcome.picture) : QImage(), {}};
                result.onArrival = [this, tile, failed = outcome.downloadFailed,
                                    stamp = outcome.unreadableStamp] {
                    if (!Listed(tile)) return;
                    TTile::PictureOutcome learnt;
                    learnt.downloadFailed = failed;
                    learnt.unreadableStamp = stamp;
                    tile->Adopt(learnt);
                };
                return result;
            };
        },
        std::move(wanted));
}

// A linear scan of all three lists, matching either an item's object or its picture key.
bool CataloguePanel::Listed(const void* object) const {
    for (const CatalogueListView* list : {elementList_, textureList_, tileList_})
        for (const CatalogueListModel::Item& item : list->Model().Items())
            if (item.object == object || item.pictureKey == object) return true;
    return false;
}

// ---- Tiles ----

void CataloguePanel::TilesLoaded() {
    // The tiles the pictures showed are gone.
    pictures_.Clear();
    tilesTree_->clear();
    tileList_->Model().SetItems({});
    TTilesDBLoader* loader = design_.Services().tiles;
    if (!loader || !loader->Manager()) return;
    TreeFiller filler(*tilesTree_);
    loader->FillTreeView(&filler);
    if (QTreeWidgetItem* root = tilesTree_->topLevelItem(0)) root->setExpanded(true);
}

QTreeWidgetItem* CataloguePanel::ItemOfCollection(const TTileTreeNode* collection) const {
    if (!collection) return nullptr;
    // A linear walk over every item in the tree.
    for (QTreeWidgetItemIterator it(tilesTree_); *it; ++it)
        if (CollectionOf(*it) == collection) return *it;
    return nullptr;
}

TTile* CataloguePanel::SelectedTile() const {
    return static_cast<TTile*>(tileList_->Model().ObjectAt(tileList_->SelectedRow()));
}

void CataloguePanel::ShowCollectionTiles(QTreeWidgetItem* item, TTile* select) {
    TTileTreeNode* collection = CollectionOf(item ? item : tilesTree_->currentItem());
    if (!collection) return;
    tilesTree_->setEnabled(false);
    tileList_->setEnabled(false);
    // Every kind action is hidden, and then each kind present in the collection is shown again, so
    // the menu offers only kinds that occur here.
    for (QAction* action : kindActions_)
        action->setVisible(false);
    std::vector<CatalogueListModel::Item> items;
    int selectRow = 0;
    // A second pass runs only when the first listed nothing although the collection has tiles. It
    // checks the first tile's kind and lists again. For a collection of wall tiles with walls
    // unchecked, the first pass is empty, walls get checked, and the second pass lists them all.
    for (int attempt = 0; attempt < 2; ++attempt) {
        items.clear();
        selectRow = 0;
        for (const auto& owned : collection->Tiles()) {
            TTile* tile = owned.get();
            // Kinds the catalogue does not know are never listed.
            if (tile->kind < kTileUniversal || tile->kind > kTileDecor) continue;
            QAction* action = kindActions_[tile->kind];
            // The tile to select always has its kind checked, so it is listed, and its row is
            // remembered. Otherwise row 0 is selected.
            if (tile == select) action->setChecked(true);
            action->setVisible(true);
            if (!action->isChecked()) continue;
            if (tile == select) selectRow = static_cast<int>(items.size());
            items.push_back({QString::fromStdString(tile->name), tile});
        }
        // Every tile of an unchecked kind: that kind is shown again.
        if (!items.empty() || !collection->HasTiles() || attempt > 0) break;
        const int first = collection->TileAt(0)->kind;
        if (first < kTileUniversal || first > kTileDecor) break;
        kindActions_[first]->setVisible(true);
        kindActions_[first]->setChecked(true);
        select = nullptr;
    }
    tileList_->Model().SetItems(std::move(items));
    tilesTree_->setEnabled(true);
    tileList_->setEnabled(true);
    if (tileList_->Model().rowCount() > 0) {
        // Selecting and calling TileListClicked keeps the details action in step with the new
        // list.
        tileList_->SelectRow(selectRow);
        TileListClicked();
    }
}

void CataloguePanel::KindFilterUsed(QAction* used) {
    // The last kind shown cannot be switched off.
    bool anyShown = false;
    // Only kinds visible in this collection count. If the change leaves none of them checked, the
    // used action is checked again before the list is rebuilt from the tree's current item.
    for (QAction* action : kindActions_)
        anyShown = anyShown || (action->isVisible() && action->isChecked());
    if (!anyShown) used->setChecked(true);
    ShowCollectionTiles(nullptr, nullptr);
}

void CataloguePanel::TileListClicked() {
    // The details item and its separator appear only while a tile is selected.
    const bool selected = SelectedTile() != nullptr;
    tileProperties_->setVisible(selected);
    tilePropertiesSpacer_->setVisible(selected);
    UpdateTileProperties();
}

void CataloguePanel::UpdateTileProperties() {
    // The details are there for the tile selected in the list that is shown.
    tileProperties_->setEnabled(!planMode_ && tilesPage_ && SelectedTile() != nullptr);
}

void CataloguePanel::ShowTileDetails() {
    TTile* tile = SelectedTile();
    // The enabled check makes Space and double-click do nothing in plan mode, on the colours page
    // or without a selection.
    if (tile && tileProperties_->isEnabled()) emit tileDetailsRequested(tile);
}

void CataloguePanel::StartTileDrag(int row) {
    // A drag without a pressed row takes the selected row; the dragged row then becomes the
    // selection.
    if (row < 0) row = tileList_->SelectedRow();
    TTile* tile = static_cast<TTile*>(tileList_->Model().ObjectAt(row));
    if (!tile) return;
    tileList_->SelectRow(row);
    auto* drag = new QDrag(tileList_);
    drag->setMimeData(CatalogueMimeData(kTileMimeType, tile->ID).release());
    if (const std::optional<QPixmap> picture = pictures_.Find(tile); picture && !picture->isNull())
        drag->setPixmap(*picture);
    runDrag(*drag);
}

void CataloguePanel::ExpandProducers() {
    // Collapses everything and then opens the root alone, so its direct children show and nothing
    // below them does.
    QTreeWidgetItem* root = tilesTree_->topLevelItem(0);
    if (!root) return;
    SetExpandedBelow(root, false);
    root->setExpanded(true);
}

// Every item, the root included, ends up expanded, so the whole tree shows.
void CataloguePanel::ExpandCollections() {
    QTreeWidgetItem* root = tilesTree_->topLevelItem(0);
    if (!root) return;
    SetExpandedBelow(root, false);
    root->setExpanded(true);
    SetExpandedBelow(root, true);
}

void CataloguePanel::CollapseAll() {
    // Collapses the root and everything below it.
    if (QTreeWidgetItem* root = tilesTree_->topLevelItem(0)) SetExpandedBelow(root, false);
}

}  // namespace ardelio
