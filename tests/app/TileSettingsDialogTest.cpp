// The band and grout dialog: the rules that keep the three bands at the wall's height, the band
// fields' keys, OK only for bands that make up the wall, the grout width's steps and the colour
// list with its extra entry; and the tile details window.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "app/CatalogueMime.h"
#include "app/TileDrag.h"
#include "app/TilePropertiesDialog.h"
#include "app/TileSettingsDialog.h"
#include "app/UiSupport.h"
#include "catalogue/Tile.h"
#include "catalogue/TileTree.h"

namespace ardelio {
namespace {

using Band = TKaflePropForm1::Band;

// Band positions in the order Of reads them; the defaulted == and the printer below let gtest
// compare them and show any mismatch.
struct Bands {
    int top, middle, bottom;
    bool operator==(const Bands&) const = default;
};

// A mismatch prints as, for example, 1100/300/1200.
std::ostream& operator<<(std::ostream& out, const Bands& b) {
    return out << b.top << "/" << b.middle << "/" << b.bottom;
}

Bands Of(const TKaflePropForm1& dialog) {
    return {dialog.Position(Band::kTop), dialog.Position(Band::kMiddle), dialog.Position(Band::kBottom)};
}

// Tiled band 1200, decor 300, painted 1100, of 2600.
void Open(TKaflePropForm1& dialog) {
    // The arguments are tiled, decor, painted and wall, and they set the bottom, middle and top
    // bands, so Of gives {1100, 300, 1200}.
    dialog.SetHeights(1200, 300, 1100, 2600);
    dialog.show();
}

TEST(TileSettingsDialog, TheArrowsKeepTheWallsHeightOrAreRefused) {
    struct Case {
        const char* what;
        Bands start;
        Band band;
        int direction;
        bool allowed;
        Bands after;
    };
    // In every case the start and the result add up to 2600. A bottom or top step moves 100 and a
    // middle step moves 10, and a neighbour band gives up the same amount. Example: in "bottom up
    // without a top", {0,300,2300} has no top to shrink, so the middle drops 300→200 while the
    // bottom rises 2300→2400. A step is refused when no band can give way or when a band would go
    // below 0.
    const Case cases[] = {
        {"bottom up: the top gives way", {1100, 300, 1200}, Band::kBottom, 1, true, {1000, 300, 1300}},
        {"bottom down: the top takes it", {1100, 300, 1200}, Band::kBottom, -1, true, {1200, 300, 1100}},
        {"bottom up without a top: the middle gives way",
         {0, 300, 2300},
         Band::kBottom,
         1,
         true,
         {0, 200, 2400}},
        {"middle up: the top gives way", {1100, 300, 1200}, Band::kMiddle, 1, true, {1090, 310, 1200}},
        {"middle up beyond the wall: refused", {0, 1400, 1200}, Band::kMiddle, 1, false, {0, 1400, 1200}},
        {"top up: the bottom gives way", {1100, 300, 1200}, Band::kTop, 1, true, {1200, 300, 1100}},
        {"top up past the bottom: the middle gives the rest",
         {2300, 300, 0},
         Band::kTop,
         1,
         true,
         {2400, 200, 0}},
        {"bottom down below 0: refused", {2300, 300, 0}, Band::kBottom, -1, false, {2300, 300, 0}},
        {"top up past the wall: refused", {2600, 0, 0}, Band::kTop, 1, false, {2600, 0, 0}},
    };
    // Each case gets a new dialog, so no case starts from the state another case left behind.
    for (const Case& c : cases) {
        TKaflePropForm1 dialog;
        // SetHeights takes the bands from the bottom up, which is the reverse of the Bands field
        // order.
        dialog.SetHeights(c.start.bottom, c.start.middle, c.start.top, 2600);
        dialog.show();
        // StepBand returns whether the step was taken; after a refusal the positions must equal
        // the start.
        EXPECT_EQ(dialog.StepBand(c.band, c.direction), c.allowed) << c.what;
        EXPECT_EQ(Of(dialog), c.after) << c.what;
        // The fields show where their up-downs stand.
        EXPECT_EQ(dialog.BandEdit(Band::kTop)->text().toInt(), c.after.top) << c.what;
        EXPECT_EQ(dialog.BandEdit(Band::kMiddle)->text().toInt(), c.after.middle) << c.what;
        EXPECT_EQ(dialog.BandEdit(Band::kBottom)->text().toInt(), c.after.bottom) << c.what;
    }
    // The arrows are those steps.
    TKaflePropForm1 dialog;
    Open(dialog);
    // The up arrow runs StepBand(kBottom, 1): the bottom goes 1200→1300 and the top goes
    // 1100→1000.
    QTest::mouseClick(dialog.UpButton(Band::kBottom), Qt::LeftButton);
    EXPECT_EQ(Of(dialog), (Bands{1000, 300, 1300}));
    // The down arrow on the middle band moves 10: 300→290, and the top takes it, 1000→1010.
    QTest::mouseClick(dialog.DownButton(Band::kMiddle), Qt::LeftButton);
    EXPECT_EQ(Of(dialog), (Bands{1010, 290, 1300}));
}

TEST(TileSettingsDialog, TheMiddleBandTo1600IsRefusedWhereTheBottomIs1200) {
    TKaflePropForm1 dialog;
    Open(dialog);
    // 1600 plus the bottom's 1200 is 2800, which is more than the wall even with no top, so the
    // move is refused.
    EXPECT_FALSE(dialog.MoveBand(Band::kMiddle, 1600));
    EXPECT_EQ(Of(dialog), (Bands{1100, 300, 1200}));
    EXPECT_TRUE(dialog.MoveBand(Band::kBottom, 1300));
    EXPECT_EQ(Of(dialog), (Bands{1000, 300, 1300}));
    EXPECT_FALSE(dialog.MoveBand(Band::kTop, -100));
    EXPECT_EQ(Of(dialog), (Bands{1000, 300, 1300}));
}

TEST(TileSettingsDialog, TypedBandsMoveTheirOwnUpDownOrTakeTheWholeWall) {
    {
        TKaflePropForm1 dialog;
        Open(dialog);
        dialog.BandEdit(Band::kBottom)->selectAll();
        // The field drops the letter and the minus sign, so the text becomes 1500. A typed value
        // moves only its own band, so the total becomes 2900.
        QTest::keyClicks(dialog.BandEdit(Band::kBottom), "15a0-0");
        EXPECT_EQ(dialog.BandEdit(Band::kBottom)->text(), "1500");
        EXPECT_EQ(Of(dialog), (Bands{1100, 300, 1500}));
        // 2900 is no wall: OK leaves the dialog open.
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // As the three blocks check, ResultFlag stays true while OK is refused and is false once
        // the dialog has accepted.
        EXPECT_TRUE(dialog.ResultFlag());
    }
    {
        TKaflePropForm1 dialog;
        Open(dialog);
        dialog.BandEdit(Band::kMiddle)->selectAll();
        // The digits go in one at a time. At 3000 the middle band is capped at the wall's 2600,
        // and the other two bands drop to 0.
        QTest::keyClicks(dialog.BandEdit(Band::kMiddle), "3000");
        EXPECT_EQ(Of(dialog), (Bands{0, 2600, 0}));
        EXPECT_EQ(dialog.BandEdit(Band::kTop)->text(), "0");
        EXPECT_EQ(dialog.BandEdit(Band::kBottom)->text(), "0");
        // The field takes at most four digits.
        QTest::keyClicks(dialog.BandEdit(Band::kMiddle), "9");
        EXPECT_LE(dialog.BandEdit(Band::kMiddle)->text().size(), 4);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.ResultFlag());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.DecorHeight(), 2600);
    }
    {
        // Bands that make up 2600 close the dialog.
        TKaflePropForm1 dialog;
        Open(dialog);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.ResultFlag());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.TiledHeight(), 1200);
        EXPECT_EQ(dialog.DecorHeight(), 300);
        EXPECT_EQ(dialog.PaintedHeight(), 1100);
    }
}

