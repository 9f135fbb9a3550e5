#pragma once
// Slow work (transfers, catalogue loads) runs on worker threads; what it yields is applied on the
// window's thread, the only one that changes the design and its catalogues. Every piece of work
// declares what it uses and every command what it changes: a command is held back while running
// work uses something it changes (see Overlaps), so no list of commands is kept by hand.

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ardelio {

// What work uses and what commands change.
enum class Resource : unsigned {
    None = 0,
    ElementsCatalogue = 1u << 0,  // the elements catalogue, its database and cache files
    TilesCatalogue = 1u << 1,     // the tile catalogue and its database
    Design = 1u << 2,             // the room, its elements and tiles
};
constexpr Resource operator|(Resource a, Resource b) {
    return static_cast<Resource>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Overlaps(Resource a, Resource b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

class BackgroundWork : public QObject {
    Q_OBJECT
public:
    // Runs on the window's thread when the work has ended.
    using Finish = std::function<void()>;
    // Runs on a worker; cancelled turns true when the user cancels (transfers end by themselves).
    using Task = std::function<Finish(const std::atomic<bool>& cancelled)>;

    explicit BackgroundWork(QObject* parent = nullptr);
    // Shuts down: cancels and waits for the workers.
    ~BackgroundWork() override;

    // Starts task on a worker; its finish runs here afterwards (an exception of the task is
    // thrown there). Returns the work's number.
    int Start(const QString& title, Resource uses, Task task);

    bool Busy() const { return !running_.empty(); }
    bool IsRunning(int id) const;
    // What the running work uses together.
    Resource InUse() const;
    // The titles of the running work, oldest first.
    QStringList Titles() const;

    // Cancels all running work: its transfers end at once as failed; the finishes still run.
    void CancelAll();
    // Waits in a local event loop (the window stays live) until work id has ended.
    void WaitFor(int id);
    // Cancels, then waits for every worker while handling events; no finish runs any more.
    void Shutdown();
    bool ShutDown() const { return shutDown_; }

signals:
    // The running work, or what it uses, changed.
    void changed();
    // Work id has ended (its finish has run, or was dropped by a shut-down).
    void ended(int id);

private:
    struct Running {
        int id;
        QString title;
        Resource uses;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    void Finished(int id, const Finish& finish);

    std::vector<Running> running_;
    int nextId_ = 1;
    bool shutDown_ = false;
    QThreadPool pool_;
};

}  // namespace ardelio
