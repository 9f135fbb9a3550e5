// The catalogue panels: the group tree of damaged catalogues, the element list with its pictures,
// drags and large preview, the colours offered for a selected surface and their groups, the tiles
// page with its kind filters, details and drag.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "AppTestSupport.h"
#include "GlobalClasses/TextTable.h"
#include "GlobalClasses/UtilFunctions.h"
#include "RequireGl.h"
#include "app/BigPreview.h"
#include "app/CatalogueMime.h"
#include "app/CataloguePanel.h"
#include "app/ElementsTree.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TileTree.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "scene/CatalogueOffer.h"
#include "scene/DesignController.h"
#include "scene/ObjectsManager.h"
#include "scene/SceneSetup.h"

namespace ardelio {
namespace {

// Moves with the left button held, as far as a drag needs (the first move only arms it).
void PullFrom(QAbstractItemView& list, QPoint at, QPoint by) {
    // Two moves are sent with the left button held and no button changing: by (30, 0) from at
    // gives moves to at + (15, 0) and then at + (30, 0); by is halved with QPoint's integer
    // division.
    for (QPoint to : {at + by / 2, at + by}) {
        // The global position is mapped from the viewport so the event agrees with the local
        // point; sendEvent delivers it at once, before the release that follows.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(list.viewport()->mapToGlobal(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &move);
    }
}

// ---- The group tree ----

std::vector<std::string> Texts(const QTreeWidgetItem* parent, const QTreeWidget& tree) {
    // Column 0 of the children of parent, or of the top-level items when parent is null, in the
    // order the tree holds them, so comparing with a sorted list checks the sorting.
    std::vector<std::string> texts;
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i)
        texts.push_back((parent ? parent->child(i) : tree.topLevelItem(i))->text(0).toStdString());
    return texts;
}

TEST(ElementsTree, ShowsEveryGroupUnderItsParentSortedAtEveryLevel) {
    ElementsTree tree;
    // Each entry is a name with {ID, parent ID}; parent 0 puts a group at the top; Zawieszone
    // names parent 99, which no entry has.
    tree.FillGroupsTree({{"Wyposażenie", {3, 0}},
                         {"Kuchnia", {2, 0}},
                         {"Łazienka", {1, 0}},
                         {"lampy", {4, 0}},
                         {"Wanny", {13, 1}},
                         {"Lustra", {14, 1}},
                         {"Szafki", {21, 2}},
                         {"Zawieszone", {5, 99}}});
    // The expected order puts lowercase lampy between Kuchnia and Łazienka, and Ł after l, so the
    // sort is not by raw bytes or case.
    EXPECT_EQ(Texts(nullptr, tree),
              (std::vector<std::string>{"Kuchnia", "lampy", "Łazienka", "Wyposażenie"}));
    const QTreeWidgetItem* bathroom = tree.ItemOfGroup(1);
    ASSERT_NE(bathroom, nullptr);
    EXPECT_EQ(Texts(bathroom, tree), (std::vector<std::string>{"Lustra", "Wanny"}));
    // Group 21 names parent 2, so it hangs under that group's item rather than at the top.
    EXPECT_EQ(tree.ItemOfGroup(21)->parent(), tree.ItemOfGroup(2));
    // A group whose parent is not in the tree is not listed.
    EXPECT_EQ(tree.ItemOfGroup(5), nullptr);
    // Making an item current is enough to emit groupChosen once, with the group's ID as the only
    // argument.
    QSignalSpy chosen(&tree, &ElementsTree::groupChosen);
    tree.setCurrentItem(tree.ItemOfGroup(14));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), 14);
    EXPECT_EQ(tree.ChosenGroup(), 14);
}

// Loops, group 0 and repeated IDs never make the tree grow without end.
TEST(ElementsTree, DamagedCataloguesGiveAFiniteTree) {
    // items is the count of tree items over all levels that each damaged catalogue must give.
    struct Case {
        const char* what;
        std::vector<TGroupItem> groups;
        int items;
    };
    std::vector<TGroupItem> chain;
    // Group i names parent i - 1, so group 1 is the only top group and every one of the 5000 hangs
    // one level below the one before; all 5000 are expected.
    for (int i = 1; i <= 5000; ++i)
        chain.push_back({"G" + std::to_string(i), {i, i - 1}});
    std::vector<TGroupItem> twins;
    // IDs 1 to 30, each given to an A and a B record; 60 records and 60 expected items means each
    // record hangs once, under only one of its parent's twins.
    for (int i = 0; i < 30; ++i) {
        // Every level has two groups of one ID: hanging each level under both would double it.
        twins.push_back({"A" + std::to_string(i), {i + 1, i}});
        twins.push_back({"B" + std::to_string(i), {i + 1, i}});
    }
    // Traced: the top loop has no way down from 0, so nothing; below a top group only Top and C
    // reach 0, giving 2; group 0 itself is never shown, so Zero is left out while Top and Child
    // count; Top, Again and Under give 3.
    const std::vector<Case> cases = {
        {"a loop off the top", {{"A", {1, 2}}, {"B", {2, 1}}}, 0},
        {"a loop below a top group", {{"Top", {1, 0}}, {"A", {2, 3}}, {"B", {3, 2}}, {"C", {4, 1}}}, 2},
        {"a group that is its own parent", {{"Top", {1, 0}}, {"Self", {7, 7}}, {"Under", {8, 1}}}, 2},
        {"group 0", {{"Zero", {0, 0}}, {"Top", {1, 0}}}, 1},
        {"a child of group 0", {{"Zero", {0, 0}}, {"Child", {3, 0}}}, 1},
        {"an ID repeated on its own path", {{"Top", {1, 0}}, {"Again", {1, 1}}, {"Under", {2, 1}}}, 3},
        {"twins at every level", twins, 60},
        {"a chain 5000 deep", chain, 5000},
    };
    for (const Case& c : cases) {
        ElementsTree tree;
        tree.FillGroupsTree(c.groups);
        int items = 0;
        // The iterator walks every item at every depth, so items counts the whole tree.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++items;
        EXPECT_EQ(items, c.items) << c.what;
    }
    // Any parent links at all: every group is shown at most once, and only under its parent.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::vector<TGroupItem> groups;
        for (int i = 0; i < 300; ++i) {
            const int id = static_cast<int>(random() % 60), parent = static_cast<int>(random() % 60);
            // The text carries the record's own parent, so the check below can read it back from
            // the shown item.
            groups.push_back({std::to_string(id) + "<" + std::to_string(parent), {id, parent}});
        }
        ElementsTree tree;
        tree.FillGroupsTree(groups);
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            const std::string text = (*it)->text(0).toStdString();
            // The parent is the number after the '<' in the text.
            const int parent = std::stoi(text.substr(text.find('<') + 1));
            const QTreeWidgetItem* above = (*it)->parent();
            // A top-level item must come from a record with parent 0; any other must sit under an
            // item whose kGroupRole holds its parent's ID.
            EXPECT_EQ(parent, above ? above->data(0, ElementsTree::kGroupRole).toInt() : 0) << text;
        }
        int items = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++items;
        // Each record hangs once at most.
        EXPECT_LE(items, static_cast<int>(groups.size()));
    }
}

