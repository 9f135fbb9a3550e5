/*
 * Exercises the room-shape editor dialog through its fields, shape images, database list and
 * buttons. It checks the entered sizes, the corners and walls of the draft room, the focus and
 * text colours, and the dialog's result. The fixture gives the editor two databases, with only the
 * first flagged and set as chosenDatabase, and shows it before each test. Tests act as a user
 * would, with setText, key and mouse clicks, and read back field text, palette colour, focus and
 * draft geometry. Standalone tests cover first-room mode, where Cancel is hidden and only OK ends
 * the dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <vector>

#include "app/RoomEditor.h"
#include "app/UiSupport.h"
#include "catalogue/DatabaseList.h"

namespace ardelio {
namespace {

using Entries = std::array<int, 5>;

// An editor as the new-room command shows it, with two databases, the first one active.
class RoomEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pointers that AddEntry returns are kept so that later tests can compare
        // chosenDatabase against them.
        first_ = databases_.AddEntry();
        first_->displayName = "Meble kuchenne";
        second_ = databases_.AddEntry();
        second_->displayName = "Elementy wyposażenia wnętrz";
        editor_.chosenDatabase = first_;
        // The third member of each entry flags the active database, which the list later marks
        // with the chosen icon and selects.
        editor_.SetDatabases({{first_->displayName, first_, true}, {second_->displayName, second_, false}});
        editor_.show();
        // Lets the show and first layout run before the tests assert on size, focus and the
        // preview pixmap.
        QApplication::processEvents();
    }
    // done(0) ends the dialog with result 0, so no test leaves it open.
    void TearDown() override { editor_.done(0); }

    // The editor sets this colour to red for an empty or zero field and to dark blue otherwise, as
    // the tests below show.
    QColor TextColour(int field) const { return editor_.Field(field)->palette().color(QPalette::Text); }
    QString Text(int field) const { return editor_.Field(field)->text(); }
    // Corners are ten times the entered values: a side of 450 gives a corner at 4500.
    std::vector<IntPoint> Corners() const { return editor_.Draft().Corners(); }

    TListaBaz databases_;
    TParametryBaz* first_ = nullptr;
    TParametryBaz* second_ = nullptr;
    TWallsEditor1 editor_;
};

TEST_F(RoomEditorTest, OpensWithTheRectangleOfItsDefaultsAndTheCaretInC) {
    EXPECT_EQ(editor_.windowTitle(), UiText(1));
    EXPECT_EQ(editor_.size(), QSize(591, 386));
    EXPECT_EQ(editor_.Preview()->pixmap().size(), QSize(194, 194));
    // Shape 0 is the plain rectangle, with three visible fields A, B and C defaulting to 450, 450
    // and 0.
    EXPECT_EQ(editor_.Shape(), 0);
    EXPECT_EQ(Text(0), "450");
    EXPECT_EQ(Text(1), "450");
    EXPECT_EQ(Text(2), "0");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(editor_.Field(i)->isHidden(), i >= 3) << i;
    // Filling C with "0" marks it under the earlier shape; the last rebuild makes it navy but
    // leaves the caret where it went.
    EXPECT_EQ(editor_.focusWidget(), editor_.Field(2));
    // All three visible fields end dark blue even though C holds 0.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TextColour(i), QColor(Qt::darkBlue)) << i;
    // The walls lie 150 off the 0 to 4500 corners on both axes: the first starts at 150,150 and
    // the third at 4650,4650.
    const auto walls = editor_.Draft().Walls();
    ASSERT_EQ(walls.size(), 4u);
    EXPECT_EQ(walls[0].start, (DoublePoint{150, 150}));
    EXPECT_EQ(walls[2].start, (DoublePoint{4650, 4650}));
}

// Clicking a shape image must reset the fields to that shape's defaults and rebuild the draft.
// Shape 0 comes last, so the loop also checks the return to the rectangle after shapes with more
// fields.
TEST_F(RoomEditorTest, EachShapeTakesItsDefaultsAndShowsItsFields) {
    struct Case {
        int shape;
        int fields;
        Entries defaults;
        std::vector<IntPoint> corners;
    };
    // For shape 1 the top-right cut starts at x = C·10 = 2500 and reaches down to y = (B − D)·10 =
    // 2000. For shape 2 a bay of depth C·10 = 1000 runs from x = E·10 = 1500 to 3500. For shape 3
    // a notch of depth 1000 runs from x = 2000 to 4000.
    const std::vector<Case> cases = {
        {1,
         4,
         {450, 450, 250, 250, 0},
         {{0, 0}, {2500, 0}, {2500, 2000}, {4500, 2000}, {4500, 4500}, {0, 4500}}},
        {2,
         5,
         {500, 300, 100, 200, 150},
         {{0, 0},
          {5000, 0},
          {5000, 3000},
          {3500, 3000},
          {3500, 4000},
          {1500, 4000},
          {1500, 3000},
          {0, 3000}}},
        {3,
         5,
         {500, 500, 100, 100, 200},
         {{0, 0},
          {5000, 0},
          {5000, 5000},
          {4000, 5000},
          {4000, 4000},
          {2000, 4000},
          {2000, 5000},
          {0, 5000}}},
        {0, 3, {450, 450, 0, 0, 0}, {{0, 0}, {4500, 0}, {4500, 4500}, {0, 4500}}},
    };
    for (const Case& c : cases) {
        QTest::mouseClick(editor_.ShapeImage(c.shape), Qt::LeftButton);
        EXPECT_EQ(editor_.Shape(), c.shape);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(editor_.Field(i)->isHidden(), i >= c.fields) << c.shape << " field " << i;
            if (i < c.fields) {
                EXPECT_EQ(Text(i), QString::number(c.defaults[i])) << c.shape << " field " << i;
            }
        }
        EXPECT_EQ(Corners(), c.corners) << c.shape;
        // Every shape has one wall per corner.
        EXPECT_EQ(editor_.Draft().Walls().size(), c.corners.size()) << c.shape;
    }
}

// A C that does not fit the rectangle is lowered by the editor; shownC is the value left in the
// field afterwards.
TEST_F(RoomEditorTest, ARectanglesCutThatDoesNotFitIsCorrected) {
    struct Case {
        const char *a, *b, *c;
        QString shownC;
        IntPoint firstCorner, lastCorner;
        std::size_t walls;
    };
    // With B = 300, a C of 300 shows as 285 and the cut moves to 2850 on both edges, giving five
    // corners. A C of 50 fits and stays. A cleared C gives the four corners of the plain
    // rectangle.
    const std::vector<Case> cases = {
        {"450", "300", "300", "285", {2850, 0}, {0, 2850}, 5},
        {"450", "450", "50", "50", {500, 0}, {0, 500}, 5},
        {"450", "450", "", "", {0, 0}, {0, 4500}, 4},  // a cleared C: the plain rectangle
    };
    for (const Case& c : cases) {
        editor_.Field(0)->setText(c.a);
        editor_.Field(1)->setText(c.b);
        editor_.Field(2)->setText(c.c);
        EXPECT_EQ(Text(2), c.shownC) << c.c;
        ASSERT_EQ(Corners().size(), c.walls) << c.c;
        EXPECT_EQ(Corners().front(), c.firstCorner) << c.c;
        EXPECT_EQ(Corners().back(), c.lastCorner) << c.c;
        if (c.shownC != "285") {
            EXPECT_EQ(TextColour(2), QColor(Qt::darkBlue)) << c.c;
        }
    }
    // A cleared C in a rectangle of zero sides is corrected to 0, never below.
    editor_.Field(0)->setText("");
    editor_.Field(2)->setText("5");
    EXPECT_EQ(Text(2), "0");
}

TEST_F(RoomEditorTest, TheKeyFilterLetsOnlyDigitsAndBackspaceIn) {
    QLineEdit* a = editor_.Field(0);
    a->setFocus();
    // All text is selected, so the first typed key replaces the current value.
    a->selectAll();
    // The letter and the minus sign are dropped; only the digits arrive.
    QTest::keyClicks(a, "1x2-3");
    EXPECT_EQ(a->text(), "123");
    QTest::keyClick(a, Qt::Key_Backspace);
    EXPECT_EQ(a->text(), "12");
    QTest::keyClicks(a, "a");
    EXPECT_EQ(a->text(), "12");
    QTest::keyClicks(a, "345");
    EXPECT_EQ(a->text(), "123");  // three characters at most
    // Enter is no digit either: it neither goes in nor closes the editor (OK is no default button).
    QTest::keyClick(a, Qt::Key_Return);
    QTest::keyClick(a, Qt::Key_Enter);
    EXPECT_TRUE(editor_.isVisible());
    // result() is still 0, so neither key accepted the dialog.
    EXPECT_EQ(editor_.result(), 0);
    EXPECT_EQ(a->text(), "123");
}

// An empty or zero field turns red and takes the focus. Entering a nonzero value turns it dark
// blue again.
TEST_F(RoomEditorTest, AClearedFieldTurnsRedAndTakesTheFocus) {
    QLineEdit* a = editor_.Field(0);
    a->setText("");
    EXPECT_EQ(TextColour(0), QColor(Qt::red));
    EXPECT_EQ(editor_.focusWidget(), a);
    // The last of several zero fields keeps the focus.
    editor_.Field(1)->setText("0");
    EXPECT_EQ(editor_.focusWidget(), editor_.Field(1));
    a->setText("300");
    EXPECT_EQ(TextColour(0), QColor(Qt::darkBlue));
    // B stays red because it still holds 0 after A is fixed.
    EXPECT_EQ(TextColour(1), QColor(Qt::red));
}

// Clearing E under shape 2 focuses it. Switching to shape 1, which hides E, must move the focus
// away and rebuild with shape 1's defaults, so the hidden empty value does not stop the six-wall
// room.
TEST_F(RoomEditorTest, AHiddenZeroFieldTakesNoFocusAndTheRoomIsStillBuilt) {
    QTest::mouseClick(editor_.ShapeImage(2), Qt::LeftButton);
    editor_.Field(4)->setText("");  // E cleared under the bay
    EXPECT_EQ(editor_.focusWidget(), editor_.Field(4));
    QTest::mouseClick(editor_.ShapeImage(1), Qt::LeftButton);
    EXPECT_TRUE(editor_.Field(4)->isHidden());
    EXPECT_NE(editor_.focusWidget(), editor_.Field(4));
    EXPECT_EQ(editor_.Draft().Walls().size(), 6u);
    EXPECT_EQ(editor_.Entries(), (Entries{450, 450, 250, 250, 0}));
}

// The list sorts by caption, so the second database shows first. A double-click moves the chosen
// icon to it, and OK writes it into chosenDatabase.
TEST_F(RoomEditorTest, DoubleClickChoosesTheDatabaseThatOkReturns) {
    QListWidget* list = editor_.DatabaseList();
    ASSERT_EQ(list->count(), 2);
    // Sorted by caption; the active database has the chosen icon and is selected.
    EXPECT_EQ(list->item(0)->text(), QString::fromStdString(second_->displayName));
    EXPECT_EQ(TWallsEditor1::IconOf(list->item(1)), 1);
    EXPECT_EQ(list->currentItem(), list->item(1));

    list->setCurrentItem(list->item(0));
    // Emitting the signal stands in for a real double-click without computing item geometry.
    emit list->itemDoubleClicked(list->item(0));
    EXPECT_EQ(TWallsEditor1::IconOf(list->item(0)), 1);
    EXPECT_EQ(TWallsEditor1::IconOf(list->item(1)), 0);
    QTest::mouseClick(editor_.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(editor_.Cancelled());
    EXPECT_EQ(editor_.chosenDatabase, second_);
}

// OK without a double-click keeps the active database. In bare no entry is flagged, so
// chosenDatabase keeps the caller's second_, even though second_ is not in its list.
TEST_F(RoomEditorTest, OkWithoutChoiceKeepsTheActiveDatabaseAndWithoutIconsTheCallers) {
    QTest::mouseClick(editor_.OkButton(), Qt::LeftButton);
    EXPECT_EQ(editor_.chosenDatabase, first_);

    TWallsEditor1 bare;
    bare.chosenDatabase = second_;
    bare.SetDatabases({{first_->displayName, first_, false}});
    bare.show();
    QTest::mouseClick(bare.OkButton(), Qt::LeftButton);
    EXPECT_EQ(bare.chosenDatabase, second_);
}

TEST_F(RoomEditorTest, CancelLeavesItCancelled) {
    EXPECT_FALSE(editor_.CancelButton()->isHidden());
    QTest::mouseClick(editor_.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(editor_.isVisible());
    EXPECT_TRUE(editor_.Cancelled());
}

// In first-room mode, close(), Escape and reject() all leave the editor open; only OK hides it and
// accepts.
TEST(RoomEditorFirstRoom, OnlyOkClosesIt) {
    TWallsEditor1 editor;
    editor.SetFirstRoom();
    editor.show();
    QApplication::processEvents();
    EXPECT_TRUE(editor.CancelButton()->isHidden());
    // close() returns false because the close is refused.
    EXPECT_FALSE(editor.close());
    QTest::keyClick(&editor, Qt::Key_Escape);
    editor.reject();
    EXPECT_TRUE(editor.isVisible());
    QTest::mouseClick(editor.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.Cancelled());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

// The timer fires inside exec()'s modal loop. The first two reject() calls are ignored, so the
// loop ends only on the third tick's OK, which leaves attempts at 3.
TEST(RoomEditorFirstRoom, ModalRunEndsOnlyByOk) {
    TWallsEditor1 editor;
    editor.SetFirstRoom();
    int attempts = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Ticks that arrive after OK hid the editor, but before exec returns, do nothing.
        if (!editor.isVisible()) return;
        if (++attempts < 3)
            editor.reject();
        else
            editor.OkButton()->click();
    });
    timer.start(10);
    editor.exec();
    EXPECT_EQ(attempts, 3);
    EXPECT_FALSE(editor.Cancelled());
}

// Each control that ActionableControls returns must carry an accessible name; the object name
// identifies any failure.
TEST(RoomEditorControls, EveryControlHasAnAccessibleName) {
    TWallsEditor1 editor;
    for (QWidget* control : ActionableControls(&editor))
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
}

}  // namespace
}  // namespace ardelio
