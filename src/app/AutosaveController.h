#pragma once
// Autosaving the window's design: a copy in the state folder while it has unsaved changes, gone
// when it is saved, loaded or made new and when the program ends normally; and, at start-up, the
// offer to restore the copies that a crashed or killed program left behind.

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/Autosave.h"
#include "scene/Design.h"

class QTimer;

namespace ardelio {

class DesignController;

class AutosaveController : public QObject, private DesignObserver {
    Q_OBJECT
public:
    // slot: where the copy goes (none: nothing is written); interval 0: never written.
    AutosaveController(Design& design, DesignController& controller, std::optional<AutosaveSlot> slot,
                       std::chrono::milliseconds interval,
                       AutosaveSchedule::Clock clock = std::chrono::steady_clock::now,
                       QObject* parent = nullptr);
    // The copy goes with the controller: only a program that does not end normally leaves one.
    ~AutosaveController() override;

    // Writes the copy now when one is pending; false when it could not be written.
    bool SaveIfDue();
    const AutosaveSchedule& Schedule() const { return schedule_; }
    const AutosaveSlot* Slot() const { return slot_ ? &*slot_ : nullptr; }

    // Asks whether to restore a copy left behind (the user sees its file name).
    using Ask = std::function<bool(const AutosaveOrphan& orphan)>;
    // Loads a project file into the window's design, saying why when it cannot; true when loaded.
    using Open = std::function<bool(const std::string& path)>;
    // Offers the copies in folder that no running program holds, the newest first. Yes loads it
    // through open: the design bears its original file name, counts as unsaved, and the copy
    // becomes this program's. No deletes it. A copy that does not load stays for the next start.
    // True when a design was restored.
    bool OfferRecovery(const std::string& folder, const Ask& ask, const Open& open);

    // The question shown for a copy.
    static std::string RecoveryQuestion(const AutosaveOrphan& orphan);

private:
    void UndoChanged(bool canUndo, bool canRedo) override;
    void UnsavedChanged(bool unsaved) override;
    void Reschedule();
    void Tick();

    Design& design_;
    DesignController& controller_;
    std::optional<AutosaveSlot> slot_;
    AutosaveSchedule schedule_;
    QTimer* timer_ = nullptr;
};

// The autosave of the program: the interval from the settings, a slot in StateDir().
std::unique_ptr<AutosaveController> MakeAutosave(Design& design, DesignController& controller,
                                                 QObject* parent = nullptr);

}  // namespace ardelio
