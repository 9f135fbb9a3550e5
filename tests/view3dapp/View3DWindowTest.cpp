// The main window shows the 3D view with its sample room, drawn in the view's own OpenGL window,
// and the view answers the mouse. Needs a real X server (xvfb-run).

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>

#include <cstdlib>
#include <memory>

#include "app/MainWindow.h"
#include "app/View3DWindow.h"
#include "room/Walls.h"

namespace ardelio {
namespace {

// Creates the one QApplication the widgets need before the first test and destroys it after the
// last, so every test shares it.
class QtEnvironment : public ::testing::Environment {
public:
    // QApplication holds on to argc and argv, so both are members that live as long as
    // application_ does.
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

private:
    int argc_ = 1;
    char name_[8] = "ardelio";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// Registration runs during static initialisation, before main. gtest owns the environment from
// then on; the pointer is kept only so the call has a place to run.
[[maybe_unused]] ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Pumps the event loop for at least ms milliseconds, at most 10 ms per call, so exposes, paints
// and queued signals get handled. A plain sleep would leave them waiting.
void Wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// sendEvent delivers the event synchronously, so its effect is visible when Send returns. button
// is the button that changed and held is the state after the event, so a release passes NoButton.
void Send(QWindow* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Shows the window with the default room (an empty catalogue) and waits until the view has drawn.
// The window in 3D mode, where the view lives.
View3DWindow* ShownView(MainWindow& window) {
    window.show();
    window.SwitchTo3D();
    View3DWindow* widget = window.View3D();
    if (!widget) return nullptr;
    // Waits at most 100 × 20 ms, about 2 s. If the view never appears, the caller's assertion on
    // View() reports it.
    for (int i = 0; i < 100 && !widget->View(); ++i)
        Wait(20);
    // The sample design is loaded only once the view exists.
    window.ShowSampleDesign(nullptr);
    Wait(100);
    return widget;
}

TEST(View3DWindow, MainWindowShowsTheRoom) {
    if (!View3DWindow::CanShow())
        GTEST_SKIP() << "no OpenGL windows on the " << QGuiApplication::platformName().toStdString()
                     << " platform";
    MainWindow window;
    View3DWindow* widget = ShownView(window);
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(widget->View(), nullptr) << "the widget got no OpenGL context";
    TMyOpenGL& view = *widget->View();
    EXPECT_TRUE(view.HasContext());
    EXPECT_NE(view.FindObjectNamed("PODLOGA"), nullptr);
    EXPECT_GE(view.objects.size(), 5u);
    EXPECT_EQ(view.width, widget->Width());

    const QImage frame = widget->GrabFrame();
    ASSERT_FALSE(frame.isNull());
    int coloured = 0;
    for (int y = 0; y < frame.height(); y += 8)
        for (int x = 0; x < frame.width(); x += 8)
            if (qGray(frame.pixel(x, y)) > 40) ++coloured;
    // The bound is a quarter of the samples: width × height / 64 is about the number of samples
    // taken. A 640 × 480 frame needs more than 1200 of its 4800 samples brighter than grey 40.
    EXPECT_GT(coloured, frame.width() * frame.height() / 64 / 4) << "the room does not fill the view";

    // Capture reads what the view drew, at the view's size.
    const Bitmap captured = view.CaptureBitmap();
    EXPECT_EQ(captured.Width(), widget->Width());
    EXPECT_FALSE(view.Capture()->IsEmpty());
}

TEST(View3DWindow, DragOrbitsTheCameraAndDoubleClickSelects) {
    if (!View3DWindow::CanShow()) GTEST_SKIP() << "no OpenGL windows here";
    MainWindow window;
    View3DWindow* widget = ShownView(window);
    ASSERT_TRUE(widget && widget->View());
    TMyOpenGL& view = *widget->View();
    const double azimuth = view.parameters->azimuth;
    const QPoint centre = QRect(QPoint(), widget->size()).center();
    // Press, a 40-pixel move right with the left button held, then release. The azimuth must grow
    // by exactly 20, half the pixel distance.
    Send(widget, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    Send(widget, QEvent::MouseMove, centre + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, centre + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_DOUBLE_EQ(view.parameters->azimuth, azimuth + 20);

    // -2 is below anything the check accepts, so a callback that never fires fails the test.
    int selectedBase = -2;
    view.onSelect = [&](int base, int) { selectedBase = base; };
    // A press and release followed by a double click and its release, the sequence a real double
    // click produces, all at the centre.
    Send(widget, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    Send(widget, QEvent::MouseButtonDblClick, centre, Qt::LeftButton, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    EXPECT_GE(selectedBase, 250) << "the centre of the room shows some object";
    EXPECT_EQ(view.selectedBase, selectedBase);
}

// The view's window is repainted by nothing else: what the design reports must reach the screen.
TEST(View3DWindow, TheScreenFollowsTheDesignsSelection) {
    if (!View3DWindow::CanShow()) GTEST_SKIP() << "no OpenGL windows here";
    MainWindow window;
    View3DWindow* widget = ShownView(window);
    ASSERT_TRUE(widget && widget->View());
    // Grabs what reached the screen for this window, not the view's buffer, and counts pure
    // greens: green above 200, red and blue below 80.
    const auto greenOnScreen = [&] {
        const QImage shown = widget->screen()->grabWindow(widget->winId()).toImage();
        int green = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.green() > 200 && c.red() < 80 && c.blue() < 80) ++green;
            }
        return green;
    };
    // The room is on the screen first, without a selection.
    const auto roomShown = [&] {
        const QImage shown = widget->screen()->grabWindow(widget->winId()).toImage();
        const QColor centre = shown.pixelColor(shown.rect().center());
        return centre.value() > 40;
    };
    // Polls up to 100 × 50 ms = 5 s until the centre pixel is brighter than value 40.
    for (int i = 0; i < 100 && !roomShown(); ++i)
        Wait(50);
    ASSERT_TRUE(roomShown());
    EXPECT_EQ(greenOnScreen(), 0);
    // The selection is reported through the window, not the view. The loop then waits up to 5 s
    // for over 50 green pixels.
    window.ShowSelection({SurfaceKind::WallBand, -1, 1, std::string(kBandPainted)});
    for (int i = 0; i < 100 && greenOnScreen() <= 50; ++i)
        Wait(50);
    EXPECT_GT(greenOnScreen(), 50) << "the selection's box is not on the screen";
}

}  // namespace
}  // namespace ardelio