// ---- The panel on the sample catalogue ----

class CataloguePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test of this fixture needs the sample catalogue, so without it they are all
        // skipped.
        if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
        // The outcome is kept so tile tests can skip on their own while element and colour tests
        // still run.
        tilesLoaded = TTilesDBLoader::Instance().LoadTiles();
        design = std::make_unique<Design>(DesignServices{&databases, &TTilesDBLoader::Instance()});
        controller = std::make_unique<DesignController>(*design);
        // The element catalogue must be in use before any group or element can be listed.
        ASSERT_TRUE(controller->UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
        ASSERT_TRUE(UseOffscreenPlan(design->Scene(), 800, 600));
        // A room is made so there are walls and a floor for the colour and tile tests to select.
        ASSERT_TRUE(controller->NewRoom(0, {450, 450, 0, 0, 0}).Succeeded());
        panel = std::make_unique<CataloguePanel>(*design, *controller);
        panel->resize(1000, 180);
        // Shown and given its events so the lists have real geometry before visualRect is read.
        panel->show();
        QApplication::processEvents();
    }

    // Relies on the catalogue set in SetUp; dereferenced without a check.
    TElemBase& Catalogue() { return *design->ElementsCatalogue(); }

    // The local file of an element's picture, "" when there is none.
    std::string FileOf(TElement& element, TElement::FileKind kind) {
        const TElementDaneBazowe& d = *element.BaseData();
        // NamesOf yields no names for some kinds or elements, and then there is no file.
        const auto names = TElement::NamesOf(kind, d.path, d.ID);
        if (!names) return {};
        // The local name is tried before the numbered one, each matched in the element's folder
        // regardless of case.
        if (auto found = FindFileIgnoringCase(d.folder, names->local)) return *found;
        if (auto found = FindFileIgnoringCase(d.folder, names->numbered)) return *found;
        return {};
    }

    // The first group with at least two elements, and its elements.
    int GroupWithElements() {
        // "*" is passed as the element filter, and each group's ID is passed as text.
        for (const TGroupItem& group : Catalogue().Groups()) {
            auto elements = Catalogue().GetElements("*", std::to_string(group.group.ID));
            if (elements && elements->Count() >= 2) return group.group.ID;
        }
        // With no such group the failure is recorded and -1 returned, which lists nothing.
        ADD_FAILURE() << "no group with two elements";
        return -1;
    }

    int RowOf(CatalogueListView& list, const void* object) {
        // A linear search of the model's objects; -1 when the object is not listed.
        for (int row = 0; row < list.Model().rowCount(); ++row)
            if (list.Model().ObjectAt(row) == object) return row;
        return -1;
    }

    QPoint CentreOfRow(CatalogueListView& list, int row) {
        // Viewport coordinates, which is what the mouse helpers sent to list.viewport() need.
        return list.visualRect(list.Model().index(row)).center();
    }

    std::vector<std::string> ListedNames(CatalogueListView& list) {
        std::vector<std::string> names;
        for (const auto& item : list.Model().Items())
            names.push_back(item.name.toStdString());
        return names;
    }

    // Declared first, these are built before the design and panel and destroyed after them, so the
    // panel goes first, then the controller, then the design.
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    TListaBaz databases;
    bool tilesLoaded = false;
    std::unique_ptr<Design> design;
    std::unique_ptr<DesignController> controller;
    std::unique_ptr<CataloguePanel> panel;
};

