/*
 * Keeps a crash-recovery copy of each running program's design in a shared folder and finds copies
 * that ended programs left behind. A slot is a base path of prefix, process id and a number, with
 * a copy file, a name file and a lock file held by flock. While the lock is held the slot belongs
 * to a live program, so FindAutosaveOrphans takes only copies whose lock it can get, newest first,
 * and removes name and lock files left without a copy. AutosaveSlot::Adopt moves an orphan's files
 * into the program's own slot. AutosaveSchedule decides when a copy is due from the first unsaved
 * change plus the interval.
 */
#include "platform/Autosave.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GlobalClasses/ByteStream.h"
#include "platform/Settings.h"

namespace ardelio {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProjectExtension = ".npf";
constexpr std::string_view kNameExtension = ".name";
constexpr std::string_view kLockExtension = ".lock";
constexpr std::string_view kSlotPrefix = "autosave-";
// The first line of a name file; the name follows it to the end of the file.
constexpr std::string_view kNameHeader = "ardelio autosave 1\n";
// Slots per process id tried by Claim before it gives up.
constexpr int kMaxSlotsPerProcess = 1000;
// Name files above 65536 bytes are not read at all.
constexpr std::uintmax_t kMaxNameFile = 1 << 16;

// An exclusive lock on base's lock file; -1 when another holds it or it cannot be had.
int LockSlot(const std::string& base) {
    const std::string path = base + std::string(kLockExtension);
    // O_NOFOLLOW refuses a lock path that is a symbolic link, and a new lock file is readable only
    // by its owner.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    // The file may have been removed by a program tidying up between the open and the lock:
    // a lock on a file that no longer bears the name holds nothing.
    struct stat locked {};
    struct stat named {};
    // The lock is taken without waiting, so a slot held by a running program is skipped at once
    // instead of blocking.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0 ||
        ::lstat(path.c_str(), &named) != 0 || locked.st_ino != named.st_ino ||
        locked.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Gives an empty name when the file is missing, too large or lacks the header. A file holding the
// header followed by "Kitchen" gives "Kitchen".
std::string ReadOriginalName(const std::string& base) {
    const std::string path = base + std::string(kNameExtension);
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxNameFile) return {};
    std::vector<std::uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) return {};
    const std::string text(bytes.begin(), bytes.end());
    if (!text.starts_with(kNameHeader)) return {};
    return text.substr(kNameHeader.size());
}

}  // namespace

std::chrono::minutes AutosaveInterval() {
    const std::optional<std::string> stored = ReadSetting(kAutosaveSection, "minutes");
    if (!stored) return kDefaultAutosaveInterval;
    int minutes = -1;
    const auto [end, ec] = std::from_chars(stored->data(), stored->data() + stored->size(), minutes);
    // The whole setting has to be a number from 0 to 1440: "15" gives 15 minutes, while "15x" and
    // "-3" both give the default.
    if (ec != std::errc() || end != stored->data() + stored->size() || minutes < 0 || minutes > 1440)
        return kDefaultAutosaveInterval;
    return std::chrono::minutes(minutes);
}

// ---- the schedule ----

AutosaveSchedule::AutosaveSchedule(std::chrono::milliseconds interval, Clock clock)
    : interval_(std::max(interval, std::chrono::milliseconds(0))), clock_(std::move(clock)) {}

// A change that leaves the design saved clears the pending copy.
void AutosaveSchedule::Changed(bool unsaved) {
    if (!unsaved) {
        Clean();
        return;
    }
    // Later changes do not postpone the copy. With a five-minute interval, changes at minute 0 and
    // minute 4 make it due at minute 5.
    if (pending_) return;  // the first change not in a copy sets the time
    pending_ = true;
    dueAt_ = clock_() + interval_;
}

void AutosaveSchedule::Clean() {
    pending_ = false;
}

// False while nothing is pending, however much time has passed.
bool AutosaveSchedule::Due() const {
    return Enabled() && pending_ && clock_() >= dueAt_;
}

