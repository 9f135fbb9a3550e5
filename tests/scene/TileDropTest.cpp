// Tiles dropped at pixels of the 3D view through the design controller: one undo step per drop
// that changes something, single tiles with shift and their deletion, and when the tile settings
// command is offered.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "RequireGl.h"
#include "SceneTestSupport.h"
#include "catalogue/TilesDBLoader.h"
#include "scene/DesignController.h"
#include "scene/ProjectFile.h"
#include "tiling/TileObject3DLayer.h"

namespace ardelio::testing {
namespace {

// A pixel of the 3D view's picture.
struct Pixel {
    int x = 0;
    int y = 0;
};

// Builds a design the way the main window does: a controller over it, the sample catalogue, an
// offscreen plan, a new 4.5 m room, and an offscreen 3D view. It skips the test without OpenGL,
// then looks up two tiles from the tile catalogue by name.
class TileDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SampleDataEnvironment::Available())
            << "the sample catalogue was not generated (target sample-data)";
        design = std::make_unique<Design>(DesignServices{&databases, &TTilesDBLoader::Instance()});
        controller = std::make_unique<DesignController>(*design);
        ASSERT_TRUE(controller->UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
        ASSERT_TRUE(UseOffscreenPlan(design->Scene(), 1000, 800));
        ASSERT_TRUE(controller->NewRoom(0, {450, 450, 0, 0, 0}).Succeeded());
        std::string whyNot;
        if (!UseOffscreenView(design->Scene(), kWidth, kHeight, &whyNot))
            ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
        // Tiles are loaded only when the loader has no manager yet, and setup fails if loading
        // fails.
        ASSERT_TRUE(TTilesDBLoader::Instance().Manager() || TTilesDBLoader::Instance().LoadTiles());
        band = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
        decor = TTilesDBLoader::Instance().FindTile("Łazienka Retro Dekor Kwiat 200x200", "", "");
        ASSERT_NE(band, nullptr);
        ASSERT_NE(decor, nullptr);
        // The 3D scene is built so SurfaceAt has surfaces to report. Setup's history is then
        // forgotten, so every test starts with nothing to undo and StepsDone counts only its own
        // drops.
        controller->Build3D(true);
        controller->ForgetHistory();
    }

    // The first pixel, scanning the picture row by row, that shows a surface of that kind and
    // layer.
    std::optional<Pixel> Find(SurfaceKind kind, std::string_view layer) {
        return Find([&](const SurfaceRef& at) { return at.kind == kind && at.layer == layer; });
    }
    std::optional<Pixel> Find(const std::function<bool(const SurfaceRef&)>& wanted) {
        // Samples every eighth pixel, starting half a step in: x = 4, 12, …, 316 and y = 4, …,
        // 236, so 40 × 30 = 1200 probes.
        for (int y = kStep / 2; y < kHeight; y += kStep)
            for (int x = kStep / 2; x < kWidth; x += kStep)
                if (wanted(controller->SurfaceAt(x, y))) return Pixel{x, y};
        return std::nullopt;
    }

    // The same, pixel by pixel round a pixel (small things far away).
    std::optional<Pixel> FindNear(Pixel centre, const std::function<bool(const SurfaceRef&)>& wanted) {
        // Probes a 33 × 33 square (±16 pixels) one pixel at a time and returns the first hit in
        // row order. The coarse grid can step over something small.
        for (int dy = -kStep * 2; dy <= kStep * 2; ++dy)
            for (int dx = -kStep * 2; dx <= kStep * 2; ++dx)
                if (wanted(controller->SurfaceAt(centre.x + dx, centre.y + dy)))
                    return Pixel{centre.x + dx, centre.y + dy};
        return std::nullopt;
    }

    // The saved design without the time of saving, which may tick between two saves.
    std::string Saved() {
        MemoryStream bytes;
        EXPECT_TRUE(SaveProjectToStream(design->Scene(), &bytes));
        std::string saved(bytes.Chars(), bytes.Data().size());
        // Overwrites the 8 bytes at kDateAt with zeros, so two saves of the same design compare
        // equal. Output too short to hold a date is compared as it is.
        if (saved.size() >= kDateAt + 8) saved.replace(kDateAt, 8, 8, '\0');
        return saved;
    }

    // The number of single tiles laid on the scene's walls.
    int SingleTiles() { return design->Scene().SingleTiles().Count(); }

    static constexpr int kWidth = 320, kHeight = 240, kStep = 8;
    TListaBaz databases;
    std::unique_ptr<Design> design;
    std::unique_ptr<DesignController> controller;
    TTile* band = nullptr;
    TTile* decor = nullptr;
};