TEST_F(CataloguePanelTest, ListsAGroupsElementsSortedWithCapitalNamesAndCachedPictures) {
    const int group = GroupWithElements();
    panel->ShowGroupElements(group);
    CatalogueListView& list = *panel->ElementList();
    ASSERT_TRUE(list.isVisible());
    const auto expected = Catalogue().GetElements("*", std::to_string(group));
    ASSERT_EQ(list.Model().rowCount(), expected->Count());
    // The catalogue's own list is sorted naturally and compared row by row, checking both order
    // and objects.
    expected->SortNatural();
    for (int row = 0; row < list.Model().rowCount(); ++row) {
        EXPECT_EQ(list.Model().ObjectAt(row), expected->Item(row));
        const QString name = list.Model().Items()[static_cast<std::size_t>(row)].name;
        // The shown name must begin with a capital, whatever the catalogue holds.
        EXPECT_EQ(name, name.left(1).toUpper() + name.mid(1));
    }
    // Items are columns of 150 as high as the list.
    QApplication::processEvents();
    const QRect first = list.visualRect(list.Model().index(0));
    EXPECT_EQ(first.width(), CataloguePanel::kElementColumn);
    // Within a pixel, as the viewport height may round.
    EXPECT_NEAR(first.height(), list.viewport()->height(), 1);
    // Drawing asks for each picture once, loaded on workers; drawing again reads the cache.
    list.grab();
    // Drawing the list asks for every row's picture; waiting until the cache holds one per row
    // shows each was loaded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Pictures().Size() == list.Model().rowCount(); }));
    EXPECT_TRUE(panel->Pictures().Has(expected->Item(0)));
    // Every group: all elements.
    panel->ShowGroupElements(-1);
    EXPECT_EQ(list.Model().rowCount(), Catalogue().GetElements("*", "*")->Count());
    // A group ID that no group has gives an empty list, not an error.
    panel->ShowGroupElements(987654);
    EXPECT_EQ(list.Model().rowCount(), 0);
    // Another catalogue: the pictures of the old one are forgotten.
    ASSERT_TRUE(controller->UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
    panel->ShowGroupElements(group);
    // Checked before any drawing: the cache is empty until the new list is drawn.
    EXPECT_EQ(panel->Pictures().Size(), 0);
    list.grab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Pictures().Size() == list.Model().rowCount(); }));
}

// A picture that cannot be read leaves the item with its name alone, and is not read again.
TEST_F(CataloguePanelTest, AnUnreadablePreviewShowsTheNameAndIsNotReadAgain) {
    const int group = GroupWithElements();
    auto elements = Catalogue().GetElements("*", std::to_string(group));
    TElement& broken = *elements->Item(0);
    const std::string file = FileOf(broken, TElement::FileKind::Preview);
    ASSERT_FALSE(file.empty());
    // The preview file now holds text that no image reader accepts.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "no picture at all";
    panel->ShowGroupElements(group);
    CatalogueListView& list = *panel->ElementList();
    list.grab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Pictures().Has(&broken); }));
    int loads = 0;
    // The cache already holds a null picture for the broken element, so Get returns it and never
    // calls the loader, leaving loads at 0.
    const std::optional<QPixmap> again = panel->Pictures().Get(&broken, [&loads] {
        ++loads;
        return PictureCache::Load();
    });
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isNull());
    EXPECT_EQ(loads, 0);
    // The item is drawn again from its null entry, without a new load.
    list.grab();
}

TEST_F(CataloguePanelTest, OnlyElementsWithAPlanPictureCanBeDragged) {
    const int group = GroupWithElements();
    auto elements = Catalogue().GetElements("*", std::to_string(group));
    TElement& withoutPlan = *elements->Item(0);
    // Item 0 loses its plan picture below while Item 1 keeps it, so the two differ only in that
    // file.
    TElement& withPlan = *elements->Item(1);
    const std::string plan = FileOf(withoutPlan, TElement::FileKind::PlanPicture);
    ASSERT_FALSE(plan.empty());
    ASSERT_TRUE(std::filesystem::remove(plan));
    panel->ShowGroupElements(group);
    std::vector<int> dragged;
    // The drag is not run for real; only the element ID carried in the mime data is kept, or -1
    // when it has none.
    panel->runDrag = [&dragged](QDrag& drag) {
        dragged.push_back(CatalogueId(drag.mimeData(), kElementMimeType).value_or(-1));
    };
    CatalogueListView& list = *panel->ElementList();
    QSignalSpy chosen(panel.get(), &CataloguePanel::elementChosen);
    QSignalSpy ended(panel.get(), &CataloguePanel::elementDragEnded);
    for (TElement* element : {&withoutPlan, &withPlan}) {
        const QPoint at = CentreOfRow(list, RowOf(list, element));
        const int before = static_cast<int>(chosen.count());
        // Both elements can be chosen by a click; only the drag depends on the plan picture.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(chosen.count(), before + 1);
        EXPECT_EQ(chosen.back().front().toInt(), element->BaseData()->ID);
        // A press and a move past the drag distance start a drag.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
        PullFrom(list, at, QPoint(30, 0));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at + QPoint(30, 0));
    }
    // Only the element with a plan picture started a drag.
    EXPECT_EQ(dragged, (std::vector<int>{withPlan.BaseData()->ID}));
    // The drag's end is told, for the plan's preview to go.
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(CataloguePanelTest, ADoubleClickShowsTheLargePreviewNamedAfterTheElement) {
    const int group = GroupWithElements();
    panel->ShowGroupElements(group);
    CatalogueListView& list = *panel->ElementList();
    QString caption;
    int pictureHeight = 0;
    // The dialog is not run for real: its title and the height left for the picture are read and 0
    // is returned.
    panel->runDialog = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        pictureHeight = dialog.height() - panel->ListPanelHeight() - 32;
        return 0;
    };
    const QPoint at = CentreOfRow(list, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    // The click selects the item first; the double click then asks for the preview.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    // Read on a worker: the preview comes a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(!caption.isEmpty(), 5000);
    EXPECT_EQ(caption, list.Model().Items().front().name);
    EXPECT_GT(pictureHeight, 0);
}

// ---- Colours of a selected surface ----

