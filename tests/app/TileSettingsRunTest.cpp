// The band and grout dialog on a design: filled from the surface, and what the user changed
// applied as one undo step; cancelled, nothing changes. The design draws offscreen (EGL).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

#include "AppTestSupport.h"
#include "RequireGl.h"
#include "app/TilePropertiesDialog.h"
#include "app/TileSettingsDialog.h"
#include "catalogue/ElemBase.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/DesignController.h"
#include "scene/SceneSetup.h"

namespace ardelio {
namespace {

// Acts on the dialog once it is up, as the user would.
void WhenShown(std::function<void(TKaflePropForm1&)> act) {
    // A zero-delay single shot runs the next time events are processed, which is after the caller
    // has moved on to Run. Only a visible dialog found at that moment gets the action; if none is
    // visible nothing happens, and the test then fails on its flags or on the missing changes.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<TKaflePropForm1*>(w); dialog && dialog->isVisible()) act(*dialog);
    });
}

class TileSettingsRun : public ::testing::Test {
protected:
    // The order matters: the room needs the catalogue and the plan, and the tile needs the tile
    // database and the built 3D scene. Without offscreen OpenGL the test is skipped, not failed.
    void SetUp() override {
        ASSERT_TRUE(data.Available()) << "the sample catalogue was not generated (target sample-data)";
        ASSERT_TRUE(controller.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
        ASSERT_TRUE(UseOffscreenPlan(design.Scene(), 800, 600));
        ASSERT_TRUE(controller.NewRoom(0, {450, 450, 0, 0, 0}).Succeeded());
        std::string whyNot;
        if (!UseOffscreenView(design.Scene(), 160, 120, &whyNot))
            ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
        ASSERT_TRUE(TTilesDBLoader::Instance().LoadTiles());
        tile = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
        ASSERT_NE(tile, nullptr);
        controller.Build3D(true);
        // The wall tile is laid with grout 2 in white, which gives the grout width the tests read
        // back as before.
        ASSERT_TRUE(controller.LayTile({wall, tile, 0, 2, colours::White}).Succeeded());
        // Clearing the history keeps the tile laying off the undo stack, so StepsDone counts only
        // what the dialog applies.
        controller.ForgetHistory();
    }

    // This uses EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function that
    // returns a value.
    TTileSettings Settings(const SurfaceRef& surface) {
        TTileSettings settings;
        EXPECT_TRUE(controller.TileSettingsOf(surface, settings));
        return settings;
    }

    // Members are built in declaration order, so the config and data directories are set before
    // the design that reads them, and they are removed only after it.
    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    TListaBaz databases;
    Design design{DesignServices{&databases, &TTilesDBLoader::Instance()}};
    DesignController controller{design};
    TTile* tile = nullptr;
    const SurfaceRef wall{SurfaceKind::WallBand, -1, 1, "SCIANA_PLYTKI"};
    const SurfaceRef floor{SurfaceKind::Floor, -1, -1, "PODLOGA"};
};

TEST_F(TileSettingsRun, TheWallsBandsAndGroutAsTheUserLeftThemInOneStep) {
    const TTileSettings before = Settings(wall);
    ASSERT_TRUE(before.wall);
    ASSERT_TRUE(before.groutShown);
    EXPECT_EQ(before.groutWidth, 2);
    bool shown = false;
    WhenShown([&](TKaflePropForm1& dialog) {
        shown = true;
        EXPECT_TRUE(dialog.BandPanel()->isVisible());
        EXPECT_TRUE(dialog.GroutPanel()->isVisible());
        EXPECT_EQ(dialog.TiledHeight(), before.tiledBand);
        EXPECT_EQ(dialog.TiledHeight() + dialog.DecorHeight() + dialog.PaintedHeight(), 2600);
        EXPECT_EQ(dialog.GroutWidth(), 2);
        // One step up on the bottom band adds 100 to the tiled height, which is why the result
        // checks before plus 100.
        EXPECT_TRUE(dialog.StepBand(TKaflePropForm1::kBottom, 1));
        dialog.GroutWidthBox()->stepUp();
        dialog.ColourList()->setCurrentIndex(8);
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(TKaflePropForm1::Run(nullptr, controller, wall));
    EXPECT_TRUE(shown);
    const TTileSettings after = Settings(wall);
    EXPECT_EQ(after.tiledBand, before.tiledBand + 100);
    EXPECT_EQ(after.tiledBand + after.decorBand + after.paintedBand, 2600);
    EXPECT_EQ(after.groutWidth, 4);
    EXPECT_EQ(after.groutColour, RgbColour(255, 0, 0));
    // The band, grout width and colour changes make up one step, so a single Undo brings back the
    // earlier band and width.
    EXPECT_EQ(design.StepsDone(), 1);
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_EQ(Settings(wall).tiledBand, before.tiledBand);
    EXPECT_EQ(Settings(wall).groutWidth, 2);
}

// The pattern and its start point as the user chose them; a pattern the tile cannot take is
// refused with its reason and nothing changes.
TEST_F(TileSettingsRun, ThePatternAndStartPointAsTheUserChoseThem) {
    WhenShown([&](TKaflePropForm1& dialog) {
        EXPECT_EQ(dialog.Layout(), TileLayout::Straight);
        EXPECT_EQ(dialog.PatternList()->count(), 6);
        EXPECT_EQ(dialog.PatternList()->currentText(), QString::fromUtf8("Prosty"));
        EXPECT_FALSE(dialog.StartX()->isEnabled());
        dialog.PatternList()->setCurrentIndex(1);
        // Start entry 3 enables StartX; with 125 typed in, the origin becomes a point at (125, 0).
        dialog.StartList()->setCurrentIndex(3);
        EXPECT_TRUE(dialog.StartX()->isEnabled());
        dialog.StartX()->setValue(125);
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(TKaflePropForm1::Run(nullptr, controller, wall));
    EXPECT_EQ(Settings(wall).layout, TileLayout::Offset2);
    EXPECT_EQ(Settings(wall).origin, (TTileOrigin{TTileOrigin::Kind::Point, 125, 0}));
    EXPECT_EQ(design.StepsDone(), 1);

    // Herringbone needs a tile whose length is a whole multiple of its width: 250 × 400 is not.
    QString warning;
    WhenShown([&](TKaflePropForm1& dialog) {
        EXPECT_EQ(dialog.Layout(), TileLayout::Offset2);
        dialog.PatternList()->setCurrentIndex(4);
        // This call is queued from inside the dialog. The message box that OK opens processes
        // events, so the call runs there, records the text and closes the box.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    warning = box->text();
                    box->accept();
                }
        });
        dialog.OkButton()->click();
    });
    // The refused run adds no step, so the Undo below removes the first run's change and brings
    // back Straight.
    EXPECT_FALSE(TKaflePropForm1::Run(nullptr, controller, wall));
    EXPECT_TRUE(warning.contains(QStringLiteral("herringbone"))) << warning.toStdString();
    EXPECT_EQ(Settings(wall).layout, TileLayout::Offset2);
    ASSERT_TRUE(controller.Undo().Succeeded());
    EXPECT_EQ(Settings(wall).layout, TileLayout::Straight);
}

TEST_F(TileSettingsRun, CancelledOrWithBandsThatMissTheWallNothingChanges) {
    const TTileSettings before = Settings(wall);
    WhenShown([](TKaflePropForm1& dialog) {
        // The band step is made and then cancelled, so Run returns false and nothing is applied.
        dialog.StepBand(TKaflePropForm1::kBottom, 1);
        dialog.CancelButton()->click();
    });
    EXPECT_FALSE(TKaflePropForm1::Run(nullptr, controller, wall));
    // OK refused while the bands miss the wall; the user then gives up.
    WhenShown([](TKaflePropForm1& dialog) {
        dialog.BandEdit(TKaflePropForm1::kTop)->setText("5");
        // setText does not emit textEdited, so the signal is emitted by hand to run the same
        // handling as typing. A top band of 5 makes the bands miss the wall, so OK is refused.
        emit dialog.BandEdit(TKaflePropForm1::kTop)->textEdited("5");
        dialog.OkButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    EXPECT_FALSE(TKaflePropForm1::Run(nullptr, controller, wall));
    EXPECT_EQ(Settings(wall).tiledBand, before.tiledBand);
    // Neither the cancel nor the refused OK added a step.
    EXPECT_EQ(design.StepsDone(), 0);
}

TEST_F(TileSettingsRun, TheFloorShowsItsGroutOnlyOnceItHasATile) {
    WhenShown([](TKaflePropForm1& dialog) {
        EXPECT_FALSE(dialog.BandPanel()->isVisible());
        EXPECT_FALSE(dialog.GroutPanel()->isVisible());
        dialog.reject();
    });
    EXPECT_FALSE(TKaflePropForm1::Run(nullptr, controller, floor));
    // The tile is laid with grout width 0, so one step up gives the 2 that is checked.
    ASSERT_TRUE(controller.LayTile({floor, tile, 90, 0, colours::White}).Succeeded());
    WhenShown([](TKaflePropForm1& dialog) {
        EXPECT_FALSE(dialog.BandPanel()->isVisible());
        EXPECT_TRUE(dialog.GroutPanel()->isVisible());
        dialog.GroutWidthBox()->stepUp();
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(TKaflePropForm1::Run(nullptr, controller, floor));
    EXPECT_EQ(Settings(floor).groutWidth, 2);
}

TEST_F(TileSettingsRun, ATilesDetailsShowItsPictureWithin240Pixels) {
    TTilePropertiesForm1 details;
    details.ShowTile(tile);
    ASSERT_FALSE(details.Picture().isNull());
    // The picture is scaled so that its longer side is 240 pixels.
    EXPECT_EQ(std::max(details.Picture().width(), details.Picture().height()), 240);
    // Proportional: the tile is 250 × 400, its picture as well.
    EXPECT_LT(details.Picture().width(), details.Picture().height());
    EXPECT_TRUE(details.Line(0).startsWith(QString::fromUtf8("Producent: ")));
    EXPECT_EQ(details.Line(2), QString::fromUtf8("Nazwa: Bianco Classic Biała 250x400"));
}

}  // namespace
}  // namespace ardelio
