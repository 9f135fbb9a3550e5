// A design taken for export: its laid tiles come with their pictures, and a design without a view
// borrows one for the time of the export without leaving the catalogue's tiles textures of a
// context that is gone.

#include <gtest/gtest.h>

#include <algorithm>

#include "RequireGl.h"
#include "catalogue/Tile.h"
#include "export/DesignExport.h"
#include "scene/DesignController.h"
#include "scene/SceneTestSupport.h"
#include "view3d/OffscreenContext.h"

namespace ardelio::testing {
namespace {

[[maybe_unused]] ::testing::Environment* const kExportSampleData =
    ::testing::AddGlobalTestEnvironment(new SampleDataEnvironment);

// A design on the sample catalogues with a 3 × 2.5 m room, its view and plan as asked.
std::unique_ptr<Design> ExportedDesign(TListaBaz& databases, bool withView) {
    auto design = std::make_unique<Design>(DesignServices{&databases, &TTilesDBLoader::Instance()});
    DesignController controller(*design);
    EXPECT_TRUE(controller.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
    EXPECT_TRUE(UseOffscreenPlan(design->Scene(), 1000, 800));
    if (withView) UseOffscreenView(design->Scene(), 64, 64);
    return design;
}

TEST(DesignExport, ADesignWithoutAViewExportsItsTilesAndLeavesNoTextureBehind) {
    ASSERT_TRUE(SampleDataEnvironment::Available()) << "the sample catalogue was not generated";
    std::string whyNot;
    if (!OffscreenGLContext::Create(8, 8, &whyNot)) ARDELIO_SKIP_WITHOUT_GL() << whyNot;
    ASSERT_TRUE(TTilesDBLoader::Instance().Manager() || TTilesDBLoader::Instance().LoadTiles());
    TTile* tile = TTilesDBLoader::Instance().FindTile("Bianco Classic Biała 250x400", "", "");
    ASSERT_NE(tile, nullptr);

    // A project with a tiled band, laid where the tiles can be seen.
    MemoryStream project;
    {
        TListaBaz databases;
        auto laid = ExportedDesign(databases, true);
        DesignController controller(*laid);
        ASSERT_TRUE(controller.NewRoom(0, {300, 250, 0, 0, 0}).Succeeded());
        controller.Build3D(true);
        ASSERT_TRUE(
            controller.LayTile({{SurfaceKind::WallBand, -1, 1, "SCIANA_PLYTKI"}, tile, 0, 2, colours::White})
                .Succeeded());
        ASSERT_TRUE(SaveProjectToStream(laid->Scene(), &project));
    }
    // As in a program whose 3D view was never shown.
    tile->DropTexture();
    TListaBaz databases;
    auto design = ExportedDesign(databases, false);
    std::string error;
    EXPECT_TRUE(exporter::SnapshotOf(*design, error).nodes.empty());
    EXPECT_NE(error, "");
    project.Seek(0);
    ASSERT_GE(LoadProjectFromStream(design->Scene(), &project), 0);
    ASSERT_EQ(design->View(), nullptr);

    error.clear();
    const exporter::ExportModel model = exporter::SnapshotOf(*design, error);
    ASSERT_EQ(error, "");
    // Four walls and the floor.
    EXPECT_EQ(model.nodes.size(), 5u);
    const auto material =
        std::find_if(model.materials.begin(), model.materials.end(),
                     [&](const exporter::ExportMaterial& m) { return m.name == tile->name; });
    ASSERT_NE(material, model.materials.end());
    ASSERT_GE(material->texture, 0);
    EXPECT_GT(model.textures[material->texture].pixels.width, 0);
    // The borrowed view went, and with it the tile's texture of its context.
    EXPECT_EQ(design->View(), nullptr);
    EXPECT_EQ(tile->CurrentTexture(), nullptr);
}

}  // namespace
}  // namespace ardelio::testing
