// Runs ardelio-cli room and wall as a user would.

#include <gtest/gtest.h>

#include <string>

#include "CliRunner.h"

namespace {

using ardelio::testing::CliOutcome;

// Splits the command text with Words and runs ardelio-cli through the shared runner; the outcome
// holds the exit code and the output.
CliOutcome RunCli(const std::string& arguments) {
    return ardelio::testing::RunCli(ardelio::testing::Words(arguments));
}

// Dims are in centimetres and the output is in millimetres. 450 gives a 4500 inner side, the 150
// mm walls put the inner corners at 150 and 4650, and the outer outline runs from 0 to 4800.
TEST(RoomCommand, SquareRoom) {
    const CliOutcome run = RunCli("room --shape 0 --dims 450,450");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(
        run.out,
        "shape: 0\n"
        "corrected-C: 0\n"
        "segments: 4\n"
        "segment 0: start=150,150 end=4650,150 outer-start=0,0 outer-end=4800,0 angle=0 length=4500.0\n"
        "segment 1: start=4650,150 end=4650,4650 outer-start=4800,0 outer-end=4800,4800 angle=90 "
        "length=4500.0\n"
        "segment 2: start=4650,4650 end=150,4650 outer-start=4800,4800 outer-end=0,4800 angle=180 "
        "length=4500.0\n"
        "segment 3: start=150,4650 end=150,150 outer-start=0,4800 outer-end=0,0 angle=270 length=4500.0\n"
        "max: 4800 4800\n"
        "floor-triangles: 2\n");
}

// A C of 300 on a 450 by 300 room is held at 285, 15 below B. The diagonal then runs 2850 by 2850,
// which is 2850·√2 ≈ 4030.5 long. Five corners give 5 − 2 = 3 floor triangles.
TEST(RoomCommand, CorrectedCutCorner) {
    const CliOutcome run = RunCli("room --shape 0 --dims 450,300,300");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("corrected-C: 285\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("segments: 5\n"), std::string::npos);
    EXPECT_NE(run.out.find(" angle=315 length=4030.5\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("floor-triangles: 3\n"), std::string::npos);
}

// Shape 2's built-in entries give 8 corners, hence 8 − 2 = 6 floor triangles.
TEST(RoomCommand, DefaultsWithoutDims) {
    const CliOutcome run = RunCli("room --shape 2");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("corrected-C: 100\n"), std::string::npos);
    EXPECT_NE(run.out.find("segments: 8\n"), std::string::npos);
    EXPECT_NE(run.out.find("floor-triangles: 6\n"), std::string::npos);
}

// The window spans 1900–2900 across and 900–2100 up, covering the whole 1200–1300 band. The areas
// follow from that: tiles 4500·1200 − 1000·300, decor 3500·100, paint 4500·1300 − 1000·800, and
// the back loses the 1000·1200 hole.
TEST(WallCommand, WindowInTheFirstWall) {
    const CliOutcome run = RunCli("wall --shape 0 --dims 450,450 --wall 0 --opening 2250,900,1000,1200");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "pieces: 3\n"
              "piece 0: tiled=0-1200,0-1200 decor=1200-1300,1200-1300 painted=1300-2600,1300-2600\n"
              "piece 1: tiled=0-900,0-0 decor=0-0,0-0 painted=2100-2600,0-0\n"
              "piece 2: tiled=0-1200,0-1200 decor=1200-1300,1200-1300 painted=1300-2600,1300-2600\n"
              "layer _SCIANA_TYL: faces=11 area=11977500\n"
              "layer SCIANA_PLYTKI: faces=3 area=5100000\n"
              "layer SCIANA_DECOR: faces=2 area=350000\n"
              "layer SCIANA_KOLOR: faces=3 area=5050000\n"
              "layer SCIANA_FRAMUGA: faces=4 area=660000\n");
}

// The plain back is the 4800 by 2600 outer face plus a bottom of (4500+4800)/2·150 = 697500. With
// both lower bands at 0, paint alone covers 4500·2600.
TEST(WallCommand, PlainWallAndBandHeights) {
    const CliOutcome plain = RunCli("wall --shape 0 --dims 450,450 --wall 0");
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.out,
              "pieces: 1\n"
              "piece 0: tiled=0-1200,0-1200 decor=1200-1300,1200-1300 painted=1300-2600,1300-2600\n"
              "layer _SCIANA_TYL: faces=4 area=13177500\n"
              "layer SCIANA_PLYTKI: faces=1 area=5400000\n"
              "layer SCIANA_DECOR: faces=1 area=450000\n"
              "layer SCIANA_KOLOR: faces=1 area=5850000\n");

    const CliOutcome bare = RunCli("wall --shape 0 --dims 450,450 --wall 2 --tiled 0 --decor 0");
    EXPECT_EQ(bare.exitCode, 0);
    EXPECT_EQ(bare.out,
              "pieces: 1\n"
              "piece 0: tiled=0-0,0-0 decor=0-0,0-0 painted=0-2600,0-2600\n"
              "layer _SCIANA_TYL: faces=2 area=13177500\n"
              "layer SCIANA_KOLOR: faces=1 area=11700000\n");
}

// The window is given first but lies farther along. So piece 1 is the door, painted above 2000,
// and piece 3 is the window, with tiles under its sill.
TEST(WallCommand, TwoOpeningsNearestFirst) {
    const CliOutcome run = RunCli(
        "wall --shape 0 --dims 450,450 --wall 1 --opening 3500,900,600,1200 --opening 1000,0,800,2000");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("pieces: 5\n"), std::string::npos);
    EXPECT_NE(run.out.find("piece 1: tiled=0-0,0-0 decor=0-0,0-0 painted=2000-2600,0-0\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("piece 3: tiled=0-900,0-0"), std::string::npos);
    EXPECT_NE(run.out.find("layer SCIANA_FRAMUGA: faces=8 "), std::string::npos);
}

// Every case must exit with 2: a missing or bad shape, bad dims, a missing or out-of-range wall,
// an opening without four numbers, a band option without a number, or a stray word.
TEST(RoomCommands, WrongArguments) {
    const char* cases[] = {
        "room",
        "room --shape 4",
        "room --shape x",
        "room --shape 0 --dims 450,abc",
        "room --shape 0 --dims 1,2,3,4,5,6",
        "room --shape 0 --dims 1000",
        "room --shape 0 --dims -5",
        "room --shape 0 extra",
        "wall --shape 0",
        "wall --shape 0 --wall 4",
        "wall --shape 0 --wall -1",
        "wall --shape 0 --wall 0 --opening 1,2,3",
        "wall --shape 0 --wall 0 --opening 1,2,3,nan",
        "wall --shape 0 --wall 0 --tiled",
        "wall --shape 0 --wall 0 --decor high",
    };
    for (const char* arguments : cases)
        EXPECT_EQ(RunCli(arguments).exitCode, 2) << arguments;
}

}  // namespace
