/*
 * Keeps the owned list of element database entries and marks which one is active. Activating an
 * entry deactivates its list's other entries and creates its engine on first use. It also points a
 * process-wide pointer at that engine, which an entry's destructor resets when the engine was the
 * current one.
 */
#include "catalogue/DatabaseList.h"

namespace ardelio {

namespace {

FlatTextParser*& CurrentEngine() {
    static FlatTextParser* engine = nullptr;
    return engine;
}

}  // namespace

FlatTextParser* CurrentElementsEngine() {
    return CurrentEngine();
}

TParametryBaz::TParametryBaz(TListaBaz* owner) : owner_(owner) {}

TParametryBaz::~TParametryBaz() {
    // The process-wide pointer must not outlive the engine it points at.
    if (engine_ && CurrentEngine() == engine_.get()) CurrentEngine() = nullptr;
}

void TParametryBaz::Activate() {
    if (owner_) {
        for (const auto& entry : owner_->entries_)
            entry->active_ = entry.get() == this;
    }
    active_ = true;
    // The engine is created on the first activation and kept through later deactivation and
    // reactivation.
    if (!engine_) engine_ = std::make_unique<FlatTextParser>();
    CurrentEngine() = engine_.get();
}

TListaBaz::~TListaBaz() {
    Clear();
}

TParametryBaz* TListaBaz::AddEntry() {
    entries_.push_back(std::make_unique<TParametryBaz>(this));
    TParametryBaz* entry = entries_.back().get();
    if (entries_.size() == 1) entry->Activate();
    return entry;
}

TParametryBaz* TListaBaz::EntryAt(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
    return entries_[static_cast<std::size_t>(index)].get();
}

TParametryBaz* TListaBaz::ActiveEntry() const {
    for (const auto& entry : entries_)
        if (entry->IsActive()) return entry.get();
    return nullptr;
}

void TListaBaz::Clear() {
    // Each destroyed entry's destructor clears the current engine pointer if it pointed at that
    // entry's engine.
    entries_.clear();
}

}  // namespace ardelio