std::optional<std::chrono::milliseconds> AutosaveSchedule::Remaining() const {
    if (!Enabled() || !pending_) return std::nullopt;
    // Negative once the due time has passed; clamped to zero below.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(dueAt_ - clock_());
    return std::max(left, std::chrono::milliseconds(0));
}

void AutosaveSchedule::Written() {
    pending_ = false;
}

// A failed write is retried a full interval from now, and only when a copy is still pending.
void AutosaveSchedule::Failed() {
    if (!pending_) return;
    dueAt_ = clock_() + interval_;
}

// ---- copies left behind ----

AutosaveOrphan::AutosaveOrphan(std::string base, int lock)
    : base_(std::move(base)),
      project_(base_ + std::string(kProjectExtension)),
      original_(ReadOriginalName(base_)),
      lock_(lock) {
    // When the time cannot be read, the error overload gives file_time_type::min(), which sorts
    // such a copy last.
    std::error_code ec;
    writtenAt_ = fs::last_write_time(project_, ec);
}

// The source's lock becomes -1, so only one object ever closes the descriptor.
AutosaveOrphan::AutosaveOrphan(AutosaveOrphan&& other) noexcept
    : base_(std::move(other.base_)),
      project_(std::move(other.project_)),
      original_(std::move(other.original_)),
      writtenAt_(other.writtenAt_),
      lock_(std::exchange(other.lock_, -1)) {}

AutosaveOrphan& AutosaveOrphan::operator=(AutosaveOrphan&& other) noexcept {
    if (this != &other) {
        // The lock this object already holds is closed before it takes over the other's.
        Release();
        base_ = std::move(other.base_);
        project_ = std::move(other.project_);
        original_ = std::move(other.original_);
        writtenAt_ = other.writtenAt_;
        lock_ = std::exchange(other.lock_, -1);
    }
    return *this;
}

AutosaveOrphan::~AutosaveOrphan() {
    Release();
}

// Closes the lock but keeps the files, so a later search can find the copy again.
void AutosaveOrphan::Release() {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

// Only the holder of the lock may delete, so a copy whose lock was given up is left alone.
void AutosaveOrphan::Discard() {
    if (lock_ < 0) return;
    RemoveFile(project_);
    RemoveFile(base_ + std::string(kNameExtension));
    RemoveFile(base_ + std::string(kLockExtension));
    Release();
}

std::vector<AutosaveOrphan> FindAutosaveOrphans(const std::string& folder) {
    std::vector<AutosaveOrphan> orphans;
    std::vector<std::string> stale;
    std::error_code ec;
    // The search stops at the first directory error and keeps what it found up to then.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        if (!name.starts_with(kSlotPrefix)) continue;
        // The base drops the extension, so "autosave-12-0.lock" and "autosave-12-0.npf" share one
        // base.
        std::string base = (path.parent_path() / path.stem()).string();
        std::error_code missing;
        // A lock file without a copy beside it marks a slot to tidy once the folder has been read.
        if (path.extension() == kLockExtension &&
            !fs::exists(fs::symlink_status(base + std::string(kProjectExtension), missing)))
            stale.push_back(std::move(base));
        if (path.extension() != kProjectExtension) continue;
        std::error_code typeError;
        // Only a regular file counts as a copy; a symbolic link of that name is passed over.
        if (!fs::is_regular_file(fs::symlink_status(path, typeError))) continue;
        const int lock = LockSlot(base);
        if (lock < 0) continue;  // its program still runs
        orphans.push_back(AutosaveOrphan(std::move(base), lock));
    }
    // Slots of programs that ended without a copy (killed before their first one).
    for (const std::string& base : stale) {
        const int lock = LockSlot(base);
        if (lock < 0) continue;
        std::error_code missing;
        // Checked again under the lock, since the slot's program may have written its first copy
        // after the folder was read.
        if (!fs::exists(fs::symlink_status(base + std::string(kProjectExtension), missing))) {
            RemoveFile(base + std::string(kNameExtension));
            RemoveFile(base + std::string(kLockExtension));
        }
        ::close(lock);
    }
    // Newest copy first.
    std::sort(orphans.begin(), orphans.end(),
              [](const AutosaveOrphan& a, const AutosaveOrphan& b) { return a.WrittenAt() > b.WrittenAt(); });
    return orphans;
}