TEST(TileSettingsDialog, OnTheFloorOkNeedsNoBands) {
    TKaflePropForm1 dialog;
    // These heights do not add up to the wall, but with the bands hidden OK still closes the
    // dialog.
    dialog.SetHeights(0, 0, 0, 2600);
    dialog.ShowBands(false);
    dialog.show();
    EXPECT_FALSE(dialog.BandPanel()->isVisible());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.ResultFlag());
}

TEST(TileSettingsDialog, TheGroutWidthStepsBy2From0To6) {
    TKaflePropForm1 dialog;
    dialog.FillGrout(0, colours::White);
    dialog.show();
    QSpinBox* width = dialog.GroutWidthBox();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        width->stepUp();
        seen.push_back(dialog.GroutWidth());
    }
    // Each step is 2. The value stops at 6, so the last two steps leave it unchanged; the four
    // steps down go 6→4→2→0→0.
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 6, 6, 6}));
    width->stepDown();
    width->stepDown();
    width->stepDown();
    width->stepDown();
    EXPECT_EQ(dialog.GroutWidth(), 0);
    // Typing does not change it.
    QTest::keyClicks(width, "5");
    EXPECT_EQ(dialog.GroutWidth(), 0);
}

TEST(TileSettingsDialog, TheElevenColoursAndAnyOtherAsTheUsersColour) {
    TKaflePropForm1 dialog;
    // This colour matches an entry in the list, so that entry is selected and no extra entry is
    // added.
    dialog.FillGrout(4, RgbColour(226, 183, 148));
    EXPECT_EQ(dialog.ColourList()->count(), 11);
    EXPECT_EQ(dialog.ColourList()->currentText(), QString::fromUtf8("beżowa"));
    EXPECT_EQ(dialog.ColourList()->itemText(0), QString::fromUtf8("biała"));
    EXPECT_EQ(dialog.ColourList()->itemText(10), QString::fromUtf8("brązowa"));
    EXPECT_EQ(dialog.GroutWidth(), 4);
    EXPECT_EQ(dialog.Swatch()->palette().color(QPalette::Window), QColor(226, 183, 148));

    const Colour own = RgbColour(12, 34, 56);
    // This colour matches no entry, so a twelfth, user-colour entry is added and selected, and the
    // swatch shows it.
    dialog.FillGrout(2, own);
    EXPECT_EQ(dialog.ColourList()->count(), 12);
    EXPECT_EQ(dialog.ColourList()->currentText(), QString::fromUtf8("Kolor użytkownika"));
    EXPECT_EQ(dialog.GroutColour(), own);
    EXPECT_EQ(dialog.Swatch()->palette().color(QPalette::Window), QColor(12, 34, 56));

    // Entry 8 is pure red, as the assertion checks.
    dialog.ColourList()->setCurrentIndex(8);
    EXPECT_EQ(dialog.GroutColour(), RgbColour(255, 0, 0));
    EXPECT_EQ(dialog.Swatch()->palette().color(QPalette::Window), QColor(255, 0, 0));
}