TEST_F(CataloguePanelTest, ATextureOfferOfThreeGroupsListsTheFirstGroupOnly) {
    controller->Build3D();
    // The room's textures gain texture 1 for any surface ("*"), which is what gives this band
    // three groups below.
    TTeksturyObiektu& room = *design->Scene().Walls()->roomTextures;
    TTeksturaElementu* wood = Catalogue().FindTexture(1);
    ASSERT_NE(wood, nullptr);
    room.AddTexture(wood, false, "*");
    const SurfaceRef band{SurfaceKind::WallBand, -1, 1, "SCIANA_KOLOR"};
    // Computed directly from the design, to compare with what the panel lists.
    const auto offer = OfferedTextures(*design, band);
    const auto groups = TextureGroups(offer);
    ASSERT_EQ(groups.size(), 3u);
    panel->Show3DMode();
    panel->SelectColoursPage();
    panel->ShowSelection(band);
    // The colours page is chosen again after the selection is shown.
    panel->SelectColoursPage();
    QListWidget& list = *panel->TextureGroupsList();
    ASSERT_EQ(list.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.item(i)->text().toStdString(), groups[static_cast<std::size_t>(i)]);
    // The first group is current at first, so its textures are the ones listed.
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(panel->TextureTypePanel()->isVisible());
    const auto first = TexturesOfGroup(offer, groups[0]);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(panel->TextureList()->Model().rowCount(), static_cast<int>(first.size()));
    for (const OfferedTexture& listed : panel->ListedTextures())
        EXPECT_TRUE(EqualsIgnoringCase(listed.texture->group, groups[0]));
    // Another group lists its own.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
    EXPECT_EQ(panel->TextureList()->Model().rowCount(),
              static_cast<int>(TexturesOfGroup(offer, groups[2]).size()));
    // Shown again for the same surface (a colour was put on it): the chosen group stays.
    panel->ShowSelection(band);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(panel->TextureList()->Model().rowCount(),
              static_cast<int>(TexturesOfGroup(offer, groups[2]).size()));
    // One group: no groups list.
    const SurfaceRef floor{SurfaceKind::Floor, -1, -1, "PODLOGA"};
    design->Scene().floorTextures.ClearTextures();
    // The floor is left with one texture in group "", so there is a single group and no list of
    // groups is offered.
    design->Scene().floorTextures.AddTexture(wood, false, "");
    panel->ShowSelection(floor);
    panel->SelectColoursPage();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(panel->TextureTypePanel()->isVisible());
    EXPECT_EQ(panel->TextureList()->Model().rowCount(), 1);
}

// Texture pictures are 64 x 64 whatever size their files have; one whose preview cannot be had
// is listed by its name, and not fetched again in this run.
TEST_F(CataloguePanelTest, ATextureWithoutAPreviewIsListedByItsNameAlone) {
    controller->Build3D();
    const SurfaceRef band{SurfaceKind::WallBand, -1, 0, "SCIANA_KOLOR"};
    const auto offer = OfferedTextures(*design, band);
    ASSERT_GE(offer.size(), 2u);
    TTeksturaElementu& missing = *offer[0].texture;
    // The first offered texture loses its preview file, so fetching it must fail.
    ASSERT_TRUE(std::filesystem::remove(missing.previewPath));
    panel->Show3DMode();
    panel->SelectColoursPage();
    panel->ShowSelection(band);
    panel->SelectColoursPage();
    CatalogueListView& list = *panel->TextureList();
    ASSERT_TRUE(list.isVisible());
    list.grab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Pictures().Has(&missing); }));
    // The texture itself records the failed fetch, which later calls see.
    EXPECT_TRUE(missing.previewFetchFailed);
    int loads = 0;
    // As with elements, the cache holds a null picture and Get does not call the loader.
    const std::optional<QPixmap> again = panel->Pictures().Get(&missing, [&loads] {
        ++loads;
        return PictureCache::Load();
    });
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isNull());
    EXPECT_EQ(loads, 0);
    for (const OfferedTexture& listed : panel->ListedTextures()) {
        if (listed.texture == &missing) continue;
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Pictures().Has(listed.texture); }));
        // Each other listed texture must be scaled to 64 x 64 whatever its file's size.
        EXPECT_EQ(panel->Pictures().Find(listed.texture)->size(), QSize(64, 64)) << listed.texture->name;
    }
    // After the failed fetch its picture is not asked for again.
    Bitmap picture;
    // The recorded failure makes this return false without fetching, so the file stays absent.
    EXPECT_FALSE(LoadTexturePreview(missing, picture));
    EXPECT_FALSE(std::filesystem::exists(missing.previewPath));
}

// The two images beside the tiles tab come and go with it; exactly one is on, and a click on either
// turns both over.
TEST_F(CataloguePanelTest, TheTilesTabsTwoImagesChooseWholeSurfacesOrSingleTiles) {
    if (!tilesLoaded) GTEST_SKIP() << "the sample tile catalogue did not load";
    panel->TilesLoaded();
    QToolButton* all = panel->AllTilesImage();
    QToolButton* single = panel->SingleTileImage();
    // Before the 3D view the images are hidden, as the tiles tab is.
    EXPECT_FALSE(all->isVisible());
    panel->Show3DMode();
    EXPECT_TRUE(all->isVisible());
    EXPECT_TRUE(single->isVisible());
    // Tooltip and accessible name are the texts of the table's entries 123 and 124.
    EXPECT_EQ(all->toolTip().toStdString(), Text(123));
    EXPECT_EQ(single->accessibleName().toStdString(), Text(124));
    EXPECT_TRUE(all->isChecked());
    EXPECT_FALSE(panel->SingleTilesOn());
    // Traced from single off: single turns it on, single again off, all on, all off again; each
    // click flips the state and the two buttons stay opposite.
    for (QToolButton* clicked : {single, single, all, all}) {
        const bool before = panel->SingleTilesOn();
        QTest::mouseClick(clicked, Qt::LeftButton);
        EXPECT_NE(panel->SingleTilesOn(), before);
        EXPECT_NE(all->isChecked(), single->isChecked());
    }
    panel->ShowPlanMode();
    EXPECT_FALSE(single->isVisible());
}

