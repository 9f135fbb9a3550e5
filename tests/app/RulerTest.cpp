// The plan's rulers, drawn on Qt's offscreen platform and read back from a grab of the widget.

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "app/Ruler.h"

namespace ardelio {
namespace {

const QColor kNavy(0, 0, 128);

// A flat white ruler with navy ticks, as the main window sets them up.
struct Ruler {
    TRuler widget;
    explicit Ruler(int width, int height, TRulerOrientation orientation = TRulerOrientation::TicksFromTop) {
        widget.resize(width, height);
        widget.SetFlat(true);
        widget.SetBackColor(Qt::white);
        widget.SetRulerColor(kNavy);
        widget.SetRulerOrientation(orientation);
    }
    QImage Picture() { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

bool IsNavy(const QImage& picture, int x, int y) {
    return picture.pixelColor(x, y) == kNavy;
}

// The x of every navy pixel on row y.
std::vector<int> NavyColumns(const QImage& picture, int y) {
    std::vector<int> xs;
    for (int x = 0; x < picture.width(); ++x)
        if (IsNavy(picture, x, y)) xs.push_back(x);
    return xs;
}

// Pixels that are not the background colour.
int Drawn(const QImage& picture, const QColor& background) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += picture.pixelColor(x, y) != background;
    return n;
}

TEST(Ruler, Defaults) {
    TRuler ruler;
    EXPECT_FALSE(ruler.Flat());
    EXPECT_TRUE(ruler.Enabled());
    EXPECT_EQ(ruler.RulerOrientation(), TRulerOrientation::TicksFromTop);
    EXPECT_FLOAT_EQ(ruler.Scale(), 0.3f);
    EXPECT_EQ(ruler.origin, 0);
    EXPECT_EQ(ruler.minorStep, 100);
    EXPECT_EQ(ruler.majorStep, 500);
    EXPECT_EQ(ruler.tickMargin, 2);
    EXPECT_EQ(ruler.textMargin, 2);
    EXPECT_EQ(ruler.RangeStart(), -1);
    EXPECT_EQ(ruler.RangeEnd(), -1);
    EXPECT_EQ(ruler.rulerFont.family(), "Arial");
}

TEST(Ruler, ScaleOneTicksEvery100PixelsNumbersEvery500) {
    Ruler ruler(1200, 40);
    ruler.widget.SetScale(1);
    const QImage picture = ruler.Picture();
    // Just below the tick margin every tick shows, short and long alike.
    std::vector<int> expected;
    for (int x = 0; x < 1200; x += 100)
        expected.push_back(x);
    EXPECT_EQ(NavyColumns(picture, 3), expected);
    EXPECT_TRUE(NavyColumns(picture, 1).empty());  // the tick margin
    // Lower down only the long ticks reach, at 0, 500 and 1000, and their numbers are beneath.
    const int th = QFontMetrics(ruler.widget.rulerFont).boundingRect("0").height();
    const int longEnd = 40 - (2 + th + 1);
    EXPECT_EQ(NavyColumns(picture, longEnd - 3), (std::vector<int>{0, 500, 1000}));
    EXPECT_EQ(ruler.widget.BackBuffer().size(), QSize(1200, 40));
    auto textBelow = [&](int x) {
        for (int y = longEnd + 1; y < 40; ++y)
            for (int dx = -12; dx <= 12; ++dx)
                if (x + dx >= 0 && x + dx < 1200 && picture.pixelColor(x + dx, y) != Qt::white) return true;
        return false;
    };
    EXPECT_TRUE(textBelow(0));
    EXPECT_TRUE(textBelow(500));
    EXPECT_TRUE(textBelow(1000));
    EXPECT_FALSE(textBelow(300));
}

TEST(Ruler, HalfScaleTicksEvery50PixelsNumbersEvery250) {
    Ruler ruler(600, 40);
    ruler.widget.SetScale(0.5);
    const QImage picture = ruler.Picture();
    std::vector<int> ticks, longTicks;
    for (int x = 0; x < 600; x += 50)
        ticks.push_back(x);
    EXPECT_EQ(NavyColumns(picture, 3), ticks);
    const int th = QFontMetrics(ruler.widget.rulerFont).boundingRect("0").height();
    EXPECT_EQ(NavyColumns(picture, 40 - (2 + th + 1) - 3), (std::vector<int>{0, 250, 500}));
}

TEST(Ruler, OtherOrientations) {
    {
        // Ticks rise from the bottom edge; numbers along the top.
        Ruler ruler(1200, 40, TRulerOrientation::TicksFromBottom);
        ruler.widget.SetScale(1);
        const QImage picture = ruler.Picture();
        EXPECT_EQ(NavyColumns(picture, 35).size(), 12u);
        EXPECT_TRUE(NavyColumns(picture, 39).empty());  // the tick margin
        const int th = QFontMetrics(ruler.widget.rulerFont).boundingRect("0").height();
        EXPECT_EQ(NavyColumns(picture, 2 + th + 3), (std::vector<int>{0, 500, 1000}));
    }
    {
        // Vertical: ticks start at the left edge and run across.
        Ruler ruler(40, 1200, TRulerOrientation::TicksFromLeft);
        ruler.widget.SetScale(1);
        const QImage picture = ruler.Picture();
        std::vector<int> rows;
        for (int y = 0; y < 1200; ++y)
            if (IsNavy(picture, 3, y)) rows.push_back(y);
        std::vector<int> expected;
        for (int y = 0; y < 1200; y += 100)
            expected.push_back(y);
        EXPECT_EQ(rows, expected);
        EXPECT_FALSE(IsNavy(picture, 1, 100));
    }
    {
        Ruler ruler(40, 1200, TRulerOrientation::NoTicks);
        ruler.widget.SetScale(1);
        EXPECT_EQ(Drawn(ruler.Picture(), Qt::white), 0);
    }
}

TEST(Ruler, PixelsRangeAndOrigin) {
    Ruler ruler(1200, 40);
    ruler.widget.SetScale(1);
    const int before = ruler.widget.RepaintRequests();
    ruler.widget.SetPixelsRange(-1, -1);
    EXPECT_EQ(ruler.widget.RepaintRequests(), before);  // reset without repainting
    ruler.widget.SetPixelsRange(150, 850);
    EXPECT_EQ(ruler.widget.RepaintRequests(), before + 1);
    EXPECT_EQ(ruler.widget.RangeStart(), 150);
    EXPECT_EQ(ruler.widget.RangeEnd(), 850);
    std::vector<int> expected;
    for (int x = 150; x < 850; x += 100)
        expected.push_back(x);
    EXPECT_EQ(NavyColumns(ruler.Picture(), 3), expected);
    // A start past the end is not taken.
    ruler.widget.SetPixelsRange(900, 850);
    EXPECT_EQ(ruler.widget.RangeStart(), 150);
    // An origin of 50 units moves the ticks by 50 pixels.
    ruler.widget.SetPixelsRange(-1, -1);
    ruler.widget.origin = 50;
    expected.clear();
    for (int x = 50; x < 1200; x += 100)
        expected.push_back(x);
    EXPECT_EQ(NavyColumns(ruler.Picture(), 3), expected);
    // A new orientation resets the range.
    ruler.widget.SetPixelsRange(10, 20);
    ruler.widget.SetRulerOrientation(TRulerOrientation::TicksFromBottom);
    EXPECT_EQ(ruler.widget.RangeStart(), -1);
    EXPECT_EQ(ruler.widget.RangeEnd(), -1);
}

TEST(Ruler, SettersRepaintOnlyOnChangeAndDisabledOrBadScaleDrawsNoTicks) {
    Ruler ruler(300, 40);
    int n = ruler.widget.RepaintRequests();
    ruler.widget.SetFlat(true);
    ruler.widget.SetScale(0.3);
    ruler.widget.SetBackColor(Qt::white);
    EXPECT_EQ(ruler.widget.RepaintRequests(), n);
    ruler.widget.SetFlat(false);
    EXPECT_EQ(ruler.widget.RepaintRequests(), ++n);
    // The raised edge is drawn around a ruler that is not flat.
    EXPECT_NE(ruler.Picture().pixelColor(150, 39), QColor(Qt::white));
    ruler.widget.SetFlat(true);
    for (double scale : {0.0, -1.0, 1e-30}) {
        ruler.widget.SetScale(scale);
        const QImage picture = ruler.Picture();
        EXPECT_TRUE(NavyColumns(picture, 3).size() <= 1u) << scale;
    }
    ruler.widget.SetScale(1);
    ruler.widget.SetEnabled(false);
    EXPECT_TRUE(NavyColumns(ruler.Picture(), 3).empty());
}

}  // namespace
}  // namespace ardelio
