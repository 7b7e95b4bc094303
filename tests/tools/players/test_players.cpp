// The simulated players' parts: a person's hands (the reaction delay, the input rate, the noise on
// timing), the delayed copies that measure a run's robustness, and the tool's command line.

#include "tests/RunCommand.h"
#include "tools/autopilot/Autopilot.h"
#include "tools/players/Person.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// All three settings differ from one another, so a decision moving from one to another shows up as
// a change in what the game sees.
constexpr Keys kGo{1, 0};
constexpr Keys kNoseDown{1, 1};
constexpr Keys kIdle{0, 0};

// The frames on which what the game sees changes, from frame 0 to `frames`.
std::vector<int> Changes(PersonHands& hands, int frames) {
    // Frames are asked for in rising order and compared with the frame before, so the list holds
    // landing frames rather than decision frames. What At gives for frame 0 is the baseline and
    // never counts as a change.
    std::vector<int> out;
    Keys last = hands.At(0);
    for (int f = 1; f <= frames; ++f) {
        const Keys k = hands.At(f);
        if (k != last)
            out.push_back(f);
        last = k;
    }
    return out;
}
} // namespace

TEST(PersonHands, AChangeLandsTheReactionDelayAfterTheDecision) {
    PersonTiming t;
    t.jitterFrames = 0;
    PersonHands hands(t, 1, kGo);
    EXPECT_EQ(hands.At(0), kGo);
    hands.Decide(30, kNoseDown);
    EXPECT_EQ(hands.decided(), kNoseDown);
    // With the default reaction of 12 frames, a decision on frame 30 must stay invisible through
    // frame 41 and show on frame 42.
    for (int f = 1; f < 30 + t.reactionFrames; ++f)
        EXPECT_EQ(hands.At(f), kGo) << "frame " << f;
    EXPECT_EQ(hands.At(30 + t.reactionFrames), kNoseDown);
    // Deciding on what was last decided changes nothing.
    hands.Decide(60, kNoseDown);
    // Changes starts from frame 0 again although frame 42 was already asked for, so the empty list
    // also needs a landed change to stay landed when an earlier frame is asked for.
    EXPECT_EQ(Changes(hands, 120), std::vector<int>{});
}

TEST(PersonHands, KeysChangeNoFasterThanAPersonsHands) {
    PersonTiming t;
    t.jitterFrames = 0;
    PersonHands hands(t, 1, kGo);
    // A mind changed every frame: the keys still change only every minGapFrames, in order.
    hands.Decide(10, kNoseDown);
    // Each decision differs from the one before it, so none is dropped as a repeat and all four
    // must reach the game.
    hands.Decide(11, kIdle);
    hands.Decide(12, kGo);
    hands.Decide(13, kNoseDown);
    const std::vector<int> changes = Changes(hands, 200);
    // This must stop the test on a wrong count, because the lines below index into the list.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0], 10 + t.reactionFrames);
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_EQ(changes[i] - changes[i - 1], t.minGapFrames) << i;
    EXPECT_EQ(hands.At(200), kNoseDown) << "the last decision holds";
}

TEST(PersonHands, TheNoiseOnTimingComesFromTheSeed) {
    const PersonTiming t; // 12 frames of reaction, up to 6 more at random
    auto landings = [&](uint64_t seed) {
        PersonHands hands(t, seed, kGo);
        std::vector<int> late;
        // Decisions alternate and lie 100 frames apart, so each one is a real change and the
        // longest delay, 12 + 6 = 18 frames, ends well before the next one.
        for (int i = 0; i < 40; ++i) {
            const int now = 100 * i;
            hands.Decide(now, i % 2 ? kGo : kNoseDown);
            int f = now;
            // Steps forward until the decision shows; the distance from now is the delay that was
            // drawn for it.
            while (hands.At(f) != hands.decided())
                ++f;
            late.push_back(f - now);
        }
        return late;
    };
    const std::vector<int> a = landings(7);
    EXPECT_EQ(a, landings(7)) << "the same seed, the same timing";
    EXPECT_NE(a, landings(8)) << "another seed, another timing";
    bool someLate = false;
    for (int late : a) {
        EXPECT_GE(late, t.reactionFrames);
        EXPECT_LE(late, t.reactionFrames + t.jitterFrames);
        someLate = someLate || late > t.reactionFrames;
    }
    EXPECT_TRUE(someLate);
    // The person's own picture of their hands has the delay and none of the noise.
    PersonHands hands(t, 7, kGo);
    // Without the noise, the decision on frame 50 has one possible landing frame, 50 + 12 = 62.
    PersonHands expected = hands.Expected();
    expected.Decide(50, kNoseDown);
    EXPECT_EQ(Changes(expected, 200), std::vector<int>{50 + t.reactionFrames});
}