// An element selected in 3D wears colours only: no tiles page; a wall shows it again.
TEST_F(CataloguePanelTest, AnElementsSelectionHidesTheTilesTabAndAWallsShowsIt) {
    if (!tilesLoaded) GTEST_SKIP() << "the sample tile catalogue did not load";
    panel->TilesLoaded();
    // Spying starts after TilesLoaded, so only changes from the 3D view onward are counted.
    QSignalSpy tabShown(panel.get(), &CataloguePanel::tilesTabShownChanged);
    panel->Show3DMode();
    EXPECT_TRUE(panel->TilesTabShown());
    EXPECT_TRUE(panel->TilesTab()->isVisible());
    EXPECT_TRUE(panel->TilesPageCurrent());
    EXPECT_EQ(panel->FirstTab()->text().toStdString(), Text(81));
    TElement* chair = nullptr;
    for (TElement* element : Catalogue().Elements())
        if (element->BaseData()->placementKind == 0 && element->ObjectTextures().TextureCount() > 0) {
            chair = element;
            break;
        }
    ASSERT_NE(chair, nullptr);
    // Placed inside the room, offset by the plan's wall thickness on both axes.
    const OperationResult placed =
        controller->PlaceElement({chair->BaseData()->ID,
                                  {design->Plan().thickness + 2250, design->Plan().thickness + 2250},
                                  0.0f,
                                  {},
                                  true});
    ASSERT_TRUE(placed.Succeeded());
    const std::string layer = chair->ObjectTextures().Entry(0)->layerName;
    // placed.value picks the placed element, and layer is the name of its first texture entry.
    panel->ShowSelection({SurfaceKind::ElementLayer, placed.value, -1, layer});
    EXPECT_FALSE(panel->TilesTabShown());
    EXPECT_FALSE(panel->TilesTab()->isVisible());
    EXPECT_FALSE(panel->TilesPageCurrent());
    EXPECT_FALSE(panel->FirstTabReacts());
    EXPECT_TRUE(panel->TextureList()->isVisible());
    EXPECT_GT(panel->TextureList()->Model().rowCount(), 0);
    // The element taken back: its colours go with it.
    ASSERT_TRUE(controller->Undo().Succeeded());
    // Undoing the placement clears the offered colours and the offered surface.
    EXPECT_EQ(panel->TextureList()->Model().rowCount(), 0);
    EXPECT_EQ(panel->OfferedSurface().kind, SurfaceKind::None);
    panel->ShowSelection({SurfaceKind::WallBand, -1, 0, "SCIANA_KOLOR"});
    EXPECT_TRUE(panel->TilesTabShown());
    EXPECT_TRUE(panel->TilesTab()->isVisible());
    EXPECT_TRUE(panel->TilesPageCurrent());
    EXPECT_TRUE(panel->FirstTabReacts());
    // Three changes: shown in the 3D view, hidden for the element, shown again for the wall; undo
    // changed nothing.
    EXPECT_EQ(tabShown.count(), 3);
    // The colours tab switches pages; clicking the current tab changes nothing.
    QTest::mouseClick(panel->TilesTab(), Qt::LeftButton);
    EXPECT_TRUE(panel->TilesPageCurrent());
    QTest::mouseClick(panel->FirstTab(), Qt::LeftButton);
    EXPECT_FALSE(panel->TilesPageCurrent());
    EXPECT_TRUE(panel->TextureList()->isVisible());
    EXPECT_FALSE(panel->TileList()->isVisible());
    // The header text is table entry 33 on the colours page and entry 78 on the tiles page.
    EXPECT_EQ(panel->TextureTypeHeader()->text().toStdString(), Text(33));
    QTest::mouseClick(panel->TilesTab(), Qt::LeftButton);
    EXPECT_TRUE(panel->TileList()->isVisible());
    EXPECT_TRUE(panel->TilesTree()->isVisible());
    EXPECT_EQ(panel->TextureTypeHeader()->text().toStdString(), Text(78));
    // Nothing selected: the colours go, the tiles page stays.
    panel->ShowSelection({});
    EXPECT_EQ(panel->TextureList()->Model().rowCount(), 0);
    EXPECT_TRUE(panel->TilesPageCurrent());
    // Back on the plan: the elements, no tiles tab.
    panel->ShowPlanMode();
    EXPECT_TRUE(panel->ElementList()->isVisible());
    EXPECT_FALSE(panel->TilesTab()->isVisible());
    EXPECT_FALSE(panel->TextureTypePanel()->isVisible());
    // In plan mode the first tab reads table entry 88 instead of 81.
    EXPECT_EQ(panel->FirstTab()->text().toStdString(), Text(88));
}

TEST_F(CataloguePanelTest, TheTilesTreeShowsTheCatalogueWithItsFirstLevelOpen) {
    if (!tilesLoaded) GTEST_SKIP() << "the sample tile catalogue did not load";
    panel->TilesLoaded();
    QTreeWidget& tree = *panel->TilesTree();
    // The loaded catalogue sits under a single top item, opened at the start.
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_TRUE(root->isExpanded());
    ASSERT_GT(root->childCount(), 0);
    // Every item that has children is opened.
    panel->ExpandCollections();
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        if ((*it)->childCount() > 0) {
            EXPECT_TRUE((*it)->isExpanded());
        }
    }
    panel->CollapseAll();
    EXPECT_FALSE(root->isExpanded());
    panel->ExpandProducers();
    EXPECT_TRUE(root->isExpanded());
    // Only the root is opened; the first producer's children, if it has any, stay closed.
    EXPECT_FALSE(root->child(0)->childCount() > 0 && root->child(0)->isExpanded());
    // A click on a collection lists its tiles with the first selected.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        // kCollectionRole holds the node as a quintptr; items without it read 0 and so give a null
        // pointer.
        auto* collection = reinterpret_cast<TTileTreeNode*>(
            (*it)->data(0, CataloguePanel::kCollectionRole).value<quintptr>());
        if (!collection || !collection->HasTiles()) continue;
        tree.setCurrentItem(*it);
        // With no item passed, the tree's current item is listed.
        panel->ShowCollectionTiles(nullptr, nullptr);
        EXPECT_GT(panel->TileList()->Model().rowCount(), 0);
        // The first tile is selected when a collection is listed.
        EXPECT_EQ(panel->TileList()->SelectedRow(), 0);
        break;
    }
}

