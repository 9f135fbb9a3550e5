/*
 * Keeps a copy of the window's design in the autosave slot. Design notifications feed the
 * schedule, and Reschedule arms a single-shot timer for the time the schedule says remains. Tick
 * then writes the copy through the controller once it is due. A design that becomes clean clears
 * the slot. At start-up OfferRecovery walks the copies other programs left, deleting declined ones
 * and adopting the first one that loads.
 */
#include "app/AutosaveController.h"

#include <QApplication>
#include <QTimer>

#include "GlobalClasses/TextTable.h"
#include "platform/Paths.h"
#include "scene/DesignController.h"

namespace ardelio {

namespace {

// A copy that cannot be written now (a drag under way, a mouse button held) is tried again soon.
constexpr std::chrono::milliseconds kRetry{2000};
constexpr int kQuestionRecovery = 1000;
constexpr int kTextUntitled = 1001;

}  // namespace

AutosaveController::AutosaveController(Design& design, DesignController& controller,
                                       std::optional<AutosaveSlot> slot, std::chrono::milliseconds interval,
                                       AutosaveSchedule::Clock clock, QObject* parent)
    : QObject(parent),
      design_(design),
      controller_(controller),
      slot_(std::move(slot)),
      schedule_(slot_ ? interval : std::chrono::milliseconds(0), std::move(clock)),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &AutosaveController::Tick);
    design_.Subscribe(this);
    // A design that is already unsaved counts as changed at once, so a copy is scheduled without
    // waiting for the next edit.
    if (design_.Unsaved()) schedule_.Changed(true);
    Reschedule();
}

AutosaveController::~AutosaveController() {
    design_.Unsubscribe(this);
}

void AutosaveController::UndoChanged(bool, bool) {
    // Undo or redo can bring the design back to its saved state, so the schedule gets the design's
    // own flag rather than a plain change.
    schedule_.Changed(design_.Unsaved());
    Reschedule();
}

void AutosaveController::UnsavedChanged(bool unsaved) {
    if (unsaved) {
        schedule_.Changed(true);
    } else {
        schedule_.Clean();
        if (slot_) slot_->Clear();
    }
    Reschedule();
}

void AutosaveController::Reschedule() {
    const auto remaining = schedule_.Remaining();
    // No remaining time means nothing is pending, so a running timer is stopped.
    if (!remaining) {
        timer_->stop();
        return;
    }
    // A running timer already waits for the first unwritten change.
    if (!timer_->isActive()) timer_->start(*remaining);
}

void AutosaveController::Tick() {
    // The timer can fire before the copy is due; it is only re-armed for the time left.
    if (!schedule_.Due()) {
        Reschedule();
        return;
    }
    // A held button may be a drag under way, so the write waits kRetry (2 s).
    if (QApplication::mouseButtons() != Qt::NoButton) {
        timer_->start(kRetry);
        return;
    }
    SaveIfDue();
    // After a refused or failed write that is still pending, retry in 2 s unless Reschedule
    // already started the timer.
    if (schedule_.Pending() && !timer_->isActive()) timer_->start(kRetry);
}

bool AutosaveController::SaveIfDue() {
    if (!slot_ || !schedule_.Due()) return true;
    const OperationResult saved = controller_.SaveCopy(slot_->ProjectPath());
    if (saved.kind == OperationResult::Kind::Refused) return false;  // tried again soon
    // A failed write and a failure to record the design's file name both go to Failed, and the
    // schedule then picks the next attempt.
    if (!saved.Succeeded() || !slot_->RecordOriginalName(design_.FileName())) {
        schedule_.Failed();
        Reschedule();
        return false;
    }
    schedule_.Written();
    Reschedule();
    return true;
}

bool AutosaveController::OfferRecovery(const std::string& folder, const Ask& ask, const Open& open) {
    for (AutosaveOrphan& orphan : FindAutosaveOrphans(folder)) {
        if (!ask(orphan)) {
            orphan.Discard();
            continue;
        }
        const std::string original = orphan.OriginalName();
        // A copy that does not load is neither deleted nor adopted, and the next copy is offered.
        if (!open(orphan.ProjectPath())) continue;  // kept for the next start
        controller_.MarkRestoredCopy(original);
        if (slot_) {
            slot_->Adopt(orphan);
        } else {
            orphan.Discard();
        }
        return true;
    }
    return false;
}

std::string AutosaveController::RecoveryQuestion(const AutosaveOrphan& orphan) {
    // A copy with no recorded name is shown under the untitled text.
    const std::string name = orphan.OriginalName().empty() ? Text(kTextUntitled) : orphan.OriginalName();
    return Text(kQuestionRecovery) + "\n\n" + name;
}

std::unique_ptr<AutosaveController> MakeAutosave(Design& design, DesignController& controller,
                                                 QObject* parent) {
    // AutosaveSlot::Claim returns an optional; when it holds no slot, no copy is ever written.
    return std::make_unique<AutosaveController>(design, controller, AutosaveSlot::Claim(StateDir()),
                                                AutosaveInterval(), std::chrono::steady_clock::now, parent);
}

}  // namespace ardelio