TEST(RobustnessCopies, EachChangeComesUpToTheDelayLateAndInOrder) {
    InputTrack track;
    track.carId = 4;
    // The runs start on frames 0, 30, 31 and 33. The two short ones are shorter than the longest
    // delay of 6, so a change landing late can run into the next: one moved from 30 to 36 pushes
    // the change due on 31 to 37 at the earliest.
    track.runs = {{30, 1, 0}, {1, 1, 1}, {2, 0, 0}, {40, 1, -0.5f}};
    // One generator with a fixed seed serves all 50 copies, so the delays vary from copy to copy
    // but repeat on each test run.
    std::mt19937_64 random(3);
    bool someLate = false;
    for (int copy = 0; copy < 50; ++copy) {
        const InputTrack d = Autopilot::Delayed(track, random, 6);
        EXPECT_EQ(d.carId, 4);
        ASSERT_EQ(d.runs.size(), track.runs.size());
        EXPECT_EQ(d.FrameCount(), track.FrameCount() + 6)
            << "the last inputs are held the longest delay longer";
        // The frames on which run i starts in the track and in its copy. They are advanced after
        // the checks, so each comparison is between start frames, not lengths.
        int original = 0, delayed = 0;
        for (size_t i = 0; i < d.runs.size(); ++i) {
            EXPECT_EQ(d.runs[i].throttle, track.runs[i].throttle);
            EXPECT_EQ(d.runs[i].pitch, track.runs[i].pitch);
            EXPECT_GE(d.runs[i].frames, 1) << "no change overtakes the next";
            if (i == 0)
                EXPECT_EQ(delayed, 0) << "the race starts on the first frame as before";
            else {
                EXPECT_GE(delayed, original);
                EXPECT_LE(delayed, original + 6 + 1);
                someLate = someLate || delayed > original;
            }
            original += track.runs[i].frames;
            delayed += d.runs[i].frames;
        }
    }
    EXPECT_TRUE(someLate);
}

namespace {
CommandResult Players(const std::string& args) {
    // Error output is merged into the captured text, so a message is found whichever stream the
    // tool prints it on.
    return RunCommand(std::string(GHOSTRIDGE_PLAYERS) + " " + args + " 2>&1");
}
} // namespace

TEST(PlayersTool, BadCommandLinesStopWithAMessage) {
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"", "--level C-L is required"},
        {"--level 1-0", "--level needs C-L"},
        {"--level 1-1 --only S4", "--only needs a list"},
        {"--level 1-1 --tries 0", "--tries needs a number"},
        {"--level 1-1 --save-try x --only S0", "--save-try needs the person's tries"},
        {"--level 1-1 --only S0 --map /nonexistent/map.json", "no such file"},
        {"--level 9-1 --only S0", "no level 9-1"},
        {"--level 1-1 --only S3 --proven /nonexistent/inputs", "cannot be read"},
    };
    // Malformed values and well-formed ones naming something absent, such as level 9-1, must end
    // alike, with exit code 2 and a message that names the problem.
    for (const Case& c : cases) {
        const CommandResult r = Players(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Holding the throttle and the proven run on 1-1, the quick parts of a rating, through the tool.
TEST(PlayersTool, RatesALevelsQuickParts) {
    const CommandResult r = Players("--level 1-1 --only S0,S3 --jobs 1");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("S0 1-1 car 6: finish"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("S3 1-1 car 6: finish"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("3 stars, medal gold, the proven run"), std::string::npos) << r.output;
}