// ---- Tiles and their kind filters ----

class TileFilters : public ::testing::Test {
protected:
    void SetUp() override {
        // The tiles page shows only with a tile catalogue loaded; the collections are the test's own.
        if (!data.Available() || !TTilesDBLoader::Instance().LoadTiles())
            GTEST_SKIP() << "the sample tile catalogue was not generated";
        // No element catalogue is given; only the tile loader is.
        design = std::make_unique<Design>(DesignServices{nullptr, &TTilesDBLoader::Instance()});
        controller = std::make_unique<DesignController>(*design);
        panel = std::make_unique<CataloguePanel>(*design, *controller);
        panel->resize(900, 180);
        panel->show();
        panel->Show3DMode();
        // In the 3D view with tiles loaded, the tiles page starts as the current page.
        ASSERT_TRUE(panel->TilesPageCurrent());
    }

    TTileTreeNode* Collection(std::initializer_list<int> kinds) {
        // Each collection is a new child of the test's own root, named by the root's child count.
        TTileTreeNode* collection = root.AddChild();
        collection->Data().name = "Kolekcja " + std::to_string(root.ChildCount());
        for (int kind : kinds) {
            TTile* tile = collection->AddTile();
            tile->kind = kind;
            // IDs keep counting across collections, so no two tiles of one test share an ID.
            tile->ID = ++ids;
            tile->name = "Płytka " + std::to_string(tile->ID);
        }
        return collection;
    }

    QTreeWidgetItem* Item(TTileTreeNode* collection) {
        // A top-level item carrying the node in kCollectionRole, as the panel's own items do.
        auto* item = new QTreeWidgetItem(panel->TilesTree());
        item->setText(0, QString::fromStdString(collection->Name()));
        item->setData(0, CataloguePanel::kCollectionRole,
                      QVariant::fromValue(reinterpret_cast<quintptr>(collection)));
        return item;
    }

    int Listed() { return panel->TileList()->Model().rowCount(); }

    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    std::unique_ptr<Design> design;
    std::unique_ptr<DesignController> controller;
    std::unique_ptr<CataloguePanel> panel;
    TTileTreeNode root;
    int ids = 0;
};

TEST_F(TileFilters, ActionsCarryTheirNamesAndTexts) {
    struct Case {
        int kind;
        const char* name;
        int text;
    };
    for (const Case& c :
         {Case{kTileUniversal, "ShowUniversalTiles1", 129}, Case{kTileFloor, "ShowFloorTiles1", 126},
          Case{kTileWall, "ShowWallTiles1", 127}, Case{kTileDecor, "ShowDecorTiles1", 128}}) {
        // Each of the four kinds has an action with its object name and table text, checked at the
        // start and in the tiles menu.
        QAction* action = panel->KindAction(c.kind);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->objectName(), c.name);
        EXPECT_EQ(action->text().toStdString(), Text(c.text));
        EXPECT_TRUE(action->isChecked());
        EXPECT_TRUE(panel->TilesPopupMenu()->actions().contains(action));
    }
    // The properties action is named as well.
    EXPECT_EQ(panel->TilePropertiesAction()->objectName(), "TileProperties1");
}

TEST_F(TileFilters, UncheckedKindsAreLeftOutAndOnlyTheirKindsShow) {
    QTreeWidgetItem* item = Item(Collection({kTileFloor, kTileWall, kTileFloor, kTileDecor}));
    // All four tiles are listed while every kind is checked.
    panel->ShowCollectionTiles(item, nullptr);
    EXPECT_EQ(Listed(), 4);
    // Tiles without pictures are drawn by their names alone.
    ASSERT_TRUE(panel->TileList()->isVisible());
    panel->TileList()->grab();
    const void* first = panel->TileList()->Model().ObjectAt(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->Pictures().Has(first); }));
    // The test's tiles have no picture files, so each cached picture is null and only the name is
    // drawn.
    EXPECT_TRUE(panel->Pictures().Find(first)->isNull());
    // The universal action is hidden because this collection has no universal tile.
    EXPECT_FALSE(panel->KindAction(kTileUniversal)->isVisible());
    EXPECT_TRUE(panel->KindAction(kTileFloor)->isVisible());
    // The collection is made current before the kinds are switched, so each switch lists this
    // collection again.
    panel->TilesTree()->setCurrentItem(item);
    panel->KindAction(kTileFloor)->trigger();
    EXPECT_FALSE(panel->KindAction(kTileFloor)->isChecked());
    // Without the two floor tiles, the wall and the decor remain.
    EXPECT_EQ(Listed(), 2);
    panel->KindAction(kTileWall)->trigger();
    EXPECT_EQ(Listed(), 1);
    // The last kind shown cannot be switched off.
    panel->KindAction(kTileDecor)->trigger();
    // Unchecking decor, the only kind left, is turned back and the decor tile stays listed.
    EXPECT_TRUE(panel->KindAction(kTileDecor)->isChecked());
    EXPECT_EQ(Listed(), 1);
    // A kind this collection does not show stays as the user left it.
    EXPECT_TRUE(panel->KindAction(kTileUniversal)->isChecked());
}

