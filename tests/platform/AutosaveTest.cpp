// When the autosave writes, and the slots and copies in the state folder: one per running
// program, a copy left by a killed one found again, and nothing left by a normal end.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "GlobalClasses/TempFolder.h"
#include "platform/Autosave.h"
#include "platform/Paths.h"
#include "platform/Settings.h"

namespace ardelio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(AutosaveSchedule, WritesOneIntervalAfterTheFirstUnwrittenChange) {
    Clock::time_point now{};
    // The clock is a lambda that captures now by reference, so each assignment to now in the loop
    // below is the time the schedule reads.
    AutosaveSchedule schedule(2min, [&] { return now; });
    EXPECT_TRUE(schedule.Enabled());
    EXPECT_FALSE(schedule.Due());
    EXPECT_EQ(schedule.Remaining(), std::nullopt);

    // Steps of a scenario: what happens at which minute, and whether a copy is due afterwards.
    enum class Event { Nothing, Change, Save, Written, Failed };
    // Each row sets the clock to at, applies the event, and then checks Due and Remaining. For
    // example, changes at 0s and 60s leave 60s remaining at 60s, because the deadline stays at
    // 120s from the first change.
    const struct {
        std::chrono::seconds at;
        Event event;
        bool due;
        std::optional<std::chrono::milliseconds> remaining;
    } steps[] = {
        {0s, Event::Change, false, 120s},
        {60s, Event::Change, false, 60s},  // later changes keep the first one's time
        {119s, Event::Nothing, false, 1s},
        {120s, Event::Nothing, true, 0s},
        {121s, Event::Written, false, std::nullopt},
        {200s, Event::Nothing, false, std::nullopt},
        {300s, Event::Change, false, 120s},
        {420s, Event::Failed, false, 120s},  // tried again an interval later
        {540s, Event::Nothing, true, 0s},
        {541s, Event::Save, false, std::nullopt},  // saved by the user: nothing pending
        {900s, Event::Nothing, false, std::nullopt},
    };
    // The rows from 300s on trace a failed write. The change at 300s sets the deadline to 420s.
    // The failure at 420s pushes it to 540s, so Due turns true again at 540s.
    for (const auto& step : steps) {
        // Building the time point from step.at places each step that many seconds after the zero
        // time point that now started at.
        now = Clock::time_point(step.at);
        switch (step.event) {
            case Event::Change:
                schedule.Changed(true);
                break;
            case Event::Save:
                // Changed(false) stands for a save by the user, which clears the pending change as
                // well as the deadline.
                schedule.Changed(false);
                break;
            case Event::Written:
                schedule.Written();
                break;
            case Event::Failed:
                schedule.Failed();
                break;
            case Event::Nothing:
                break;
        }
        // Streaming the second into the failure message shows which row went wrong.
        EXPECT_EQ(schedule.Due(), step.due) << step.at.count();
        EXPECT_EQ(schedule.Remaining(), step.remaining) << step.at.count();
    }
}

// With a zero interval the schedule stays disabled: a change followed by a whole day still leaves
// nothing due and no remaining time.
TEST(AutosaveSchedule, ZeroIsOff) {
    Clock::time_point now{};
    AutosaveSchedule schedule(0ms, [&] { return now; });
    schedule.Changed(true);
    now += 24h;
    EXPECT_FALSE(schedule.Enabled());
    EXPECT_FALSE(schedule.Due());
    EXPECT_EQ(schedule.Remaining(), std::nullopt);
}

TEST(AutosaveSetting, MinutesFromTheSettings) {
    testing::TempFolder folder;
    // SetConfigDir points the settings at the temporary folder so the writes below stay out of any
    // real configuration; before any write the interval is the two-minute default.
    SetConfigDir(folder.Path().string());
    EXPECT_EQ(AutosaveInterval(), 2min);
    // Only whole numbers from 0 to 1440 are taken as stored. Anything else falls back to two
    // minutes: 1441, a negative, a fraction, an empty value or a word.
    const struct {
        const char* stored;
        std::chrono::minutes expected;
    } cases[] = {{"5", 5min},  {"0", 0min},   {"1440", 1440min}, {"1441", 2min},
                 {"-1", 2min}, {"2.5", 2min}, {"", 2min},        {"x", 2min}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteSetting(kAutosaveSection, "minutes", c.stored));
        EXPECT_EQ(AutosaveInterval(), c.expected) << c.stored;
    }
    SetConfigDir("");
}

// The names are sorted so that checks on the folder's contents do not depend on the order the
// directory iterator returns.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next step reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Two claims from one process must get different project paths. The claim also creates the folder
// with owner-only permissions, and masking with perms::all leaves out the special bits.
TEST(AutosaveSlot, OneSlotPerProgramAndNothingLeftAfterANormalEnd) {
    testing::TempFolder temp;
    const std::string folder = temp.File("state/ardelio");
    {
        std::optional<AutosaveSlot> first = AutosaveSlot::Claim(folder);
        std::optional<AutosaveSlot> second = AutosaveSlot::Claim(folder);
        ASSERT_TRUE(first && second);
        EXPECT_NE(first->ProjectPath(), second->ProjectPath());
        EXPECT_EQ((fs::status(folder).permissions() & fs::perms::all), fs::perms::owner_all);
        WriteText(first->ProjectPath(), "project");
        ASSERT_TRUE(first->RecordOriginalName("/home/ala/kuchnia.npf"));
        EXPECT_TRUE(first->HasCopy());
        EXPECT_FALSE(second->HasCopy());
        // Held slots are nobody's orphans.
        EXPECT_TRUE(FindAutosaveOrphans(folder).empty());
        first->Clear();
        EXPECT_FALSE(first->HasCopy());
        WriteText(first->ProjectPath(), "project");
    }
    EXPECT_TRUE(Names(folder).empty());
}

