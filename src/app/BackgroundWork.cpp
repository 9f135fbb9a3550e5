#include "app/BackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <exception>

#include "app/UiThread.h"
#include "net/NetModule.h"

namespace ardelio {

namespace {

// Transfers wait for each other in the network module; loads read local files: a few workers
// serve, and they never take the thread pool that the window's other work uses.
constexpr int kWorkers = 4;

}  // namespace

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(kWorkers);
}

BackgroundWork::~BackgroundWork() {
    Shutdown();
}

int BackgroundWork::Start(const QString& title, Resource uses, Task task) {
    if (shutDown_) return 0;
    const int id = nextId_++;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    running_.push_back({id, title, uses, cancelled});
    pool_.start([this, id, task = std::move(task), cancelled] {
        Finish finish;
        try {
            finish = task(*cancelled);
        } catch (...) {
            finish = [error = std::current_exception()] { std::rethrow_exception(error); };
        }
        // Shutdown waits for this worker before the object goes, and the event dies with it.
        QMetaObject::invokeMethod(
            this, [this, id, finish = std::move(finish)] { Finished(id, finish); }, Qt::QueuedConnection);
    });
    emit changed();
    return id;
}

void BackgroundWork::Finished(int id, const Finish& finish) {
    // Not in the middle of an operation that lets events through: the finish may replace what that
    // operation is working on.
    if (EventPump::Active() && !shutDown_) {
        QTimer::singleShot(1, this, [this, id, finish] { Finished(id, finish); });
        return;
    }
    const auto it =
        std::find_if(running_.begin(), running_.end(), [id](const Running& r) { return r.id == id; });
    if (it == running_.end()) return;
    running_.erase(it);
    // Whatever the finish does (it may throw, or open a dialog), the work has ended first.
    struct Ended {
        BackgroundWork& work;
        int id;
        ~Ended() {
            emit work.changed();
            emit work.ended(id);
        }
    } ended{*this, id};
    if (finish && !shutDown_) finish();
}

bool BackgroundWork::IsRunning(int id) const {
    return std::any_of(running_.begin(), running_.end(), [id](const Running& r) { return r.id == id; });
}

Resource BackgroundWork::InUse() const {
    Resource uses = Resource::None;
    for (const Running& r : running_)
        uses = uses | r.uses;
    return uses;
}

QStringList BackgroundWork::Titles() const {
    QStringList titles;
    for (const Running& r : running_)
        titles << r.title;
    return titles;
}

void BackgroundWork::CancelAll() {
    for (const Running& r : running_)
        *r.cancelled = true;
    if (TNetModule* module = NetModule()) module->CancelTransfers();
}

void BackgroundWork::WaitFor(int id) {
    if (!IsRunning(id)) return;
    QEventLoop loop;
    const auto connection = connect(this, &BackgroundWork::ended, &loop, [&loop, id](int done) {
        if (done == id) loop.quit();
    });
    loop.exec();
    disconnect(connection);
}

void BackgroundWork::Shutdown() {
    if (shutDown_ && running_.empty()) return;
    shutDown_ = true;
    CancelAll();
    // A worker may be waiting for an answer of this thread: it gets none, and goes on.
    const bool wasShuttingDown = UiShuttingDown();
    SetUiShuttingDown(true);
    while (!pool_.waitForDone(20))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    SetUiShuttingDown(wasShuttingDown);
    // The finishes are dropped; those who wait for the work hear of its end.
    for (const Running& r : std::vector<Running>(std::move(running_)))
        emit ended(r.id);
    running_.clear();
    emit changed();
}

}  // namespace ardelio
