/*
 * Builds, once per process on the first call to Project(), a large project for the scene
 * benchmarks. It points the data and config roots at a temporary directory, installs scripted UI
 * hooks and the sample catalogues, and fills a scene with a round room, placed elements and single
 * tiles. The scene is then saved into bytes. A failed step returns early with ready still false,
 * and scene stays null when the catalogue or tiles fail to load.
 */
#pragma once
// The large project the scene benchmarks work on: a round room of 100 walls, 1,000 placed
// elements and 2,000 single tiles on the sample catalogues, built once and kept as project bytes.

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <vector>

#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "scene/ProjectFile.h"
#include "scene/SceneSetup.h"
#include "tiling/TileLayer3DList.h"

namespace ardelio::bench {

inline constexpr int kWalls = 100;
inline constexpr int kElements = 1000;
inline constexpr int kSingleTiles = 2000;

struct BigProject {
    TListaBaz databases;
    std::unique_ptr<TObjectsManager> scene;
    std::vector<std::uint8_t> bytes;
    int singleTiles = 0;
    bool ready = false;

    BigProject() {
        const auto root = std::filesystem::temp_directory_path() / "ardelio-bench-project";
        // Only the data directory is created here. Both roots sit under the system temporary
        // directory.
        std::filesystem::create_directories(root / "data");
        SetDataRoot((root / "data").string());
        SetConfigDir((root / "config").string());
        InstallUiHooks(std::make_unique<ScriptedUiHooks>());
        if (!InstallSampleCatalogueIfMissing((root / "data").string()) ||
            !TTilesDBLoader::Instance().LoadTiles())
            return;
        scene = std::make_unique<TObjectsManager>();
        scene->SetTileCatalogue(&TTilesDBLoader::Instance());
        scene->LoadElementsDatabase(AddDefaultDatabaseEntry(databases));
        UseOffscreenPlan(*scene, 1000, 700);
        TWalls& room = *scene->Walls();
        // A round room of 100 walls, each about 1.25 m long (clockwise on the plan).
        const double radius = 20000;
        for (int i = 0; i < kWalls; ++i) {
            const double a0 = 2 * std::numbers::pi * i / kWalls, a1 = 2 * std::numbers::pi * (i + 1) / kWalls;
            // The 100 walls are centred at (20000, 20000), so each side is 2 × 20000 × sin(π/100)
            // ≈ 1256.
            room.AddSegment(Point3(radius + radius * std::cos(a0), radius + radius * std::sin(a0), 0),
                            Point3(radius + radius * std::cos(a1), radius + radius * std::sin(a1), 0));
        }
        room.Normalize();
        scene->RedrawPlan();

        std::vector<TElement*> rugs;
        for (TElement* element : scene->ElementsDatabase()->Elements())
            if (element->BaseData()->placementKind == kPlacementNoCollision) rugs.push_back(element);
        if (rugs.empty()) return;
        for (int i = 0; i < kElements; ++i) {
            TElementEx* element = scene->AddElement(rugs[i % rugs.size()], false);
            // Elements sit on a grid 40 wide, with steps of 10 from the plan offset, so 1000
            // elements fill 25 rows. Element 85 goes to offset + 100 in x and offset + 120 in y,
            // turned by (85 × 90) % 360 = 90.
            element->x = scene->planOffsetX + 50 + (i % 40) * 10;
            element->y = scene->planOffsetY + 100 + (i / 40) * 10;
            element->SetAngle(static_cast<float>((i * 90) % 360));
            element->SetAngle(element->angle);
        }

        // Single tiles on the tiled and decor bands of every wall until there are 2,000.
        TTileLayer3DList& singles = scene->SingleTiles();
        // The list is emptied first, so the count checks below start from zero.
        singles.Clear();
        TTile* tile = TTilesDBLoader::Instance().FindTile("Bianco Classic Narożnik 100x100", "", "");
        if (!tile) return;
        for (auto& wall : room.segments) {
            wall->ConfigureBand(kBandTiled, 250, 400);
            wall->ConfigureBand(kBandDecor, 250, 100);
        }
        // Each band of a wall yields at most 3 × 6 = 18 cells. The tiled band therefore gives at
        // most 1800 over 100 walls, and at least 200 must come from the decor band to reach 2000.
        for (int band = 0; band < 2 && singles.Count() < kSingleTiles; ++band)
            for (auto& wall : room.segments) {
                const std::string_view name = band == 0 ? kBandTiled : kBandDecor;
                TVirtualGridCreator* creator = wall->GridCreator(name);
                for (int r = 0; r < 3 && singles.Count() < kSingleTiles; ++r)
                    for (int c = 0; c < 6 && singles.Count() < kSingleTiles; ++c)
                        if (TTileObject3DLayer* layer =
                                singles.FindOrCreate(creator, r, c, 100, 100, true, wall.get(), name)) {
                            layer->tile = tile;
                            // The design's record is what the file keeps.
                            scene->Tiling().SetSingleTile(room.IndexOf(wall.get()),
                                                          {std::string(name), r, c, tile->name, tile});
                        }
            }
        // The count is read from the design's tiling record, not from the list.
        singleTiles = scene->Tiling().SingleTileCount();
        MemoryStream out;
        ready = SaveProjectToStream(*scene, &out);
        // The bytes are copied whatever the save returned, and ready records whether saving
        // succeeded.
        bytes = out.Data();
    }
};

inline BigProject& Project() {
    static BigProject project;
    return project;
}

}  // namespace ardelio::bench
