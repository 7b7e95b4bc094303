// The input tracks the autopilot writes and the tests replay, and the autopilot's command line.

#include "tests/RunCommand.h"
#include "tools/InputTrack.h"
#include "tools/autopilot/Autopilot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

TEST(AutopilotBudget, ABusyMachineGetsTheWorkOfTheBudgetBeforeTheSearchGivesUp) {
    // A 3 s budget on 2 planners buys 3 x 2 x 800 s of race on an idle machine.
    const long long idleWork = static_cast<long long>(3 * 2 * Autopilot::kIdleSpeed * 60);
    // One moment of a search and the expected decision. The simulated field counts race frames, 60
    // to a second, so idleWork is 3 x 2 x 800 x 60 = 288000.
    struct Case {
        double now; // seconds after the search started
        bool threeStars;
        long long simulated;
        bool goesOn;
        const char* what;
    } cases[] = {
        {1.0, false, 0, true, "inside the budget"},
        {1.0, true, idleWork, true, "inside the budget, whatever it has"},
        {2.6, true, 0, false, "no planner starts in the last half second"},
        {4.0, true, 0, false, "a three-star finish by the end of the budget ends it"},
        {4.0, false, idleWork / 10, true, "none yet on a busy machine: it searches on"},
        {29.0, false, idleWork - 1, true, "none yet, short of the idle machine's work"},
        {4.0, false, idleWork, false, "the idle machine's work done: it gives up"},
        {30.0, false, 0, false, "never past ten times the budget"},
    };
    // The clock starts at 100 rather than 0, so the decision has to rest on elapsed time. The row
    // at 29.0 passes 129 against a start of 100: under the cap of 10 x 3 = 30 s and one frame
    // short of the idle work, so it goes on. At 30.0 the cap stops it although nothing was
    // simulated.
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::SearchGoesOn(100.0 + c.now, 100.0, 3.0, 2, c.threeStars, c.simulated), c.goesOn)
            << c.what;
}

// Exact float equality is fair here because the track holds multiples of 1/8, which binary floats
// represent without error.
TEST(InputTrack, TextRoundTripsEveryValueExactly) {
    InputTrack t;
    t.carId = 3;
    // The throttles are already eighths, such as 0.375 = 3/8, but v * 0.7 is not, so the pitch is
    // quantized first; Parse refuses values off that grid.
    for (float v : {1.0f, 1.0f, 0.375f, -0.125f, -1.0f, 0.0f})
        t.Add(v, InputTrack::Quantize(v * 0.7f));
    InputTrack back;
    std::string error;
    // The comment text is written into the output, so this also shows that Parse skips it.
    ASSERT_TRUE(back.Parse(t.ToText("a comment"), error)) << error;
    EXPECT_EQ(back.carId, 3);
    ASSERT_EQ(back.FrameCount(), 6);
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(back.At(f).throttle, t.At(f).throttle) << f;
        EXPECT_EQ(back.At(f).pitch, t.At(f).pitch) << f;
    }
    // Six frames make five runs, as only the first two are equal in throttle and pitch.
    EXPECT_EQ(back.runs.size(), 5u) << "equal frames share a run";
    EXPECT_EQ(back.At(99).throttle, 0.0f) << "past the end the driver lets go";
    EXPECT_EQ(InputTrack::Quantize(0.3f), 0.25f);
    // Out-of-range input is limited to full deflection instead of being refused.
    EXPECT_EQ(InputTrack::Quantize(7.0f), 1.0f);
    // NaN fails every ordered comparison, so limiting the range may not catch it; the neutral
    // value has to come out.
    EXPECT_EQ(InputTrack::Quantize(std::nanf("")), 0.0f);
}

// Frames are joined only when both values are equal: a change of pitch alone starts a new run, and
// every frame plays back as it was recorded.
TEST(InputTrack, FramesThatDifferOnlyInPitchAreKept) {
    InputTrack t;
    // Grouped by both values this is 2 + 2 + 1 + 1 + 1 frames, five runs. The later {1, 0} gets a
    // run of its own, because joining it to the equal first pair would change the playback order.
    const float frames[][2] = {{1, 0}, {1, 0}, {1, 0.5f}, {1, 0.5f}, {1, -1}, {1, 0}, {0, 0}};
    for (const auto& f : frames)
        t.Add(f[0], f[1]);
    ASSERT_EQ(t.FrameCount(), 7);
    EXPECT_EQ(t.runs.size(), 5u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(t.At(i).throttle, frames[i][0]) << i;
        EXPECT_EQ(t.At(i).pitch, frames[i][1]) << i;
    }
}

