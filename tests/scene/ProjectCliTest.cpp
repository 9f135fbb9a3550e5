// The project commands of ardelio-cli run as a user runs them: the example designs build, save,
// load and picture; a script entry that cannot be done names itself and saves nothing; project
// info prints the file's items and its load code.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "GlobalClasses/ByteStream.h"
#include "RequireGl.h"
#include "SceneTestSupport.h"
#include "catalogue/TilesDBLoader.h"
#include "platform/Jpeg.h"
#include "scene/DesignController.h"

namespace ardelio::testing {
namespace {

namespace fs = std::filesystem;

// Result of one CLI run. The code field holds the process exit status, or -1 when the process did
// not end by a normal exit; out and err hold everything it wrote to stdout and stderr.
struct Outcome {
    int code = -1;
    std::string out, err;
};

// Wraps text in single quotes for /bin/sh. Each embedded quote is closed, escaped and reopened, so
// it's becomes 'it'\''s' and the shell passes it back as one unchanged word.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class ProjectCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number in the name gives each test its own folder, so outputs and the data
        // folder never carry over from one test to the next.
        folder =
            fs::temp_directory_path() / ("ardelio-project-cli-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Runs the CLI from the build tree with the given arguments and always adds --data pointing
    // into the test folder. It redirects both streams into out.txt and err.txt and reads them
    // back, so each call overwrites the previous call's output. Arguments go to the shell as
    // written, so callers must Quote any path.
    Outcome Run(const std::string& arguments) {
        const std::string out = (folder / "out.txt").string(), err = (folder / "err.txt").string();
        const std::string command = Quote(ARDELIO_BINARY_DIR "/src/cli/ardelio-cli") + " " + arguments +
                                    " --data " + Quote((folder / "data").string()) + " >" + Quote(out) +
                                    " 2>" + Quote(err);
        Outcome outcome;
        const int status = std::system(command.c_str());
        // std::system returns a wait status on POSIX. WIFEXITED and WEXITSTATUS extract the exit
        // code, and a run killed by a signal is recorded as -1.
        outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = Read(out);
        outcome.err = Read(err);
        return outcome;
    }
    // Reads the whole file as bytes. A missing file gives an empty string, because the failed
    // stream yields an empty iterator range.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string Path(const std::string& name) const { return (folder / name).string(); }
    static std::string Example(const std::string& name) {
        return std::string(ARDELIO_SOURCE_DIR "/examples/") + name;
    }

    fs::path folder;
};

TEST_F(ProjectCliTest, TheExampleDesignsBuildLoadAndArePictured) {
    for (const std::string name : {"bathroom", "kitchen"}) {
        SCOPED_TRACE(name);
        const std::string project = Path(name + ".npf");
        const Outcome design = Run("design " + Quote(Example(name + ".json")) + " --out " + Quote(project));
        // Without offscreen OpenGL the design command exits 1 and says "need OpenGL". The test is
        // then skipped rather than failed.
        if (design.code == 1 && design.err.find("need OpenGL") != std::string::npos)
            ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL here: " << design.err;
        ASSERT_EQ(design.code, 0) << design.err;
        EXPECT_EQ(design.out, "saved: " + project + "\n");

        const Outcome info = Run("project info " + Quote(project));
        EXPECT_EQ(info.code, 0) << info.err;
        // Calling rfind with position 0 is a prefix test: the info output must start with the
        // version line, followed directly by the checksum line.
        EXPECT_EQ(info.out.rfind("version: 101\nchecksum: ", 0), 0u) << info.out;
        for (const char* line : {"\nwalls: 4\n", "\nthumbnail: yes\n", "\nfloor-tiles: 1\n"})
            EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;
        EXPECT_EQ(info.out.find("single-tiles: 0"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("load: "), std::string::npos);
        // The first newline after the last "load: " must be the final character. For output ending
        // "load: 7\n" of size N, the substring starts at N-8 and its newline is at 7, which equals
        // N-(N-8)-1. So the load line comes last and is ended by exactly one newline.
        EXPECT_EQ(info.out.substr(info.out.rfind("load: ")).find('\n'),
                  info.out.size() - info.out.rfind("load: ") - 1);

        const Outcome plan =
            Run("plan " + Quote(project) + " " + Quote(Path(name + ".png")) + " --size 640x480");
        EXPECT_EQ(plan.code, 0) << plan.err;
        EXPECT_TRUE(fs::exists(Path(name + ".png")));
        // The JPEG is decoded below and its size must equal the --size given, 320x240. For the PNG
        // plan only its existence is checked.
        const Outcome render =
            Run("render " + Quote(project) + " " + Quote(Path(name + ".jpg")) + " --size 320x240");
        EXPECT_EQ(render.code, 0) << render.err;
        Bitmap picture;
        ASSERT_TRUE(ReadJpegFile(Path(name + ".jpg"), picture));
        EXPECT_EQ(picture.Width(), 320);
        EXPECT_EQ(picture.Height(), 240);
    }
    // The bathroom's elements: a door and a window set into walls, five free ones.
    const Outcome info = Run("project info " + Quote(Path("bathroom.npf")));
    // These expectations apply to bathroom.npf as written by the loop's first pass. The folder
    // lives for the whole test, so the file is still there.
    EXPECT_NE(info.out.find("\nelements: 7\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\nsingle-tiles: 3\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\nwall-tiles: 8\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\nreflection: 0.90\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\nload: 7\n"), std::string::npos) << info.out;
}

// Opened and saved again without a change, an example keeps its file but for the date and the
// plan's thumbnail: its elements stay in their order (a file under version control does not change).
TEST_F(ProjectCliTest, AnExampleSavedAgainWithoutAChangeKeepsItsBytes) {
    ASSERT_TRUE(SampleDataEnvironment::Available());
    // The tile catalogue is loaded at most once per process: a non-null Manager means an earlier
    // test has already loaded it.
    ASSERT_TRUE(TTilesDBLoader::Instance().Manager() || TTilesDBLoader::Instance().LoadTiles());
    for (const std::string name : {"bathroom", "kitchen"}) {
        SCOPED_TRACE(name);
        const std::string project = Path(name + ".npf"), again = Path(name + "-again.npf");
        const Outcome design = Run("design " + Quote(Example(name + ".json")) + " --out " + Quote(project));
        if (design.code == 1 && design.err.find("need OpenGL") != std::string::npos)
            ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL here: " << design.err;
        ASSERT_EQ(design.code, 0) << design.err;
        TListaBaz databases;
        Design opened(DesignServices{&databases, &TTilesDBLoader::Instance()});
        DesignController controller(opened);
        ASSERT_TRUE(controller.UseElementsCatalogue(AddDefaultDatabaseEntry(databases)).Succeeded());
        // An in-process design with the default elements catalogue, a 1000x700 offscreen plan and
        // a 320x240 offscreen view, so that it can load and save the project the CLI wrote.
        ASSERT_TRUE(UseOffscreenPlan(opened.Scene(), 1000, 700));
        std::string whyNot;
        if (!UseOffscreenView(opened.Scene(), 320, 240, &whyNot))
            ARDELIO_SKIP_WITHOUT_GL() << "no offscreen OpenGL: " << whyNot;
        // Any non-negative load result is accepted; only negative values fail.
        ASSERT_GE(controller.LoadProject(project).value, 0);
        ASSERT_TRUE(controller.SaveProject(again).Succeeded());

        const std::string before = Read(project), after = Read(again);
        // The thumbnail's bytes differ between the two saves, so the comparison stops at the
        // THUMBNAIL tag. Both files must put the tag at the same offset, meaning everything before
        // it has the same length.
        const std::size_t end = before.find("THUMBNAIL");
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(after.find("THUMBNAIL"), end);
        // The date: a double after the magic and the header text.
        constexpr std::size_t kDateAt = 4 + 14 + 4 + 15;
        EXPECT_EQ(before.substr(0, kDateAt), after.substr(0, kDateAt));
        // The second span runs from just after the date up to the THUMBNAIL tag, so only the
        // date's 8 bytes are left out.
        EXPECT_EQ(before.substr(kDateAt + 8, end - kDateAt - 8),
                  after.substr(kDateAt + 8, end - kDateAt - 8));
    }
}

TEST_F(ProjectCliTest, AnEntryThatCannotBeDoneNamesItselfAndNothingIsSaved) {
    struct Case {
        std::string script;
        const char* error;
    };
    // A valid room section is shared by most cases, so each script fails on the single entry under
    // test. The reported index is that entry's position; for the colliding pair, element 215 at x
    // 900 overlaps element 151 at x 910, and the second one, index 1, is named.
    const std::string room = R"("room": {"shape": 0, "dims": [300, 250]})";
    const std::vector<Case> cases = {
        {R"({"elements": []})", "room: missing"},
        {R"({"room": {"shape": 9}})", "room: no shape 9"},
        {"{" + room +
             R"(, "elements": [{"id": 151, "x": 910, "y": 2290}, {"id": 215, "x": 900, "y": 2290}]})",
         "elements[1]: collides"},
        {"{" + room + R"(, "elements": [{"id": 151, "x": 9100, "y": 2290}]})", "elements[0]: misplaced"},
        {"{" + room + R"(, "elements": [{"id": 99999, "x": 900, "y": 900}]})",
         "elements[0]: no element 99999 in the catalogue"},
        {"{" + room + R"(, "elements": [{"id": 172, "wall": 7, "at": 600}]})", "elements[0]: no wall 7"},
        {"{" + room + R"(, "walls": [{"wall": 1, "tiled": 2000, "decor": 900}]})", "walls[0]: bands must be"},
        {"{" + room + R"(, "tiles": [{"surface": "floor", "tile": "Nie ma takiej"}]})",
         "tiles[0]: no tile \"Nie ma takiej\""},
        {"{" + room +
             R"(, "single-tiles": [{"wall": 0, "band": "SCIANA_PLYTKI", "row": 0, "column": 0, "tile": "Bianco Classic Narożnik 100x100"}]})",
         "single-tiles[0]: the band has no tile laid"},
        {"{ not json", "is not valid JSON"},
    };
    // Every case uses the same never.npf, so one wrongly saved project would also fail every later
    // case's existence check.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].error);
        const std::string script = Path("script" + std::to_string(i) + ".json");
        // The temporary ofstream is flushed and closed at the end of the statement, so the script
        // file is complete before the CLI reads it.
        std::ofstream(script) << cases[i].script;
        const std::string project = Path("never.npf");
        const Outcome outcome = Run("design " + Quote(script) + " --out " + Quote(project));
        // Exit code 1 means a script that cannot be done. The last test shows exit 2 for a bad
        // command line.
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.err.find(cases[i].error), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(project));
    }
    // Forced, the colliding element is placed and the design saved.
    const std::string script = Path("forced.json");
    // The same overlapping pair as the collision case, now with "force": true, which must let the
    // design through.
    std::ofstream(script)
        << "{" + room +
               R"(, "elements": [{"id": 151, "x": 910, "y": 2290}, {"id": 215, "x": 900, "y": 2290}], "force": true})";
    const Outcome forced = Run("design " + Quote(script) + " --out " + Quote(Path("forced.npf")));
    EXPECT_EQ(forced.code, 0) << forced.err;
    EXPECT_TRUE(fs::exists(Path("forced.npf")));
}

// Steps edit the design the sections made, each one operation with its undo step.
TEST_F(ProjectCliTest, StepsEditTheDesignWithUndoAndRedo) {
    const std::string sections =
        R"("room": {"shape": 0, "dims": [300, 250]}, "elements": [{"id": 151, "x": 910, "y": 2290}, {"id": 193, "x": 1600, "y": 1500}])";
    const std::string script = Path("steps.json");
    std::ofstream(script) << "{" << sections << R"(, "steps": [
        {"op": "move", "element": 0, "x": 1000, "y": 2290},
        {"op": "turn", "element": 1},
        {"op": "delete", "element": 1},
        {"op": "undo"}, {"op": "undo"}, {"op": "redo"},
        {"op": "raise", "element": 0}, {"op": "raise", "element": 0}, {"op": "lower", "element": 0},
        {"op": "place", "id": 193, "x": 2500, "y": 700, "angle": 90},
        {"op": "delete", "element": 2}, {"op": "undo"}]})";
    const std::string project = Path("steps.npf");
    const Outcome design = Run("design " + Quote(script) + " --out " + Quote(project));
    ASSERT_EQ(design.code, 0) << design.err;
    const Outcome info = Run("project info " + Quote(project));
    EXPECT_NE(info.out.find("\nelements: 3\n"), std::string::npos) << info.out;
    for (const char* line :
         {" angle=0 elevation=100 Wanna", " angle=15 elevation=0 Dywanik", " angle=90 elevation=0 Dywanik"})
        EXPECT_NE(info.out.find(line), std::string::npos) << line << " in\n" << info.out;

    struct Case {
        const char* steps;
        const char* error;
    };
    // Each case's error names the failing step. The redo fails because nothing was undone. After
    // deleting element 1, only element 0 exists. The second move is the misplaced one. Placing 215
    // at x 900 collides with element 0 at x 910.
    const Case cases[] = {
        {R"([{"op": "undo"}])", "steps[0]: nothing to undo"},
        {R"([{"op": "turn", "element": 1}, {"op": "redo"}])", "steps[1]: nothing to redo"},
        {R"([{"op": "turn", "element": 5}])", "steps[0]: no element 5"},
        {R"([{"op": "delete", "element": 1}, {"op": "lower", "element": 1}])", "steps[1]: no element 1"},
        {R"([{"op": "move", "element": 1, "x": 2000, "y": 1500}, {"op": "move", "element": 0, "x": 9000, "y": 2290}])",
         "steps[1]: misplaced"},
        {R"([{"op": "place", "id": 215, "x": 900, "y": 2290}])", "steps[0]: collides"},
        {R"([{"op": "fly"}])", "steps[0]: no operation \"fly\""},
        {R"([{"op": "bands", "wall": 0, "tiled": 2600, "decor": 1}])", "steps[0]: bands must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The script file is rewritten for each case with the same sections and only the steps
        // changed.
        std::ofstream(script) << "{" << sections << R"(, "steps": )" << c.steps << "}";
        const Outcome outcome = Run("design " + Quote(script) + " --out " + Quote(Path("never.npf")));
        EXPECT_EQ(outcome.code, 1);
        EXPECT_NE(outcome.err.find(c.error), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(Path("never.npf")));
    }
}

