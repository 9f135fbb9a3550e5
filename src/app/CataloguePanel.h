#pragma once
// The catalogue panel under the drawing area. In plan mode it lists the elements of the chosen
// group as pictures, to drag onto the plan or to double-click for a large picture. In 3D mode its
// first page lists the colours the selected surface may wear (by texture group when there are
// several), its second page the tile collections, their tiles filtered by kind, the tile details
// and the tile drag to the 3D view. Every change of the design goes through the controller.

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/CatalogueList.h"
#include "scene/CatalogueOffer.h"
#include "scene/Design.h"

class QAction;
class QDialog;
class QDrag;
class QFrame;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ardelio {

class DesignController;
class TElement;
class TTile;
class TTileTreeNode;

class CataloguePanel : public QWidget, private DesignObserver {
    Q_OBJECT
public:
    // Column widths of the three lists.
    static constexpr int kElementColumn = 150;
    static constexpr int kTileColumn = 100;
    static constexpr int kTexturePicture = 64;

    CataloguePanel(Design& design, DesignController& controller, QWidget* parent = nullptr);
    ~CataloguePanel() override;

    // ---- What the main window calls ----

    // Back to the elements: the tiles page and the colour lists go, the element list shows.
    void ShowPlanMode();
    // The colours list in place of the elements; the tiles page when a tile catalogue is loaded.
    void Show3DMode();
    // What the selected surface may wear (textures, their groups) and the tile lying on it; none
    // selected (kind None): the colour lists empty.
    void ShowSelection(const SurfaceRef& surface);
    // The tile catalogue has loaded (or loaded again): its collections in the tree.
    void TilesLoaded();
    // The elements of the group (a negative ID: of every group).
    void ShowGroupElements(int groupId);
    // Empties the element list and the colour lists (another catalogue).
    void Clear();

    // ---- State, for the window and for tests ----

    bool InPlanMode() const { return planMode_; }
    // The tiles page is the current one.
    bool TilesPageCurrent() const { return tilesPage_; }
    // The tiles page's tab is shown.
    bool TilesTabShown() const { return tilesTabShown_; }
    // A click on the first tab switches to it (false where it is the only page).
    bool FirstTabReacts() const { return firstTabReacts_; }
    QToolButton* FirstTab() const { return firstTab_; }
    QToolButton* TilesTab() const { return tilesTab_; }
    // At the window's first activation the tiles tab takes its short caption (text 79).
    void ShortenTilesCaption();
    // The two images beside the tiles tab: whole surfaces (on at the start) or single tiles; a
    // click on either turns both over. With single tiles on every drop lays a single tile.
    QToolButton* AllTilesImage() const { return allTiles_; }
    QToolButton* SingleTileImage() const { return singleTile_; }
    bool SingleTilesOn() const;
    CatalogueListView* ElementList() const { return elementList_; }
    CatalogueListView* TextureList() const { return textureList_; }
    CatalogueListView* TileList() const { return tileList_; }
    QListWidget* TextureGroupsList() const { return textureGroups_; }
    QTreeWidget* TilesTree() const { return tilesTree_; }
    QFrame* TextureTypePanel() const { return textureTypePanel_; }
    QLabel* TextureTypeHeader() const { return textureTypeHeader_; }
    QMenu* TilesPopupMenu() const { return tilesPopup_; }
    QMenu* TilesTreeMenu() const { return treePopup_; }
    // "Informacje o płytce" (enabled while the tiles page shows a selected tile) and the four kind
    // filters, by tile kind: universal, floor, wall, decor.
    QAction* TilePropertiesAction() const { return tileProperties_; }
    QAction* KindAction(int kind) const;
    // The element, texture entry or tile an item of the lists stands for.
    TElement* ElementAt(int row) const;
    TTile* SelectedTile() const;
    // The surface the colours are offered for.
    const SurfaceRef& OfferedSurface() const { return surface_; }
    // The offer after the group filter, as listed.
    const std::vector<OfferedTexture>& ListedTextures() const { return listed_; }
    PictureCache& Pictures() { return pictures_; }
    // The height of the list panel (the large preview's size counts it in).
    int ListPanelHeight() const;

    // The collection (TTileTreeNode*) an item of the tiles tree carries, as quintptr.
    static constexpr int kCollectionRole = Qt::UserRole + 1;