TEST(InputTrack, DamagedTextIsRefusedNamingTheLine) {
    struct Case {
        const char* text;
        // Only a part of the expected message, looked up with find, so a row can stop at the words
        // that matter to it.
        const char* error;
    };
    const Case cases[] = {
        {"", "line 0: empty"},
        {"car 6\n", "line 1: expected the header"},
        {"ghostridge-inputs 2\n", "line 1: expected the header"},
        {"ghostridge-inputs 1\ncar zero\n", "line 2: expected \"car N\""},
        {"ghostridge-inputs 1\n10 1\n", "line 2: expected \"FRAMES THROTTLE PITCH\""},
        {"ghostridge-inputs 1\n0 1 0\n", "line 2: expected \"FRAMES THROTTLE PITCH\""},
        {"ghostridge-inputs 1\n5 1 0\n-3 1 0\n", "line 3: expected \"FRAMES"},
        {"ghostridge-inputs 1\n5 0.3 0\n", "line 2: expected values that are multiples of 1/8"},
        {"ghostridge-inputs 1\n5 1 2\n", "line 2: expected values"},
        {"ghostridge-inputs 1\n5 nan 0\n", "line 2: expected values"},
        {"ghostridge-inputs 1\n99999999 1 0\n", "line 2: more frames than any race lasts"},
    };
    for (const Case& c : cases) {
        InputTrack t;
        std::string error;
        EXPECT_FALSE(t.Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
        EXPECT_TRUE(t.runs.empty());
    }
    InputTrack ok;
    std::string error;
    // Blank lines, whole-line comments and trailing comments are all accepted, also ahead of the
    // car line.
    EXPECT_TRUE(ok.Parse("ghostridge-inputs 1\n# a note\n\ncar 2  # trailing\n3 1 -0.5\n", error)) << error;
    EXPECT_EQ(ok.carId, 2);
    EXPECT_EQ(ok.FrameCount(), 3);
}

namespace {
// The env text is put directly before the program as shell assignments, so it must end with a
// space. Standard error is merged into the output, which lets tests search messages and results in
// one string.
CommandResult RunTool(const std::string& args, const std::string& env = "") {
    return RunCommand(env + std::string(GHOSTRIDGE_AUTOPILOT) + " " + args + " 2>&1");
}
} // namespace

TEST(AutopilotTool, BadCommandLinesStopWithAMessage) {
    struct Case {
        const char* args;
        const char* message;
    };
    // Level 1-9 is refused as badly formed, just like a lone 1, whereas 9-1 has the right form and
    // is refused because no such level exists.
    const Case cases[] = {
        {"", "--level C-L is required"},
        {"--level 1", "--level needs C-L"},
        {"--level 1-9", "--level needs C-L"},
        {"--level 1-1 --budget 0", "--budget needs whole seconds"},
        {"--level 1-1 --jobs 0", "--jobs needs a number"},
        {"--level 1-1 --frobnicate", "unknown option '--frobnicate'"},
        {"--level 9-1 --budget 1", "no level 9-1"},
        {"--level 1-1 --car 42 --budget 1", "no car 42"},
        {"--level 1-1 --play /nonexistent/inputs", "cannot be read"},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunTool(c.args);
        // Exit code 2 marks a refused command line, distinct from the 0 of a finished run.
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Driving a level's proven run through the tool gives the finish its header promises, and the
// finish's replay is not left in the player's data folder.
TEST(AutopilotTool, PlaysAStoredRun) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path home =
        std::filesystem::path(::testing::TempDir()) / ("autopilot-home-" + std::to_string(::getpid()));
    // Leftovers under a reused process id would make the emptiness check fail, so the folder is
    // cleared before it is created.
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    // Without a --budget or a search, --play drives the stored inputs. XDG_DATA_HOME is set for
    // this one command only and points the player's data folder at the empty directory, where any
    // written file would show.
    const CommandResult r = RunTool(std::string("--level 1-1 --play ") + GHOSTRIDGE_SOURCE_ASSETS +
                                        "/MapObject/Map/Map1_1.inputs",
                                    "XDG_DATA_HOME='" + home.string() + "' ");
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "the autopilot wrote into the player's data folder";
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("result 1-1 car 6: finish"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("3 stars"), std::string::npos) << r.output;
}
