/*
 * Tests TFormStatus as a small status window with a header, a message line, a progress bar and a
 * timer. The constructor sets the size, the window flags, the header text and a timer that is
 * already running. ShowWait, BeginProgress, StepProgress, EndProgress and ShowTransfer control the
 * message, the visibility and the bar. The timer hides the window on its first tick and then
 * stops, so it acts only once per window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>

#include <chrono>

#include "app/StatusWindow.h"
#include "app/UiSupport.h"

namespace ardelio {
namespace {

using namespace std::chrono_literals;

TEST(StatusWindow, IsASmallBorderlessWindowOnTopWithTheTitleInItsHeader) {
    TFormStatus status;
    EXPECT_EQ(status.size(), QSize(392, 81));
    EXPECT_TRUE(status.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(status.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(status.Header()->text(), UiText(0));
    EXPECT_EQ(status.Header()->height(), 24);
    EXPECT_EQ(status.Message(), UiText(10));
    EXPECT_EQ(status.Progress()->width(), 325);
    EXPECT_EQ(status.Timer()->interval(), 5000);
    EXPECT_TRUE(status.Timer()->isActive());
    // After ShowWait the header still shows the title in kHeaderColour, because the message goes
    // to its own line.
    status.ShowWait(UiText(14));
    EXPECT_EQ(status.Header()->text(), UiText(0));
    EXPECT_EQ(status.Header()->palette().color(QPalette::Window), kHeaderColour);
}

TEST(StatusWindow, ShowsWaitingAndProgressAsItsCallersAsk) {
    TFormStatus status;
    status.ShowWait("czekaj");
    EXPECT_TRUE(status.isVisible());
    EXPECT_FALSE(status.Progress()->isVisible());
    EXPECT_EQ(status.Message(), "czekaj");

    status.BeginProgress(0, 40, "start");
    EXPECT_TRUE(status.Progress()->isVisible());
    EXPECT_EQ(status.Progress()->maximum(), 40);
    EXPECT_EQ(status.Progress()->value(), 0);
    status.StepProgress(10, "krok");
    EXPECT_EQ(status.Progress()->value(), 10);
    EXPECT_EQ(status.Message(), "krok");
    status.EndProgress("koniec");
    EXPECT_EQ(status.Message(), "koniec");
    EXPECT_EQ(status.Progress()->value(), 40);
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(status.Progress()->isVisible());

    // A transfer beyond the range of int still moves the bar, by its share.
    status.ShowWait("pobieranie");
    // Both counts are larger than INT_MAX (2147483647), so they cannot go to the bar as they are;
    // 3e9 of 12e9 is a quarter, so the checked value is 25.
    status.ShowTransfer(3'000'000'000LL, 12'000'000'000LL);
    EXPECT_TRUE(status.Progress()->isVisible());
    EXPECT_EQ(status.Progress()->value(), 25);
    // A zero total counts as no transfer, so the bar is hidden.
    status.ShowTransfer(0, 0);
    EXPECT_FALSE(status.Progress()->isVisible());
}

TEST(StatusWindow, TheTimerHidesItOnceAndThenNeverAgain) {
    // The second argument sets the timer interval; 20 ms keeps the wait short.
    TFormStatus status(nullptr, 20ms);
    // The spy is attached before ShowWait, so it also counts a tick that arrives while the window
    // is being shown.
    QSignalSpy ticks(status.Timer(), &QTimer::timeout);
    status.ShowWait("start");
    // The tick may already have come while showing processed the pending events.
    ASSERT_TRUE(ticks.count() == 1 || ticks.wait(5000));
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(status.Timer()->isActive());
    // Shown later, it stays until its caller hides it.
    status.ShowWait("later");
    QApplication::processEvents();
    EXPECT_FALSE(status.Timer()->isActive());
    // The count is still 1 because showing the window again does not restart the timer.
    EXPECT_EQ(ticks.count(), 1);
    EXPECT_TRUE(status.isVisible());
    status.hide();
}

TEST(StatusWindow, HidingItEarlyStopsTheTimer) {
    TFormStatus status(nullptr, 20ms);
    status.ShowWait("start");
    // Hiding the window before the tick stops the timer, so a late tick cannot hide the window
    // when it is shown again.
    status.hide();
    EXPECT_FALSE(status.Timer()->isActive());
    status.ShowWait("again");
    QApplication::processEvents();
    EXPECT_TRUE(status.isVisible());
}

}  // namespace
}  // namespace ardelio