// A child claims a slot, writes a copy and waits; killed, it leaves the copy to be found.
TEST(AutosaveSlot, AKilledProgramsCopyIsFoundAdoptedOrDiscarded) {
    testing::TempFolder temp;
    const std::string folder = temp.File("state");
    const struct {
        std::string original;
        bool adopt;
    } cases[] = {{"/home/ala/łazienka.npf", true}, {"", false}, {"/tmp/a\nb.npf", true}};
    for (const auto& c : cases) {
        int ready[2];
        // The pipe makes the parent wait until the child has claimed its slot and written both
        // files; without it, the parent could look at the folder before the slot exists.
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child never returns. It loops in pause until SIGKILL, so none of its destructors run
        // and the slot's files stay behind, as after a crash.
        if (child == 0) {
            close(ready[0]);
            std::optional<AutosaveSlot> slot = AutosaveSlot::Claim(folder);
            if (slot) {
                WriteText(slot->ProjectPath(), "copy of " + c.original);
                slot->RecordOriginalName(c.original);
            }
            const char done = slot ? 'y' : 'n';
            // _exit leaves the child without running atexit handlers or flushing the stdio buffers
            // it inherited from the test process.
            if (write(ready[1], &done, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char done = 0;
        ASSERT_EQ(read(ready[0], &done, 1), 1);
        close(ready[0]);
        ASSERT_EQ(done, 'y');
        // While the child runs its copy is not to be taken.
        EXPECT_TRUE(FindAutosaveOrphans(folder).empty());
        kill(child, SIGKILL);
        // waitpid reaps the killed child, so its process is gone before the folder is looked at
        // again.
        waitpid(child, nullptr, 0);

        std::vector<AutosaveOrphan> orphans = FindAutosaveOrphans(folder);
        ASSERT_EQ(orphans.size(), 1u);
        EXPECT_EQ(orphans[0].OriginalName(), c.original);
        // Another program starting meanwhile does not see it twice.
        EXPECT_TRUE(FindAutosaveOrphans(folder).empty());
        std::optional<AutosaveSlot> mine = AutosaveSlot::Claim(folder);
        ASSERT_TRUE(mine);
        if (c.adopt) {
            ASSERT_TRUE(mine->Adopt(orphans[0]));
            EXPECT_TRUE(mine->HasCopy());
            std::ifstream in(mine->ProjectPath(), std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(text, "copy of " + c.original);
        } else {
            orphans[0].Discard();
        }
        // Clearing the vector destroys the orphan objects. After the slot is also reset, the
        // folder must be empty whether the copy was adopted or discarded.
        orphans.clear();
        EXPECT_TRUE(FindAutosaveOrphans(folder).empty());
        mine.reset();
        EXPECT_TRUE(Names(folder).empty()) << c.original;
    }
}

TEST(AutosaveSlot, StrangeFilesInTheFolderAreLeftAlone) {
    testing::TempFolder temp;
    const std::string folder = temp.File("state");
    fs::create_directories(folder);
    WriteText(folder + "/notes.npf", "mine");
    WriteText(folder + "/autosave-1-0.npf.saving", "half");
    fs::create_directory(folder + "/autosave-2-0.npf");
    // A symlink named like a copy must not be taken as one, and neither may a directory or a
    // half-written .saving file.
    fs::create_symlink("/etc/passwd", folder + "/autosave-3-0.npf");
    EXPECT_TRUE(FindAutosaveOrphans(folder).empty());
    // A copy without its name file is a design never saved; a name file of another kind says nothing.
    WriteText(folder + "/autosave-4-0.npf", "copy");
    WriteText(folder + "/autosave-5-0.npf", "copy");
    WriteText(folder + "/autosave-5-0.name", "garbage");
    std::vector<AutosaveOrphan> orphans = FindAutosaveOrphans(folder);
    // Only slots 4 and 5 count. The first has no name file and the second has an unreadable one,
    // so both report an empty original name.
    ASSERT_EQ(orphans.size(), 2u);
    for (const AutosaveOrphan& orphan : orphans)
        EXPECT_EQ(orphan.OriginalName(), "");
}

TEST(AutosaveSlot, NoSlotWhereNoFolderCanBe) {
    testing::TempFolder temp;
    WriteText(temp.File("file"), "x");
    // No slot can be claimed when a part of the path is a regular file, because the folder cannot
    // be created there.
    EXPECT_FALSE(AutosaveSlot::Claim(temp.File("file/state")));
}

// A program killed before its first copy leaves only its lock file; the next look tidies it away,
// but never a slot that a running program holds.
TEST(AutosaveSlot, LockFilesOfEndedProgramsAreTidiedAway) {
    testing::TempFolder temp;
    const std::string folder = temp.File("state");
    std::optional<AutosaveSlot> running = AutosaveSlot::Claim(folder);
    ASSERT_TRUE(running);
    WriteText(folder + "/autosave-77-0.lock", "");
    WriteText(folder + "/autosave-77-1.lock", "");
    WriteText(folder + "/autosave-77-1.name", "ardelio autosave 1\n/a.npf");
    WriteText(folder + "/other.lock", "");
    EXPECT_TRUE(FindAutosaveOrphans(folder).empty());
    // Only two names remain: the running slot's lock and other.lock. The lock files of slot 77,
    // and the name file next to one of them, have been removed, while the file that does not match
    // the pattern stays.
    const std::vector<std::string> left = Names(folder);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1], "other.lock");
    // The lock path is the project path with its last four characters replaced by .lock.
    EXPECT_EQ(folder + "/" + left[0],
              running->ProjectPath().substr(0, running->ProjectPath().size() - 4) + ".lock");
}

}  // namespace
}  // namespace ardelio
