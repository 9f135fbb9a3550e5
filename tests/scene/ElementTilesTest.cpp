// Tiles laid on a placed element's surface (a worktop, a bath's side) on an offscreen view.

#include <gtest/gtest.h>

#include <string>

#include "RequireGl.h"
#include "SceneTestSupport.h"
#include "scene/TilingController.h"
#include "tiling/TilingTestSupport.h"

namespace ardelio::testing {
namespace {

using ElementTiles = SceneFixture;

TEST_F(ElementTiles, ATileOnAnElementStaysWhenTheElementIsBuiltAgain) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    TElementEx* element = Place(Ordinary(), 500, 400);
    scene->BuildScene();
    ASSERT_NE(element->sceneObject, nullptr);
    ASSERT_FALSE(element->sceneObject->layers.empty());
    TTileObject3DLayerManager registry;
    TTileLayer3DList list;
    TTilingController controller{*scene, registry, list};
    TestTiles tiles;
    TTile* tile = tiles.Make("blat", 300, 600, RgbColour(40, 90, 160));

    const std::string layerName = element->sceneObject->layers[0]->Name();
    controller.ApplyTileToLayer(element->sceneObject, tile, 0);
    const int textureId = element->sceneObject->layers[0]->parameters.textureId;
    ASSERT_GT(textureId, 0);
    ASSERT_NE(registry.FindSurfaceTile(element, layerName), nullptr);

    // Moved: the element's object is made again from the catalogue model and keeps the tile.
    element->modelDirty = true;
    scene->BuildScene();
    const int index = element->sceneObject->FindLayer(layerName);
    ASSERT_GE(index, 0);
    EXPECT_EQ(element->sceneObject->layers[index]->parameters.textureId, textureId);
    controller.ClearTiling();
}

}  // namespace
}  // namespace ardelio::testing
