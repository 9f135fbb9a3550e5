/*
 * Lets worker threads run code on the window's thread, either queued or waited for. The
 * shuttingDown flag is shared between both sides: once it is set, queued calls that have not
 * started give up and waiting workers return false.
 */
#include "app/UiThread.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/UiHooks.h"

namespace ardelio {

namespace {

// Atomic, because workers and the window's thread both read and write it.
std::atomic<bool> shuttingDown{false};

}  // namespace

void PostToUi(std::function<void()> f) {
    if (OnUiThread()) {
        f();
        return;
    }
    // Without an application instance, f is dropped and never runs.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, std::move(f), Qt::QueuedConnection);
}

bool RunOnUiAndWait(const std::function<void()>& f) {
    if (OnUiThread()) {
        f();
        return true;
    }
    struct Call {
        std::mutex mutex;
        std::condition_variable done;
        bool started = false, finished = false, abandoned = false;
        std::exception_ptr error;
    };
    // Shared, because a worker that gives up returns while the queued lambda may still run later
    // and touch the call's state.
    auto call = std::make_shared<Call>();
    QCoreApplication* application = QCoreApplication::instance();
    // A call during shutdown is never queued, and false is returned.
    if (!application || shuttingDown) return false;
    // The worker waits, so f and what it captures by reference live until finished is set.
    QMetaObject::invokeMethod(
        application,
        [call, &f] {
            {
                const std::lock_guard lock(call->mutex);
                // A shut-down under way asks nothing any more, also when its loop runs this.
                if (call->abandoned || shuttingDown) {
                    call->abandoned = true;
                    call->done.notify_all();
                    return;
                }
                call->started = true;
            }
            try {
                f();
            } catch (...) {
                // An exception from f is kept and rethrown on the worker after it wakes.
                call->error = std::current_exception();
            }
            const std::lock_guard lock(call->mutex);
            call->finished = true;
            call->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(call->mutex);
    while (!call->finished) {
        // Only a call that has not started is abandoned; once f has started, the worker keeps
        // waiting, because f is held by reference.
        if (call->abandoned || (!call->started && shuttingDown)) {
            call->abandoned = true;
            return false;
        }
        // The 20 ms timeout makes the loop notice a shutdown flag that was set without notifying
        // this call.
        call->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    if (call->error) std::rethrow_exception(call->error);
    return true;
}

void SetUiShuttingDown(bool value) {
    shuttingDown = value;
}

bool UiShuttingDown() {
    return shuttingDown;
}

}  // namespace ardelio
