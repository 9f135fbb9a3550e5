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

// From now on the window's thread answers no more questions of workers.
void SetUiShuttingDown(bool shuttingDown);
bool UiShuttingDown();

}  // namespace ardelio
