#pragma once
// How long the window's event loop is kept from running: a zero-interval timer fires on every
// pass of the loop (also inside dialogs and local loops), and the largest gap between two of its
// firings is the longest stall.

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace ardelio::test {

class StallMeter {
public:
    StallMeter() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        Reset();
        timer_.start(0);
    }
    void Reset() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
    }
    // The longest stall since the meter started or was reset.
    std::chrono::milliseconds Longest() {
        Tick();
        return std::chrono::milliseconds(longest_ / 1000000);
    }

private:
    void Tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

}  // namespace ardelio::test
