#pragma once
// A scene on the sample elements catalogue, in a data root of its own, with an offscreen plan of
// 1000 × 800 pixels and a 4.5 m square room: driven as the main window drives it.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "GlobalClasses/ByteStream.h"
#include "GlobalClasses/GlobalParameters.h"
#include "catalogue/ElemBase.h"
#include "catalogue/SampleCatalogue.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Paths.h"
#include "platform/UiHooks.h"
#include "room/RoomShapes.h"
#include "scene/ObjectsManager.h"
#include "scene/ProjectFile.h"
#include "scene/SceneSetup.h"

namespace ardelio::testing {

// Where a saved project's date lies: after the magic and the header text.
inline constexpr std::size_t kDateAt = 4 + 14 + 4 + 15;

inline std::vector<std::uint8_t> Saved(TObjectsManager& scene) {
    MemoryStream bytes;
    EXPECT_TRUE(SaveProjectToStream(scene, &bytes));
    return bytes.Data();
}

// One data root with the sample catalogue for the whole test program.
class SampleDataEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("ardelio-scene-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root_ / "data");
        SetDataRoot((root_ / "data").string());
        SetConfigDir((root_ / "config").string());
        previous_ = InstallUiHooks(std::make_unique<ScriptedUiHooks>());
        available_ =
            !SampleCatalogueSource().empty() && InstallSampleCatalogueIfMissing((root_ / "data").string());
    }
    void TearDown() override {
        InstallUiHooks(std::move(previous_));
        SetDataRoot("");
        SetConfigDir("");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    static bool Available() { return available_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<UiHooks> previous_;
    static inline bool available_ = false;
};

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SampleDataEnvironment::Available())
            << "the sample catalogue was not generated (target sample-data)";
        scene = std::make_unique<TObjectsManager>();
        scene->SetTileCatalogue(&TTilesDBLoader::Instance());
        scene->LoadElementsDatabase(AddDefaultDatabaseEntry(databases));
        ASSERT_GE(scene->ElementsDatabase()->Elements().Count(), 10);
        ASSERT_TRUE(UseOffscreenPlan(*scene, 1000, 800));
        BuildRoomShape(*scene->Walls(), 0, {450, 450, 0, 0, 0});
        scene->RedrawPlan();
    }
    void TearDown() override { scene.reset(); }

    // The first catalogue element that fits.
    TElement* Find(const std::function<bool(const TElementDaneBazowe&)>& fits) const {
        for (TElement* element : scene->ElementsDatabase()->Elements())
            if (fits(*element->BaseData()) && element->PlanPicture()) return element;
        ADD_FAILURE() << "no such element in the sample catalogue";
        return nullptr;
    }
    TElement* Ordinary() const {
        return Find([](const TElementDaneBazowe& d) {
            return d.placementKind == 0 && !d.restsOnOthers && d.mountingHeight == 0 && d.width <= 1000 &&
                   d.depth <= 1000;
        });
    }
    TElement* Rug() const {
        return Find([](const TElementDaneBazowe& d) { return d.placementKind == 2; });
    }
    TElement* WallElement() const {
        return Find([](const TElementDaneBazowe& d) { return d.placementKind == 3; });
    }

    // A placed element at (x, y) with its plan bitmap, as the plan shows it after a drop.
    TElementEx* Place(TElement* catalogueElement, int x, int y, float angle = 0) {
        TElementEx* element = scene->AddElement(catalogueElement, false);
        element->x = static_cast<float>(x);
        element->y = static_cast<float>(y);
        element->SetAngle(angle);
        scene->RedrawPlan();
        return element;
    }
    // The plan's corners of the inner room: left, top, right, bottom.
    int Left() const { return static_cast<int>(scene->planOffsetX); }
    int Top() const { return static_cast<int>(scene->planOffsetY); }
    int Right() const { return Left() + static_cast<int>(4500 * scene->planScale); }
    int Bottom() const { return Top() + static_cast<int>(4500 * scene->planScale); }

    TListaBaz databases;
    std::unique_ptr<TObjectsManager> scene;
};

}  // namespace ardelio::testing
