// The model worker: a model read, drawn and imported in a process of its own, and every way that
// process can fail (a refusal, a crash, a hang, an exhausted memory, a cancel) told as a message
// while the caller and the user's catalogue stay as they were.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <thread>

#include "CliRunner.h"
#include "ModelFixtures.h"
#include "catalogue/ModelWorker.h"
#include "catalogue/UserCatalogue.h"
#include "platform/ChildProcess.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the system temp directory, named with a random number, and a
// worker running the command-line program with a 60-second limit. TearDown deletes the folder and
// ignores any error.
class ModelWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("ardelio-worker-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        worker.program = CliPath();
        worker.limits.seconds = 60;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // A shell script standing in for the worker.
    ModelWorker Script(const std::string& name, const std::string& body, int seconds = 60) {
        const fs::path file = folder / name;
        WriteText(file, "#!/bin/sh\n" + body + "\n");
        // The script is made executable for its owner. Copying the fixture's worker keeps its
        // other limits, and only the program and the time limit change.
        fs::permissions(file, fs::perms::owner_all);
        ModelWorker script = worker;
        script.program = file.string();
        script.limits.seconds = seconds;
        return script;
    }
    fs::path folder;
    ModelWorker worker;
};

// The box is 60 wide, 80 high and 40 deep with y up. The extents are expected with the height on z
// (x 60, y 40, z 80) and the unit taken as centimetres. The texture path does not exist, which
// must give exactly one warning naming gone.png.
TEST_F(ModelWorkerTest, ReadsAModelWithItsPreviewAndImportsIt) {
    const std::string box =
        WriteBoxObj(folder / "models", "komoda", 60, 80, 40, {{"front", 0.2, 0.4, 0.6, "C:\\x\\gone.png"}});
    std::string error;
    const std::string preview = (folder / "preview.jpg").string();
    const auto model = ReadModelInWorker(worker, box, false, std::nullopt, preview, error);
    ASSERT_TRUE(model) << error;
    EXPECT_FLOAT_EQ(model->extents.x, 60);
    EXPECT_FLOAT_EQ(model->extents.y, 40);
    EXPECT_FLOAT_EQ(model->extents.z, 80);
    EXPECT_EQ(model->unit, LengthUnit::Centimetre);
    ASSERT_EQ(model->warnings.size(), 1u);
    EXPECT_NE(model->warnings[0].find("gone.png is missing"), std::string::npos);
    EXPECT_GT(fs::file_size(preview), 0u);

    // The name has quotes and Polish letters and the width is fractional. After import, the
    // catalogue is loaded afresh from disk to check what was stored.
    ImportSettings settings;
    settings.name = "Komoda \"wysoka\" z szufladą";
    settings.group = "Sypialnia";
    settings.sizeMm = {600.5f, 400, 800};
    settings.placementKind = 1;
    settings.elevation = 12.25f;
    settings.price = 1999.99f;
    const std::string root = (folder / "data").string();
    const auto element = ImportInWorker(worker, box, false, settings, root, error);
    ASSERT_TRUE(element) << error;
    EXPECT_EQ(element->name, settings.name);
    EXPECT_FLOAT_EQ(element->sizeMm.x, 600.5f);
    UserCatalogue catalogue(root);
    ASSERT_TRUE(catalogue.Load());
    const UserElement* stored = catalogue.FindElement(element->id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(catalogue.GroupName(stored->groupId), "Sypialnia");
    EXPECT_FLOAT_EQ(stored->elevation, 12.25f);
    // The price was given as a float, which is only close to 1999.99, so the comparison allows
    // 0.001.
    EXPECT_NEAR(stored->price, 1999.99, 0.001);
}

// The window runs itself as the worker.
TEST_F(ModelWorkerTest, TheDesktopProgramIsAWorkerToo) {
    const std::string program = ARDELIO_BINARY_DIR "/src/app/ardelio";
    // The desktop program may not have been built, and then there is nothing to test.
    if (!fs::exists(program)) GTEST_SKIP() << "the desktop program is not built";
    worker.program = program;
    std::string error;
    const auto model = ReadModelInWorker(worker, WriteBoxObj(folder / "models", "stol", 1.2, 0.75, 0.8, {}),
                                         false, std::nullopt, {}, error);
    ASSERT_TRUE(model) << error;
    EXPECT_EQ(model->unit, LengthUnit::Metre);
    // For a 1.2 × 0.75 × 0.8 box, metres are expected, and the 0.75 height ends up on z.
    EXPECT_FLOAT_EQ(model->extents.z, 0.75f);
}

// Every failure must come back as a message within 20 seconds, for both reading and importing.
TEST_F(ModelWorkerTest, EveryWayTheWorkerCanFailIsAMessage) {
    const std::string box = WriteBoxObj(folder / "models", "szafka", 60, 80, 40, {});
    WriteText(folder / "models/counts.off", "OFF\n422222222 1 0\n0 0 0\n");
    // The scripts fail on purpose: they kill themselves with SEGV (signal 11) or ABRT (signal 6),
    // sleep past a 1-second limit, exit with 3 (expected to be reported as the default 2048 MB
    // limit), or exit cleanly without an answer. The OFF file declares 422,222,222 corners but
    // lists one.
    const struct {
        const char* what;
        ModelWorker worker;
        std::string model;
        const char* message;
    } cases[] = {
        {"refused", worker, (folder / "models/counts.off").string(),
         "more corners or faces than its size can"},
        {"crash", Script("crash", "kill -SEGV $$"), box, "made the model reader fail (signal 11)"},
        {"abort", Script("abort", "kill -ABRT $$"), box, "(signal 6)"},
        {"hang", Script("hang", "exec sleep 30", 1), box, "took longer than 1 s"},
        {"out of memory", Script("memory", "exit 3"), box, "needs more than 2048 MB of memory"},
        {"no answer", Script("silent", "exit 0"), box, "gave no answer"},
        {"no program",
         [&] {
             ModelWorker none = worker;
             none.program = (folder / "nie_ma").string();
             return none;
         }(),
         box, "could not be started"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(ReadModelInWorker(c.worker, c.model, false, std::nullopt, {}, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        ImportSettings settings;
        settings.name = "x";
        settings.sizeMm = {100, 100, 100};
        EXPECT_FALSE(ImportInWorker(c.worker, c.model, false, settings, (folder / "data").string(), error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // No failed import may leave a catalogue folder behind.
    EXPECT_FALSE(fs::exists(folder / "data"));
}

TEST_F(ModelWorkerTest, AReaderThatRunsOutOfItsMemoryIsToldSo) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer needs far more address space than the limit allows, so the test cannot run
    // under it.
    GTEST_SKIP() << "the address sanitizer's shadow memory cannot live under a memory limit";
#endif
    // 160,000 separate triangles: well within the import's limits, but not within 150 MB.
    std::string obj;
    for (int i = 0; i < 160'000; ++i)
        obj += "v " + std::to_string(i) + " 0.5 0.25\nv 0 " + std::to_string(i) + " 1\nv 1 1 " +
               std::to_string(i) + "\n";
    for (int i = 0; i < 160'000; ++i)
        obj += "f " + std::to_string(3 * i + 1) + ' ' + std::to_string(3 * i + 2) + ' ' +
               std::to_string(3 * i + 3) + '\n';
    WriteText(folder / "big.obj", obj);
    // The limit is 150 × 2^20 bytes. The message is expected to give it back in MB.
    worker.limits.memoryBytes = 150ull << 20;
    std::string error;
    EXPECT_FALSE(ReadModelInWorker(worker, (folder / "big.obj").string(), false, std::nullopt, {}, error));
    EXPECT_NE(error.find("needs more than 150 MB of memory"), std::string::npos) << error;
}

// What fuzzing the import found (files that crash the model library's readers or send them into
// endless loops): read through the worker, each ends as a message, within the time limit.
TEST_F(ModelWorkerTest, TheFuzzersFindsEndAsMessages) {
    // Each found file is read in parallel with a 3-second limit. The outcome is "read" or the
    // error text, and it must never be empty.
    const fs::path finds = fs::path(ARDELIO_SOURCE_DIR) / "tests/catalogue/model_finds";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(finds))
        files.push_back(entry.path());
    ASSERT_FALSE(files.empty());
    worker.limits.seconds = 3;
    std::vector<std::future<std::string>> outcomes;
    for (const fs::path& file : files)
        outcomes.push_back(std::async(std::launch::async, [&, file] {
            std::string error;
            const auto model = ReadModelInWorker(worker, file.string(), false, std::nullopt, {}, error);
            return model ? std::string("read") : error;
        }));
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].filename().string());
        const std::string outcome = outcomes[i].get();
        EXPECT_FALSE(outcome.empty());
    }
}

// The cancel flag is set after 200 ms and must end a 30-second sleep within 5 seconds.
TEST_F(ModelWorkerTest, ACancelEndsTheWorkerAtOnceAndTheOutputIsKept) {
    std::atomic<bool> cancel = false;
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto started = std::chrono::steady_clock::now();
    const ChildResult cancelled = RunChild({"/bin/sleep", "30"}, {}, &cancel);
    later.join();
    EXPECT_EQ(cancelled.ended, ChildResult::Ended::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // The exit code, standard output and standard error come back separately.
    const ChildResult said = RunChild({"/bin/sh", "-c", "echo out; echo err >&2; exit 7"}, {});
    EXPECT_EQ(said.ended, ChildResult::Ended::Exited);
    EXPECT_EQ(said.exitCode, 7);
    EXPECT_EQ(said.out, "out\n");
    EXPECT_EQ(said.err, "err\n");
    ChildLimits small;
    small.maxOutputBytes = 10;
    // A 10-byte cap keeps only the first ten bytes: five "y" lines.
    EXPECT_EQ(RunChild({"/bin/sh", "-c", "yes | head -c 100000"}, small).out, "y\ny\ny\ny\ny\n");
}

}  // namespace
}  // namespace ardelio::testing