TEST_F(TileFilters, UncheckingTheOnlyVisibleKindIsUndone) {
    QTreeWidgetItem* item = Item(Collection({kTileWall, kTileWall}));
    panel->TilesTree()->setCurrentItem(item);
    panel->ShowCollectionTiles(nullptr, nullptr);
    ASSERT_EQ(Listed(), 2);
    // Wall is the only kind listed here, so unchecking it is turned back.
    panel->KindAction(kTileWall)->trigger();
    EXPECT_TRUE(panel->KindAction(kTileWall)->isChecked());
    EXPECT_EQ(Listed(), 2);
}

TEST_F(TileFilters, ACollectionOfAnUncheckedKindChecksItAgain) {
    QTreeWidgetItem* mixed = Item(Collection({kTileFloor, kTileWall}));
    QTreeWidgetItem* floors = Item(Collection({kTileFloor, kTileFloor, kTileFloor}));
    panel->TilesTree()->setCurrentItem(mixed);
    panel->ShowCollectionTiles(nullptr, nullptr);
    // Floor is unchecked while the mixed collection shows; floors then lists only its floor tiles,
    // so floor is checked again and all 3 show.
    panel->KindAction(kTileFloor)->trigger();
    ASSERT_FALSE(panel->KindAction(kTileFloor)->isChecked());
    panel->ShowCollectionTiles(floors, nullptr);
    EXPECT_TRUE(panel->KindAction(kTileFloor)->isChecked());
    EXPECT_EQ(Listed(), 3);
}

TEST_F(TileFilters, TilesOfUnknownKindsAreNeverListed) {
    // Kinds 7 and -1 match no action, so neither tile is listed.
    QTreeWidgetItem* strange = Item(Collection({7, -1}));
    panel->ShowCollectionTiles(strange, nullptr);
    EXPECT_EQ(Listed(), 0);
    // Only the decor tile of this collection is listed; the kind 9 tile is left out.
    QTreeWidgetItem* some = Item(Collection({9, kTileDecor}));
    panel->ShowCollectionTiles(some, nullptr);
    EXPECT_EQ(Listed(), 1);
}

TEST_F(TileFilters, ATileToSelectIsSelectedAndItsKindChecked) {
    TTileTreeNode* collection = Collection({kTileFloor, kTileWall, kTileWall});
    QTreeWidgetItem* item = Item(collection);
    panel->ShowCollectionTiles(item, nullptr);
    panel->TilesTree()->setCurrentItem(item);
    // Wall unchecked: only the floor tile remains.
    panel->KindAction(kTileWall)->trigger();
    ASSERT_EQ(Listed(), 1);
    TTile* wanted = collection->TileAt(2);
    // Asking for a wall tile checks wall again so that tile can be listed and selected.
    panel->ShowCollectionTiles(item, wanted);
    EXPECT_TRUE(panel->KindAction(kTileWall)->isChecked());
    EXPECT_EQ(panel->SelectedTile(), wanted);
}