TEST_F(TileDropTest, ADropOnABandLaysItsTileAsOneUndoStepAndANullTileOrEmptySpaceChangesNothing) {
    const std::optional<Pixel> wall = Find(SurfaceKind::WallBand, "SCIANA_PLYTKI");
    ASSERT_TRUE(wall) << "no pixel shows a wall's tiled band";
    const SurfaceRef target = controller->SurfaceAt(wall->x, wall->y);
    const std::string before = Saved();

    // A null tile is refused and leaves no undo step.
    EXPECT_EQ(controller->DropTile(nullptr, wall->x, wall->y, false).kind, OperationResult::Kind::Refused);
    EXPECT_FALSE(design->CanUndo());

    ASSERT_TRUE(controller->DropTile(band, wall->x, wall->y, false).Succeeded());
    EXPECT_EQ(design->StepsDone(), 1);
    TTileSettings settings;
    // After the drop, the surface under the pixel reports wall tile settings with the grout shown.
    ASSERT_TRUE(controller->TileSettingsOf(target, settings));
    EXPECT_TRUE(settings.wall);
    EXPECT_TRUE(settings.groutShown);

    // The same tile again changes nothing and records nothing.
    EXPECT_EQ(controller->DropTile(band, wall->x, wall->y, false).kind, OperationResult::Kind::Refused);
    EXPECT_EQ(design->StepsDone(), 1);

    ASSERT_TRUE(controller->Undo().Succeeded());
    // Undo brings the saved bytes back exactly to those from before the drop. Redo makes them
    // differ again.
    EXPECT_EQ(Saved(), before);
    ASSERT_TRUE(controller->Redo().Succeeded());
    EXPECT_NE(Saved(), before);
}

TEST_F(TileDropTest, ShiftLaysASingleTileOnTheBandsCellAndDelRemovesTheSelectedOne) {
    const std::optional<Pixel> wall = Find(SurfaceKind::WallBand, "SCIANA_PLYTKI");
    ASSERT_TRUE(wall);
    // A band without a tile has no cells yet.
    EXPECT_FALSE(controller->DropTile(decor, wall->x, wall->y, true).Succeeded());
    EXPECT_EQ(SingleTiles(), 0);

    ASSERT_TRUE(controller->DropTile(band, wall->x, wall->y, false).Succeeded());
    ASSERT_TRUE(controller->DropTile(decor, wall->x, wall->y, true).Succeeded());
    EXPECT_EQ(SingleTiles(), 1);
    // The band's tile and the single tile make one undo step each.
    EXPECT_EQ(design->StepsDone(), 2);

    // Del works on a selected single tile only.
    const std::optional<Pixel> onTile =
        FindNear(*wall, [](const SurfaceRef& at) { return IsSingleTileName(at.layer); });
    ASSERT_TRUE(onTile) << "no pixel shows the single tile";
    const SurfaceRef single = controller->SurfaceAt(onTile->x, onTile->y);
    ASSERT_EQ(single.kind, SurfaceKind::WallBand);
    // This selects the band itself on the same wall, not the single tile, so Del is refused and
    // the count stays 1.
    ASSERT_TRUE(controller->Select({SurfaceKind::WallBand, -1, single.wall, "SCIANA_PLYTKI"}).Succeeded());
    EXPECT_EQ(controller->DeleteSelectedSingleTile().kind, OperationResult::Kind::Refused);
    EXPECT_EQ(SingleTiles(), 1);
    ASSERT_TRUE(controller->Select(single).Succeeded());
    ASSERT_TRUE(controller->DeleteSelectedSingleTile().Succeeded());
    EXPECT_EQ(SingleTiles(), 0);
    // Deleting also clears the selection's layer, and the deletion counts as a third step.
    EXPECT_EQ(design->Selection().layer, "");
    EXPECT_EQ(design->StepsDone(), 3);

    ASSERT_TRUE(controller->Undo().Succeeded());
    EXPECT_EQ(SingleTiles(), 1);
}

TEST_F(TileDropTest, TheSettingsCommandIsOfferedForAWallAndForTheFloorOnlyWithATile) {
    // Nothing is selected yet, so the command is not offered. A wall's painted band offers it,
    // while the floor offers it only once it has a tile.
    EXPECT_FALSE(controller->TileSettingsVisible());
    ASSERT_TRUE(controller->Select({SurfaceKind::WallBand, -1, 0, "SCIANA_KOLOR"}).Succeeded());
    EXPECT_TRUE(controller->TileSettingsVisible());
    ASSERT_TRUE(controller->Select({SurfaceKind::Floor, -1, -1, "PODLOGA"}).Succeeded());
    EXPECT_FALSE(controller->TileSettingsVisible());

    const std::optional<Pixel> floor = Find(SurfaceKind::Floor, "PODLOGA");
    ASSERT_TRUE(floor) << "no pixel shows the floor";
    // Single tiles are for walls only.
    EXPECT_FALSE(controller->DropTile(band, floor->x, floor->y, true).Succeeded());
    EXPECT_FALSE(controller->TileSettingsVisible());
    // Dropping without shift lays the tile over the floor, after which the floor offers the
    // settings.
    ASSERT_TRUE(controller->DropTile(band, floor->x, floor->y, false).Succeeded());
    EXPECT_TRUE(controller->TileSettingsVisible());
    // Asked for a selection the design does not have.
    EXPECT_TRUE(controller->TileSettingsVisible({SurfaceKind::WallBand, -1, 2, "SCIANA_DECOR"}));
    EXPECT_FALSE(controller->TileSettingsVisible({SurfaceKind::WallBand, -1, 9, "SCIANA_DECOR"}));
    EXPECT_FALSE(controller->TileSettingsVisible({SurfaceKind::Element, 0, -1, ""}));
    EXPECT_TRUE(controller->TileSettingsVisible({SurfaceKind::Floor, -1, -1, "PODLOGA"}));
    // An empty reference clears the selection, which hides the command again.
    ASSERT_TRUE(controller->Select({}).Succeeded());
    EXPECT_FALSE(controller->TileSettingsVisible());
}

}  // namespace
}  // namespace ardelio::testing