TEST_F(ProjectCliTest, ProjectInfoOfFilesThatDoNotLoad) {
    // A file that is not a project at all: exit 1, and the output is only the load code -2.
    std::ofstream(Path("text.npf")) << "not a project";
    Outcome outcome = Run("project info " + Quote(Path("text.npf")));
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "load: -2\n");

    // A newer program's file: the header lines that were read, then the code.
    MemoryStream newer;
    WriteString(newer, "VORLANEPROJECT");
    WriteString(newer, "(c)QOR SOFTWARE");
    newer.WriteValue(25569.5);
    newer.WriteValue(std::int32_t{103});
    std::ofstream(Path("newer.npf"), std::ios::binary)
        .write(newer.Chars(), static_cast<std::streamsize>(newer.Size()));
    outcome = Run("project info " + Quote(Path("newer.npf")));
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "version: 103\nsaved: 1970-01-01T12:00:00\nload: -3\n");

    outcome = Run("project info " + Quote(Path("missing.npf")));
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.out, "load: -1\n");
    // Exit code 2 means the arguments were refused. With --plan-size 0x5 that happens even though
    // x.npf does not exist, so the arguments are checked before any load is tried.
    EXPECT_EQ(Run("project info").code, 2);
    EXPECT_EQ(Run("project info " + Quote(Path("x.npf")) + " --plan-size 0x5").code, 2);
}

}  // namespace
}  // namespace ardelio::testing
