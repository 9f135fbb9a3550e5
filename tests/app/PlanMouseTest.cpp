// The mouse on the plan: pressing, dragging past the threshold, releasing where an element fits
// or not, turning with the right button, and dropping elements dragged from the catalogue list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <memory>

#include "AppTestSupport.h"
#include "app/CatalogueMime.h"
#include "app/PlanWidget.h"
#include "catalogue/DatabaseList.h"
#include "catalogue/ElemBase.h"
#include "scene/DesignController.h"
#include "scene/ObjectsManager.h"

namespace ardelio {
namespace {

// A move of the pointer as the window system reports it, with the buttons held.
void Move(QWidget* widget, QPoint at, Qt::MouseButtons buttons = Qt::NoButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

class PlanMouse : public ::testing::Test {
protected:
    void SetUp() override {
        if (!data.Available()) GTEST_SKIP() << "the sample catalogue was not generated";
        design = std::make_unique<Design>(DesignServices{&databases, nullptr});
        controller = std::make_unique<DesignController>(*design);
        ASSERT_TRUE(controller->UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
        plan = std::make_unique<PlanWidget>(*design, *controller);
        plan->resize(900, 700);
        plan->show();
        QApplication::processEvents();
        plan->EnsureSurface();
        ASSERT_TRUE(controller->NewRoom(0, {450, 450, 0, 0, 0}).Succeeded());
        plan->RedrawPlan();
    }

    TObjectsManager& Scene() { return design->Scene(); }

    // The catalogue element of that kind standing on the floor, at least minWidth wide.
    int IdOfKind(int kind, float minWidth = 0) {
        for (TElement* element : design->ElementsCatalogue()->Elements()) {
            const TElementDaneBazowe& d = *element->BaseData();
            if (d.placementKind == kind && !d.restsOnOthers && element->PlanPicture() &&
                d.width >= minWidth && d.width <= 1400 && d.depth <= 1000 &&
                (kind == kPlacementInWall || d.mountingHeight == 0))
                return d.ID;
        }
        ADD_FAILURE() << "no element of kind " << kind;
        return -1;
    }

    // The room's inner corner is at (thickness, thickness); the room is 4500 mm square.
    double Inner() const { return design->Plan().thickness; }
    RoomPoint Centre() const { return {Inner() + 2250, Inner() + 2250}; }

    int Place(int id, RoomPoint at, float angle = 0) {
        const OperationResult placed = controller->PlaceElement({id, at, angle, {}, false});
        EXPECT_TRUE(placed.Succeeded()) << placed.reason;
        plan->RedrawPlan();
        return placed.value;
    }

    RoomPoint Position(int number) const {
        RoomPoint at;
        EXPECT_TRUE(design->ElementPosition(number, at));
        return at;
    }
    QPoint PixelOf(int number) {
        const TElementEx* element = design->Element(number);
        return {static_cast<int>(std::lround(element->x)), static_cast<int>(std::lround(element->y))};
    }

    test::ScopedConfigDir config;
    test::ScopedDataRoot data;
    TListaBaz databases;
    std::unique_ptr<Design> design;
    std::unique_ptr<DesignController> controller;
    std::unique_ptr<PlanWidget> plan;
};

// A press followed by a move: under 3 pixels along both axes nothing moves; 3 pixels along either
// axis move by the whole 3 pixels. Press, moves and release make one undo step.
TEST_F(PlanMouse, APressMovesAnElementOnlyFromThreePixelsOn) {
    const int number = Place(IdOfKind(0), Centre());
    struct Case {
        QPoint step;
        bool moves;
    };
    for (const Case& c : {Case{{2, 0}, false}, Case{{0, 2}, false}, Case{{-2, 2}, false}, Case{{3, 0}, true},
                          Case{{0, 3}, true}, Case{{-3, 0}, true}, Case{{0, -3}, true}, Case{{3, 3}, true}}) {
        const QPoint start = PixelOf(number);
        const float x = design->Element(number)->x, y = design->Element(number)->y;
        const int steps = design->StepsDone();
        QTest::mousePress(plan.get(), Qt::LeftButton, {}, start);
        EXPECT_TRUE(plan->HoldsElement());
        EXPECT_EQ(design->Selection(), (SurfaceRef{SurfaceKind::Element, number, -1, {}}));
        Move(plan.get(), start + c.step, Qt::LeftButton);
        EXPECT_FLOAT_EQ(design->Element(number)->x, x + (c.moves ? c.step.x() : 0))
            << c.step.x() << "," << c.step.y();
        EXPECT_FLOAT_EQ(design->Element(number)->y, y + (c.moves ? c.step.y() : 0))
            << c.step.x() << "," << c.step.y();
        QTest::mouseRelease(plan.get(), Qt::LeftButton, {}, start + c.step);
        EXPECT_FALSE(plan->HoldsElement());
        EXPECT_EQ(design->StepsDone(), steps + (c.moves ? 1 : 0));
    }
    // Once past the threshold, every move counts, small ones too.
    const QPoint start = PixelOf(number);
    const float x = design->Element(number)->x;
    QTest::mousePress(plan.get(), Qt::LeftButton, {}, start);
    Move(plan.get(), start + QPoint(4, 0), Qt::LeftButton);
    Move(plan.get(), start + QPoint(5, 0), Qt::LeftButton);
    Move(plan.get(), start + QPoint(6, 0), Qt::LeftButton);
    QTest::mouseRelease(plan.get(), Qt::LeftButton, {}, start + QPoint(6, 0));
    EXPECT_FLOAT_EQ(design->Element(number)->x, x + 6);
    // The whole drag is taken back at once.
    ASSERT_TRUE(controller->Undo().Succeeded());
    EXPECT_FLOAT_EQ(design->Element(number)->x, x);
}

TEST_F(PlanMouse, PressesOnAnEmptyPlanDoNothing) {
    const QPoint middle(plan->width() / 2, plan->height() / 2);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mousePress(plan.get(), button, {}, middle);
        Move(plan.get(), middle + QPoint(20, 20), button);
        QTest::mouseRelease(plan.get(), button, {}, middle + QPoint(20, 20));
    }
    EXPECT_FALSE(plan->HoldsElement());
    EXPECT_EQ(design->Selection().kind, SurfaceKind::None);
    EXPECT_EQ(design->StepsDone(), 0);
    EXPECT_FALSE(design->Unsaved());
}

TEST_F(PlanMouse, ARightClickTurnsTheSelectedElementByFifteenDegrees) {
    const int number = Place(IdOfKind(0), Centre());
    const QPoint at = PixelOf(number);
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, at);
    for (float angle : {15.0f, 30.0f, 45.0f}) {
        QTest::mouseClick(plan.get(), Qt::RightButton, {}, at);
        EXPECT_FLOAT_EQ(design->Element(number)->angle, angle);
        EXPECT_FALSE(plan->HoldsElement());
    }
    // A right click with nothing selected turns nothing.
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(plan.get(), Qt::RightButton, {}, at);
    EXPECT_FLOAT_EQ(design->Element(number)->angle, 45.0f);
}

TEST_F(PlanMouse, DoorsAndWindowsAreNeverTurned) {
    const OperationResult placed = controller->PlaceInWall({IdOfKind(kPlacementInWall), 0, 2250, {}, false});
    ASSERT_TRUE(placed.Succeeded()) << placed.reason;
    plan->RedrawPlan();
    const int number = placed.value;
    const QPoint at = PixelOf(number);
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, at);
    ASSERT_EQ(design->Selection().element, number);
    const float angle = design->Element(number)->angle;
    const int steps = design->StepsDone();
    QTest::mouseClick(plan.get(), Qt::RightButton, {}, at);
    EXPECT_FLOAT_EQ(design->Element(number)->angle, angle);
    EXPECT_EQ(design->StepsDone(), steps);
    EXPECT_FALSE(plan->HoldsElement());
}

// A wide element along a wall, turned into it: it stays on the pointer, and a release where it is
// still misplaced keeps it there; released inside the room it is let go.
TEST_F(PlanMouse, ATurnIntoAWallHoldsTheElementUntilItIsReleasedWhereItFits) {
    const int id = IdOfKind(0, 900);
    const TElementDaneBazowe& data = *design->ElementsCatalogue()->FindElement(id)->BaseData();
    const int number = Place(id, {Centre().x, Inner() + data.depth / 2 + 20});
    const QPoint at = PixelOf(number);
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(plan->HoldsElement());
    const int steps = design->StepsDone();
    const RoomPoint before = Position(number);
    QTest::mousePress(plan.get(), Qt::RightButton, {}, at);
    EXPECT_FLOAT_EQ(design->Element(number)->angle, 15.0f);
    ASSERT_TRUE(Scene().IsMisplaced(design->Element(number)));
    EXPECT_TRUE(design->Element(number)->colliding);
    EXPECT_TRUE(plan->HoldsElement());
    // The right button's release is no second turn.
    QTest::mouseRelease(plan.get(), Qt::RightButton, {}, at);
    EXPECT_FLOAT_EQ(design->Element(number)->angle, 15.0f);
    EXPECT_TRUE(plan->HoldsElement());
    // A left click where it is still misplaced does not let it go.
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(plan->HoldsElement());
    // It follows the pointer with no button held, into the room.
    const float y = design->Element(number)->y;
    Move(plan.get(), at + QPoint(0, 40));
    EXPECT_FLOAT_EQ(design->Element(number)->y, y + 40);
    EXPECT_FALSE(Scene().IsMisplaced(design->Element(number)));
    QTest::mouseClick(plan.get(), Qt::LeftButton, {}, at + QPoint(0, 40));
    EXPECT_FALSE(plan->HoldsElement());
    EXPECT_FALSE(design->Element(number)->colliding);
    // Let go, it no longer follows.
    Move(plan.get(), at + QPoint(0, 80));
    EXPECT_FLOAT_EQ(design->Element(number)->y, y + 40);
    // The turn and the drag that freed it are one undo step.
    EXPECT_EQ(design->StepsDone(), steps + 1);
    ASSERT_TRUE(controller->Undo().Succeeded());
    EXPECT_FLOAT_EQ(design->Element(number)->angle, 0.0f);
    EXPECT_NEAR(Position(number).y, before.y, 0.01);
}

// An element dragged from the list: the preview follows the pointer, the drop places it there and
// selects it, as one undo step; the preview stays while the pointer is off the plan, until the drag ends.
TEST_F(PlanMouse, AnElementDroppedFromTheListIsPlacedWhereItWasDropped) {
    const int id = IdOfKind(0);
    const std::unique_ptr<QMimeData> payload = CatalogueMimeData(kElementMimeType, id);
    const QPoint centre(plan->width() / 2, plan->height() / 2);
    for (bool free : {false, true}) {
        const int before = design->ElementNumbers();
        const int steps = design->StepsDone();
        const Qt::KeyboardModifiers modifiers = free ? Qt::ControlModifier : Qt::NoModifier;
        const QPoint at = centre + QPoint(free ? 80 : -80, 0);
        QDragEnterEvent enter(at, Qt::CopyAction, payload.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(plan.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        EXPECT_TRUE(plan->ShowsDropPreview());
        QDragMoveEvent move(at, Qt::CopyAction, payload.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(plan.get(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, payload.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(plan.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(plan->ShowsDropPreview());
        EXPECT_EQ(Scene().DragElement(), nullptr);
        ASSERT_EQ(design->ElementNumbers(), before + 1);
        EXPECT_EQ(design->Selection(), (SurfaceRef{SurfaceKind::Element, before, -1, {}}));
        EXPECT_NEAR(design->Element(before)->x, at.x(), 1.0);
        EXPECT_NEAR(design->Element(before)->y, at.y(), 1.0);
        EXPECT_EQ(design->StepsDone(), steps + 1);
    }
    // A drag that leaves the plan keeps its preview until the drag ends; it places nothing.
    const int before = design->ElementNumbers();
    QDragEnterEvent enter(centre, Qt::CopyAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &enter);
    EXPECT_TRUE(plan->ShowsDropPreview());
    QDragLeaveEvent leave;
    QApplication::sendEvent(plan.get(), &leave);
    EXPECT_TRUE(plan->ShowsDropPreview());
    EXPECT_NE(Scene().DragElement(), nullptr);
    plan->EndDropPreview();
    EXPECT_FALSE(plan->ShowsDropPreview());
    EXPECT_EQ(Scene().DragElement(), nullptr);
    EXPECT_EQ(design->ElementNumbers(), before);
}

// Without Ctrl an element dropped near a wall turns to face it; with Ctrl it keeps its angle.
TEST_F(PlanMouse, CtrlPlacesFreelyWithoutTurningToTheNearestWall) {
    const int id = IdOfKind(0);
    const std::unique_ptr<QMimeData> payload = CatalogueMimeData(kElementMimeType, id);
    double px = 0, py = 0;
    design->Plan().ToPlan({Inner() + 500, Centre().y}, px, py);
    for (bool free : {false, true}) {
        const QPoint at(static_cast<int>(px), static_cast<int>(py) + (free ? 120 : -120));
        const Qt::KeyboardModifiers modifiers = free ? Qt::ControlModifier : Qt::NoModifier;
        QDragEnterEvent enter(at, Qt::CopyAction, payload.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(plan.get(), &enter);
        for (int step = 1; step <= 3; ++step) {
            QDragMoveEvent move(at + QPoint(step, 0), Qt::CopyAction, payload.get(), Qt::LeftButton,
                                modifiers);
            QApplication::sendEvent(plan.get(), &move);
        }
        QDropEvent drop(QPointF(at + QPoint(3, 0)), Qt::CopyAction, payload.get(), Qt::LeftButton, modifiers);
        QApplication::sendEvent(plan.get(), &drop);
        ASSERT_TRUE(drop.isAccepted()) << (free ? "with Ctrl" : "without Ctrl");
        const TElementEx* placed = design->Element(design->ElementNumbers() - 1);
        if (free)
            EXPECT_FLOAT_EQ(placed->angle, 0.0f);
        else
            EXPECT_NE(placed->angle, 0.0f);
    }
}

TEST_F(PlanMouse, ADoorDroppedNearAWallStandsInIt) {
    const int id = IdOfKind(kPlacementInWall);
    const std::unique_ptr<QMimeData> payload = CatalogueMimeData(kElementMimeType, id);
    // Over the top wall, in the middle.
    double px = 0, py = 0;
    design->Plan().ToPlan({Centre().x, Inner() - 75}, px, py);
    const QPoint at(static_cast<int>(px), static_cast<int>(py));
    QDragEnterEvent enter(at, Qt::CopyAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    bool allowed = false;
    for (int step = 0; step < 3; ++step) {
        QDragMoveEvent move(at + QPoint(step, 0), Qt::CopyAction, payload.get(), Qt::LeftButton,
                            Qt::NoModifier);
        QApplication::sendEvent(plan.get(), &move);
        allowed = move.isAccepted();
    }
    ASSERT_TRUE(allowed);
    QDropEvent drop(QPointF(at + QPoint(2, 0)), Qt::CopyAction, payload.get(), Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(plan.get(), &drop);
    ASSERT_EQ(design->ElementNumbers(), 1);
    TElementEx* door = design->Element(0);
    EXPECT_FALSE(Scene().IsMisplaced(door));
    EXPECT_EQ(Scene().WallOfElement(door), Scene().Walls()->SegmentAt(0));
}

TEST_F(PlanMouse, DragsOfWhatIsNoElementAreRefused) {
    const QPoint centre(plan->width() / 2, plan->height() / 2);
    for (const QByteArray& bytes : {QByteArray("-5"), QByteArray("abc"), QByteArray("999999")}) {
        QMimeData payload;
        payload.setData(kElementMimeType, bytes);
        QDragEnterEvent enter(centre, Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(plan.get(), &enter);
        EXPECT_FALSE(enter.isAccepted()) << bytes.toStdString();
        EXPECT_FALSE(plan->ShowsDropPreview());
    }
    QMimeData text;
    text.setText("1");
    QDragEnterEvent enter(centre, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(plan.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_EQ(design->ElementNumbers(), 0);
}

}  // namespace
}  // namespace ardelio
