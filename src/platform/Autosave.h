#pragma once
// Autosaving: when a design with unsaved changes is copied to the state folder, and the copies
// there. Every running program holds a slot of its own, locked for as long as it runs; a copy
// whose slot nobody holds was left by a program that crashed or was killed, and can be restored.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ardelio {

// Settings: value "minutes" = the autosave interval in whole minutes, 0 for none.
inline constexpr std::string_view kAutosaveSection = "autosave";
inline constexpr std::chrono::minutes kDefaultAutosaveInterval{2};

// The stored interval; the default when none is stored or it is no whole number from 0 to 1440.
std::chrono::minutes AutosaveInterval();

// Decides when to write a copy: a change not yet in a copy is written one interval after it was
// made, so at most an interval of work is lost.
class AutosaveSchedule {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // An interval of 0 turns autosaving off.
    explicit AutosaveSchedule(std::chrono::milliseconds interval,
                              Clock clock = std::chrono::steady_clock::now);

    bool Enabled() const { return interval_.count() > 0; }
    // The design changed; unsaved says whether it now differs from its file. A design back at
    // its file's state needs no copy (Clean).
    void Changed(bool unsaved);
    // The design matches its file (saved, loaded, made new, or undone to it): nothing pending.
    void Clean();
    bool Pending() const { return pending_; }
    // Whether a copy is to be written now.
    bool Due() const;
    // Time left until Due (zero when due); nullopt when nothing is pending or autosaving is off.
    std::optional<std::chrono::milliseconds> Remaining() const;
    // A copy of the design as it stands was written.
    void Written();
    // Writing failed: tried again one interval from now.
    void Failed();

private:
    std::chrono::milliseconds interval_;
    Clock clock_;
    bool pending_ = false;
    std::chrono::steady_clock::time_point dueAt_{};
};

// A copy left by a program that no longer runs. Holds that slot's lock while it lives, so that
// two programs starting together do not both take it.
class AutosaveOrphan {
public:
    AutosaveOrphan(AutosaveOrphan&& other) noexcept;
    AutosaveOrphan& operator=(AutosaveOrphan&& other) noexcept;
    AutosaveOrphan(const AutosaveOrphan&) = delete;
    AutosaveOrphan& operator=(const AutosaveOrphan&) = delete;
    ~AutosaveOrphan();

    // The project file of the copy.
    const std::string& ProjectPath() const { return project_; }
    // The file the design was loaded from or saved to; "" for a design never saved.
    const std::string& OriginalName() const { return original_; }
    // When the copy was written (for ordering).
    std::filesystem::file_time_type WrittenAt() const { return writtenAt_; }
    // Deletes the copy.
    void Discard();

private:
    friend class AutosaveSlot;
    friend std::vector<AutosaveOrphan> FindAutosaveOrphans(const std::string& folder);
    AutosaveOrphan(std::string base, int lock);
    void Release();

    std::string base_;  // the slot's files without their extension
    std::string project_;
    std::string original_;
    std::filesystem::file_time_type writtenAt_{};
    int lock_ = -1;
};

// The copies in folder that no running program holds, the newest first.
std::vector<AutosaveOrphan> FindAutosaveOrphans(const std::string& folder);

// This program's place for its copy.
class AutosaveSlot {
public:
    // A slot of its own in folder (created, readable by its owner only); nullopt when the folder
    // cannot be made or locked.
    static std::optional<AutosaveSlot> Claim(const std::string& folder);
    AutosaveSlot(AutosaveSlot&& other) noexcept;
    AutosaveSlot& operator=(AutosaveSlot&& other) noexcept;
    AutosaveSlot(const AutosaveSlot&) = delete;
    AutosaveSlot& operator=(const AutosaveSlot&) = delete;
    // Removes the copy and the slot: a program that ends normally leaves nothing to restore.
    ~AutosaveSlot();

    // Where the copy's project file is to be written (safely, as every project save).
    const std::string& ProjectPath() const { return project_; }
    // After the project file: the name of the file the design was a copy of ("" for none).
    bool RecordOriginalName(std::string_view name);
    bool HasCopy() const;
    // Deletes the copy; the slot stays this program's.
    void Clear();
    // The orphan's copy becomes this slot's (restored designs keep their copy until saved).
    bool Adopt(AutosaveOrphan& orphan);

private:
    AutosaveSlot(std::string base, int lock);
    void Release();

    std::string base_;
    std::string project_;
    int lock_ = -1;
};

}  // namespace ardelio
