#pragma once
// Workers reach the window's thread through these: what changes widgets or asks the user runs
// there, never on the worker.

#include <functional>
#include <optional>

namespace ardelio {

// Runs f on the window's thread: at once when called there, else as soon as its event loop
// gets to it.
void PostToUi(std::function<void()> f);

// Runs f on the window's thread and waits for it; false when it did not run because the program
// is shutting down (a worker must never hold up the end, nor wait for a loop that no longer runs).
bool RunOnUiAndWait(const std::function<void()>& f);

// The answer of ask, asked on the window's thread; fallback when the program is shutting down.
template <typename R>
R AskOnUi(const std::function<R()>& ask, R fallback) {
    std::optional<R> answer;
    if (!RunOnUiAndWait([&] { answer = ask(); }) || !answer) return fallback;
    return *answer;
}

// Events handled from inside an operation that is still running (a transfer on the window's thread
// lets paint and timers through): what work brings waits until the operation has ended.
class EventPump {
public:
    EventPump() { ++Depth(); }
    ~EventPump() { --Depth(); }
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;
    static bool Active() { return Depth() > 0; }

private:
    static int& Depth() {
        static int depth = 0;
        return depth;
    }
};

// From now on the window's thread answers no more questions of workers.
void SetUiShuttingDown(bool shuttingDown);
bool UiShuttingDown();

}  // namespace ardelio