TEST_F(TileFilters, DetailsComeFromTheMenuSpaceAndADoubleClick) {
    TTileTreeNode* collection = Collection({kTileFloor, kTileWall});
    panel->ShowCollectionTiles(Item(collection), nullptr);
    CatalogueListView& list = *panel->TileList();
    QSignalSpy details(panel.get(), &CataloguePanel::tileDetailsRequested);
    const QPoint second = list.visualRect(list.Model().index(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    ASSERT_EQ(panel->SelectedTile(), collection->TileAt(1));
    // The signal is emitted by hand so the menu builds its properties text as it would before
    // opening.
    emit panel->TilesPopupMenu()->aboutToShow();
    EXPECT_EQ(panel->TilePropertiesAction()->text().toStdString(),
              Text(125) + " " + collection->TileAt(1)->name);
    EXPECT_TRUE(panel->TilePropertiesAction()->isVisible());
    panel->TilePropertiesAction()->trigger();
    QTest::keyClick(&list, Qt::Key_Space);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    // The menu action, Space and the double click each asked for details of the same tile.
    ASSERT_EQ(details.count(), 3);
    for (const auto& call : details)
        EXPECT_EQ(call.front().value<TTile*>(), collection->TileAt(1));
    // Nothing selected: no details, and the menu offers none.
    list.clearSelection();
    // The click handler is called directly after clearing, so the menu hides the properties
    // action.
    panel->TileListClicked();
    EXPECT_FALSE(panel->TilePropertiesAction()->isVisible());
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(details.count(), 3);
}

TEST_F(TileFilters, ATileDragCarriesTheTilesId) {
    TTileTreeNode* collection = Collection({kTileFloor, kTileWall});
    panel->ShowCollectionTiles(Item(collection), nullptr);
    CatalogueListView& list = *panel->TileList();
    QByteArray carried;
    QString type;
    panel->runDrag = [&](QDrag& drag) {
        // The first format offered, and the payload under kTileMimeType.
        type = drag.mimeData()->formats().value(0);
        carried = drag.mimeData()->data(kTileMimeType);
    };
    const QPoint at = list.visualRect(list.Model().index(1)).center();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
    PullFrom(list, at, QPoint(0, -30));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at + QPoint(0, -30));
    EXPECT_EQ(type, "application/x-ardelio-tile");
    // The payload is the tile's ID written as decimal text.
    EXPECT_EQ(carried, QByteArray::number(collection->TileAt(1)->ID));
    // The dragged tile also becomes the selected one.
    EXPECT_EQ(panel->SelectedTile(), collection->TileAt(1));
}

// ---- Two-line names ----

TEST(TextureNames, ANameTooWideBreaksAtASpaceOrAnUnderscore) {
    // Ten pixels a character.
    const auto width = [](std::string_view text) { return static_cast<int>(text.size()) * 10; };
    struct Case {
        const char* name;
        int item;
        std::vector<std::string> lines;
    };
    // With ten pixels a character: "Sciana biala" is 120 wide and fits 120; at 76 "Sciana " is 70
    // and fits; "Plytki_scienne_biale" is 200, and "Plytki_scienne_" is 150, which fits 160.
    for (const Case& c : std::vector<Case>{
             {"Buk", 76, {"Buk"}},
             {"Sciana biala", 120, {"Sciana biala"}},
             {"Sciana biala", 76, {"Sciana ", "biala"}},
             {"Dab_naturalny", 76, {"Dab_", "naturalny"}},
             {"Plytki_scienne_biale", 160, {"Plytki_scienne_", "biale"}},
             // A space anywhere in the rest wins over the underscores before it.
             {"Gres_szary mat", 76, {"", "Gres_szary mat"}},
             {"Gres_szary mat", 120, {"Gres_szary ", "mat"}},
             // A first word wider than the item leaves the first line empty.
             {"Bardzodlugieslowo krotkie", 76, {"", "Bardzodlugieslowo krotkie"}},
             {"Bezodstepow", 76, {"", "Bezodstepow"}},
         }) {
        // Only the split is checked; the second line may be wider than the item.
        EXPECT_EQ(BreakName(c.name, c.item, width), c.lines) << c.name << " in " << c.item;
    }
}

// ---- Colours on surfaces, with a 3D view ----

TEST_F(CataloguePanelTest, ATextureClickedWithCtrlGoesOnThatBandOfEveryWall) {
    std::string whyNot;
    // Without an offscreen 3D view the reason given is passed to the skip.
    if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot)) ARDELIO_SKIP_WITHOUT_GL() << whyNot;
    controller->Build3D(true);
    panel->Show3DMode();
    panel->SelectColoursPage();
    const std::string band = "SCIANA_KOLOR";
    auto worn = [&](int wall) -> const TTeksturaElementu* {
        // Slot 2 of a wall's textures, or null when the wall has fewer slots or the slot is empty.
        const auto& textures = design->Scene().Walls()->segments[static_cast<std::size_t>(wall)]->textures;
        return textures.size() > 2 && textures[2] ? textures[2]->texture : nullptr;
    };
    CatalogueListView& list = *panel->TextureList();
    auto clickTexture = [&](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, CentreOfRow(list, row));
    };
    panel->ShowSelection({SurfaceKind::WallBand, -1, 1, band});
    ASSERT_GE(list.Model().rowCount(), 2);
    // The four walls' textures before any click, to find textures none of them wears.
    const TTeksturaElementu* before[4] = {worn(0), worn(1), worn(2), worn(3)};
    // A texture no wall wears yet, then another.
    int first = -1, second = -1;
    for (int row = 0; row < list.Model().rowCount(); ++row) {
        const TTeksturaElementu* texture = panel->ListedTextures()[static_cast<std::size_t>(row)].texture;
        if (std::find(std::begin(before), std::end(before), texture) != std::end(before)) continue;
        (first < 0 ? first : second) = row;
        if (second >= 0) break;
    }
    ASSERT_GE(first, 0);
    // With only one such texture, second falls back to row 0 or 1, whichever first is not.
    if (second < 0) second = first == 0 ? 1 : 0;
    clickTexture(first, Qt::NoModifier);
    // A plain click puts the texture on the selected wall 1 only; the others keep theirs.
    EXPECT_EQ(worn(1), panel->ListedTextures()[static_cast<std::size_t>(first)].texture);
    for (int wall : {0, 2, 3})
        EXPECT_EQ(worn(wall), before[wall]) << "wall " << wall;
    // With Ctrl the same band of all four walls takes the second texture.
    clickTexture(second, Qt::ControlModifier);
    for (int wall = 0; wall < 4; ++wall)
        EXPECT_EQ(worn(wall), panel->ListedTextures()[static_cast<std::size_t>(second)].texture)
            << "wall " << wall;
    // Two steps: the Ctrl click counts as one step, though it changed four walls.
    EXPECT_EQ(design->StepsDone(), 2);
}

TEST_F(CataloguePanelTest, TheTileOnASelectedBandIsShownInTheTilesPage) {
    std::string whyNot;
    if (!UseOffscreenView(design->Scene(), 320, 240, &whyNot)) ARDELIO_SKIP_WITHOUT_GL() << whyNot;
    if (!tilesLoaded) GTEST_SKIP() << "the sample tile catalogue did not load";
    controller->Build3D(true);
    panel->TilesLoaded();
    panel->Show3DMode();
    // The tile is found by its name alone, the other two arguments left empty.
    TTile* tile = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
    ASSERT_NE(tile, nullptr);
    const SurfaceRef band{SurfaceKind::WallBand, -1, 1, "SCIANA_PLYTKI"};
    // The tile is laid on band SCIANA_PLYTKI of wall 1 only.
    ASSERT_TRUE(controller->LayTile({band, tile, 0, 0, colours::White}).Succeeded());
    EXPECT_EQ(TileOnSurface(*design, band), tile);
    // The same band of wall 2 has no tile.
    EXPECT_EQ(TileOnSurface(*design, {SurfaceKind::WallBand, -1, 2, "SCIANA_PLYTKI"}), nullptr);
    panel->SelectColoursPage();
    panel->ShowSelection(band);
    // Selecting a band that carries a tile turns to the tiles page, though the colours page was
    // chosen.
    EXPECT_TRUE(panel->TilesPageCurrent());
    EXPECT_EQ(panel->SelectedTile(), tile);
    const QTreeWidgetItem* current = panel->TilesTree()->currentItem();
    ASSERT_NE(current, nullptr);
    // The current tree item is the tile's own collection, and that tile is selected in the list.
    EXPECT_EQ(
        reinterpret_cast<TTileTreeNode*>(current->data(0, CataloguePanel::kCollectionRole).value<quintptr>()),
        tile->collection);
}

}  // namespace
}  // namespace ardelio