// ---- this program's slot ----

AutosaveSlot::AutosaveSlot(std::string base, int lock)
    : base_(std::move(base)), project_(base_ + std::string(kProjectExtension)), lock_(lock) {}

std::optional<AutosaveSlot> AutosaveSlot::Claim(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    // What the designs hold is the user's own.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    // The process id in the prefix keeps live programs apart; the number after it separates
    // several slots of one program.
    const std::string prefix = (fs::path(folder) / kSlotPrefix).string() + std::to_string(::getpid()) + "-";
    for (int n = 0; n < kMaxSlotsPerProcess; ++n) {
        std::string base = prefix + std::to_string(n);
        // A copy there belongs to an earlier program of the same number: it waits to be restored.
        if (fs::exists(fs::symlink_status(base + std::string(kProjectExtension), ec))) continue;
        const int lock = LockSlot(base);
        if (lock < 0) continue;
        // Checked again under the lock, in case a copy appeared between the first check and the
        // lock.
        if (fs::exists(fs::symlink_status(base + std::string(kProjectExtension), ec))) {
            ::close(lock);
            continue;
        }
        return AutosaveSlot(std::move(base), lock);
    }
    return std::nullopt;
}

AutosaveSlot::AutosaveSlot(AutosaveSlot&& other) noexcept
    : base_(std::move(other.base_)),
      project_(std::move(other.project_)),
      lock_(std::exchange(other.lock_, -1)) {}

AutosaveSlot& AutosaveSlot::operator=(AutosaveSlot&& other) noexcept {
    if (this != &other) {
        Release();
        base_ = std::move(other.base_);
        project_ = std::move(other.project_);
        lock_ = std::exchange(other.lock_, -1);
    }
    return *this;
}

AutosaveSlot::~AutosaveSlot() {
    Release();
}

// A slot given up normally removes its copy, name and lock file. The lock file is removed before
// the descriptor is closed, and LockSlot's inode check keeps a program that still holds the
// removed file from counting its lock.
void AutosaveSlot::Release() {
    if (lock_ < 0) return;
    Clear();
    RemoveFile(base_ + std::string(kLockExtension));
    ::close(lock_);
    lock_ = -1;
}

bool AutosaveSlot::RecordOriginalName(std::string_view name) {
    if (lock_ < 0) return false;
    const std::string text = std::string(kNameHeader) + std::string(name);
    // The name is written whole in one step, so a reader sees either the old name file or the new
    // one.
    return WriteFileAtomically(base_ + std::string(kNameExtension), text.data(), text.size());
}

bool AutosaveSlot::HasCopy() const {
    std::error_code ec;
    return lock_ >= 0 && fs::is_regular_file(project_, ec);
}

// The lock file stays, so the slot remains claimed.
void AutosaveSlot::Clear() {
    if (lock_ < 0) return;
    RemoveFile(project_);
    RemoveFile(base_ + std::string(kNameExtension));
}

bool AutosaveSlot::Adopt(AutosaveOrphan& orphan) {
    if (lock_ < 0 || orphan.lock_ < 0) return false;
    std::error_code ec;
    // The name first: a copy without its name would be restored as a new design.
    const std::string name = orphan.base_ + std::string(kNameExtension);
    if (fs::exists(name, ec)) {
        fs::rename(name, base_ + std::string(kNameExtension), ec);
        if (ec) return false;
    } else {
        // Without a name of its own, the adopted copy must not inherit a name this slot stored
        // earlier.
        RemoveFile(base_ + std::string(kNameExtension));
    }
    fs::rename(orphan.project_, project_, ec);
    if (ec) return false;
    // The copy and name have already moved, so this removes the orphan's lock file and closes its
    // lock.
    orphan.Discard();
    return true;
}

}  // namespace ardelio
