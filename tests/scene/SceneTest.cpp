// The scene's data and lifecycle, its 3D objects of floor, walls and elements, and the plan it
// draws, on the sample catalogue.

#include <gtest/gtest.h>

#include "RequireGl.h"
#include "SceneTestSupport.h"
#include "view3d/Object3DLayer.h"

namespace ardelio::testing {
namespace {

using SceneTest = SceneFixture;

// The grey the plan draws its guide lines in for a selected element. It is compared against pixels
// after At has masked off their top byte.
constexpr Colour kGuide = RgbColour(160, 160, 164);

// Reads a pixel of the plan's back buffer and keeps only its low 24 bits, so it matches an
// RgbColour constant whatever the top byte of the buffer holds.
Colour At(const TObjectsManager& scene, int x, int y) {
    return scene.Plan()->BackBuffer().Pixel(x, y) & 0x00FFFFFFu;
}

// A pixel of the region whose neighbours all belong to it as well (clear of its frame).
bool InnerPixel(const Region& region, int& px, int& py) {
    // Starting one pixel inside the box and stopping one before its far edge keeps x±1 and y±1
    // inside the box, so the four-neighbour test never looks past it.
    const PlanRect box = region.BoundingBox();
    for (int y = box.top + 1; y < box.bottom - 1; ++y)
        for (int x = box.left + 1; x < box.right - 1; ++x)
            if (region.Contains(x, y) && region.Contains(x - 1, y) && region.Contains(x + 1, y) &&
                region.Contains(x, y - 1) && region.Contains(x, y + 1)) {
                // The first such pixel in row-by-row order wins, so the same region always gives
                // the same pixel.
                px = x, py = y;
                return true;
            }
    // A region too thin to have a pixel with all four neighbours gives false and leaves px and py
    // as they were. The callers assert on this result before reading the colour.
    return false;
}

// Runs on a bare manager with no fixture, no catalogue, no plan and no view. Every flag starts at
// the value shown, the plan scale starts at 1, and the group lookups have nothing to read, so they
// return null.
TEST(SceneBasics, InitialStateAndTheRoom) {
    TObjectsManager scene;
    EXPECT_TRUE(scene.dragNotPlaced);
    EXPECT_TRUE(scene.collisionChecksActive);
    EXPECT_TRUE(scene.collisionControl);
    EXPECT_TRUE(scene.trackLines);
    EXPECT_FALSE(scene.ignoreDatabaseVersion);
    EXPECT_FALSE(scene.sceneBuilt);
    EXPECT_EQ(scene.planScale, 1);
    EXPECT_EQ(scene.GroupNames(), nullptr);
    EXPECT_EQ(scene.ElementsOfGroup("*", "*"), nullptr);
    EXPECT_FALSE(scene.HasWalls());
    // Walls() hands out an empty room even before one is built, and the same pointer on every call
    // until SetWalls replaces it.
    TWalls* room = scene.Walls();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->Count(), 0);
    EXPECT_EQ(scene.Walls(), room);
    auto other = std::make_unique<TWalls>();
    TWalls* otherRaw = other.get();
    // SetWalls takes ownership of the room. Afterwards Walls() returns the moved object's raw
    // pointer.
    scene.SetWalls(std::move(other));
    EXPECT_EQ(scene.Walls(), otherRaw);
    // Nothing to draw on, nothing to build with: no harm done.
    scene.RedrawPlan();
    scene.BuildScene();
    scene.RedrawView();
    // A null wall or a null catalogue element gives null rather than building or adding anything.
    EXPECT_EQ(scene.BuildWall(nullptr), nullptr);
    EXPECT_EQ(scene.AddElement(nullptr, false), nullptr);
}

// A numbered name splits back into its name and number. A name without a number gives 0. A tab
// followed by something that is not a number still ends the name, and the number is again 0.
TEST(SceneBasics, NumberedNames) {
    EXPECT_EQ(SplitNumberedName(NumberedName("DREWNO", 600)), (std::pair<std::string, int>{"DREWNO", 600}));
    EXPECT_EQ(SplitNumberedName("KORPUS"), (std::pair<std::string, int>{"KORPUS", 0}));
    EXPECT_EQ(SplitNumberedName("KORPUS\tx"), (std::pair<std::string, int>{"KORPUS", 0}));
}

// The fixture's 4500 mm room is 675 px wide at scale 0.15. The offsets centre it on the plan:
// (1000 − 675) / 2 = 162.5 and (800 − 675) / 2 = 62.5.
TEST_F(SceneTest, RedrawPlanTakesScaleAndOffsetFromTheRoom) {
    EXPECT_FLOAT_EQ(scene->planScale, 0.15f);
    EXPECT_FLOAT_EQ(scene->planOffsetX, 162.5f);
    EXPECT_FLOAT_EQ(scene->planOffsetY, 62.5f);
    // The catalogue was loaded by the fixture, so unlike the bare manager it now has groups.
    ASSERT_NE(scene->GroupNames(), nullptr);
    EXPECT_FALSE(scene->GroupNames()->empty());
}

// The pixel (Left, Top) is the inner corner of the room. Going by the test's name, the corner lies
// one wall thickness of 150 mm from the origin, with x mirrored, so the element's object stands at
// (−150, 150). Its elevation of 250 becomes position.z.
TEST_F(SceneTest, ElementAtTheRoomsTopLeftPixelStandsAtMinusThicknessThickness) {
    UseHeadlessView(*scene);
    TElementEx* element = Place(Ordinary(), Left(), Top());
    element->elevation = 250;
    scene->BuildScene();
    EXPECT_TRUE(scene->sceneBuilt);
    ASSERT_NE(element->sceneObject, nullptr);
    EXPECT_FALSE(element->modelDirty);
    EXPECT_EQ(scene->ElementOfObject(element->sceneObject), element);
    EXPECT_FLOAT_EQ(element->sceneObject->position.x, -150);
    EXPECT_FLOAT_EQ(element->sceneObject->position.y, 150);
    EXPECT_FLOAT_EQ(element->sceneObject->position.z, 250);
    // A second build keeps what is not dirty; a dirty element gets a new object.
    TObject3D* first = element->sceneObject;
    scene->BuildScene();
    EXPECT_EQ(element->sceneObject, first);
    // Without the colliding flag, the collision checks could refuse a move from a spot touching
    // the walls.
    element->colliding = true;  // it stands in the walls: free to move out
    // Fifteen plan pixels at scale 0.15 are 100 mm. Mirrored, x goes from −150 to −250 once the
    // moved element has been rebuilt.
    EXPECT_TRUE(scene->MoveElement(element, 15, 0));
    scene->BuildScene();
    ASSERT_NE(element->sceneObject, nullptr);
    EXPECT_FLOAT_EQ(element->sceneObject->position.x, -250);
}

// The floor object is named PODLOGA and sits at z −3 without a shadow. Its dark copy is named
// SCIANA, sits lower at z −10 and carries a PODLOGA_TEMP layer whose red channel is 25/255.
TEST_F(SceneTest, BuildSceneMakesFloorItsDarkCopyAndTheWalls) {
    UseHeadlessView(*scene);
    scene->BuildScene();
    ASSERT_NE(scene->floorObject, nullptr);
    ASSERT_NE(scene->floorShadowObject, nullptr);
    EXPECT_EQ(scene->floorObject->name, "PODLOGA");
    EXPECT_EQ(scene->floorObject->position.z, -3);
    EXPECT_FALSE(scene->floorObject->castsShadow);
    ASSERT_EQ(scene->floorObject->layers.size(), 1u);
    EXPECT_EQ(scene->floorObject->layers[0]->Name(), "PODLOGA");
    EXPECT_EQ(scene->floorShadowObject->name, "SCIANA");
    EXPECT_EQ(scene->floorShadowObject->position.z, -10);
    EXPECT_EQ(scene->floorShadowObject->layers[0]->Name(), "PODLOGA_TEMP");
    EXPECT_NEAR(scene->floorShadowObject->layers[0]->parameters.colour.x, 25.0 / 255, 1e-6);
    // Mirrored: the room's x runs to the negative side.
    const LayerBox box = scene->floorObject->layers[0]->Box();
    // The floor starts at x −150 and runs 4500 mm towards negative x, so −150 − 4500 = −4650.
    EXPECT_EQ(box.x0, -4650);
    EXPECT_EQ(box.x1, -150);
    EXPECT_TRUE(scene->floorTexturesApplied);
    EXPECT_GE(scene->floorTextures.TextureCount(), 2);
    for (int i = 0; i < 4; ++i) {
        TWallSegment* wall = scene->Walls()->SegmentAt(i);
        ASSERT_NE(wall->sceneObject, nullptr);
        EXPECT_EQ(scene->WallOfObject(wall->sceneObject), wall);
        EXPECT_EQ(wall->sceneObject->position.z, -3);
        EXPECT_EQ(wall->textures.size(), 4u);
    }
    // Six objects: the floor, its dark copy and the four walls.
    EXPECT_EQ(scene->View()->objects.size(), 6u);
    // Clear drops them all; the next build makes them again.
    scene->Clear();
    EXPECT_EQ(scene->floorObject, nullptr);
    EXPECT_EQ(scene->floorShadowObject, nullptr);
    EXPECT_FALSE(scene->sceneBuilt);
    EXPECT_FALSE(scene->HasWalls());
    EXPECT_TRUE(scene->View()->objects.empty());
    EXPECT_EQ(scene->floorTextures.TextureCount(), 0);
    // Clear emptied the walls, so the room is built again and the plan redrawn before the scene is
    // built.
    BuildRoomShape(*scene->Walls(), 0, {450, 450, 0, 0, 0});
    scene->RedrawPlan();
    scene->BuildScene();
    EXPECT_NE(scene->floorObject, nullptr);
    EXPECT_EQ(scene->View()->objects.size(), 6u);
}

// Without a view, BuildScene makes no objects. It also leaves both pending texture lists in place,
// so they can still be applied once a view exists.
TEST_F(SceneTest, WithoutAViewNothingIsBuiltAndANewViewBuildsAgain) {
    TElementEx* element = Place(Ordinary(), 400, 400);
    element->chosenTextures = std::make_unique<std::vector<std::string>>();
    scene->pendingFloorTextures = std::make_unique<std::vector<std::string>>();
    scene->BuildScene();
    EXPECT_EQ(scene->floorObject, nullptr);
    EXPECT_EQ(element->sceneObject, nullptr);
    EXPECT_NE(element->chosenTextures, nullptr);  // still waiting for a view
    EXPECT_NE(scene->pendingFloorTextures, nullptr);
    EXPECT_EQ(scene->Walls()->SegmentAt(0)->sceneObject, nullptr);
    UseHeadlessView(*scene);
    scene->BuildScene();
    ASSERT_NE(element->sceneObject, nullptr);
    // The first build with a view uses up the pending lists and resets them to null.
    EXPECT_EQ(element->chosenTextures, nullptr);
    EXPECT_EQ(scene->pendingFloorTextures, nullptr);
    // Another view: the objects of the old one are gone with it.
    UseHeadlessView(*scene);
    EXPECT_EQ(element->sceneObject, nullptr);
    EXPECT_EQ(scene->floorObject, nullptr);
    EXPECT_EQ(scene->Walls()->SegmentAt(0)->sceneObject, nullptr);
    EXPECT_FALSE(scene->sceneBuilt);
    scene->BuildScene();
    EXPECT_NE(element->sceneObject, nullptr);
    // Seven objects: the floor, its dark copy, the four walls and the one element.
    EXPECT_EQ(scene->View()->objects.size(), 7u);
}

TEST_F(SceneTest, WallWithoutTiledBandStillTakesFourRecords) {
    UseHeadlessView(*scene);
    // With these band heights the wall has no tiled band. FindLayer below returns a negative index
    // for SCIANA_PLYTKI, yet the wall still keeps four texture entries.
    scene->Walls()->SegmentAt(0)->SetBandHeights(0, 100);
    scene->BuildScene();
    TWallSegment* wall = scene->Walls()->SegmentAt(0);
    ASSERT_NE(wall->sceneObject, nullptr);
    EXPECT_LT(wall->sceneObject->FindLayer("SCIANA_PLYTKI"), 0);
    EXPECT_EQ(wall->textures.size(), 4u);
}

TEST_F(SceneTest, PendingWallTexturesAreTakenByLayerAndId) {
    UseHeadlessView(*scene);
    TWallSegment* wall = scene->Walls()->SegmentAt(2);
    // What the catalogue offers for the painted band, by its texture ID.
    scene->BuildScene();
    // The room's texture set exists only after a build. The loop looks for a painted-band entry
    // that is not the one TextureForLayer picks for that layer.
    TTeksturyObiektu* set = scene->Walls()->roomTextures.get();
    ASSERT_NE(set, nullptr);
    TDaneTeksturyObiektu* painted = nullptr;
    for (int i = 0; i < set->TextureCount(); ++i)
        if (set->Entry(i)->layerName == kBandPainted && set->Entry(i) != set->TextureForLayer(kBandPainted))
            painted = set->Entry(i);
    if (!painted) GTEST_SKIP() << "the sample offers one texture for the painted band";
    wall->textures.clear();
    // A pending texture is a pair of layer name and texture ID. BuildWall resolves it, stores it
    // in slot 2 (the painted band), and clears the optional.
    wall->pendingTextures = std::vector<std::pair<std::string, int>>{{"SCIANA_KOLOR", painted->texture->ID}};
    scene->BuildWall(wall);
    EXPECT_FALSE(wall->pendingTextures.has_value());
    ASSERT_EQ(wall->textures.size(), 4u);
    EXPECT_EQ(wall->textures[2], painted);
}

TEST_F(SceneTest, ThePlanShowsElementsSelectionAndThePreview) {
    TElementEx* element = Place(Ordinary(), 400, 400);
    // Passing false adds the element without a place. RedrawPlan skips it, so it has no plan
    // bitmap.
    TElementEx* unset = scene->AddElement(Ordinary(), false);
    scene->RedrawPlan();
    EXPECT_EQ(unset->CurrentPlanBitmap(), nullptr);  // not drawn while it has no place
    ASSERT_NE(element->CurrentPlanBitmap(), nullptr);
    const PlanRect box = element->PlacedRegion()->BoundingBox();
    // Looks for the guide grey in the top 20 rows of one column. Guides at the box's left and
    // right edges reach that far up only while the element is selected.
    auto guideInColumn = [&](int x) {
        for (int y = 0; y < 20; ++y)
            if (At(*scene, x, y) == kGuide) return true;
        return false;
    };
    EXPECT_FALSE(guideInColumn(box.left));
    scene->Select(element);
    scene->RedrawPlan();
    EXPECT_TRUE(guideInColumn(box.left));
    EXPECT_TRUE(guideInColumn(box.right));
    // The direction line runs from the centre down by half the depth (angle 0).
    EXPECT_EQ(At(*scene, 400, 400 + static_cast<int>(element->depth * scene->planScale / 4)), colours::Red);
    // Turning trackLines off hides the guides only. The element's red direction line is still
    // drawn at the same pixel.
    scene->trackLines = false;
    scene->RedrawPlan();
    EXPECT_FALSE(guideInColumn(box.left));
    EXPECT_EQ(At(*scene, 400, 400 + static_cast<int>(element->depth * scene->planScale / 4)), colours::Red);

    // The preview: blue where it may stand, red where it may not, framed in black.
    scene->StartDrag(Ordinary());
    scene->PlaceFree(600, 300);
    scene->PlaceFree(600, 300);
    scene->RedrawPlan();
    int px = 0, py = 0;
    // A pixel clear of the black frame, so the fill colour is what gets read.
    ASSERT_TRUE(InnerPixel(*scene->DragElement()->PlacedRegion(), px, py));
    EXPECT_EQ(At(*scene, px, py), colours::Blue);
    const PlanRect previewBox = scene->DragElement()->PlacedRegion()->BoundingBox();
    bool framed = false;
    for (int x = previewBox.left; x < previewBox.right; ++x)
        framed |= At(*scene, x, previewBox.top) == colours::Black;
    EXPECT_TRUE(framed);
    // At the room's left edge the preview overlaps the wall, so its fill turns from blue to red.
    scene->PlaceFree(Left(), 300);
    scene->RedrawPlan();
    ASSERT_TRUE(InnerPixel(*scene->DragElement()->PlacedRegion(), px, py));
    EXPECT_EQ(At(*scene, px, py), colours::Red);
}

TEST_F(SceneTest, PlacedElementsOutliveACatalogueChange) {
    TElementEx* element = Place(Ordinary(), 400, 400);
    const std::string name = element->BaseData()->name;
    scene->StartDrag(Ordinary());
    // Loading a catalogue cancels a drag in progress, so DragElement becomes null. Already placed
    // elements keep the data of their old catalogue.
    scene->LoadElementsDatabase(AddDefaultDatabaseEntry(databases));
    EXPECT_EQ(scene->DragElement(), nullptr);
    // The element still reads its old catalogue's data and draws.
    EXPECT_EQ(element->BaseData()->name, name);
    scene->RedrawPlan();
    EXPECT_NE(element->CurrentPlanBitmap(), nullptr);
    scene->Clear();
    // Clear also removes every placed element.
    EXPECT_TRUE(scene->PlacedElements().empty());
}

TEST_F(SceneTest, OffscreenViewDrawsTheBuiltScene) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 320, 240, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    Place(Ordinary(), 500, 400);
    scene->BuildScene();
    // The captured picture has the size the offscreen view was made with.
    const Bitmap picture = scene->View()->CaptureBitmap();
    EXPECT_EQ(picture.Width(), 320);
    EXPECT_EQ(picture.Height(), 240);
    // Textures were loaded through the view's context.
    int textured = 0;
    for (const auto& layer : scene->Walls()->SegmentAt(0)->sceneObject->layers)
        textured += layer->IsTextured();
    EXPECT_GT(textured, 0);
    EXPECT_TRUE(scene->floorObject->layers[0]->IsTextured());
}