    // Runs a modal dialog (the large preview) and a drag; tests replace them.
    std::function<int(QDialog&)> runDialog;
    std::function<void(QDrag&)> runDrag;

    // ---- Handlers (the controls call them; public for the window's shortcuts and tests) ----

    void SelectColoursPage();  // the first tab
    void SelectTilesPage();    // the second tab
    void ShowCollectionTiles(QTreeWidgetItem* item, TTile* select);
    void TextureGroupChosen();
    void TextureClicked(bool everyLikeIt);
    void KindFilterUsed(QAction* action);
    void TileListClicked();
    void ShowTileDetails();
    void ElementClicked();
    void ElementDoubleClicked();
    void ExpandProducers();
    void ExpandCollections();
    void CollapseAll();

signals:
    // The element chosen in the list (its catalogue ID), for the element information.
    void elementChosen(int catalogueId);
    // The details of the tile were asked for (Space, double click, "Informacje o płytce").
    void tileDetailsRequested(ardelio::TTile* tile);
    // The tiles page's tab was shown or hidden (the window shows its tile images with it).
    void tilesTabShownChanged(bool shown);
    // A drag of an element from the list ended, wherever it was let go.
    void elementDragEnded();

private:
    // The lists hold pointers into the catalogues and the room: what changed them is shown anew.
    void RoomChanged() override { Refresh(); }
    void ElementsChanged() override { Refresh(); }
    void TilesChanged() override { Refresh(); }
    void Refresh();

    void BuildTabs(QWidget* strip);
    void BuildTextureTypePanel();
    void BuildLists();
    void BuildTileActions();
    void ApplyLayout();
    void SetTilesTabShown(bool shown);
    void UpdateTileProperties();
    // True when the catalogue changed (and the pictures were forgotten).
    bool ForgetPicturesOfOtherCatalogues();
    void ListTextures(const std::vector<OfferedTexture>& offer);
    void StartElementDrag(int row);
    void StartTileDrag(int row);
    // The pictures of the lists, none while loading (then asked for).
    std::optional<QPixmap> ElementPicture(TElement* element, PictureCache::Wanted wanted);
    std::optional<QPixmap> TexturePicture(TDaneTeksturyObiektu* entry, PictureCache::Wanted wanted);
    std::optional<QPixmap> TilePicture(TTile* tile, PictureCache::Wanted wanted);
    // The object is an item of one of the lists: the lists never hold what has gone.
    bool Listed(const void* object) const;
    QTreeWidgetItem* ItemOfCollection(const TTileTreeNode* collection) const;
    bool HasTileCatalogue() const;

    Design& design_;
    DesignController& controller_;
    bool planMode_ = true;
    bool tilesPage_ = false;
    bool tilesTabShown_ = false;
    bool firstTabReacts_ = false;
    SurfaceRef surface_;
    std::vector<OfferedTexture> offer_;   // everything the surface may wear
    std::vector<OfferedTexture> listed_;  // what the list shows
    int previewHeight_ = 0;

    QToolButton* firstTab_ = nullptr;
    QToolButton* tilesTab_ = nullptr;
    QToolButton* allTiles_ = nullptr;
    QToolButton* singleTile_ = nullptr;
    QFrame* textureTypePanel_ = nullptr;
    QLabel* textureTypeHeader_ = nullptr;
    QListWidget* textureGroups_ = nullptr;
    QTreeWidget* tilesTree_ = nullptr;
    CatalogueListView* elementList_ = nullptr;
    CatalogueListView* textureList_ = nullptr;
    CatalogueListView* tileList_ = nullptr;
    QMenu* tilesPopup_ = nullptr;
    QMenu* treePopup_ = nullptr;
    QAction* tileProperties_ = nullptr;
    QAction* tilePropertiesSpacer_ = nullptr;
    QAction* kindActions_[4] = {};
    PictureCache pictures_;
    QFutureWatcher<QImage>* largePreview_ = nullptr;  // the large preview under way
    std::string picturesCatalogue_;                   // the identity of the catalogue the pictures come from
};

}  // namespace ardelio

// Signals carry tiles by pointer; the panel's users need not see the tile's class.
Q_DECLARE_OPAQUE_POINTER(ardelio::TTile*)
Q_DECLARE_METATYPE(ardelio::TTile*)
