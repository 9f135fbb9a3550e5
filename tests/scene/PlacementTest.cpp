// Placing, moving, turning and attaching elements on the plan, driven the way the main window
// drives the scene during a drag and a move.

#include <gtest/gtest.h>

#include "SceneTestSupport.h"

namespace ardelio::testing {
namespace {

[[maybe_unused]] ::testing::Environment* const kSampleData =
    ::testing::AddGlobalTestEnvironment(new SampleDataEnvironment);

using PlacementTest = SceneFixture;

PlanRect Box(TElementEx& element) {
    return element.PlacedRegion() ? element.PlacedRegion()->BoundingBox() : PlanRect{};
}

TEST_F(PlacementTest, FirstPlaceFreeOnlyPositionsThePreview) {
    scene->StartDrag(Ordinary());
    ASSERT_NE(scene->DragElement(), nullptr);
    EXPECT_TRUE(scene->DragElement()->colliding);
    EXPECT_TRUE(scene->dragNotPlaced);
    EXPECT_FALSE(scene->PlaceFree(500, 400));
    EXPECT_FALSE(scene->dragNotPlaced);
    EXPECT_EQ(scene->DragElement()->x, 500);
    EXPECT_EQ(scene->DragElement()->y, 400);
    ASSERT_NE(scene->DragElement()->CurrentPlanBitmap(), nullptr);
    // From the second call on the place is tested: inside the room, then out of it.
    EXPECT_TRUE(scene->PlaceFree(510, 420));
    EXPECT_FALSE(scene->DragElement()->colliding);
    EXPECT_EQ(Box(*scene->DragElement()).left, 510 - scene->DragElement()->CurrentPlanBitmap()->Width() / 2);
    EXPECT_FALSE(scene->PlaceFree(Left(), 420));
    EXPECT_TRUE(scene->DragElement()->colliding);
    EXPECT_EQ(scene->DragElement()->x, Left());  // moved all the same
    // A new drag starts unplaced again.
    scene->StartDrag(Ordinary());
    EXPECT_TRUE(scene->dragNotPlaced);
    scene->EndDrag();
    EXPECT_EQ(scene->DragElement(), nullptr);
    EXPECT_FALSE(scene->PlaceFree(500, 400));
}

TEST_F(PlacementTest, WithoutRoomOrPreviewNothingIsPlaced) {
    EXPECT_FALSE(scene->PlaceFree(500, 400));
    EXPECT_FALSE(scene->PlaceInWall(500, 400));
    EXPECT_FALSE(scene->MovePreview(500, 400));
    EXPECT_FALSE(scene->SnapPreviewToWall());
    TObjectsManager empty;
    empty.StartDrag(Ordinary());
    EXPECT_FALSE(empty.PlaceFree(1, 1));
    EXPECT_FALSE(empty.dragNotPlaced == false);
    EXPECT_EQ(empty.ElementAt(1, 1), nullptr);
    EXPECT_FALSE(empty.IsMisplaced(nullptr));
}

TEST_F(PlacementTest, PreviewSlidesAlongTheWallAxisByAxis) {
    scene->StartDrag(Ordinary());
    scene->MovePreview(500, 400);
    TElementEx& preview = *scene->DragElement();
    // Up to 4 pixels below the inner face of the top wall.
    const int up = Top() + 4 - Box(preview).top;
    EXPECT_TRUE(scene->MovePreview(500, 400 + up));
    EXPECT_EQ(preview.y, 400 + up);
    // Diagonally into the wall: only the vertical step is refused.
    EXPECT_FALSE(scene->MovePreview(530, 400 + up - 20));
    EXPECT_EQ(preview.x, 530);
    EXPECT_EQ(preview.y, 400 + up);
    EXPECT_EQ(Box(preview).left, 530 - preview.CurrentPlanBitmap()->Width() / 2);
}

TEST_F(PlacementTest, WallElementPreviewStandsInTheWallsButNotBeyond) {
    scene->StartDrag(WallElement());
    TElementEx& preview = *scene->DragElement();
    EXPECT_FALSE(scene->PlaceInWall(500, Top()));
    EXPECT_TRUE(scene->PlaceInWall(500, Top() - 3));  // in the top wall
    EXPECT_FALSE(preview.colliding);
    // Inside the room it is misplaced: MovePreview says so through its result and the flag.
    EXPECT_TRUE(scene->MovePreview(500, 400));
    EXPECT_TRUE(preview.colliding);
    EXPECT_FALSE(scene->MovePreview(500, Top() - 3));
    EXPECT_FALSE(preview.colliding);
    // Beyond the outer outline the move is refused.
    EXPECT_FALSE(scene->PlaceInWall(500, 2));
    EXPECT_TRUE(preview.colliding);
}

TEST_F(PlacementTest, DropTakesThePreviewsPlaceAndAttachesWallElements) {
    scene->StartDrag(WallElement());
    scene->SnapPreviewToWall();
    scene->PlaceInWall(500, Top());
    scene->PlaceInWall(500, Top() - 2);
    TElementEx* door = scene->AddElement(WallElement(), true);
    EXPECT_EQ(door->x, 500);
    EXPECT_EQ(door->y, Top() - 2);
    EXPECT_EQ(door->angle, scene->DragElement()->angle);
    EXPECT_EQ(scene->WallOfElement(door), scene->Walls()->SegmentAt(0));
    EXPECT_EQ(scene->Walls()->SegmentAt(0)->elements.Count(), 1);
    scene->EndDrag();
    // Attaching again changes nothing; a move into the right wall lists it there instead.
    scene->AttachToWalls(door);
    EXPECT_EQ(scene->Walls()->SegmentAt(0)->elements.Count(), 1);
    scene->RedrawPlan();
    door->x = static_cast<float>(Right() + 1);
    door->y = 400;
    door->SetAngle(270);
    scene->RedrawPlan();
    scene->AttachToWalls(door);
    EXPECT_EQ(scene->Walls()->SegmentAt(0)->elements.Count(), 0);
    EXPECT_EQ(scene->WallOfElement(door), scene->Walls()->SegmentAt(1));
    EXPECT_FALSE(scene->IsMisplaced(door));
    // Deleting it takes it out of the wall.
    scene->Select(door);
    scene->DeleteElement(door);
    EXPECT_EQ(scene->Selected(), nullptr);
    EXPECT_EQ(scene->Walls()->SegmentAt(1)->elements.Count(), 0);
    EXPECT_TRUE(scene->PlacedElements().empty());
}

TEST_F(PlacementTest, MoveElementSlidesAlongAWallAndAColliderMovesFreely) {
    TElementEx* element = Place(Ordinary(), 400, 400);
    const int left = Left() + 3 - Box(*element).left;  // 3 pixels from the left wall
    EXPECT_TRUE(scene->MoveElement(element, left, 0));
    element->modelDirty = false;
    EXPECT_FALSE(scene->MoveElement(element, -10, 15));
    EXPECT_EQ(element->x, 400 + left);
    EXPECT_EQ(element->y, 415);
    EXPECT_TRUE(element->modelDirty);
    EXPECT_EQ(Box(*element).left, Left() + 3);
    // A colliding element is never blocked: it can always be moved out of its bad place.
    element->colliding = true;
    EXPECT_TRUE(scene->MoveElement(element, -10, 0));
    EXPECT_EQ(element->x, 390 + left);
    EXPECT_TRUE(scene->IsMisplaced(element));
    element->colliding = false;
    EXPECT_TRUE(scene->MoveElement(element, 60, 0));
    EXPECT_FALSE(scene->IsMisplaced(element));
}

TEST_F(PlacementTest, ElementsBlockEachOtherUnlessChecksAreOff) {
    TElementEx* a = Place(Ordinary(), 400, 400);
    TElementEx* b = Place(Ordinary(), 400 + Box(*a).right - Box(*a).left + 2, 400);
    EXPECT_FALSE(scene->CollidesWithElements(a));
    EXPECT_FALSE(scene->MoveElement(a, 10, 5));
    EXPECT_EQ(a->x, 400);
    EXPECT_EQ(a->y, 405);
    scene->collisionChecksActive = false;
    EXPECT_TRUE(scene->MoveElement(a, 10, 0));
    EXPECT_EQ(a->x, 410);
    EXPECT_TRUE(scene->CollidesWithElements(a));
    EXPECT_TRUE(scene->CollidesWithElements(b));
}

TEST_F(PlacementTest, RugsNeverBlockAndAreNeverTested) {
    TElementEx* rug = Place(Rug(), 500, 400);
    TElementEx* element = Place(Ordinary(), 300, 400);
    const int dx = 500 - 300;
    EXPECT_TRUE(scene->MoveElement(element, dx, 0));
    EXPECT_EQ(element->x, 500);
    EXPECT_FALSE(scene->CollidesWithElements(element));
    // The rug itself is tested against others when it moves.
    EXPECT_TRUE(scene->CollidesWithElements(rug));
}

TEST(HeightRule, Cases) {
    struct Case {
        const char* what;
        float sElevation, sHeight, pElevation, pHeight;
        bool conflict;
    } cases[] = {
        {"same elevation, one much lower", 0, 300, 0, 2000, true},
        {"base unit under a hanging cabinet", 0, 800, 1400, 700, false},
        {"base unit reaching just to the cabinet's underside", 0, 1400, 1400, 700, false},
        {"base unit reaching into the cabinet", 0, 1500, 1400, 700, true},
        {"cabinet whose underside is at the base's top", 800, 700, 0, 800, true},
        {"different elevations, equal tops", 0, 1500, 800, 700, false},
        {"cabinet in the middle of a tall one", 800, 400, 0, 2000, true},
    };
    for (const Case& c : cases) {
        TElementEx s(nullptr), p(nullptr);
        s.elevation = c.sElevation;
        s.height = c.sHeight;
        p.elevation = c.pElevation;
        p.height = c.pHeight;
        EXPECT_EQ(TObjectsManager::HeightConflict(s, p), c.conflict) << c.what;
    }
}

TEST_F(PlacementTest, HeightRuleDecidesOverlappingElements) {
    struct Case {
        float elevation;
        bool collides;
    } cases[] = {{0, true}, {800, true}, {801, false}, {1500, false}};
    for (const Case& c : cases) {
        TElementEx* base = Place(Ordinary(), 400, 400);
        base->height = 800;
        TElementEx* cabinet = Place(Ordinary(), 410, 400);
        cabinet->elevation = c.elevation;
        cabinet->height = 700;
        EXPECT_EQ(scene->CollidesWithElements(cabinet), c.collides) << "cabinet at " << c.elevation;
        // A move against the base is refused exactly when they conflict.
        EXPECT_EQ(scene->MoveElement(cabinet, -5, 0), !c.collides) << "cabinet at " << c.elevation;
        scene->DeleteElement(cabinet);
        scene->DeleteElement(base);
    }
}

TEST_F(PlacementTest, TurnsToTheNearestWallOnlyWhenNoOtherIsWithin30Pixels) {
    TElementEx* element = Place(Ordinary(), 500, 400);
    // In the middle every wall is as near.
    EXPECT_FALSE(scene->SnapToWall(element));
    element->x = 510;
    EXPECT_FALSE(scene->SnapToWall(element));
    // Near the right wall (at 90 degrees) it turns to 270, near the top (0) to 0.
    element->x = static_cast<float>(Right() - 60);
    element->modelDirty = false;
    EXPECT_TRUE(scene->SnapToWall(element));
    EXPECT_EQ(element->angle, 270);
    EXPECT_TRUE(element->modelDirty);
    EXPECT_FALSE(scene->SnapToWall(element));  // already so
    element->x = 500;
    element->y = static_cast<float>(Top() + 60);
    EXPECT_TRUE(scene->SnapToWall(element));
    EXPECT_EQ(element->angle, 0);
    // The preview likewise.
    scene->StartDrag(Ordinary());
    EXPECT_FALSE(scene->SnapPreviewToWall());  // no position yet
    scene->PlaceFree(Right() - 60, 400);
    EXPECT_TRUE(scene->SnapPreviewToWall());
    EXPECT_EQ(scene->DragElement()->angle, 270);
}

TEST_F(PlacementTest, HitTestAndSelection) {
    TElementEx* first = Place(Ordinary(), 300, 300);
    TElementEx* second = Place(Ordinary(), 600, 500);
    const PlanRect box = Box(*second);
    int hx = -1, hy = -1;
    for (int y = box.top; y < box.bottom && hx < 0; ++y)
        for (int x = box.left; x < box.right && hx < 0; ++x)
            if (second->HitTest(x, y)) hx = x, hy = y;
    ASSERT_GE(hx, 0);
    EXPECT_EQ(scene->ElementAt(hx, hy), second);
    EXPECT_EQ(scene->ElementAt(5, 5), nullptr);
    scene->Select(first);
    EXPECT_TRUE(first->selected);
    scene->Select(second);
    EXPECT_FALSE(first->selected);
    EXPECT_EQ(scene->Selected(), second);
    scene->DeselectAll();
    EXPECT_FALSE(second->selected);
    EXPECT_EQ(scene->Selected(), nullptr);
}

}  // namespace
}  // namespace ardelio::testing