TEST(TileSettingsDialog, EveryControlHasAName) {
    TKaflePropForm1 dialog;
    for (QWidget* control : ActionableControls(&dialog))
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
}

TEST(TilePropertiesDialog, ShowsProducerCollectionAndNameOrTheirCaptionsAlone) {
    TTileTreeNode root;
    TTileTreeNode* collection = root.AddChild();
    // The producer and collection name are set on the tile's parent node, and the details window
    // reads them from there.
    collection->Data().producer = "Vistula";
    collection->Data().name = "Bianco Classic";
    TTile* tile = collection->AddTile();
    tile->name = "Biała 250x400";
    tile->ID = 42;

    TTilePropertiesForm1 details;
    details.ShowTile(tile);
    EXPECT_EQ(details.Line(0), QString::fromUtf8("Producent: Vistula"));
    EXPECT_EQ(details.Line(1), QString::fromUtf8("Kolekcja: Bianco Classic"));
    EXPECT_EQ(details.Line(2), QString::fromUtf8("Nazwa: Biała 250x400"));
    // No picture file: none shown, and nothing else of the tile either.
    EXPECT_TRUE(details.Picture().isNull());

    // With no tile, each line keeps its caption and nothing after it.
    details.ShowTile(nullptr);
    EXPECT_EQ(details.Line(0), QString::fromUtf8("Producent:"));
    EXPECT_EQ(details.Line(1), QString::fromUtf8("Kolekcja:"));
    EXPECT_EQ(details.Line(2), QString::fromUtf8("Nazwa:"));
    EXPECT_EQ(details.windowTitle(), QString::fromUtf8("Informacje szczegółowe"));
}

TEST(TileDrag, TheDataNamesATileOfTheCatalogueByItsId) {
    TTileTreeNode root;
    TTileTreeNode* producer = root.AddChild();
    TTileTreeNode* nested = producer->AddChild();
    TTile* first = producer->AddTile();
    first->ID = 7;
    TTile* deep = nested->AddTile();
    deep->ID = 19;

    struct Case {
        QByteArray payload;
        TTile* tile;
    };
    // The search also reaches tiles in nested nodes, such as 19. Surrounding whitespace is
    // accepted, but the whole payload must be an ID in the tree; an unknown ID, text, an empty
    // payload or trailing text gives null.
    const Case cases[] = {{"7", first},   {"19", deep},  {" 19\n", deep},   {"20", nullptr},
                          {"x", nullptr}, {"", nullptr}, {"7; rm", nullptr}};
    for (const Case& c : cases) {
        QMimeData data;
        data.setData(kTileMimeType, c.payload);
        EXPECT_EQ(DraggedTile(&data, &root), c.tile) << c.payload.toStdString();
    }
    // The round trip checks that data built by CatalogueMimeData is recognised by HasTile and
    // resolves to the same tile.
    std::unique_ptr<QMimeData> made = CatalogueMimeData(kTileMimeType, 19);
    EXPECT_TRUE(HasTile(made.get()));
    EXPECT_EQ(DraggedTile(made.get(), &root), deep);
    QMimeData text;
    text.setText("19");
    // Plain text holding a valid ID is not a tile, because only the tile MIME type counts.
    EXPECT_FALSE(HasTile(&text));
    EXPECT_EQ(DraggedTile(&text, &root), nullptr);
    EXPECT_EQ(DraggedTile(made.get(), nullptr), nullptr);
}

}  // namespace
}  // namespace ardelio