TEST_F(SceneTest, LayersAProjectNamesNoTextureForTakeTheirOwn) {
    std::string whyNot;
    if (!UseOffscreenView(*scene, 64, 64, &whyNot))
        ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
    // The first catalogue element of placementKind 0 that has its own textures, a model and a plan
    // picture.
    TElement* textured = nullptr;
    for (TElement* element : scene->ElementsDatabase()->Elements())
        if (element->BaseData()->placementKind == 0 && element->ObjectTextures().TextureCount() > 0 &&
            element->Model() && element->PlanPicture()) {
            textured = element;
            break;
        }
    ASSERT_NE(textured, nullptr);
    TElementEx* element = Place(textured, 500, 400);
    // Both lists name only a layer that does not exist. Every layer of the model with a catalogue
    // texture, and the floor, must then still come out textured.
    const std::vector<std::string> otherLayer = {NumberedName("NO_SUCH_LAYER", 0), NumberedName("none", 0)};
    element->chosenTextures = std::make_unique<std::vector<std::string>>(otherLayer);
    scene->pendingFloorTextures = std::make_unique<std::vector<std::string>>(otherLayer);
    scene->BuildScene();
    ASSERT_NE(element->sceneObject, nullptr);
    int withTexture = 0;
    for (const auto& layer : element->sceneObject->layers)
        if (textured->ObjectTextures().TextureForLayer(layer->Name())) {
            ++withTexture;
            EXPECT_TRUE(layer->IsTextured()) << layer->Name();
        }
    EXPECT_GT(withTexture, 0);
    EXPECT_TRUE(scene->floorObject->layers[0]->IsTextured());
}

TEST_F(SceneTest, ElementsThatRestOnOthersStandOnTheElementUnderThem) {
    UseHeadlessView(*scene);
    // A countertop basin and a base cabinet of the sample catalogue.
    TElement* resting = scene->ElementsDatabase()->FindElement(122);
    TElement* base = scene->ElementsDatabase()->FindElement(102);
    ASSERT_NE(resting, nullptr);
    ASSERT_NE(base, nullptr);
    TElementEx* under = Place(base, 500, 400);
    TElementEx* onTop = Place(resting, 500, 400);
    TElementEx* alone = Place(resting, 900, 700);
    scene->BuildScene();
    ASSERT_NE(under->sceneObject, nullptr);
    ASSERT_NE(onTop->sceneObject, nullptr);
    ASSERT_NE(alone->sceneObject, nullptr);
    // The basin stands on the cabinet placed at the same pixel, so its z equals the cabinet's
    // model height to within 1 mm. The basin placed elsewhere has nothing under it and stays at 0.
    EXPECT_NEAR(onTop->sceneObject->position.z, under->sceneObject->modelSize.z, 1.0);
    EXPECT_EQ(alone->sceneObject->position.z, 0);
}

}  // namespace
}  // namespace ardelio::testing
